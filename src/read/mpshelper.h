// The reading context of one MPS read: the current line and its fields, the section state, the
// problem and objective names, the counters and the free rows that ROWS dropped.
//
// Fixed-column and free (blank-separated) MPS are read in one pass: the line reader switches to
// free reading for the rest of the input at the first data line that does not fit fixed columns.
//
// The line and section state lives in MpsLineReader; the section readers, which fill a model,
// live in the class template MpsHelperT over the model type. The library instantiates it for
// Model (MpsHelper); the template parameter is the seam through which the reader reaches the
// model: its interface methods plus two hooks found by argument-dependent look-up,
//     Tools& MpsModelTools(M&)      the model's context (log and memory manager),
//     void MpsFinishMatrix(M&)      applies the pending matrix changes and sorts every vector.
//
// Section readers: mpsreader_header.ipp (driver, NAME, OBJSENSE, OBJNAME, ROWS),
// mpsreader_columns.ipp, mpsreader_data.ipp (RHS, RANGES, BOUNDS), mpsreader_sos.ipp.
#ifndef TVO_READ_MPSHELPER_H
#define TVO_READ_MPSHELPER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "read/mpswork.h"
#include "tarvo.h"

namespace tvo {

class Log;
class Model;
class Tools;
class WideFromBytesBuf;

// The section to be read next.
enum MpsSection : int {
    MpsSecName = 0,
    MpsSecObjSense = 1,
    MpsSecObjName = 2,
    MpsSecRows = 3,
    MpsSecColumns = 4,
    MpsSecRhs = 5,
    MpsSecRanges = 6,
    MpsSecBounds = 7,
    MpsSecSos = 8,
    MpsSecEnd = 9  // ENDATA read, or a syntax error ended the read
};

// The characters of the current line: a block that keeps its room from line to line, so that
// taking, cutting and padding a line are plain copies and fills instead of string calls. As in a
// string, a NUL follows the last character (the last token of a line ends there).
class MpsLineText {
public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    wchar_t& operator[](std::size_t i) { return store_[i]; }
    // The text, closed by its NUL.
    const wchar_t* c_str() const { return store_.empty() ? L"" : store_.data(); }
    void clear() {
        if (!store_.empty()) Cut(0);
        size_ = 0;
    }
    void append(const wchar_t* text, std::size_t n) {
        Room(size_ + n);
        std::copy(text, text + n, store_.data() + size_);
        End(size_ + n);
    }
    // To n characters, the new ones blanks.
    void Pad(std::size_t n) {
        if (n <= size_) return;
        Room(n);
        std::wmemset(store_.data() + size_, L' ', n - size_);
        End(n);
    }
    // To n characters, n at most the size.
    void Cut(std::size_t n) { End(n); }

private:
    // The text ends after n characters, which have their room.
    void End(std::size_t n) {
        size_ = n;
        store_[n] = L'\0';
    }
    // Room for n characters and the NUL after them.
    void Room(std::size_t n) {
        if (n >= store_.size()) store_.resize(std::max(n + 1, 2 * store_.size()));
    }

    std::vector<wchar_t> store_;
    std::size_t size_ = 0;
};

class MpsLineReader {
public:
    MpsLineReader(Log& log, std::wistream& stream);
    MpsLineReader(const MpsLineReader&) = delete;
    MpsLineReader& operator=(const MpsLineReader&) = delete;

    // Empties both names and the line, sets the line count to 0 and the section to NAME.
    void Reset();

    // Reads the next line that is neither a comment nor an integer marker line and sets its
    // fields; false at the end of the input or when the stream fails. Lines of any length are read.
    bool ReadLine();

    // Writes the syntax-error line, ends the read (section END) and records the error.
    void ReportSyntaxError();

    const wchar_t* GetProbName() const { return probName_.c_str(); }
    const wchar_t* GetObjName() const { return objName_.c_str(); }
    TvoObjSense GetObjSense() const { return objSense_; }
    MpsSection GetSection() const { return section_; }
    int GetNumCons() const { return numCons_; }
    int GetNumVars() const { return numVars_; }
    int GetNumSos() const { return numSos_; }
    long long GetNumSosNz() const { return numSosNz_; }
    long long GetNumNz() const { return numNz_; }
    bool HasError() const { return error_; }

    // Header line: field 1 the keyword, field 2 the next token. Data line: fields 2 to 6 the
    // first five tokens. Null when absent.
    const wchar_t* GetField1() const { return field1_; }
    const wchar_t* GetField2() const { return field2_; }
    const wchar_t* GetField3() const { return field3_; }
    const wchar_t* GetField4() const { return field4_; }
    const wchar_t* GetField5() const { return field5_; }
    const wchar_t* GetField6() const { return field6_; }

protected:
    // Converts a number field; a text that is not a number is reported as a syntax error of
    // the current line (false).
    bool ConvertNumber(const wchar_t* text, double* value);
    // The first line of message text on stream s, for the caller to finish.
    std::wostream& Message(TvoStream s);
    // Copies a field into a name.
    static void CopyName(std::wstring& target, const wchar_t* source);
    bool IsHeaderLine() const { return field1_ != nullptr; }
    void ClearFields();

    Log* log_;
    std::wistream* stream_;
    TvoObjSense objSense_;
    MpsSection section_;
    std::uint64_t line_;
    bool error_;
    std::wstring probName_;
    std::wstring objName_;
    bool intMarker_;
    bool freeFormat_;
    int numCons_;
    int numVars_;
    int numSos_;
    long long numSosNz_;
    long long numNz_;
    std::map<std::wstring, int> ignoredRows_;
    const wchar_t* field1_;
    const wchar_t* field2_;
    const wchar_t* field3_;
    const wchar_t* field4_;
    const wchar_t* field5_;
    const wchar_t* field6_;
    // The current line, blank-padded to the fixed-column width; the fields point into it.
    MpsLineText buffer_;

private:
    // Reads the next line into buffer_ as std::getline does, with the same effect on the stream's
    // state; false when there is none. Over a conversion buffer the line is found in its text in
    // place, which asks for more input exactly where std::getline would.
    bool GetLine();
    // The stream's buffer when it is a conversion buffer, else null.
    WideFromBytesBuf* direct_;
    // The line as std::getline reads it from any other stream.
    std::wstring streamLine_;
    // The control characters of the line as GetLine found them: none, only a carriage return
    // as its last character, or not looked for.
    enum LineControls { LineControlsUnknown, LineControlsNone, LineControlsFinalReturn };
    LineControls lineControls_ = LineControlsUnknown;
    // The non-blanks of the first 80 positions of the padded line: bit k of low for
    // position k below 64, bit k - 64 of high for the others. A data line is marked once, for
    // both the column examination and the split.
    struct LineMarks {
        std::uint64_t low;
        std::uint64_t high;
    };
    // Marks the line padded from length (its size before padding) on.
    LineMarks MarkPaddedLine(std::size_t length);
    // The column examination of a data line while fixed columns are still possible; length is
    // the line's length as read, without a closing carriage return. The marks follow the blanks
    // it changes.
    void ExamineFixedColumns(std::size_t length, LineMarks& marks);
    // Ends the text at length (the line as read; the blanks that pad it need no splitting) and
    // returns where it ends.
    std::size_t EndTextAt(std::size_t length);
    // Split the text up to its end, a NUL.
    void SplitHeaderLine(std::size_t end);
    void SplitDataLine(std::size_t end, const LineMarks& marks);
    // The split of a data line whose text runs past column 80, kept apart from the common one.
    [[gnu::noinline]] void SplitLongDataLine(std::size_t end);
    // True when the current line is an integer marker line (its marker already applied).
    bool ConsumeMarkerLine();
};

template <class M>
class MpsHelperT : public MpsLineReader {
public:
    MpsHelperT(M& model, Log& log, std::wistream& stream)
        : MpsLineReader(log, stream),
          model_(&model),
          rowNames_(MpsModelTools(model), MemStatRowColData),
          columnNames_(MpsModelTools(model), MemStatRowColData),
          rowIndex_(MpsModelTools(model), MemStatOther),
          columnIndex_(MpsModelTools(model), MemStatOther) {}

    // The names and their look-ups serve one read only; ReadMpsFile releases them on every way
    // out (indexes first: they point into the names).
    void ReleaseNames() {
        rowIndex_.Release();
        columnIndex_.Release();
        rowNames_.Release();
        columnNames_.Release();
        boundColumn_ = -1;
        boundColumnName_ = nullptr;
    }

    void ReadNameSection();
    void ReadObjSenseSection();
    void ReadObjNameSection();
    void ReadRowsSection();
    void ReadColumnsSection();
    void ReadRhsSection();
    void ReadRangesSection();
    void ReadBoundsSection();
    void ReadSosSection();

    // Tells the reader that its caller puts the model's name tables back into their list form
    // after a successful read, so that the look-ups need not have the model build its name maps;
    // a read that fails still leaves the tables as the model's own look-ups would have.
    void SetNamesBackToList(bool backToList) { namesBackToList_ = backToList; }
    // After a failed read that leaves the model as it is (not out of memory, no internal error):
    // has the model build the name maps that its own look-ups would have built.
    void SettleFailedRead();
    // True when the read gave some column the integer type (binary columns not counted).
    bool HasIntegerColumns() const { return integerSet_; }

private:
    struct ColumnBatch;
    struct SosBatch;

    // Column batches of COLUMNS: the open column enters the batch, the batch enters the model.
    void CloseColumn(ColumnBatch& batch, const wchar_t* name);
    void FlushColumns(ColumnBatch& batch);
    bool TakeColumnEntry(ColumnBatch& batch, const wchar_t* row, const wchar_t* value);
    // Set batches of SOS.
    void CloseSet(SosBatch& batch);
    void AppendSets(SosBatch& batch);
    // Handles a header line met inside RHS, RANGES or BOUNDS: sets the section it names when it
    // may follow, otherwise reports the syntax error.
    void EndDataSection(bool rangesAllowed, bool boundsAllowed);
    // Moves the tokens of an RHS or RANGES line that left the set name out one field on, under
    // the default set name; then checks set, row and value.
    bool LayoutRowPairs(const wchar_t* defaultSet);
    // The first data line's set name becomes the active set; false for a line of another set.
    bool InActiveSet(std::wstring& activeSet, const wchar_t* setName) const;
    bool ApplyRhsPair(const wchar_t* row, const wchar_t* value);
    bool ApplyRangePair(const wchar_t* row, const wchar_t* value);
    bool ApplyBoundLine();
    // The constraint or variable of that name, -1 when there is none, found in the reader's own
    // index over the names it gave the model. The first look-up of each family is the model's
    // own (it builds its name map then and refuses a duplicate name) unless the caller puts
    // the names back into list form and there is no duplicate: that map is then owed.
    int FindRow(const wchar_t* name);
    int FindColumn(const wchar_t* name);

    M* model_;
    // The names given to the model's constraints and variables, by index.
    MpsNamePool rowNames_;
    MpsNamePool columnNames_;
    MpsNameIndex rowIndex_;
    MpsNameIndex columnIndex_;
    bool namesBackToList_ = false;
    bool rowMapOwed_ = false;
    bool columnMapOwed_ = false;
    bool integerSet_ = false;
    // The column of the last bound line and its name in columnNames_; bound lines often name
    // the same column in a row. -1 while there is none.
    int boundColumn_ = -1;
    const wchar_t* boundColumnName_ = nullptr;
};

typedef MpsHelperT<Model> MpsHelper;

// The hooks of the library's model (defined with the reader's instantiation for Model).
Tools& MpsModelTools(Model& model);
void MpsFinishMatrix(Model& model);

// Reads a whole MPS text into the model through mps, which must be made over the same model,
// log and stream and not used before; the model should be empty. The stream and the first flag
// are not consulted. quiet suppresses the two summary lines. A syntax error fails with code
// TvoRetReadMpsFile (11) after the reader's messages.
template <class M>
void ReadMpsFile(M& model, MpsHelperT<M>& mps, Log& log, std::wistream& stream, bool, bool quiet);

}  // namespace tvo

#endif  // TVO_READ_MPSHELPER_H

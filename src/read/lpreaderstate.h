// The working state of one LP read: the section machine, its flags and the collected problem.
#ifndef TVO_READ_LPREADERSTATE_H
#define TVO_READ_LPREADERSTATE_H

#include <istream>
#include <string>

#include "memmanager/memstl.h"
#include "names/names.h"
#include "read/lpformat.h"
#include "tarvo.h"

namespace tvo {

class Log;
class Tools;
class LpReadTarget;

enum LpSection {
    LpSecNone = 0,       // before the objective line: lines are ignored
    LpSecObjName = 1,    // the next word may name the objective
    LpSecObj = 2,        // objective terms
    LpSecConsStart = 3,  // start of a constraint: a label may follow
    LpSecCons = 4,       // constraint terms and the right side
    LpSecBounds = 5,
    LpSecInts = 6,
    LpSecBins = 7
};

// A wide string counted under the memory manager of the read.
typedef std::basic_string<wchar_t, std::char_traits<wchar_t>, MemStl<wchar_t>> LpCountedName;

class LpReader {
public:
    LpReader(LpReadTarget& model, Tools& tools, Log& log);
    LpReader(const LpReader&) = delete;
    LpReader& operator=(const LpReader&) = delete;

    void Read(std::wistream& in, bool quiet);

private:
    // Line handling (lpreader.cpp).
    // The next line, comment-dropped, with the cursor past its leading blanks; false at the end.
    bool ReadLine();
    // Reads on to the next line with content; the cursor stands at the end when there is none.
    void NextContentLine();
    bool DispatchKeyword();  // false after "end"
    void LineStart();
    void TokenLoop();
    void ObjectiveStep();
    // Where the objective ends (a keyword line, a label, the end of the text): a number still
    // waiting for its variable is the objective's constant term, a bare sign waits for nothing.
    void EndObjective();
    void ConstraintStep();
    void TermStep(bool constraint);
    void BoundsEntry();
    // The key and bounds of the sides read; fails on senses that point different ways and warns
    // when a chain's values came in reverse order.
    void CombineSides(TvoBoundKey& key, double& lo, double& up);
    void TypeEntry(TvoVector<int>& list, const wchar_t* section);
    // Label and name reads; a token longer than the name limit fails the read.
    void ReadLabel();
    void ReadName();
    void CheckNameLength(const std::wstring& token);
    int FindVariable(bool create);
    void RecordRowName(int row, const std::wstring& name);
    void CompleteRow(TvoBoundKey key, double lo, double up);
    void FlushRow();
    void MoveTermsToMatrix();
    void ResetSides();
    void PassOneCharacter();
    void DropRestOfLine();
    void CheckCount(std::size_t count);

    // Error lines: the message, then the line number; then Exc with TvoRetReadLpFile.
    std::wostream& ErrorLine();
    [[noreturn]] void RaiseAtLine(std::wostream& os);
    [[noreturn]] void Fail(const wchar_t* message);
    [[noreturn]] void FailUnknownName(const wchar_t* section);

    // The bulk hand-over to the model and the summary line (lpreaderbuild.cpp).
    void Build(bool quiet);

    LpReadTarget& model_;
    Log& log_;

    std::wistream* in_;
    std::wstring line_;
    const wchar_t* cursor_;
    long long lineNumber_;
    std::wstring label_;  // the objective's name while read, else the pending row name
    std::wstring name_;
    long long maxNameLength_;

    LpSection section_;
    double coef_;
    bool start_;     // the next term may be a bare name
    bool waiting_;   // a sign or coefficient waits for its variable
    bool bareSign_;  // the last coefficient read was a sign alone
    double objConst_;
    bool hasObjConst_;
    LpSide left_;
    LpSide right_;
    int objectiveLines_;
    int constraintLines_;
    int boundsLines_;
    int rowCount_;
    int varCount_;
    long long nonZeros_;

    Names varNames_;
    TvoVector<int> objIdx_;
    TvoVector<double> objVal_;
    TvoVector<int> termIdx_;
    TvoVector<double> termVal_;
    TvoVector<long long> rowBegin_;
    TvoVector<int> matIdx_;
    TvoVector<double> matVal_;
    TvoVector<long long> entryOf_;  // per variable: its latest matrix entry
    TvoVector<TvoBoundKey> rowKey_;
    TvoVector<double> rowLo_;
    TvoVector<double> rowUp_;
    TvoVector<int> nameRow_;
    std::vector<LpCountedName, MemStl<LpCountedName>> nameText_;
    TvoVector<int> bndIdx_;
    TvoVector<TvoBoundKey> bndKey_;
    TvoVector<double> bndLo_;
    TvoVector<double> bndUp_;
    TvoVector<int> intIdx_;
    TvoVector<int> binIdx_;
};

}  // namespace tvo

#endif  // TVO_READ_LPREADERSTATE_H

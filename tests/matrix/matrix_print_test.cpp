/*
 * Checks the text written by the matrix printing calls. PrintTest routes the stream to a callback
 * that appends to text_, so tests compare output literally and clear text_ between calls. Printing
 * also acts on the matrix: row listings leave it row-wise, column listings column-wise, and
 * pending changes get applied. The summary of ApiPrintInfo covers both orders and ends in the one
 * it started from.
 */
#include <iomanip>
#include <locale>
#include <string>
#include <vector>

#include "matrix_layouts.h"
#include "names/names.h"
#include "rowcol/rowcoldata.h"

namespace tvo {
namespace {

// The handle is the string given to SetCallbackW. Text may arrive in several pieces, hence the
// append.
void Capture(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

class PrintTest : public MatrixTest {
protected:
    void SetUp() override {
        tools_.SetCallbackW(Capture, &text_);
        tools_.SetPrefix(false);
    }
    std::wstring text_;
};

// Column 0: 1.0 in row 0, -2.0 in row 1; column 1: 4.0 in row 1.
void FillExample(Matrix& m) {
    Fill(m, true, 2, {{{0, 1.0}, {1, -2.0}}, {{1, 4.0}}});
}

TEST_F(PrintTest, SummaryOfTheNonZeroPattern) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillExample(m);
    // Groups vectors by entry count, smallest first: column 1 has one entry, column 0 two. The
    // numerics use absolute values, so -2.0 counts as 2.
    m.ApiPrintInfo(TvoStrInfo, nullptr, nullptr, false);
    EXPECT_EQ(
        L"Column-wise non zero pattern : \n"
        L" Total non-zeros     : 3\n"
        L" non-zeros     : 1          count : 1\n"
        L" - numerics    : min |a| : 4.0000000e+00 max |a| : 4.0000000e+00\n"
        L"\n"
        L" non-zeros     : 2          count : 1\n"
        L" - numerics    : min |a| : 1.0000000e+00 max |a| : 2.0000000e+00\n"
        L"\n"
        L"Row-wise non zero pattern : \n"
        L" Total non-zeros     : 3\n"
        L" non-zeros     : 1          count : 1\n"
        L" - numerics    : min |a| : 1.0000000e+00 max |a| : 1.0000000e+00\n"
        L"\n"
        L" non-zeros     : 2          count : 1\n"
        L" - numerics    : min |a| : 2.0000000e+00 max |a| : 4.0000000e+00\n"
        L"\n",
        text_);
    EXPECT_TRUE(p.colorder());
}

TEST_F(PrintTest, SummaryWithBoundKeysZerosAndRepeatedPositions) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    // Row-wise: row 0 holds column 1 twice (merged into 3.0 and an emptied 0), row 1 an explicit
    // zero, row 2 nothing.
    Fill(m, false, 2, {{{1, 1.0}, {1, 2.0}}, {{0, 0.0}}, {}});
    m.ApiSetIJ(2, 0, 0.0, true);  // a pending removal of nothing
    RowColData rows(tools_, MemStatRowColData);
    // Keys go by row, but the output groups rows by count: Fx of row 0 shows under count 2, Fr of
    // row 1 under 1 and Up of row 2 under 0.
    const TvoBoundKey keys[] = {TvoBndFx, TvoBndFr, TvoBndUp};
    const double lo[] = {0.0, 0.0, 0.0}, up[] = {1.0, 1.0, 1.0};
    rows.Expand(3, nullptr, keys, nullptr, lo, up, nullptr);
    // Stored zeros count as entries but not in the numerics: row 0 has count 2 with min and max
    // 3.0, while the lone zero of row 1 leaves the start values 1e30 and 0.
    m.ApiPrintInfo(TvoStrLog, &rows, nullptr, true);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(0, m.GetCacheNz());
    const std::wstring rowPart = text_.substr(text_.find(L"Row-wise"));
    EXPECT_EQ(
        L"Row-wise non zero pattern : \n"
        L" Total non-zeros     : 3\n"
        L" non-zeros     : 0          count : 1\n"
        L" - numerics    : min |a| : 1.0000000e+30 max |a| : 0.0000000e+00\n"
        L" - bound types : Fx : 0      Ra : 0      Lo : 0      Up : 1      Fr : 0     \n"
        L"\n"
        L" non-zeros     : 1          count : 1\n"
        L" - numerics    : min |a| : 1.0000000e+30 max |a| : 0.0000000e+00\n"
        L" - bound types : Fx : 0      Ra : 0      Lo : 0      Up : 0      Fr : 1     \n"
        L"\n"
        L" non-zeros     : 2          count : 1\n"
        L" - numerics    : min |a| : 3.0000000e+00 max |a| : 3.0000000e+00\n"
        L" - bound types : Fx : 1      Ra : 0      Lo : 0      Up : 0      Fr : 0     \n"
        L"\n",
        rowPart);
}

// Number punctuation other than the classic one: the summary's numbers come from the stream.
class CommaPunct : public std::numpunct<wchar_t> {
protected:
    wchar_t do_decimal_point() const override { return L','; }
};

TEST_F(PrintTest, SummaryUnderAnotherLocale) {
    Matrix m(tools_, MemStatMatrix);
    FillExample(m);
    std::wostream& os = tools_.GetStream(TvoStrInfo);
    // The locale owns the new facet and deletes it. imbue returns the former locale, which is put
    // back after printing.
    const std::locale classic = os.imbue(std::locale(std::locale::classic(), new CommaPunct));
    m.ApiPrintInfo(TvoStrInfo, nullptr, nullptr, false);
    os.imbue(classic);
    const std::wstring columnPart = text_.substr(0, text_.find(L"Row-wise"));
    EXPECT_EQ(
        L"Column-wise non zero pattern : \n"
        L" Total non-zeros     : 3\n"
        L" non-zeros     : 1          count : 1\n"
        L" - numerics    : min |a| : 4,0000000e+00 max |a| : 4,0000000e+00\n"
        L"\n"
        L" non-zeros     : 2          count : 1\n"
        L" - numerics    : min |a| : 1,0000000e+00 max |a| : 2,0000000e+00\n"
        L"\n",
        columnPart);
}

// Where CaptureChunk puts its text, as it ignores its handle. It must point to a vector whenever
// the stream delivers text, since it is used without a check.
std::vector<std::wstring>* gChunks = nullptr;

void CaptureChunk(TvoStream, const wchar_t* text, void*) {
    gChunks->push_back(text);
}

// With unitbuf every insertion is delivered on its own, as for a line written field by field.
TEST_F(PrintTest, SummaryLinesUnderUnitbufArriveFieldByField) {
    std::vector<std::wstring> chunks;
    gChunks = &chunks;
    tools_.SetCallbackW(CaptureChunk, nullptr);
    Matrix m(tools_, MemStatMatrix);
    Fill(m, true, 1, {{{0, 2.0}}});
    std::wostream& os = tools_.GetStream(TvoStrInfo);
    // unitbuf flushes after every insertion, so each field reaches the callback as a chunk of its
    // own.
    os.setf(std::ios::unitbuf);
    m.ApiPrintInfo(TvoStrInfo, nullptr, nullptr, false);
    std::vector<std::wstring> printed;
    // Takes the printed chunks away and leaves chunks empty for the reference lines.
    printed.swap(chunks);
    // The same lines written through the stream field by field.
    os << L"Column-wise non zero pattern : " << std::endl;
    os << L" Total non-zeros     : " << 1LL << std::endl;
    os << L" non-zeros     : " << std::setw(10) << 1 << L" count : " << 1 << std::endl;
    os << L" - numerics    : min |a| : " << 2.0 << L" max |a| : " << std::setw(10) << 2.0 << std::endl;
    os.unsetf(std::ios::unitbuf);
    gChunks = nullptr;
    // Guards the range below: only the leading lines are rebuilt, and begin() + chunks.size() must
    // not pass the end of printed.
    ASSERT_LE(chunks.size(), printed.size());
    EXPECT_EQ(chunks, std::vector<std::wstring>(printed.begin(), printed.begin() + chunks.size()));
}

TEST_F(PrintTest, RowsWithoutColumnsAndBadData) {
    Matrix m(tools_, MemStatMatrix);
    // With three rows and no columns, the column part has no group to list, while the row part
    // groups three rows without entries and shows the start values 1e30 and 0.
    m.SetDim(3, 0, true);
    m.ResizeCache();
    m.ApiPrintInfo(TvoStrInfo, nullptr, nullptr, false);
    EXPECT_EQ(
        L"Column-wise non zero pattern : \n"
        L" Total non-zeros     : 0\n"
        L"Row-wise non zero pattern : \n"
        L" Total non-zeros     : 0\n"
        L" non-zeros     : 0          count : 3\n"
        L" - numerics    : min |a| : 1.0000000e+30 max |a| : 0.0000000e+00\n"
        L"\n",
        text_);

    text_.clear();
    // Holds no rows for a matrix of three, so the call must fail. Like the bad stream number, this
    // is caught before any text is written.
    RowColData tooFew(tools_, MemStatRowColData);
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiPrintInfo(TvoStrInfo, &tooFew, nullptr, false); }));
    EXPECT_EQ(TvoRetPosBug,
              test::ExcCodeOf([&] { m.ApiPrintInfo(static_cast<TvoStream>(5), nullptr, nullptr, false); }));
    EXPECT_EQ(L"", text_);
}

TEST_F(PrintTest, RowsAndColumnsWithNames) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillExample(m);
    Names rowNames(tools_);
    rowNames.AddName(L"r0");
    rowNames.AddEmpty(1);
    // Row 1 has an empty name and prints as unset, like the columns printed without Names below.
    m.ApiPrintConsI(TvoStrInfo, 1, &rowNames, false);
    EXPECT_FALSE(p.colorder());
    EXPECT_EQ(
        L"Constraint : 1 name : unset\n"
        L"  idx : 0          val : -2.0000000e+00\n"
        L"  idx : 1          val : 4.0000000e+00\n",
        text_);

    text_.clear();
    m.ApiPrintCons(TvoStrInfo, &rowNames, false);
    EXPECT_EQ(0u, text_.find(L"Constraint : 0 name : r0\n  idx : 0          val : 1.0000000e+00\n"));

    text_.clear();
    m.ApiPrintVars(TvoStrInfo, nullptr, false);
    EXPECT_TRUE(p.colorder());
    EXPECT_EQ(
        L"Column : 0 name : unset\n"
        L"  idx : 0          val : 1.0000000e+00\n"
        L"  idx : 1          val : -2.0000000e+00\n"
        L"Column : 1 name : unset\n"
        L"  idx : 1          val : 4.0000000e+00\n",
        text_);

    text_.clear();
    // Bad numbers are caught before the header is printed and before the storage switches order,
    // so the refused row call leaves it column-wise.
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiPrintVarsI(TvoStrInfo, 2, nullptr, false); }));
    EXPECT_EQ(TvoRetPosBug, test::ExcCodeOf([&] { m.ApiPrintConsI(TvoStrInfo, -1, nullptr, false); }));
    EXPECT_EQ(L"", text_);
    EXPECT_TRUE(p.colorder());
}

TEST_F(PrintTest, NetworkViewListsOnlyUnitCoefficients) {
    Matrix m(tools_, MemStatMatrix);
    Fill(m, false, 4, {{{0, 1.0000005}, {1, -1.0}, {2, 2.0}, {3, 0.5}}});
    // With true, entries of +1 are listed as In and of -1 as Out. 1.0000005 still passes as 1, so
    // a small deviation is allowed; columns 2 and 3 appear nowhere.
    m.ApiPrintConsI(TvoStrInfo, 0, nullptr, true);
    EXPECT_EQ(
        L"Node : 0 name : unset\n"
        L" In  :    0         \n"
        L" Out :    1         \n",
        text_);

    text_.clear();
    // Seen from the column, the -1 makes row 0 the From end; the column has no +1, so no further
    // line follows.
    m.ApiPrintVarsI(TvoStrInfo, 1, nullptr, true);
    EXPECT_EQ(
        L"Arc : 1 name : unset\n"
        L" From   : 0         \n",
        text_);
}

TEST_F(PrintTest, ColumnHeaderComesBeforeThePendingChangesAreApplied) {
    Matrix m(tools_, MemStatMatrix);
    MatrixPeer p(m);
    FillExample(m);
    m.ApiSetIJ(0, 1, 5.0, true);
    // The queued 5.0 is merged before the entries are listed. It goes behind the stored one, so
    // row 1 comes before row 0: the listing follows slot order and does not sort.
    m.ApiPrintVarsI(TvoStrInfo, 1, nullptr, false);
    EXPECT_EQ(0, m.GetCacheNz());
    EXPECT_EQ(
        L"Column : 1 name : unset\n"
        L"  idx : 1          val : 4.0000000e+00\n"
        L"  idx : 0          val : 5.0000000e+00\n",
        text_);
}

}  // namespace
}  // namespace tvo

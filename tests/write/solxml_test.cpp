// The XML solution document as written: layout, numbers, names and the pooled solutions.
#include "write/solxml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "read/fileio_testutil.h"

namespace tvo {
namespace {

using namespace fileiotest;

class SolXmlWriteTest : public FileIoTest {
protected:
    std::wstring Written() {
        std::wostringstream text;
        std::wostream& out = text;
        WriteSolutionFileIntern(model_, model_.GetTools(), out);
        return text.str();
    }
    // Two constraints (c1 and an unnamed one) and two variables x1, x2 with the values of the example.
    void BuildExample() {
        model_.AddEmptyCons(2);
        model_.AddEmptyVars(2);
        model_.SetNameConsIW(0, L"c1");
        model_.SetNameVarsIW(0, L"x1");
        model_.SetNameVarsIW(1, L"x2");
        Sol<double>& sol = model_.GetCurrentSol();
        const char ks[] = {TvoStaUp, TvoStaBa}, kx[] = {TvoStaBa, TvoStaLo};
        const double xs[] = {4.0, 2.5}, ds[] = {-1.5, 0.0}, xx[] = {1.0, 0.0}, rc[] = {0.0, 0.5};
        for (int k = 0; k < 2; ++k) {
            sol.ModifyKs()[k] = ks[k];
            sol.ModifyXs()[k] = xs[k];
            sol.ModifyDualCons()[k] = ds[k];
            sol.ModifyKx()[k] = kx[k];
            sol.ModifyXx()[k] = xx[k];
            sol.ModifyRc()[k] = rc[k];
        }
    }
};

const wchar_t kExample[] =
    L"<lpsol>\n"
    L"\t<constraints>\n"
    L"\t\t<conitem name=\"c1\" idx=\"0\" status=\"TvoStaUp\" s=\"4.00000000000000000000e+00\" "
    L"y=\"-1.50000000000000000000e+00\" />\n"
    L"\t\t<conitem name=\"\" idx=\"1\" status=\"TvoStaBa\" s=\"2.50000000000000000000e+00\" "
    L"y=\"0.00000000000000000000e+00\" />\n"
    L"\t</constraints>\n"
    L"\t<variables>\n"
    L"\t\t<varitem name=\"x1\" idx=\"0\" status=\"TvoStaBa\" x=\"1.00000000000000000000e+00\" "
    L"rc=\"0.00000000000000000000e+00\" />\n"
    L"\t\t<varitem name=\"x2\" idx=\"1\" status=\"TvoStaLo\" x=\"0.00000000000000000000e+00\" "
    L"rc=\"5.00000000000000000000e-01\" />\n"
    L"\t</variables>\n"
    L"</lpsol>\n";

TEST_F(SolXmlWriteTest, LinearProgramLayoutAndNumbers) {
    EXPECT_EQ(Written(), L"<lpsol>\n\t<constraints />\n\t<variables />\n</lpsol>\n");
    BuildExample();
    EXPECT_EQ(Written(), kExample);
    EXPECT_TRUE(log_.empty());
    model_.SetIntParam(TvoPrmIntSolWriteNames, 1);
    const std::wstring generated = Written();
    EXPECT_NE(generated.find(L"name=\"R1\" idx=\"1\""), std::wstring::npos);
    EXPECT_NE(generated.find(L"name=\"C0\" idx=\"0\""), std::wstring::npos);
    EXPECT_EQ(generated.find(L"c1"), std::wstring::npos);
}

TEST_F(SolXmlWriteTest, NamesAreEscapedAndNumbersKeepEveryBit) {
    BuildExample();
    model_.SetNameConsIW(1, L"a<\"&\u00e9");
    model_.GetCurrentSol().ModifyXs()[0] = 0.1;
    const std::wstring text = Written();
    EXPECT_NE(text.find(L"name=\"a&lt;&quot;&amp;\u00e9\""), std::wstring::npos);
    EXPECT_NE(text.find(L"s=\"1.00000000000000005551e-01\""), std::wstring::npos);
}

TEST_F(SolXmlWriteTest, MixedIntegerProgramWritesEveryPooledSolution) {
    BuildExample();
    model_.SetTypeVarsI(0, TvoVarTypeInt);
    // An empty pool gives the current solution.
    std::wstring text = Written();
    std::wstring expected = kExample;
    expected.replace(expected.rfind(L"lpsol"), 5, L"mipsol").replace(1, 5, L"mipsol");
    EXPECT_EQ(text, expected);
    const TvoStatusKey ks[] = {TvoStaBa, TvoStaBa}, kx[] = {TvoStaLo, TvoStaLo};
    const double xs[] = {0, 0}, ds[] = {0, 0}, rc[] = {0, 0};
    for (double v : {1.0, 2.0, 3.0}) {
        const double xx[] = {v, 0.0};
        model_.AppendSolPool(ks, xs, ds, kx, xx, rc);
    }
    const Sol<double> before = model_.GetCurrentSol();
    text = Written();
    std::size_t count = 0;
    for (std::size_t at = text.find(L"<mipsol>"); at != std::wstring::npos;
         at = text.find(L"<mipsol>", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    for (const wchar_t* x : {L"x=\"1.0", L"x=\"2.0", L"x=\"3.0"})
        EXPECT_NE(text.find(x), std::wstring::npos) << x;
    // The current solution is left as it was.
    EXPECT_EQ(model_.GetCurrentSol().GetXx()[0], before.GetXx()[0]);
}

}  // namespace
}  // namespace tvo

// Reading XML solution documents: placement by name and index, the format's errors, where each
// kind of solution goes, and exact round trips.
#include "read/solxml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "read/fileio_testutil.h"
#include "write/solxml.h"

namespace tvo {
namespace {

using namespace fileiotest;

// Every test starts from the same small named model, so an item can be placed by name or by index
// and the expected position is known: "c2" is constraint 2 and "x1" is variable 1.
class SolXmlReadTest : public FileIoTest {
protected:
    // Three constraints c0..c2, two variables x0, x1.
    void SetUp() override {
        FileIoTest::SetUp();
        model_.AddEmptyCons(3);
        model_.AddEmptyVars(2);
        for (int i = 0; i < 3; ++i) model_.SetNameConsIW(i, (L"c" + std::to_wstring(i)).c_str());
        for (int j = 0; j < 2; ++j) model_.SetNameVarsIW(j, (L"x" + std::to_wstring(j)).c_str());
    }
    // Clears the log first, so a check after the call sees lines of this read alone. With a null
    // target the solution goes into the model, otherwise into the given object.
    int Read(const std::wstring& xml, bool quiet = false, Sol<double>* target = nullptr) {
        log_.clear();
        std::wistringstream in(xml);
        return CodeOf([&] { ReadSolutionFileIntern(model_, model_.GetTools(), in, quiet, target); });
    }
    // Writes whatever the model holds at the moment, the current solution or the pool, so the
    // caller must take the text before clearing either.
    std::wstring Written() {
        std::wostringstream text;
        std::wostream& out = text;
        WriteSolutionFileIntern(model_, model_.GetTools(), out);
        return text.str();
    }
    // Gives a reference into the model: values set through it are what Written writes, and what a
    // read without a target changes.
    Sol<double>& S() { return model_.GetCurrentSol(); }
};

// The constraints section comes first because the reader takes the first section as constraints
// whatever it is called. Either part may be empty.
std::wstring LpSol(const std::wstring& cons, const std::wstring& vars) {
    return L"<lpsol><constraints>" + cons + L"</constraints><variables>" + vars + L"</variables></lpsol>";
}

TEST_F(SolXmlReadTest, WrittenSolutionReadsBackBitForBit) {
    // Chosen to be hard to carry through text: 0.1 has no exact binary form, -1e-300 and 5e307 lie
    // near the ends of the exponent range, and -0.0 loses its sign easily.
    const double values[] = {0.1, -1e-300, 123456789.123456789, -0.0, 5e307};
    for (int i = 0; i < 3; ++i) {
        S().ModifyKs()[i] = static_cast<char>(i + 1);
        S().ModifyXs()[i] = values[i];
        // Runs through the values backwards, so slack and dual of a constraint differ and a swap
        // would show, except at i = 2, where both are the middle value.
        S().ModifyDualCons()[i] = values[4 - i];
    }
    for (int j = 0; j < 2; ++j) {
        // Gives the two variables different status codes, and the line after it puts -0.0 in
        // variable 0 and 5e307 in variable 1.
        S().ModifyKx()[j] = static_cast<char>(TvoStaSb + j);
        S().ModifyXx()[j] = values[j + 3];
        S().ModifyRc()[j] = values[j] / 3.0;
    }
    // Kept aside because the read below writes into S() itself.
    const Sol<double> original = S();
    const std::wstring xml = Written();
    // Makes the IsDefined check at the end depend on the read.
    S().Undefine();
    ASSERT_EQ(Read(xml), TvoRetOk);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(S().GetKs()[i], original.GetKs()[i]);
        // Compares bytes, since == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&S().GetXs()[i], &original.GetXs()[i], sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&S().GetDualCons()[i], &original.GetDualCons()[i], sizeof(double)), 0);
        EXPECT_EQ(S().GetY()[i], original.GetDualCons()[i]);  // the dual also goes into the slack dual
    }
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(S().GetKx()[j], original.GetKx()[j]);
        EXPECT_EQ(std::memcmp(&S().GetXx()[j], &original.GetXx()[j], sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&S().GetRc()[j], &original.GetRc()[j], sizeof(double)), 0);
    }
    EXPECT_TRUE(S().IsDefined());
    // A solution read from a file gets the unknown status; nothing has shown it to be optimal.
    EXPECT_EQ(S().GetSolStatus(), TvoSolStatUnk);
    EXPECT_TRUE(Has(L"Read and accepted 3 lpsol.cons and 2 lpsol.vars items.\n"));
    EXPECT_TRUE(Has(L"Model size 3 cons and 2 vars.\n"));
    EXPECT_FALSE(Has(L"partial"));
}

// A known name wins over the index even when the index comes first, an unknown name falls back on
// the index, and an item with no usable place is dropped without failing the read.
TEST_F(SolXmlReadTest, NameBeforeIndexAndPartialSolutions) {
    const std::wstring cons =
        L"<conitem idx=\"0\" name=\"c2\" status=\"TvoStaUp\" s=\"7\" y=\"1\"/>"  // placed at 2 by its name
        L"<conitem name=\"nosuch\" idx=\"1\" status=\"Basic\" s=\"8\"/>"         // placed at 1, status Un
        L"<conitem status=\"TvoStaUp\" s=\"9\"/>"                                // no place: dropped
        L"<conitem idx=\"3\" s=\"9\"/>";                                         // outside: dropped
    // Marks constraint 0, which no accepted item names, to show that a read leaves such entries
    // alone.
    S().ModifyXs()[0] = 42.0;
    ASSERT_EQ(Read(LpSol(cons, L"")), TvoRetOk);
    EXPECT_EQ(S().GetXs()[2], 7.0);
    EXPECT_EQ(S().GetKs()[2], TvoStaUp);
    EXPECT_EQ(S().GetXs()[1], 8.0);
    EXPECT_EQ(S().GetKs()[1], TvoStaUn);
    EXPECT_EQ(S().GetXs()[0], 42.0);  // not named: kept
    EXPECT_TRUE(Has(L"User has provided a partial solution\n"));
    // Two of the four items found a place; dropped items are not counted.
    EXPECT_TRUE(Has(L"Read and accepted 2 lpsol.cons and 0 lpsol.vars items.\n"));
    // quiet reads without any line.
    ASSERT_EQ(Read(LpSol(cons, L""), true), TvoRetOk);
    EXPECT_TRUE(log_.empty());
}

// Attributes take effect in the order they are written. In the third case idx="-2" is met before
// the name and fails at once, while the last read has the name first and succeeds. The cases with
// a wrong attribute give x to a constraint and s to a variable; the log line then ends with the
// item's name for constraints, empty if it has none, and with the attribute for variables.
TEST_F(SolXmlReadTest, FormatErrorsAreReadErrors) {
    struct Case {
        std::wstring xml;
        const wchar_t* line;
    } cases[] = {
        {L"<lpsol><constraints", L"Bad solution file\n"},
        {L"", L"Bad solution file\n"},
        {LpSol(L"<conitem idx=\"-2\" name=\"c1\"/>", L""),
         L"Negative index in lpsol.constraints section : -2\n"},
        {LpSol(L"", L"<varitem idx=\"-1\"/>"), L"Negative index in lpsol.variables section : -1\n"},
        {LpSol(L"<conitem name=\"c1\" x=\"1\"/>", L""),
         L"Bad xml file while reading lpsol.constraints section status ITEM : c1\n"},
        {LpSol(L"", L"<varitem name=\"x1\" s=\"1\"/>"),
         L"Bad xml file while reading lpsol.variables section status ITEM : s\n"},
        // The first section is read as constraints whatever its name.
        {L"<lpsol><variables><varitem x=\"1\"/></variables></lpsol>",
         L"Bad xml file while reading lpsol.constraints section status ITEM : \n"},
    };
    for (const Case& c : cases) {
        S().Undefine();
        EXPECT_EQ(Read(c.xml), TvoRetReadSolFile) << c.line;
        EXPECT_TRUE(Has(c.line)) << log_;
    }
    // A resolved name makes a later negative index harmless.
    EXPECT_EQ(Read(LpSol(L"<conitem name=\"c1\" idx=\"-2\" s=\"3\"/>", L"")), TvoRetOk);
    EXPECT_EQ(S().GetXs()[1], 3.0);
}

// An index beyond the int range would name another item once cut to 32 bits: the read fails and
// writes nothing.
TEST_F(SolXmlReadTest, IndicesOutsideTheIntRangeAreReadErrors) {
    // Cut to 32 bits, 4294967296 and -4294967296 would both become 0, and 4294967297 would become
    // 1. The last number does not fit in 64 bits either, so it also checks that the text is not
    // converted blindly. The log must show the number as written.
    struct Case {
        std::wstring xml;
        const wchar_t* line;
    } cases[] = {
        {LpSol(L"", L"<varitem idx=\"4294967296\" x=\"5\"/>"),
         L"Index out of range in lpsol.variables section : 4294967296\n"},
        {LpSol(L"<conitem idx=\"4294967297\" s=\"5\"/>", L""),
         L"Index out of range in lpsol.constraints section : 4294967297\n"},
        {LpSol(L"", L"<varitem idx=\"-4294967296\" x=\"5\"/>"),
         L"Index out of range in lpsol.variables section : -4294967296\n"},
        {LpSol(L"", L"<varitem idx=\"99999999999999999999999\" x=\"5\"/>"),
         L"Index out of range in lpsol.variables section : 99999999999999999999999\n"},
    };
    for (const Case& c : cases) {
        // Marks exactly the entries the cut indices would hit: variable 0 and constraints 0 and 1.
        S().ModifyXx()[0] = 42.0;
        S().ModifyXs()[0] = 43.0;
        S().ModifyXs()[1] = 44.0;
        EXPECT_EQ(Read(c.xml), TvoRetReadSolFile) << c.line;
        EXPECT_TRUE(Has(c.line)) << log_;
        EXPECT_EQ(S().GetXx()[0], 42.0);
        EXPECT_EQ(S().GetXs()[0], 43.0);
        EXPECT_EQ(S().GetXs()[1], 44.0);
    }
    // The largest int is an index like any other (outside this model: dropped).
    EXPECT_EQ(Read(LpSol(L"", L"<varitem idx=\"2147483647\" x=\"5\"/>")), TvoRetOk);
    EXPECT_EQ(S().GetXx()[0], 42.0);
}

// A root element that is not a solution kind is passed over without error, and an XML declaration
// before the document does no harm.
TEST_F(SolXmlReadTest, OtherElementsDeclarationsAndTargets) {
    S().ModifyXs()[0] = 5.0;
    ASSERT_EQ(Read(L"<solution><constraints/></solution>"), TvoRetOk);
    // Compares the whole log: no line about accepted items may appear.
    EXPECT_EQ(log_, L"<Info> Model size 3 cons and 2 vars.\n");
    EXPECT_EQ(S().GetXs()[0], 5.0);

    ASSERT_EQ(Read(L"<?xml version=\"1.0\"?>" + LpSol(L"<conitem idx=\"0\" s=\"6\"/>", L"")), TvoRetOk);
    EXPECT_EQ(S().GetXs()[0], 6.0);

    // The target does not take its size from the model during the read, so the test makes room for
    // 3 constraints and 2 variables first.
    Sol<double> target(&model_.GetTools());
    target.ExpandCons(3);
    target.ExpandVars(2);
    ASSERT_EQ(Read(LpSol(L"<conitem idx=\"0\" s=\"8\"/>", L"<varitem name=\"x1\" x=\"2\"/>"), false, &target),
              TvoRetOk);
    EXPECT_EQ(target.GetXs()[0], 8.0);
    EXPECT_EQ(target.GetXx()[1], 2.0);
    EXPECT_TRUE(target.IsDefined());
    // Still the 6 of the read before, so a read with a target leaves the model's own solution
    // alone.
    EXPECT_EQ(S().GetXs()[0], 6.0);
    EXPECT_TRUE(Has(L"Debug sol read and accepted 1 lpsol.cons and 1 lpsol.vars items.\n"));
}

// An integer variable makes this a mixed-integer model. The text holds three solutions side by
// side with no common root element, and each must end as its own pool entry.
TEST_F(SolXmlReadTest, MipSolutionsGoToThePool) {
    model_.SetTypeVarsI(0, TvoVarTypeInt);
    std::wstring xml;
    for (int k = 1; k <= 3; ++k)
        xml += L"<mipsol><constraints/><variables><varitem idx=\"0\" status=\"TvoStaBa\" x=\"" +
               std::to_wstring(k) + L"\"/></variables></mipsol>";
    ASSERT_EQ(Read(xml), TvoRetOk);
    EXPECT_EQ(model_.GetSolPoolRef().GetSize(), 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(Has(L"Mip solution added to the pool : " + std::to_wstring(k) + L"\n"));
    // The counts are per solution, so one variable item and not three.
    EXPECT_TRUE(Has(L"Read and accepted 0 mipsol.cons and 1 mipsol.vars items.\n"));
    // Written back, the pool gives the same three values.
    const std::wstring written = Written();
    SolutionPool& pool = model_.GetSolPoolRef();
    // Without this the second read would add to the three entries already there, and the size
    // check could not tell which came from the written text.
    pool.Clear();
    ASSERT_EQ(Read(written), TvoRetOk);
    ASSERT_EQ(pool.GetSize(), 3);
    // Adds the values, 1 + 2 + 3 = 6, so the test does not rely on the order in which the pool
    // keeps them.
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) sum += pool.GetSolution(k).GetXx()[0];
    EXPECT_EQ(sum, 6.0);
}

}  // namespace
}  // namespace tvo

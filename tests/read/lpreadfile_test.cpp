// The LP reader filling the library's Model.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/model.h"
#include "read/lpfakemodel.h"
#include "read/lpreader.h"
#include "write/lpmodelsnapshot.h"

namespace tvo {
namespace {

// Pairs of variable index and coefficient, since the rows are compared by index here and not by
// name.
typedef std::vector<std::pair<int, double>> Entries;

// Runs the reader through ReadLpFile on a real Model, then copies the result with LpSnapshotOf
// into an LpFakeModel so that its fields can be compared directly.
class LpReadFileTest : public ::testing::Test {
protected:
    // The model keeps a pointer to modelLog_, so that string must outlive it. It is declared
    // before model_ and therefore destroyed after it.
    LpReadFileTest() : model_(nullptr) { model_.SetLoggingCallbackW(LpCaptureText, &modelLog_); }

    int Read(const std::wstring& text, bool quiet = false) {
        std::wistringstream in(text);
        return LpCodeOf([&] { ReadLpFile(model_, ctx_.tools, in, false, quiet); });
    }

    // The reader's messages go here and the model's own go to modelLog_, so the exact comparisons
    // of the reader's log see no other text.
    LpCapturedContext ctx_;
    std::wstring modelLog_;
    Model model_;
};

TEST_F(LpReadFileTest, ReadsTheSmallExampleIntoTheModel) {
    ASSERT_EQ(
        Read(L"\\ a small model\nMaximize\n obj: 3 x + 2 y - z\nSubject To\n c1: x + y + z <= 10\n"
             L" c2: -5 <= x - y <= 5\n + 2 x + 3 y >= 4\nBounds\n 0 <= x <= 8\n z free\nGenerals\n y\nEnd\n"),
        0)
        << ctx_.log << modelLog_;
    EXPECT_EQ(ctx_.log, L"Reading LP file 3 cons 3 vars 7 non zeroes\n");
    // The snapshot is a separate object and must be taken after the read.
    const LpFakeModel s = LpSnapshotOf(model_);
    EXPECT_EQ(s.Param(TvoPrmIntObjSense), TvoObjSenseMax);
    EXPECT_EQ(s.objName, L"obj");
    ASSERT_EQ(s.vars.size(), 3u);
    ASSERT_EQ(s.cons.size(), 3u);
    EXPECT_EQ(s.vars[0].name, L"x");
    EXPECT_EQ(s.vars[1].name, L"y");
    EXPECT_EQ(s.vars[2].name, L"z");
    EXPECT_EQ(s.vars[0].obj, 3.0);
    EXPECT_EQ(s.vars[1].obj, 2.0);
    EXPECT_EQ(s.vars[2].obj, -1.0);
    EXPECT_EQ(s.cons[0].name, L"c1");
    EXPECT_EQ(s.cons[1].name, L"c2");
    EXPECT_EQ(s.cons[2].name, L"");
    EXPECT_EQ(s.cons[0].key, TvoBndUp);
    EXPECT_EQ(s.cons[0].up, 10.0);
    EXPECT_EQ(s.cons[1].key, TvoBndRa);
    EXPECT_EQ(s.cons[1].lo, -5.0);
    EXPECT_EQ(s.cons[1].up, 5.0);
    EXPECT_EQ(s.cons[2].key, TvoBndLo);
    EXPECT_EQ(s.cons[2].lo, 4.0);
    // The objective names x, y and z in this order, which gives them the indices 0, 1 and 2.
    EXPECT_EQ(s.rows[0], (Entries{{0, 1.0}, {1, 1.0}, {2, 1.0}}));
    EXPECT_EQ(s.rows[1], (Entries{{0, 1.0}, {1, -1.0}}));
    EXPECT_EQ(s.rows[2], (Entries{{0, 2.0}, {1, 3.0}}));
    EXPECT_EQ(s.vars[0].key, TvoBndRa);
    EXPECT_EQ(s.vars[0].lo, 0.0);
    EXPECT_EQ(s.vars[0].up, 8.0);
    EXPECT_EQ(s.vars[1].key, TvoBndLo);
    EXPECT_EQ(s.vars[1].lo, 0.0);
    EXPECT_EQ(s.vars[1].type, TvoVarTypeInt);
    EXPECT_EQ(s.vars[2].key, TvoBndFr);
    EXPECT_EQ(s.vars[0].type, TvoVarTypeCont);
}

// Both values of 2 come about differently: the objective's "x + 2 x" keeps the last coefficient,
// while the row's "x + x" adds 1 + 1.
TEST_F(LpReadFileTest, RepeatedTermsAndImpliedBinaries) {
    ASSERT_EQ(Read(L"min\n obj: x + 2 x + b + z\ns.t.\n c1: x + x <= 1\nbounds\n 0 <= b <= 3\n 0 <= z <= 1\n"
                   L" x >= 1\n x <= 4\ngen\n z\nbin\n b\n"),
              0)
        << ctx_.log << modelLog_;
    const LpFakeModel s = LpSnapshotOf(model_);
    EXPECT_EQ(s.vars[0].obj, 2.0);
    EXPECT_EQ(s.rows[0], (Entries{{0, 2.0}}));
    EXPECT_EQ(s.vars[0].key, TvoBndUp);  // the last bounds entry of x wins
    EXPECT_EQ(s.vars[0].up, 4.0);
    EXPECT_EQ(s.vars[1].type, TvoVarTypeBin);
    // The bounds entry 0 to 3 outlasts the binary section, although that section comes later in
    // the text.
    EXPECT_EQ(s.vars[1].up, 3.0);
    // z is listed as an integer, but its range 0 to 1 makes it a binary.
    EXPECT_EQ(s.vars[2].type, TvoVarTypeBin);
}

TEST_F(LpReadFileTest, AFailedReadLeavesOnlySenseAndObjectiveName) {
    EXPECT_EQ(Read(L"maximize\n profit: x\nsubject to\n c1: x + 3\n 4 y <= 4\n"), TvoRetReadLpFile);
    EXPECT_EQ(ctx_.log, L"The LP reader detected wrong linebreak at line 5\n");
    const LpFakeModel s = LpSnapshotOf(model_);
    EXPECT_EQ(s.Param(TvoPrmIntObjSense), TvoObjSenseMax);
    EXPECT_EQ(s.objName, L"profit");
    EXPECT_TRUE(s.vars.empty());
    EXPECT_TRUE(s.cons.empty());

    // A 300-character name with the default limit.
    Model fresh(nullptr);
    // Uses a separate model, because model_ already holds the sense and name of the failed read.
    std::wistringstream in(L"min\n obj: " + std::wstring(300, L'n') + L"\n");
    EXPECT_EQ(LpCodeOf([&] { ReadLpFile(fresh, ctx_.tools, in, false, false); }), TvoRetReadLpFile);
}

}  // namespace
}  // namespace tvo

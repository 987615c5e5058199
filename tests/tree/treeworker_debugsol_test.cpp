// Tree worker checks against a debug solution: the bound test and its texts, when local and global
// changes are checked, implications, the node LP, the size check, and the node lines on standard
// output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "support/testsupport.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

class TreeWorkerDebugSolTest : public ::testing::Test {
protected:
    // Debug point x = (1, 0, 1): rows at 1, 1, 0, 2.
    void SetUp() override { Load({1, 0, 1}); }
    void Load(const std::vector<double>& x) {
        debug_.Copy(p_.Point(x), false);
        w_ = p_.Make();
        w_->GetTools().SetCallbackW(&TreeWorkerDebugSolTest::Collect, &log_);
        w_->SetDebugSol(&debug_);
        w_->SetDebugOnPath(true);
        w_->StatSetDb(TreeWorkerStatItemDbIncumbent, 1e30);
    }
    int X(int j) const { return p_.m + j; }
    bool Logged(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    static void Collect(TvoStream, const wchar_t* text, void* handle) {
        static_cast<std::wstring*>(handle)->append(text);
    }

    WorkerProblem p_;
    Sol<double> debug_{&p_.tools};
    std::unique_ptr<TreeWorker> w_;
    std::wstring log_;
};

TEST_F(TreeWorkerDebugSolTest, BoundTestToleranceAndTexts) {
    TreeWorker& w = *w_;
    EXPECT_TRUE(w.DebugSolCheckBoundI(X(0), TvoBndLo, 1.0 + 1e-6, 0));
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(w.DebugSolCheckBoundI(X(0), TvoBndLo, 1.0 + 2e-6, 0));
    EXPECT_TRUE(Logged(L"Bound change violating debug sol lo : ")) << log_;
    EXPECT_TRUE(Logged(L"-org : 0")) << log_;
    log_.clear();
    // Row 2 is at 0: both sides of (Ra, 1, -1) are violated, the lower one is reported.
    EXPECT_FALSE(w.DebugSolCheckBoundI(2, TvoBndRa, 1, -1));
    EXPECT_TRUE(Logged(L"Bound change violating debug sol lo : ")) << log_;
    EXPECT_FALSE(Logged(L"violating debug sol up")) << log_;
    EXPECT_TRUE(Logged(L"-slack : 2")) << log_;
    log_.clear();
    EXPECT_EQ(test::ExcCodeOf([&] { w.DebugSolCheckBound(X(1), TvoBndUp, 0, -1); }), TvoRetPosBug);
    EXPECT_TRUE(Logged(L"Bound change violating debug sol up : ")) << log_;
    EXPECT_TRUE(w.DebugSolCheckBoundI(X(1), TvoBndFr, 5, -5));
    EXPECT_TRUE(w.DebugSolCheck());
    w.DebugSolCheckAll();
}

TEST_F(TreeWorkerDebugSolTest, AFailedCheckNamesTheStepThatRuns) {
    TreeWorker& w = *w_;
    {
        DebugSourceScope outer(w, L"node presolve (bound propagation)");
        {
            DebugSourceScope inner(w, L"cut propagation");
            EXPECT_FALSE(w.DebugSolCheckBoundI(X(0), TvoBndLo, 2, 0));
        }
        EXPECT_TRUE(Logged(L"-by : cut propagation")) << log_;
        log_.clear();
        EXPECT_FALSE(w.DebugSolCheckBoundI(X(0), TvoBndLo, 2, 0));
        EXPECT_TRUE(Logged(L"-by : node presolve (bound propagation)")) << log_;
    }
    log_.clear();
    EXPECT_EQ(w.GetDebugSource(), nullptr);
    EXPECT_FALSE(w.DebugSolCheckBoundI(X(0), TvoBndLo, 2, 0));
    EXPECT_FALSE(Logged(L"-by : ")) << log_;
}

TEST_F(TreeWorkerDebugSolTest, TheBoundToleranceIsRelativeToTheValue) {
    // A value near 1e9 (a row activity of entries near 1e9) passes a bound 1e-3 inside it, as
    // rounding at that size allows, but not one 1e4 inside.
    Load({1e9, 0, 1});
    TreeWorker& w = *w_;
    EXPECT_TRUE(w.DebugSolCheckBoundI(X(0), TvoBndLo, 1e9 + 1e-3, 0));
    EXPECT_FALSE(w.DebugSolCheckBoundI(X(0), TvoBndLo, 1e9 + 1e4, 0));
    EXPECT_TRUE(w.DebugSolCheckBoundI(X(0), TvoBndUp, 0, 1e9 - 1e-3));
    EXPECT_FALSE(w.DebugSolCheckBoundI(X(0), TvoBndUp, 0, 1e9 - 1e4));
}

TEST_F(TreeWorkerDebugSolTest, LocalChangesAreCheckedOnlyWhileTheSolutionIsValid) {
    TreeWorker& w = *w_;
    // Cutting x0 = 1 off at the node is caught before anything changes.
    EXPECT_EQ(
        test::ExcCodeOf([&] { w.SetLocalBnd(X(0), TvoBndRa, 2, 10, false, false, false, false, false); }),
        TvoRetPosBug);
    EXPECT_EQ(w.GetLocalVars().GetLos()[0], 0.0);
    // An update that changes nothing is still checked, with the values asked for.
    w.SetDebugOnPath(false);
    w.SetLocalBnd(X(0), TvoBndRa, 2, 10, false, false, false, false, false);
    w.SetDebugOnPath(true);
    char key = TvoBndLo;
    double lo = 2.0000005, up = 0;
    EXPECT_EQ(
        test::ExcCodeOf([&] { w.UpdateLocalBnd(X(0), key, lo, up, false, false, false, false, false); }),
        TvoRetPosBug);
    EXPECT_EQ(lo, 2.0000005);
    // Both sides are checked, with or without the logic and the global switch: an upper bound
    // moved at the root together with the global one once cut the solution off unseen.
    double v = 0.5;
    EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateLocalUpBnd(X(2), v, false, false, false, false); }),
              TvoRetPosBug);
    v = 0.25;
    EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateLocalUpBnd(X(2), v, false, false, false, true); }), TvoRetPosBug);
    v = 0.25;
    EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateLocalUpBnd(X(2), v, true, false, false, false); }), TvoRetPosBug);
    v = 2;
    EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateLocalLoBnd(X(1), v, false, false, false, false); }),
              TvoRetPosBug);
}

TEST_F(TreeWorkerDebugSolTest, NearTheIncumbentOnlyGlobalChangesAreChecked) {
    TreeWorker& w = *w_;
    TreeWorkerTestPeer::SetDebugSolObj(w, 5.0);
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, 5.0 + 5e-7);
    EXPECT_FALSE(w.IsDebugSolValid());
    w.SetLocalBnd(X(0), TvoBndRa, 2, 10, false, false, false, false, false);
    EXPECT_EQ(w.GetLocalVars().GetLos()[0], 2.0);
    EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateGlobalBnd(X(0), TvoBndLo, 2, 0, true); }), TvoRetPosBug);
    EXPECT_EQ(w.GetGlobalVars().GetLos()[0], 0.0);
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, 6.0);
    EXPECT_TRUE(w.IsDebugSolValid());
    w.SetDebugOnPath(false);
    EXPECT_FALSE(w.IsDebugSolValid());
}

// Once the incumbent is worth what the debug point is worth (the search found it, or another
// optimum), a global reduction against the cutoff may rightly remove the point: no error then.
TEST_F(TreeWorkerDebugSolTest, AnIncumbentAsGoodAsTheDebugSolutionLetsGlobalBoundsDropIt) {
    TreeWorker& w = *w_;
    TreeWorkerTestPeer::SetDebugSolObj(w, 3089.0);
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, 3089.0);
    EXPECT_TRUE(w.UpdateGlobalBnd(X(0), TvoBndLo, 2, 0, true));
    EXPECT_EQ(w.GetGlobalVars().GetLos()[0], 2.0);
    EXPECT_EQ(test::ExcCodeOf([&] { w.DebugSolCheckAll(); }, 0), 0);
}

// The debug point is worth x0 + 2 x1 + 3 x2 = 4 in the search's terms: it is expected to be
// found only while the incumbent is worse than that.
TEST_F(TreeWorkerDebugSolTest, TheDebugSolutionIsValuedByTheSearchObjective) {
    TreeWorker& w = *w_;
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, 4.0 + 5e-7);
    EXPECT_FALSE(w.IsDebugSolValid());
    w.SetLocalBnd(X(0), TvoBndRa, 2, 10, false, false, false, false, false);
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, 4.0 + 2e-6);
    EXPECT_TRUE(w.IsDebugSolValid());
    Load({0, 1, 0});  // worth 2
    w_->StatSetDb(TreeWorkerStatItemDbIncumbent, 3.0);
    EXPECT_TRUE(w_->IsDebugSolValid());
    w_->StatSetDb(TreeWorkerStatItemDbIncumbent, 2.0);
    EXPECT_FALSE(w_->IsDebugSolValid());
}

TEST_F(TreeWorkerDebugSolTest, ChangesWhileDivingAreNeverChecked) {
    TreeWorker& w = *w_;
    w.SetInDive(true);
    w.SetLocalBnd(X(0), TvoBndRa, 2, 10, false, false, false, false, false);
    double v = 3;
    EXPECT_TRUE(w.UpdateLocalLoBnd(X(0), v, false, false, false, true));
    EXPECT_TRUE(w.UpdateGlobalBnd(X(0), TvoBndLo, 2, 0, true));
    EXPECT_EQ(w.GetGlobalVars().GetLos()[0], 0.0);
    EXPECT_TRUE(log_.empty()) << log_;
}

TEST_F(TreeWorkerDebugSolTest, ADebugSolutionOfOtherSizesIsAnError) {
    TreeWorker& w = *w_;
    Sol<double> other(&w.GetTools());
    other.ExpandCons(p_.m + 1);
    other.ExpandVars(p_.n);
    w.SetDebugSol(&other);
    EXPECT_EQ(
        test::ExcCodeOf([&] { w.SetLocalBnd(X(0), TvoBndRa, 0, 10, false, false, false, false, false); }),
        TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { w.DebugSolCheck(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { w.DebugSolCheckAll(); }), TvoRetPosBug);
    w.SetDebugSol(nullptr);
    EXPECT_EQ(test::ExcCodeOf([&] { w.DebugSolCheckImpl(X(0), 1, TvoBndUp, X(2), 1.0); }), TvoRetPosBug);
}

// A node LP that reports the debug point (objective 4) cut off or infeasible: the check names the
// LP item that excludes the point, or says that the LP's verdict itself is wrong.
TEST_F(TreeWorkerDebugSolTest, ANodeLpVerdictAgainstTheDebugSolutionNamesItsCause) {
    struct Case {
        const char* name;
        int change;  // 0 none, 1 x0 left out of the LP at 0, 2 the LP's bound x0 >= 2
        OptimizeRet verdict;
        double cutoff;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"cut-off above the point", 0, OptimizeRetCutOff, 10,
         L"node LP cut-off with the debug solution feasible"},
        {"infeasible", 0, OptimizeRetPrimInf, 10, L"node LP infeasible with the debug solution feasible"},
        {"cut-off at the point", 0, OptimizeRetCutOff, 4,
         L"Node LP cut-off at or below the debug solution's"},
        {"column left out", 1, OptimizeRetCutOff, 10, L"Node LP leaves out org : "},
        {"column bound", 2, OptimizeRetCutOff, 10, L"Node LP column bound violating debug sol col : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({1, 0, 1});
        TreeWorker& w = *w_;
        if (c.change == 1) TreeWorkerTestPeer::SetLpCols(w, 2, {1, 2, 0});
        if (c.change == 2) TreeWorkerTestPeer::SetLocalColBounds(w, 0, 2, 10);
        log_.clear();
        w.DebugSolCheckNodeLpVerdict(c.verdict, c.cutoff);
        EXPECT_TRUE(Logged(c.text)) << log_;
    }
}

TEST_F(TreeWorkerDebugSolTest, ImplicationsAgainstTheDebugSolution) {
    Load({1, 0, 4});
    TreeWorker& w = *w_;
    EXPECT_EQ(test::ExcCodeOf([&] { w.DebugSolCheckImpl(X(0), 1, TvoBndUp, X(2), 3.5); }), TvoRetPosBug);
    EXPECT_TRUE(Logged(L"Implication violating debugsol i : 4 idx : 6 bnd : ")) << log_;
    EXPECT_TRUE(Logged(L"-debugsol xi : ")) << log_;
    EXPECT_TRUE(Logged(L" xidx : ")) << log_;
    // Not on the implying side, or within the tolerance: no violation.
    w.DebugSolCheckImpl(X(0), 0, TvoBndUp, X(2), 3.5);
    w.DebugSolCheckImpl(X(0), 1, TvoBndLo, X(2), 4.0000005);
    EXPECT_EQ(test::ExcCodeOf([&] { w.DebugSolCheckImpl(1, 1, TvoBndUp, X(2), 3.5); }), TvoRetPosBug)
        << "a constraint does not imply";
    Load({1, 0, 3.5000005});
    w_->DebugSolCheckImpl(X(0), 1, TvoBndUp, X(2), 3.5);
}

// The node LP as the simplex gets it: its row sides and column bounds, and the columns it leaves
// out at their fixed values.
TEST_F(TreeWorkerDebugSolTest, TheNodeLpMustHoldTheDebugSolution) {
    TreeWorker& w = *w_;
    EXPECT_TRUE(w.DebugSolCheckNodeLp()) << log_;
    EXPECT_TRUE(log_.empty());
    // One side of the node LP moved to value cuts the point off; the side is put back after.
    auto rejectsWith = [&](double& side, double value, const wchar_t* text) {
        const double saved = side;
        side = value;
        EXPECT_FALSE(w.DebugSolCheckNodeLp());
        EXPECT_TRUE(Logged(text)) << log_;
        side = saved;
        log_.clear();
    };
    // Row 1 (x1 + x2 >= 1) is at 1: a node LP side of 1.5 cuts the point off.
    const int row = w.ConvertIndex(WorkerIndexSpace::Item, WorkerIndexSpace::LpRow, 1);
    rejectsWith(w.GetLpCons().GetLosRW()[row], 1.5, L"Node LP row violating debug sol row : ");
    // x0 = 1 above a node LP bound of 0.5.
    const int col = w.ConvertIndex(WorkerIndexSpace::Item, WorkerIndexSpace::LpCol, X(0));
    rejectsWith(w.GetLpVars().GetUpsRW()[col], 0.5, L"Node LP column bound violating debug sol col : ");
    // Column 0 left out: the node LP holds it at its lower bound 0, the point has 1.
    TreeWorkerTestPeer::Compress(w, 2, {1, 2, 0}, 0.0);
    EXPECT_FALSE(w.DebugSolCheckNodeLp());
    EXPECT_TRUE(Logged(L"Node LP leaves out org : 0")) << log_;
}

TEST(TreeWorkerDebugNodeLinesTest, NodeLinesGoToStandardOutput) {
    ::testing::internal::CaptureStdout();
    WriteDebugNodeLines(12, true, false, 3, 0.5, true, 2, 1);
    WriteDebugNodeLines(13, false, true, 4, 1.25, false, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Node : 12 valid : 1 isup : 0 var : 3 x : 0.5\nChildren : 2 active : 1\n"
              "Node : 13 valid : 0 isup : 1 var : 4 x : 1.25\n");
}

}  // namespace
}  // namespace tvo

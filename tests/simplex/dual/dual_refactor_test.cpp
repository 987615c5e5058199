// Refactorization inside the dual loop: the repair of a singular basis with the threshold
// ladders, the conditioning ladder, the reordering of the selector's data and the numerical
// analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../simplextestsupport.h"
#include "simplex/dual/dualsimplex.h"

namespace tvo {

// Drives DualLuRefac, the two threshold ladders and AnalyzeNumerical on small problems whose
// outcome is known beforehand. A repair test builds a problem, makes the solver over it, installs
// a basis, initialises the selector and then refactorizes; the ladder and analysis tests skip the
// basis and set the factor's parameters directly. Problem and solver share the factor, the
// solution, the history and the log, so the tests write input there and read results back from the
// same objects. Command flags are reached through the peer.
template <class>
struct DualSimplexTestPeer;
struct DualRefacTag;
template <>
struct DualSimplexTestPeer<DualRefacTag> {
    template <class R>
    static SimCmd& Cmd(DualSimplex<R>& d) {
        return d.simcmd_;
    }
    // The result tells whether the ladder still had a rung to climb: true from 0.8, which goes to
    // 0.9, and false at 0.9. RaiseConditioning has no such result.
    template <class R>
    static bool RaiseSingular(DualSimplex<R>& d, R t0) {
        return d.RaiseMarkoSingular(t0);
    }
    template <class R>
    static void RaiseConditioning(DualSimplex<R>& d, R t0) {
        d.RaiseMarkoConditioning(t0);
    }
};

namespace {

typedef DualSimplexTestPeer<DualRefacTag> Peer;

template <class R>
class DualRefactorTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualRefactorTest, Precisions);

const double kInf = std::numeric_limits<double>::infinity();
const char* const kMarkoLine = "Increased marko tol from ";

// The solver gets raw pointers into p, and later changes to p.lu, p.sol or the history are meant
// to reach it. So p must outlive the solver, which the tests ensure by declaring p first.
template <class R>
std::unique_ptr<DualSimplex<R>> MakeDual(SimProblem<R>& p) {
    return std::unique_ptr<DualSimplex<R>>(new DualSimplex<R>(
        &p.tools, &p.tools, p.m, p.n, &p.prmint, &p.prmdb, p.fakecons.get(), p.fakevars.get(), 0.0,
        p.amatrix.get(), p.rowmatrix.get(), &p.history, p.lu.get(), p.sol.get(), &p.infoint, &p.infodb,
        nullptr, nullptr, nullptr, nullptr, true, true));
}

int CountLines(const std::wstring& log) {
    const std::wstring needle(kMarkoLine, kMarkoLine + std::char_traits<char>::length(kMarkoLine));
    int count = 0;
    for (size_t at = log.find(needle); at != std::wstring::npos; at = log.find(needle, at + 1)) ++count;
    return count;
}

// Puts the given basis into the solution: the listed items basic in that order, every other
// item nonbasic at its lower bound (0 when it has none).
template <class R>
void SetBasis(SimProblem<R>& p, const std::vector<int>& basic) {
    // Every item is first made nonbasic and the listed ones are then overwritten, so no status of
    // an earlier basis survives. The list needs p.m entries, all different: a repeated one would
    // leave fewer than p.m items marked basic. Xb is not filled here.
    char* ks = p.sol->ModifyKs();
    char* kx = p.sol->ModifyKx();
    R* xs = p.sol->ModifyXs();
    R* xx = p.sol->ModifyXx();
    for (int i = 0; i < p.m; ++i) {
        ks[i] = TvoStaLo;
        xs[i] = std::isfinite(p.consdata->GetLos()[i]) ? static_cast<R>(p.consdata->GetLos()[i]) : 0;
    }
    for (int j = 0; j < p.n; ++j) {
        kx[j] = TvoStaLo;
        xx[j] = std::isfinite(p.varsdata->GetLos()[j]) ? static_cast<R>(p.varsdata->GetLos()[j]) : 0;
    }
    int* head = p.sol->ModifyBasisHead();
    for (int r = 0; r < p.m; ++r) {
        head[r] = basic[r];
        // Numbers below m are the slacks of the rows, the others are variables shifted by m. With
        // m = 3, entry 1 is the slack of row 1 and entry 4 is variable 1.
        if (basic[r] < p.m)
            ks[basic[r]] = TvoStaBa;
        else
            kx[basic[r] - p.m] = TvoStaBa;
    }
    // Resets the factor's parameters, so a test that wants its own threshold sets it after this
    // call. Clearing the factorized mark makes a factor of an earlier basis count as out of date.
    p.lu->SetDim(p.m);
    p.lu->ResetParams();
    p.lu->SetIsFactorized(false);
}

// Rows 0..2 ranged; variables 0 and 1 have proportional columns in rows 0 and 1 (with the given
// bounds), variable 2 sits in row 2.
template <class R>
std::unique_ptr<SimProblem<R>> DependentColumns(double lo, double up) {
    std::vector<TestItem> rows(3, Item(TvoBndRa, -10, 10));
    std::vector<TestItem> vars = {Item(TvoBndRa, lo, up), Item(TvoBndRa, lo, up), Item(TvoBndRa, 0, 1)};
    // Columns (1, 1) and (2, 2) in rows 0 and 1 have the determinant 1 * 2 - 2 * 1 = 0, so the
    // basis of all three variables has rank 2 and needs exactly one slack.
    return std::unique_ptr<SimProblem<R>>(
        new SimProblem<R>(rows, vars, {{{0, 1.0}, {1, 1.0}}, {{0, 2.0}, {1, 2.0}}, {{2, 1.0}}}));
}

TYPED_TEST(DualRefactorTest, SingularBasisIsRepairedBySlacksAfterOneRaise) {
    typedef TypeParam R;
    struct Case {
        double lo, up;
        char status;
        double value;
    };
    // A ranged variable leaves at the bound of smaller magnitude, at the upper one on a tie.
    for (const Case& c : {Case{-1, 2, TvoStaLo, -1}, Case{-2, 2, TvoStaUp, 2}}) {
        auto p = DependentColumns<R>(c.lo, c.up);
        const int m = p->m;
        auto ds = MakeDual(*p);
        SetBasis(*p, {m + 0, m + 1, m + 2});
        ds->InitSelector();
        const R t0 = p->lu->GetDropTol();
        EXPECT_EQ(ds->DualLuRefac(false), 0);
        EXPECT_EQ(ds->GetStatus(), 0);
        EXPECT_NEAR(static_cast<double>(p->lu->GetMarkoTol()), 0.01, 1e-15);
        EXPECT_EQ(CountLines(p->log), 1);
        EXPECT_TRUE(p->lu->GetIsFactorized());
        EXPECT_EQ(p->lu->GetDropTol(), t0);
        const SimCmd& cmd = Peer::Cmd(*ds);
        for (int f : {SimCmdCalcObj, SimCmdCalcPrimal, SimCmdCalcDual, SimCmdCalcDualSlacks,
                      SimCmdCheckDualFeas, SimCmdImproveNumerics, SimCmdRaiseMarko})
            EXPECT_TRUE(cmd.IsSet(f)) << f;
        // One of the two dependent columns gave its place to the slack of row 0 or 1.
        const int* head = p->sol->GetBasisHead();
        std::vector<int> basic(head, head + m);
        std::sort(basic.begin(), basic.end());
        const char* kx = p->sol->GetKx();
        // Either column may be the one dropped, so the test finds out which. If both were still
        // basic, left would be 1 and the status check below would fail.
        const int left = kx[0] == TvoStaBa ? 1 : 0;
        EXPECT_EQ(kx[1 - left], TvoStaBa);
        EXPECT_EQ(kx[left], c.status);
        EXPECT_EQ(p->sol->GetXx()[left], R(c.value));
        EXPECT_EQ(std::count(basic.begin(), basic.end(), m + left), 0);
        // Slack numbers lie below m, so after sorting the new slack comes first. The slack of row
        // 2 would not do: variable 2 already covers that row, and rows 0 and 1 would be left with
        // one independent column.
        const int slack = basic[0];
        EXPECT_LT(slack, 2);
        EXPECT_EQ(p->sol->GetKs()[slack], TvoStaBa);
        EXPECT_NE(std::fabs(DenseDet(p->DenseBasis(), m)), 0.0L);
    }
}

TYPED_TEST(DualRefactorTest, SingularBasisAtTheTopThresholdEndsTheRun) {
    typedef TypeParam R;
    auto p = DependentColumns<R>(-1, 2);
    const int m = p->m;
    auto ds = MakeDual(*p);
    SetBasis(*p, {m + 0, m + 1, m + 2});
    ds->InitSelector();
    // Set after SetBasis, which resets the parameters. From 0.9 the singular ladder cannot climb,
    // so the call returns 2 without a repair: nothing is logged and both dependent columns stay
    // basic.
    p->lu->SetMarkoTol(static_cast<R>(0.9));
    EXPECT_EQ(ds->DualLuRefac(false), 2);
    EXPECT_EQ(ds->GetStatus(), TvoRetNumerical);
    EXPECT_EQ(CountLines(p->log), 0);
    EXPECT_EQ(p->sol->GetKx()[0], TvoStaBa);
    EXPECT_EQ(p->sol->GetKx()[1], TvoStaBa);
}

// Two rows: the slack of row 0 and variable 0 with the single entry big in row 1. The condition
// estimate is big.
template <class R>
std::unique_ptr<SimProblem<R>> BigEntry(double big) {
    std::vector<TestItem> rows(2, Item(TvoBndRa, -10, 10));
    std::vector<TestItem> vars = {Item(TvoBndRa, 0, 1)};
    return std::unique_ptr<SimProblem<R>>(new SimProblem<R>(rows, vars, {{{1, big}}}));
}

TYPED_TEST(DualRefactorTest, BadConditioningRaisesTheThresholdOverAttempts) {
    typedef TypeParam R;
    struct Case {
        double big, from, to;
        int lines;
    };
    // The larger the estimate, the higher the threshold asked for: from 0.005, 5e6 changes
    // nothing, 5e7 goes to 0.01 and 5e8 to 0.015. For 5e9 a threshold of 0.03 is already enough,
    // while 0.01 is not. With 1e12 no threshold lowers the estimate, so the raises must end by
    // themselves: 0.1 climbs to 0.7 in five steps, and 0.85 stays.
    const Case cases[] = {
        {5e9, 0.01, 0.02, 1},   {5e9, 0.03, 0.03, 0}, {5e8, 0.005, 0.015, 1}, {5e7, 0.005, 0.01, 1},
        {5e6, 0.005, 0.005, 0}, {1e12, 0.1, 0.7, 5},  {1e12, 0.85, 0.85, 0},
    };
    for (const Case& c : cases) {
        auto p = BigEntry<R>(c.big);
        auto ds = MakeDual(*p);
        SetBasis(*p, {0, p->m});
        ds->InitSelector();
        p->lu->SetMarkoTol(static_cast<R>(c.from));
        const R t0 = p->lu->GetDropTol();
        EXPECT_EQ(ds->DualLuRefac(false), 0) << c.big << " " << c.from;
        EXPECT_NEAR(static_cast<double>(p->lu->GetCondEst()), c.big, 1e-6 * c.big);
        EXPECT_NEAR(static_cast<double>(p->lu->GetMarkoTol()), c.to, 1e-15) << c.big << " " << c.from;
        EXPECT_EQ(CountLines(p->log), c.lines) << c.big << " " << c.from;
        EXPECT_EQ(Peer::Cmd(*ds).IsSet(SimCmdRaiseMarko), c.lines > 0);
        EXPECT_FALSE(Peer::Cmd(*ds).IsSet(SimCmdImproveNumerics));
        // Upper rungs of the conditioning ladder change the drop tolerance, the one from 0.55 to
        // ten times its base, but it has to be back at its old value when DualLuRefac returns,
        // even after the climb to 0.7.
        EXPECT_EQ(p->lu->GetDropTol(), t0);
    }
}

TYPED_TEST(DualRefactorTest, LaddersSetThresholdDepthAndDropTolerance) {
    typedef TypeParam R;
    struct Case {
        bool singular;
        double from, to;
        int depth;          // -1: unchanged
        double dropFactor;  // 0: unchanged
    };
    // m = 50: int(0.1 m) = 5, int(0.15 m) = 7, int(0.2 m) = 10.
    const Case cases[] = {
        {true, 0.008, 0.01, -1, 0},   {true, 0.012, 0.015, -1, 0}, {true, 0.03, 0.05, 20, 0},
        {true, 0.06, 0.08, 20, 0},    {true, 0.3, 0.35, 20, 0},    {true, 0.4, 0.45, 50, 0},
        {true, 0.6, 0.65, 50, 10},    {true, 0.7, 0.75, 50, 100},  {true, 0.8, 0.9, 50, 1000},
        {false, 0.005, 0.01, -1, 0},  {false, 0.02, 0.04, -1, 0},  {false, 0.05, 0.08, 20, 0},
        {false, 0.25, 0.3, 10, 0},    {false, 0.4, 0.5, 10, 0},    {false, 0.55, 0.6, -1, 10},
        {false, 0.75, 0.8, -1, 1000},
    };
    std::vector<TestItem> rows(50, Item(TvoBndRa, -1, 1));
    SimProblem<R> p(rows, {Item(TvoBndRa, 0, 1)}, {{{0, 1.0}}});
    auto ds = MakeDual(p);
    p.lu->SetDim(p.m);
    for (const Case& c : cases) {
        // Starts each case from the same parameters. The depth 33 is none of the expected depths,
        // so a rung that sets the depth cannot be mistaken for one that leaves it alone.
        p.lu->ResetParams();
        p.lu->SetSearchDepth(33);
        p.lu->SetDropTol(static_cast<R>(1e-14));
        p.lu->SetMarkoTol(static_cast<R>(c.from));
        const R t0 = static_cast<R>(1e-15);
        if (c.singular)
            EXPECT_TRUE(Peer::RaiseSingular(*ds, t0));
        else
            Peer::RaiseConditioning(*ds, t0);
        EXPECT_NEAR(static_cast<double>(p.lu->GetMarkoTol()), c.to, 1e-15) << c.singular << " " << c.from;
        EXPECT_EQ(p.lu->GetSearchDepth(), c.depth < 0 ? 33 : c.depth) << c.singular << " " << c.from;
        EXPECT_EQ(p.lu->GetDropTol(),
                  c.dropFactor == 0 ? static_cast<R>(1e-14) : static_cast<R>(c.dropFactor) * t0)
            << c.singular << " " << c.from;
    }
    // The singularity ladder ends at 0.9.
    p.lu->SetMarkoTol(static_cast<R>(0.9));
    EXPECT_FALSE(Peer::RaiseSingular(*ds, static_cast<R>(1e-15)));
    EXPECT_NEAR(static_cast<double>(p.lu->GetMarkoTol()), 0.9, 1e-15);
}

TYPED_TEST(DualRefactorTest, RefactorizationMovesTheSelectorDataToTheNewPositions) {
    typedef TypeParam R;
    for (int price : {TvoSimPriceSteep, TvoSimPriceAppSteep}) {
        auto p = RandomProblem<R>(8, 12, 0.4, 7);
        p->PrmInt(TvoPrmIntSimDualPrice) = price;
        auto ds = MakeDual(*p);
        RandomBasis(*p, 11);
        ds->InitSelector();
        ds->SimCalcPrimal(static_cast<R>(1e-12));
        // Reverse the positions (and their values) so that the factorization must renumber them.
        int* head = p->sol->ModifyBasisHead();
        R* xb = p->sol->ModifyXb();
        // Items and values are reversed together, so each value still belongs to its item and only
        // the positions change.
        std::reverse(head, head + p->m);
        std::reverse(xb, xb + p->m);
        const std::vector<int> reversed(head, head + p->m);
        const std::vector<R> values(xb, xb + p->m);
        p->lu->SetIsFactorized(false);
        EXPECT_EQ(ds->DualLuRefac(false), 0);
        // Position i before the call becomes position perm[i] after it, so both the item and its
        // value must be found there.
        const int* perm = p->lu->GetBasisPerm();
        bool moved = false;
        for (int i = 0; i < p->m; ++i) {
            EXPECT_EQ(p->sol->GetBasisHead()[perm[i]], reversed[i]);
            EXPECT_EQ(p->sol->GetXb()[perm[i]], values[i]) << price << " position " << i;
            moved = moved || perm[i] != i;
        }
        EXPECT_TRUE(moved);
    }
}

// History records: count records of iteration from.. with the flag raised.
void AddRecords(SimHistory& h, int from, int count, int flag) {
    for (int k = 0; k < count; ++k) {
        SimCmd c;
        c.iteration_ = from + k;
        if (flag >= 0) c.Set(flag);
        h.Add(c);
    }
}

TYPED_TEST(DualRefactorTest, NumericalAnalysisRaisesOrAsksForLongDouble) {
    typedef TypeParam R;
    std::vector<TestItem> rows(4, Item(TvoBndRa, -1, 1));
    // Clearing the command removes the flags of an earlier call, while the history is left alone.
    // A case raises its own flags after setUp, or they would be lost.
    auto setUp = [&](SimProblem<R>& p, DualSimplex<R>& ds, int iter, double marko) {
        p.lu->SetDim(p.m);
        p.lu->ResetParams();
        p.lu->SetSearchDepth(2);
        p.lu->SetMarkoTol(static_cast<R>(marko));
        Peer::Cmd(ds).Clear();
        Peer::Cmd(ds).iteration_ = iter;
    };

    // Too many troubled iterations: long double, or give up in it.
    for (bool quad : {false, true}) {
        SimProblem<R> p(rows, {Item(TvoBndRa, 0, 1)}, {{{0, 1.0}}});
        auto ds = MakeDual(p);
        // The mark set here decides, not R: without it even the long double run asks for the
        // switch. The result true means giving up.
        if (quad) ds->SetIsQuad();
        setUp(p, *ds, 0, 0.008);
        EXPECT_EQ(ds->AnalyzeNumerical(201), quad);
        EXPECT_EQ(Peer::Cmd(*ds).IsSet(SimCmdSwitchToQuad), !quad);
    }

    // A failed ray raises urgently; from 0.1 on the re-solve is asked for too.
    {
        SimProblem<R> p(rows, {Item(TvoBndRa, 0, 1)}, {{{0, 1.0}}});
        auto ds = MakeDual(p);
        // Iteration 10 lies within the 100 iterations in which a raise that can wait is held back,
        // so the climb from 0.25 to 0.3 shows that a failed ray does not wait.
        setUp(p, *ds, 10, 0.25);
        Peer::Cmd(*ds).Set(SimCmdFailedRay);
        EXPECT_FALSE(ds->AnalyzeNumerical(0));
        EXPECT_NEAR(static_cast<double>(p.lu->GetMarkoTol()), 0.3, 1e-15);
        EXPECT_EQ(p.lu->GetSearchDepth(), 4);  // 2 + 5, within m = 4
        for (int f : {SimCmdRaiseMarko, SimCmdCalcObj, SimCmdCalcPrimal, SimCmdCalcDual, SimCmdRefac,
                      SimCmdSwitchToQuad})
            EXPECT_TRUE(Peer::Cmd(*ds).IsSet(f)) << f;
        EXPECT_EQ(CountLines(p.log), 1);
    }

    // A raise that can wait is dropped within 100 iterations of the last raise.
    for (int lastRaise : {450, -1}) {
        SimProblem<R> p(rows, {Item(TvoBndRa, 0, 1)}, {{{0, 1.0}}});
        auto ds = MakeDual(p);
        // With the last raise at 450, 500 - 450 = 50 iterations are too few. Without one it counts
        // as -1, and 501 iterations are enough, so the threshold goes from 0.008 to 0.05.
        if (lastRaise >= 0) AddRecords(p.history, lastRaise, 1, SimCmdRaiseMarko);
        setUp(p, *ds, 500, 0.008);
        Peer::Cmd(*ds).Set(SimCmdLuReject);
        Peer::Cmd(*ds).Set(SimCmdSingular);
        EXPECT_FALSE(ds->AnalyzeNumerical(0));
        const bool raised = lastRaise < 0;
        EXPECT_NEAR(static_cast<double>(p.lu->GetMarkoTol()), raised ? 0.05 : 0.008, 1e-15) << lastRaise;
        EXPECT_EQ(Peer::Cmd(*ds).IsSet(SimCmdRefac), raised);
        EXPECT_FALSE(Peer::Cmd(*ds).IsSet(SimCmdSwitchToQuad));
        EXPECT_EQ(CountLines(p.log), raised ? 1 : 0);
    }

    // A long run of failed pivot checks raises the threshold.
    {
        SimProblem<R> p(rows, {Item(TvoBndRa, 0, 1)}, {{{0, 1.0}}});
        auto ds = MakeDual(p);
        AddRecords(p.history, 0, 12, -1);
        AddRecords(p.history, 12, 12, SimCmdFailedPivotStability);
        setUp(p, *ds, 24, 0.05);
        EXPECT_FALSE(ds->AnalyzeNumerical(0));
        // The raise can wait, and a run without raises counts as having raised at iteration
        // -1: within its first 100 iterations the raise is held back.
        EXPECT_NEAR(static_cast<double>(p.lu->GetMarkoTol()), 0.05, 1e-15);
        // The history keeps its failures while the iteration and the flags start anew. Now 200 -
        // (-1) = 201 iterations have passed, and the raise from 0.05 to 0.1 goes through.
        setUp(p, *ds, 200, 0.05);
        AddRecords(p.history, 24, 1, SimCmdFailedPivotStability);
        EXPECT_FALSE(ds->AnalyzeNumerical(0));
        EXPECT_NEAR(static_cast<double>(p.lu->GetMarkoTol()), 0.1, 1e-15);
        EXPECT_TRUE(Peer::Cmd(*ds).IsSet(SimCmdRefac));
    }
}

}  // namespace
}  // namespace tvo

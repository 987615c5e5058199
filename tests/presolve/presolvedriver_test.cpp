// The presolve driver over small problems: the levels and the rounds each reduction runs in, huge
// and near-fixed bounds, the size, verdict and conflict lines, and the elimination pass's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presolve/presolveeliminator.h"
#include "presolveroundtrip.h"

namespace tvo {
namespace {

// A problem at a chosen presolve level; types, when given, make it a MIP.
class DriverProblem : public PresolveProblem {
public:
    // Types and level are written before Make() creates the presolve, and the MIP flag is set on
    // the result. A nonempty type list makes the problem a MIP even if all its types are
    // continuous, which the elimination tests rely on.
    InternPresolve& Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a,
                         int level, const std::vector<char>& types = {}) {
        Build(r, c, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        levelChosen = true;
        intParams.GetElem(TvoPrmIntPresolve).Get(ParamCur) = level;
        InternPresolve& p = Make();
        p.isMip_ = !types.empty();
        return p;
    }
    // Searches the whole log collected so far, so it tells that a text occurred but not when or
    // how often.
    bool Logged(const std::wstring& text) const { return logText.find(text) != std::wstring::npos; }
};

// min -x0 - 2x1 + x2 + x3 over an integer, a binary and two continuous columns: 3 rows, 7 entries.
struct ThreeRowMip {
    // The key decides which number counts: the second row is x0 - x2 + x3 >= 1 and its 0 for the
    // upper side is not a bound. The third row is a singleton on x3.
    std::vector<LpItem> rows{{TvoBndUp, 0, 8, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 6, 0}};
    std::vector<LpItem> cols{
        {TvoBndRa, 0, 10, -1}, {TvoBndRa, 0, 1, -2}, {TvoBndRa, 0, 5, 1}, {TvoBndLo, 0, 0, 1}};
    Dense a{{1, 1, 1, 0}, {1, 0, -1, 1}, {0, 0, 0, 1}};
    std::vector<char> types{TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeCont, TvoVarTypeCont};
};

// Compares the tallies the loop keeps of its own passes, so a changed limit or a pass moved to
// another phase shows up even where the reduced problem stays the same.
TEST(PresolveDriver, RoundsFollowTheLevelAndTheProblemKind) {
    struct Case {
        const char* name;
        bool mip;
        int level;
        // Two of these expectations serve twice: convert2Bin is also compared with the convert2Int
        // tally, and colDuplicates also with the row duplicates.
        int rounds, primal, dual, convert2Bin, colDuplicates, elimination, sparsify, logicRuns;
    };
    const Case cases[] = {
        {"LP, both phases", false, TvoPreFree, 5, 5, 5, 0, 2, 3, 0, 0},
        {"LP, primal phase", false, TvoPrePrim, 5, 5, 0, 0, 2, 3, 0, 0},
        {"LP, dual phase", false, TvoPreDual, 5, 0, 5, 0, 2, 3, 0, 0},
        {"LP, easy level: no loop", false, TvoPreEasy, 0, 0, 0, 0, 0, 0, 0, 0},
        {"MIP, free level", true, TvoPreFree, 10, 10, 10, 10, 9, 5, 5, 7},
        {"MIP, full level", true, TvoPreFull, 10, 10, 10, 10, 9, 5, 5, 7},
        {"MIP, dual level", true, TvoPreDual, 5, 0, 5, 1, 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Presolve changes rows, columns and types in place, so each case loads a fresh problem.
        DriverProblem t;
        ThreeRowMip mip;
        InternPresolve& p =
            t.Load(mip.rows, mip.cols, mip.a, c.level, c.mip ? mip.types : std::vector<char>{});
        p.PreSolveLP();
        // The expected tallies are those of a problem that presolve leaves open, hence the stop if
        // a verdict was reached.
        ASSERT_TRUE(p.IsUndecided());
        const InternPresolve::LoopTally& k = p.loopTally_;
        EXPECT_EQ(k.rounds, c.rounds);
        EXPECT_EQ(k.primalPhase, c.primal);
        EXPECT_EQ(k.dualPhase, c.dual);
        EXPECT_EQ(k.convert2Bin, c.convert2Bin);
        EXPECT_EQ(k.convert2Int, c.convert2Bin);
        EXPECT_EQ(k.colDuplicates, c.colDuplicates);
        EXPECT_EQ(k.rowDuplicates, c.colDuplicates);
        EXPECT_EQ(k.elimination, c.elimination);
        EXPECT_EQ(k.rowSparsify, c.sparsify);
        EXPECT_EQ(k.logicExtractionRuns, c.logicRuns);
        // Costless column singletons from the end of the third round on.
        EXPECT_EQ(k.firstZeroObjRound, c.rounds >= 3 ? 3 : 0);
        // The passes begin in the round after the one recorded: 5 rounds give 2 passes, 10 give 7,
        // and the easy level with 0 rounds gives none.
        EXPECT_EQ(k.zeroObjSingletonPasses, c.rounds >= 3 ? c.rounds - 3 : 0);
        // The knapsack and normalisation limits of a MIP at the free level.
        if (c.mip && c.level == TvoPreFree) {
            // With 10 rounds at this level, normalization runs in all of them and the knapsack
            // pass in half.
            EXPECT_EQ(k.knapsack, 5);
            EXPECT_EQ(k.normalization, 10);
        }
    }
}

// Stops at the second poll: after the start pass, before the first logic extraction.
int StopAtSecondPoll(TvoWhere, void*, void* polls) {
    // The user data points to the caller's counter: the first poll returns 0 and lets presolve go
    // on, the second returns 1 and asks it to stop.
    return ++*static_cast<int*>(polls) >= 2;
}

TEST(PresolveDriver, StopBeforeTheLoopFillsNoLogicStore) {
    DriverProblem t;
    ThreeRowMip mip;
    InternPresolve& p = t.Load(mip.rows, mip.cols, mip.a, TvoPreFree, mip.types);
    int polls = 0;
    p.callback_ = &StopAtSecondPoll;
    p.userData_ = &polls;
    // The stop leaves PreSolveLP as a raised code and not as a normal return, so it has to be
    // caught before the tallies can be read.
    EXPECT_EQ(RaisedCode([&] { p.PreSolveLP(); }), TvoRetUserTerm);
    EXPECT_EQ(p.loopTally_.rounds, 0);
    EXPECT_EQ(p.loopTally_.logicExtractionRuns, 0);
}

TEST(PresolveDriver, OffLevelChecksBoundsSortsAndRebuildsOnly) {
    DriverProblem t;
    const Dense a{{1, 2, 0}, {3, 0, 4}, {0, 5, 6}};
    InternPresolve& p = t.Load({{TvoBndUp, 0, 9, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndRa, 0, 7, 0}},
                               {{TvoBndLo, 0, 0, 1}, {TvoBndRa, 0, 3, 2}, {TvoBndFx, 1, 1, 1}}, a, TvoPreOff);
    // Puts the column entries out of order, so the ascending indices checked below must come from
    // presolve and not from the way the matrix was built.
    t.cols.ShuffleMatrix();
    p.PreSolveLP();
    EXPECT_TRUE(p.stack_.empty());
    EXPECT_EQ(p.GetNumCons(), 3);
    EXPECT_EQ(p.numNonzerosPre_, 6);
    for (int j = 0; j < 3; ++j)
        for (int t2 = 1; t2 < t.cols.GetVecLen(j); ++t2)
            EXPECT_LT(t.cols.GetVecIdx(j)[t2 - 1], t.cols.GetVecIdx(j)[t2]) << "column " << j;
    // The row-wise copy must match the matrix again after the columns were sorted.
    EXPECT_EQ(Transposed(DenseOf(t.rows)), a);
    EXPECT_FALSE(t.Logged(L"Presolved problem has"));
}

TEST(PresolveDriver, WarmLpAtTheFreeLevelIsNotPresolved) {
    DriverProblem t;
    InternPresolve& p =
        t.Load({{TvoBndUp, 0, 9, 0}}, {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}}, {{1, 1}}, TvoPreFree);
    // One written primal value is enough to count as a start. Compare the later test that also
    // raises the hot-start level and does get presolve.
    t.sol.ModifyXx()[0] = 0.0;  // a start point
    p.PreSolveLP();
    EXPECT_FALSE(p.presolveOn_);
    EXPECT_TRUE(p.stack_.empty());
    EXPECT_TRUE(t.sol.IsDefined());
}

TEST(PresolveDriver, HugeAndNarrowBoundsComeBackAfterPostsolve) {
    const double tol = 1e-6;
    struct Case {
        const char* name;
        LpItem col;
        // The key expected between presolve and postsolve; afterwards the original key and both
        // numbers must be back.
        TvoBoundKey during;
    };
    const Case cases[] = {
        {"lower bound of exactly -1e20 stays", {TvoBndLo, -1e20, 0, 1}, TvoBndLo},
        {"upper bound of exactly 1e20 stays", {TvoBndUp, 0, 1e20, -1}, TvoBndUp},
        {"lower bound beyond -1e20 drops", {TvoBndLo, -1.0000001e20, 0, 1}, TvoBndFr},
        {"range loses its huge lower bound", {TvoBndRa, -1.0000001e20, 5, -1}, TvoBndUp},
        {"range loses its huge upper bound", {TvoBndRa, 0, 1.0000001e20, 1}, TvoBndLo},
        {"range of exactly the tolerance stays", {TvoBndRa, 0, tol, 1}, TvoBndRa},
        {"narrower range becomes an equality", {TvoBndRa, 0, tol / 2, 1}, TvoBndFx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverProblem t;
        // Has to be set before PreSolveLP, since the last two cases lie on either side of this
        // tolerance: a width of 1e-6 stays a range, 5e-7 becomes an equality.
        t.dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur) = tol;
        InternPresolve& p = t.Load({{TvoBndUp, 0, 4, 0}}, {c.col}, {{1}}, TvoPreOff);
        // Presolve is off, so the bound check alone accounts for a changed key.
        p.PreSolveLP();
        EXPECT_EQ(t.vars.GetKeys()[0], c.during);
        // Postsolve starts from a solution of the presolved problem, so a value, a reduced cost
        // and a status are supplied in place of a solver's result.
        t.sol.ModifyXx()[0] = 0.0;
        t.sol.ModifyRc()[0] = 1.0;
        t.sol.ModifyKx()[0] = TvoStaFx;
        p.PostSolveLP();
        EXPECT_EQ(t.vars.GetKeys()[0], c.col.key);
        // Compared exactly: the old numbers must come back unchanged, even those beyond 1e20.
        EXPECT_EQ(t.vars.GetLos()[0], c.col.lo);
        EXPECT_EQ(t.vars.GetUps()[0], c.col.up);
    }
}

TEST(PresolveDriver, SizeLinesOfAMip) {
    DriverProblem t;
    ThreeRowMip mip;
    InternPresolve& p = t.Load(mip.rows, mip.cols, mip.a, TvoPreFree, mip.types);
    p.PreSolveLP();
    EXPECT_TRUE(
        t.Logged(L"Problem to be optimized has 3 constraints 4 variables and 7 non zeroes in A matrix."));
    EXPECT_TRUE(t.Logged(L"Problem has 2 integer variables and 1 of them are binary."));
    EXPECT_TRUE(t.Logged(L"Presolved problem has "));
    // The first and last match differ only if the text occurs at least twice, once for the problem
    // as given and once for the presolved one. With no match both searches return npos and the
    // check fails.
    EXPECT_NE(t.logText.find(L" integer variables and "), t.logText.rfind(L" integer variables and "));
    EXPECT_TRUE(t.Logged(L"Starting presolve"));
    EXPECT_TRUE(t.Logged(L"Presolve time : "));
}

TEST(PresolveDriver, WarmStartWithoutPoolPreservesOneSolution) {
    DriverProblem t;
    InternPresolve& p =
        t.Load({{TvoBndUp, 0, 9, 0}}, {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}}, {{1, 1}}, TvoPreFree);
    t.intParams.GetElem(TvoPrmIntPresolveHotstart).Get(ParamCur) = TvoPreFull;
    // A single row status, with no primal value, also makes this a warm start; with the hot-start
    // level at full, presolve now runs and keeps the start.
    t.sol.ModifyKs()[0] = TvoStaBa;
    p.PreSolveLP();
    EXPECT_TRUE(p.warmStartFull_);
    EXPECT_TRUE(t.Logged(L"Presolve is trying to preserve 1 solution(s)"));
}

TEST(PresolveDriver, VerdictLinesFollowTheStatusAndDualization) {
    struct Case {
        TvoSolStatus status;
        // With 1 the presolved problem is the dual of the user's, so primal and dual infeasible
        // trade places in the printed line.
        long long dualized;
        const wchar_t* line;
    };
    const Case cases[] = {
        {TvoSolStatDualInf, 0, L"Problem is dual infeasible"},
        {TvoSolStatPrimInf, 0, L"Problem is primal infeasible"},
        {TvoSolStatIntInf, 0, L"Problem is integer infeasible"},
        {TvoSolStatIntUnBndInf, 0, L"Problem is either integer infeasible or unbounded"},
        {TvoSolStatDualInf, 1, L"Problem is primal infeasible"},
        {TvoSolStatPrimInf, 1, L"Problem is dual infeasible"},
        {TvoSolStatOpt, 0, L""},
    };
    for (const Case& c : cases) {
        DriverProblem t;
        InternPresolve& p = t.Load({{TvoBndUp, 0, 9, 0}}, {{TvoBndLo, 0, 0, 1}}, {{1}}, TvoPreOff);
        t.intInfo.Item(TvoInfoIntIsDualized).Value() = c.dualized;
        p.status_ = c.status;
        p.WriteVerdictLine();
        const std::wstring want = c.line[0] != 0 ? L"<Info> " + std::wstring(c.line) + L"\n" : L"";
        // The whole log is compared, so an extra line fails too, and an optimal status must print
        // nothing.
        EXPECT_EQ(t.logText, want) << c.status << " " << c.dualized;
    }
}

// Row 0 has the bounds [2, 1] and column 0 has [5, 4], so both are in conflict. The message names
// the row alone, yet the rays mark both with 1. The outcome must not depend on whether presolve is
// on.
TEST(PresolveDriver, ConflictOfARowAndAColumnWritesOnlyTheRowAndEndsInfeasible) {
    for (int level : {TvoPreOff, TvoPreFree}) {
        DriverProblem t;
        InternPresolve& p = t.Load({{TvoBndRa, 2, 1, 0}, {TvoBndUp, 0, 3, 0}},
                                   {{TvoBndRa, 5, 4, 1}, {TvoBndLo, 0, 0, 1}}, {{1, 1}, {1, 0}}, level);
        p.PreSolveLP();
        EXPECT_FALSE(p.IsUndecided()) << level;
        EXPECT_EQ(t.sol.GetSolStatus(), TvoSolStatPrimInf) << level;
        EXPECT_TRUE(
            t.Logged(L"Primal infeasible due to bound conflict found i.e slack 0 has a larger lower bound "
                     L"than upper."));
        EXPECT_FALSE(t.Logged(L"i.e variable"));
        EXPECT_EQ(t.sol.GetRayCons1()[0], 1.0);
        EXPECT_EQ(t.sol.GetRayVars1()[0], 1.0);
        // Undoing the stack must also work after a verdict and return the row with its conflicting
        // bounds.
        p.PostSolveLP();
        EXPECT_EQ(t.cons.GetKeys()[0], TvoBndRa);
    }
}

TEST(PresolveDriver, QuietEventsStillRecordTheTime) {
    DriverProblem t;
    t.intParams.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) = 1;
    InternPresolve& p = t.Load({{TvoBndUp, 0, 9, 0}}, {{TvoBndLo, 0, 0, 1}}, {{1}}, TvoPreFree);
    p.PreSolveLP();
    EXPECT_FALSE(t.Logged(L"Starting presolve"));
    EXPECT_FALSE(t.Logged(L"Presolve time"));
    EXPECT_TRUE(t.dbInfo.Item(TvoInfoDbPreTime).IsSet());
}

// Minimizing x0 + 2 x1 with x0 >= 1 and x0 + x1 <= 9 is solved by reductions alone: x0 goes to 1,
// x1 to 0, and both rows become redundant. Without compression they stay as free rows and fixed
// columns, so the counts remain 2 and 2.
TEST(PresolveDriver, CompressionOffKeepsRemovedItemsInPlace) {
    DriverProblem t;
    t.intParams.GetElem(TvoPrmIntPresolveCompress).Get(ParamCur) = TvoPreCompressOff;
    InternPresolve& p = t.Load({{TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 9, 0}},
                               {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 2}}, {{1, 0}, {1, 1}}, TvoPreFree);
    p.PreSolveLP();
    ASSERT_TRUE(p.IsUndecided());
    EXPECT_EQ(p.GetNumCons(), 2);
    EXPECT_EQ(p.GetNumVars(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(t.cons.GetKeys()[i], TvoBndFr) << i;
    for (int j = 0; j < 2; ++j) EXPECT_EQ(t.vars.GetKeys()[j], TvoBndFx) << j;
}

// ---- the elimination pass ----

// m rows: `doubletons` equality rows x_2t + x_2t+1 = 1, the rest inequalities over four columns,
// so that no column is a singleton or a doubleton.
struct ElimProblem : public DriverProblem {
    // Prepares a direct run of the pass without PreSolveLP. Doubleton i uses columns 2i and 2i +
    // 1, so with 12 columns there can be at most 6 of them.
    InternPresolve& Set(int m, int doubletons, bool mip) {
        const int n = 12;
        std::vector<LpItem> r, c;
        Dense a(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
        for (int i = 0; i < m; ++i) {
            auto& row = a[static_cast<std::size_t>(i)];
            if (i < doubletons) {
                row[static_cast<std::size_t>(2 * i)] = 1;
                row[static_cast<std::size_t>(2 * i + 1)] = 1;
                r.push_back({TvoBndFx, 1, 1, 0});
            } else {
                // The step of 3 gives four different columns: row 5 takes 5, 8, 11 and 2 with
                // coefficients 1 to 4. As the columns lie in [0, 1], the activity is at most 10
                // and the side of 100 does not bind.
                for (int k = 0; k < 4; ++k) row[static_cast<std::size_t>((i + 3 * k) % n)] = 1 + k;
                r.push_back({TvoBndUp, 0, 100, 0});
            }
        }
        for (int j = 0; j < n; ++j) c.push_back({TvoBndRa, 0, 1, 1});
        InternPresolve& p =
            Load(r, c, a, TvoPreOff, mip ? std::vector<char>(n, TvoVarTypeCont) : std::vector<char>{});
        // These steps stand in for the driver's own start and come before the work state, which is
        // built from the published problem and its sizes.
        PublishAsGiven(p);
        p.SaveOrigData();
        tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                                static_cast<unsigned long>(m + n));
        work = MakeWorkWithSums();
        return p;
    }
    // The record is on the stack before it runs. The stack owns it, so the returned pointer is
    // valid only until the stack is undone.
    PresolveEliminator* RunPass() {
        InternPresolve& p = *presolve;
        PresolveEliminator* e = p.TakeAction<PresolveEliminator>();
        p.PushAction(e);
        e->Presolve(p.stats_, *work);
        return e;
    }
    std::unique_ptr<PresolveWorkWrapper> work;
};

TEST(PresolveEliminationPass, DoubletonBlockRunsAboveItsShareOfTheRows) {
    struct Case {
        int m, doubletons;
        bool mip, runs;
    };
    // For an LP the share must exceed one in a thousand: 5 of 5000 is exactly that and does not
    // run, while 6 of 5000 and 1 of 999 do. In a MIP a single doubleton among 5000 rows is enough.
    const Case cases[] = {
        {5000, 5, false, false}, {5000, 6, false, true}, {5000, 1, true, true}, {999, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.m << " rows, " << c.doubletons << " doubletons, mip " << c.mip);
        ElimProblem t;
        InternPresolve& p = t.Set(c.m, c.doubletons, c.mip);
        PresolveEliminator* e = t.RunPass();
        EXPECT_EQ(p.rowDoubletonBlockTotal_ > 0, c.runs);
        EXPECT_EQ(p.actionCount_[ActEliminator], 1);
        ASSERT_NE(e->elimMatrix, nullptr);
        EXPECT_EQ(e->elimMatrix->GetCons(), c.m);
    }
}

int StopAtOnce(TvoWhere, void*, void*) {
    return 1;
}

TEST(PresolveEliminationPass, StopAfterTheFirstStepStillRefreshesAndRecords) {
    ElimProblem t;
    InternPresolve& p = t.Set(50, 3, false);
    p.impliedFreeDoubletonTotal_ = 1;  // an earlier pass reduced: the sums are refreshed
    p.callback_ = &StopAtOnce;
    // A value the bounds cannot produce, so a minimum activity that was not recomputed is easy to
    // tell.
    std::fill(t.work->actMin_, t.work->actMin_ + 50, 1e9L);
    PresolveEliminator* e = t.RunPass();
    // In contrast to PreSolveLP, the pass returns normally after a stop, and the presolve no
    // longer counts as undecided.
    EXPECT_FALSE(p.IsUndecided());
    EXPECT_EQ(p.rowDoubletonBlockTotal_, 0);
    EXPECT_EQ(p.impliedFreeElimTotal_, 0);
    EXPECT_EQ(p.actionCount_[ActEliminator], 1);
    // Row 0 is x0 + x1 = 1 with both columns in [0, 1], so its smallest activity is 0.
    EXPECT_EQ(t.work->actMin_[0], 0.0L);  // refreshed from the bounds
    ASSERT_NE(e->elimMatrix, nullptr);
    // The scratch matrix lives until the record's postsolve.
    t.work.reset();
    t.UndoStack();
    EXPECT_TRUE(p.stack_.empty());
}

// Under a kept basis the cheap pass reduces only singleton rows with a basic slack; a row whose
// slack is not basic stays listed with its count, and the work state stays whole.
TEST(PresolveDriver, KeptBasisLeavesNonBasicSingletonRowsListed) {
    DriverProblem t;
    InternPresolve& p = t.Load({{TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 5, 0}, {TvoBndUp, 0, 9, 0}},
                               {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}},
                               {{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, TvoPreOff);
    PublishAsGiven(p);
    t.sol.ModifyKs()[0] = TvoStaLo;  // row 0 binds: its slack is not basic
    t.sol.ModifyKs()[1] = TvoStaBa;
    t.sol.ModifyKs()[2] = TvoStaBa;
    // Set by hand because the test calls the cheap pass directly and PreSolveLP does not run.
    p.warmStartFull_ = true;
    auto w = t.MakeWorkWithSums();
    p.EasyPresolve(*w, true, true, true, false, true);
    // Row 0, x0 >= 1, is a singleton too, but reducing it would disturb the kept basis, so it must
    // still be listed. Row 1, x1 <= 5, has a basic slack and is gone from the list.
    EXPECT_EQ(PresolveProblem::Listed(w->singletonCons_), std::vector<int>{0});
    EXPECT_EQ(t.cons.GetKeys()[1], TvoBndFr);  // the basic one was reduced
    CheckPresolveWork(*w, p.stats_, true);
}

// A tenth of the items a block, within 10 and 5000; the one-record and five-record pools fixed.
TEST(PresolveDriver, PoolBlocksFollowTheProblemSize) {
    struct Case {
        int n;
        unsigned long perColumn;
    };
    // A tenth of 99 is 9 and is raised to 10, a tenth of 2000 is 200, and 50000 lands exactly on
    // the upper limit of 5000.
    for (const Case& c : {Case{99, 10}, Case{2000, 200}, Case{50000, 5000}}) {
        DriverProblem t;
        std::vector<LpItem> cols(static_cast<std::size_t>(c.n), LpItem{TvoBndRa, 0, 1, 1});
        Dense a(1, std::vector<double>(static_cast<std::size_t>(c.n), 1.0));
        InternPresolve& p = t.Load({{TvoBndUp, 0, 10, 0}}, cols, a, TvoPreFree);
        p.PreSolveLP();
        EXPECT_EQ(p.pools_.GetPoolBlock<PresolveFixVariable>(), c.perColumn) << c.n;
        // The problem has one row, so the pool for row records gets the lower limit of 10 however
        // many columns there are.
        EXPECT_EQ(p.pools_.GetPoolBlock<PresolveFreeRow>(), 10ul) << c.n;
        EXPECT_EQ(p.pools_.GetPoolBlock<PresolveCompress>(), 1ul);
        EXPECT_EQ(p.pools_.GetPoolBlock<PresolveEliminator>(), 5ul);
    }
}

}  // namespace
}  // namespace tvo

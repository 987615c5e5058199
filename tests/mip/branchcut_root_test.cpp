// Root processing of the driver: reduced-cost fixing against the incumbent, the root LP re-solve,
// global bounds handed back by the driver's propagation, the take-over of the root worker's
// bounds and cuts, status keys against the problem's bounds, and the export of the root cuts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "mip/logic_testutil.h"
#include "mip/logics.h"
#include "mip/mipdriverfixture.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"

namespace tvo {
namespace {

// Positions of three integer counters in the driver's statistics. A reduced-cost change adds 1 to
// just one of them: fixed when the two bounds meet, new when a side without a bound gains one,
// tight when an existing bound moves. Fixed wins over new: a column with only a lower bound of 0
// that gains the upper bound 0 counts as fixed.
constexpr int kSlotFixed = 92;
constexpr int kSlotNew = 93;
constexpr int kSlotTight = 94;
// Matches none of the three slots, so a case carrying it expects every counter to stay as it was.
constexpr int kNoSlot = -1;

// Writes the four fields without any check. On a side that the key leaves open the number is only
// filler, as in a lower-bound key with lo 1 and up 0.
void SetItem(RowColData& d, int k, char type, char key, double lo, double up) {
    d.GetTypesRW()[k] = type;
    d.SetKeyI(k, key);
    d.SetLoI(k, lo);
    d.SetUpI(k, up);
}

// The worker problem (rows x0 + x1 <= 4, x1 + x2 >= 1, x0 - x2 in [-5, 5], x0 + x1 + x2 <= 10;
// x0, x1 integer, x2 continuous, all in [0, 10]; minimize x0 + 2 x1 + 3 x2) under a driver, with
// the LP solution the driver copies at construction.
class RootTest : public ::testing::Test {
protected:
    // Starts with every row and column basic. The fixing skips basic columns, so in a test only
    // the columns passed to SetColumn can move by their reduced cost. The two tolerances are
    // pinned because some tests step exactly onto or just past them.
    RootTest() {
        Sol<double>& s = p.sol;
        for (int i = 0; i < p.m; ++i) s.ModifyKs()[i] = TvoStaBa;
        for (int j = 0; j < p.n; ++j) {
            s.ModifyKx()[j] = TvoStaBa;
            s.ModifyXx()[j] = 0.0;
            s.ModifyRc()[j] = 0.0;
        }
        p.dbParams.GetElem(TvoPrmDbSimTolDual).Get(ParamCur) = 1e-7;
        p.dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur) = 1e-6;
    }

    // Without global propagation the fixing ends after its first pass.
    BranchCut& Driver(bool propagate = false) {
        // Bounds and LP values in p must be in place before this point, since the fixing works on
        // the copies the new driver takes. Later edits of p.vars or p.sol do not reach those
        // copies.
        p.intParams.GetElem(TvoPrmIntMipLocalNodePresolve).Get(ParamCur) = propagate ? 10 : 0;
        BranchCut& b = p.MakeDriver();
        // DBL_MAX stands for no user cutoff, which leaves the incumbent as the only source of a
        // gap until a test sets a cutoff itself.
        b.StatSetDb(BranchCutStatDbCutOffUser, DBL_MAX);
        b.StatSetDb(BranchCutStatDbRootLpObj, kLpObj);
        return b;
    }
    // The incumbent lies gap above the root LP objective.
    static void SetGap(BranchCut& b, double gap) { b.StatSetDb(BranchCutStatDbIncumbent, kLpObj + gap); }
    // Edits the fixture's solution, not that of an existing driver, so it has to precede Driver().
    // The values need not form a real LP solution; tests pick status, value and reduced cost
    // freely.
    void SetColumn(int j, char status, double x, double rc) {
        p.sol.ModifyKx()[j] = status;
        p.sol.ModifyXx()[j] = x;
        p.sol.ModifyRc()[j] = rc;
    }
    TvoReturn Fix(BranchCut& b, bool propagateFirst = false) {
        return b.RootReducedCostFixing(primalInf, dualInf, lpIntegral, propagateFirst);
    }
    // The order is fixed, new, tight; the literal vectors in the tests rely on it.
    static std::vector<long long> Slots(const BranchCut& b) {
        return {BranchCutTestPeer::Int(b, kSlotFixed), BranchCutTestPeer::Int(b, kSlotNew),
                BranchCutTestPeer::Int(b, kSlotTight)};
    }
    void ExpectFlagsClear() const {
        EXPECT_FALSE(primalInf);
        EXPECT_FALSE(dualInf);
        EXPECT_FALSE(lpIntegral);
    }
    // The driver's copy and its propagation hold the same key and bounds for column j.
    static void ExpectColumn(BranchCut& b, int j, char key, double lo, double up) {
        // Both bounds of the driver's copy are compared even where the key has no bound on that
        // side, so the expected filler value must match too. GetElems() is a second view of the
        // same data, and its key and upper bound must agree with the separate arrays.
        const RowColData& v = b.GetVarsCopy();
        EXPECT_EQ(v.GetKeys()[j], key);
        EXPECT_DOUBLE_EQ(v.GetLos()[j], lo);
        EXPECT_DOUBLE_EQ(v.GetUps()[j], up);
        EXPECT_EQ(v.GetElems()[j].key, key);
        EXPECT_DOUBLE_EQ(v.GetElems()[j].up, up);
        const RowColData& d = BranchCutTestPeer::Propagation(b).GetVarsData();
        EXPECT_EQ(d.GetKeys()[j], key);
        // In the propagation's data a side without a bound is not compared, because its number
        // carries no meaning there.
        if (HasLoBound(key)) {
            EXPECT_DOUBLE_EQ(d.GetLos()[j], lo);
        }
        if (HasUpBound(key)) {
            EXPECT_DOUBLE_EQ(d.GetUps()[j], up);
        }
    }

    // An arbitrary level, not the objective of the values in p.sol. The fixing depends on the
    // distance from this level to the incumbent or cutoff, so tests that use a real LP objective
    // overwrite the statistic after calling Driver().
    static constexpr double kLpObj = 10.0;
    DriverProblem p;
    // The flags start as true so that a false after Fix() shows the call wrote them. They are not
    // reset between calls, so a second Fix() in the same test starts from the first one's results.
    bool primalInf = true;
    bool dualInf = true;
    bool lpIntegral = true;
};

// --- reduced-cost fixing --------------------------------------------------------------------------

TEST_F(RootTest, WithoutIncumbentOrCutoffNothingIsFixed) {
    SetItem(p.vars, 0, TvoVarTypeInt, TvoBndRa, 0, 5);
    SetColumn(0, TvoStaLo, 0.0, 2.0);
    for (bool propagateFirst : {false, true}) {
        SCOPED_TRACE(propagateFirst);
        BranchCut& b = Driver(true);
        // Guards the premise: a fresh driver has no incumbent, and with the user cutoff also at
        // DBL_MAX there is no finite gap. The reduced cost of 2 would otherwise tighten x0.
        ASSERT_EQ(BranchCutTestPeer::Db(b, BranchCutStatDbIncumbent), DBL_MAX);
        EXPECT_EQ(Fix(b, propagateFirst), TvoRetOk);
        ExpectFlagsClear();
        ExpectColumn(b, 0, TvoBndRa, 0, 5);
        EXPECT_EQ(Slots(b), (std::vector<long long>{0, 0, 0}));
    }
}

TEST_F(RootTest, TheUserCutoffAloneIsEnoughAndAnUndefinedLpIsNot) {
    SetItem(p.vars, 0, TvoVarTypeInt, TvoBndRa, 0, 5);
    SetColumn(0, TvoStaLo, 0.0, 2.0);
    BranchCut& b = Driver();
    b.StatSetDb(BranchCutStatDbCutOffUser, kLpObj + 3.0);
    // Undefines the driver's own LP solution. The cutoff still gives a gap of 3, yet without a
    // defined LP its reduced costs must not be used.
    BranchCutTestPeer::LpSol(b).Undefine();
    EXPECT_EQ(Fix(b), TvoRetOk);
    ExpectColumn(b, 0, TvoBndRa, 0, 5);

    // A second driver takes a fresh copy from p.sol, which is still defined. The same gap now
    // moves the upper bound of x0 to floor(0 + 3 / 2) = 1.
    BranchCut& c = Driver();
    c.StatSetDb(BranchCutStatDbCutOffUser, kLpObj + 3.0);
    EXPECT_EQ(Fix(c), TvoRetOk);
    ExpectFlagsClear();
    ExpectColumn(c, 0, TvoBndRa, 0, 1);
}

// One column before and after a fixing call. The new bound is x + gap / rc: an upper bound for a
// positive reduced cost, a lower bound for a negative one, rounded inward for integers. With x =
// 5, rc = -2 and gap = 3 this gives 3.5, and the integer lower bound becomes 4.
struct RcCase {
    const char* name;
    char type;
    char key;
    double lo;
    double up;
    char status;
    double x;
    double rc;
    double gap;
    char wantKey;
    double wantLo;
    double wantUp;
    int slot;
};

TEST_F(RootTest, OneColumnMovesByItsReducedCostAndCountsInItsSlot) {
    // The gap of 1.9 shows rounding turning a tightening into a fixing: 1.9 / 2 = 0.95 floors to
    // 0, and 5 - 0.95 = 4.05 rounds up to 5. The gap of 20 gives 10, outside the upper bound 5, so
    // nothing changes. The free column sits at 1, so its upper bound is 1 + 1.5 = 2.5, measured
    // from its value and not from a bound.
    const RcCase cases[] = {
        {"integer upper floor(1.5)", TvoVarTypeInt, TvoBndRa, 0, 5, TvoStaLo, 0, 2, 3, TvoBndRa, 0, 1,
         kSlotTight},
        {"integer fixed at 0", TvoVarTypeInt, TvoBndRa, 0, 5, TvoStaLo, 0, 2, 1.9, TvoBndFx, 0, 0,
         kSlotFixed},
        {"integer lower ceil(3.5)", TvoVarTypeInt, TvoBndRa, 0, 5, TvoStaUp, 5, -2, 3, TvoBndRa, 4, 5,
         kSlotTight},
        {"integer fixed at 5", TvoVarTypeInt, TvoBndRa, 0, 5, TvoStaUp, 5, -2, 1.9, TvoBndFx, 5, 5,
         kSlotFixed},
        {"continuous gains an upper", TvoVarTypeCont, TvoBndLo, 0, 0, TvoStaLo, 0, 2, 3, TvoBndRa, 0, 1.5,
         kSlotNew},
        {"continuous gains a lower", TvoVarTypeCont, TvoBndUp, 0, 4, TvoStaUp, 4, -2, 3, TvoBndRa, 2.5, 4,
         kSlotNew},
        {"free gains an upper", TvoVarTypeCont, TvoBndFr, 0, 0, TvoStaSb, 1, 2, 3, TvoBndUp, 0, 2.5,
         kSlotNew},
        {"zero gap fixes at the bound", TvoVarTypeCont, TvoBndLo, 0, 0, TvoStaLo, 0, 2, 0, TvoBndFx, 0, 0,
         kSlotFixed},
        {"no gain inside the bounds", TvoVarTypeInt, TvoBndRa, 0, 5, TvoStaLo, 0, 2, 20, TvoBndRa, 0, 5,
         kNoSlot},
        {"basic column untouched", TvoVarTypeInt, TvoBndRa, 0, 5, TvoStaBa, 0, 2, 1, TvoBndRa, 0, 5, kNoSlot},
        {"fixed column untouched", TvoVarTypeCont, TvoBndFx, 2, 2, TvoStaFx, 2, 2, 1, TvoBndFx, 2, 2,
         kNoSlot},
    };
    for (const RcCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetItem(p.vars, 0, c.type, c.key, c.lo, c.up);
        SetColumn(0, c.status, c.x, c.rc);
        // Built anew for each case, after the column is set, so that no bound carries over from
        // the case before.
        BranchCut& b = Driver();
        SetGap(b, c.gap);
        // Nonzero starting values (920, 930, 940) show that the call adds to the counters instead
        // of overwriting them.
        for (int s : {kSlotFixed, kSlotNew, kSlotTight}) BranchCutTestPeer::SetInt(b, s, 10 * s);
        EXPECT_EQ(Fix(b), TvoRetOk);
        ExpectFlagsClear();
        ExpectColumn(b, 0, c.wantKey, c.wantLo, c.wantUp);
        for (int s : {kSlotFixed, kSlotNew, kSlotTight})
            EXPECT_EQ(BranchCutTestPeer::Int(b, s), 10 * s + (s == c.slot ? 1 : 0)) << s;
    }
}

TEST_F(RootTest, ReducedCostsOfExactlyTheDualToleranceAreIgnored) {
    const double tolD = 1e-7;
    SetItem(p.vars, 0, TvoVarTypeCont, TvoBndRa, 0, 10);
    SetItem(p.vars, 2, TvoVarTypeCont, TvoBndRa, 0, 10);
    SetColumn(0, TvoStaLo, 0.0, tolD);
    SetColumn(2, TvoStaUp, 10.0, -tolD);
    BranchCut& b = Driver();
    // With a gap of 5e-7 a reduced cost of 1e-7 would move a bound by 5, well inside [0, 10].
    // Unchanged bounds therefore prove that the column was skipped, not that the step was too long
    // to help.
    SetGap(b, 5e-7);
    EXPECT_EQ(Fix(b), TvoRetOk);
    ExpectColumn(b, 0, TvoBndRa, 0, 10);
    ExpectColumn(b, 2, TvoBndRa, 0, 10);
    EXPECT_EQ(Slots(b), (std::vector<long long>{0, 0, 0}));

    // Just beyond the tolerance both sides move (by gap / rc, about 5).
    const double above = std::nextafter(tolD, 1.0);
    SetColumn(0, TvoStaLo, 0.0, above);
    SetColumn(2, TvoStaUp, 10.0, -above);
    BranchCut& c = Driver();
    SetGap(c, 5e-7);
    EXPECT_EQ(Fix(c), TvoRetOk);
    EXPECT_NEAR(c.GetVarsCopy().GetUps()[0], 5.0, 1e-6);
    EXPECT_NEAR(c.GetVarsCopy().GetLos()[2], 5.0, 1e-6);
    // Both columns already had bounds on both sides, so the two moves count as tightened and none
    // as new.
    EXPECT_EQ(Slots(c), (std::vector<long long>{0, 0, 2}));
}

TEST_F(RootTest, SeveralChangesOfOneCallCountEach) {
    SetItem(p.vars, 0, TvoVarTypeInt, TvoBndRa, 0, 5);
    SetItem(p.vars, 1, TvoVarTypeInt, TvoBndRa, 0, 5);
    SetItem(p.vars, 2, TvoVarTypeCont, TvoBndLo, 0, 0);
    SetColumn(0, TvoStaLo, 0.0, 4.0);  // 0.25 -> fixed at 0
    SetColumn(1, TvoStaLo, 0.0, 0.5);  // 2 -> upper 2
    SetColumn(2, TvoStaLo, 0.0, 1.0);  // 1 -> upper 1
    BranchCut& b = Driver();
    SetGap(b, 1.0);
    EXPECT_EQ(Fix(b), TvoRetOk);
    ExpectColumn(b, 0, TvoBndFx, 0, 0);
    ExpectColumn(b, 1, TvoBndRa, 0, 2);
    ExpectColumn(b, 2, TvoBndRa, 0, 1);
    // Each column lands in a different slot: x0 is fixed, x2 had no upper bound and gains one, x1
    // has its existing upper bound lowered.
    EXPECT_EQ(Slots(b), (std::vector<long long>{1, 1, 1}));
}

TEST_F(RootTest, ABoundCrossingTheOtherReportsPrimalInfeasibility) {
    // A stale value below the lower bound: the new upper bound ends below it.
    SetItem(p.vars, 0, TvoVarTypeInt, TvoBndRa, 3, 5);
    // The value 0 lies below the lower bound 3, so the new upper bound is floor(0 + 3 / 2) = 1.
    // Infeasibility is reported through the flag, while the return code stays TvoRetOk.
    SetColumn(0, TvoStaLo, 0.0, 2.0);
    BranchCut& b = Driver();
    SetGap(b, 3.0);
    EXPECT_EQ(Fix(b), TvoRetOk);
    EXPECT_TRUE(primalInf);
    EXPECT_FALSE(dualInf);
    EXPECT_FALSE(lpIntegral);
    // The crossed bounds stay in both copies under the range key, and the change counts as a
    // tightening, not as a fixing. A caller must check the flag before using the bounds.
    ExpectColumn(b, 0, TvoBndRa, 3, 1);
    EXPECT_EQ(Slots(b), (std::vector<long long>{0, 0, 1}));
}

TEST_F(RootTest, OnlyAFixedBinaryLeavesTheLogicStoreForGood) {
    for (char type : {TvoVarTypeBin, TvoVarTypeInt}) {
        SCOPED_TRACE(static_cast<int>(type));
        SetItem(p.vars, 0, type, TvoBndRa, 0, 1);
        SetColumn(0, TvoStaLo, 0.0, 2.0);
        BranchCut& b = Driver();
        CoverGraph& g = b.GetLogics().GetCoverGraph();
        // The logic store numbers rows first and columns after them, so column j has index p.m +
        // j.
        const int x0 = p.m;
        ASSERT_TRUE(Add(p.tools, g, {{x0, 0}, {x0 + 1, 0}, {x0 + 2, 0}}, 1));
        // The bound 1 / 2 floors to 0, which fixes x0 for both types. Only the type decides
        // whether its entries are removed from the store.
        SetGap(b, 1.0);
        EXPECT_EQ(Fix(b), TvoRetOk);
        ExpectColumn(b, 0, TvoBndFx, 0, 0);
        EXPECT_EQ(CoverTestPeer::Pos(g, x0).empty(), type == TvoVarTypeBin);
        // The store must stay consistent in both runs, with the entries of x0 removed and with
        // them kept.
        EXPECT_TRUE(CoverTestPeer::Check(g));
    }
}

// x0 and x2 are non-basic at 0 with reduced costs 1 at the LP optimum (0, 1, 0) of value 2: an
// incumbent of 2.5 fixes x0 at 0 and caps x2 at 0.5, and propagation of x1 + x2 >= 1 then lifts
// the integer x1 to 1 in the driver's global bounds.
TEST_F(RootTest, PropagationAfterFixingHandsItsBoundsToTheDriver) {
    SetColumn(0, TvoStaLo, 0.0, 1.0);
    SetColumn(1, TvoStaBa, 1.0, 0.0);
    SetColumn(2, TvoStaLo, 0.0, 1.0);
    BranchCut& b = Driver(true);
    // Replaces the fixture's level by the true objective of the point (0, 1, 0), giving a gap of
    // 0.5. Both reduced costs are 1, so the limit is 0.5 for each column, which floors to 0 for
    // the integer x0.
    b.StatSetDb(BranchCutStatDbRootLpObj, 2.0);
    b.StatSetDb(BranchCutStatDbIncumbent, 2.5);
    EXPECT_EQ(Fix(b), TvoRetOk);
    EXPECT_FALSE(primalInf);
    EXPECT_FALSE(dualInf);
    ExpectColumn(b, 0, TvoBndFx, 0, 0);
    // Only an upper limit is checked, because propagation may tighten x2 further. For x1, 1 - 0.5
    // = 0.5 is rounded up to 1.
    EXPECT_LE(b.GetVarsCopy().GetUps()[2], 0.5);
    EXPECT_DOUBLE_EQ(b.GetVarsCopy().GetLos()[1], 1.0);
    EXPECT_EQ(BranchCutTestPeer::Int(b, kSlotFixed), 1);
}

// --- global bounds from the driver's propagation ---------------------------------------------------

TEST_F(RootTest, GlobalUpdatesWriteTheCopiesAndFixPermanentlyOnlyWhenAsked) {
    BranchCut& b = Driver();
    // The Org setters address columns and the Slack setters address rows; both write to the
    // driver's copies.
    b.SetGlobalOrgType(2, TvoVarTypeInt);
    EXPECT_EQ(b.GetVarsCopy().GetTypes()[2], TvoVarTypeInt);
    b.SetGlobalSlackBnd(1, TvoBndRa, true, 1.0, 3.0);
    EXPECT_EQ(b.GetConsCopy().GetKeys()[1], TvoBndRa);
    EXPECT_EQ(b.GetConsCopy().GetElems()[1].up, 3.0);

    CoverGraph& g = b.GetLogics().GetCoverGraph();
    const int x0 = p.m;
    ASSERT_TRUE(Add(p.tools, g, {{x0, 0}, {x0 + 1, 0}, {x0 + 2, 0}}, 2));
    // x0 becomes a binary first, so that its type cannot be the reason why its entries stay in the
    // store. The third argument of SetGlobalOrgBnd is what differs between this column and the
    // next.
    b.SetGlobalOrgType(0, TvoVarTypeBin);
    b.SetGlobalOrgBnd(0, TvoBndFx, false, 0.0, 0.0);
    EXPECT_FALSE(CoverTestPeer::Pos(g, x0).empty()) << "no permanent fixing asked for";
    b.SetGlobalOrgType(1, TvoVarTypeBin);
    b.SetGlobalOrgBnd(1, TvoBndFx, true, 1.0, 1.0);
    EXPECT_TRUE(CoverTestPeer::Pos(g, x0 + 1).empty());
    EXPECT_EQ(b.GetVarsCopy().GetElems()[1].lo, 1.0);

    // The valid range is 0 to count - 1. Both neighbours of that range raise an internal error,
    // and rows and columns are each checked against their own count.
    for (int bad : {-1, p.m}) {
        EXPECT_EQ(test::ExcCodeOf([&] { b.SetGlobalSlackBnd(bad, TvoBndLo, true, 0, 0); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { b.SetGlobalSlackType(bad, TvoVarTypeCont); }), TvoRetPosBug);
    }
    for (int bad : {-1, p.n}) {
        EXPECT_EQ(test::ExcCodeOf([&] { b.SetGlobalOrgBnd(bad, TvoBndLo, true, 0, 0); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { b.SetGlobalOrgType(bad, TvoVarTypeCont); }), TvoRetPosBug);
    }
}

TEST_F(RootTest, UpdateGlobalLoBndRoundsRaisesOnlyAndFixes) {
    BranchCut& b = Driver();
    EXPECT_TRUE(b.UpdateGlobalLoBnd(0, true, true, 2.3));  // integer: ceil
    ExpectColumn(b, 0, TvoBndRa, 3, 10);
    // A plain ceil would turn 3 + 5e-7 into 4. The value is within the primal tolerance of 1e-6,
    // so it counts as 3 and gains nothing over the current bound.
    EXPECT_FALSE(b.UpdateGlobalLoBnd(0, true, true, 3.0 + 5e-7));
    EXPECT_FALSE(b.UpdateGlobalLoBnd(0, true, true, 1.0));
    // The new lower bound comes within 5e-7 of the upper bound 10, close enough to fix the column.
    // Both sides then take the new lower value, not the old upper one.
    EXPECT_TRUE(b.UpdateGlobalLoBnd(2, true, true, 10.0 - 5e-7));
    ExpectColumn(b, 2, TvoBndFx, 10.0 - 5e-7, 10.0 - 5e-7);
    // NaN is refused and leaves the bounds untouched.
    EXPECT_FALSE(b.UpdateGlobalLoBnd(1, true, true, std::nan("")));
    ExpectColumn(b, 1, TvoBndRa, 0, 10);
}

// --- the root LP re-solve ---------------------------------------------------------------------------

class RootResolveTest : public RootTest {
protected:
    // Every row basic, every column at its lower bound 0 with its cost as reduced cost: dual
    // feasible, and primal infeasible in row x1 + x2 >= 1.
    void SlackStart(bool withReducedCosts) {
        Sol<double>& s = p.sol;
        for (int i = 0; i < p.m; ++i) {
            s.ModifyKs()[i] = TvoStaBa;
            s.ModifyXs()[i] = 0.0;
            s.ModifyY()[i] = 0.0;
            s.ModifyDualCons()[i] = 0.0;
        }
        // With all duals at 0 a column's correct reduced cost is its cost, here 1, 2 and 3.
        // Passing false stores zeros that contradict the costs, which makes the start dual
        // infeasible as well.
        for (int j = 0; j < p.n; ++j)
            SetColumn(j, TvoStaLo, 0.0, withReducedCosts ? p.vars.GetObj()[j] : 0.0);
    }
    double Objective(BranchCut& b) {
        // Evaluates the driver's solution against the driver's own copies, so bounds changed
        // through the global setters are taken into account.
        return BranchCutTestPeer::LpSol(b).GetPrimalObj(p.m, p.n, b.GetConsCopy(), b.GetVarsCopy(), 0.0);
    }
};

TEST_F(RootResolveTest, ReachesTheOptimumAgainAfterATightening) {
    SlackStart(true);
    // A marker value in an info item that the LP solver would use for its own problem size.
    p.intInfo.Item(TvoInfoIntOptSizeCons).Value() = 77;
    BranchCut& b = Driver();
    // The start value of -1 makes the later 0 proof that the call wrote the status. The return
    // value is separate: it tells whether an LP was solved.
    int status = -1;
    ASSERT_TRUE(b.RootResolveLp(status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(BranchCutTestPeer::LpSol(b).GetSolStatus(), TvoSolStatOpt);
    // Covering x1 + x2 >= 1 costs 2 per unit with x1 and 3 with x2, so the optimum is x1 = 1 with
    // value 2.
    EXPECT_NEAR(Objective(b), 2.0, 1e-9);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntOptSizeCons).Value(), 77) << "the MIP's items survive the solve";

    // Optimal both ways: nothing to re-solve.
    status = -1;
    EXPECT_FALSE(b.RootResolveLp(status));
    EXPECT_EQ(status, 0);

    // x1 = 0 leaves x2 = 1 as the cheapest way to cover x1 + x2 >= 1.
    b.SetGlobalOrgBnd(1, TvoBndFx, false, 0.0, 0.0);
    // The kept solution has x1 = 1, which now violates the bound, so there is something to solve
    // again.
    ASSERT_TRUE(b.RootResolveLp(status));
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(Objective(b), 3.0, 1e-9);
    EXPECT_NEAR(BranchCutTestPeer::LpSol(b).GetXx()[2], 1.0, 1e-9);
}

TEST_F(RootResolveTest, AStartInfeasibleBothWaysIsNotResolved) {
    SlackStart(false);
    BranchCut& b = Driver();
    int status = -1;
    EXPECT_FALSE(b.RootResolveLp(status));
    EXPECT_EQ(status, 0);
    // The return value and status are the same as for a solution that is already optimal. Only the
    // solution status tells the two apart.
    EXPECT_NE(BranchCutTestPeer::LpSol(b).GetSolStatus(), TvoSolStatOpt);
}

// With propagation first and an LP that becomes integral on re-solving, the call reports it and
// stores the new root LP objective.
TEST_F(RootResolveTest, PropagateFirstResolvesAndFindsAnIntegralLp) {
    SlackStart(true);
    BranchCut& b = Driver(true);
    b.StatSetDb(BranchCutStatDbRootLpObj, 0.0);
    // SetGap measures from kLpObj, so the incumbent is 110 and the distance to the stored
    // objective 0 is 110. Even divided by the largest reduced cost, 3, that is about 36.7, beyond
    // the column bounds of 10, so no reduced-cost change interferes.
    SetGap(b, 100.0);
    EXPECT_EQ(Fix(b, true), TvoRetOk);
    EXPECT_FALSE(primalInf);
    EXPECT_FALSE(dualInf);
    // Integrality concerns only x0 and x1; the optimum has them at 0 and 1.
    EXPECT_TRUE(lpIntegral);
    EXPECT_NEAR(BranchCutTestPeer::Db(b, BranchCutStatDbRootLpObj), 2.0, 1e-9);
}

// From the slack start (objective 0) an incumbent of 2.5 caps x0 at 2, x1 at 1 and x2 at 5/6.
// Propagation then closes the problem to the point (0, 1, 0) (x1 + x2 >= 1 lifts x1 to 1, the
// cutoff leaves x0 <= 0.5 and x2 <= 1/6), which the propagation also moves the kept LP solution
// to: optimal both ways, nothing is re-solved. Only the three reduced-cost changes count.
TEST_F(RootResolveTest, FixingAndPropagationCanLeaveNothingToResolve) {
    SlackStart(true);
    BranchCut& b = Driver(true);
    b.StatSetDb(BranchCutStatDbRootLpObj, 0.0);
    b.StatSetDb(BranchCutStatDbIncumbent, 2.5);
    EXPECT_EQ(Fix(b), TvoRetOk);
    ExpectFlagsClear();
    EXPECT_EQ(BranchCutTestPeer::Db(b, BranchCutStatDbRootLpObj), 0.0) << "no re-solve, no new objective";
    ExpectColumn(b, 0, TvoBndFx, 0, 0);
    ExpectColumn(b, 1, TvoBndFx, 1, 1);
    EXPECT_LE(b.GetVarsCopy().GetUps()[2], 1.0 / 6.0 + 1e-9);
    // x0 and x1 end up fixed, but propagation did that. Their reduced-cost steps only lowered the
    // upper bounds to 2 and 1, so all three changes count as tightened.
    EXPECT_EQ(Slots(b), (std::vector<long long>{0, 0, 3}));
    // Both items read 1 because the kept solution was found primal and dual feasible, which is why
    // no solve was needed.
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntSimPrimFeas).Value(), 1);
    EXPECT_EQ(p.intInfo.Item(TvoInfoIntSimDualFeas).Value(), 1);
}

// --- status keys against the problem's bounds -------------------------------------------------------

struct KeyCase {
    char status;
    char key;
    double lo;
    double up;
    double x;
    char want;
};

TEST_F(RootTest, AdjustStatusKeysFollowsTheBoundsForRowsAndColumns) {
    const double tol = 1e-6;
    // A fixed, lower or upper status moves to the bound that the key provides and x meets within
    // tol; if there is none, it becomes superbasic. In [0, 5], x = 5 - tol / 2 gives upper, while
    // in [1, 4], x = 1 + 2 tol is too far from 1. A free item at 0 becomes superbasic although its
    // filler bounds are 0. Basic, superbasic and TvoStaUn statuses are kept whatever the bounds.
    const KeyCase cases[] = {
        {TvoStaFx, TvoBndFx, 2, 2, 2, TvoStaFx},           {TvoStaFx, TvoBndRa, 0, 5, 5 - tol / 2, TvoStaUp},
        {TvoStaFx, TvoBndRa, 0, 5, tol / 2, TvoStaLo},     {TvoStaFx, TvoBndRa, 0, 5, 2, TvoStaSb},
        {TvoStaFx, TvoBndFr, 0, 0, 2, TvoStaSb},           {TvoStaLo, TvoBndLo, 1, 0, 1, TvoStaLo},
        {TvoStaLo, TvoBndRa, 1, 4, 1 + 2 * tol, TvoStaSb}, {TvoStaLo, TvoBndUp, 0, 4, 4, TvoStaUp},
        {TvoStaLo, TvoBndUp, 0, 4, 3, TvoStaSb},           {TvoStaLo, TvoBndFr, 0, 0, 0, TvoStaSb},
        {TvoStaUp, TvoBndUp, 0, 4, 4, TvoStaUp},           {TvoStaUp, TvoBndRa, 0, 4, 3, TvoStaSb},
        {TvoStaUp, TvoBndLo, 1, 0, 1, TvoStaLo},           {TvoStaUp, TvoBndLo, 1, 0, 2, TvoStaSb},
        {TvoStaUp, TvoBndFr, 0, 0, 0, TvoStaSb},           {TvoStaBa, TvoBndRa, 0, 4, 9, TvoStaBa},
        {TvoStaSb, TvoBndFx, 1, 1, 1, TvoStaSb},           {TvoStaUn, TvoBndLo, 0, 0, 0, TvoStaUn},
    };
    // Built before the loop changes p.cons and p.vars, so its own copies keep the original bounds
    // and cannot produce the expected keys.
    BranchCut& b = Driver();
    Sol<double> s(&p.tools);
    s.ExpandCons(p.m);
    s.ExpandVars(p.n);
    int row = 0;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(row++);
        // The problem as the driver was handed it, not its own copies.
        SetItem(p.cons, 1, TvoVarTypeCont, c.key, c.lo, c.up);
        SetItem(p.vars, 2, TvoVarTypeCont, c.key, c.lo, c.up);
        s.ModifyKs()[1] = c.status;
        s.ModifyXs()[1] = c.x;
        s.ModifyKx()[2] = c.status;
        s.ModifyXx()[2] = c.x;
        // Set to optimal for every case, so the drop to unknown is seen even where no status key
        // changes.
        s.SetSolStatus(TvoSolStatOpt);
        b.AdjustStatusKeys(s);
        EXPECT_EQ(s.GetKs()[1], c.want);
        EXPECT_EQ(s.GetKx()[2], c.want);
        EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
    }
    Sol<double> wrong(&p.tools);
    wrong.ExpandCons(p.m);
    // One column too many: a solution whose size differs from the problem's is rejected with an
    // internal error.
    wrong.ExpandVars(p.n + 1);
    EXPECT_EQ(test::ExcCodeOf([&] { b.AdjustStatusKeys(wrong); }), TvoRetPosBug);
}

// --- the root worker's bounds and cuts ---------------------------------------------------------------

TEST_F(RootTest, AnEmptyRootCutMapExportsNothing) {
    BranchCut& b = Driver();
    EXPECT_EQ(b.GetNumRootCuts(), 0);
    const RowColData slacks = b.GetRootCutSlacks();
    EXPECT_EQ(slacks.GetSize(), 0);
    Matrix cuts = b.GetRootCutMatrix();
    EXPECT_EQ(cuts.GetCons(), 0);
    EXPECT_EQ(cuts.GetVars(), 0);
    cuts.ApiApplyCache();  // the result is a usable matrix, change cache included
}

class RootTakeOverTest : public RootTest {
protected:
    // A cut for the tests: first selects the pool, poolA when true and poolB when false, and coef
    // is a dense row with one entry per column.
    struct Cut {
        std::uint64_t id;
        bool first;
        char key;
        double lo;
        double up;
        std::vector<double> coef;
    };

    // The first worker added gets index 0 and acts as the root. The driver must exist beforehand,
    // as the worker is handed references to its row and column copies.
    TreeWorker& AddWorker(BranchCut& b) {
        return *p.tree->AddTreeWorker(p.intParams, p.dbParams, p.intInfo, p.dbInfo, p.m, p.n, &p.cons,
                                      &p.vars, &p.cols, &p.rows, &b.GetConsCopy(), &b.GetVarsCopy(), p.sol,
                                      p.sol, &p.pool, &p.hotPool, p.queue, nullptr, nullptr, 0.0);
    }
    void Store(const Cut& c) {
        std::vector<int> idx;
        std::vector<double> val;
        // The pool takes index and value pairs, so zero coefficients are dropped here. The
        // comparison of exported rows has to expand them again.
        for (std::size_t j = 0; j < c.coef.size(); ++j)
            if (c.coef[j] != 0.0) {
                idx.push_back(static_cast<int>(j));
                val.push_back(c.coef[j]);
            }
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // without the cut.
        ASSERT_TRUE((c.first ? p.poolA : p.poolB)
                        .Append(CutMethodGomory, c.key, c.lo, c.up, static_cast<int>(idx.size()), idx.data(),
                                val.data(), c.id, true, 1e-16, 1e-8, 1e-6));
    }
    // The root worker's node LP holds these cuts, in this order.
    static void SetLpCuts(TreeWorker& w, const std::vector<std::uint64_t>& ids) {
        // The id list and the cut count have to be set together. Entry k of the list belongs to
        // row k of the worker's cut solution.
        TvoVector<std::uint64_t>& lpIds = w.GetLpCutIds();
        lpIds.assign(ids.begin(), ids.end());
        TreeWorkerTestPeer::SetNumLpCuts(w, static_cast<int>(ids.size()));
    }
};

TEST_F(RootTakeOverTest, RootBoundsBecomeGlobalAndCutsExportInIdOrder) {
    BranchCut& b = Driver();
    TreeWorker& root = AddWorker(b);
    TreeWorker& other = AddWorker(b);
    ASSERT_EQ(root.GetWorkerIdx(), 0);

    // Node bounds of the root: x0 in [2, 7], x1 a binary fixed at 1, x2 integer; row 1 >= 2.
    SetItem(root.GetLocalVars(), 0, TvoVarTypeInt, TvoBndRa, 2, 7);
    SetItem(root.GetLocalVars(), 1, TvoVarTypeBin, TvoBndFx, 1, 1);
    SetItem(root.GetLocalVars(), 2, TvoVarTypeInt, TvoBndRa, 0, 10);
    SetItem(root.GetLocalCons(), 1, TvoVarTypeCont, TvoBndLo, 2, 0);
    CoverGraph& g = b.GetLogics().GetCoverGraph();
    const int x0 = p.m;
    ASSERT_TRUE(Add(p.tools, g, {{x0, 0}, {x0 + 1, 0}, {x0 + 2, 0}}, 2));

    // The ids are stored as 50, 7, 30 and listed in the LP as 30, 50, 7. Neither order is
    // ascending, so an export that merely kept one of them would fail. The cuts also span both
    // pools and all three kinds of bound.
    const std::vector<Cut> cuts = {
        {50, true, TvoBndUp, 0, 6, {1, 1, 0}},
        {7, true, TvoBndRa, -1, 8, {0, 2, 1}},
        {30, false, TvoBndLo, 1.5, 0, {1, 0, 3}},
    };
    for (const Cut& c : cuts) Store(c);
    SetLpCuts(root, {30, 50, 7});
    Sol<double>& cutSol = root.GetCutSol();
    // Each row gets its own value (1.25, 2.25, 3.25), so a row copied to the wrong position would
    // show.
    for (int k = 0; k < 3; ++k) {
        cutSol.ModifyKs()[k] = TvoStaBa;
        cutSol.ModifyXs()[k] = 1.25 + k;
        cutSol.ModifyY()[k] = 0.0;
    }

    b.RootUpdateAfterSolve(root);

    ExpectColumn(b, 0, TvoBndRa, 2, 7);
    ExpectColumn(b, 1, TvoBndFx, 1, 1);
    EXPECT_EQ(b.GetVarsCopy().GetTypes()[1], TvoVarTypeBin);
    EXPECT_EQ(b.GetVarsCopy().GetTypes()[2], TvoVarTypeInt);
    // The type has to reach the propagation as well as the driver's copy, since propagation rounds
    // the bounds of integer columns.
    EXPECT_EQ(BranchCutTestPeer::Propagation(b).GetVarsData().GetTypes()[2], TvoVarTypeInt);
    EXPECT_EQ(b.GetConsCopy().GetKeys()[1], TvoBndLo);
    EXPECT_EQ(b.GetConsCopy().GetLos()[1], 2.0);
    EXPECT_TRUE(CoverTestPeer::Pos(g, x0 + 1).empty()) << "the new fixed binary leaves the logic store";

    // The other worker starts from the root's cut rows.
    for (int k = 0; k < 3; ++k) {
        // The cut rows are handed over in the root's LP order, not in the ascending id order used
        // for the export.
        EXPECT_EQ(other.GetCutSol().GetKs()[k], TvoStaBa) << k;
        EXPECT_EQ(other.GetCutSol().GetXs()[k], 1.25 + k) << k;
    }

    // Exported in ascending id order: 7, 30, 50.
    ASSERT_EQ(b.GetNumRootCuts(), 3);
    const std::vector<const Cut*> order = {&cuts[1], &cuts[2], &cuts[0]};
    const RowColData slacks = b.GetRootCutSlacks();
    ASSERT_EQ(slacks.GetSize(), 3);
    Matrix rows = b.GetRootCutMatrix();
    ASSERT_EQ(rows.GetCons(), 3);
    ASSERT_EQ(rows.GetVars(), p.n);
    const Dense dense = DenseOf(rows);
    // Slack t and matrix row t must describe the same cut, since the two exports are separate
    // calls that share nothing but their order.
    for (std::size_t t = 0; t < order.size(); ++t) {
        SCOPED_TRACE(order[t]->id);
        EXPECT_EQ(slacks.GetKeys()[t], order[t]->key);
        if (HasLoBound(order[t]->key)) {
            EXPECT_EQ(slacks.GetLos()[t], order[t]->lo);
        }
        if (HasUpBound(order[t]->key)) {
            EXPECT_EQ(slacks.GetUps()[t], order[t]->up);
        }
        EXPECT_EQ(dense[t], order[t]->coef);
    }
}

TEST_F(RootTakeOverTest, AfterATimeLimitStopTheFixingsBecomeGlobalWithoutReachingTheLogicStore) {
    BranchCut& b = Driver();
    TreeWorker& root = AddWorker(b);
    SetItem(root.GetLocalVars(), 1, TvoVarTypeBin, TvoBndFx, 1, 1);
    CoverGraph& g = b.GetLogics().GetCoverGraph();
    const int x0 = p.m;
    ASSERT_TRUE(Add(p.tools, g, {{x0, 0}, {x0 + 1, 0}, {x0 + 2, 0}}, 2));

    // The second argument marks a stop by the time limit. The bounds are still taken over, but the
    // permanent removal from the store is left out.
    b.RootUpdateAfterSolve(root, true);

    ExpectColumn(b, 1, TvoBndFx, 1, 1);
    // The entry remains although x1 is now fixed globally, unlike after a normal root solve.
    EXPECT_FALSE(CoverTestPeer::Pos(g, x0 + 1).empty());
}

TEST_F(RootTakeOverTest, ACutInNeitherPoolIsAnInternalError) {
    BranchCut& b = Driver();
    TreeWorker& root = AddWorker(b);
    Store({5, true, TvoBndUp, 0, 1, {1, 0, 0}});
    // Cut 5 is in a pool and 99 is in neither. One unknown id is enough to make the take-over
    // fail.
    SetLpCuts(root, {5, 99});
    EXPECT_EQ(test::ExcCodeOf([&] { b.RootUpdateAfterSolve(root); }), TvoRetPosBug);

    // A map entry whose cut has left its pool is an internal error for both exports.
    SetLpCuts(root, {5});
    // The same driver accepts a valid list after the failed call, and this fills the map that the
    // exports read.
    b.RootUpdateAfterSolve(root);
    const int idx = p.poolA.GetCutIdx(5);
    ASSERT_GE(idx, 0);
    // The exports look cuts up by id when they are called, so deleting a cut after the take-over
    // leaves a map entry that cannot be resolved.
    p.poolA.Del(1, &idx);
    EXPECT_EQ(test::ExcCodeOf([&] { b.GetRootCutSlacks(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { b.GetRootCutMatrix(); }), TvoRetPosBug);
}

}  // namespace
}  // namespace tvo

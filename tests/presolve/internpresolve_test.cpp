// The presolve object: construction, verdict, accessors, record pools and the pool cut-off.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "memmanager/memstat.h"
#include "presolve/presolveactionpools.h"
#include "presolvefixture.h"

namespace tvo {
namespace {

// Drives the presolve object directly through its members: tolerances and state copied at
// construction, the verdict, the accessors, the record pools and the cut-off taken from a solution
// pool. A test builds a small problem, changes parameters where it needs to, and then calls
// Make(), which constructs the object over the fixture's tables and leaves it in presolve.
// Parameters and tables must therefore be set before Make(). The later tests fill a SolutionPool,
// call BestPoolObjective() and read the result back from the cut-off parameter, which is the state
// shared between test and presolve.
class InternPresolveTest : public PresolveFixture {};

TEST_F(InternPresolveTest, ConstructionCopiesTolerancesAndClearsState) {
    Build({{TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 4, 0}}, {{TvoBndRa, 0, 5, 1}}, {{1}, {2}});
    // Three different values, so that a tolerance copied from the wrong parameter shows up. They
    // are written before Make() because the constructor is what reads them.
    dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur) = 2e-7;
    dbParams.GetElem(TvoPrmDbSimTolDual).Get(ParamCur) = 3e-7;
    dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur) = 4e-6;
    objConst = 7.5;
    InternPresolve& p = Make();
    EXPECT_EQ(p.tolPrim_, 2e-7);
    EXPECT_EQ(p.tolDual_, 3e-7);
    EXPECT_EQ(p.tolInt_, 4e-6);
    // The bound tolerance has no parameter of its own here: it must follow the primal tolerance,
    // 2e-7, and not the dual one.
    EXPECT_EQ(p.tolBound_, 2e-7);
    EXPECT_EQ(p.tolZero_, 1e-12);
    EXPECT_EQ(p.tolPivot_, 1e-4);
    EXPECT_EQ(p.numCons_, 2);
    EXPECT_EQ(p.numConsOrig_, 2);
    EXPECT_EQ(p.numVarsOrig_, 1);
    EXPECT_EQ(p.objConstOrig_, 7.5);
    EXPECT_EQ(p.objScale_, 1.0);
    EXPECT_EQ(p.status_, TvoSolStatUnk);
    EXPECT_FALSE(p.isMip_ || p.stopped_ || p.needsCleanup_ || p.presolveOn_ || p.warmStartFull_);
    ASSERT_NE(p.consStamp_.GetPtr(), nullptr);
    EXPECT_EQ(p.consStamp_.GetPtr()[0], 0);
    EXPECT_EQ(p.consStamp_.GetPtr()[1], 0);
    for (int k = 0; k < kPresolveActionStatSlots; ++k) {
        EXPECT_EQ(p.actionLastRound_[k], -1);
        EXPECT_EQ(p.actionCount_[k], 0);
    }
    EXPECT_EQ(p.GetLogics(), nullptr);
    EXPECT_EQ(p.GetBranchLog(), nullptr);
    EXPECT_EQ(p.GetDebugSol(), nullptr);

    // The presolved problem exists only once presolve published it.
    EXPECT_EQ(p.GetConsData(), nullptr);
    // Before publication the two accessors differ: GetConsData() answers null, while GetLpSol()
    // raises an error. A caller can probe the first but not the second.
    EXPECT_EQ(RaisedCode([&] { p.GetLpSol(); }), TvoRetPosBug);
    p.PreSolveLP();
    // Address comparisons: after PreSolveLP() the accessors must hand out the fixture's own
    // objects, not copies with equal content.
    EXPECT_EQ(p.GetLpSol(), &sol);
    EXPECT_EQ(p.GetConsData(), &cons);
    EXPECT_EQ(p.GetMatrixTranspose(), &rows);
    EXPECT_EQ(p.GetNumCons(), 2);
    EXPECT_EQ(p.GetNumVars(), 1);
    EXPECT_EQ(p.GetObjConst(), 7.5);
}

TEST_F(InternPresolveTest, EmptyProblemsBuildAndTearDown) {
    Build({}, {}, {});
    InternPresolve& p = Make();
    // With no rows there is nothing to stamp, so the stamp array stays null; the rest of the run,
    // including postsolve and destruction, has to cope with that.
    EXPECT_EQ(p.consStamp_.GetPtr(), nullptr);
    p.PreSolveLP();
    p.PostSolveLP();
    presolve.reset();
}

// A linear problem is settled by a primal or dual infeasible status, a mixed-integer one only by
// the integer statuses, so the same status can give opposite answers: TvoSolStatPrimInf ends the
// first kind and leaves the second undecided. A stop overrides both kinds, even while the status
// is still unknown.
TEST_F(InternPresolveTest, UndecidedFollowsTheVerdictOfItsKind) {
    Build({{TvoBndLo, 0, 0, 0}}, {{TvoBndLo, 0, 0, 0}}, {{1}});
    InternPresolve& p = Make();
    struct Case {
        bool mip;
        TvoSolStatus status;
        bool stopped;
        bool undecided;
    };
    const Case cases[] = {
        {false, TvoSolStatUnk, false, true},      {false, TvoSolStatPrimInf, false, false},
        {false, TvoSolStatDualInf, false, false}, {false, TvoSolStatIntInf, false, true},
        {true, TvoSolStatPrimInf, false, true},   {true, TvoSolStatDualInf, false, true},
        {true, TvoSolStatIntInf, false, false},   {true, TvoSolStatIntUnBndInf, false, false},
        {false, TvoSolStatUnk, true, false},      {true, TvoSolStatUnk, true, false},
    };
    // One object serves the whole table, so all three inputs are overwritten in every pass and no
    // case inherits from the one before.
    for (const Case& c : cases) {
        p.isMip_ = c.mip;
        p.status_ = c.status;
        p.stopped_ = c.stopped;
        EXPECT_EQ(p.IsUndecided(), c.undecided) << c.mip << " " << c.status << " " << c.stopped;
    }
}

// Without a pool, asking for it is an error, but BestPoolObjective() must return quietly and leave
// the cut-off parameter as it was.
TEST_F(InternPresolveTest, LpPresolveHasNoPool) {
    Build({{TvoBndLo, 0, 0, 0}}, {{TvoBndLo, 0, 0, 1}}, {{1}});
    InternPresolve& p = Make();
    EXPECT_EQ(RaisedCode([&] { p.GetSolPool(); }), TvoRetPosBug);
    const double before = dbParams.GetElem(TvoPrmDbMipCutOff).Get(ParamCur);
    p.BestPoolObjective();
    EXPECT_EQ(dbParams.GetElem(TvoPrmDbMipCutOff).Get(ParamCur), before);
}

TEST_F(InternPresolveTest, EveryClassComesFromItsPoolWithItsCode) {
    Build({{TvoBndLo, 0, 0, 0}}, {{TvoBndLo, 0, 0, 0}}, {{1}});
    const MemStats& stats = tools.GetMem()->GetMemAlloc().GetStats();
    // Both counters are read before Make(), so the equality at the end covers the object itself as
    // well as its pools.
    const int64_t poolBytes = stats.GetCurBytes(MemStatStaticMemoryPools);
    const int64_t presolveBytes = stats.GetCurBytes(MemStatPresolve);
    InternPresolve& p = Make();
    int taken = 0;
// Expanded once per entry of the pool list. Pushing the record passes it to the action stack,
// which is why the test frees none of them itself.
#define TVO_TAKE_ONE(Class, pool, code)     \
    {                                       \
        Class* a = p.TakeAction<Class>();   \
        EXPECT_EQ(a->type, code) << #Class; \
        p.PushAction(a);                    \
        ++taken;                            \
    }
    TVO_PRESOLVE_ACTION_POOLS(TVO_TAKE_ONE)
#undef TVO_TAKE_ONE
    EXPECT_EQ(taken, 35);
    // A second record of a class: the pool grows, nothing is handed out twice.
    PresolveFixVariable* again = p.TakeAction<PresolveFixVariable>();
    EXPECT_NE(again, static_cast<PresolveAction*>(p.stack_[0]));
    p.PushAction(again);
    EXPECT_TRUE(p.ActionsHandedOut());
    // Destroyed with every record still on the stack: all memory of the object comes back.
    presolve.reset();
    EXPECT_EQ(stats.GetCurBytes(MemStatStaticMemoryPools), poolBytes);
    EXPECT_EQ(stats.GetCurBytes(MemStatPresolve), presolveBytes);
}

TEST_F(InternPresolveTest, FreeStackItemMapsCodesToPools) {
    Build({{TvoBndLo, 0, 0, 0}}, {{TvoBndLo, 0, 0, 0}}, {{1}});
    InternPresolve& p = Make();
    // Code 21 goes back to the empty-column pool.
    PresolveEmptyColumn* empty = p.TakeAction<PresolveEmptyColumn>();
    empty->type = ActEmptyColumnAlt;
    p.FreeStackItem(empty);
    EXPECT_FALSE(p.ActionsHandedOut());

    PresolveFixVariable* fix = p.TakeAction<PresolveFixVariable>();
    // Codes just below and just above the accepted range, and a negative one. A rejected record is
    // not released, so it still counts as handed out until its valid code is restored and it is
    // freed again.
    for (int bad : {0, 37, -1}) {
        fix->type = bad;
        EXPECT_EQ(RaisedCode([&] { p.FreeStackItem(fix); }), TvoRetPosBug) << bad;
    }
    EXPECT_TRUE(p.ActionsHandedOut());
    fix->type = ActFixVariable;
    p.FreeStackItem(fix);
    EXPECT_FALSE(p.ActionsHandedOut());
    // Null is accepted and ignored.
    p.FreeStackItem(nullptr);
}

// An owned object of a class the presolve object only declares is deleted by the deleter made at
// installation.
struct CountedObject {
    explicit CountedObject(int* count) : count_(count) { ++*count_; }
    ~CountedObject() { --*count_; }
    // Borrowed counter: it must outlive the object, because the destructor writes through it.
    int* count_;
};

TEST(OwnedByPresolve, DeletesWhatWasInstalled) {
    int alive = 0;
    {
        OwnedByPresolve<CountedObject> owned;
        owned.Install(new CountedObject(&alive));
        EXPECT_EQ(alive, 1);
        owned.Reset();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(owned.Get(), nullptr);
        // Installed again after Reset() and left in place, so that leaving the scope tests the
        // owner's destructor as well as the explicit release.
        owned.Install(new CountedObject(&alive));
    }
    EXPECT_EQ(alive, 0);
}

// One column x with objective c and bounds [-1e6, 1e6] in one free row: a pool solution's
// objective is c x.
class BestPoolObjectiveTest : public PresolveFixture {
protected:
    // The row is free and has coefficient 1, so its activity equals x and feasibility depends on
    // the column's bounds alone.
    void SetUpProblem(double c) {
        Build({{TvoBndFr, 0, 0, 0}}, {{TvoBndRa, -1e6, 1e6, c}}, {{1}});
        pool.SetMaxSol(10);
    }
    // Adds the point x with a matching row activity and a basic column. The row key is a parameter
    // so that a test can offer a status that does not fit the free row.
    void Offer(double x, char rowKey = TvoStaBa) {
        Sol<double> s(&tools);
        s.ExpandCons(1);
        s.ExpandVars(1);
        s.ModifyXx()[0] = x;
        s.ModifyXs()[0] = x;
        s.ModifyKx()[0] = TvoStaBa;
        s.ModifyKs()[0] = rowKey;
        ASSERT_TRUE(pool.Add(s, cons, vars, 0.0, 0, 0, SolFoundGiven, false));
    }
    // Returns a reference to the current parameter value, so tests assign and read the same slot
    // that BestPoolObjective() updates.
    double& CutOff() { return dbParams.GetElem(TvoPrmDbMipCutOff).Get(ParamCur); }

    SolutionPool pool{&tools};
};

// The cut-off lies above the best feasible objective by 1 for the magnitudes 0, 500 and 999, and
// by one percent at 5000. The margin is added for negative objectives too: -5000 + 50 = -4950.
TEST_F(BestPoolObjectiveTest, MinimizationCutOffAboveTheBest) {
    struct Case {
        double best;
        double cutOff;
    };
    SetUpProblem(1.0);
    const double byDefault = CutOff();
    for (const Case& c :
         {Case{500, 501}, Case{5000, 5050}, Case{-5000, -4950}, Case{0, 1}, Case{-999, -998}}) {
        // The cases share one pool; without clearing it, the 500 of the first case would remain
        // the best member when 5000 is tested.
        pool.Clear();
        Offer(c.best + 7);
        Offer(c.best);
        Offer(-2e6);  // outside its bounds: the lowest objective, but not feasible
        // Reset for each case because a stronger cut-off is kept: the 501 left by the first case
        // would block the 5050 expected from the second.
        CutOff() = byDefault;
        Make(&pool).isMip_ = true;
        presolve->BestPoolObjective();
        EXPECT_NEAR(CutOff(), c.cutOff, 1e-9 * std::fabs(c.cutOff)) << c.best;
    }
}

// The pool's 500 offers a cut-off of 501. An existing 400 is lower, hence stronger when
// minimizing, and stays; 600 is weaker and is replaced.
TEST_F(BestPoolObjectiveTest, StrongerCutOffIsKept) {
    SetUpProblem(1.0);
    Offer(500);
    CutOff() = 400;
    Make(&pool).BestPoolObjective();
    EXPECT_EQ(CutOff(), 400);
    CutOff() = 600;
    presolve->BestPoolObjective();
    EXPECT_EQ(CutOff(), 501);
}

// In the host's sense the best value is 500 and the margin is subtracted, giving 499. Larger is
// stronger here: 300 gives way to 499, while 600 stays. The parameter's untouched default must
// also give way.
TEST_F(BestPoolObjectiveTest, MaximizationNegatedByTheFrame) {
    // The host maximizes x; the problem comes negated, so the pool holds -500 for x = 500.
    intParams.GetElem(TvoPrmIntObjSense).Get(ParamCur) = 1;
    SetUpProblem(-1.0);
    Offer(500);
    const double byDefault = CutOff();
    struct Case {
        double before;
        double after;
    };
    for (const Case& c : {Case{300, 499}, Case{600, 600}, Case{byDefault, 499}}) {
        CutOff() = c.before;
        Make(&pool).BestPoolObjective();
        EXPECT_DOUBLE_EQ(CutOff(), c.after) << c.before;
    }
}

TEST_F(BestPoolObjectiveTest, NoFeasibleMemberStillRepairsKeysAndObjectives) {
    SetUpProblem(1.0);
    // Row status Lo against a free row cannot stay; the point is outside the column's bounds.
    Offer(3e6, TvoStaLo);
    CutOff() = 1e40;
    InternPresolve& p = Make(&pool);
    // The stored objective is recomputed and divided by this scale: 1 * 3e6 / 2 = 1.5e6. That
    // happens although the point is infeasible and so must not move the cut-off.
    p.objScale_ = 2.0;
    p.BestPoolObjective();
    EXPECT_EQ(CutOff(), 1e40);
    EXPECT_EQ(pool.GetSolution(0).GetKs()[0], TvoStaSb);
    EXPECT_DOUBLE_EQ(pool.GetObj(0), 1.5e6);
}

// Both rows have activity 10, equal to x. A row key survives only if that recomputed activity sits
// at the bound it names; the stale 99 matches neither bound.
TEST_F(BestPoolObjectiveTest, RowKeyAwayFromItsBoundBecomesSuperBasic) {
    Build({{TvoBndLo, 10, 0, 0}, {TvoBndUp, 0, 100, 0}}, {{TvoBndRa, 0, 50, 1}}, {{1}, {1}});
    pool.SetMaxSol(10);
    Sol<double> s(&tools);
    s.ExpandCons(2);
    s.ExpandVars(1);
    s.ModifyXx()[0] = 10;
    s.ModifyXs()[0] = 99;  // stale activities: recomputed from the column
    s.ModifyXs()[1] = 99;
    s.ModifyKx()[0] = TvoStaBa;
    s.ModifyKs()[0] = TvoStaLo;  // at its lower bound 10: stays
    s.ModifyKs()[1] = TvoStaUp;  // activity 10, bound 100: moves to Sb
    ASSERT_TRUE(pool.Add(s, cons, vars, 0.0, 0, 0, SolFoundGiven, false));
    Make(&pool).BestPoolObjective();
    const Sol<double>& r = pool.GetSolution(0);
    EXPECT_EQ(r.GetKs()[0], TvoStaLo);
    EXPECT_EQ(r.GetKs()[1], TvoStaSb);
    EXPECT_EQ(r.GetXs()[0], 10);
    // With its activities recomputed the point is feasible, so its objective 10 plus the margin 1
    // becomes the cut-off.
    EXPECT_EQ(CutOff(), 11);
}

}  // namespace
}  // namespace tvo

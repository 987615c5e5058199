// The rounding driver: which heuristics run, in which order, from which point, and what is kept;
// with test doubles for the heuristics and, through the model, with the real ones.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "heuristic/roundingcase.h"
#include "tarvo.h"
#include "tools/dorounding.h"

namespace tvo {
namespace {

// What each double gives and does, and what it saw.
struct RoundingScript {
    HeuristicRet lock = HeuRetNone;
    HeuristicRet shift = HeuRetNone;
    HeuristicRet greedy = HeuRetNone;
    double lockX0 = 0.5;  // the value the lock double leaves in x0
    int lockCalls = 0;
    int shiftCalls = 0;
    int greedyCalls = 0;
    double shiftStartY = 0.0;
    double greedyObj = 0.0;
    double greedyCutoff = 0.0;
};
// Global because the doubles are passed as plain functions and cannot carry state. It must be
// reset before each scripted run, or call counts and recorded values of the previous one remain.
RoundingScript g_script;

HeuristicRet ScriptLock(Tools&, int, int, int, int, const int*, const double*, const int*, const int*,
                        const RowColData&, const RowColData&, const Matrix&, Sol<double>& work,
                        const DomainPropagation&, int*, int*) {
    ++g_script.lockCalls;
    // A value of 0.5 keeps x0 fractional for the heuristics that follow; 1.0 makes the point
    // integral.
    work.ModifyXx()[0] = g_script.lockX0;
    work.ModifyXx()[1] = 7.0;  // marks the lock double's point
    return g_script.lock;
}
HeuristicRet ScriptShift(Tools&, Param<double>&, int, int, const RowColData&, const RowColData&,
                         const Matrix&, const Matrix&, Sol<double>& work) {
    ++g_script.shiftCalls;
    // Read before y is overwritten, so it tells which point the driver started from: 1 for the
    // caller's, 7 for the lock double's.
    g_script.shiftStartY = work.GetXx()[1];
    work.ModifyXx()[1] = 8.0;
    return g_script.shift;
}
HeuristicRet ScriptGreedy(double objValue, double cutoff, Param<double>&, const Matrix&, Tools&, int, int,
                          int, int, const int*, const double*, const int*, const int*, const RowColData&,
                          const RowColData&, const Matrix&, Sol<double>& work, const DomainPropagation&, int*,
                          int*) {
    ++g_script.greedyCalls;
    g_script.greedyObj = objValue;
    g_script.greedyCutoff = cutoff;
    work.ModifyXx()[1] = 9.0;
    return g_script.greedy;
}

// x0 integer 0..3 (cost 1) at 0.5 and y continuous (cost 2) at 1 in x0 + y <= 5: objective 2.5.
void BuildDriverCase(RoundingCase& c, double x0) {
    c.Build({{TvoBndUp, 0, 5, 0}}, {{TvoBndRa, 0, 3, 1}, {TvoBndRa, 0, 10, 2}}, {{1, 1}},
            {TvoVarTypeInt, TvoVarTypeCont});
    c.SetPoint({x0, 1.0}, {1}, {TvoStaBa}, {TvoStaBa, TvoStaSb});
}

HeuristicRet RunScripted(RoundingCase& c) {
    const RoundingHeuristics doubles{&ScriptLock, &ScriptShift, &ScriptGreedy};
    return DoRounding(doubles, c.p.tools, c.p.m, c.p.n, c.p.cons, c.p.vars, c.p.cols, c.p.rows, 0.0,
                      c.p.intParams, c.p.dbParams, c.p.sol);
}

struct DriverRow {
    const char* what;
    HeuristicRet lock, shift, greedy;
    double lockX0;
    HeuristicRet result;
    int shiftCalls, greedyCalls;
    double y;  // y of the caller's solution afterwards: 1 untouched, 7/8/9 the double's point
};

TEST(DoRounding, KeepsTheFirstCompleteRoundingAndRefinesPartialOnes) {
    // Solved and found end the run at once, improved keeps the point but goes on, and partial or
    // none drops whatever the double wrote. In the improved row the shift double writes 8 into y
    // and returns none, so y must still be 7 at the end. With x0 at 1.0 the greedy double is
    // skipped even though it is scripted to succeed, while shift still runs.
    const DriverRow rows[] = {
        {"lock solved ends it", HeuRetSolved, HeuRetFound, HeuRetFound, 0.5, HeuRetSolved, 0, 0, 7.0},
        {"lock found ends it", HeuRetFound, HeuRetFound, HeuRetFound, 0.5, HeuRetFound, 0, 0, 7.0},
        {"lock partial is dropped", HeuRetPartial, HeuRetNone, HeuRetNone, 0.5, HeuRetNone, 1, 1, 1.0},
        {"lock improved stays the result", HeuRetImproved, HeuRetNone, HeuRetNone, 0.5, HeuRetImproved, 1, 1,
         7.0},
        {"integral after lock: no greedy", HeuRetImproved, HeuRetNone, HeuRetFound, 1.0, HeuRetImproved, 1, 0,
         7.0},
        {"shift found ends it", HeuRetNone, HeuRetFound, HeuRetFound, 0.5, HeuRetFound, 1, 0, 8.0},
        {"greedy found", HeuRetNone, HeuRetNone, HeuRetFound, 0.5, HeuRetFound, 1, 1, 9.0},
    };
    for (const DriverRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Built anew for each row, because a run changes the solution it is given.
        RoundingCase c;
        BuildDriverCase(c, 0.5);
        g_script = RoundingScript();
        g_script.lock = row.lock;
        g_script.shift = row.shift;
        g_script.greedy = row.greedy;
        g_script.lockX0 = row.lockX0;
        EXPECT_EQ(RunScripted(c), row.result);
        EXPECT_EQ(g_script.lockCalls, 1);
        EXPECT_EQ(g_script.shiftCalls, row.shiftCalls);
        EXPECT_EQ(g_script.greedyCalls, row.greedyCalls);
        EXPECT_EQ(c.X(1), row.y);
    }
}

TEST(DoRounding, LaterHeuristicsStartFromTheKeptPoint) {
    RoundingCase dropped;
    BuildDriverCase(dropped, 0.5);
    g_script = RoundingScript();
    g_script.lock = HeuRetPartial;
    RunScripted(dropped);
    // The lock double had already written 7 into y, so reading 1 here shows that its partial
    // result was undone before the shift double ran.
    EXPECT_EQ(g_script.shiftStartY, 1.0);  // the caller's point, not the dropped one
    EXPECT_EQ(g_script.greedyObj, 2.5);    // the caller's objective
    EXPECT_EQ(g_script.greedyCutoff, DBL_MAX);

    RoundingCase kept;
    BuildDriverCase(kept, 0.5);
    g_script = RoundingScript();
    g_script.lock = HeuRetImproved;
    RunScripted(kept);
    EXPECT_EQ(g_script.shiftStartY, 7.0);
    // At the kept point x0 is 0.5 and y is 7, which would give 0.5 + 2 * 7 = 14.5, so this shows
    // that the driver does not recompute the objective for the greedy step.
    EXPECT_EQ(g_script.greedyObj, 2.5);  // still the objective the caller passed in
}

TEST(DoRounding, NothingFractionalRunsNothing) {
    RoundingCase integral;
    BuildDriverCase(integral, 1.0);
    g_script = RoundingScript();
    EXPECT_EQ(RunScripted(integral), HeuRetNone);
    // The sum is zero only if no double ran, since the counters only go up.
    EXPECT_EQ(g_script.lockCalls + g_script.shiftCalls + g_script.greedyCalls, 0);
    EXPECT_EQ(integral.X(1), 1.0);

    // A tolerance above the distance empties the list.
    RoundingCase loose;
    BuildDriverCase(loose, 0.5);
    // The nearest integers to 0.5 are 0.5 away, so a distance equal to the tolerance already
    // counts as integral.
    loose.p.dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur) = 0.5;
    g_script = RoundingScript();
    // Scripted to succeed, so that a call would show in the result and not only in the counter.
    g_script.lock = HeuRetSolved;
    EXPECT_EQ(RunScripted(loose), HeuRetNone);
    EXPECT_EQ(g_script.lockCalls, 0);
    EXPECT_EQ(loose.X(0), 0.5);
}

TEST(DoRounding, RealHeuristicsRoundToAFeasiblePoint) {
    RoundingCase c;
    BuildDriverCase(c, 0.5);
    // This overload takes no heuristics and runs the real ones.
    const HeuristicRet r = DoRounding(c.p.tools, c.p.m, c.p.n, c.p.cons, c.p.vars, c.p.cols, c.p.rows, 0.0,
                                      c.p.intParams, c.p.dbParams, c.p.sol);
    // Either code is accepted, since the test does not fix which heuristic completes the rounding,
    // only that one does. ASSERT stops here, because the point is worth checking only after
    // success.
    ASSERT_TRUE(r == HeuRetSolved || r == HeuRetFound);
    // The integer variable must be exactly integral, without a tolerance, while the row below
    // allows 1e-9 for floating-point error in the sum.
    EXPECT_EQ(c.X(0), std::floor(c.X(0)));
    EXPECT_LE(c.X(0) + c.X(1), 5.0 + 1e-9);
}

}  // namespace
}  // namespace tvo

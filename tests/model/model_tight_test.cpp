// Tight mode: switching it on and off, what ends it, the refusals of every tight-mode call and the
// setters that keep the tight-mode propagation in step with the model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "memmanager/memalloc.h"
#include "model/tight_testutil.h"

namespace tvo {
namespace {

// The tests match these texts as substrings of the collected log through Count and Has, so the
// wording must agree with the log to the letter. The refusals that begin with "Tight mode not
// initialized first" differ just in their endings, which lets a test count one kind of refusal
// without picking up another.
const wchar_t* const kStartTwiceText =
    L"Previous probing is not finished, please call StopTightMode() first.";
const wchar_t* const kCannotStopText = L"Tight mode not initialized first, hence can not stop.";
const wchar_t* const kCannotChangeText = L"Tight mode not initialized first, hence can not do change.";
const wchar_t* const kCannotPropagateText =
    L"Tight mode not initialized first, hence can not do domain propagation.";
const wchar_t* const kCannotProbeText = L"Tight mode not initialized first, hence can not do probing.";
const wchar_t* const kCannotOptimizeText =
    L"Tight mode not initialized first, hence can not do bound optimization.";

class TightStateTest : public TightTest {
protected:
    // x0 + x1 <= 10 over x0, x1 in [0, 10]; the row-ordered copy is built by the start.
    void TwoVarRow() {
        AddVar(TvoBndRa, 0, 10);
        AddVar(TvoBndRa, 0, 10);
        // The key decides which side counts: under TvoBndUp the 0 is no lower side, it merely
        // fills the argument.
        AddCon(TvoBndUp, 0, 10, {{0, 1.0}, {1, 1.0}});
    }
};

TEST_F(TightStateTest, StartStopCyclesAndRefusalsOfTheState) {
    TwoVarRow();
    EXPECT_EQ(TvoStopTightMode(model_), TvoRetUserError);
    // The log is not emptied during a test, so counts add up: 1 here, and 2 after the stop that
    // follows the first complete cycle.
    EXPECT_EQ(Count(kCannotStopText), 1);
    EXPECT_EQ(TvoStartTightMode(model_), TvoRetOk);
    EXPECT_EQ(TvoStartTightMode(model_), TvoRetUserError);
    EXPECT_EQ(Count(kStartTwiceText), 1);
    // The first start stays usable.
    EXPECT_EQ(Domain().rc, TvoRetOk);
    EXPECT_EQ(TvoStopTightMode(model_), TvoRetOk);
    EXPECT_EQ(TvoStopTightMode(model_), TvoRetUserError);
    EXPECT_EQ(Count(kCannotStopText), 2);

    // The second start sees the model as it is then: a tighter bound set while off.
    ASSERT_EQ(TvoSetLoVarsI(model_, 1, 8), TvoRetOk);
    EXPECT_EQ(TvoStartTightMode(model_), TvoRetOk);
    const TightOutcome o = Domain();
    ASSERT_EQ(o.rc, TvoRetOk);
    // With x1 in [8, 10] the row leaves x0 <= 10 - 8 = 2. For x1 it gives 10 - 0 = 10, the bound
    // x1 already has, so x0 alone is listed.
    EXPECT_EQ(o.vars, std::vector<int>{0});
    EXPECT_EQ(VUp(0), 2);

    // Clear ends tight mode; a start afterwards succeeds.
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    EXPECT_EQ(TvoStopTightMode(model_), TvoRetUserError);
    // The model has neither variables nor constraints at this point, so this also covers a start
    // on empty data.
    EXPECT_EQ(TvoStartTightMode(model_), TvoRetOk);
    EXPECT_EQ(TvoStopTightMode(model_), TvoRetOk);
    EXPECT_FALSE(Has(L"Clear() was called"));
}

TEST_F(TightStateTest, StartAppliesPendingMatrixChanges) {
    AddVar(TvoBndRa, 0, 10);
    AddVar(TvoBndRa, 0, 10);
    AddCon(TvoBndUp, 0, 3, {{1, 1.0}});
    // Pending until applied: the start must see x0 in the row.
    ASSERT_EQ(TvoSetAIJ(model_, 0, 0, 1.0), TvoRetOk);
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    const TightOutcome o = Domain();
    ASSERT_EQ(o.rc, TvoRetOk);
    // Both lower bounds are 0, so the finished row x0 + x1 <= 3 gives either variable the upper
    // bound 3 - 0 = 3. If the start missed the pending coefficient, the row would hold x1 alone
    // and x0 would keep 10.
    EXPECT_EQ(VUp(0), 3);
    EXPECT_EQ(VUp(1), 3);
}

TEST_F(TightStateTest, StructureChangesEndTightMode) {
    struct Change {
        const char* what;
        std::function<int(TvoModel)> run;
    };
    // Every change is applied to two variables and one constraint. In "add and delete" the
    // operands of | may run in either order, but both orders leave the old x1 and the new
    // variable. There are two variables again, so comparing sizes alone could not detect that the
    // items differ.
    const Change changes[] = {
        {"add variable",
         [](TvoModel md) {
             // The new variable gets coefficient 1 in row 0, so this change touches the matrix as
             // well as the variable data.
             const int i = 0;
             const double v = 1.0;
             return TvoAddVar(md, 0.0, TvoBndRa, 0, 1, 1, &i, &v);
         }},
        {"add constraint", [](TvoModel md) { return TvoAddEmptyCons(md, 1); }},
        {"delete variable", [](TvoModel md) { return TvoDelVarsI(md, 1); }},
        {"delete constraint", [](TvoModel md) { return TvoDelConsI(md, 0); }},
        // Same sizes as before, other items.
        {"add and delete", [](TvoModel md) { return TvoAddEmptyVars(md, 1) | TvoDelVarsI(md, 0); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Clearing gives each change the same starting model. It also ends the tight mode that the
        // previous round leaves on, without which the start below would be refused as a second
        // one.
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        TwoVarRow();
        ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
        ASSERT_EQ(c.run(model_), TvoRetOk);
        // Ordinary calls go on while the stale objects wait (re-dimensioned pools included).
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 1), TvoRetOk);
        int n = 0;
        EXPECT_EQ(TvoGetVars(model_, &n), TvoRetOk);
        // Earlier rounds have already logged this text, so the check below is for one more
        // occurrence, not for a fixed total.
        const int before = Count(kCannotPropagateText);
        // Taken after the change, so that the comparison below covers the refused propagation and
        // not the change itself.
        const TightSnapshot snap = Snap();
        EXPECT_EQ(Domain().rc, TvoRetUserError);
        EXPECT_EQ(Count(kCannotPropagateText), before + 1);
        EXPECT_FALSE(TightOn());
        EXPECT_TRUE(Snap() == snap);
        // The stop is refused too: the change has ended the mode, not just blocked propagation,
        // and the caller has nothing left to stop.
        EXPECT_EQ(TvoStopTightMode(model_), TvoRetUserError);
        EXPECT_EQ(TvoStartTightMode(model_), TvoRetOk);
        EXPECT_EQ(Domain().rc, TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 0), TvoRetOk);
    }
}

// A plain test rather than the fixture, because it needs two models that share an environment,
// while the fixture makes a single model without one.
TEST(TightSwapTest, SwapEndsTightModeInBothModels) {
    TvoEnv env = nullptr;
    ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
    TvoModel a = nullptr, b = nullptr;
    ASSERT_EQ(TvoMakeModel(env, &a), TvoRetOk);
    ASSERT_EQ(TvoMakeModel(env, &b), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(a, TvoPrmIntLogLevel, 0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(b, TvoPrmIntLogLevel, 0), TvoRetOk);
    const int i = 0;
    const double v = 1.0;
    ASSERT_EQ(TvoAddEmptyCons(a, 1), TvoRetOk);
    ASSERT_EQ(TvoAddVar(a, 0.0, TvoBndRa, 0, 5, 1, &i, &v), TvoRetOk);
    // Model b has no constraint, so the entry count is 0 and the index and value passed along
    // describe no entry.
    ASSERT_EQ(TvoAddVar(b, 0.0, TvoBndRa, 0, 7, 0, &i, &v), TvoRetOk);
    ASSERT_EQ(TvoStartTightMode(a), TvoRetOk);
    ASSERT_EQ(TvoStartTightMode(b), TvoRetOk);
    ASSERT_EQ(TvoSwap(a, b), TvoRetOk);
    EXPECT_EQ(TvoStopTightMode(a), TvoRetUserError);
    EXPECT_EQ(TvoStopTightMode(b), TvoRetUserError);
    EXPECT_EQ(TvoStartTightMode(a), TvoRetOk);
    // After the swap, a holds the variable that was made for b, with bounds [0, 7]. The new start
    // must work on that data, and the bound 6 must be readable from the model afterwards.
    EXPECT_EQ(TvoTightSetUpVarsI(a, 0, 6), TvoRetOk);
    double up = 0;
    EXPECT_EQ(TvoGetUpVarsI(a, 0, &up), TvoRetOk);
    EXPECT_EQ(up, 6);
    // Both models were made with env and are freed with it, so the environment has to go last.
    TvoFreeModel(env, &a);
    TvoFreeModel(env, &b);
    TvoFreeEnv(&env);
}

// Every refused call leaves the model's data, its name and its solution alone, in both modes.
TEST_F(TightStateTest, RefusalsChangeNothingInEitherMode) {
    TwoVarRow();
    ASSERT_EQ(TvoSetNameProb(model_, "kept"), TvoRetOk);
    // The solution is computed before tight mode is first started. Its value for x0 is read here
    // and compared exactly at the end, after both passes.
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    double x0 = -1;
    ASSERT_EQ(TvoGetSolPrimVarsI(model_, 0, &x0), TvoRetOk);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Output targets that the lambdas below capture by reference. The arrays have room for more
    // than the one constraint and two variables, and c can serve as both counts because no test
    // reads what is written there.
    TvoOnOff f1 = TvoOff, f2 = TvoOff;
    int c = 0, ci[2], vi[3];
    struct Refusal {
        const char* what;
        std::function<int(TvoModel)> run;
        int code;
    };
    // The model has n = 2 variables and m = 1 constraint, so j = 2 and i = 1 are the first indices
    // out of range. As the rows show, 26 answers a null pointer, 20 an index or enum value that is
    // too large, 21 a negative one, 27 a NaN or infinite number, and 52, the value of
    // TvoRetUserError, a call in the wrong mode.
    const Refusal onRefusals[] = {
        {"null infeasible", [&](TvoModel md) { return TvoTightDomain(md, nullptr, &c, ci, &c, vi); }, 26},
        {"null varsidx", [&](TvoModel md) { return TvoTightDomain(md, &f1, &c, ci, &c, nullptr); }, 26},
        {"probe null considx", [&](TvoModel md) { return TvoProbing(md, &f1, 0, 0, 1, &c, nullptr, &c, vi); },
         26},
        {"probe j = n", [&](TvoModel md) { return TvoProbing(md, &f1, 2, 0, 1, &c, ci, &c, vi); }, 20},
        {"probe j < 0", [&](TvoModel md) { return TvoProbing(md, &f1, -1, 0, 1, &c, ci, &c, vi); }, 21},
        {"probe NaN", [&](TvoModel md) { return TvoProbing(md, &f1, 0, nan, 1, &c, ci, &c, vi); }, 27},
        {"probe inf", [&](TvoModel md) { return TvoProbing(md, &f1, 0, 0, inf, &c, ci, &c, vi); }, 27},
        {"cons i = m", [&](TvoModel md) { return TvoTightDomainConsI(md, 1, &f1, &f2); }, 20},
        {"vars j < 0", [&](TvoModel md) { return TvoTightDomainVarsI(md, -1, &f1, &f2); }, 21},
        {"vars null changed", [&](TvoModel md) { return TvoTightDomainVarsI(md, 0, &f1, nullptr); }, 26},
        {"key cons i = m", [](TvoModel md) { return TvoTightSetKeyConsI(md, 1, TvoBndLo); }, 20},
        {"key value 5", [](TvoModel md) { return TvoTightSetKeyVarsI(md, 0, static_cast<TvoBoundKey>(5)); },
         20},
        {"key value -1", [](TvoModel md) { return TvoTightSetKeyConsI(md, 0, static_cast<TvoBoundKey>(-1)); },
         21},
        {"type value 5", [](TvoModel md) { return TvoTightSetTypeVarsI(md, 0, static_cast<TvoVarType>(5)); },
         20},
        {"type j = n", [](TvoModel md) { return TvoTightSetTypeVarsI(md, 2, TvoVarTypeInt); }, 20},
        {"lo NaN", [nan](TvoModel md) { return TvoTightSetLoVarsI(md, 0, nan); }, 27},
        {"up inf", [inf](TvoModel md) { return TvoTightSetUpConsI(md, 0, inf); }, 27},
        {"lo -inf", [inf](TvoModel md) { return TvoTightSetLoConsI(md, 0, -inf); }, 27},
        {"up j = n", [](TvoModel md) { return TvoTightSetUpVarsI(md, 2, 1); }, 20},
        {"start twice", [](TvoModel md) { return TvoStartTightMode(md); }, 52},
    };
    // The last row fixes the order of the checks: a bad index gives 20 even while tight mode is
    // off, so arguments are examined before the mode.
    const Refusal offRefusals[] = {
        {"stop", [](TvoModel md) { return TvoStopTightMode(md); }, 52},
        {"domain", [&](TvoModel md) { return TvoTightDomain(md, &f1, &c, ci, &c, vi); }, 52},
        {"probe", [&](TvoModel md) { return TvoProbing(md, &f1, 0, 0, 1, &c, ci, &c, vi); }, 52},
        {"cons", [&](TvoModel md) { return TvoTightDomainConsI(md, 0, &f1, &f2); }, 52},
        {"vars", [&](TvoModel md) { return TvoTightDomainVarsI(md, 0, &f1, &f2); }, 52},
        {"set lo", [](TvoModel md) { return TvoTightSetLoVarsI(md, 0, 1); }, 52},
        {"set key", [](TvoModel md) { return TvoTightSetKeyConsI(md, 0, TvoBndFr); }, 52},
        {"set type", [](TvoModel md) { return TvoTightSetTypeVarsI(md, 0, TvoVarTypeBin); }, 52},
        {"probe j = n", [&](TvoModel md) { return TvoProbing(md, &f1, 2, 0, 1, &c, ci, &c, vi); }, 20},
    };
    for (int debug = 0; debug < 2; ++debug) {
        SetDebug(debug);
        ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
        // This snapshot also serves the second table, after the stop, so it shows that stopping
        // leaves the model's data alone as well.
        const TightSnapshot snap = Snap();
        for (const Refusal& r : onRefusals) {
            SCOPED_TRACE(std::string(r.what) + (debug ? " debug" : ""));
            EXPECT_EQ(r.run(model_), r.code);
            EXPECT_TRUE(Snap() == snap);
        }
        // None of the refused calls may end the mode, the second start included.
        EXPECT_TRUE(TightOn());
        ASSERT_EQ(TvoStopTightMode(model_), TvoRetOk);
        for (const Refusal& r : offRefusals) {
            SCOPED_TRACE(std::string(r.what) + (debug ? " debug off" : " off"));
            EXPECT_EQ(r.run(model_), r.code);
            EXPECT_TRUE(Snap() == snap);
        }
    }
    // Each text is expected once per matching row and pass, over two passes. The three setters
    // give 3 * 2 = 6, the two bound optimizations 2 * 2 = 4, propagation and probing 1 * 2 = 2
    // each. Probing stays at 2 because the row with the bad index is refused before the mode is
    // looked at. Comparing pointers is enough here, since the list holds the same constants.
    for (const wchar_t* text :
         {kCannotChangeText, kCannotPropagateText, kCannotProbeText, kCannotOptimizeText})
        EXPECT_EQ(Count(text), text == kCannotChangeText ? 6 : text == kCannotOptimizeText ? 4 : 2) << text;
    char name[16] = {0};
    ASSERT_EQ(TvoGetNameProb(model_, name), TvoRetOk);
    EXPECT_STREQ(name, "kept");
    double after = -1;
    ASSERT_EQ(TvoGetSolPrimVarsI(model_, 0, &after), TvoRetOk);
    EXPECT_EQ(after, x0);
    EXPECT_FALSE(Has(L"Clear() was called"));
}

TEST_F(TightStateTest, StartStopCyclesGiveMemoryBack) {
    TwoVarRow();
    const MemStats& stats = ModelPeer::GetTools(M()).GetMem()->GetMemAlloc().GetStats();
    TvoOnOff inf = TvoOff, chg = TvoOff;
    // A failing ASSERT returns from this lambda only, so the test itself goes on to the next cycle
    // or check.
    auto cycle = [&] {
        ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
        ASSERT_EQ(Domain().rc, TvoRetOk);
        ASSERT_EQ(Probe(0, 0, 1).rc, TvoRetOk);
        ASSERT_EQ(TvoTightDomainVarsI(model_, 0, &inf, &chg), TvoRetOk);
        ASSERT_EQ(TvoStopTightMode(model_), TvoRetOk);
    };
    // One cycle runs before measuring, so that memory which is allocated once and then kept, such
    // as the model's row-ordered copy, does not count as a loss.
    cycle();
    // stats is a reference to the live counters, hence the copies. Memory lost in every cycle
    // would show up three times over in the comparison below.
    const int64_t bytes = stats.GetCurBytes(MemStatTotal), allocs = stats.GetCurAllocs(MemStatTotal);
    for (int k = 0; k < 3; ++k) cycle();
    EXPECT_EQ(stats.GetCurBytes(MemStatTotal), bytes);
    EXPECT_EQ(stats.GetCurAllocs(MemStatTotal), allocs);
}

// Out of memory anywhere in a tight-mode call clears the model, which ends tight mode; nothing
// is left half built.
TEST_F(TightStateTest, RunningOutOfMemoryClearsTheModelAndEndsTightMode) {
    TvoOnOff inf = TvoOff, chg = TvoOff;
    struct Op {
        const char* what;
        std::function<int()> run;
        bool needsOn;
        bool allocates;
    };
    // needsOn has the loop start tight mode before the call; allocates says that at least one
    // failure must have been seen by the time the call succeeds.
    const Op ops[] = {
        {"start", [&] { return TvoStartTightMode(model_); }, false, true},
        {"domain", [&] { return Domain().rc; }, true, true},
        {"probe", [&] { return Probe(0, 0, 1).rc; }, true, true},
        {"bound optimization", [&] { return TvoTightDomainVarsI(model_, 1, &inf, &chg); }, true, false},
        {"setter", [&] { return TvoTightSetUpVarsI(model_, 0, 3); }, true, false},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        long long failures = 0;
        // Each round moves the failing allocation one further, so every allocation of the call
        // gets its turn. The loop ends with the first round in which the call succeeds, and the
        // limit below stops it if that never happens.
        for (long long k = 1;; ++k) {
            ASSERT_LT(k, 100000);
            // A failure empties the model, so it has to be built anew before the next value of k.
            ASSERT_EQ(TvoClear(model_), TvoRetOk);
            TwoVarRow();
            if (op.needsOn) {
                ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
            }
            // The failure is armed just around the call under test and disarmed with 0 right after
            // it, so neither the set-up nor the checks can run into it.
            FailCountedAllocation(k);
            const int rc = op.run();
            FailCountedAllocation(0);
            if (rc == TvoRetOk) break;
            ASSERT_EQ(rc, TvoRetSpace) << k;
            ++failures;
            EXPECT_FALSE(TightOn()) << k;
            EXPECT_EQ(ModelPeer::NumVars(M()), 0) << k;
        }
        // The optimizer answers "nothing found" for a failure of its own solves; a setter allocates nothing.
        EXPECT_TRUE(!op.allocates || failures > 0);
        // The last round succeeded, so the mode is on whether the call was the start itself or ran
        // after one.
        EXPECT_TRUE(TightOn());
        EXPECT_EQ(TvoStopTightMode(model_), TvoRetOk);
    }
}

// ---- Setters ----

class TightSetterTest : public TightTest {};

TEST_F(TightSetterTest, WritesAndReportsOnlyWhatChanged) {
    const int x = AddVar(TvoBndUp, 0, 10);
    AddCon(TvoBndUp, 0, 20, {{x, 1.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    // The reference points into the propagation that the start has just made. It stays usable to
    // the end of the test because no call below ends tight mode.
    DomainPropagation& p = Prop();

    // The same value again: written, nothing reported.
    ASSERT_EQ(TvoTightSetUpVarsI(model_, x, 10), TvoRetOk);
    EXPECT_EQ(p.vars_.GetUps()[x], 10);

    // A lower bound under key Up is stored, not reported ...
    ASSERT_EQ(TvoTightSetLoVarsI(model_, x, 4), TvoRetOk);
    EXPECT_EQ(VLo(x), 4);
    // The propagation still has the 0 from AddVar while the model already holds 4. The two may
    // differ here because key Up gives the lower bound no effect.
    EXPECT_EQ(p.vars_.GetLos()[x], 0);
    EXPECT_EQ(p.vars_.GetKeys()[x], TvoBndUp);
    // ... until a key change carries it.
    ASSERT_EQ(TvoTightSetKeyVarsI(model_, x, TvoBndRa), TvoRetOk);
    EXPECT_EQ(p.vars_.GetKeys()[x], TvoBndRa);
    EXPECT_EQ(p.vars_.GetLos()[x], 4);
    EXPECT_EQ(p.vars_.GetUps()[x], 10);

    // A type change reports the type only; bounds stay.
    ASSERT_EQ(TvoTightSetTypeVarsI(model_, x, TvoVarTypeBin), TvoRetOk);
    EXPECT_EQ(VType(x), TvoVarTypeBin);
    EXPECT_EQ(p.vars_.GetTypes()[x], TvoVarTypeBin);
    // The setter does not cut the bounds to [0, 1] for the binary type: [4, 10] stays as it was.
    EXPECT_EQ(VLo(x), 4);
    EXPECT_EQ(VUp(x), 10);

    // Constraint sides reach the propagation too.
    ASSERT_EQ(TvoTightSetKeyConsI(model_, 0, TvoBndRa), TvoRetOk);
    ASSERT_EQ(TvoTightSetLoConsI(model_, 0, 1), TvoRetOk);
    EXPECT_EQ(p.cons_.GetKeys()[0], TvoBndRa);
    EXPECT_EQ(p.cons_.GetLos()[0], 1);
    // The propagation's sums agree with its data and its data with the model's.
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);
}

TEST_F(TightSetterTest, LoosenedBoundIsPropagatedFromTheLooserDomain) {
    // x0 + x1 >= 5 with x0 in [0, 10], x1 in [3, 10].
    AddVar(TvoBndRa, 0, 10);
    AddVar(TvoBndRa, 3, 10);
    AddCon(TvoBndLo, 5, 0, {{0, 1.0}, {1, 1.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    // Lowering the lower bound first keeps the domain of x1 non-empty at each step: [3, 10], [0,
    // 10], [0, 2]. The reverse order would pass through [3, 2].
    ASSERT_EQ(TvoTightSetLoVarsI(model_, 1, 0), TvoRetOk);
    ASSERT_EQ(TvoTightSetUpVarsI(model_, 1, 2), TvoRetOk);
    const TightOutcome o = Domain();
    ASSERT_EQ(o.rc, TvoRetOk);
    // If the propagation had kept the old lower bound 3, x1 would have the empty range [3, 2] and
    // the answer would be infeasible.
    EXPECT_EQ(o.infeasible, TvoOff);
    // x1 is at most 2, so x0 >= 5 - 2 = 3. In the other direction the row gives x1 >= 5 - 10 = -5,
    // which is weaker than 0, so x1 is not listed.
    EXPECT_EQ(VLo(0), 3);
    EXPECT_EQ(o.vars, std::vector<int>{0});
}

TEST_F(TightSetterTest, OffModeWritesNothing) {
    AddVar(TvoBndRa, 0, 10);
    const TightSnapshot snap = Snap();
    // Tight mode was never started here. Both calls have valid arguments, so the mode is the sole
    // reason for refusal, and each logs the text once.
    EXPECT_EQ(TvoTightSetUpVarsI(model_, 0, 5), TvoRetUserError);
    EXPECT_EQ(TvoTightSetKeyVarsI(model_, 0, TvoBndFx), TvoRetUserError);
    EXPECT_EQ(Count(kCannotChangeText), 2);
    EXPECT_TRUE(Snap() == snap);
}

}  // namespace
}  // namespace tvo

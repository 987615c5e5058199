// The RINS variable filter on a real worker: what the references agree on is fixed at its rounded
// value, within the integrality tolerance and no further, and the size rule turns problems with
// too few binaries away.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "heuristic/heurtools_filter.h"
#include "heuristic/heurworker.h"
#include "heuristic/rins.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

// A power of two: values that differ by exactly the tolerance are exact.
constexpr double kTolInt = 1.0 / 1024;

// Integers x0, x1, x3, x4 in [-10, 10] and a binary x2, each with its partner.
struct LooseIntegers : public PairedProblem {
    LooseIntegers()
        : PairedProblem({{-10, 10, 1, TvoVarTypeInt},
                         {-10, 10, 1, TvoVarTypeInt},
                         {0, 1, 1, TvoVarTypeBin},
                         {-10, 10, 1, TvoVarTypeInt},
                         {-10, 10, 1, TvoVarTypeInt}}) {
        dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur) = kTolInt;
    }
};

TEST(RinsFilter, AgreedIntegralValuesAreFixedRoundedHalfAwayFromZero) {
    LooseIntegers p;
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    SetReferences(w, {2.5, -2.5, 0.5, 4.0, 6.0}, {2.5, -2.5, 0.5, 4.0 + 2 * kTolInt, 6.0 + kTolInt});
    HeuristicRins rins(w);
    SubMipVectors v(w.GetTools());
    v.FillGlobal(w);
    rins.Filter(HeuMethodRins, v);
    struct Expect {
        int j;
        bool fixed;
        double value;
    };
    const Expect expected[] = {{0, true, 3}, {1, true, -3}, {2, true, 1}, {3, false, 0}, {4, true, 6}};
    for (const Expect& e : expected) {
        const auto at = static_cast<std::size_t>(e.j);
        EXPECT_EQ(v.varKeys[at] == TvoBndFx, e.fixed) << e.j;
        if (e.fixed) {
            EXPECT_EQ(v.varLos[at], e.value) << e.j;
            EXPECT_EQ(v.varUps[at], e.value) << e.j;
        }
    }
}

// The work object keeps its vectors from attempt to attempt: a refill after a filter has fixed
// columns is the worker's data again, nothing of the fixings left.
TEST(RinsFilter, KeptVectorsRefillToTheWorkersData) {
    LooseIntegers p;
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    SetReferences(w, {2.5, -2.5, 0.5, 4.0, 6.0}, {2.5, -2.5, 0.5, 4.0, 6.0});
    HeuristicRins rins(w);
    SubMipVectors& kept = rins.vectors;
    kept.FillGlobal(w);
    rins.Filter(HeuMethodRins, kept);
    ASSERT_EQ(kept.varKeys[0], TvoBndFx);
    kept.FillGlobal(w);
    SubMipVectors fresh(w.GetTools());
    fresh.FillGlobal(w);
    EXPECT_EQ(kept.consTypes, fresh.consTypes);
    EXPECT_EQ(kept.consKeys, fresh.consKeys);
    EXPECT_EQ(kept.consLos, fresh.consLos);
    EXPECT_EQ(kept.consUps, fresh.consUps);
    EXPECT_EQ(kept.consWeights, fresh.consWeights);
    EXPECT_EQ(kept.varTypes, fresh.varTypes);
    EXPECT_EQ(kept.varObj, fresh.varObj);
    EXPECT_EQ(kept.varKeys, fresh.varKeys);
    EXPECT_EQ(kept.varLos, fresh.varLos);
    EXPECT_EQ(kept.varUps, fresh.varUps);
    EXPECT_EQ(kept.varWeights, fresh.varWeights);
}

// The filter propagation copies into a store the worker keeps; a second filter reuses it and
// one made while another holds it gets its own: each derives the same from the same change.
TEST(RinsFilter, FilterPropagationsAgreeWithTheWorkersStoreOrTheirOwn) {
    LooseIntegers p;
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    // Fixing x0 at 3 fixes its partner (column 5, row x0 + x5 = 0) at -3.
    auto fixFirst = [&w](FilterPropagation& prop, SubMipVectors& v) {
        v.varKeys[0] = TvoBndFx;
        v.varLos[0] = 3;
        v.varUps[0] = 3;
        bool propagated = false;
        EXPECT_TRUE(prop.SyncColumn(v, 0, propagated));
        EXPECT_TRUE(propagated);
        EXPECT_EQ(v.varKeys[5], TvoBndFx);
        EXPECT_EQ(v.varLos[5], -3);
        EXPECT_EQ(v.varUps[5], -3);
    };
    auto make = [&w](SubMipVectors& v) {
        v.FillGlobal(w);
        return std::make_unique<FilterPropagation>(w, v.NumCons(), v.NumVars(), w.GetGlobalCons(),
                                                   w.GetGlobalVars(), w.GetMatrixByCol(), w.GetMatrixByRow(),
                                                   1);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SubMipVectors v(w.GetTools());
        std::unique_ptr<FilterPropagation> first = make(v);
        fixFirst(*first, v);
        SubMipVectors v2(w.GetTools());
        std::unique_ptr<FilterPropagation> second = make(v2);
        EXPECT_NE(&first->Get(), &second->Get());
        fixFirst(*second, v2);
    }
}

// B - 10 < 0 with fewer than 10 / binaryFraction binaries: never accepted, whatever is fixed.
TEST(RinsFilter, TooFewBinariesAreNeverAccepted) {
    for (bool withPool : {false, true}) {
        LooseIntegers p;
        HeurWorker r(p);
        TreeWorker& w = *r.w;
        if (withPool) SetReferences(w, {1, 2, 1, 3, 4}, {1, 2, 1, 3, 4});
        HeuristicRins rins(w);
        SubMipVectors v(w.GetTools());
        v.FillGlobal(w);
        EXPECT_FALSE(rins.Filter(HeuMethodRins, v)) << withPool;
        SubMipVectors v2(w.GetTools());
        v2.FillGlobal(w);
        EXPECT_FALSE(rins.Filter(HeuMethodRinsIncumbent, v2)) << withPool;
    }
}

// Sixty binaries (B = 12 with fraction 0.2, so at most 2 may stay free) on which the references
// agree: all are fixed and the filter accepts.
TEST(RinsFilter, AcceptsWhenEnoughBinariesAreFixed) {
    PairedProblem p(std::vector<HeurCol>(60, HeurCol{0, 1, 1, TvoVarTypeBin}));
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    std::vector<double> values(60);
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = j % 2 == 0 ? 0.0 : 1.0;
    SetReferences(w, values, values);
    HeuristicRins rins(w);
    SubMipVectors v(w.GetTools());
    v.FillGlobal(w);
    EXPECT_TRUE(rins.Filter(HeuMethodRins, v));
    for (std::size_t j = 0; j < values.size(); ++j) {
        EXPECT_EQ(v.varKeys[j], TvoBndFx) << j;
        EXPECT_EQ(v.varLos[j], values[j]) << j;
    }
}

// Sixty binaries whose partners (coefficient 2) stay continuous: the filter never fixes a
// partner by agreement, so a binary stays free exactly when the references disagree on it.
struct SixtyBinaries : public PairedProblem {
    SixtyBinaries() : PairedProblem(std::vector<HeurCol>(60, HeurCol{0, 1, 1, TvoVarTypeBin}), 2.0) {}
};

int FixedBinaries(const SubMipVectors& v) {
    int fixed = 0;
    for (std::size_t j = 0; j < 60; ++j) fixed += v.varKeys[j] == TvoBndFx ? 1 : 0;
    return fixed;
}

// The binaries the RINS filter fixes in a copy of the worker's global data.
int FixedBinariesAfterFilter(TreeWorker& w) {
    HeuristicRins rins(w);
    SubMipVectors v(w.GetTools());
    v.FillGlobal(w);
    rins.Filter(HeuMethodRins, v);
    return FixedBinaries(v);
}

// A random seed whose filter engine, mirrored here, makes pick(engine) true.
template <class Pick>
int SeedWhere(TreeWorker& w, Pick pick) {
    for (int seed = 1; seed < 10000; ++seed) {
        w.GetIntParam().GetElem(TvoPrmIntRandomSeed).Get(ParamCur) = seed;
        RandomGenerator engine;
        SeedFilterEngine(engine, w);
        if (pick(engine)) return seed;
    }
    return 0;
}

// Without pooled solutions the first call of a row takes the quota strategy: of the 60 binaries
// the first 0.2 x 60 - 1 (rounded up) visited keep the LP value and are fixed, the others are freed.
TEST(RinsFilter, EmptyPoolFirstCallTakesTheQuota) {
    SixtyBinaries p;
    HeurWorker r(p);
    EXPECT_EQ(FixedBinariesAfterFilter(*r.w), 11);
}

// With the flip strategy drawn, the first eligible binary flips whatever its own draw: it
// disagrees with the LP point and stays free.
TEST(RinsFilter, FlipStrategyFlipsAtLeastOneVariable) {
    SixtyBinaries p;
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    w.HeurStatSetInt(HeuMethodRins, HeuStatCalls, 1);
    ASSERT_NE(SeedWhere(w,
                        [](RandomGenerator& e) {
                            e();                               // reference 0
                            for (int j = 0; j < 60; ++j) e();  // the visiting order
                            return e() < 0.1;
                        }),
              0);
    EXPECT_LT(FixedBinariesAfterFilter(w), 60);
}

// Two pooled solutions and t = 4: the t mod 3 rule (which would take entry 1) needs three, so the
// reference stays entry 0, which agrees with the node LP, and every binary is fixed.
TEST(RinsFilter, TwoPooledSolutionsNeverTakeTheModThreeRule) {
    SixtyBinaries p;
    HeurWorker r(p);
    TreeWorker& w = *r.w;
    w.StatSetInt(TreeWorkerStatItemIntSimIterDelta, 4);
    const std::vector<double> ones(60, 1.0);
    std::vector<double> differ = ones;
    for (std::size_t j = 0; j < 30; ++j) differ[j] = 0.0;
    SetReferences(w, ones, ones, 0.0, 2.0);    // entry 0 agrees with the node LP
    SetReferences(w, ones, differ, 1.0, 2.0);  // entry 1 does not
    ASSERT_EQ(w.GetSolutionPool().GetSize(), 2);
    ASSERT_NE(SeedWhere(w, [](RandomGenerator& e) { return e() < 0.2 && e() >= 0.05 && e() >= 0.05; }), 0);
    EXPECT_EQ(FixedBinariesAfterFilter(w), 60);
}

}  // namespace
}  // namespace tvo

// The RINS variable filter on a real worker: what the references agree on is fixed at its rounded
// value, within the integrality tolerance and no further, and the size rule turns problems with
// too few binaries away.
#include <gtest/gtest.h>

#include <vector>

#include "heuristic/heurworker.h"
#include "heuristic/rins.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"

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

}  // namespace
}  // namespace tvo

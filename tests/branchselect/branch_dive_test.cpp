// The diving scores: the combination over explicit figures, and the six forms of the frame with
// their draws, their binary factor, their weight jitter and its undoing on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "branchselect/branchworkerfixture.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

constexpr std::uint32_t kDiveSeed = 99;

// The value the generator of a context seeded with kDiveSeed gives after `skip` draws.
double DiveDrawAfter(int skip) {
    Tools tools(nullptr);
    tools.SetSeed(kDiveSeed);
    for (int k = 0; k < skip; ++k) tools.GetGenerator()();
    return tools.GetGenerator()();
}

// How many draws were made since tools was seeded with kDiveSeed: its next value matched against
// a fresh twin's.
int DrawsMade(Tools& tools) {
    const double next = tools.GetGenerator()();
    for (int k = 0; k < 60; ++k)
        if (DiveDrawAfter(k) == next) return k;
    return -1;
}

// The figures of an index without any statistics: pseudo-cost and branch-log readers give the
// side averages (1.0), the inference reader zeros.
DiveScoreInput NoDataFigures() {
    DiveScoreInput in;
    in.gain = 1;
    in.avgGain = 1;
    in.change = 1;
    in.avgChange = 1;
    for (int k = 0; k < 4; ++k) {
        in.log[k] = 1;
        in.logAvg[k] = 1;
        in.infAvg[k] = 1;
    }
    return in;
}

double SeededDive(int mode, double dist, const DiveScoreInput& in, const BranchWeights& w) {
    Tools tools(nullptr);
    tools.SetSeed(kDiveSeed);
    return CalcDiveScore(mode, dist, in, w, tools.GetGenerator());
}

TEST(BranchDiveTest, CombinationWithoutData) {
    const double score = SeededDive(0, 1.0, NoDataFigures(), DefaultBranchWeights());
    EXPECT_NEAR(score, -0.00745 * (1 + 0.01 * DiveDrawAfter(0)), 1e-15);
    EXPECT_GE(score, -0.0075245);
    EXPECT_LE(score, -0.00745);
}

TEST(BranchDiveTest, DistanceTermsByMode) {
    BranchWeights w = DefaultBranchWeights();
    w[33] = 0;  // mode 0 then adds nothing
    const DiveScoreInput in = NoDataFigures();
    const double factor = 1 + 0.01 * DiveDrawAfter(0);
    const double base = SeededDive(0, 0.25, in, w);
    EXPECT_NEAR((SeededDive(2, 0.25, in, w) - base) / factor, 2.0, 1e-12);
    EXPECT_NEAR((SeededDive(1, 0.25, in, w) - base) / factor, 1 - 1 / 0.85, 1e-12);
    EXPECT_NEAR((SeededDive(1, 0.25, in, w) - base) / factor, -0.1765, 1e-4);
}

TEST(BranchDiveTest, ZeroWidthAndZeroMeanScoreLeaveTheirTermsOut) {
    const BranchWeights& w = DefaultBranchWeights();
    DiveScoreInput in = NoDataFigures();
    const double base = SeededDive(0, 1.0, in, w);
    const double factor = 1 + 0.01 * DiveDrawAfter(0);
    in.width = 0;
    EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor, -0.0001 * 0.5, 1e-15);
    in = NoDataFigures();
    in.meanFracScore = 0;
    EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor, -0.005 * 0.5, 1e-15);
}

// A term whose side average is too small to divide by is left out, whatever its figure: an
// inference figure over a zero average adds nothing, and the infeasible-rate term (w[12] r(1),
// subtracted at the base) no longer is.
TEST(BranchDiveTest, TinyAveragesLeaveTheirTermsOut) {
    const BranchWeights& w = DefaultBranchWeights();
    const double base = SeededDive(0, 1.0, NoDataFigures(), w);
    const double factor = 1 + 0.01 * DiveDrawAfter(0);
    DiveScoreInput in = NoDataFigures();
    in.inf[0] = 5;
    in.infAvg[0] = 1e-11;
    EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor, 0.0, 1e-15);
    in = NoDataFigures();
    in.logAvg[1] = 0;
    EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor, 0.2 * 0.5, 1e-15);
}

// Each figure moves the score by its own weighted term alone, over its own average: a figure
// read into another's term, or weighted by another's weight, shows here. Inference terms add
// w r(v / avg), branch-log terms subtract it, the gain term subtracts w[26] r(g / avgGain) and the
// change term adds w[27] r(FracChangeRatio(h, avgChange)); the base figures are NoDataFigures.
TEST(BranchDiveTest, EachFigureEntersItsOwnTerm) {
    BranchWeights w = DefaultBranchWeights();
    // Weights apart from each other, so that a mix-up cannot cancel.
    const int weighted[10] = {21, 22, 23, 7, 28, 12, 30, 31, 26, 27};
    for (int k = 0; k < 10; ++k) w[weighted[k]] = 0.01 * (k + 1);
    const double base = SeededDive(0, 1.0, NoDataFigures(), w);
    const double factor = 1 + 0.01 * DiveDrawAfter(0);
    const auto r = SaturatingRatio;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        DiveScoreInput in = NoDataFigures();
        in.inf[i] = 2.0 + i;
        in.infAvg[i] = 0.5 + i;
        EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor, w[weighted[i]] * r((2.0 + i) / (0.5 + i)),
                    1e-14);
        in = NoDataFigures();
        in.log[i] = 3.0 + i;
        in.logAvg[i] = 2.0;
        EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor,
                    -w[weighted[4 + i]] * (r((3.0 + i) / 2.0) - r(1)), 1e-14);
    }
    DiveScoreInput in = NoDataFigures();
    in.gain = 3;
    in.avgGain = 2;
    EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor, -w[26] * (r(1.5) - r(1)), 1e-14);
    in = NoDataFigures();
    in.change = -2;  // h < 0 < k: (k - h) / k = 3
    EXPECT_NEAR((SeededDive(0, 1.0, in, w) - base) / factor, w[27] * (r(3) - r(1)), 1e-14);
}

// Variable 0 continuous, variable 1 binary; no statistics anywhere. Two rows x0 >= 0.5 bound
// variable 0 from below; at the node-LP activity 0 neither is tight.
struct DiveWorker : public BranchWorkerData {
    DiveWorker()
        : BranchWorkerData({{TvoBndLo, 0.5, 0, 0}, {TvoBndLo, 0.5, 0, 0}},
                           ColumnsWith(2, 0, {TvoVarTypeCont, TvoBndRa, 0, 1}), {{1, 0}, {1, 0}}, kDiveSeed) {
        fracVars.assign({2, 3});
        fracWidths.assign({1, 1, 1});
        fracScores.assign({1, 1, 1});
    }
};

TEST(BranchDiveTest, PlainFormsFromEmptyStatistics) {
    DiveWorker d;
    const double cont = d.branch->GetBranchScoreDown(0, 2.0, 1.0);
    EXPECT_NEAR(cont, -0.00745 * (1 + 0.01 * DiveDrawAfter(0)), 1e-15);
    EXPECT_EQ(DrawsMade(d.tools), 1);

    d.tools.SetSeed(kDiveSeed);
    const double binary = d.branch->GetBranchScoreUp(0, 3.9, 1.0);  // index truncated to 3
    EXPECT_NEAR(binary, 1.2 * -0.00745 * (1 + 0.01 * DiveDrawAfter(0)), 1e-15);
}

TEST(BranchDiveTest, PlainListGivesTheScoresOfOneByOneCalls) {
    // Index 2 (continuous) with statistics on both sides, index 3 (binary) with some only, row 0
    // with a pseudo-cost weight too small to count but a branching history on one side, row 1
    // with nothing: the list form must read each index's own figures, never those of the index
    // before it, and score an index without figures as one.
    DiveWorker d;
    d.pseudoCost.UpdatePseudoCostDownI(2, 3.0, 0.5, 1, false, 1.0);
    d.pseudoCost.UpdatePseudoCostUpI(2, 0.25, 2.0, 1, false, 1.0);
    d.pseudoCost.UpdatePseudoCostUpI(3, 7.0, 1.0, 2, false, 2.0);
    d.pseudoCost.UpdatePseudoCostDownI(0, 5.0, 3.0, 3, false, 0.5);
    d.worker.GetInference().UpdateInferenceDownI(2, 1, 4, 2, 1, 1, 1.0);
    d.worker.GetInference().UpdateInferenceUpI(3, 2, 6, 0, 3, 2, 1.0);
    d.worker.GetBranchLog().UpdateBranchLogDownI(2, 1, 1, 0, 1, 9, 1.0);
    d.worker.GetBranchLog().UpdateBranchLogUpI(0, 1, 0, 1, 0, 4, 1.0);
    const int items[6] = {2, 3, 0, 1, 3, 2};
    std::vector<double> single;
    d.tools.SetSeed(kDiveSeed);
    for (int j : items) {
        single.push_back(d.branch->GetBranchScoreDown(0, j, 0.5));
        single.push_back(d.branch->GetBranchScoreUp(0, j, 0.5));
    }
    double down[6];
    double up[6];
    // An even list, and an odd one whose last index takes its draws alone.
    for (int n : {5, 6}) {
        d.tools.SetSeed(kDiveSeed);
        d.branch->GetBranchScoresPlain(0, n, items, 0.5, down, up);
        EXPECT_EQ(DrawsMade(d.tools), 2 * n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(single[2 * k], down[k]) << n << " indices, index " << items[k];
            EXPECT_EQ(single[2 * k + 1], up[k]) << n << " indices, index " << items[k];
        }
    }
    EXPECT_NE(down[0], down[1]);
    EXPECT_NE(up[0], up[1]);
}

TEST(BranchDiveTest, PlainListFollowsEveryChangeBetweenItsCalls) {
    // The list form keeps its set-up from one call to the next: after each change below (none,
    // a record on either side of each statistic, another distance or mode) a call must still give
    // the scores of one-by-one calls, which set up afresh every time.
    DiveWorker d;
    d.pseudoCost.UpdatePseudoCostDownI(2, 3.0, 0.5, 1, false, 1.0);
    d.worker.GetInference().UpdateInferenceUpI(3, 2, 6, 0, 3, 2, 1.0);
    d.worker.GetBranchLog().UpdateBranchLogDownI(2, 1, 1, 0, 1, 9, 1.0);
    struct Case {
        const char* name;
        std::function<void()> change;
        int mode;
        double dist;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0, 0.5},
        {"pseudo-cost down", [&] { d.pseudoCost.UpdatePseudoCostDownI(0, 2.0, 1.5, 4, false, 1.0); }, 0, 0.5},
        {"pseudo-cost up", [&] { d.pseudoCost.UpdatePseudoCostUpI(3, 0.5, 0.25, 5, false, 1.0); }, 0, 0.5},
        {"inference down", [&] { d.worker.GetInference().UpdateInferenceDownI(1, 3, 1, 2, 0, 1, 1.0); }, 0,
         0.5},
        {"inference up", [&] { d.worker.GetInference().UpdateInferenceUpI(3, 1, 2, 1, 1, 1, 1.0); }, 0, 0.5},
        {"branch log down", [&] { d.worker.GetBranchLog().UpdateBranchLogDownI(3, 1, 0, 1, 1, 3, 1.0); }, 0,
         0.5},
        {"branch log up", [&] { d.worker.GetBranchLog().UpdateBranchLogUpI(2, 1, 1, 1, 0, 7, 1.0); }, 0, 0.5},
        {"distance", [] {}, 0, 0.25},
        {"mode", [] {}, 2, 0.25},
    };
    const int items[4] = {2, 3, 0, 1};
    for (const Case& c : cases) {
        c.change();
        std::vector<double> single;
        d.tools.SetSeed(kDiveSeed);
        for (int j : items) {
            single.push_back(d.branch->GetBranchScoreDown(c.mode, j, c.dist));
            single.push_back(d.branch->GetBranchScoreUp(c.mode, j, c.dist));
        }
        double down[4];
        double up[4];
        d.tools.SetSeed(kDiveSeed);
        d.branch->GetBranchScoresPlain(c.mode, 4, items, c.dist, down, up);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(single[2 * k], down[k]) << c.name << ", index " << items[k];
            EXPECT_EQ(single[2 * k + 1], up[k]) << c.name << ", index " << items[k];
        }
    }
}

TEST(BranchDiveTest, DrawsOfEachFormAndWeightsRestored) {
    DiveWorker d;
    struct Form {
        const char* name;
        double (Branch::*full)(int, double, double, double, double);
        int draws;
    } forms[] = {{"down", &Branch::GetBranchScoreDownDive, 33},
                 {"up", &Branch::GetBranchScoreUpDive, 33},
                 {"down inf", &Branch::GetBranchScoreDownDiveInf, 27},
                 {"up inf", &Branch::GetBranchScoreUpDiveInf, 27}};
    for (const Form& f : forms) {
        d.tools.SetSeed(kDiveSeed);
        const double score = ((*d.branch).*f.full)(0, 3, 0.5, 1.0, 1.0);
        EXPECT_FALSE(std::isnan(score)) << f.name;
        EXPECT_EQ(DrawsMade(d.tools), f.draws) << f.name;
        EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights()) << f.name;
    }
    d.tools.SetSeed(kDiveSeed);
    d.branch->GetBranchScoreDown(0, 2, 1.0);
    EXPECT_EQ(DrawsMade(d.tools), 1);
}

TEST(BranchDiveTest, FullAndInfeasibilityFormsDifferOnlyInTheirDraws) {
    // Weights 8 to 10 do not enter the dive score: with the same draws for the weights that do,
    // both forms agree closely (the jitter moves a weight by at most 1%).
    DiveWorker d;
    const double full = d.branch->GetBranchScoreDownDive(0, 3, 0.5, 1.0, 1.0);
    const double inf = d.branch->GetBranchScoreDownDiveInf(0, 3, 0.5, 1.0, 1.0);
    EXPECT_NEAR(full, inf, 0.03 * std::fabs(full) + 1e-3);
}

TEST(BranchDiveTest, NotANumberIsAnInternalErrorAndTheWeightsComeBack) {
    DiveWorker d;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(test::ExcCodeOf([&] { d.branch->GetBranchScoreDownDive(0, 2, nan, 1.0, 1.0); }), TvoRetPosBug);
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
    EXPECT_EQ(test::ExcCodeOf([&] { d.branch->GetBranchScoreUpDiveInf(0, 2, nan, 1.0, 1.0); }), TvoRetPosBug);
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
    // A fractional list without its appended means is refused the same way.
    d.fracWidths.clear();
    EXPECT_EQ(test::ExcCodeOf([&] { d.branch->GetBranchScoreDownDive(0, 2, 0.5, 1.0, 1.0); }), TvoRetPosBug);
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
    // The plain forms hand the NaN back.
    EXPECT_TRUE(std::isnan(d.branch->GetBranchScoreDown(0, 2, nan)));
}

TEST(BranchDiveTest, NodeFiguresEnterTheFullForms) {
    DiveWorker d;
    d.tools.SetSeed(kDiveSeed);
    const double base = d.branch->GetBranchScoreDownDive(0, 2, 1.0, 1.0, 1.0);
    // Both rows tight at x0 = 0.5 block its decrease: tight-row score 2 (one entry each) against
    // the norm 1 lowers the score.
    d.X()[0] = 0.5;
    d.Activities()[0] = 0.5;
    d.Activities()[1] = 0.5;
    ASSERT_EQ(d.worker.GetTightRowScoreDown(2), 2.0);
    d.tools.SetSeed(kDiveSeed);
    const double tight = d.branch->GetBranchScoreDownDive(0, 2, 1.0, 1.0, 1.0);
    const double factor = 1 + 0.01 * DiveDrawAfter(32);
    EXPECT_NEAR((tight - base) / factor, -0.5 * (2.0 / 3.0), 1e-12);
}

}  // namespace
}  // namespace tvo

// Node scores: the five scores of a new node under the queue's rule, from the data of the worker
// that processed its parent (fractional list, root and node LP values, pseudo-costs, local bounds).
// The worker's member arrays are reused so that scoring allocates nothing once they have grown.
#include <algorithm>
#include <cmath>

#include "mip/pseudocost.h"
#include "nodeselect/nodequeue.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Turns the creator's fractional variables and pseudo-costs into an estimate of the bound increase
// still to come, and adds it to the node's LP bound. CalcNodeScore dispatches on the rule; the
// hybrid formula serves all of them except pseudo-cost. Each formula first calls ScoreCommon,
// which fills arrays owned by the creator, then reads them by the same position k. Those arrays
// hold one node's data at a time, so scorings with the same creator must not overlap. With no
// fractional variable all five scores stay 0. Lower scores stand nearer the front of the queue's
// orders.
void ZeroScores(double& s1, double& s2, double& s3, double& s4, double& s5) {
    s1 = s2 = s3 = s4 = s5 = 0.0;
}

// A node whose branching direction agrees with the direction the root LP value points to gets a
// slightly smaller first score.
double AgreementAdjusted(double s1) {
    // Moves the score one millionth of the way towards 1: 101 becomes 100.9999, while 1 stays 1.
    return 0.999999 * s1 + 1e-6;
}

}  // namespace

void NodeQueue::CalcNodeScore(TreeWorker& creator, Node& node, double& score1, double& score2, double& score3,
                              double& score4, double& score5) {
    ZeroScores(score1, score2, score3, score4, score5);
    switch (GetSelectRule()) {
        case TvoMipNodeAuto:
        case TvoMipNodeHybrid:
        // The adaptive rule needs these scores too: when its tree walk finds no leaf,
        // SelectFromQueue takes the front of a score order.
        case TvoMipNodeAdaptive:
            ScoreHybrid(creator, node, score1, score2, score3, score4, score5);
            break;
        case TvoMipNodeBestFirst:
            ScoreBestFirst(creator, node, score1, score2, score3, score4, score5);
            break;
        case TvoMipNodeDepthFirst:
            ScoreDepthFirst(creator, node, score1, score2, score3, score4, score5);
            break;
        case TvoMipNodePseudoCost:
            ScorePseudoCost(creator, node, score1, score2, score3, score4, score5);
            break;
        default:
            TVO_THROW(TvoRetPosBug);
    }
}

void NodeQueue::ScoreDepthFirst(TreeWorker& creator, Node& node, double& score1, double& score2,
                                double& score3, double& score4, double& score5) {
    ScoreHybrid(creator, node, score1, score2, score3, score4, score5);
}

void NodeQueue::ScoreBestFirst(TreeWorker& creator, Node& node, double& score1, double& score2,
                               double& score3, double& score4, double& score5) {
    ScoreHybrid(creator, node, score1, score2, score3, score4, score5);
    // The first score becomes the plain bound plus estimate, while the second takes the version
    // with the small count, depth and direction terms.
    std::swap(score1, score2);
}

// Lists the creator's fractional variables (n of them), fills the score index array and the down
// and up halves of the pseudo-cost value array (and of the count array withCounts), and tells
// whether the node's branching agrees with the root LP (not used at the root).
void NodeQueue::ScoreCommon(TreeWorker& creator, Node& node, bool withCounts, int& n, bool& agree) {
    const int m = creator.GetNumCons();
    const double tolprim = creator.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
    double sum = 0.0;
    TvoVector<int>& fracVars = creator.GetFracVars();
    // This call also fills the fraction array that the score formulas read after ScoreCommon
    // returns.
    creator.GetFracList(fracVars, creator.GetFracBasisPos(), creator.GetFracValues(), creator.GetFracWidths(),
                        creator.GetFracScores(), sum, true);
    agree = false;
    if (!node.IsRoot()) {
        const int b = node.GetBranchVar();
        const Sol<double>& root = creator.GetSolRootLp();
        const double r = b < m ? root.GetXs()[b] : root.GetXx()[b - m];
        // True means the root LP value points down. With a root value of 2.7, a branching value of
        // 2.4 gives true, so the down child is the one that agrees; callers compare this flag with
        // IsDownBranch.
        agree = node.GetBranchVarX() <= r + tolprim;
    }
    n = static_cast<int>(fracVars.size());
    // The score arrays still hold an earlier node's data here, so callers must test n before
    // reading them.
    if (n <= 0) return;

    TvoVector<int>& idx = creator.GetScoreVars();
    idx.resize(n);
    std::copy(fracVars.begin(), fracVars.begin() + n, idx.begin());
    TvoVector<double>& values = creator.GetScoreValues();
    // The down values fill the first n places and the up values the next n: with n = 3, variable k
    // = 1 has its down value at 1 and its up value at 4.
    values.resize(2 * static_cast<size_t>(n));
    long long* downCounts = nullptr;
    long long* upCounts = nullptr;
    // Without counts the count array is left as it was, so a caller passing false must not read
    // it.
    if (withCounts) {
        TvoVector<long long>& counts = creator.GetScoreCounts();
        counts.resize(2 * static_cast<size_t>(n));
        downCounts = counts.data();
        upCounts = counts.data() + n;
    }
    const PseudoCost& pc = creator.GetPseudoCost();
    pc.GetPseudoCostDownIdx(n, idx.data(), downCounts, nullptr, values.data(), nullptr, nullptr, 1);
    pc.GetPseudoCostUpIdx(n, idx.data(), upCounts, nullptr, values.data() + n, nullptr, nullptr, 1);
}

void NodeQueue::ScoreHybrid(TreeWorker& creator, Node& node, double& score1, double& score2, double& score3,
                            double& score4, double& score5) {
    ZeroScores(score1, score2, score3, score4, score5);
    int n = 0;
    bool agree = false;
    ScoreCommon(creator, node, true, n, agree);
    if (n <= 0) return;

    const int m = creator.GetNumCons();
    const PseudoCost& pc = creator.GetPseudoCost();
    const double avgdown = pc.GetAvgPseudoCostDown();
    const double avgup = pc.GetAvgPseudoCostUp();
    const TvoVector<int>& idx = creator.GetScoreVars();
    const TvoVector<double>& fractions = creator.GetFracValues();
    // These pointers must be taken after ScoreCommon, whose resize calls may move the arrays.
    const double* values = creator.GetScoreValues().data();
    const long long* counts = creator.GetScoreCounts().data();
    const RowColData& cons = creator.GetLocalCons();
    const RowColData& vars = creator.GetLocalVars();
    const Sol<double>& lp = creator.GetSolNodeLp();

    double est = 0.0;
    long long missing = 0;
    for (int k = 0; k < n; ++k) {
        const int j = idx[k];
        const double f = fractions[k];
        const bool isCons = j < m;
        const RowColData& data = isCons ? cons : vars;
        const int i = isCons ? j : j - m;
        const char type = data.GetTypes()[i];
        const char key = data.GetKeys()[i];
        const double lo = data.GetLos()[i];
        const double up = data.GetUps()[i];
        const double x = isCons ? lp.GetXs()[i] : lp.GetXx()[i];
        double pd = values[k];
        // A direction with no recorded count uses the average over variables instead. One variable
        // can add up to 2 to missing.
        if (counts[k] < 1) {
            pd = avgdown;
            ++missing;
        }
        double pu = values[n + k];
        if (counts[n + k] < 1) {
            pu = avgup;
            ++missing;
        }
        // Takes the cheaper way to an integer: f = 0.3 with costs 2 down and 1 up gives min(0.6,
        // 0.7) = 0.6. The weights below turn this into 0.48, 0.6 or 0.72.
        const double d = std::min(pd * f, pu * (1.0 - f));
        // A ranged variable at most one unit wide, such as an integer in [3, 4], counts like a
        // binary. The bounds are the creator's local ones, so narrowing in the tree can bring a
        // variable into this case.
        if (type == TvoVarTypeBin || (key == TvoBndRa && std::fabs(up - lo) < 1.5))
            est += 0.8 * d;
        else if (std::fabs(x) < 1.0)
            est += d;
        else
            est += 1.2 * d;
    }

    const double lpBound = node.GetLPBound();
    score2 = est + lpBound;
    score3 = lpBound;
    score4 = static_cast<double>(n);
    // The id is unique in the queue, so it settles ties in the other four scores in favour of the
    // lower id.
    score5 = static_cast<double>(node.GetId());
    score1 = score2;
    // A small charge per fractional variable, capped by a fifth of the bound's size: 40 variables
    // at bound 100 add 4e-5, and a bound of 0 adds nothing.
    score1 = std::min(0.2 * std::fabs(lpBound), 1e-6 * n) + score1;
    // Integer division leaves 0, 1 or 2, the last only when no variable has a count in either
    // direction: 7 missing among 4 variables gives 1.
    const long long q = missing / n;
    // Deeper nodes, and those with less known pseudo-costs, move slightly forward: depth 12 with q
    // = 1 subtracts 1.3e-5.
    score1 = static_cast<double>((0 - node.GetDepth()) - q) * 1e-6 + score1;
    if (!node.IsRoot() && node.IsDownBranch() == agree) score1 = AgreementAdjusted(score1);
}

void NodeQueue::ScorePseudoCost(TreeWorker& creator, Node& node, double& score1, double& score2,
                                double& score3, double& score4, double& score5) {
    ZeroScores(score1, score2, score3, score4, score5);
    int n = 0;
    bool agree = false;
    ScoreCommon(creator, node, false, n, agree);
    if (n <= 0) return;

    const TvoVector<double>& fractions = creator.GetFracValues();
    const double* values = creator.GetScoreValues().data();
    double est = 0.0;
    for (int k = 0; k < n; ++k) {
        const double f = fractions[k];
        // Takes the stored costs as they are, with no average for missing counts and no weight by
        // variable type, unlike the hybrid formula.
        est += std::min(values[k] * f, (1.0 - f) * values[n + k]);
    }
    const double lpBound = node.GetLPBound();
    score1 = lpBound + est;
    // The places differ from the hybrid ones: the bound is second and the fractional count third.
    // The last two scores stay 0 and settle no ties.
    score2 = lpBound;
    score3 = static_cast<double>(n);
    if (!node.IsRoot() && node.IsDownBranch() == agree) score1 = AgreementAdjusted(score1);
}

}  // namespace tvo

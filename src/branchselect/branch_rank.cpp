// Candidate ranking of a branching decision: the strong-branching limits of the call, the
// pre-pass over the candidates (blocked sides, tight-row scores, pseudo-cost maxima, branch
// weights), the scoring pass that sorts candidates into reliable and unreliable ones and keeps
// the best two, and the lists that strong branching evaluates.
#include <algorithm>
#include <cmath>

#include "branchselect/branchdecision.h"
#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// The statistic ids are plain ints; the cast does not check their range.
TreeWorkerStatItemInt IntItem(int item) {
    return static_cast<TreeWorkerStatItemInt>(item);
}

// False for a free or upper-only key, so callers do not use a lower value that has no meaning.
bool KeyHasLower(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}

bool KeyHasUpper(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

}  // namespace

// Must run before RankCandidates, which reads d.limits as well as nodeClock, rootLpIters and
// diving from d.stats. The rule, branchCall, numFrac and isRoot of d have to be set by then.
void Branch::ComputeLimits(BranchDecision& d) {
    StrongBranchStats& s = d.stats;
    s.rootLpIters = worker_->StatGetInt(IntItem(kStatIntRootLpIters), true);
    s.rootSbIters = worker_->StatGetInt(IntItem(kStatIntRootSbIters), true);
    s.nodeLpIters = worker_->StatGetInt(IntItem(kStatIntNodeLpIters), true);
    s.allLpIters = worker_->StatGetInt(IntItem(kStatIntAllLpIters), true);
    s.sbItersTotal = worker_->StatGetInt(IntItem(kStatIntSbItersTotal), true);
    s.nodeClock = worker_->StatGetInt(IntItem(kStatIntNodeClock), true);
    s.depthRef = worker_->StatGetInt(IntItem(kStatIntDepthRef), true);
    s.ageBase = worker_->StatGetInt(IntItem(kStatIntAgeBase), true);
    // Without a node the depth counts as 0.
    s.depth = d.node != nullptr ? d.node->GetDepth() : 0;
    s.isRoot = d.isRoot;
    s.diving = worker_->IsDiving();
    s.strongInit = worker_->GetIntParam().GetElem(TvoPrmIntMipStrongInit).Get(ParamCur);
    d.limits = ComputeStrongBranchLimits(d.rule, d.branchCall, d.numFrac, s);
}

// The statistics of candidate position p, from the since-node objects when diff is set.
void Branch::FillScoreInput(BranchDecision& d, int p, bool diff, CandidateScoreInput& in) {
    const std::size_t sp = static_cast<std::size_t>(p);
    // c is a combined index, so every lookup below splits on numCons: rows read the Xs values,
    // variables the Xx values at c - numCons.
    const int c = (*d.vars)[sp];
    const BranchStatsView& v = diff ? d.diff : d.full;
    const double x =
        c < d.numCons ? worker_->GetSolNodeLp().GetXs()[c] : worker_->GetSolNodeLp().GetXx()[c - d.numCons];
    const double xRoot =
        c < d.numCons ? worker_->GetSolRootLp().GetXs()[c] : worker_->GetSolRootLp().GetXx()[c - d.numCons];
    in.f = (*d.fractions)[sp];
    in.x = x;
    in.xRoot = xRoot;
    long long count = 0;
    long long strong = 0;
    long long stamp = 0;
    CandidateSide* sides[2] = {&in.down, &in.up};
    for (int s = 0; s < 2; ++s) {
        CandidateSide& side = *sides[s];
        if (s == 0) {
            // count, strong and stamp only satisfy the call signatures here; their values are not
            // used in this method.
            v.pc->GetPseudoCostDownI(c, &count, &strong, &side.meanGain, &side.meanChange, &stamp);
            v.inf->GetInferenceDownI(c, &count, &side.inf[0], &side.inf[1], &side.inf[2], &side.inf[3], 1);
            v.log->GetBranchLogDownI(c, &count, &side.log[0], &side.log[1], &side.log[2], &side.log[3], 1);
            // Peak and smooth figures come from the full statistics even when diff is set, because
            // the maxima they are paired with were also collected from the full ones.
            side.peak = d.full.pc->GetPeakPseudoCostDownI(c);
            side.smooth = d.full.pc->GetSmoothPseudoCostDownI(c);
            side.implA = d.implDownA[static_cast<std::size_t>(c)];
            side.implB = d.implDownB[static_cast<std::size_t>(c)];
            // Tight-row scores are stored by candidate position, unlike the implication arrays
            // above, which go by combined index.
            side.tight = tightRowScoreDown_[sp];
        } else {
            v.pc->GetPseudoCostUpI(c, &count, &strong, &side.meanGain, &side.meanChange, &stamp);
            v.inf->GetInferenceUpI(c, &count, &side.inf[0], &side.inf[1], &side.inf[2], &side.inf[3], 1);
            v.log->GetBranchLogUpI(c, &count, &side.log[0], &side.log[1], &side.log[2], &side.log[3], 1);
            side.peak = d.full.pc->GetPeakPseudoCostUpI(c);
            side.smooth = d.full.pc->GetSmoothPseudoCostUpI(c);
            side.implA = d.implUpA[static_cast<std::size_t>(c)];
            side.implB = d.implUpB[static_cast<std::size_t>(c)];
            side.tight = tightRowScoreUp_[sp];
        }
        side.avgGain = v.avg[s].gain;
        side.avgChange = v.avg[s].change;
        for (int k = 0; k < 4; ++k) {
            side.infAvg[k] = v.avg[s].inf[k];
            side.logAvg[k] = v.avg[s].log[k];
        }
        // These maxima and averages are complete only after the pre-pass of RankCandidates, so
        // calling this earlier would give the score a wrong scale.
        side.maxPeak = d.maxPeak[s];
        side.maxSmooth = d.maxSmooth[s];
        side.avgTight = d.avgTight[s];
    }
    in.implMeanA = d.implMeanA;
    in.implMeanB = d.implMeanB;
    const RowColData& local = c < d.numCons ? worker_->GetLocalCons() : worker_->GetLocalVars();
    const int li = c < d.numCons ? c : c - d.numCons;
    in.branchWeight = local.GetBranchWeights()[li];
    in.avgWeight = d.avgWeight;
    in.width = (*d.widths)[sp];
    // The last element of widths is read as the mean, behind the entries per position; scores
    // follows the same layout. Neither may be empty.
    in.meanWidth = d.widths->back();
    in.fracScore = (*d.scores)[sp];
    in.meanScore = d.scores->back();
    in.tolInt = d.tolInt;
}

// Two passes are needed because scoring one candidate uses maxima and averages over all of them.
// The candidate scores and both strong-branching lists are appended to and not cleared here, so
// they must be empty on entry.
void Branch::RankCandidates(BranchDecision& d) {
    const TvoVector<int>& vars = *d.vars;
    const int total = d.numCons + d.numVars;
    const StrongBranchLimits& lim = d.limits;

    // Pre-pass.
    BasisSelectRet intervalRet = static_cast<BasisSelectRet>(0);
    worker_->DoBoundIntervals(worker_->StatGetDb(static_cast<TreeWorkerStatItemDb>(kStatDbBoundIntervals)),
                              intervalRet, d.intervalVars);
    FillWhole(d.blocked, static_cast<std::size_t>(total), 0);
    // A value of -1 marks an index that is not a candidate; the scoring pass fills in the position
    // of each one that is.
    FillWhole(d.candPos, static_cast<std::size_t>(total), -1);
    tightRowScoreDown_.assign(static_cast<std::size_t>(d.numFrac), 0.0);
    tightRowScoreUp_.assign(static_cast<std::size_t>(d.numFrac), 0.0);
    const Sol<double>& sol = worker_->GetSolNodeLp();
    int nBoth = 0;
    int nDownOnly = 0;
    int nUpOnly = 0;
    double tightSum[2] = {0, 0};
    double weightSum = 0;
    for (int p = 0; p < d.numFrac; ++p) {
        const std::size_t sp = static_cast<std::size_t>(p);
        const int c = vars[sp];
        if (c >= d.numCons) {
            const int j = c - d.numCons;
            const double x = sol.GetXx()[j];
            const char key = d.intervalVars.GetKeys()[j];
            // Rounding down is blocked if it would leave the computed interval: with x = 2.4 and a
            // lower end of 2.3, the value 2 is out of reach. Adding tolInt makes an x just below
            // an integer round to that integer.
            const bool downBlocked =
                KeyHasLower(key) && d.intervalVars.GetLos()[j] - d.tolFeas > std::floor(x + d.tolInt);
            // The mirror case: x = 2.4 with an upper end of 2.7 cannot go up to 3.
            const bool upBlocked =
                KeyHasUpper(key) && d.intervalVars.GetUps()[j] + d.tolFeas < std::ceil(x - d.tolInt);
            // Counts blocked sides, 0 to 2. Rows keep 0, as they skip this block.
            d.blocked[static_cast<std::size_t>(c)] += (downBlocked ? 1 : 0) + (upBlocked ? 1 : 0);
            if (downBlocked && upBlocked)
                ++nBoth;
            else if (downBlocked)
                ++nDownOnly;
            else if (upBlocked)
                ++nUpOnly;
        }
        tightRowScoreDown_[sp] = worker_->GetTightRowScoreDown(c);
        tightRowScoreUp_[sp] = worker_->GetTightRowScoreUp(c);
        tightSum[0] += tightRowScoreDown_[sp];
        tightSum[1] += tightRowScoreUp_[sp];
        d.maxPeak[0] = std::max(d.maxPeak[0], d.full.pc->GetPeakPseudoCostDownI(c));
        d.maxPeak[1] = std::max(d.maxPeak[1], d.full.pc->GetPeakPseudoCostUpI(c));
        d.maxSmooth[0] = std::max(d.maxSmooth[0], d.full.pc->GetSmoothPseudoCostDownI(c));
        d.maxSmooth[1] = std::max(d.maxSmooth[1], d.full.pc->GetSmoothPseudoCostUpI(c));
        // Drops any position left from an earlier decision, so the candidate starts without one.
        sbPos_.ChangeIdx(c, -1);
        weightSum += c < d.numCons ? worker_->GetLocalCons().GetBranchWeights()[c]
                                   : worker_->GetLocalVars().GetBranchWeights()[c - d.numCons];
    }
    // At least 1, so an empty candidate list does not divide by zero.
    const double fracDiv = std::max(1, d.numFrac);
    d.avgTight[0] = tightSum[0] / fracDiv;
    d.avgTight[1] = tightSum[1] / fracDiv;
    // The divisor is one more than the number of candidates and the result is at least 1: a weight
    // sum of 9 over two candidates gives 3, a sum of 1 gives 1.
    d.avgWeight = std::max(1.0, weightSum / (d.numFrac + 1.0));
    // Sets how many blocked sides a candidate needs for the ordinary strong-branching tests. One
    // doubly blocked candidate raises it to 2. Otherwise it is 1 if enough candidates have one
    // blocked side: with sbCands = 10 the mark is 6, so seven are needed. In the remaining case it
    // is 0 and no candidate is held back.
    if (nBoth > 0)
        d.minBlocked = 2;
    else
        d.minBlocked = nDownOnly + nUpOnly > std::max(2, static_cast<int>(0.6 * lim.sbCands)) ? 1 : 0;

    // Scoring pass.
    const long long clock = d.stats.nodeClock;
    for (int p = 0; p < d.numFrac; ++p) {
        const std::size_t sp = static_cast<std::size_t>(p);
        const int c = vars[sp];
        const int blocked = d.blocked[static_cast<std::size_t>(c)];
        long long count = 0;
        long long strongDown = 0;
        long long strongUp = 0;
        long long stampDown = 0;
        long long stampUp = 0;
        double gain = 0;
        double change = 0;
        d.full.pc->GetPseudoCostDownI(c, &count, &strongDown, &gain, &change, &stampDown);
        d.full.pc->GetPseudoCostUpI(c, &count, &strongUp, &gain, &change, &stampUp);
        // The side with fewer strong evaluations decides, so 5 down and 0 up counts as 0.
        const long long strongMin = std::min(strongDown, strongUp);
        // Measured from the more recent of the two stamps, so an update on either side makes the
        // candidate younger.
        const long long age = clock - std::max(stampDown, stampUp);
        bool needsSB = false;
        bool noData = false;
        bool useDiff = false;
        // A candidate blocked on both sides gets in however many strong evaluations it has.
        if ((strongMin < lim.relThreshold && blocked >= d.minBlocked) || blocked > 1) {
            long long diffStrongDown = 0;
            long long diffStrongUp = 0;
            long long diffStamp = 0;
            d.diff.pc->GetPseudoCostDownI(c, &count, &diffStrongDown, &gain, &change, &diffStamp);
            d.diff.pc->GetPseudoCostUpI(c, &count, &diffStrongUp, &gain, &change, &diffStamp);
            // Nothing was strong-branched since the node, so the full statistics must decide. With
            // fewer than two evaluations on the weaker side the candidate is listed at once, with
            // two or more only when its data has reached staleAge. noData means that at least one
            // side has none.
            if (diffStrongDown == 0 && diffStrongUp == 0) {
                noData = strongMin == 0;
                if (strongMin >= 2)
                    needsSB = age >= lim.staleAge;
                else
                    needsSB = true;
            } else {
                // Fresh evaluations exist, so the score is built from the since-node statistics
                // and needsSB stays false.
                useDiff = true;
            }
        } else {
            // Candidates with enough data are listed again only once that data is older than
            // reEvalAge.
            needsSB = strongMin >= 2 && blocked >= d.minBlocked && static_cast<double>(age) > lim.reEvalAge;
        }

        CandidateScoreInput in;
        FillScoreInput(d, p, useDiff, in);
        // Blocked sides raise the score by a factor of 1, 2 or 3.
        double score = GetBranchScore(in) * (blocked + 1);
        // A NaN compares false with everything, which would upset the choice of the best two and
        // break the ordering std::sort requires in GetCandidateScores.
        if (std::isnan(score)) TVO_THROW(TvoRetPosBug);
        const char type = c < d.numCons ? worker_->GetLocalCons().GetTypes()[c]
                                        : worker_->GetLocalVars().GetTypes()[c - d.numCons];
        // Applied after the blocked factor: a raw score of 10 with one blocked side becomes 20,
        // and 24 for a binary.
        if (type == TvoVarTypeBin) score *= 1.2;

        // Stores the position p, not the index c; GetCandidateScores maps it back through the
        // candidate list.
        candScores_.push_back(IdxPair<double>{p, score});
        d.candPos[static_cast<std::size_t>(c)] = p;
        if (needsSB) {
            if (noData)
                sbListNoData_.push_back(IdxPair<double>{p, score});
            else
                sbListUnreliable_.push_back(IdxPair<double>{p, score});
        }

        // Among tied scores the value whose ceiling is closer to zero wins: x = 0.3 gives 1 and
        // beats x = 4.2, which gives 5.
        const double tie = std::fabs(std::ceil(in.x));
        const bool better =
            score > d.best.score || (BranchScoresTie(score, d.best.score) && tie < d.best.tie);
        if (better) {
            // The old best moves down before it is overwritten, but only if it beats the current
            // second. A win on the tie rule can come with a slightly lower score, so this is not a
            // given.
            if (d.best.score > d.second.score) d.second = d.best;
            d.best = BranchCandidate();
            d.best.score = score;
            d.best.index = c;
            d.best.pos = p;
            d.best.needsSB = needsSB;
            d.best.tie = tie;
        } else if (score > d.second.score) {
            // tie is not set here because only the tie of the best candidate is ever compared.
            d.second = BranchCandidate();
            d.second.score = score;
            d.second.index = c;
            d.second.pos = p;
            d.second.needsSB = needsSB;
        }
    }

    // Counted before the best two may join below, so those additions do not affect the budget.
    const long long listed = static_cast<long long>(sbListNoData_.size() + sbListUnreliable_.size());
    d.sbNodeBudget = StrongBranchNodeBudget(d.limits, d.stats.rootLpIters, listed);

    // The lists to strong-branch; the best two join them when reliable but rarely evaluated.
    if (d.limits.sbCands > 0 && d.numFrac > 1 &&
        (!sbListNoData_.empty() || !sbListUnreliable_.empty() || !d.stats.diving)) {
        for (const BranchCandidate* cand : {&d.best, &d.second}) {
            // A negative index is a slot that was never filled, as when just one candidate was
            // scored. One that needs strong branching is already in a list and must not be entered
            // twice.
            if (cand->index < 0 || cand->needsSB) continue;
            // With relThreshold = 4, a candidate joins while its count is below 8. The 2LL makes
            // the product 64-bit.
            if (sbCount_[static_cast<std::size_t>(cand->index)] < 2LL * lim.relThreshold)
                sbListNoData_.push_back(IdxPair<double>{cand->pos, cand->score});
        }
        // Leaves room for a comparison of two candidates. The budget above was still computed with
        // the limit of 1.
        if (d.limits.sbCands == 1) d.limits.sbCands = 2;
    }
}

}  // namespace tvo

// The diving scores: how attractive rounding one index down or up is, from the worker's full
// statistics and its node's fractional list. The full and infeasibility forms jitter the weights
// for the length of the call; the plain forms serve the node-LP weighting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "branchselect/branch.h"
#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// The jitter order of the infeasibility forms, which zero 8, 9 and 10 instead of jittering them.
const int kInfJitter[13] = {4, 5, 6, 7, 11, 12, 13, 14, 16, 15, 17, 18, 19};

// The floors every dive score puts under the side averages it divides by.
void FloorDiveAverages(DiveScoreInput& in) {
    in.avgGain = std::max(0.08, in.avgGain);
    for (int k = 0; k < 4; ++k) {
        in.infAvg[k] = std::max(0.1, in.infAvg[k]);
        in.logAvg[k] = std::max(0.1, in.logAvg[k]);
    }
}

// The figures of index j on one side: pseudo-cost gain and change, inference, branching history.
void ReadDiveFigures(const PseudoCost& pc, const Inference& inf, const BranchLog& log, bool up, int j,
                     DiveScoreInput& in) {
    long long count = 0;
    long long strong = 0;
    long long stamp = 0;
    if (up) {
        pc.GetPseudoCostUpI(j, &count, &strong, &in.gain, &in.change, &stamp);
        inf.GetInferenceUpI(j, &count, &in.inf[0], &in.inf[1], &in.inf[2], &in.inf[3], 1);
        log.GetBranchLogUpI(j, &count, &in.log[0], &in.log[1], &in.log[2], &in.log[3], 1);
    } else {
        pc.GetPseudoCostDownI(j, &count, &strong, &in.gain, &in.change, &stamp);
        inf.GetInferenceDownI(j, &count, &in.inf[0], &in.inf[1], &in.inf[2], &in.inf[3], 1);
        log.GetBranchLogDownI(j, &count, &in.log[0], &in.log[1], &in.log[2], &in.log[3], 1);
    }
}

}  // namespace

double Branch::DiveScore(bool up, DiveForm form, int mode, double index, double dist, double width,
                         double fracScore) {
    TVO_TRY {
        const int j = static_cast<int>(index);
        Tools::Generator& gen = tools_->GetGenerator();
        std::optional<WeightsRestorer> restorer;
        if (form == DiveFull) {
            restorer.emplace(weights_);
            JitterBranchWeights(weights_, kBranchJitterOrder, kBranchJitterCount, gen);
        } else if (form == DiveInfeasible) {
            restorer.emplace(weights_);
            weights_[8] = weights_[9] = weights_[10] = 0.0;
            JitterBranchWeights(weights_, kInfJitter, 13, gen);
        }

        DiveScoreInput in;
        ReadDiveFigures(worker_->GetPseudoCost(), worker_->GetInference(), worker_->GetBranchLog(), up, j,
                        in);
        ReadDiveAverages(up, in);
        if (form != DivePlain) {
            // The list's means are its last elements; a list without them is the worker's fault.
            const TvoVector<double>& widths = worker_->GetFracWidths();
            const TvoVector<double>& fracScores = worker_->GetFracScores();
            if (widths.empty() || fracScores.empty()) TVO_THROW(TvoRetPosBug);
            in.width = width;
            in.meanWidth = widths.back();
            in.fracScore = fracScore;
            in.meanFracScore = fracScores.back();
            in.tight = up ? worker_->GetTightRowScoreUp(j) : worker_->GetTightRowScoreDown(j);
            in.tightNorm = up ? tightRowNormUp_ : tightRowNormDown_;
        }

        const double score = CalcDiveScore(mode, dist, in, weights_, gen);
        if (form != DivePlain && std::isnan(score)) TVO_THROW(TvoRetPosBug);
        return score * TypeFactor(j);
    }
    TVO_CATCH
}

void Branch::ReadDiveAverages(bool up, DiveScoreInput& in) const {
    const PseudoCost& pc = worker_->GetPseudoCost();
    const Inference& inf = worker_->GetInference();
    const BranchLog& log = worker_->GetBranchLog();
    if (up) {
        in.avgGain = pc.GetAvgPseudoCostUp();
        in.avgChange = pc.GetAvgFracChangeUp();
        inf.GetAvgInferenceUp(&in.infAvg[0], &in.infAvg[1], &in.infAvg[2], &in.infAvg[3]);
        log.GetAvgBranchLogUp(&in.logAvg[0], &in.logAvg[1], &in.logAvg[2], &in.logAvg[3]);
    } else {
        in.avgGain = pc.GetAvgPseudoCostDown();
        in.avgChange = pc.GetAvgFracChangeDown();
        inf.GetAvgInferenceDown(&in.infAvg[0], &in.infAvg[1], &in.infAvg[2], &in.infAvg[3]);
        log.GetAvgBranchLogDown(&in.logAvg[0], &in.logAvg[1], &in.logAvg[2], &in.logAvg[3]);
    }
    FloorDiveAverages(in);
}

Branch::TypeFactors::TypeFactors(TreeWorker& worker)
    : numCons_(worker.GetNumCons()),
      consTypes_(worker.GetLocalCons().GetTypes()),
      varsTypes_(worker.GetLocalVars().GetTypes()) {}

double Branch::TypeFactor(int j) const {
    return TypeFactors(*worker_)(j);
}

double Branch::GetBranchScoreDownDive(int mode, double index, double dist, double width, double fracScore) {
    return DiveScore(false, DiveFull, mode, index, dist, width, fracScore);
}

double Branch::GetBranchScoreUpDive(int mode, double index, double dist, double width, double fracScore) {
    return DiveScore(true, DiveFull, mode, index, dist, width, fracScore);
}

double Branch::GetBranchScoreDownDiveInf(int mode, double index, double dist, double width,
                                         double fracScore) {
    return DiveScore(false, DiveInfeasible, mode, index, dist, width, fracScore);
}

double Branch::GetBranchScoreUpDiveInf(int mode, double index, double dist, double width, double fracScore) {
    return DiveScore(true, DiveInfeasible, mode, index, dist, width, fracScore);
}

double Branch::GetBranchScoreDown(int mode, double index, double dist) {
    return DiveScore(false, DivePlain, mode, index, dist, 1.0, 1.0);
}

double Branch::GetBranchScoreUp(int mode, double index, double dist) {
    return DiveScore(true, DivePlain, mode, index, dist, 1.0, 1.0);
}

void Branch::GetBranchScoresPlain(int mode, int n, const int* items, double dist, double* down, double* up) {
    TVO_TRY {
        // The readers give what ReadDiveFigures reads, with each side's fallback worked out once.
        const PseudoCost& pc = worker_->GetPseudoCost();
        const Inference& inf = worker_->GetInference();
        const BranchLog& log = worker_->GetBranchLog();
        const PseudoCost::MeanReader pcDown = pc.Means(StatsDown);
        const PseudoCost::MeanReader pcUp = pc.Means(StatsUp);
        const SmoothedStats::FigureReader infDown = inf.Figures(StatsDown, 1);
        const SmoothedStats::FigureReader infUp = inf.Figures(StatsUp, 1);
        const SmoothedStats::FigureReader logDown = log.Figures(StatsDown);
        const SmoothedStats::FigureReader logUp = log.Figures(StatsUp);
        // Nothing a score reads changes between the indices, so the averages hold for the list;
        // the readers hold the very side averages ReadDiveAverages would ask the objects for.
        auto averagesOf = [](const PseudoCost::MeanReader& pcs, const SmoothedStats::FigureReader& infs,
                             const SmoothedStats::FigureReader& logs) {
            DiveScoreInput in;
            pcs.ReadAverages(in.avgGain, in.avgChange);
            infs.ReadAverages(in.infAvg);
            logs.ReadAverages(in.logAvg);
            FloorDiveAverages(in);
            return in;
        };
        const DiveScoreInput downIn = averagesOf(pcDown, infDown, logDown);
        const DiveScoreInput upIn = averagesOf(pcUp, infUp, logUp);
        // Most indices have no statistics on a side: they all read the same figures, so they
        // share one unjittered score, worked out once.
        auto defaultInput = [](DiveScoreInput in, const PseudoCost::MeanReader& pcs,
                               const SmoothedStats::FigureReader& infs,
                               const SmoothedStats::FigureReader& logs) {
            pcs.ReadAverages(in.gain, in.change);
            infs.ReadDefault(in.inf);
            logs.ReadDefault(in.log);
            return in;
        };
        const DiveScoreInput downDefaultIn = defaultInput(downIn, pcDown, infDown, logDown);
        const DiveScoreInput upDefaultIn = defaultInput(upIn, pcUp, infUp, logUp);
        // The scorers and default scores are functions of these inputs alone (the default inputs
        // hold the averages the scorers read): equal inputs give the kept ones bit for bit.
        auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
        PlainScoreSetup& kept = plainSetup_;
        if (!(kept.valid && kept.mode == mode && same(kept.dist, dist) && same(kept.weights, weights_) &&
              same(kept.downDefaultIn, downDefaultIn) && same(kept.upDefaultIn, upDefaultIn))) {
            kept.valid = false;
            kept.mode = mode;
            kept.dist = dist;
            kept.weights = weights_;
            kept.downDefaultIn = downDefaultIn;
            kept.upDefaultIn = upDefaultIn;
            kept.downScorer.emplace(mode, dist, downIn, weights_);
            kept.upScorer.emplace(mode, dist, upIn, weights_);
            kept.downDefault = kept.downScorer->Unjittered(downDefaultIn);
            kept.upDefault = kept.upScorer->Unjittered(upDefaultIn);
            kept.valid = true;
        }
        const DiveScorer& downScorer = *kept.downScorer;
        const DiveScorer& upScorer = *kept.upScorer;
        const double downDefault = kept.downDefault;
        const double upDefault = kept.upDefault;
        // Inline, always, with the scorer's arithmetic: as calls of their own, the readers' tables
        // and the index's figures went through the stack at every index. The figures go to the
        // scorer from where they lie.
        auto unjittered = [](int j, const DiveScorer& scorer, double byDefault,
                             const PseudoCost::MeanReader& pcs, const SmoothedStats::FigureReader& infs,
                             const SmoothedStats::FigureReader& logs) __attribute__((always_inline)) {
            if (pcs.ReadsAverages(j) && infs.ReadsDefault(j) && logs.ReadsDefault(j)) return byDefault;
            double gain;
            double change;
            pcs.Read(j, gain, change);
            return scorer.UnjitteredOf(gain, change, infs.Source(j), logs.Source(j));
        };
        // The unjittered scores first, a side at a time (each loop keeps one side's readers in
        // registers), then their jitter in the draws' order (down, then up, of each index in turn):
        // the loop with the draws holds nothing of the scorers, and an index's two draws start
        // from one state.
        for (int k = 0; k < n; ++k)
            down[k] = unjittered(items[k], downScorer, downDefault, pcDown, infDown, logDown);
        for (int k = 0; k < n; ++k) up[k] = unjittered(items[k], upScorer, upDefault, pcUp, infUp, logUp);
        const TypeFactors typeFactor(*worker_);
        Tools::Generator& gen = tools_->GetGenerator();
        // Two indices at a time, as lanes; the last of an odd count alone.
        int k = 0;
        gen.UnitPairsByTwo(
            n,
            [&](__m128d uDown, __m128d uUp) {
                const __m128d factor = _mm_set_pd(typeFactor(items[k + 1]), typeFactor(items[k]));
                _mm_storeu_pd(down + k,
                              _mm_mul_pd(DiveScorer::JitterBy(_mm_loadu_pd(down + k), uDown), factor));
                _mm_storeu_pd(up + k, _mm_mul_pd(DiveScorer::JitterBy(_mm_loadu_pd(up + k), uUp), factor));
                k += 2;
            },
            [&](double uDown, double uUp) {
                const double factor = typeFactor(items[k]);
                down[k] = DiveScorer::JitterBy(down[k], uDown) * factor;
                up[k] = DiveScorer::JitterBy(up[k], uUp) * factor;
            });
    }
    TVO_CATCH
}

}  // namespace tvo

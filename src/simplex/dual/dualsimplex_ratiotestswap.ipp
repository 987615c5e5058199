// DualSimplex: the bound-flipping choice of the ratio test. Included by dualsimplex.cpp only.
//
// Ranged candidates may jump to their other bound instead of entering: each flip uses up part of
// the leaving variable's infeasibility e (its slope decrease), and the dual step may pass over
// their breakpoints while the slope e - D stays at or above its floor. The flips admitted so far
// sit in a heap keyed by their ratio, so an overshoot takes back the largest ratios first without
// sorting the breakpoints.
#include <algorithm>

#include "simplex/dual/dualsimplex.h"
#include "simplex/dual/ratiotestscore.ipp"
#include "simplex/storedvectors.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The value by which a flip is preferred as the entering item instead.
template <class R>
R FlipEntryValue(const IdxFivelet<R>& rec) {
    return std::min(rec.val1, static_cast<R>(1000)) *
           std::min(rec.val3 + static_cast<R>(0.5), static_cast<R>(1000));
}

// Takes flip k out of the flip list (the last flip moves into its place), then keeps only the
// flips whose ratio is strictly below the one taken out, in their order.
template <class R>
void TakeFlipAsEntering(int k, int* flips, int& numFlips, const IdxFivelet<R>* records) {
    const R theta = records[flips[k]].val1;
    flips[k] = flips[numFlips - 1];
    --numFlips;
    int kept = 0;
    for (int f = 0; f < numFlips; ++f)
        if (records[flips[f]].val1 < theta) flips[kept++] = flips[f];
    numFlips = kept;
}

}  // namespace

template <class SimReal>
void DualSimplex<SimReal>::SelectColumnRangedSwap(int& best, SimReal& pivotEnter, SimReal& score,
                                                  SimReal& bound, SimReal minHarris, SimReal& theta,
                                                  SimReal e, int& count, IdxFivelet<SimReal>* records) {
    TVO_TRY {
        const int best0 = best;
        const SimReal score0 = score;
        const SimReal theta0 = theta;
        const bool phaseOne = simcmd_.IsSet(SimCmdIsPhaseOne);
        const SimReal tolD =
            static_cast<SimReal>(phaseOne ? prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur)
                                          : prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur));
        const SimReal slopeTol = phaseOne ? tolD : -tolD;
        Tools::Generator& gen = tools_->GetGenerator();
        const int* colLength = vars_ > 0 ? ReadStoredVectors(*amatrix_).size : nullptr;

        int b = best;
        SimReal bnd = bound;
        const SimReal fallbackBound = best >= 0 ? bound : minHarris;
        int fallbackItem = -1;
        SimReal fallbackScore = 0;
        SimReal fallbackAlpha = 0;

        BinaryHeap<int, double, BinCmpMax<double>> heap(tools_, false, 2);
        heap.Init();
        SmartPtrPool<int> flipList(tools_, 2, __FILE__, __LINE__);
        int* flips = flipList.GetPtr();
        int numFlips = 0;
        SimReal decrease = 0;  // slope decreases of the flips in the heap

        // Main sweep: admit flips while the slope allows, take the largest ratios back on overshoot.
        for (int i = 0; i < count;) {
            const IdxFivelet<SimReal>& rec = records[i];
            if (rec.val1 <= fallbackBound) {
                const double u = gen();
                const SimReal s = static_cast<SimReal>(1.0 + u) * rec.val3;
                if (s > fallbackScore) {
                    fallbackItem = rec.idx < 0 ? -rec.idx : rec.idx;
                    fallbackAlpha = rec.val3;
                    fallbackScore = s;
                }
            }
            if (b >= 0 && rec.val1 > bnd) {
                // Beyond the bound: the last record takes its place and is examined next.
                records[i] = records[count - 1];
                --count;
                continue;
            }
            const bool admit = !(b >= 0 && rec.val4 > bnd) || e - decrease - rec.val2 >= slopeTol;
            if (admit) {
                heap.Update(i, static_cast<double>(rec.val1));
                decrease += rec.val2;
                if (e - decrease < slopeTol) {
                    int taken = 0;
                    while (heap.Size() > 0 && e - decrease < slopeTol) {
                        int p;
                        double key;
                        heap.Pop(p, key);
                        decrease -= records[p].val2;
                        flips[taken++] = p;
                    }
                    for (int k = taken - 1; k >= 0; --k) {
                        const int p = flips[k];
                        const IdxFivelet<SimReal>& back = records[p];
                        if (b >= 0 && back.val1 > bnd) continue;
                        if (e - decrease - back.val2 > slopeTol) {
                            heap.Update(p, static_cast<double>(back.val1));
                            decrease += back.val2;
                        } else if (b < 0 || back.val4 <= bnd) {
                            b = back.idx < 0 ? -back.idx : back.idx;
                            bnd = std::max(back.val4, SimReal(0));
                        }
                    }
                }
            }
            ++i;
        }

        // Choice among the records at the breakpoint; the others within the bound flip as well.
        RatioWinner<SimReal> w1;
        RatioWinner<SimReal> w2;
        RatioWinner<SimReal> w3;
        if (b >= 0) {
            b = -1;
            for (int i = 0; i < count; ++i) {
                const IdxFivelet<SimReal>& rec = records[i];
                if (heap.Contains(i) || !(rec.val1 <= bnd)) continue;
                if (e - decrease - rec.val2 > slopeTol) {
                    heap.Update(i, static_cast<double>(rec.val1));
                    decrease += rec.val2;
                    continue;
                }
                const double u = gen();
                const int item1 = rec.idx < 0 ? -rec.idx : rec.idx;
                const int length = item1 <= cons_ ? 1 : colLength[item1 - cons_ - 1];
                const RatioScores<SimReal> sc = ScoreCandidate<SimReal>(rec.val3, length, u);
                w1.Offer(item1, rec.val3, sc.magnitude, rec.val1);
                w2.Offer(item1, rec.val3, sc.sparsity, rec.val1);
                w3.Offer(item1, rec.val3, sc.balance, rec.val1);
            }
            b = w1.item;
        }
        while (heap.Size() > 0) {
            double key;
            heap.Pop(flips[numFlips], key);
            ++numFlips;
        }
        const SimReal firstScore = w1.score;
        SimReal entry = w1.alpha;
        if (w1.item >= 0 && w2.item >= 0 && w3.item >= 0) {
            PickFinalWinner(gen, w1, w2, w3);
            b = w1.item;
            entry = w1.alpha;
        }

        bool chosen = b >= 0;
        if (!chosen && best0 < 0 && numFlips > 0) {
            // No entering item among the ranged records: the flip with the best value enters.
            int k = 0;
            SimReal top = 0;
            bool any = false;
            for (int f = 0; f < numFlips && records[flips[f]].val1 > static_cast<SimReal>(0.99) * bnd; ++f) {
                const SimReal v = FlipEntryValue(records[flips[f]]);
                if (!any || v > top) {
                    any = true;
                    top = v;
                    k = f;
                }
            }
            const IdxFivelet<SimReal>& rec = records[flips[k]];
            b = rec.idx < 0 ? -rec.idx : rec.idx;
            entry = rec.val3;
            bnd = rec.val1;
            TakeFlipAsEntering(k, flips, numFlips, records);
            chosen = true;
        }

        if (chosen) {
            if (best0 >= 0 && theta0 <= bnd && score0 > firstScore) {
                bnd = theta0;
            } else {
                best = b;
                pivotEnter = entry;
            }
            if (!this->GetIsPerturbed() && !this->GetIsShifted()) {
                const SimReal tiny = e > 1e7   ? static_cast<SimReal>(1e-6 / 1000)
                                     : e > 1e6 ? static_cast<SimReal>(1e-8)
                                     : e > 1e5 ? static_cast<SimReal>(1e-7)
                                               : static_cast<SimReal>(1e-6);
                if (bnd < tiny) {
                    // A tiny step is not worth the flips.
                    numFlips = 0;
                    if (!(best >= 0 && theta0 <= fallbackBound && score0 > fallbackScore)) {
                        best = fallbackItem;
                        pivotEnter = fallbackAlpha;
                    }
                }
            }
            if (pivotEnter < static_cast<SimReal>(1e-4) && numFlips > 0) {
                // A small pivot gives way to a flip with a clearly larger one.
                int k = -1;
                SimReal top = 0;
                for (int f = 0; f < numFlips; ++f) {
                    const IdxFivelet<SimReal>& rec = records[flips[f]];
                    if (!(rec.val3 > 3 * pivotEnter)) continue;
                    const SimReal v = FlipEntryValue(rec);
                    if (k < 0 || v > top) {
                        top = v;
                        k = f;
                    }
                }
                if (k >= 0) {
                    const IdxFivelet<SimReal>& rec = records[flips[k]];
                    best = rec.idx < 0 ? -rec.idx : rec.idx;
                    pivotEnter = rec.val3;
                    TakeFlipAsEntering(k, flips, numFlips, records);
                }
            }
        }

        IdxPair<int>* swaps = boundSwapList_.GetPtr();
        for (int f = 0; f < numFlips; ++f) {
            const int idx = records[flips[f]].idx;
            IdxPair<int>& entrySwap = swaps[numBoundSwaps_++];
            entrySwap.idx = idx > 0 ? idx - 1 : -idx - 1;
            entrySwap.val = idx > 0 ? 1 : 0;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

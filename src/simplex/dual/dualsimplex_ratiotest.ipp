// DualSimplex: the ratio test's dispatch, tolerances, first pass over the pivot row and wrap-up.
// Included by dualsimplex.cpp only.
//
// The first pass walks the pivot row once (logicals, then structurals), returns -2 at the first
// dual slack that is wrong-signed beyond the failure tolerance, and otherwise records every
// eligible candidate under a shrinking Harris bound in one of seven lists. The second pass
// (dualsimplex_ratiotestpasses.ipp, dualsimplex_ratiotestswap.ipp) chooses among the recorded candidates.
//
// The number and order of the generator draws are part of the behaviour: the same model and
// seed must take the same path.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "simplex/dual/dualsimplex.h"
#include "simplex/storedvectors.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Harris tolerance factors of a variable by min(column length, 10).
constexpr double kRatioLengthFactors[11] = {0.1, 0.4, 0.8, 1, 1.5, 2, 2.5, 3, 4, 4.4, 5};

// Pivot-size limits of the shift sizes: the next doubles above 1e-6 and 5e-7, in both precisions.
constexpr double kShiftPivotLimit1 = 1.0000000000000002e-06;
constexpr double kShiftPivotLimit2 = 5.000000000000001e-07;

// Swap counts at which a ranged item is treated as not ranged for one call.
constexpr int kSwapLimitLogical = 5;
constexpr int kSwapLimitVariable = 50;

// Below this many columns the column arrays the first pass reads (about 50 bytes a column) stay in
// the cache, and the prefetch hints would only cost instructions.
constexpr int kHintMinColumns = 8192;

template <class R>
inline R RatioAbs(R v) {
    return v < 0 ? -v : v;
}

// Column length of a 1-based item: 1 for a logical, the stored entries of the column otherwise.
inline int RatioItemLength(int item1, int m, const int* colLength) {
    return item1 <= m ? 1 : colLength[item1 - m - 1];
}

}  // namespace

// The candidate lists and running first-pass state of one call.
template <class SimReal>
struct DualSimplex<SimReal>::RatioScan {
    // List numbers of the at-bound and free candidates.
    enum { LogLower = 0, LogUpper = 1, LogFree = 2, VarLower = 3, VarUpper = 4, VarFree = 5, NumLists = 6 };

    RatioTolerances t;
    int leaving;       // the basic item at the leaving position
    SimReal infeasIn;  // the leaving variable's infeasibility as handed in
    SimReal* alphaLeave;
    SimReal* pivotEnter;
    const char* ks;
    const char* kx;
    const SimReal* xs;
    const SimReal* xx;
    SimReal* y;
    SimReal* rc;
    const RowColElem* consElems;
    const RowColElem* varsElems;
    const int* colLength;
    const double* lengthFactors;

    int best;           // item chosen so far, -1 before any
    SimReal bound;      // running Harris bound
    int front;          // ranged records moved to the front so far
    SimReal minHarris;  // smallest Harris ratio of the ranged records

    IdxTriplet<SimReal>* list[NumLists];
    int count[NumLists];
    IdxFivelet<SimReal>* ranged;
    int numRanged;

    // The slack d kept clear of zero on its feasible side. std::max and std::min hand a NaN slack
    // on, so such a candidate is dropped by the caller.
    SimReal Clamped(bool lowerType, SimReal d) const {
        return lowerType ? std::max(d, t.clampTol) : std::min(d, -t.clampTol);
    }
    // The ratio and the Harris ratio of a candidate with dual slack d (after any shift); j is the
    // row of a logical or the column of a variable.
    template <bool logical>
    void Ratios(int j, SimReal alpha, bool lowerType, SimReal d, SimReal& theta, SimReal& harris) const {
        const SimReal clamped = Clamped(lowerType, d);
        const SimReal harrisTol =
            logical ? t.hRow : t.hCol * static_cast<SimReal>(lengthFactors[std::min(colLength[j], 10)]);
        theta = -clamped / alpha;
        harris = lowerType ? -(clamped + harrisTol) / alpha : (harrisTol - clamped) / alpha;
    }
    void Choose(int item, SimReal alpha, SimReal harris) {
        best = item;
        *pivotEnter = alpha;
        bound = std::max(harris, static_cast<SimReal>(1e-12));
    }
    void Append(int l, int index, SimReal theta, SimReal alpha) {
        IdxTriplet<SimReal>& rec = list[l][count[l]++];
        rec.idx = index;
        rec.val1 = theta;
        rec.val2 = alpha;
    }
};

template <class SimReal>
int DualSimplex<SimReal>::SelectColumn(int r, SimReal& alphaLeave, SimReal& pivotEnter, SimReal& xLeave,
                                       SimReal& infeas, bool toLower, SimReal& rowNorm2, SimReal tolBase,
                                       bool doboundswap, bool doonepass, bool doshifting) {
    TVO_TRY {
        // The one-pass flag changes nothing; bound flipping with shifting has a single instance.
        if (doboundswap && doshifting)
            return SelectColumnInternal<true, true, true>(r, alphaLeave, pivotEnter, xLeave, infeas, toLower,
                                                          rowNorm2, tolBase);
        if (doboundswap)
            return doonepass ? SelectColumnInternal<true, true, false>(r, alphaLeave, pivotEnter, xLeave,
                                                                       infeas, toLower, rowNorm2, tolBase)
                             : SelectColumnInternal<true, false, false>(r, alphaLeave, pivotEnter, xLeave,
                                                                        infeas, toLower, rowNorm2, tolBase);
        if (doshifting)
            return doonepass ? SelectColumnInternal<false, true, true>(r, alphaLeave, pivotEnter, xLeave,
                                                                       infeas, toLower, rowNorm2, tolBase)
                             : SelectColumnInternal<false, false, true>(r, alphaLeave, pivotEnter, xLeave,
                                                                        infeas, toLower, rowNorm2, tolBase);
        return doonepass ? SelectColumnInternal<false, true, false>(r, alphaLeave, pivotEnter, xLeave, infeas,
                                                                    toLower, rowNorm2, tolBase)
                         : SelectColumnInternal<false, false, false>(r, alphaLeave, pivotEnter, xLeave,
                                                                     infeas, toLower, rowNorm2, tolBase);
    }
    TVO_CATCH
}

template <class SimReal>
template <bool doshifting>
typename DualSimplex<SimReal>::RatioTolerances DualSimplex<SimReal>::SetupRatioTolerances(SimReal tolBase) {
    TVO_TRY {
        RatioTolerances t;
        t.tolPiv = static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolPivot).Get(ParamCur));
        t.tolD = static_cast<SimReal>(simcmd_.IsSet(SimCmdIsPhaseOne)
                                          ? prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur)
                                          : prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur));
        Tools::Generator& gen = tools_->GetGenerator();
        // u1 is drawn by every variant so that all of them consume the same sequence.
        const SimReal u1 = static_cast<SimReal>(gen());
        const SimReal u2 = static_cast<SimReal>(gen());
        t.shiftTol = doshifting ? std::min(t.tolD, static_cast<SimReal>(1e-6)) * static_cast<SimReal>(0.01) *
                                      (1 + static_cast<SimReal>(0.5) * u1)
                                : SimReal(0);
        t.clampTol = t.tolD * static_cast<SimReal>(0.0004) * (1 + static_cast<SimReal>(0.5) * u2);
        if (tolBase < 0) {
            const SimReal u3 = static_cast<SimReal>(gen());
            tolBase = t.tolD * static_cast<SimReal>(0.005) * (1 + static_cast<SimReal>(0.4) * u3);
        }
        if (simhistory_->GetTotalCount(SimCmdFailedFeasibility) +
                simhistory_->GetTotalCount(SimCmdFailedPivotStability) >
            5) {
            const SimReal shrink = static_cast<SimReal>(0.05);
            t.shiftTol *= shrink;
            t.clampTol *= shrink;
            tolBase *= shrink;
        }
        if (doshifting) {
            t.hRow = tolBase;
            t.failTol = t.tolD * (this->GetIsPerturbed() ? 5 : 10);
            t.bigX = 100 * std::max(SimReal(1), RatioAbs(static_cast<SimReal>(simcmd_.value_)));
        } else {
            t.clampTol *= static_cast<SimReal>(0.01);
            t.hRow = tolBase * static_cast<SimReal>(0.01);
            t.failTol = t.tolD;
            t.bigX = 0;
        }
        t.hCol = t.hRow * 5;
        return t;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::InstallDueObjectiveCopies() {
    TVO_TRY {
        if (!objCopiesDue_) return;
        objCopiesDue_ = false;
        if (!fakecons_->IsFakeObj()) fakecons_->SetFakeObj(nullptr);
        if (!fakevars_->IsFakeObj()) fakevars_->SetFakeObj(nullptr);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::ShiftDualSlack(RatioScan& s, int item, SimReal alpha, bool lowerType, SimReal& d) {
    TVO_TRY {
        const bool logical = item < cons_;
        const int j = item - cons_;
        const double u = tools_->GetGenerator()();
        const SimReal base = static_cast<SimReal>(1.0 - 0.3 * u) * s.t.shiftTol;
        const SimReal a = RatioAbs(alpha);
        SimReal size;
        if (a > 1e-5) {
            const SimReal x = logical ? s.xs[item] : s.xx[j];
            size = RatioAbs(x) <= s.t.bigX ? base / 10 : base / 100;
        } else if (a > kShiftPivotLimit1) {
            size = base * 5;
        } else if (a > kShiftPivotLimit2) {
            size = base * 10;
        } else if (a > 1e-8) {
            size = base * (logical ? 50 : 20);
        } else {
            size = base * (logical ? 100 : 20);
        }
        const SimReal shifted = lowerType ? size : -size;
        // The first shift of a run installs the objective copies: the records move to them.
        InstallDueObjectiveCopies();
        s.consElems = fakecons_->GetElems();
        s.varsElems = fakevars_->GetElems();
        const SimReal cost = static_cast<SimReal>(logical ? s.consElems[item].c : s.varsElems[j].c);
        const double newCost = static_cast<double>(cost + shifted - d);
        if (logical) {
            fakecons_->SetFakeObjI(item, newCost);
            s.y[item] = shifted;
        } else {
            fakevars_->SetFakeObjI(j, newCost);
            s.rc[j] = shifted;
        }
        d = shifted;
    }
    TVO_CATCH
}

template <class SimReal>
template <bool doboundswap, bool doshifting, bool logical>
[[gnu::always_inline]] inline bool DualSimplex<SimReal>::ScanEntry(RatioScan& s, int k, SimReal alpha,
                                                                   SimReal& xLeave) {
    bool freeItem;
    bool lowerType;
    if (SettleEntry<doshifting, logical>(s, k, alpha, xLeave, freeItem, lowerType)) return true;
    return ScanCandidate<doboundswap, doshifting, logical>(s, logical ? k : cons_ + k, alpha, freeItem,
                                                           lowerType);
}

template <class SimReal>
template <bool doshifting, bool logical>
[[gnu::always_inline]] inline bool DualSimplex<SimReal>::SettleEntry(RatioScan& s, int k, SimReal alpha,
                                                                     SimReal& xLeave, bool& freeItem,
                                                                     bool& lowerType) {
    const char status = logical ? s.ks[k] : s.kx[k];
    if (status == TvoStaBa) {
        if ((logical ? k : cons_ + k) == s.leaving) *s.alphaLeave = alpha;
        return true;
    }
    xLeave += alpha * (logical ? s.xs[k] : s.xx[k]);
    freeItem = status == TvoStaSb;
    lowerType = alpha < -s.t.tolPiv && (status == TvoStaLo || freeItem);
    const bool upperType = alpha > s.t.tolPiv && (status == TvoStaUp || freeItem);
    if (!lowerType && !upperType) return true;
    // Most candidates of a bounded item lose to the running bound. That test runs here on the same
    // figures; a candidate whose slack fails or is shifted, a free one, and one that may win go on
    // to ScanCandidate, which repeats the test in its place.
    if (!freeItem && s.best >= 0) {
        const SimReal d = logical ? s.y[k] : s.rc[k];
        const bool failed = lowerType ? d < -s.t.failTol : d > s.t.failTol;
        const bool shifted = doshifting && (lowerType ? d < s.t.shiftTol : d > -s.t.shiftTol);
        if (!failed && !shifted) {
            // The Harris ratio moves the clamped slack away from zero by a tolerance that is never
            // negative (or is NaN, which std::min passes over), so it is never below theta: the
            // minimum of the two exceeds the bound exactly when theta does, and the Harris ratio
            // is only formed for a candidate that goes on.
            const SimReal theta = -s.Clamped(lowerType, d) / alpha;
            if (theta > s.bound) {
                // A ranged item that has swapped too often still has its count reset.
                const RowColElem& elem = logical ? s.consElems[k] : s.varsElems[k];
                if (elem.key == TvoBndRa) {
                    const int item = logical ? k : cons_ + k;
                    int& swaps = lowerType ? swapsToUpper_.GetPtr()[item] : swapsToLower_.GetPtr()[item];
                    if (swaps >= (logical ? kSwapLimitLogical : kSwapLimitVariable)) swaps = 0;
                }
                return true;
            }
        }
    }
    return false;
}

template <class SimReal>
template <bool doboundswap, bool doshifting, bool logical>
bool DualSimplex<SimReal>::ScanCandidate(RatioScan& s, int item, SimReal alpha, bool freeItem,
                                         bool lowerType) {
    TVO_TRY {
        const int j = item - cons_;
        const RatioTolerances& t = s.t;
        const RowColElem& elem = logical ? s.consElems[item] : s.varsElems[j];
        bool ranged = false;
        if (!freeItem && elem.key == TvoBndRa) {
            int& swaps = lowerType ? swapsToUpper_.GetPtr()[item] : swapsToLower_.GetPtr()[item];
            if (swaps < (logical ? kSwapLimitLogical : kSwapLimitVariable))
                ranged = true;
            else
                swaps = 0;
        }

        SimReal d = logical ? s.y[item] : s.rc[j];
        const bool failed = freeItem ? RatioAbs(d) > t.failTol : (lowerType ? d < -t.failTol : d > t.failTol);
        if (failed) return false;
        if constexpr (doshifting) {
            if (lowerType ? d < t.shiftTol : d > -t.shiftTol) ShiftDualSlack(s, item, alpha, lowerType, d);
        }

        SimReal theta;
        SimReal harris;
        s.template Ratios<logical>(logical ? item : j, alpha, lowerType, d, theta, harris);
        if (std::isnan(theta) || std::isnan(harris)) return true;
        if (s.best >= 0 && std::min(theta, harris) > s.bound) return true;

        const bool wins = s.best < 0 || harris < s.bound;
        const SimReal absAlpha = RatioAbs(alpha);
        if (ranged) {
            const SimReal decrease =
                absAlpha * (static_cast<SimReal>(elem.up) - static_cast<SimReal>(elem.lo));
            bool becomes = wins;
            // With bound flipping a ranged item is only chosen when flipping it alone would overshoot.
            if (doboundswap) becomes = wins && s.infeasIn - decrease < -100 * t.tolD;
            const int pos = s.numRanged++;
            IdxFivelet<SimReal>& rec = s.ranged[pos];
            rec.idx = lowerType ? item + 1 : -(item + 1);
            rec.val1 = theta;
            rec.val2 = decrease;
            rec.val3 = absAlpha;
            rec.val4 = harris;
            if (becomes) {
                s.Choose(item, alpha, harris);
            } else if (!wins && harris < static_cast<SimReal>(1e-5)) {
                std::swap(s.ranged[pos], s.ranged[s.front]);
                ++s.front;
            }
            if (doboundswap) s.minHarris = std::min(s.minHarris, harris);
            if (!logical && varswork_[j] == 0) varswork_[j] = tools_->GetGenerator()();
            return true;
        }

        if (freeItem) {
            if (logical) {
                s.Append(RatioScan::LogFree, item + 1, theta, alpha);
                if (wins) s.Choose(item, alpha, harris);
            } else if (alpha > 0) {
                if (wins) {
                    s.Append(RatioScan::VarFree, item + 1, theta, alpha);
                    s.Choose(item, alpha, harris);
                }
            } else {
                // A free variable with a negative entry may raise the bound.
                s.Append(RatioScan::VarFree, item + 1, theta, alpha);
                s.Choose(item, alpha, harris);
            }
            return true;
        }

        const int l = logical ? (lowerType ? RatioScan::LogLower : RatioScan::LogUpper)
                              : (lowerType ? RatioScan::VarLower : RatioScan::VarUpper);
        s.Append(l, item + 1, theta, absAlpha);
        if (wins) s.Choose(item, alpha, harris);
        return true;
    }
    TVO_CATCH
}

template <class SimReal>
template <bool doboundswap, bool doonepass, bool doshifting>
int DualSimplex<SimReal>::SelectColumnInternal(int r, SimReal& alphaLeave, SimReal& pivotEnter,
                                               SimReal& xLeave, SimReal& infeas, bool toLower,
                                               SimReal& rowNorm2, SimReal tolBase) {
    TVO_TRY {
        alphaLeave = 0;
        pivotEnter = 0;
        xLeave = 0;
        rowNorm2 = 0;
        RatioScan s;
        s.leaving = sol_->GetBasisHead()[r];
        if constexpr (doshifting) {
            objCopiesDue_ = true;
            this->SetIsShifted();
        }
        s.t = SetupRatioTolerances<doshifting>(tolBase);

        SmartPtrPool<IdxTriplet<SimReal>> logLower(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<IdxTriplet<SimReal>> logUpper(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<IdxTriplet<SimReal>> logFree(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<IdxTriplet<SimReal>> varLower(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<IdxTriplet<SimReal>> varUpper(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<IdxTriplet<SimReal>> varFree(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<IdxFivelet<SimReal>> rangedList(tools_, 2, __FILE__, __LINE__);
        s.list[RatioScan::LogLower] = logLower.GetPtr();
        s.list[RatioScan::LogUpper] = logUpper.GetPtr();
        s.list[RatioScan::LogFree] = logFree.GetPtr();
        s.list[RatioScan::VarLower] = varLower.GetPtr();
        s.list[RatioScan::VarUpper] = varUpper.GetPtr();
        s.list[RatioScan::VarFree] = varFree.GetPtr();
        for (int l = 0; l < RatioScan::NumLists; ++l) s.count[l] = 0;
        s.ranged = rangedList.GetPtr();
        s.numRanged = 0;

        s.infeasIn = infeas;
        s.alphaLeave = &alphaLeave;
        s.pivotEnter = &pivotEnter;
        s.ks = sol_->GetKs();
        s.kx = sol_->GetKx();
        s.xs = sol_->GetXs();
        s.xx = sol_->GetXx();
        s.y = sol_->ModifyY();
        s.rc = sol_->ModifyRc();
        sol_->ModifyXb();
        sol_->ModifyDualCons();
        s.consElems = fakecons_->GetElems();
        s.varsElems = fakevars_->GetElems();
        s.colLength = vars_ > 0 ? ReadStoredVectors(*amatrix_).size : nullptr;
        static constexpr double kUnitFactors[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        s.lengthFactors = useLengthFactors_ ? kRatioLengthFactors : kUnitFactors;
        s.best = -1;
        s.bound = 0;
        s.front = 0;
        s.minHarris = static_cast<SimReal>(1.7976931348623157e308);

        // Only the logical part enters the squared norm: it is that of row r of B^-1. The sums run
        // in locals, in the same order, so that no store in the loop forces the scan state to be
        // reloaded; they are handed out on every return.
        SimReal norm2 = 0;
        SimReal xl = 0;
        const IdxPair<SimReal>* rhoItems = rhoR_.items_;
        for (int p = 0, c = rhoR_.size_; p < c; ++p) {
            const SimReal alpha = rhoItems[p].val;
            norm2 += alpha * alpha;
            if (!ScanEntry<doboundswap, doshifting, true>(s, rhoItems[p].idx, alpha, xl)) {
                rowNorm2 = norm2;
                xLeave = xl;
                return -2;
            }
        }
        rowNorm2 = norm2;
        const IdxPair<SimReal>* alphaItems = alphaR_.items_;
        // The columns of the pivot row are scattered over the column arrays: the status, value,
        // reduced cost and bounds of the column some entries ahead are asked for early.
        // A loop of its own for each case: a run-time switch inside costs more than the hints save.
        constexpr int kAhead = 8;
        // The hinted part stops kAhead entries before the end, so that it needs no test of its own
        // for the entry it hints; the rest runs without hints. The settling loop holds no call:
        // every call clobbers the vector registers, and with ScanCandidate inside it the sum was
        // stored and reloaded on every entry. It stops at each entry that goes on to ScanCandidate,
        // which runs between its turns in the same order.
        auto scanRange = [&](auto hinted, int& p, int end, SimReal& sum) {
            for (;;) {
                // The running sum lives in a register for the settling loop only, not across a call.
                SimReal acc = sum;
                bool freeItem = false;
                bool lowerType = false;
                for (; p < end; ++p) {
                    if constexpr (decltype(hinted)::value) {
                        const int j = alphaItems[p + kAhead].idx;
                        __builtin_prefetch(s.kx + j);
                        __builtin_prefetch(s.xx + j);
                        __builtin_prefetch(s.rc + j);
                        __builtin_prefetch(s.varsElems + j);
                    }
                    if (!SettleEntry<doshifting, false>(s, alphaItems[p].idx, alphaItems[p].val, acc,
                                                        freeItem, lowerType))
                        break;
                }
                sum = acc;
                if (p >= end) return true;
                const IdxPair<SimReal>& entry = alphaItems[p++];
                if (!ScanCandidate<doboundswap, doshifting, false>(s, cons_ + entry.idx, entry.val, freeItem,
                                                                   lowerType))
                    return false;
            }
        };
        auto scanStructurals = [&](auto hinted) {
            const int c = alphaR_.size_;
            int p = 0;
            if constexpr (decltype(hinted)::value) {
                if (!scanRange(std::true_type{}, p, c - kAhead, xl)) return false;
            }
            return scanRange(std::false_type{}, p, c, xl);
        };
        const bool scanned =
            vars_ >= kHintMinColumns ? scanStructurals(std::true_type{}) : scanStructurals(std::false_type{});
        xLeave = xl;
        if (!scanned) return -2;

        if (toLower) xLeave = -xLeave;
        const int leaving = LeavingItem();
        const RowColElem& le = leaving < cons_ ? s.consElems[leaving] : s.varsElems[leaving - cons_];
        infeas = toLower ? static_cast<SimReal>(le.lo) - xLeave : xLeave - static_cast<SimReal>(le.up);

        if (s.best < 0 && !(doboundswap && s.numRanged > 0)) return -1;

        int best = -1;
        SimReal score = 0;
        SimReal theta = 0;
        if (s.count[RatioScan::LogFree] + s.count[RatioScan::VarFree] > 0) {
            // Any free candidate is preferred, whatever its ratio.
            const SimReal noBound = static_cast<SimReal>(1e20);
            SelectColumnNonranged(best, pivotEnter, score, noBound, theta, s.count[RatioScan::VarFree],
                                  s.list[RatioScan::VarFree]);
            SelectColumnNonranged(best, pivotEnter, score, noBound, theta, s.count[RatioScan::LogFree],
                                  s.list[RatioScan::LogFree]);
        } else {
            for (int l : {RatioScan::LogLower, RatioScan::LogUpper, RatioScan::VarLower, RatioScan::VarUpper})
                SelectColumnNonranged(best, pivotEnter, score, s.bound, theta, s.count[l], s.list[l]);
            if (doboundswap)
                SelectColumnRangedSwap(best, pivotEnter, score, s.bound, s.minHarris, theta, infeas,
                                       s.numRanged, s.ranged);
            else
                SelectColumnRangedNoSwap(best, pivotEnter, score, s.bound, s.numRanged, s.ranged);
        }
        if (best > 0) --best;
        return best;
    }
    TVO_CATCH
}

}  // namespace tvo

// Domain propagation: the row-driven rounds of primal bound reduction (forcing rows, slack
// relaxation and tightening, integral-row rounding, recorded row and cutoff propagation).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

constexpr int kRowPool = 0;
constexpr int kColPool = 1;
constexpr int kItemPool = 2;

// Only a row whose slack is basic in the LP solution (or any row without one) has its sides relaxed
// or tightened. Inline: most rows of a pass stop here. The pass takes the solution's statuses once:
// propagation does not write them.
struct SlackStatuses {
    explicit SlackStatuses(const Sol<double>* lpSol)
        : have(lpSol != nullptr), ks(lpSol != nullptr ? lpSol->GetKs() : nullptr) {}
    bool IsBasic(int i) const { return !have || ks[i] == TvoStaBa; }
    bool have;
    const char* ks;
};

bool Going(DomainPropRet s) {
    return s == DomainPropRetNone || s == DomainPropRetReduced;
}

}  // namespace

DomainPropagation::Recording::Recording(Tools* tools, int dim)
    : touched(tools, dim, kItemPool),
      keys(tools, dim, kItemPool),
      los(tools, dim, kItemPool),
      ups(tools, dim, kItemPool) {}

void DomainPropagation::Recording::Clear() {
    touched.Clear();
    keys.Clear();
    los.Clear();
    ups.Clear();
}

void DomainPropagation::ForceRow(int i, bool atMin) {
    const int len = rowLen_[i];
    // Fixing a column moves it out of the row's active part: walk a copy.
    SmartPtrPool<int> cols(tools_, kColPool, __FILE__, __LINE__);
    SmartPtrPool<double> coefs(tools_, kColPool, __FILE__, __LINE__);
    std::copy(rowMatrix_->GetVecIdx(i), rowMatrix_->GetVecIdx(i) + len, cols.GetPtr());
    std::copy(rowMatrix_->GetVecVal(i), rowMatrix_->GetVecVal(i) + len, coefs.GetPtr());
    for (int p = 0; p < len; ++p) {
        const int j = cols.GetPtr()[p];
        const double a = coefs.GetPtr()[p];
        if (a == 0) continue;
        const char key = vars_.GetKeys()[j];
        if (key == TvoBndFx) TVO_THROW(TvoRetPosBug);
        const bool atLower = (a > 0) == atMin;
        if (atLower ? !HasLoBound(key) : !HasUpBound(key)) TVO_THROW(TvoRetPosBug);
        const double v = atLower ? vars_.GetLos()[j] : vars_.GetUps()[j];
        UpdatePrimalBounds(numCons_ + j, key, vars_.GetLos()[j], vars_.GetUps()[j], TvoBndFx, v, v, true,
                           true);
        const char type = vars_.GetTypes()[j];
        BumpStat(DomainPropStatFix);
        if (type == TvoVarTypeBin)
            BumpStat(DomainPropStatFixBin);
        else if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt)
            BumpStat(DomainPropStatFixInteger);
    }
}

// A row that forces only within the tolerance, its extreme activity short of the side by
// slack > 0, still leaves column j room slack/|a_j| off the bound it is fixed at (its whole range
// when narrower; none for an integer column with less than a unit of room). The fixing may move
// the column by that room, and each other row of the column feels the move times its own entry:
// beyond the tolerance a feasible node would come out infeasible. True when no other row moves
// beyond the tolerance.
bool DomainPropagation::ForcingMovesWithinTol(int i, double slack) {
    if (!(slack > 0.0)) return true;
    const int len = rowLen_[i];
    const int* idx = rowMatrix_->GetVecIdx(i);
    const double* val = rowMatrix_->GetVecVal(i);
    SmartPtrPool<double> moveBuf(tools_, kRowPool, __FILE__, __LINE__);
    double* move = moveBuf.GetPtr();
    for (int p = 0; p < len; ++p) {
        const int j = idx[p];
        for (int q = 0; q < colLen_[j]; ++q) move[colMatrix_->GetVecIdx(j)[q]] = 0.0;
    }
    for (int p = 0; p < len; ++p) {
        if (val[p] == 0) continue;
        const int j = idx[p];
        const char key = vars_.GetKeys()[j];
        double room = slack / std::fabs(val[p]);
        if (HasLoBound(key) && HasUpBound(key)) room = std::min(room, vars_.GetUps()[j] - vars_.GetLos()[j]);
        if (IsIntegerType(vars_.GetTypes()[j]) && room < 1.0) continue;
        const int* rows = colMatrix_->GetVecIdx(j);
        const double* coefs = colMatrix_->GetVecVal(j);
        work_ += colLen_[j];
        for (int q = 0; q < colLen_[j]; ++q) {
            const int r = rows[q];
            if (r == i) continue;
            move[r] += room * std::fabs(coefs[q]);
            if (move[r] > tolPrim_) return false;
        }
    }
    return true;
}

// The callers pass only rows whose slack is basic (SlackStatuses).
void DomainPropagation::RelaxOrTightenSlacks(int i, SparseVector<int, false>* keepSides, DomainPropRet& state,
                                             bool* again) {
    const double tol = tolPrim_;
    const char k = cons_.GetKeys()[i];
    const double lo = cons_.GetLos()[i];
    const double up = cons_.GetUps()[i];
    const double actMin = fixedAct_[i] + minActFin_[i];
    const double actMax = fixedAct_[i] + maxActFin_[i];
    const bool minFinite = minActInf_[i] == 0;
    const bool maxFinite = maxActInf_[i] == 0;
    auto reduced = [&]() {
        state = DomainPropRetReduced;
        if (again != nullptr) *again = true;
    };
    if (tightSlacks_) {
        bool lowRed = HasLoBound(k) && minFinite && lo - tol <= actMin;
        bool upRed = HasUpBound(k) && maxFinite && actMax <= up + tol;
        if (keepSides != nullptr && keepSides->IsInVec(i)) {
            const int side = keepSides->Get(i);
            if (side != 1) lowRed = false;
            if (side != -1) upRed = false;
        }
        const bool lowOk = lowRed || !HasLoBound(k);
        const bool upOk = upRed || !HasUpBound(k);
        if (lowOk && upOk) {
            UpdatePrimalBounds(i, k, lo, up, TvoBndFr, lo, up, true, true);
            BumpStat(DomainPropStatFreeCons);
        } else if (lowRed) {
            if (k != TvoBndFx && k != TvoBndUp && k != TvoBndRa) TVO_THROW(TvoRetPosBug);
            UpdatePrimalBounds(i, k, lo, up, TvoBndUp, lo, up, true, true);
            BumpStat(DomainPropStatFreeBndOnCons);
        } else if (upRed) {
            UpdatePrimalBounds(i, k, lo, up, TvoBndLo, lo, up, true, true);
            BumpStat(DomainPropStatFreeBndOnCons);
        } else {
            return;
        }
        reduced();
        return;
    }
    if (!tightSlacksTested_) return;
    const char type = cons_.GetTypes()[i];
    const bool lowStrict = HasLoBound(k) && minFinite && lo + tol <= actMin;
    const bool upStrict = HasUpBound(k) && maxFinite && actMax <= up - tol;
    if (lowStrict && DoTightVarLoBound(i, type, k, lo, up, actMin)) {
        reduced();
        char nk = k;
        if (k == TvoBndFx || k == TvoBndRa) {
            if (actMin - tol > up) {
                state = DomainPropRetPrimalInfeasible;
                return;
            }
            if (k == TvoBndRa && std::fabs(up - actMin) < tol) nk = TvoBndFx;
        } else if (k != TvoBndLo) {
            TVO_THROW(TvoRetPosBug);
        }
        UpdatePrimalBounds(i, k, lo, up, nk, actMin, up, true, true);
        BumpStat(DomainPropStatTightCons);
    }
    const char k2 = cons_.GetKeys()[i];
    const double lo2 = cons_.GetLos()[i];
    const double up2 = cons_.GetUps()[i];
    if (upStrict && DoTightVarUpBound(i, type, k2, lo2, up2, actMax)) {
        reduced();
        char nk = k2;
        if (k2 == TvoBndFx || k2 == TvoBndRa) {
            if (lo2 > actMax + tol) {
                state = DomainPropRetPrimalInfeasible;
                return;
            }
            if (k2 == TvoBndRa && std::fabs(actMax - lo2) < tol) nk = TvoBndFx;
        } else if (k2 != TvoBndUp) {
            TVO_THROW(TvoRetPosBug);
        }
        UpdatePrimalBounds(i, k2, lo2, up2, nk, lo2, actMax, true, true);
        BumpStat(DomainPropStatTightCons);
    }
}

double DomainPropagation::LatticeDrift(int len, const int* idx, const double* val, double s) const {
    const char* keys = vars_.GetKeys();
    const double* los = vars_.GetLos();
    const double* ups = vars_.GetUps();
    double drift = 0;
    for (int p = 0; p < len; ++p) {
        const double off = std::fabs(val[p] * s - std::round(val[p] * s)) / s;
        if (off == 0) continue;
        const int j = idx[p];
        if (!HasLoBound(keys[j]) || !HasUpBound(keys[j])) return DBL_MAX;
        drift += off * std::max(std::fabs(los[j]), std::fabs(ups[j]));
    }
    return drift;
}

void DomainPropagation::RoundIntegralRow(int i, DomainPropRet& state) {
    const int len = rowLen_[i];
    if (len <= 0 || intCnt_[i] != len) return;
    const double tol = tolPrim_;
    const char k = cons_.GetKeys()[i];
    double step = 1;
    if (nonUnitCnt_[i] != 0) {
        const double f = fixedAct_[i];
        const bool worth =
            (HasLoBound(k) && cons_.GetLos()[i] - f != 0) || (HasUpBound(k) && cons_.GetUps()[i] - f != 0);
        if (!worth || !gcdTighten_) return;
        const double* val = rowMatrix_->GetVecVal(i);
        if (nonIntCoefCnt_[i] > 0) {
            work_ += len;
            const double s =
                FindIntegralScale(len, val, MultiplierCandidateCount, MultiplierCandidates, true, 1e10, 1e-8);
            if (!(s >= 1)) return;
            // The multiplier makes the entries integral only within the search's tolerance: at the
            // columns' extreme values those remainders move the activity off the lattice, and a side
            // rounded onto it would cut off points that meet the row. The row is rounded only while
            // that drift stays within the primal and integrality tolerances.
            if (LatticeDrift(len, rowMatrix_->GetVecIdx(i), val, s) > std::min(tol, tolInt_)) return;
            step = GcdOfValues(len, val, s) / s;
        } else {
            if (rowGcd_[i] < 0) {
                work_ += len;
                rowGcd_[i] = GcdOfValues(len, val, 0);
            }
            return;
        }
    }
    // Rounding onto the lattice F + step * z of the values the row's activity can take.
    double mag = 0;
    const double f = RecalcFixedAct(i, &mag);
    const double lo = cons_.GetLos()[i];
    const double up = cons_.GetUps()[i];
    if (HasLoBound(k)) mag = std::max(mag, std::fabs(lo));
    if (HasUpBound(k)) mag = std::max(mag, std::fabs(up));
    // A side's place on the lattice is off by the rounding error of the side less f, in steps: the
    // rounding allows for it, so that a side on a lattice point is not taken past it. A side within
    // the primal tolerance short of a lattice point keeps that point too: the integrality tolerance
    // is counted in steps, and on a lattice of step 0.008 a cut's side 1e-8 below the activity of
    // an optimum's point lay 1.3e-6 steps off, past it, and the side was rounded a whole step down.
    const double widen = kPropSumRelErr * mag / step;
    const double slack = std::max(tolInt_, tol / step);
    if (k == TvoBndFx) {
        if (!IsIntegral((lo - f) / step, std::max(100 * tol, widen))) {
            BumpStat(DomainPropStatGcdTights);
            state = DomainPropRetPrimalInfeasible;
        }
        return;
    }
    if (HasLoBound(k) && lo - f != 0) {
        double nl = f + step * std::ceil((lo - f) / step - slack - widen);
        if (nl > lo + tol) {
            if (HasUpBound(k) && std::fabs(up - nl) < tol) nl = up;
            UpdatePrimalBounds(i, k, lo, up, k, nl, up, true, true);
            BumpStat(DomainPropStatGcdTights);
        }
    }
    const char k2 = cons_.GetKeys()[i];
    const double lo2 = cons_.GetLos()[i];
    const double up2 = cons_.GetUps()[i];
    if (HasUpBound(k2) && k2 != TvoBndFx && up2 - f != 0) {
        double nu = f + step * std::floor((up2 - f) / step + slack + widen);
        if (nu < up2 - tol) {
            char nk = k2;
            if (HasLoBound(k2) && std::fabs(nu - lo2) < tol) {
                nu = lo2;
                nk = TvoBndFx;
            }
            UpdatePrimalBounds(i, k2, lo2, up2, nk, lo2, nu, true, true);
            BumpStat(DomainPropStatGcdTights);
        }
    }
    if (cons_.GetKeys()[i] == TvoBndRa && cons_.GetUps()[i] < cons_.GetLos()[i] - tol) {
        BumpStat(DomainPropStatGcdTights);
        state = DomainPropRetPrimalInfeasible;
    }
}

void DomainPropagation::BeginQuietRows() {
    // The epoch takes the bits above the three of the steps; before it wraps every entry is
    // cleared.
    if (++quietEpoch_ >= (1u << 29)) {
        std::fill(rowQuiet_.begin(), rowQuiet_.end(), 0u);
        quietEpoch_ = 1;
    }
}

void DomainPropagation::RecordedRowPass(IntVector& queue, IntVector& touched, SparseVector<char, false>& keys,
                                        SparseVector<double, false>& los, SparseVector<double, false>& ups,
                                        DomainPropRet& state, bool* again) {
    const PropTables tab = GetPropTables();
    // A row that records nothing leaves all four lists empty (they are filled together, and only a
    // recording is settled), so the next row need not clear them; the first row clears what the
    // lists hold on entry.
    bool dirty = true;
    for (int t = 0; t < queue.size_ && Going(state); ++t) {
        if (dirty) {
            touched.Clear();
            keys.Clear();
            los.Clear();
            ups.Clear();
        }
        const int row = queue.items_[t];
        DebugStep(L"row propagation", row);
        // The row's propagation reads only its bounds, sums and entries and its columns' bounds
        // and types, under the call's fixed parameters: a row that recorded nothing earlier in
        // this call and has not moved since records nothing again, after the same work.
        const unsigned quiet = QuietBits(row) >> 1;
        if (quiet != 0) {
            work_ += static_cast<long long>(quiet - 1) * rowLen_[row];
            dirty = false;
            continue;
        }
        const long long workBefore = work_;
        const DomainPropRet r = DoPrimalBoundReductionDom(row, tab, touched, keys, los, ups);
        dirty = touched.size_ > 0;
        if (!dirty && r == DomainPropRetNone) {
            const long long spent = work_ - workBefore;
            const long long len = rowLen_[row];
            const unsigned code = spent == 0 ? 1u : spent == len ? 2u : spent == 2 * len ? 3u : 0u;
            if (code != 0) NoteRowQuiet(row, code << 1);
        }
        if (touched.size_ > 0 && state == DomainPropRetNone) state = DomainPropRetReduced;
        work_ += touched.size_;
        // An empty recording settles to r itself; most rows leave none.
        if (touched.size_ > 0 &&
            SettleRecordedBounds(r, touched, keys, los, ups, false) == DomainPropRetReduced &&
            r == DomainPropRetNone) {
            state = DomainPropRetReduced;
            if (again != nullptr) *again = true;
        }
        if (r == DomainPropRetPrimalInfeasible) state = r;
    }
}

DomainPropRet DomainPropagation::DoPrimalBoundReduction(SparseVector<int, false>& keepSides) {
    TVO_TRY {
        DomainPropRet state = DomainPropRetNone;
        bool again = true;
        BeginQuietRows();
        IntVector& queue = primalQueue_;
        Recording& rec = rowRec_;
        queue.Clear();
        const double tol = tolPrim_;
        for (;;) {
            if (work_ >= workLimit_ || !again) return state;
            again = false;
            for (int step = 0; step < 3; ++step) {
                if (step > 0 && work_ >= workLimit_) break;
                const DomainPropRet r = step == 0   ? DoImpliedIntegers()
                                        : step == 1 ? DoRowSingletons()
                                                    : DoRowEmpty();
                if (r == DomainPropRetReduced) {
                    state = r;
                    again = true;
                } else if (r == DomainPropRetPrimalInfeasible || r == DomainPropRetDualInfeasible) {
                    return r;
                }
            }
            if (chgRows_.size_ == 0) return state;
            if (queue.size_ != 0) TVO_THROW(TvoRetPosBug);
            SmartPtrPool<int> snapshot(tools_, kRowPool, __FILE__, __LINE__);
            const int count = chgRows_.size_;
            std::copy(chgRows_.items_, chgRows_.items_ + count, snapshot.GetPtr());
            chgRows_.Clear();
            if (work_ < workLimit_) {
                // Bound changes write into the row table in place: its arrays stay where they are.
                const char* rkeys = cons_.GetKeys();
                const char* rtypes = cons_.GetTypes();
                const double* rlos = cons_.GetLos();
                const double* rups = cons_.GetUps();
                const SlackStatuses slacks(lpSol_);
                for (int t = 0; t < count && Going(state); ++t) {
                    const int i = snapshot.GetPtr()[t];
                    const char k = rkeys[i];
                    if (k == TvoBndFr || IsIntegerType(rtypes[i])) continue;
                    DebugStep(L"row pass (forcing, slacks, integral rounding)", i);
                    if (rowLen_[i] > 0) {
                        bool atMin = false, atMax = false;
                        const double U = rups[i];
                        const double L = rlos[i];
                        const double actMin = fixedAct_[i] + minActFin_[i];
                        const double actMax = fixedAct_[i] + maxActFin_[i];
                        if (HasUpBound(k) && minActInf_[i] == 0 && !(actMin < U - tol)) {
                            if (actMin <= U + tol) {
                                atMin = ForcingMovesWithinTol(i, U - actMin);
                            } else {
                                state = DomainPropRetPrimalInfeasible;
                                break;
                            }
                        }
                        if (!atMin && HasLoBound(k) && maxActInf_[i] == 0 && !(actMax > L + tol)) {
                            if (actMax >= L - tol) {
                                atMax = ForcingMovesWithinTol(i, actMax - L);
                            } else {
                                state = DomainPropRetPrimalInfeasible;
                                break;
                            }
                        }
                        if (atMin || atMax) {
                            ForceRow(i, atMin);
                            state = DomainPropRetReduced;
                            again = true;
                        }
                    }
                    if (slacks.IsBasic(i)) RelaxOrTightenSlacks(i, &keepSides, state, &again);
                    if (!Going(state)) break;
                    const char k2 = rkeys[i];
                    if (k2 != TvoBndFr && (minActInf_[i] <= 1 || maxActInf_[i] <= 1)) queue.AddIfAbsent(i);
                    // Only a row of integer columns can be rounded; most rows are not, so the
                    // call is spared here.
                    if (k2 != TvoBndFr && rowLen_[i] > 0 && intCnt_[i] == rowLen_[i])
                        RoundIntegralRow(i, state);
                }
                if (queue.size_ == 0) return state;
                if (work_ < workLimit_ && Going(state)) {
                    if (objPropNeeded_) {
                        DebugStep(L"objective cutoff propagation", -1);
                        rec.Clear();
                        const DomainPropRet r =
                            DoPrimalBoundReductionDomObj(rec.touched, rec.keys, rec.los, rec.ups);
                        if (rec.touched.size_ > 0 && state == DomainPropRetNone) state = DomainPropRetReduced;
                        work_ += rec.touched.size_;
                        SettleRecordedBounds(r, rec.touched, rec.keys, rec.los, rec.ups, true);
                        if (r == DomainPropRetReduced) again = true;
                        if (r != DomainPropRetNone) state = r;
                    }
                    if (Going(state))
                        RecordedRowPass(queue, rec.touched, rec.keys, rec.los, rec.ups, state, &again);
                }
            }
            queue.Clear();
            // A cutoff of the objective pass ends the call: no later round may hide it.
            if (!Going(state)) return state;
        }
    }
    TVO_CATCH
    return DomainPropRetNone;
}

DomainPropRet DomainPropagation::DoEasyPrimalBoundReduction(SparseVector<int, false>& keepSides,
                                                            int maxRounds) {
    TVO_TRY {
        DomainPropRet state = DomainPropRetNone;
        if (maxRounds <= 0 || work_ >= workLimit_) return state;
        BeginQuietRows();
        IntVector& queue = primalQueue_;
        Recording& rec = rowRec_;
        queue.Clear();
        for (int round = 0;; ++round) {
            if (work_ >= workLimit_ || round >= maxRounds) return state;
            if (chgRows_.size_ == 0) return state;
            if (queue.size_ != 0) TVO_THROW(TvoRetPosBug);
            SmartPtrPool<int> snapshot(tools_, kRowPool, __FILE__, __LINE__);
            const int count = chgRows_.size_;
            std::copy(chgRows_.items_, chgRows_.items_ + count, snapshot.GetPtr());
            work_ += count;
            chgRows_.Clear();
            if (work_ < workLimit_) {
                work_ += count;
                // Bound changes write into the row table in place: its arrays stay where they are.
                const char* rkeys = cons_.GetKeys();
                const char* rtypes = cons_.GetTypes();
                const SlackStatuses slacks(lpSol_);
                for (int t = 0; t < count && Going(state); ++t) {
                    const int i = snapshot.GetPtr()[t];
                    if (rkeys[i] == TvoBndFr || IsIntegerType(rtypes[i])) continue;
                    if (slacks.IsBasic(i)) RelaxOrTightenSlacks(i, &keepSides, state, nullptr);
                    if (!Going(state)) break;
                    if (rkeys[i] != TvoBndFr && (minActInf_[i] <= 1 || maxActInf_[i] <= 1))
                        queue.AddIfAbsent(i);
                }
                if (queue.size_ == 0) return state;
                if (work_ < workLimit_ && Going(state)) {
                    work_ += queue.size_;
                    RecordedRowPass(queue, rec.touched, rec.keys, rec.los, rec.ups, state, nullptr);
                }
            }
            queue.Clear();
            if (state == DomainPropRetPrimalInfeasible) return state;
        }
    }
    TVO_CATCH
    return DomainPropRetNone;
}

}  // namespace tvo

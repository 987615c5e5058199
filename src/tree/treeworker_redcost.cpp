// Tree worker: reduced-cost strengthening (a list form for callers that apply the bounds
// themselves, a counting form that applies them), tentative bound intervals at the node, and the
// spreading of inference observations to the ancestors' branching decisions.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "rowcol/rowcolbounds.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/node.h"
#include "tree/sameitemblock.h"
#include "tree/treeworker.h"
#include "tree/treeworker_boundrule.h"
#include "tree/treeworker_spread.h"

namespace tvo {

namespace {

// The bound a better solution must beat: the given one, or the smaller of the incumbent and the
// cutoff; DBL_MAX when there is none.
double ObjectiveBound(TreeWorker& w, double given) {
    if (given < DBL_MAX) return given;
    const double inc = w.StatGetDb(TreeWorkerStatItemDbIncumbent);
    const double cut = w.StatGetDb(TreeWorkerStatItemDbCutOff);
    return inc < cut ? inc : cut;
}

// Whether the node LP's duals may be used: valid, or (when checking) recomputed from a valid
// factor, and then dual feasible when checking.
bool DualSolUsable(TreeWorker& w, bool checkDual, bool allowRecompute) {
    if (!checkDual) return w.GetDualValid();
    if (!w.GetDualValid()) {
        if (!(allowRecompute && w.GetLuValid())) return false;
        w.ValidateDualSol(true);
    }
    return w.SolIsDualFeas();
}

// One column that the reduced costs bound: node-LP column c for problem column v, at its lower
// bound with the candidate upper bound `bound` (upper false means at its upper bound with the
// candidate lower bound).
struct RcCandidate {
    int c;
    int v;
    bool upper;
    double bound;
};

// Calls f for each non-fixed, non-basic node-LP column whose reduced cost is beyond the dual
// tolerance in the direction its status key allows, in column order; stops when f returns false.
// The gap is the amount the LP objective may still rise.
template <class F>
void ForEachRcCandidate(TreeWorker& w, double gap, double tolDual, F f) {
    const Sol<double>& sol = w.GetLpSol();
    const RowColData& lpVars = w.GetLpVars();
    const char* lpKeys = lpVars.GetKeys();
    const double* lpLo = lpVars.GetLos();
    const double* lpUp = lpVars.GetUps();
    const char* status = sol.GetKx();
    const double* rc = sol.GetRc();
    const TvoVector<int>& perm = w.GetLpPermVars();
    const int cols = w.GetNumVarsLp();
    for (int c = 0; c < cols; ++c) {
        if (lpKeys[c] == TvoBndFx || status[c] == TvoStaBa) continue;
        const double r = rc[c];
        RcCandidate cand{c, perm[static_cast<std::size_t>(c)], true, 0.0};
        if (r > tolDual && status[c] == TvoStaLo) {
            cand.bound = lpLo[c] + gap / r;
        } else if (r < -tolDual && status[c] == TvoStaUp) {
            cand.upper = false;
            cand.bound = lpUp[c] + gap / r;
        } else {
            continue;
        }
        if (!f(cand)) return;
    }
}

// The node LP's dual objective over its rows (cut rows included) and columns, and the gap to the
// objective bound, widened by what the wrong-signed duals within the tolerance let a point of the
// node LP fall below that objective (+inf when they let it fall without limit).
// With kept parts (the same point and tables), their dual objective and allowance stand for both.
double ReducedCostGap(TreeWorker& w, double bound, const TreeWorker::KeptGapParts* kept = nullptr) {
    const int rows = w.GetNumConsLp();
    const int cols = w.GetNumVarsLp();
    const Sol<double>& sol = w.GetLpSol();
    const double z = kept != nullptr
                         ? kept->dualObj
                         : sol.GetDualObj(rows, cols, w.GetLpCons(), w.GetLpVars(), w.GetLpObjConst());
    const double g = bound - z;
    return (g > 0.0 ? g : 0.0) +
           (kept != nullptr
                ? kept->allowance
                : WrongSignAllowance(rows, cols, w.GetLpCons(), w.GetLpVars(), w.GetLpMatrixByRow(), sol));
}

}  // namespace

BasisSelectRet TreeWorker::DoReduceCoststrengthening(int& numCons, int*, char*, double*, double*,
                                                     int& numVars, int* varIdx, char* varKeys, double* varLo,
                                                     double* varUp, bool validateDual, bool allowValidate,
                                                     double factor, bool roundInt, bool keptGap) {
    TVO_TRY {
        numCons = 0;
        numVars = 0;
        const KeptGapParts kept = TakeKeptGap();
        const double bound = ObjectiveBound(*this, DBL_MAX);
        if (!(bound < DBL_MAX)) return BasisSelectRetBranched;
        if (!DualSolUsable(*this, validateDual, allowValidate)) return BasisSelectRetBranched;
        const double tolInt = dbParam_.GetElem(TvoPrmDbMipTolInt).Get(1);
        const double tolPrim = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
        const double tolDual = dbParam_.GetElem(TvoPrmDbSimTolDual).Get(1);
        const double gap =
            ReducedCostGap(*this, bound, keptGap && !validateDual && kept.valid ? &kept : nullptr);
        if (!std::isfinite(gap)) return BasisSelectRetBranched;
        const char* lpTypes = lpVarsData_->GetTypes();
        const char* lpKeys = lpVarsData_->GetKeys();
        const char* types = localVars_->GetTypes();
        const char* keys = localVars_->GetKeys();
        const double* los = localVars_->GetLos();
        const double* ups = localVars_->GetUps();
        BasisSelectRet result = BasisSelectRetBranched;
        ForEachRcCandidate(*this, gap, tolDual, [&](const RcCandidate& cand) {
            const int v = cand.v;
            const std::size_t sv = static_cast<std::size_t>(v);
            const char k = keys[v];
            double lo = los[v];
            double up = ups[v];
            double w = cand.bound;
            char key = k;
            if (cand.upper) {
                if (roundInt && IsIntegerType(lpTypes[cand.c])) w = std::floor(w + tolInt);
                if (HasUpBound(k)) {
                    if (!(up > w + tolPrim) ||
                        !IsUpBoundTighterRef(numCons_ + v, types[v], lpKeys[cand.c], lo, up, w,
                                             varMinBnd_[sv], varMaxBnd_[sv], factor, tolPrim))
                        return true;
                } else {
                    key = k == TvoBndLo ? static_cast<char>(TvoBndRa) : static_cast<char>(TvoBndUp);
                }
                if ((key == TvoBndRa || key == TvoBndFx) && lo > w + tolPrim) {
                    result = BasisSelectRetInfeasible;
                    return false;
                }
                if (key == TvoBndRa && std::fabs(lo - w) < tolPrim) {
                    key = TvoBndFx;
                    w = lo;
                }
                up = w;
            } else {
                if (roundInt && IsIntegerType(lpTypes[cand.c])) w = std::ceil(w - tolInt);
                if (HasLoBound(k)) {
                    if (!(lo < w - tolPrim) ||
                        !IsLoBoundTighterRef(numCons_ + v, types[v], lpKeys[cand.c], lo, up, w,
                                             varMinBnd_[sv], varMaxBnd_[sv], factor, tolPrim))
                        return true;
                } else {
                    key = k == TvoBndUp ? static_cast<char>(TvoBndRa) : static_cast<char>(TvoBndLo);
                }
                if ((key == TvoBndRa || key == TvoBndFx) && w > up + tolPrim) {
                    result = BasisSelectRetInfeasible;
                    return false;
                }
                // Closed, the range keeps the upper bound the column sits at, as an upper
                // candidate keeps the lower bound (see the counting form below).
                if (key == TvoBndRa && std::fabs(w - up) < tolPrim) {
                    key = TvoBndFx;
                    w = up;
                }
                lo = w;
            }
            varIdx[numVars] = v;
            varKeys[numVars] = key;
            varLo[numVars] = lo;
            varUp[numVars] = up;
            ++numVars;
            return true;
        });
        return result;
    }
    TVO_CATCH
}

BasisSelectRet TreeWorker::DoReduceCoststrengthening(int& fixed, int& a, int& newKey, int& b, int& sameKey,
                                                     int& c, bool fromDual, bool validate, bool d,
                                                     bool toPropagation, double cutOff, double, double factor,
                                                     bool, bool keptGap) {
    TVO_TRY {
        fixed = a = newKey = b = sameKey = c = 0;
        const KeptGapParts kept = TakeKeptGap();
        const double bound = ObjectiveBound(*this, cutOff);
        if (!(bound < DBL_MAX)) return BasisSelectRetBranched;
        const double tolPrim = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
        const double tolDual = dbParam_.GetElem(TvoPrmDbSimTolDual).Get(1);
        // Duals made valid here are worked out again: the kept parts no longer read them.
        const bool useKept = keptGap && kept.valid && dualValid_;
        if (!DualSolUsable(*this, fromDual, validate)) return BasisSelectRetBranched;
        const double gap = ReducedCostGap(*this, bound, useKept ? &kept : nullptr);
        if (!std::isfinite(gap)) return BasisSelectRetBranched;
        const bool root = IsRootNode();
        BasisSelectRet result = BasisSelectRetBranched;
        ForEachRcCandidate(*this, gap, tolDual, [&](const RcCandidate& cand) {
            const int col = cand.c;
            const std::size_t sv = static_cast<std::size_t>(cand.v);
            // The bound updates mirror into the node LP data, so read it afresh per column.
            const char k0 = lpVarsData_->GetKeys()[col];
            const char t = lpVarsData_->GetTypes()[col];
            const double lo = lpVarsData_->GetLos()[col];
            const double up = lpVarsData_->GetUps()[col];
            double w = cand.bound;
            const int item = numCons_ + cand.v;
            bool changed = false;
            if (cand.upper) {
                if (IsUpBoundTighterRef(item, t, k0, lo, up, w, varMinBnd_[sv], varMaxBnd_[sv], factor,
                                        tolPrim))
                    changed = UpdateLocalUpBnd(item, w, root, d, toPropagation, true);
            } else {
                if (IsLoBoundTighterRef(item, t, k0, lo, up, w, varMinBnd_[sv], varMaxBnd_[sv], factor,
                                        tolPrim)) {
                    // A candidate that closes the range fixes the column at the upper bound it
                    // sits at, as a closing upper candidate fixes it at its lower one. Fixed at the
                    // candidate instead, a column with a large entry carries the distance (up to
                    // the fixing tolerance) into its rows, where the other columns' bounds derived
                    // from them then cut off the points that need the upper bound.
                    const double localUp = localVars_->GetUps()[sv];
                    if (HasUpBound(localVars_->GetKeys()[sv]) && std::fabs(w - localUp) < kBoundFixTol)
                        w = localUp;
                    changed = UpdateLocalLoBnd(item, w, root, d, toPropagation, true);
                }
            }
            if (!changed) return true;
            const char k = lpVarsData_->GetKeys()[col];
            if (k == TvoBndFx)
                ++fixed;
            else if (k == k0)
                ++sameKey;
            else
                ++newKey;
            if ((k == TvoBndRa || k == TvoBndFx) &&
                lpVarsData_->GetLos()[col] > lpVarsData_->GetUps()[col] + tolPrim) {
                result = BasisSelectRetInfeasible;
                return false;
            }
            // A global fixing can cost much in the logic stores of a large model: the clock is
            // read after each, and the bounds tightened so far stand.
            return !TimeLimitReached();
        });
        if (fixed + a > 0) ComCopySol2Original();
        StatIncInt(TreeWorkerStatItemIntNumRCFixesDelta, fixed + a);
        StatIncInt(TreeWorkerStatItemIntNumRCFixes, fixed + a);
        StatIncInt(TreeWorkerStatItemIntNumRCNewBndDelta, newKey + b);
        StatIncInt(TreeWorkerStatItemIntNumRCNewBnd, newKey + b);
        StatIncInt(TreeWorkerStatItemIntNumRCTightBndDelta, sameKey + c);
        StatIncInt(TreeWorkerStatItemIntNumRCTightBnd, sameKey + c);
        return result;
    }
    TVO_CATCH
}

namespace {

// The saved and the current arrays of one item table, for the search for items that differ.
struct ItemArrays {
    const char* types;
    ItemBoundArrays bounds;
};

bool SameItem(const ItemArrays& a, const ItemArrays& b, int i) {
    return a.types[i] == b.types[i] && a.bounds.keys[i] == b.bounds.keys[i] &&
           a.bounds.los[i] == b.bounds.los[i] && a.bounds.ups[i] == b.bounds.ups[i];
}

// The first item from i on that differs, count when none: few do, so four are compared at once
// and a block that differs is looked at item by item.
int FirstDiffering(const ItemArrays& a, const ItemArrays& b, int i, int count) {
    while (i + 4 <= count && SameKeysAndBoundsFour(a.bounds, b.bounds, i) &&
           std::memcmp(a.types + i, b.types + i, 4) == 0)
        i += 4;
    while (i < count && SameItem(a, b, i)) ++i;
    return i;
}

// Local bounds and types of the items differing from the saved copies go back through the
// worker's setters (items offset + i), so the node LP, the propagation and the logic stores follow.
void RestoreLocalItems(TreeWorker& w, const RowColBounds& saved, RowColData& now, int offset) {
    const int count = saved.GetSize();
    // The copy's arrays are read through pointers taken once: the restores change only the table.
    const ItemArrays was{saved.GetTypes(), {saved.GetKeys(), saved.GetLos(), saved.GetUps()}};
    // The scan for the next item runs on the table's pointers, taken afresh after each restore
    // since the setters write the table.
    int i = 0;
    while (i < count) {
        const ItemArrays is{now.GetTypes(), {now.GetKeys(), now.GetLos(), now.GetUps()}};
        i = FirstDiffering(was, is, i, count);
        if (i == count) break;
        w.SetLocalBnd(offset + i, was.bounds.keys[i], was.bounds.los[i], was.bounds.ups[i], false, true, true,
                      true, true);
        w.SetLocalType(offset + i, was.types[i], false, true, true);
        ++i;
    }
}

// Types, keys and bounds of the first count items of src into dst, through the table's writers.
void CopyBoundData(const RowColBounds& src, RowColData& dst, int count) {
    char* types = dst.GetTypesRW();
    for (int i = 0; i < count; ++i) {
        types[i] = src.GetTypes()[i];
        dst.SetKeyI(i, src.GetKeys()[i]);
        dst.SetLoI(i, src.GetLos()[i]);
        dst.SetUpI(i, src.GetUps()[i]);
    }
}

}  // namespace

BasisSelectRet TreeWorker::DoBoundIntervals(double incumbent, BasisSelectRet& ret, RowColBounds& vars) {
    TVO_TRY {
        // The worker's own stores, so that a call allocates nothing once they have their room.
        intervalCons_->Assign(*localCons_);
        intervalVars_->Assign(*localVars_);
        const RowColBounds& savedCons = *intervalCons_;
        const RowColBounds& savedVars = *intervalVars_;
        const bool savedInDive = inDive_.load();
        const double savedIncumbent = StatGetDb(TreeWorkerStatItemDbIncumbent);
        DomainPropagation& prop = *domainPropagation_;
        TvoVector<int>& idx = intervalIdx_;
        TvoVector<char>& keys = intervalKeys_;
        TvoVector<double>& los = intervalLos_;
        TvoVector<double>& ups = intervalUps_;
        idx.resize(static_cast<std::size_t>(numVars_));
        keys.resize(static_cast<std::size_t>(numVars_));
        los.resize(static_cast<std::size_t>(numVars_));
        ups.resize(static_cast<std::size_t>(numVars_));

        inDive_ = true;
        bool listsSaved = false;
        // The tentative bounds below are all taken back before the logic stores are read again,
        // so the stores need not count their fixings (they apply them when read meanwhile).
        bool tentativeFixes = false;
        auto endTentativeFixes = [&] {
            if (!tentativeFixes) return;
            tentativeFixes = false;
            try {
                globalLogics_->EndTentativeFixes();
            } catch (...) {
                localLogics_->EndTentativeFixes();
                throw;
            }
            localLogics_->EndTentativeFixes();
        };
        // Whatever ends the call early, the stores leave the tentative state; the failure passed
        // on is the first one.
        struct EndAtExit {
            decltype(endTentativeFixes)& end;
            ~EndAtExit() {
                try {
                    end();
                } catch (...) {
                }
            }
        } endAtExit{endTentativeFixes};
        // Puts the worker back as it was found; after a failure the propagation's own undo may
        // fail as well, and then the local data is put back directly from the copies.
        auto restore = [&](bool afterFailure) {
            auto undo = [&] {
                RestoreLocalItems(*this, savedCons, *localCons_, 0);
                RestoreLocalItems(*this, savedVars, *localVars_, numCons_);
                prop.RevertActivity(true);
                if (listsSaved) prop.RestoreChangeLists();
            };
            if (!afterFailure) {
                undo();
            } else {
                try {
                    undo();
                } catch (...) {
                    CopyBoundData(savedCons, *localCons_, savedCons.GetSize());
                    CopyBoundData(savedVars, *localVars_, savedVars.GetSize());
                }
            }
            StatSetDb(TreeWorkerStatItemDbIncumbent, savedIncumbent);
            prop.SetCutOff(savedIncumbent);
            inDive_ = savedInDive;
        };
        try {
            globalLogics_->BeginTentativeFixes();
            try {
                localLogics_->BeginTentativeFixes();
            } catch (...) {
                globalLogics_->EndTentativeFixes();
                throw;
            }
            tentativeFixes = true;
            prop.SaveChangeLists();
            listsSaved = true;
            StatSetDb(TreeWorkerStatItemDbIncumbent, incumbent);
            prop.SetCutOff(incumbent);

            int numCons = 0;
            int numVars = 0;
            if (DoReduceCoststrengthening(numCons, nullptr, nullptr, nullptr, nullptr, numVars, idx.data(),
                                          keys.data(), los.data(), ups.data(), false, false, 0.0,
                                          true) == BasisSelectRetInfeasible)
                ret = BasisSelectRetInfeasible;
            for (int k = 0; k < numVars; ++k) {
                const std::size_t sk = static_cast<std::size_t>(k);
                UpdateLocalBnd(numCons_ + idx[sk], keys[sk], los[sk], ups[sk], false, false, true, false,
                               true);
            }
            int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
            const DomainPropRet p = prop.DoLpDomainPropagation(c1, c2, c3, c4, 5);
            if (p == DomainPropRetCutOff || p == DomainPropRetPrimalInfeasible ||
                p == DomainPropRetDualInfeasible)
                ret = BasisSelectRetInfeasible;
            else
                prop.UpdateActivity(*this, false, false, false);

            vars.Assign(*localVars_);
        } catch (...) {
            restore(true);
            throw;
        }
        restore(false);
        endTentativeFixes();
        return ret;
    }
    TVO_CATCH
}

void TreeWorker::UpdateInferencePath(int, int c1, int c2, int c3, int c4, bool fromNode) {
    TVO_TRY {
        if (intParam_.GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) != 1) return;
        // Observations are made at a node; without one the worker is in a state it cannot be in.
        if (node_ == nullptr) TVO_THROW(TvoRetPosBug);
        if (node_->IsRoot()) return;
        const Node* p = fromNode ? node_ : node_->GetParent();
        int counts[4] = {c1, c2, c3, c4};
        double d = 2.0;
        while (p != nullptr && !p->IsRoot() && d <= 1e12) {
            // The running counts are their own rates.
            const double rates[4] = {static_cast<double>(counts[0]), static_cast<double>(counts[1]),
                                     static_cast<double>(counts[2]), static_cast<double>(counts[3])};
            SpreadCounts(*inference_, *inferenceDiff_, p->GetBranchVar(), p->IsDownBranch(), rates, counts,
                         0.4 / d);
            p = p->GetParent();
            d *= 2.0;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

// Tree worker: local bounds and types of the node, one entry of the node solution, the tracking
// update of one item or all, and the list forms used when moving between nodes. Every local change is
// mirrored into the node LP, the kept-solution flags, propagation, the logic stores and the
// tracking lists.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/treeworker.h"
#include "tree/treeworker_boundrule.h"
#include "tree/treeworker_items.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// Item k goes on a tracking list while relevant and off it otherwise; count[0] counts the
// insertions of items the node LP lacks, count[1] the removals. Inline at its four uses: it runs
// for every bound change of a node.
[[gnu::always_inline]] inline void Track(SparseVector<long long, false>& list, int k, bool relevant,
                                         bool inLp, long long pass, long long* count) {
    const bool present = list.IsInVec(k);
    if (relevant && !present) {
        list.AddIdx(k, pass);
        if (!inLp) ++count[0];
    } else if (!relevant && present) {
        list.RemoveIdx(k);
        ++count[1];
    }
}

// Whether an index is on a tracking list, read through the list's mark array and stamp taken
// once: entries coming and going move neither, and a pass over a whole table would otherwise
// reload both through the list for every item, as the list's stores may alias them. An item whose
// membership already matches its relevance needs no call of Track.
class ListMembership {
public:
    explicit ListMembership(const SparseVector<long long, false>& list)
        : marks_(list.mark_->GetMarks()), stamp_(list.mark_->marker_) {}
    bool operator()(int k) const { return marks_[k] >= stamp_; }

private:
    const int* marks_;
    int stamp_;
};

// Keeps both logic stores in step when an item's key moves to, from or between fixings: unfix
// at the old value, fix at the new one, the global store before the local one. Inline: most bound
// changes involve no fixing and end at the two tests.
[[gnu::always_inline]] inline void SyncLocalFixing(Logics& global, Logics& local, int j, bool isBin,
                                                   char oldKey, double oldLo, char newKey, double newLo) {
    const bool wasFixed = oldKey == TvoBndFx;
    const bool isFixed = newKey == TvoBndFx;
    if (wasFixed && (!isFixed || oldLo != newLo)) {
        global.LocalUnFix(j, isBin, oldLo);
        local.LocalUnFix(j, isBin, oldLo);
    }
    if (isFixed && (!wasFixed || oldLo != newLo)) {
        global.LocalFix(j, isBin, newLo);
        local.LocalFix(j, isBin, newLo);
    }
}

// Adds what moving an item from (curKey, curLo, curUp) to (key, lo, up) does to the list counters.
void CountListChange(char curKey, double curLo, double curUp, char key, double lo, double up, bool curInt,
                     long long& numTightened, long long& numNewSides, long long& numNewFixed,
                     long long& numNewFixedInt) {
    if (!HasLoBound(curKey) && HasLoBound(key)) ++numNewSides;
    if (!HasUpBound(curKey) && HasUpBound(key)) ++numNewSides;
    if (HasLoBound(curKey) && HasLoBound(key) && lo > curLo + 1e-6) ++numTightened;
    if (HasUpBound(curKey) && HasUpBound(key) && up < curUp - 1e-6) ++numTightened;
    if (curKey != TvoBndFx && key == TvoBndFx) {
        ++numNewFixed;
        if (curInt) ++numNewFixedInt;
    }
}

}  // namespace

// Inline at its callers of this file: it runs for every local bound change.
[[gnu::always_inline]] inline void TreeWorker::MirrorToNodeLp(bool isRow, int k, char key, double lo,
                                                              double up) {
    if (isRow) {
        const int r = lpInvPermCons_[static_cast<std::size_t>(k)];
        if (r >= lpCons_) return;
        const double shift = lpRowShift_[static_cast<std::size_t>(r)];
        WriteItemBounds(*lpConsData_, r, key, lo - shift, up - shift);
    } else {
        const int c = lpInvPermVars_[static_cast<std::size_t>(k)];
        if (c < lpVars_) WriteItemBounds(*lpVarsData_, c, key, lo, up);
    }
}

// Inline at the bound setters of this file, which have checked idx: it runs for every bound change.
[[gnu::always_inline]] inline void TreeWorker::TrackItem(int idx) {
    if (idx < numCons_)
        TrackRows(idx, idx + 1);
    else
        TrackCols(idx - numCons_, idx - numCons_ + 1);
}

// The tables, lists and counts are read through pointers taken once: the stores into the lists
// may alias anything, which would otherwise reload each of them per row when the whole table is
// tracked. Nothing here writes a table it reads.
[[gnu::always_inline]] inline void TreeWorker::TrackRows(int first, int last) {
    const Sol<double>& nodeSol = *nodeLpSol_;
    const char* ks = nodeSol.GetKs();
    const int solRows = nodeSol.GetNumCons();
    const int* invPerm = lpInvPermCons_.data();
    const int lpCons = lpCons_;
    const long long pass = passCount_;
    long long* counts = compressCounts_.data();
    IndexStampList& globalList = *globalRowList_;
    IndexStampList& localList = *localRowList_;
    const char* globalTypes = globalCons_->GetTypes();
    const double* globalObj = globalCons_->GetObj();
    const char* globalKeys = globalCons_->GetKeys();
    const char* localTypes = localCons_->GetTypes();
    const double* localObj = localCons_->GetObj();
    const char* localKeys = localCons_->GetKeys();
    if (first >= last) return;
    const ListMembership inGlobal(globalList);
    const ListMembership inLocal(localList);
    for (int i = first; i < last; ++i) {
        // A row free on neither side is relevant on both lists.
        if (globalKeys[i] != TvoBndFr && localKeys[i] != TvoBndFr) {
            if (inGlobal(i) && inLocal(i)) continue;
            const bool inLp = invPerm[static_cast<std::size_t>(i)] < lpCons;
            if (!inGlobal(i)) Track(globalList, i, true, inLp, pass, counts);
            if (!inLocal(i)) Track(localList, i, true, inLp, pass, counts + 2);
            continue;
        }
        const bool basic = i < solRows && ks[i] == TvoStaBa;
        // A free basic continuous row without objective entry: the node LP can do without it.
        auto relevant = [&](const char* types, const double* obj, const char* keys) {
            return !(basic && !IsIntegerType(types[i]) && obj[i] == 0.0 && keys[i] == TvoBndFr);
        };
        const bool inLp = invPerm[static_cast<std::size_t>(i)] < lpCons;
        const bool globalRelevant = relevant(globalTypes, globalObj, globalKeys);
        if (globalRelevant != inGlobal(i)) Track(globalList, i, globalRelevant, inLp, pass, counts);
        const bool localRelevant = relevant(localTypes, localObj, localKeys);
        if (localRelevant != inLocal(i)) Track(localList, i, localRelevant, inLp, pass, counts + 2);
    }
}

// As TrackRows; the status writes go through the records' writers, each where it is due.
[[gnu::always_inline]] inline void TreeWorker::TrackCols(int first, int last) {
    Sol<double>& nodeSol = *nodeLpSol_;
    Sol<double>& lpSol = *lpSol_;
    // Writing a status leaves a record defined, so the tests below hold for the whole range.
    const bool nodeDefined = nodeSol.IsDefined();
    const int solCols = nodeSol.GetNumVars();
    const bool lpDefined = lpSol.IsDefined();
    const int lpSolCols = lpSol.GetNumVars();
    const int* invPerm = lpInvPermVars_.data();
    const int lpVars = lpVars_;
    const long long pass = passCount_;
    long long* counts = compressCounts_.data();
    IndexStampList& globalList = *globalColList_;
    IndexStampList& localList = *localColList_;
    const char* globalKeys = globalVars_->GetKeys();
    const char* localKeys = localVars_->GetKeys();
    const char* kx = nodeSol.GetKx();
    if (first >= last) return;
    const ListMembership inGlobal(globalList);
    const ListMembership inLocal(localList);
    for (int v = first; v < last; ++v) {
        const char globalKey = globalKeys[v];
        const char localKey = localKeys[v];
        // A column fixed on neither side takes no status and is relevant on both lists.
        if (globalKey != TvoBndFx && localKey != TvoBndFx) {
            if (inGlobal(v) && inLocal(v)) continue;
            const bool inLp = invPerm[static_cast<std::size_t>(v)] < lpVars;
            if (!inGlobal(v)) Track(globalList, v, true, inLp, pass, counts + 4);
            if (!inLocal(v)) Track(localList, v, true, inLp, pass, counts + 6);
            continue;
        }
        const bool defined = nodeDefined && v < solCols;
        const int lpIdx = invPerm[static_cast<std::size_t>(v)];
        if (defined && globalKey == TvoBndFx && kx[v] != TvoStaBa) nodeSol.ModifyKx()[v] = TvoStaFx;
        if (lpIdx < lpVars && localKey == TvoBndFx && lpDefined && lpIdx < lpSolCols && defined &&
            kx[v] != TvoStaBa)
            lpSol.ModifyKx()[lpIdx] = TvoStaFx;
        const bool fixedInSol = defined && kx[v] == TvoStaFx;
        const bool inLp = lpIdx < lpVars;
        const bool globalRelevant = !(globalKey == TvoBndFx && fixedInSol);
        if (globalRelevant != inGlobal(v)) Track(globalList, v, globalRelevant, inLp, pass, counts + 4);
        const bool localRelevant = !(localKey == TvoBndFx && fixedInSol);
        if (localRelevant != inLocal(v)) Track(localList, v, localRelevant, inLp, pass, counts + 6);
    }
}

void TreeWorker::GetLocalBnd(int idx, char& key, double& lo, double& up) {
    if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
    const bool isRow = idx < numCons_;
    const RowColData& d = isRow ? *localCons_ : *localVars_;
    const int k = isRow ? idx : idx - numCons_;
    key = d.GetKeys()[k];
    lo = d.GetLos()[k];
    up = d.GetUps()[k];
}

void TreeWorker::SetLocalType(int idx, char type, bool ignored, bool toPropagation, bool keepGlobal) {
    (void)ignored;
    TVO_TRY {
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        const bool isRow = idx < numCons_;
        const int k = isRow ? idx : idx - numCons_;
        RowColData& local = isRow ? *localCons_ : *localVars_;
        if (keepGlobal) {
            const char g = (isRow ? *globalCons_ : *globalVars_).GetTypes()[k];
            if (g == TvoVarTypeBin)
                type = TvoVarTypeBin;
            else if ((g == TvoVarTypeInt || g == TvoVarTypeSemiInt) && !IsIntegerType(type))
                type = g;
        }
        const char oldType = local.GetTypes()[k];
        local.GetTypesRW()[k] = type;
        const int lpIdx =
            isRow ? lpInvPermCons_[static_cast<std::size_t>(k)] : lpInvPermVars_[static_cast<std::size_t>(k)];
        if (lpIdx < (isRow ? lpCons_ : lpVars_))
            (isRow ? *lpConsData_ : *lpVarsData_).GetTypesRW()[lpIdx] = type;
        if (toPropagation) domainPropagation_->UpdatePrimalTypes(idx, oldType, type, true);
    }
    TVO_CATCH
}

void TreeWorker::SetLocalBnd(int idx, char key, double lo, double up, bool ignored, bool toPropagation,
                             bool updateLp, bool keepGlobal, bool syncLogics) {
    (void)ignored;
    TVO_TRY {
        // The index test comes before the debug check: that check reads the debug solution at idx.
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        if (debugSol_ != nullptr && !inDive_ && IsDebugSolValid()) DebugSolCheckBound(idx, key, lo, up);

        // One body per item family, chosen once: the row and column steps then run without
        // their tests of the family, and the row count read here stays valid across the
        // stores below.
        const int m = numCons_;
        auto apply = [&](auto rowTag) {
            constexpr bool kRow = decltype(rowTag)::value;
            const int k = kRow ? idx : idx - m;
            RowColData& local = kRow ? *localCons_ : *localVars_;
            const RowColData& global = kRow ? *globalCons_ : *globalVars_;
            const double tolPrim = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
            const char oldType = local.GetTypes()[k];
            const char oldKey = local.GetKeys()[k];
            const double oldLo = local.GetLos()[k];
            const double oldUp = local.GetUps()[k];

            char newKey = key;
            double newLo = lo;
            double newUp = up;
            if (keepGlobal && !(kRow && key == TvoBndFr)) {
                const char gKey = global.GetKeys()[k];
                if (kRow && gKey == TvoBndFr) {
                    // A constraint free in the whole tree stays free at the node.
                    newKey = gKey;
                    newLo = global.GetLos()[k];
                    newUp = global.GetUps()[k];
                } else {
                    // An integer item's global bound may sit a rounding error below its integer
                    // (449.99999999999994 from presolve's arithmetic): rounded without the
                    // integrality tolerance it would lose the whole unit it admits.
                    const double roundTol =
                        IsIntegerType(oldType) ? dbParam_.GetElem(TvoPrmDbMipTolInt).Get(1) : 0.0;
                    TightenBoundPair(oldType, newKey, newLo, newUp, gKey, global.GetLos()[k],
                                     global.GetUps()[k], roundTol, tolPrim);
                }
            }
            WriteItemBounds(local, k, newKey, newLo, newUp);

            MirrorToNodeLp(kRow, k, newKey, newLo, newUp);

            // A variable's tracking update may mark it fixed in the node solution before the
            // test reads its status; a constraint's reads the status the test saw.
            if (!kRow && updateLp) TrackItem(idx);
            if (!NodeSolStaysValid(*nodeLpSol_, m, idx, newKey, newLo, newUp)) primValid_ = false;
            if (kRow && updateLp) TrackItem(idx);

            if (toPropagation)
                domainPropagation_->UpdatePrimalBounds(idx, oldKey, oldLo, oldUp, newKey, newLo, newUp, true,
                                                       true);
            if (updateLp && (newKey == TvoBndRa || newKey == TvoBndFx) && newUp + tolPrim < newLo)
                localInfeasible_ = true;
            if (syncLogics)
                SyncLocalFixing(*globalLogics_, *localLogics_, idx, oldType == TvoVarTypeBin, oldKey, oldLo,
                                key, lo);
        };
        if (idx < m)
            apply(std::true_type{});
        else
            apply(std::false_type{});
    }
    TVO_CATCH
}

bool TreeWorker::UpdateLocalBnd(int idx, char& key, double& lo, double& up, bool alsoGlobal, bool ignored,
                                bool updatePropagation, bool updateTracking, bool updateLogics) {
    (void)ignored;
    TVO_TRY {
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        if (alsoGlobal) UpdateGlobalBnd(idx, key, lo, up, true);

        const bool isRow = idx < numCons_;
        const int k = isRow ? idx : idx - numCons_;
        RowColData& local = isRow ? *localCons_ : *localVars_;
        const char type = local.GetTypes()[k];
        const char oldKey = local.GetKeys()[k];
        const double oldLo = local.GetLos()[k];
        const double oldUp = local.GetUps()[k];
        char newKey = oldKey;
        double newLo = oldLo;
        double newUp = oldUp;
        const bool changed = TightenBoundPair(type, newKey, newLo, newUp, key, lo, up, 1e-6, kBoundFixTol);
        if (changed) {
            WriteItemBounds(local, k, newKey, newLo, newUp);
            MirrorToNodeLp(isRow, k, newKey, newLo, newUp);
            if (updateTracking) {
                if (!NodeSolStaysValid(*nodeLpSol_, numCons_, idx, newKey, newLo, newUp)) primValid_ = false;
                TrackItem(idx);
            }
            if (updatePropagation)
                domainPropagation_->UpdatePrimalBounds(idx, oldKey, oldLo, oldUp, newKey, newLo, newUp, true,
                                                       true);
            key = newKey;
            lo = newLo;
            up = newUp;
        }
        if (updateLogics)
            SyncLocalFixing(*globalLogics_, *localLogics_, idx, type == TvoVarTypeBin, oldKey, oldLo, key,
                            lo);
        if (debugSol_ != nullptr && !inDive_ && IsDebugSolValid()) DebugSolCheckBound(idx, key, lo, up);
        return changed;
    }
    TVO_CATCH
}

void TreeWorker::UpdateActivityAndSol(int idx) {
    TVO_TRY {
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        TrackItem(idx);
    }
    TVO_CATCH
}

void TreeWorker::UpdateTracking() {
    TVO_TRY {
        TrackRows(0, numCons_);
        TrackCols(0, numVars_);
    }
    TVO_CATCH
}

void TreeWorker::SetSolution(int j, char statusKey, double value, double dual) {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        if (j < 0 || j >= m + n + maxCuts_) TVO_THROW(TvoRetPosBug);
        primValid_ = false;
        dualValid_ = false;
        luValid_ = false;
        // A non-basic entry sits on its bound, whatever value says.
        auto valueOn = [&](const RowColData& d, int k) {
            if (statusKey == TvoStaLo || statusKey == TvoStaFx) return d.GetLos()[k];
            if (statusKey == TvoStaUp) return d.GetUps()[k];
            return value;
        };
        if (j < m) {
            const double x = valueOn(*localCons_, j);
            auto setRow = [&](Sol<double>& s, int r) {
                if (r >= s.GetNumCons()) return;
                s.ModifyKs()[r] = statusKey;
                s.ModifyXs()[r] = x;
                s.ModifyDualCons()[r] = dual;
                s.ModifyY()[r] = dual;
            };
            setRow(*nodeLpSol_, j);
            const int r = lpInvPermCons_[static_cast<std::size_t>(j)];
            if (r < lpCons_) setRow(*lpSol_, r);
            TrackItem(j);
        } else if (j < m + n) {
            const int v = j - m;
            const double x = valueOn(*localVars_, v);
            auto setCol = [&](Sol<double>& s, int c) {
                if (c >= s.GetNumVars()) return;
                s.ModifyKx()[c] = statusKey;
                s.ModifyXx()[c] = x;
                s.ModifyRc()[c] = dual;
            };
            setCol(*nodeLpSol_, v);
            const int c = lpInvPermVars_[static_cast<std::size_t>(v)];
            if (c < lpVars_) setCol(*lpSol_, c);
            TrackItem(j);
        } else {
            const int i = j - m - n;
            const double x = valueOn(*cutRowsData_, i);
            for (Sol<double>* s : {cutSol_.get(), cutSol2_.get()}) {
                if (i >= s->GetNumCons()) continue;
                s->ModifyKs()[i] = statusKey;
                s->ModifyXs()[i] = x;
                s->ModifyDualCons()[i] = dual;
            }
        }
    }
    TVO_CATCH
}

void TreeWorker::SetLocalOrgBndIdx(int num, int* vars, char* types, char* keys, double* lo, double* up,
                                   long long& numItems, long long& numTightened, long long& numNewSides,
                                   long long& numNewFixed, long long& numNewFixedInt, bool ignored,
                                   bool updatePropagation, bool tightenByGlobal) {
    TVO_TRY {
        for (int i = 0; i < num; ++i) {
            const int v = vars[i];
            if (v < 0 || v >= numVars_) TVO_THROW(TvoRetPosBug);
            const char curKey = localVars_->GetKeys()[v];
            const bool curInt = IsIntegerType(localVars_->GetTypes()[v]);
            const double curLo = localVars_->GetLos()[v];
            const double curUp = localVars_->GetUps()[v];
            CountListChange(curKey, curLo, curUp, keys[i], lo[i], up[i], curInt, numTightened, numNewSides,
                            numNewFixed, numNewFixedInt);
            SetLocalBnd(numCons_ + v, keys[i], lo[i], up[i], ignored, updatePropagation, true,
                        tightenByGlobal, true);
            SetLocalType(numCons_ + v, types[i], ignored, updatePropagation, true);
            ++numItems;
        }
    }
    TVO_CATCH
}

void TreeWorker::SetLocalSlackBndIdx(int num, int* cons, char* types, char* keys, double* lo, double* up,
                                     long long& numItems, long long& numTightened, long long& numNewSides,
                                     long long& numNewFixed, long long& numNewFixedInt, bool ignored,
                                     bool updatePropagation) {
    TVO_TRY {
        for (int i = 0; i < num; ++i) {
            const int j = cons[i];
            if (j < 0 || j >= numCons_) TVO_THROW(TvoRetPosBug);
            CountListChange(localCons_->GetKeys()[j], localCons_->GetLos()[j], localCons_->GetUps()[j],
                            keys[i], lo[i], up[i], IsIntegerType(localCons_->GetTypes()[j]), numTightened,
                            numNewSides, numNewFixed, numNewFixedInt);
            SetLocalBnd(j, keys[i], lo[i], up[i], ignored, updatePropagation, true, true, true);
            SetLocalType(j, types[i], ignored, updatePropagation, true);
            ++numItems;
        }
    }
    TVO_CATCH
}

void TreeWorker::ApplyOrgBounds(SparseVector<char, false>& keys, SparseVector<double, false>& los,
                                SparseVector<double, false>& ups, bool alsoGlobal) {
    TVO_TRY {
        const double t = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
        // The bounds go into the node LP's columns too.
        if (keys.size_ > 0) keptGap_.valid = false;
        for (int p = 0; p < keys.size_; ++p) {
            const int c = keys.items_[p].idx;
            const char k = keys.items_[p].val;
            if (c < 0 || c >= lpVars_) TVO_THROW(TvoRetPosBug);
            const int v = lpPermVars_[static_cast<std::size_t>(c)];
            const bool isInt = IsIntegerType(localVars_->GetTypes()[v]);
            if (HasLoBound(k)) {
                if (!los.IsInVec(c)) TVO_THROW(TvoRetPosBug);
                double w = los.Get(c);
                if (isInt) w = std::ceil(w - t);
                if (HasUpBound(localVars_->GetKeys()[v])) w = std::min(w, localVars_->GetUps()[v]);
                UpdateLocalLoBnd(numCons_ + v, w, alsoGlobal, true, true, true);
            }
            if (HasUpBound(k)) {
                if (!ups.IsInVec(c)) TVO_THROW(TvoRetPosBug);
                double w = ups.Get(c);
                if (isInt) w = std::floor(w + t);
                if (HasLoBound(localVars_->GetKeys()[v])) w = std::max(w, localVars_->GetLos()[v]);
                UpdateLocalUpBnd(numCons_ + v, w, alsoGlobal, true, true, true);
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo

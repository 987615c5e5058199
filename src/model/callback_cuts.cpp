// Callback queries: the host's own cuts, the worker's cut pools, pruning and the branching choice.
#include <cstdint>

#include "branchselect/branch.h"
#include "cuts/cutpool/cutpool.h"
#include "cuts/cuts.h"
#include "memmanager/memstl.h"
#include "model/callbackquery.h"
#include "tools/argcheck.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Adds up the entries of a column named more than once, keeping each column at its first place,
// and drops the entries that are exactly 0; returns how many are left at the front of the arrays.
// The marks (as many as there are columns, all 0) are 0 again on return.
int MergeRepeatedColumns(int nz, int* idx, double* val, DebugMarks& marks) {
    int kept = 0;
    for (int k = 0; k < nz; ++k) {
        int& slot = marks[static_cast<std::size_t>(idx[k])];
        if (slot == 0) {
            idx[kept] = idx[k];
            val[kept] = val[k];
            slot = ++kept;
        } else {
            val[slot - 1] += val[k];
        }
    }
    int left = 0;
    for (int k = 0; k < kept; ++k) {
        marks[static_cast<std::size_t>(idx[k])] = 0;
        if (val[k] == 0.0) continue;
        idx[left] = idx[k];
        val[left] = val[k];
        ++left;
    }
    return left;
}

}  // namespace

void CallbackQuery::AddCut(int global, TvoBoundKey key, int nz, const int* idx, double lo, double up,
                           const double* val) {
    TvoDebugNULL(idx);
    TvoDebugNULL(val);
    TvoDebugMinI(nz, 0);
    TvoDebugI(key, TvoBndBegin, TvoBndEnd);
    RequireOfferedBounds(key, lo, up);
    if (h_.worker == nullptr) return;
    TreeWorker& w = *h_.worker;
    Tools& tools = w.GetTools();
    MemAlloc& alloc = tools.GetMem()->GetMemAlloc();
    // Indices outside the worker problem's variables never reach its data.
    DebugMarks marks(MemStlZero<int>(&alloc, MemStatMipCuts));
    TvoDebugIdx(nz, idx, 0, w.GetNumVars(), marks, DebugScans());
    if (DebugScans()) TvoDebugVecA(nz, val, 1e30);
    if (nz == 0) return;
    // The cut service scales and rewrites its arrays: it works on copies.
    TvoVector<int> cutIdx(idx, idx + nz, MemStl<int>(&alloc, MemStatMipCuts));
    TvoVector<double> cutVal(val, val + nz, MemStl<double>(&alloc, MemStatMipCuts));
    // Without the duplicate scan a column may come more than once; the cut store takes each column
    // once, so its entries are added up here.
    const int merged = MergeRepeatedColumns(nz, cutIdx.data(), cutVal.data(), marks);
    // Entries that cancel leave no cut, as nz 0 does.
    if (merged == 0) return;
    // A global cut is scaled and strengthened over the global bounds, a local one over the node's.
    const bool local = global != 1;
    int tightened = 0;
    AddWorkerCut(w, CutMethodUser, static_cast<char>(key), merged, cutIdx.data(), cutVal.data(), lo, up,
                 local, local, tightened);
}

void CallbackQuery::GetNumPoolCuts(int* num) {
    TvoDebugNULL(num);
    *num = 0;
    if (h_.worker != nullptr) *num = h_.worker->GetNumPoolCuts();
}

void CallbackQuery::GetNumLpCuts(int* num) {
    TvoDebugNULL(num);
    *num = 0;
    if (h_.worker != nullptr) *num = h_.worker->GetNumLpCuts();
}

void CallbackQuery::GetCut(int k, int* inFirstPool, int* active, unsigned long long* id, TvoBoundKey* key,
                           double* lo, double* up, int* nz, int* idx, double* val) {
    TvoDebugNULL(inFirstPool);
    TvoDebugNULL(active);
    TvoDebugNULL(id);
    TvoDebugNULL(key);
    TvoDebugNULL(lo);
    TvoDebugNULL(up);
    TvoDebugNULL(nz);
    TvoDebugNULL(idx);
    TvoDebugNULL(val);
    TreeWorker& w = Worker();
    TvoDebugI(k, 0, w.GetNumPoolCuts());
    CutPool& first = w.GetCutPool();
    const int inFirst = first.GetNumCuts();
    CutPool& pool = k < inFirst ? first : w.GetCutPoolUser();
    const int pos = k < inFirst ? k : k - inFirst;
    const unsigned long cutId = pool.GetCutIdI(pos);
    char cutKey = 0;
    double cutLo = 0.0;
    double cutUp = 0.0;
    int cutNz = 0;
    // Never more entries than the worker problem has variables.
    pool.GetCutI(pos, cutKey, cutLo, cutUp, cutNz, idx, val, w.GetNumVars());
    *inFirstPool = k < inFirst ? 1 : 0;
    *active = w.IsCutActive(cutId) ? 1 : 0;
    *id = cutId;
    *key = static_cast<TvoBoundKey>(cutKey);
    *lo = cutLo;
    *up = cutUp;
    *nz = cutNz;
}

void CallbackQuery::PruneNode() {
    Worker();
    if (h_.branch != nullptr) {
        h_.branchResult = BranchRetInfeasible;
        return;
    }
    // Whichever of them the calling location reads back ends the node as pruned.
    h_.nodeResult = BasisSelectRetInfeasible;
    h_.heuristicResult = HeuRetInfeasible;
    h_.lpResult = OptimizeRetPrimInf;
}

void CallbackQuery::GetBranchList(int* count, int* vars, double* scores) {
    TvoDebugNULL(count);
    TvoDebugNULL(vars);
    TvoDebugNULL(scores);
    if (h_.branch == nullptr) TVO_THROW(TvoRetUserMisplacedCallback);
    h_.branch->GetCandidateScores(count, vars, scores);
}

void CallbackQuery::SetBranchVar(int j) {
    if (h_.branch == nullptr || h_.worker == nullptr) TVO_THROW(TvoRetUserMisplacedCallback);
    TvoDebugI(j, 0, h_.worker->GetNumVars());
    // A prune or a bound change in this call has already decided the branching step.
    if (h_.branchResult != 0) return;
    h_.branch->SetUserBranchVar(j);
}

}  // namespace tvo

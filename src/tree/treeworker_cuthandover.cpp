// Tree worker: the master thread takes over the cut side of a finished node (the cuts it made,
// activated and took out, its cut order and cut-row status keys) into the node's differences.
#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutqueue.h"
#include "memmanager/memman.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/nodediff.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Per cut method: the statistic items counted for an activation at the root and at other nodes
// (the node delta item is the node item's Delta twin). The rows follow the method values, not the
// order of the items.
struct CutMethodItems {
    // An activation counts either in root, or in node and nodeDelta together.
    TreeWorkerStatItemInt root;
    TreeWorkerStatItemInt node;
    TreeWorkerStatItemInt nodeDelta;
};

constexpr CutMethodItems kCutMethodItems[] = {
    {TreeWorkerStatItemIntRootCutUser, TreeWorkerStatItemIntNodeCutUser,
     TreeWorkerStatItemIntNodeCutUserDelta},
    {TreeWorkerStatItemIntRootCutImpliedBound, TreeWorkerStatItemIntNodeCutImpliedBound,
     TreeWorkerStatItemIntNodeCutImpliedBoundDelta},
    {TreeWorkerStatItemIntRootCutImpliedSlackBound, TreeWorkerStatItemIntNodeCutImpliedSlackBound,
     TreeWorkerStatItemIntNodeCutImpliedSlackBoundDelta},
    {TreeWorkerStatItemIntRootCutGomory, TreeWorkerStatItemIntNodeCutGomory,
     TreeWorkerStatItemIntNodeCutGomoryDelta},
    {TreeWorkerStatItemIntRootCutGomoryFractional, TreeWorkerStatItemIntNodeCutGomoryFractional,
     TreeWorkerStatItemIntNodeCutGomoryFractionalDelta},
    {TreeWorkerStatItemIntRootCutMir, TreeWorkerStatItemIntNodeCutMir, TreeWorkerStatItemIntNodeCutMirDelta},
    {TreeWorkerStatItemIntRootCutTwoMir, TreeWorkerStatItemIntNodeCutTwoMir,
     TreeWorkerStatItemIntNodeCutTwoMirDelta},
    {TreeWorkerStatItemIntRootCutTightCoeff, TreeWorkerStatItemIntNodeCutTightCoeff,
     TreeWorkerStatItemIntNodeCutTightCoeffDelta},
    {TreeWorkerStatItemIntRootCutFlowCover, TreeWorkerStatItemIntNodeCutFlowCover,
     TreeWorkerStatItemIntNodeCutFlowCoverDelta},
    {TreeWorkerStatItemIntRootCutZeroHalf, TreeWorkerStatItemIntNodeCutZeroHalf,
     TreeWorkerStatItemIntNodeCutZeroHalfDelta},
    {TreeWorkerStatItemIntRootCutKnapsackCover, TreeWorkerStatItemIntNodeCutKnapsackCover,
     TreeWorkerStatItemIntNodeCutKnapsackCoverDelta},
    {TreeWorkerStatItemIntRootCutClique, TreeWorkerStatItemIntNodeCutClique,
     TreeWorkerStatItemIntNodeCutCliqueDelta},
    {TreeWorkerStatItemIntRootCutDantzig, TreeWorkerStatItemIntNodeCutDantzig,
     TreeWorkerStatItemIntNodeCutDantzigDelta},
};
// The method value is the row index. The assertion proves the number of rows but not their order,
// so a new method needs its row at the place of its value.
static_assert(sizeof(kCutMethodItems) / sizeof(kCutMethodItems[0]) == CutMethodEnd,
              "one row of items per cut method");

}  // namespace

// Counts the activations of the finished node first, then writes its changes to the node and
// empties the sets. Counting has to come first because it reads activatedHere_, and it needs the
// cuts still in their pools to learn their method.
void TreeWorker::CutsFinalizeNodeSerial() {
    TVO_TRY {
        const bool root = IsRootNode();
        for (const auto& e : activatedHere_) {
            // The global pool is asked first and the local one second. If neither holds the cut,
            // method stays CutMethodEnd.
            int i = globalCutPool_->GetCutIdx(e.first);
            CutMethod method = CutMethodEnd;
            if (i >= 0) {
                method = globalCutPool_->GetCutTypeI(i);
            } else {
                i = localCutPool_->GetCutIdx(e.first);
                if (i >= 0) method = localCutPool_->GetCutTypeI(i);
            }
            // The range test guards the table index below. A cut without a known method still goes
            // into the totals but into no row of the table, so the totals may exceed the sum over
            // the methods.
            const bool counted = method >= 0 && method < CutMethodEnd;
            if (root) {
                ++statInt_[TreeWorkerStatItemIntRootNumCuts];
                if (counted) ++statInt_[kCutMethodItems[method].root];
            } else {
                ++statInt_[TreeWorkerStatItemIntNodeNumCuts];
                ++statInt_[TreeWorkerStatItemIntNodeNumCutsDelta];
                if (counted) {
                    ++statInt_[kCutMethodItems[method].node];
                    ++statInt_[kCutMethodItems[method].nodeDelta];
                }
            }
        }
        const bool changed = !activatedHere_.empty() || !inactivatedHere_.empty() || !newCuts_.empty();
        cutQueue_->SetScoresValid(false);
        if (changed) {
            // The sets are cleared after the write, or the next node would take over the same
            // changes again. The call is made just when there is something to write, as it throws
            // without a node.
            CutsWriteCachePoolSerial();
            activatedHere_.clear();
            inactivatedHere_.clear();
            newCuts_.clear();
        }
    }
    TVO_CATCH
}

// New global cuts are passed on as ids, in separate lists for user cuts and the others, while new
// local cuts are copied whole into the node. Activations and removals follow last and name their
// cuts by id, so the node has its local cuts before anything refers to them.
void TreeWorker::CutsWriteCachePoolSerial() {
    TVO_TRY {
        if (node_ == nullptr) TVO_THROW(TvoRetPosBug);
        MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
        TvoVector<int> idx(MemStl<int>(&alloc, MemStatMipTreeWorkers));
        TvoVector<double> val(MemStl<double>(&alloc, MemStatMipTreeWorkers));
        idx.resize(static_cast<std::size_t>(numVars_) + 1);
        val.resize(static_cast<std::size_t>(numVars_) + 1);
        for (const auto& e : newCuts_) {
            const std::uint64_t id = e.first;
            switch (e.second) {
                case TreeWorkerCutMethodValidGlobal:
                    newGlobalCuts_.push_back(id);
                    break;
                case TreeWorkerCutMethodValidGlobalUser:
                    newGlobalUserCuts_.push_back(id);
                    break;
                case TreeWorkerCutMethodValidLocal:
                case TreeWorkerCutMethodValidLocalUser: {
                    // A new local cut has to be in the local pool still, since its row is copied
                    // from there; if it is not, the handover ends with an error instead of losing
                    // the cut.
                    const int i = localCutPool_->GetCutIdx(id);
                    if (i < 0) TVO_THROW(TvoRetPosBug);
                    char key = TvoBndFr;
                    double lo = 0.0;
                    double up = 0.0;
                    int nz = 0;
                    localCutPool_->GetCutI(i, key, lo, up, nz, idx.data(), val.data(), numVars_);
                    // Both counters grow by the length of the row just read, for user cuts and the
                    // others alike.
                    statInt_[TreeWorkerStatItemIntLocalCutNz] += nz;
                    statInt_[TreeWorkerStatItemIntLocalCutNzDelta] += nz;
                    // The method from newCuts_ goes along, so that the node can still tell local
                    // user cuts from the other local cuts.
                    node_->AddCut(numCons_, numVars_, e.second, localCutPool_->GetCutTypeI(i), id, lo, up,
                                  key, nz, idx.data(), val.data());
                    break;
                }
                default:
                    TVO_THROW(TvoRetPosBug);
            }
        }
        for (const auto& e : activatedHere_) node_->AddCutActivate(numCons_, numVars_, 0, e.first);
        for (const auto& e : inactivatedHere_) node_->AddCutInActivate(numCons_, numVars_, 0, e.first);
    }
    TVO_CATCH
}

// cutOrder_ and cutSol2_ hold the order and keys as last stored. Each position up to maxCuts_ is
// compared with the LP, differences go to the node, and the stored copy is brought up to date, so
// a second call without changes records nothing. The size checks come before any change, which
// keeps a mismatch from leaving the record half written.
void TreeWorker::StoreCutOrderDiffSerial() {
    TVO_TRY {
        if (node_ == nullptr) TVO_THROW(TvoRetPosBug);
        if (!node_->HasNodeDiff()) node_->CreateNodeDiff(numCons_, numVars_);
        NodeDiff& diff = node_->GetNodeDiff();
        const int capacity = maxCuts_;
        if (numLpCuts_ < 0 || numLpCuts_ > capacity ||
            lpCutIds_.size() < static_cast<std::size_t>(numLpCuts_) ||
            cutOrder_.size() < static_cast<std::size_t>(capacity) || cutSol_->GetNumCons() < capacity ||
            cutSol2_->GetNumCons() < capacity)
            TVO_THROW(TvoRetPosBug);
        const int keyBase = numCons_ + numVars_;
        const char* lpKeys = cutSol_->GetKs();
        long long keyChanges = 0;
        for (int pos = 0; pos < capacity; ++pos)
            keyChanges +=
                (pos < numLpCuts_ ? lpKeys[pos] : static_cast<char>(TvoStaUn)) != cutSol2_->GetKs()[pos];
        diff.GetSolDiffRW().ReserveStatKeys(keyChanges);
        for (int pos = 0; pos < capacity; ++pos) {
            // Positions past the last cut row count as empty, with id 0 and key TvoStaUn. They are
            // compared too, so that a shorter cut list overwrites what a longer one left behind.
            const bool inLp = pos < numLpCuts_;
            const std::uint64_t want = inLp ? lpCutIds_[static_cast<std::size_t>(pos)] : 0;
            std::uint64_t& stored = cutOrder_[static_cast<std::size_t>(pos)];
            if (stored != want) {
                // With stored ids 7, 9, 4 and LP rows 7, 5, position 0 records nothing, position 1
                // records 9 to 5 and position 2 records 4 to 0. The old id must be passed before
                // the next line overwrites it through the reference.
                node_->AddCutOrder(numCons_, numVars_, pos, stored, want);
                stored = want;
            }
            const char key = inLp ? lpKeys[pos] : static_cast<char>(TvoStaUn);
            const char old = cutSol2_->GetKs()[pos];
            if (old != key) {
                // Cut keys are numbered after those of the constraints and variables: with 30
                // constraints and 20 variables, position 2 is key 52. The loop above counted with
                // the same comparison, so the space reserved matches the number of keys added
                // here.
                diff.AddChangesStatKey(keyBase + pos, old, key);
                cutSol2_->ModifyKs()[pos] = key;
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo

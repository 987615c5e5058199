// A small mixed-integer problem with everything a Mip and a branch-and-cut driver are built over,
// and peers that reach their statistic slots.
#ifndef TVO_TESTS_MIP_MIPDRIVERFIXTURE_H
#define TVO_TESTS_MIP_MIPDRIVERFIXTURE_H

#include <cfloat>
#include <memory>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "mip/mip.h"
#include "mip/miphistory.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {

// Gives tests direct access to the members of a driver and a Mip, and builds both over one shared
// small problem. The peers are static and mostly check neither index nor pointer, so a test must
// first bring the object into a state where the member exists. DriverProblem owns the pools,
// history, tree and driver and passes them on by reference or address, so it has to outlive each
// Mip made from it. MakeDriver creates the tree that GrowTree fills, so it comes first. Driver and
// Mip are given the same solution, pool and info items.
class BranchCutTestPeer {
public:
    static long long Int(const BranchCut& b, int i) { return b.statInt_[static_cast<std::size_t>(i)]; }
    static double Db(const BranchCut& b, int i) { return b.statDb_[static_cast<std::size_t>(i)]; }
    static void SetInt(BranchCut& b, int i, long long v) { b.statInt_[static_cast<std::size_t>(i)] = v; }
    static DomainPropagation& Propagation(BranchCut& b) { return *b.domainPropagation_; }
    static const TvoVector<double>& ConsMax(const BranchCut& b) { return b.consMaxBnd_; }
    static const TvoVector<double>& ConsMin(const BranchCut& b) { return b.consMinBnd_; }
    static const TvoVector<double>& VarsMax(const BranchCut& b) { return b.varsMaxBnd_; }
    static const TvoVector<double>& VarsMin(const BranchCut& b) { return b.varsMinBnd_; }
    static bool HasThreadPool(const BranchCut& b) { return static_cast<bool>(b.threadPool_); }
    // --- worker machinery ---
    static int WorkerState(const BranchCut& b, int i) { return b.workerStates_[static_cast<std::size_t>(i)]; }
    // Each flag is held through a pointer and read with load(), so a test can look at it while
    // workers may still be setting it.
    static bool ResultFlag(const BranchCut& b, int i) {
        return b.resultFlags_[static_cast<std::size_t>(i)]->load();
    }
    static Node* WorkerNode(const BranchCut& b, int i) { return b.workerNodes_[static_cast<std::size_t>(i)]; }
    // False means either that the flag is not raised or that there is no flag yet.
    static bool FinishedFlag(const BranchCut& b) { return b.finishedFlag_ && b.finishedFlag_->load(); }
    static int FinishedQueueSize(const BranchCut& b) { return b.finishedQueue_->size(); }
    static NotificationQueue& FinishedQueue(BranchCut& b) { return *b.finishedQueue_; }
    // Unlike the read above, this needs the flag to exist already.
    static void RaiseFinishedFlag(BranchCut& b) { b.finishedFlag_->store(true); }
    static int BusyCount(const BranchCut& b) { return b.busyCount_; }
    static int ThreadsHandedOut(const BranchCut& b) { return b.threadsHandedOut_; }
    static void SetThreadsHandedOut(BranchCut& b, int k) { b.threadsHandedOut_ = k; }
    static Tools& OwnTools(BranchCut& b) { return *b.tools_; }
    static void SetStopCode(BranchCut& b, int code) { b.stopCode_ = code; }
    static void SetRestartFlag(BranchCut& b, bool on) { b.restartFlag_ = on; }
    static int RestartCount(const BranchCut& b) { return b.restartCount_; }
    static void SetDb(BranchCut& b, int i, double v) { b.statDb_[static_cast<std::size_t>(i)] = v; }
    static CutPool& FirstCutPool(BranchCut& b) { return *b.cutPoolA_; }
    static Sol<double>* DebugSol(BranchCut& b) { return b.debugSol_; }
    // Maps the cut's id to the pool that holds it, true for the first. Adding the same id again
    // replaces the flag, and the cut itself must be appended to that pool separately.
    static void AddRootCut(BranchCut& b, std::uint64_t id, bool inFirstPool) {
        (*b.rootCuts_)[id] = inFirstPool;
    }
    static Sol<double>& LpSol(BranchCut& b) { return *b.lpSol_; }
};

class MipTestPeer {
public:
    // Returns a reference, as do the next three, so tests both read and assign the slot through
    // it.
    static long long& Int(Mip& m, int i) { return m.statInt_[static_cast<std::size_t>(i)]; }
    static double& Db(Mip& m, int i) { return m.statDb_[static_cast<std::size_t>(i)]; }
    static double& Time(Mip& m, int i) { return m.timeSlots_[static_cast<std::size_t>(i)]; }
    static double& MipOffset(Mip& m) { return m.mipTimeOffset_; }
    static Matrix& ByCol(Mip& m) { return m.matrixByCol_; }
    static Matrix& ByRow(Mip& m) { return m.matrixByRow_; }
    // The Mip takes ownership and deletes the model it held before, so the argument must come from
    // new and must not be freed by the test.
    static void SetRestartModel(Mip& m, Model* model) { m.restartModel_.reset(model); }
    // Null as long as the Mip holds no restart model; ownership stays with the Mip.
    static Model* RestartModel(Mip& m) { return m.restartModel_.get(); }
    static RowColData& ConsData(Mip& m) { return m.consData_; }
    static Sol<double>* DebugSol(Mip& m) { return m.debugSol_; }
    // Stores just the pointer that is given, so the solution has to stay alive while the Mip may
    // use it.
    static void SetDebugSol(Mip& m, Sol<double>* s) { m.debugSol_ = s; }
    static void SetPresolve(Mip& m, InternPresolve* p) { m.presolve_ = p; }
    static void TakeOverNestedStats(Mip& m, const Mip& nested) { m.TakeOverNestedStats(nested); }
    static bool CheckSearchVerdict(Mip& m, SolutionPool& pool) { return m.CheckSearchVerdict(pool); }
    // Needs no Mip object: the result depends on the arguments alone.
    static char RestartColumnKey(char key, char boundKey, double x, double lo, double up, double tol) {
        return Mip::RestartColumnKey(key, boundKey, x, lo, up, tol);
    }
};

// Makes an independent copy, which keeps its values when the vector changes later and can be
// compared with a std::vector by the test macros.
inline std::vector<double> PlainList(const TvoVector<double>& v) {
    return std::vector<double>(v.begin(), v.end());
}

// The worker problem with pools, cut pools, a tree and a history.
struct DriverProblem : public WorkerProblem {
    DriverProblem() : pool(&tools), hotPool(&tools), poolA(tools, 1, 3), poolB(tools, 2, 3) {
        pool.SetMaxSol(10);
    }
    // The driver goes first because it clears its tree when it goes. The root is released last,
    // under the same memory class it was created with, and only if GrowTree made one.
    ~DriverProblem() {
        driver.reset();
        tree.reset();
        if (root != nullptr) Node::Free(root, MemStatMipTree);
    }

    BranchCut& MakeDriver(int subMipLevel = 0, OptimizeCallback callback = nullptr,
                          void* userData = nullptr) {
        // An earlier driver clears its tree when it goes: it goes first.
        driver.reset();
        // The old tree is replaced only now that no driver refers to it; the new one is empty
        // until GrowTree sets a root.
        tree = std::make_unique<Tree>(tools, nullptr, poolA, poolB);
        driver = std::make_unique<BranchCut>(tools, tools, m, n, intParams, 0.0, dbParams, cons, vars, cols,
                                             rows, history, sol, pool, hotPool, *tree, poolA, poolB, intInfo,
                                             dbInfo, subMipLevel, nullptr, callback, nullptr, userData);
        return *driver;
    }
    // A root with `children` children (the tree then counts children + 1 nodes).
    Node& GrowTree(int children) {
        // Requires MakeDriver first, since the tree is null before that. The root has to be set in
        // the tree before children are added below it.
        root = Node::Create(tools, MemStatMipTree, 0, TvoNodeTypeLeaf, nullptr, 0.0, true);
        tree->SetRoot(*root);
        TreeWorker deciding;
        // All children hang directly below the root, and the flag alternates with k: three
        // children get true, false, true.
        for (int k = 0; k < children; ++k)
            tree->AddNode(deciding, root, 1.0, k % 2 == 0, 0, 0.5, TvoBndRa, 0.0, 1.0, TvoBndRa, 0.0, 0.0, 0,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return *root;
    }
    // Offers the point x to the pool; true when taken.
    bool Pool(const std::vector<double>& x, SolFound found = SolFoundDiving) {
        return pool.Add(Point(x), cons, vars, 0.0, 0, 0, found, false);
    }

    // Each call returns a new Mip owned by the caller. Several may exist side by side, as for a
    // restart, and they then share the pool and the info items, so what one writes there is seen
    // by the others.
    std::unique_ptr<Mip> MakeMip(int subMipLevel = 0) {
        return std::make_unique<Mip>(tools, m, n, intParams, dbParams, 0.0, cons, vars, cols, 0, nullptr,
                                     nullptr, history, &sol, &pool, &intInfo, &dbInfo, subMipLevel, nullptr,
                                     nullptr, nullptr, nullptr);
    }

    // Members are destroyed in reverse order of declaration, so the pools and the history,
    // declared ahead of tree and driver, outlast both.
    SolutionPool pool;
    SolutionPool hotPool;
    CutPool poolA;
    CutPool poolB;
    MipHistory history;
    std::unique_ptr<Tree> tree;
    // A plain pointer that the destructor frees; it stays null until GrowTree is called.
    Node* root = nullptr;
    std::unique_ptr<BranchCut> driver;
};

}  // namespace tvo

#endif  // TVO_TESTS_MIP_MIPDRIVERFIXTURE_H

// The pool of integer solutions of one problem: full copies of the best solutions offered, in
// ascending order of objective, each with an id given by the pool and the caller's account of
// where and how it was found.
//
// Every operation but construction, destruction and CompareObj has an unlocked body (name ending
// in ST) and a wrapper that runs it under the pool's reader-writer lock when locking is on
// (exclusive to change, shared to read). The lock is not re-entrant: bodies never call wrappers,
// and code that holds the lock calls bodies only.
//
// Pooled copies allocate through the pool's own context. A reference from GetSolution points at
// the pooled copy itself and is used after the lock has been released: nobody may remove, clear
// or swap entries meanwhile. To take a solution over into another context, assign it to a
// solution built on that context (Sol::operator=), never copy-construct it: the copy constructor
// keeps the source's allocator.
#ifndef TVO_SOLUTION_SOLUTIONPOOL_H
#define TVO_SOLUTION_SOLUTIONPOOL_H

#include <memory>
#include <vector>

#include "solution/sol.h"
#include "tarvo.h"

namespace tvo {

class RowColData;
class PoolMutex;  // tools/poollock.h
class Tools;

// How a pooled solution was found. Values 5, 7, 9, 10, 13 and 15 are not used.
enum SolFound {
    SolFoundNodeLp = 0,
    SolFoundStrongBranch = 1,
    SolFoundLockRounding = 2,
    SolFoundGreedyRounding = 3,
    SolFoundShiftRounding = 4,
    SolFoundDiving = 6,
    SolFoundRootReducedCost = 8,
    SolFoundRins = 11,
    SolFoundRens = 12,
    SolFoundImprove = 14,
    SolFoundGiven = 16
};

struct SolutionPoolEntry {
    double obj_;        // objective computed at admission
    long long solId_;   // the pool's id of the solution
    long long nodeId_;  // as the caller passed them
    long long nodeProcessId_;
    SolFound foundMethod_;
    std::unique_ptr<Sol<double>> sol_;  // owned copy, on the pool's context
};

// Solutions copied out of a pool, in its entry order.
typedef std::vector<std::unique_ptr<Sol<double>>> SolutionPoolCopies;

class SolutionPool {
public:
    explicit SolutionPool(Tools* tools);
    SolutionPool(const SolutionPool&) = delete;
    SolutionPool& operator=(const SolutionPool&) = delete;
    ~SolutionPool();

    // Exchanges contents, maximum, locking switch and tolerances; each pool keeps its context and
    // lock, and the pooled copies are rebuilt on the context of the pool that receives them. Only
    // this pool is locked.
    void Swap(SolutionPool& other);
    void SwapST(SolutionPool& other);
    // The two halves of a swap for a caller that stages several exchanges: copies of the pooled
    // solutions on the given context (may fail), then the exchange with the other pool's copies
    // (this pool's copies for the other, the other's for this), which cannot fail.
    SolutionPoolCopies CopySolutions(Tools* tools) const;
    SolutionPoolCopies CopySolutionsST(Tools* tools) const;
    void SwapWithCopies(SolutionPool& other, SolutionPoolCopies& toThis, SolutionPoolCopies& toOther);
    void SwapWithCopiesST(SolutionPool& other, SolutionPoolCopies& toThis,
                          SolutionPoolCopies& toOther) noexcept;

    // Offers a solution; its objective is objConst plus the constraint and variable objective
    // terms. With screen, a solution of close objective and equal variable values (within
    // tolValue_) to an entry is refused. Otherwise it is taken when the pool has room or its worst
    // entry is worse by more than tolImprove_; a full pool then drops its worst entries.
    bool Add(const Sol<double>& sol, const RowColData& cons, const RowColData& vars, double objConst,
             long long nodeId, long long nodeProcessId, SolFound found, bool screen);
    bool AddST(const Sol<double>& sol, const RowColData& cons, const RowColData& vars, double objConst,
               long long nodeId, long long nodeProcessId, SolFound found, bool screen);

    // Replaces the objective of entry i; nothing (no sort either) when it is unchanged.
    void UpdateObj(int i, double obj, bool sort);
    void UpdateObjST(int i, double obj, bool sort);
    // Ascending objective; equal objectives keep their order.
    void SortObj();
    void SortObjST();
    // Empties the pool and restarts the ids; maximum, locking and tolerances stay.
    void Clear();
    void ClearST();
    // Removes entry i; the others keep their order, ids are not reused.
    void Del(int i);
    void DelST(int i);

    static bool CompareObj(const SolutionPoolEntry& a, const SolutionPoolEntry& b) { return a.obj_ < b.obj_; }

    // Entry fields by position 0 .. size - 1 (ascending objective); code 33 for any other position.
    double GetObjST(int i) const;
    long long GetSolIdST(int i) const;
    long long GetNodeIdST(int i) const;
    long long GetNodeProcessIdST(int i) const;
    SolFound GetFoundMethodST(int i) const;
    // A writable reference counts as a change of the pool (see GetGeneration).
    Sol<double>& GetSolutionST(int i);
    const Sol<double>& ViewSolutionST(int i) const;
    double GetObj(int i) const;
    long long GetSolId(int i) const;
    long long GetNodeId(int i) const;
    long long GetNodeProcessId(int i) const;
    SolFound GetFoundMethod(int i) const;
    Sol<double>& GetSolution(int i);
    const Sol<double>& ViewSolution(int i) const;

    // A number that changes at every change of the pool: entries, their solutions and objectives,
    // order, maximum, tolerances, status, and every hand-out of a writable solution reference.
    // Equal numbers read at two times mean an unchanged pool.
    unsigned long long GetGeneration() const;

    void SetSolStatus(TvoSolStatus status);
    TvoSolStatus GetSolStatus() const;
    // Values below 1 store 1. Entries above a lowered maximum stay until the next admission.
    void SetMaxSol(int n);
    int GetMaxSol() const;
    int GetSize() const;

    bool HasSolId(long long id) const;
    // Position of the entry with this id, or -1.
    int FindSolId(long long id) const;

    // Sign change of the duals of every pooled solution; stored objectives and order stay.
    void Maximization();
    // Divides every stored objective by d; solutions and order stay.
    void DivideObj(double d);
    // Whether a solution of objective v passes the objective test of an admission.
    bool IsCandidate(double v);
    // Whether Add would refuse a solution with these n variable values and objective obj (from
    // Objective), so that a caller can skip building a solution the pool would not take.
    bool Refuses(const double* xx, int n, double obj, bool screen) const;
    // The objective Add gives a solution: objConst plus the m row and n column objective terms.
    static double Objective(const RowColData& cons, const RowColData& vars, double objConst, int m,
                            const double* xs, int n, const double* xx);

    // The same change on every pooled solution, after resetting the pool's and every solution's
    // status (which drops their rays). Stored objectives are not recomputed.
    void ExpandCons(int n);
    void DeleteCons(int n);
    void DeleteConsFromTo(int from, int to);
    void DeleteConsIdx(int num, const int* idx);
    void ExpandVars(int n);
    void DeleteVars(int n);
    void DeleteVarsFromTo(int from, int to);
    void DeleteVarsIdx(int num, const int* idx);

private:
    friend class SolutionPoolTestPeer;

    // Runs body under the exclusive (shared) lock when locking is on; the lock is released on
    // every exit. Defined in solution/solutionpool_lock.h, for the pool's own files.
    template <class F>
    auto Exclusive(F&& body) -> decltype(body());
    template <class F>
    auto Shared(F&& body) const -> decltype(body());

    bool PassesObjTest(double v) const;
    bool RefusesST(const double* xx, int n, double obj, bool screen) const;
    bool IsDuplicate(const double* xx, int n, double obj) const;
    template <class Op>
    void ChangeEverySolution(Op op);
    void Changed();

    Tools* tools_;
    TvoSolStatus solStatus_;
    long long nextSolId_;
    bool useLocking_;
    int numSol_;
    int maxSol_;
    std::vector<SolutionPoolEntry> entries_;
    double tolRelObj_;   // relative objective difference below which the screen compares values
    double tolImprove_;  // how much an offer must undercut the worst entry of a full pool
    double tolValue_;    // largest difference of one value at which two solutions count as equal
    unsigned long long generation_;
    // The reader-writer lock, held apart so that users of the pool need not parse Boost.Thread.
    std::unique_ptr<PoolMutex> mutex_;
};

}  // namespace tvo

#endif  // TVO_SOLUTION_SOLUTIONPOOL_H

// Parallel rows: each group keeps its first row with the intersected bounds of all members; the
// others leave as free rows. Postsolve restores every member's bounds and hands the kept row's
// dual to the member whose bound is active.
#ifndef TVO_PRESOLVE_PRESOLVEDUPLICATES_H
#define TVO_PRESOLVE_PRESOLVEDUPLICATES_H

#include "presolve/presolveaction.h"

namespace tvo {

class PresolveWorkWrapper;
class Tools;
template <class T>
class Sol;

class PresolveRowDuplicates : public PresolveAction {
public:
    PresolveRowDuplicates() : PresolveAction(ActRowDuplicates) {}
    ~PresolveRowDuplicates() override;
    // Pushed before it runs: the free-row records it pushes lie above it.
    void Presolve(PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    Tools* tools = nullptr;
    int numGroups = 0;
    int* groupStart = nullptr;  // numGroups + 1 entries
    int* members = nullptr;     // the kept row first in each group
    double* factors = nullptr;  // kept row = factor x member row
    char* savedKeys = nullptr;
    double* savedLos = nullptr;
    double* savedUps = nullptr;
    int removedRows = 0;

private:
    void FreeArrays() noexcept;
};

// Parallel columns: merged when their costs are parallel too, a dominated one fixed otherwise, or
// the problem found unbounded. The record only holds the groups; the merges and fixings are
// records of their own above it.
class PresolveColumnDuplicates : public PresolveAction {
public:
    PresolveColumnDuplicates() : PresolveAction(ActColumnDuplicates) {}
    ~PresolveColumnDuplicates() override;
    // Pushed before it runs.
    void Presolve(PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);

    Tools* tools = nullptr;
    int numGroups = 0;
    int* groupStart = nullptr;
    int* members = nullptr;
    double* factors = nullptr;  // first column of the group = factor x member

private:
    // Merges p into o (true when merged or found infeasible: the partner scan ends).
    bool TryMerge(int p, int o, double t, PresolveStats& stats, PresolveWorkWrapper& work);
    // Fixes p when o dominates it, or finds the problem unbounded (true: the partner scan ends).
    bool TryDominance(int p, int o, double t, PresolveStats& stats, PresolveWorkWrapper& work);
    void FreeArrays() noexcept;
};

// Column p = t x column o with c(p) = t c(o): both act only through z = x(o) + t x(p), so p is
// fixed at 0 and o carries z; postsolve splits z again by o's status.
class PresolveColumnDupElim : public PresolveAction {
public:
    PresolveColumnDupElim() : PresolveAction(ActColumnDupElim) {}
    // Records both columns before the caller writes o's merged bounds; p becomes fixed at 0.
    void Presolve(int p, int o, double t, PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    // Code 33 when o sits at a bound of z that p cannot provide.
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    int removedCol = -1;
    int keptCol = -1;
    char removedKey = 0;
    double removedLo = 0;
    double removedUp = 0;
    double removedObj = 0;
    char keptKey = 0;
    double keptLo = 0;
    double keptUp = 0;
    double keptObj = 0;
    double ratio = 0;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEDUPLICATES_H

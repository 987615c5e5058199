// Reductions of rows that the activity bounds decide: a forcing row fixes every column at the
// bound that makes its activity extreme and goes; an implied free row, whose every finite side
// the activity can never violate, goes; an implied bound row loses the one side that can never bind.
#ifndef TVO_PRESOLVE_PRESOLVEIMPLIEDROWS_H
#define TVO_PRESOLVE_PRESOLVEIMPLIEDROWS_H

#include "presolve/presolveaction.h"
#include "tarvo.h"

namespace tvo {

class MarkArray;
class PresolveWorkWrapper;
template <class T>
class Sol;

// Beneath this record lie the numFixed column fixings in the order made, then the free-row record
// when freeRowPushed.
class PresolveForcingRow : public PresolveAction {
public:
    PresolveForcingRow() : PresolveAction(ActForcingRow) {}
    // atLower: the largest activity equals the lower bound (else the smallest equals the upper).
    void Presolve(int row, bool atLower, PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    // Status and dual repair of one solution: one of the row and its fixed columns (marked) turns
    // basic and the row dual moves so that every fixed column's reduced cost has the right sign.
    void PostsolveSol(Sol<double>& sol, int count, const int* idx, const double* val, MarkArray& fixedCols,
                      PresolveStats& stats, PostsolveWorkWrapper& post);

    int row = -1;
    bool atLower = true;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
    int numFixed = 0;
    bool freeRowPushed = false;
};

// Beneath this record lies the free-row record of its row.
class PresolveImpliedFreeRow : public PresolveAction {
public:
    PresolveImpliedFreeRow() : PresolveAction(ActImpliedFreeRow) {}
    void Presolve(int row, PresolveStats& stats, PresolveWorkWrapper& work, bool unused);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int row = -1;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
};

// Only the key changes; the row keeps its bounds, entries and count.
class PresolveImpliedBndRow : public PresolveAction {
public:
    PresolveImpliedBndRow() : PresolveAction(ActImpliedBndRow) {}
    void Presolve(int row, bool dropLower, PresolveStats& stats, PresolveWorkWrapper& work, bool unused);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int row = -1;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEIMPLIEDROWS_H

// Scale records: one row, one column, the objective, or a whole set of row and column factors
// multiplied into the working problem, and divided out again at postsolve. A negative factor also
// turns the item around, so that a one-sided bound changes side.
#ifndef TVO_PRESOLVE_PRESOLVESCALE_H
#define TVO_PRESOLVE_PRESOLVESCALE_H

#include "presolve/presolveaction.h"

namespace tvo {

class Tools;
class PresolveWorkWrapper;
class InternPresolve;
template <class T>
class Sol;

// Row i times s: entries, bounds and activity; its duals divided by s.
class PresolveScaleRow : public PresolveAction {
public:
    PresolveScaleRow() : PresolveAction(ActScaleRow) {}
    // scaleMatrix: this record scales (and unscales) the row's entries in both matrix copies; else
    // the caller does. updateSums: the row's activity bounds follow.
    void Presolve(int row, double factor, PresolveStats& stats, PresolveWorkWrapper& work, bool scaleMatrix,
                  bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    bool scaleMatrix = false;
    int row = -1;
    double factor = 1.0;
};

// Column j times s, the new variable being x / s: entries and cost times s, bounds divided by s.
class PresolveScaleVar : public PresolveAction {
public:
    PresolveScaleVar() : PresolveAction(ActScaleVar) {}
    void Presolve(int col, double factor, PresolveStats& stats, PresolveWorkWrapper& work, bool scaleMatrix,
                  bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    bool scaleMatrix = false;
    int col = -1;
    double factor = 1.0;
};

// Every cost and the objective constant times s; the duals and reduced costs follow.
class PresolveScaleObj : public PresolveAction {
public:
    PresolveScaleObj() : PresolveAction(ActScaleObj) {}
    void Presolve(double factor, PresolveStats& stats, PresolveWorkWrapper& work, bool unused);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    double factor = 1.0;
};

// Row and column factors applied in one step: a single record per factor other than exactly 1.0
// (pushed below this one) carries bounds, costs and solutions; this record scales the matrix in
// one sweep and divides it back first at postsolve.
class PresolveScaleAll : public PresolveAction {
public:
    PresolveScaleAll() : PresolveAction(ActScaleAll) {}
    ~PresolveScaleAll() override;
    // Copies both arrays (numCons and numVars values of the working problem).
    void Presolve(const double* rowFactors, const double* colFactors, PresolveStats& stats,
                  PresolveWorkWrapper& work, bool unused);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    Tools* tools = nullptr;  // null: the record owns no arrays
    double* rowFactors = nullptr;
    double* colFactors = nullptr;
    int numCons = 0;
    int numVars = 0;

private:
    void Release();
};

// Drops what a held logic store knows of item idx (a row below the row count, else the row count
// plus a column) because its values change: variable bounds, implications of a binary item and,
// for a row, its clique- and cover-graph entries. Nothing without a store.
void DropScaledFromLogics(InternPresolve& presolve, int idx, bool binary, bool graphs);

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVESCALE_H

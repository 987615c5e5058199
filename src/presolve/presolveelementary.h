// The elementary presolve records every other reduction is built from: a column fixed at a value,
// a row freed, a bound tightened, an empty row or column removed, and the compression that drops
// removed rows and columns for the solve. Each undoes exactly its own change at postsolve.
//
// Removal marks shared with the compression: a removed row is free with objective entry 0, a
// removed column fixed with lower bound 0 and objective entry 0 (exact comparisons).
#ifndef TVO_PRESOLVE_PRESOLVEELEMENTARY_H
#define TVO_PRESOLVE_PRESOLVEELEMENTARY_H

#include "presolve/presolveaction.h"
#include "tarvo.h"
#include "tools/helperbounds.h"

namespace tvo {

class Tools;
class Matrix;
class MarkArray;
class PresolveWorkWrapper;
template <class T>
class Sol;

// Removes one column at a fixed value: the value moves into the objective constant and the row
// bounds; the column stays as a dead column (Fx, bounds 0, objective 0, count 0).
class PresolveFixVariable : public PresolveAction {
public:
    PresolveFixVariable() : PresolveAction(ActFixVariable) {}
    // oldKey/oldLo/oldUp: how the activity sums count the column now. A side atLower asks for that
    // the key lacks (and the key not free) raises 33 before anything changes.
    void Presolve(int col, PresolveStats& stats, PresolveWorkWrapper& work, bool updateRowCounts,
                  bool updateActivities, char oldKey, double oldLo, double oldUp, bool atLower, bool viaApi,
                  bool skipLogics);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    // lo or up by atLower; 0 for a free column.
    double FixedValue() const;

    char key = TvoBndLo;
    int col = -1;
    double obj = 0;
    double lo = 0;
    double up = 0;
    bool atLower = true;
    bool viaApi = false;
};

// Removes a row that no longer restricts anything; its slack cost moves into its columns. The
// caller makes the row free.
class PresolveFreeRow : public PresolveAction {
public:
    PresolveFreeRow() : PresolveAction(ActFreeRow) {}
    void Presolve(int row, PresolveStats& stats, PresolveWorkWrapper& work, bool viaApi,
                  bool updateColCounts);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int row = -1;
    double cost = 0;
    bool viaApi = false;
};

// Gives a row or column a new key and bounds (a range narrower than the primal tolerance becomes
// fixed); the caller vouches for the new bounds.
class PresolveTightBounds : public PresolveAction {
public:
    PresolveTightBounds() : PresolveAction(ActTightBounds) {}
    void Presolve(int idx, char newKey, double newLo, double newUp, bool isRow, PresolveStats& stats,
                  PresolveWorkWrapper& work, bool updateActivities);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    bool isRow = false;
    int idx = -1;
    char key = TvoBndLo;
    double lo = 0;
    double up = 0;
};

// An empty row: infeasible, or removed through a free-row record pushed directly below this one.
class PresolveEmptyRow : public PresolveAction {
public:
    PresolveEmptyRow() : PresolveAction(ActEmptyRow) {}
    void Presolve(int row, PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int row = -1;
    char key = TvoBndLo;
    double lo = 0;
    double up = 0;
    bool freeRowRecorded = false;
};

// An empty column: unbounded, or removed through a fixed-variable record pushed directly below.
class PresolveEmptyColumn : public PresolveAction {
public:
    PresolveEmptyColumn() : PresolveAction(ActEmptyColumn) {}
    void Presolve(int col, PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int col = -1;
    bool fixRecorded = false;
};

// Drops the removed rows and columns from the working problem for good, keeping copies of them,
// and grows everything back at postsolve (presolvecompress.cpp, postsolvecompress.cpp). No
// rollback: a failure part way leaves the problem partly compressed.
class PresolveCompress : public PresolveAction {
public:
    PresolveCompress() : PresolveAction(ActCompress) {}
    ~PresolveCompress() override;
    void Presolve(PresolveStats& stats, PresolveWorkWrapper& work, bool elimGaps, bool freshCopy);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, MarkArray* rowMarks, MarkArray* colMarks, PresolveStats& stats,
                      PostsolveWorkWrapper& post);

    // Index maps over the space of rows 0..m-1 then columns m..m+n-1 that the MIP statistics and
    // the logic store share. CompressMap (m + n entries, full space): kept rows to 0..m'-1, kept
    // columns to m'..m'+n'-1 in their order, removed items to m'+n'. ExpandMap (m' + n' entries,
    // compressed space): each item to its full index; 33 when the lists do not fit the sizes.
    static void CompressMap(int m, int n, const int* delCons, int r, const int* delVars, int c, int* map);
    static void ExpandMap(int mc, int nc, const int* delCons, int r, const int* delVars, int c, int* map);

    Tools* tools = nullptr;  // null: the record owns nothing
    int numDelCons = 0;
    int numDelVars = 0;
    long long numDelNz = 0;
    int* delVars = nullptr;  // ascending, old numbering
    int* delCons = nullptr;
    Matrix* delVarsMatrix = nullptr;  // column k: removed column delVars[k]
    Matrix* delConsMatrix = nullptr;  // column k: removed row delCons[k]
    // Type and branch weight of every removed row and column, so that postsolve hands each its own
    // back rather than whatever the grown table holds there.
    char* delConsTypes = nullptr;
    char* delVarsTypes = nullptr;
    double* delConsWeights = nullptr;
    double* delVarsWeights = nullptr;

private:
    void Release();
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEELEMENTARY_H

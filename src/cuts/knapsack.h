// Knapsack cover cuts: one side of a row read as a 0-1 knapsack over binary columns (complemented
// where their weight is negative), covers of it that the LP point violates or nearly violates,
// and lifted cover inequalities built from them.
//
// KnapsackCover is the separator of one round. Its searches and liftings work on the knapsack
// `knap` (column, weight > 0 after complementation) with capacity `rhs`, the LP values `x` in
// the complemented space and the complement marks `complMarks` (one int per column, 1 for a column whose
// knapsack variable is one minus the column); cuts go to the round's own pool `cutPool` in the uncomplemented
// columns.
#ifndef TVO_CUTS_KNAPSACK_H
#define TVO_CUTS_KNAPSACK_H

#include "cuts/cutpool/cutpool.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

class Logics;
class Matrix;
class RowColData;
class Tools;
template <class SolReal>
class Sol;

// The knapsack cover round (the round contract of the cut step).
CutRet KnapSack(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);

// The family's generator object, kept in the worker's slot between rounds.
class CutsKnapSack {
public:
    CutsKnapSack(Tools& tools, TreeWorker& worker) : tools_(&tools), worker_(&worker) {}
    ~CutsKnapSack() = default;

    // One round on a fresh separator: cut limit (500 when not positive), exact-size limit
    // (clipped to 25, kept at 25 when not positive), the node LP or the global problem as view.
    // The last flag has no effect.
    CutRet GenerateCuts(int cutLimit, int exactLimit, int& numCuts, int& numBounds, bool useLpView, bool);

private:
    Tools* tools_;
    TreeWorker* worker_;
};

class KnapsackCover {
public:
    typedef SparseVector<double, false> Vec;

    // A separator over numVars columns with the default tolerances and limits; worker may be
    // null for the searches and liftings, which never ask it.
    KnapsackCover(Tools& tools, TreeWorker* worker, int numVars);
    ~KnapsackCover() = default;
    KnapsackCover(const KnapsackCover&) = delete;
    KnapsackCover& operator=(const KnapsackCover&) = delete;

    // Takes the view (node LP or global problem) of the worker; worker must be set.
    void SetView(bool lpView);

    // ---- Rows to knapsacks and the search sequence (knapsack_round.cpp) ----
    // Every row side of the view through GenerateOne while the pool holds at most maxCuts cuts.
    void Generate();
    // One row side (sense 1: activity <= rhs, 0: >= rhs); x (the view's LP values) and
    // complMarks come back as they went in, also on exceptions. True when the pool gained cuts.
    bool GenerateOne(Vec& row, double& rhs, char sense, int* complMarks, double* x);
    // The knapsack of one row side in knap, its capacity in rhs; complements columns in
    // complMarks and x (the caller restores them). False for a rejected row, an infeasible one
    // (infeasible set) or one that fixed columns (boundsChanged set).
    bool ConstructKnapsack(Vec& row, char sense, double& rhs, double& rhsMixed, int* complMarks, double* x,
                           Vec& knap, Vec& mixed);

    // ---- Cover searches (knapsack_search.cpp) ----
    // Greedy cover over the fractional items of knap sorted by weight, largest first; true for a
    // violated cover of at least two items.
    bool GreedyCover(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& rest);
    // Minimal covers from the separation knapsack, by its LP rounding or solved exactly; both
    // leave knap in ratio order and append to cover and rest (which the caller empties).
    bool SearchMinzcovLP(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& rest);
    bool SearchMinzcov(Vec& knap, double rhs, const double* x, Vec& cover, Vec& rest);
    // Greedy over the fractional items by LP value plus the items at one: a violated, minimised
    // cover (heuristic) or the extended cover with the items at one apart in atOne.
    bool SearchHeuristicJECover(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& rest);
    bool SearchJECover(Vec& knap, double& rhs, const double* x, Vec& cover, Vec& atOne, Vec& rest);
    // Maximum profit packing of n items under one capacity; true only with a proven optimum
    // that meets the capacity within 1e-6 (best and packed written then only).
    bool SolveKnapsack(int n, double capacity, const double* profit, const double* weight, double& best,
                       int* packed);

    // ---- Liftings (knapsack_lift.cpp) ----
    // The cover inequality lifted by the superadditive lifting function, stored in cutPool;
    // true when the pool accepted it.
    bool SequenceIndependentLifting(Vec& knap, double& rhs, const int* complMarks, Vec& cover, Vec& rest);
    // The coefficients of the lifted cover inequality (right-hand side |cover| - 1) in the
    // complemented space; reorders cover by weight. n is not used.
    bool LiftingCut(double& rhs, int n, Vec& cover, Vec& rest, Vec& cut);
    // Sequential up-lifting of free, then down-lifting of atOne by exact knapsack solves, starting
    // from the cover inequality over below on the capacity lowered by atOne; a violated cut is
    // stored. False when a solve failed or the pool refused the cut. The int is not read.
    bool BinaryUpDownLifting(const double* x, const int* complMarks, int, double& b, Vec& below, Vec& atOne,
                             Vec& free);

    bool useLpView = false;
    Tools* tools;
    TreeWorker* worker;
    int numCons = 0;
    int numVars;
    RowColData* cons = nullptr;
    RowColData* vars = nullptr;
    Matrix* matByRow = nullptr;
    Sol<double>* sol = nullptr;
    Logics* logics = nullptr;
    CutPool cutPool;
    double tolZero = 1e-7;
    double tolViol = 1e-5;
    double tolOne = 0.9999999;
    int maxCuts = 500;
    int maxExactItems = 25;
    bool infeasible = false;
    bool boundsChanged = false;
    int numBoundChanges = 0;

private:
    // Sorts cover by weight, largest first, then moves its lightest items to the end of rest
    // while the cover without them still weighs more than threshold.
    void MinimiseCover(Vec& cover, Vec& rest, double threshold);
    // Reorders knap by (1 - x) / weight, largest first; false when the whole knapsack weighs
    // less than rhs + tolZero. total receives the sum of the weights.
    bool RatioOrder(Vec& knap, double rhs, const double* x, double& total);
    // The greedy of both JE searches over frac (sorted here by LP value): the number b of items
    // taken, or 0 when the fractional items fit into r.
    int JEGreedy(Vec& frac, double r, const double* x, double& t);
};

}  // namespace tvo

#endif  // TVO_CUTS_KNAPSACK_H

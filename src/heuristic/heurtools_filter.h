// What the RINS and RENS variable filters share: the eleven vectors of a sub-MIP's row and column
// data, the filters' own random engine, clamping and rounding of reference values, the backward
// swap shuffle, and a domain propagation over copies of the problem that follows the filter's
// changes and writes what it derives back into the vectors.
#ifndef TVO_HEURISTIC_HEURTOOLS_FILTER_H
#define TVO_HEURISTIC_HEURTOOLS_FILTER_H

#include <cfloat>
#include <memory>

#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "rowcol/rowcoldata.h"

namespace tvo {

class DomainPropagation;
struct FilterPropStore;
class RandomGenerator;
class Tools;
class TreeWorker;

// The row data (types, keys, lower and upper bounds, branch weights) and column data (types,
// objective, keys, lower and upper bounds, branch weights) from which a sub-MIP is built.
struct SubMipVectors {
    explicit SubMipVectors(Tools& tools);
    // A copy of the worker's global row and column data / of its node LP's.
    void FillGlobal(TreeWorker& worker);
    void FillNodeLp(TreeWorker& worker);
    int NumCons() const { return static_cast<int>(consKeys.size()); }
    int NumVars() const { return static_cast<int>(varKeys.size()); }
    TvoVector<char> consTypes;
    TvoVector<char> consKeys;
    TvoVector<double> consLos;
    TvoVector<double> consUps;
    TvoVector<double> consWeights;
    TvoVector<char> varTypes;
    TvoVector<double> varObj;
    TvoVector<char> varKeys;
    TvoVector<double> varLos;
    TvoVector<double> varUps;
    TvoVector<double> varWeights;
};

// An empty vector counted under the heuristics' memory class of the context.
template <class T>
TvoVector<T> HeuristicVector(Tools& tools);

// Seeds a filter's engine from the worker's random seed s (at least 1) and its simplex iterations
// t since the last hand-over: (s + t mod s) mod 2147483647, 0 becoming 1.
void SeedFilterEngine(RandomGenerator& engine, TreeWorker& worker);

// Shuffles list[0 .. count) in place: for p from count - 1 down to 1 the entry at p changes place
// with the one at tools.Uniform(p + 1).
void ShuffleBackward(Tools& tools, int* list, int count);

// x moved into column j's bounds as the vectors hold them now.
double ClampToColumn(const SubMipVectors& v, int j, double x);
// Distance of x to the nearest integer.
double DistanceToInteger(double x);
// Adds the items of d of an integer type to integral and the binary ones also to binaries.
void CountIntegral(const RowColData& d, int& integral, int& binaries);

// Counts over the columns of the vectors that are not fixed: all, binary, general integer.
struct FreeCounts {
    int free = 0;
    int bin = 0;
    int genInt = 0;
};
FreeCounts CountFree(const SubMipVectors& v);

// What a filter's work object (RINS, RENS) keeps between calls: the worker's sizes when it was
// made and the fractions that bound what may stay free. It owns nothing.
struct SubMipFilterSettings {
    explicit SubMipFilterSettings(TreeWorker& worker);
    // Takes each of the given settings that is not negative.
    void Override(double free, double binary, double integer, double spare);

    Tools* tools;
    TreeWorker* worker;
    int numCons;
    int numVars;
    double binaryFraction = 0.2;
    double integerFraction = 0.2;
    double freeFraction = 0.5;
    double spareLimit = DBL_MAX;
};

// A propagation over copies of a problem's data and matrices that the filter keeps in step with
// the column data of the vectors; it propagates once per interval changes. The data copies and
// the propagator live in a store the worker keeps, so later filters copy into their storage.
class FilterPropagation {
public:
    FilterPropagation(TreeWorker& worker, int rows, int cols, const RowColData& cons, const RowColData& vars,
                      const Matrix& byCol, const Matrix& byRow, int interval);
    FilterPropagation(const FilterPropagation&) = delete;
    FilterPropagation& operator=(const FilterPropagation&) = delete;
    ~FilterPropagation();

    DomainPropagation& Get() { return *prop_; }
    // Hands column j's type, key and bounds of the vectors to the propagation when they differ
    // from its own; a bound change counts, and every interval-th count propagates and copies the
    // outcome back (propagated tells). False when that propagation proved infeasibility or the
    // search's time limit was reached before it.
    bool SyncColumn(SubMipVectors& v, int j, bool& propagated);
    // Empties the change lists, propagates from scratch and copies back the rows (withRows) and
    // the columns; false on infeasibility or at the time limit.
    bool PropagateAll(SubMipVectors& v, bool withRows);

private:
    bool Propagate(SubMipVectors& v, bool withRows);
    void CopyBack(SubMipVectors& v, bool withRows);

    TreeWorker& worker_;
    int rows_;
    int cols_;
    int interval_;
    long long changes_ = 0;
    // The worker's store, or one of this filter's own while the worker's is taken.
    std::unique_ptr<FilterPropStore> ownStore_;
    FilterPropStore* store_;
    int uncaught_;
    RowColData& vars_;
    Matrix byCol_;
    Matrix byRow_;
    DomainPropagation* prop_;
};

}  // namespace tvo

#endif  // TVO_HEURISTIC_HEURTOOLS_FILTER_H

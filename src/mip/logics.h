// The logic store of a mixed-integer problem: four implication stores, the clique and cover
// graphs and four variable-bound stores over one index space (constraint t is item t, variable j
// is item numCons + j). Every forward relation added here is mirrored under its other item, so
// the relations of an item can be removed from both sides.
//
//   logics.cpp          construction, adding, removing, fixing, merging, reading implications
//   logics_query.cpp    implied-bound and variable-bound queries for branching and cuts
//   logics_extract.cpp  variable bounds and implied bounds from constraint rows
#ifndef TVO_MIP_LOGICS_H
#define TVO_MIP_LOGICS_H

#include <cstdint>

#include "memmanager/memstl.h"
#include "mip/clique.h"
#include "mip/covers.h"
#include "mip/implication.h"
#include "mip/logicrows.h"

namespace tvo {

class Tools;
class Matrix;
class RowColData;
template <class SolReal>
class Sol;

class Logics {
public:
    Logics(Tools* tools, int numCons, int numVars);

    int GetNumCons() const { return numCons_; }
    int GetNumVars() const { return numVars_; }
    void Clear();
    // map1 translates every item of other, map2 the origin rows of the graphs' covers; null is
    // the identity. Stores of other sizes are merged with the resizing forms.
    void Append(Logics& other, const int* map1, const int* map2);

    void DelVarGraphs(int item);
    void LocalFix(int item, bool isBinary, double value);
    void LocalUnFix(int item, bool isBinary, double value);
    // Local fixings made between the two calls and all undone again are, where nothing can tell,
    // never counted in the graphs (CoverGraph::BeginTentative).
    void BeginTentativeFixes();
    void EndTentativeFixes();
    void PermanentFix(int item, bool isBinary, bool graphFlag, bool keepImplications, bool keepVarBounds,
                      double value);
    // Removes the item's implications (binary) and variable bounds; the graphs stay.
    void DelVar(int item, bool isBinary);
    // Re-applies the fixed binaries of vars to both graphs, from zeroed local counts.
    void FixFromBounds(const RowColData& cons, const RowColData& vars, bool permanent);

    CliqueGraph& GetCliqueGraph() { return cliques_; }
    CoverGraph& GetCoverGraph() { return covers_; }

    // item >= cst + coef * partner (upper false) or item <= cst + coef * partner (upper true).
    bool AddVariableBound(int item, bool upper, int partner, double coef, double cst);
    // What binary x at 0 (Lo) or 1 (Up) implies for y: y >= bound (side 0) or y <= bound (side 1).
    // A non-binary y gets a variable bound on x; a binary y an implication with its mirror and,
    // when asked, its contrapositive. flag is not used. Code 33 when a binary y's rounded bound is
    // neither 0 nor 1.
    bool AddImplicationLo(int x, char side, int y, char typeY, char keyY, double loY, double upY,
                          double bound, bool contrapositive, bool* flag);
    bool AddImplicationUp(int x, char side, int y, char typeY, char keyY, double loY, double upY,
                          double bound, bool contrapositive, bool* flag);

    std::int64_t GetNumImplications() const;
    std::int64_t GetNumVariableBounds() const;

    // Implied bounds of other items when x is at its lower (Lo..) or upper (Up..) bound: lower
    // (..Lo) or upper (..Up) bounds from the cliques, the implication store and, with
    // withVarBounds, the variable bounds x is the partner of. Both vectors are emptied first; an
    // item may appear more than once.
    void GetImplicationsLoLo(int x, TvoVector<int>& items, TvoVector<double>& bounds, bool withVarBounds);
    void GetImplicationsLoUp(int x, TvoVector<int>& items, TvoVector<double>& bounds, bool withVarBounds);
    void GetImplicationsUpLo(int x, TvoVector<int>& items, TvoVector<double>& bounds, bool withVarBounds);
    void GetImplicationsUpUp(int x, TvoVector<int>& items, TvoVector<double>& bounds, bool withVarBounds);

    // Vectors for the callers that read the lists of many items per node (branching scores, the
    // implication pass of the propagation): each list is filled by a call above and read before
    // the next one, and the storage stays with the store, so later nodes allocate nothing.
    struct ImplicationList {
        explicit ImplicationList(Tools* tools);
        TvoVector<int> items;
        TvoVector<double> bounds;
    };
    ImplicationList& GetKeptList() { return keptList_; }

    // Extraction from the constraint rows; code 33 when the sizes do not match the store.
    long long ExtractCliquesMatrix(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                   const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                   double tol, Sol<double>* sol);
    long long ExtractCliquesKnapSack(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                     const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                     double tol, double feasTol, Sol<double>* sol);
    long long ExtractCoversMatrix(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                  const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                  double tol, Sol<double>* sol);
    long long ExtractCoversKnapSack(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                    const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                    double tol, double feasTol, Sol<double>* sol);
    long long ExtractVariableBounds(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                    const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                    double tol, Sol<double>* sol);
    long long ExtractImpliedBounds(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                   const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                   double tol, Sol<double>* sol);
    // The four above in this order: variable bounds, implied bounds, cliques from rows, cliques
    // from knapsacks, with one screening pass over the rows first so that each reads only the
    // rows it can use; the same store as the four calls. Returns the sum of their counts.
    long long ExtractFromRows(Tools& tools, int numCons, int numVars, const RowColData& cons,
                              const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                              double tol, double feasTol);

    // Code 33 after debug lines at the first implication, clique, cover or variable bound the
    // solution breaks.
    void DebugSol(const Sol<double>& sol);

    // Queries (logics_query.cpp). key is a bound key: Lo, Ra and Fx read the store of x at its
    // lower bound, every other value (negative ones too) the store of x at its upper bound.
    double GetImpliedBound(int x, char key, char side, int y) const;
    double GetCliqueImpliedBound(int x, bool xAtUpper, bool upperWanted, int y);
    // The strongest variable bound of item at sol; *best stays at -DBL_MAX (+DBL_MAX) when none
    // passes the filters, the other outputs then untouched.
    void GetBestVarLoBound(int item, double* best, int* partner, double* coef, double* cst,
                           const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                           const RowColData* vars) const;
    void GetBestVarUpBound(int item, double* best, int* partner, double* coef, double* cst,
                           const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                           const RowColData* vars) const;
    // The variable bound of item whose value at sol is closest to target (earlier on a tie).
    void GetClosestVarLoBound(int item, double* value, int* partner, double* coef, double* cst, double target,
                              const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                              const RowColData* vars) const;
    void GetClosestVarUpBound(int item, double* value, int* partner, double* coef, double* cst, double target,
                              const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                              const RowColData* vars) const;

    // Read access to the stores for propagation and tests.
    const Implications& GetImplGraphLo() const { return implGraphLo_; }
    const Implications& GetImplGraphUp() const { return implGraphUp_; }
    const Implications& GetRevImplGraphLo() const { return revImplGraphLo_; }
    const Implications& GetRevImplGraphUp() const { return revImplGraphUp_; }
    const VariableBounds& GetVarBoundsLo() const { return varBoundsLo_; }
    const VariableBounds& GetVarBoundsUp() const { return varBoundsUp_; }
    const VariableBounds& GetRevVarBoundsLo() const { return revVarBoundsLo_; }
    const VariableBounds& GetRevVarBoundsUp() const { return revVarBoundsUp_; }

private:
    bool AddImplication(bool atUpper, int x, char side, int y, char typeY, char keyY, double loY, double upY,
                        double bound, bool contrapositive);
    void DelImplications(int item);
    void DelVariableBounds(int item);
    void CheckSizes(int numCons, int numVars, const RowColData& cons, const RowColData& vars) const;
    void CollectImplications(bool atUpper, char side, int x, TvoVector<int>& items, TvoVector<double>& bounds,
                             bool withVarBounds);
    template <bool Upper>
    void BestVarBound(int item, double* best, int* partner, double* coef, double* cst, const Sol<double>& sol,
                      bool onlyHigher, bool onlyZeroCst, const RowColData* vars) const;
    template <bool Upper>
    void ClosestVarBound(int item, double* value, int* partner, double* coef, double* cst, double target,
                         const Sol<double>& sol, bool onlyHigher, bool onlyZeroCst,
                         const RowColData* vars) const;

    Tools* tools_;
    int numItems_;
    int numCons_;
    int numVars_;
    Implications implGraphLo_;
    Implications implGraphUp_;
    Implications revImplGraphLo_;
    Implications revImplGraphUp_;
    CliqueGraph cliques_;
    CoverGraph covers_;
    VariableBounds varBoundsLo_;
    VariableBounds varBoundsUp_;
    VariableBounds revVarBoundsLo_;
    VariableBounds revVarBoundsUp_;
    // The screened rows and the clique work of ExtractFromRows, their storage kept for the next
    // call.
    ScreenedRows screened_;
    CliqueWork cliqueWork_;
    ImplicationList keptList_;
};

// Variable bounds from rows with two free variables, not both continuous; returns the number
// offered to the store. With screened rows (LogicRows::Screen's) only the rows listed for the
// rule are read.
long long ExtractVariableBounds(Tools& tools, Logics& logics, int numCons, int numVars,
                                const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                                const Matrix& rowMatrix, double tol, Sol<double>* sol,
                                const ScreenedRows* screened = nullptr);
// Implications from rows whose binary pivot at 0 forces the other terms to 0, and from binary rows
// with a dominant coefficient; screened as above.
long long ExtractImpliedBounds(Tools& tools, Logics& logics, int numCons, int numVars, const RowColData& cons,
                               const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                               double tol, Sol<double>* sol, const ScreenedRows* screened = nullptr);

}  // namespace tvo

#endif  // TVO_MIP_LOGICS_H

// Cliques and the clique graph of the MIP logic store.
//
// A clique is a cover of right-hand side 1: at most one of its members is at zero (a plain member
// when its variable is 0, a complemented one when it is 1). So when one member is at zero every
// other member is at one, which the graph answers as implications between binaries. Storing,
// hashing, deleting, fixing and dominance are those of the cover graph (covers.h).
//
//   clique.cpp           the implication queries and the pair test
//   clique_extract.cpp   cliques from constraint rows and from knapsack rows
#ifndef TVO_MIP_CLIQUE_H
#define TVO_MIP_CLIQUE_H

#include "mip/covers.h"

namespace tvo {

struct ScreenedRows;

class Clique : public Cover {
public:
    Clique(Tools* tools, int dimension) : Cover(tools, dimension) {}
    void Anchor() override {}
};

// What the clique extractions build each clique in, kept by a caller that extracts again and
// again so that the lists keep their storage: the clique, its members and directions and the
// pairs they are sorted through.
struct CliqueWork {
    CliqueWork(Tools* tools, int dimension);

    Clique clique;
    TvoVector<int> members;
    TvoVector<int> dirs;
    Cover::PairVec pairs;
};

class CliqueGraph : public CoverGraph {
public:
    CliqueGraph(Tools* tools, int dimension) : CoverGraph(tools, dimension) {}
    void Anchor() override {}

    // Each query appends (never clears) the indices that a clique forces when var takes its
    // lower bound 0 (Lo...) or upper bound 1 (Up...), with the forced bound: 0.0 (...Lo) or 1.0
    // (...Up). Every index is reported once, var never. Code 33 for var outside the graph.
    void GetImplicationsLoLo(int var, TvoVector<int>& idx, TvoVector<double>& bnd);
    void GetImplicationsLoUp(int var, TvoVector<int>& idx, TvoVector<double>& bnd);
    void GetImplicationsUpLo(int var, TvoVector<int>& idx, TvoVector<double>& bnd);
    void GetImplicationsUpUp(int var, TvoVector<int>& idx, TvoVector<double>& bnd);

    // The bound of other implied through a common clique when var is at 1 (varAtUp) or 0: with
    // askUp the upper bound (0.0 when implied, else the largest double), else the lower bound
    // (1.0 when implied, else minus the largest double). Code 33 for an index outside the graph.
    double GetImpliedBound(int var, bool varAtUp, bool askUp, int other);

private:
    // The members of the given direction in the cliques of var's list (complemented: negLists).
    void CollectImplications(int var, bool varComplemented, bool reportComplemented, double bound,
                             bool checkSizes, TvoVector<int>& idx, TvoVector<double>& bnd);
};

// Cliques of rows that are cliques as they stand (after scaling and moving other terms to the
// bounds); returns the number the graph accepted. colMatrix and sol are not read; with screened
// rows (LogicRows::Screen's) only the rows listed for cliques are read; work (of the graph's
// dimension) is the caller's kept storage, null for storage of the call's own.
long long ExtractCliquesMatrix(Tools& tools, CliqueGraph& graph, int nCons, int nVars, const RowColData& cons,
                               const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                               double tol, Sol<double>* sol, const ScreenedRows* screened = nullptr,
                               CliqueWork* work = nullptr);
// Cliques of items no two of which fit together into a side of a row read as a knapsack; returns
// the number the graph accepted. colMatrix and sol are not read; screened and work as above.
long long ExtractCliquesKnapSack(Tools& tools, CliqueGraph& graph, int nCons, int nVars,
                                 const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                                 const Matrix& rowMatrix, double tol, double feasTol, Sol<double>* sol,
                                 const ScreenedRows* screened = nullptr, CliqueWork* work = nullptr);

}  // namespace tvo

#endif  // TVO_MIP_CLIQUE_H

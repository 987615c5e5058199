// Lifted flow cover cuts: a row side read as a single-node flow set (every term a flow bounded by
// a capacity times a binary switch), a generalised flow cover found greedily, its simple
// inequality lifted, and the round that collects such cuts for the worker.
#ifndef TVO_CUTS_FLOW_H
#define TVO_CUTS_FLOW_H

#include "cuts/cutpool/cutpool.h"
#include "memmanager/memstl.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

class Logics;
class Matrix;
class RowColData;
class Tools;
template <class SolReal>
class Sol;

// The general tolerance of the flow cover tests (fractionality, signs, cover sums, zero tests).
// Positive: a cover must exceed the right-hand side (an item that fills it exactly leaves no
// excess and no inequality), and the items whose switch is at 1 enter the cover first.
constexpr double FlowCoverEps = 1e-9;
// The violation a flow cover cut must exceed; also the threshold that triggers lifting.
constexpr double FlowCoverTolViol = 0.06;

// Row-side codes of the classification, every side read in less-or-equal form.
enum FlowRowType {
    FlowRowEmpty = 0,
    FlowRowVarUpper = 1,
    FlowRowVarLower = 2,
    FlowRowMixed = 4,
    FlowRowNoBinary = 6,
    FlowRowSingleNode = 8,
    FlowRowSkip = 10
};
inline bool FlowRowTried(int code) {
    return code >= 4 && code <= 9;
}

// The flow family's generator object; it only marks that the family ran on the worker.
struct CutsFlow {
    CutsFlow(Tools& t, TreeWorker& w) : tools(&t), worker(&w) {}
    Tools* tools;
    TreeWorker* worker;
};

class FlowCover {
public:
    FlowCover(TreeWorker& worker, bool local);
    ~FlowCover() = default;
    FlowCover(const FlowCover&) = delete;
    FlowCover& operator=(const FlowCover&) = delete;

    void ClassifyRows();
    // Negates vals[0..n) and rhs and turns sense 1 (<=) into 0 (>=) and back.
    static void Negate(int n, double* vals, char& sense, double& rhs);
    // One row side sum coef[k] x[ind[k]] <= rhs (sense 1) or >= rhs (sense 0); true when a cut
    // sum cut[j] x[j] <= cutRhs was produced (into pool with toPool). coef is restored on return.
    bool GenerateACut(int n, const int* ind, double* coef, char sense, double rhs, double& cutRhs,
                      SparseVector<double, false>& cut, double& violation, bool toPool);
    // Every tried side of every row, in index order, until pool holds maxCuts cuts.
    void GenerateCuts();
    void BestVarUpBound(int j, int& partner, double& coefOut, double& constOut, int& kind, double& ub);
    void BestVarLoBound(int j, int& partner, double& coefOut, double& constOut, int& kind, double& lb);
    // The lifting functions of the lifted simple generalised flow cover inequality.
    bool LiftPositive(double& alpha, double& betaOut, int r, const double* M, double m, double lambda,
                      double y, double x, double D) const;
    static void LiftNegative(double& f, int t, int r, const double* M, const double* rho, double z, double D,
                             double lambda, double delta);

    bool local;
    Tools* tools;
    TreeWorker* worker;
    int numRows;
    int numCols;
    RowColData* rows;
    RowColData* cols;
    Matrix* matrixByRow;
    Logics* logics;
    Logics* localLogics;
    Sol<double>* sol;
    CutPool pool;
    int maxCuts = 1500;
    double eps = FlowCoverEps;
    double tolViol = FlowCoverTolViol;
    TvoVector<int> rowTypes;

private:
    struct Items;
    // Step 13 of a cut: the lifting preparation and pass; false when no cut can follow.
    bool Lift(Items& it, int n, double lambda, double ml, double small, int bigCount, double d0, double& beta,
              double& violation);
};

CutRet Flow(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);

}  // namespace tvo

#endif  // TVO_CUTS_FLOW_H

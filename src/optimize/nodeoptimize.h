// The node LP optimizer: re-solves the LP of one branch-and-cut node (or a strong-branching or
// re-solve LP) with the dual simplex, warm from what the previous solve of the same worker left.
//
// A tree worker builds one on its stack per solve over its own node-LP objects, hands in its
// warm-start flags, objective factor and lists for cut-off tightenings, calls Optimize and reads
// them back with the status. There is no presolve and no network path. The flags come back true
// only from a double run with status 0 and without scaling, dualization, a switch to long double
// or a clean-up pass. Tightenings are handed back in the problem's own (unscaled) units, and only
// when the solve did not end with TvoRetNumerical (then the caller solves again and the lists
// stay as they were).
#ifndef TVO_OPTIMIZE_NODEOPTIMIZE_H
#define TVO_OPTIMIZE_NODEOPTIMIZE_H

#include <vector>

#include "model/callbackhandle.h"
#include "vector/sparsevector.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
class SimHistory;
class LpTransform;
template <class T>
class Param;
template <class T>
class Info;
template <class T>
class Lu;
template <class T>
class Sol;
template <class T>
class Simplex;
struct NodeSolveStores;
class BoundTightSpares;

class NodeOptimizer {
public:
    NodeOptimizer(Tools& tools, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
                  RowColData& consData, RowColData& varsData, double objConst, Matrix& matrixCols,
                  Matrix& matrixRows, SimHistory& simHistory, Lu<double>& lu, Lu<long double>& luQuad,
                  Sol<double>& sol, Sol<long double>& solQuad, Info<long long>& intInfo, Info<double>& dbInfo,
                  OptimizeCallback callback, void* callbackUserData);
    ~NodeOptimizer() = default;
    NodeOptimizer(const NodeOptimizer&) = delete;
    NodeOptimizer& operator=(const NodeOptimizer&) = delete;

    void SetObjFactor(double factor) { objFactor_ = factor; }
    void SetRandomScale(int on) { randomScale_ = on != 0; }
    void SetPrimValid(int on) { primValid_ = on != 0; }
    void SetDualValid(int on) { dualValid_ = on != 0; }
    void SetLuValid(int on) { luValid_ = on != 0; }
    // Storage kept by the caller across node solves (null: each solve allocates its own); must
    // outlive the optimizer.
    void SetKeptStores(NodeSolveStores* stores) { keptStores_ = stores; }
    // sides: 0 lower bound, 1 upper bound, 2 both.
    void SetBoundTightOutputs(SparseVector<char, false>* sides, SparseVector<double, false>* los,
                              SparseVector<double, false>* ups) {
        tightSides_ = sides;
        tightLos_ = los;
        tightUps_ = ups;
    }

    bool GetPrimValid() const { return primValid_; }
    bool GetDualValid() const { return dualValid_; }
    bool GetLuValid() const { return luValid_; }
    int GetStatus() const { return status_; }
    int GetNumBoundTights() const { return numBoundTights_; }

    void Optimize();

private:
    friend class NodeOptimizerPeer;

    // One recorded tightening, kept until the solve's status is known.
    struct StagedTight {
        int kind;  // 0 side, 1 lower bound, 2 upper bound
        int index;
        double value;
    };

    void Solve(LpTransform& transform, bool quad, bool startPoint);
    void CleanUp(bool quad, bool startPoint);
    // Records the simplex's cut-off tightenings, unscaled by the column factors when given.
    template <class SimReal>
    void StageTightenings(const Simplex<SimReal>& simplex, const double* scaleVars);
    void CommitTightenings();
    void RecordStatus(int status) {
        if (status != 0) status_ = status;
    }
    void ClearFlags() { primValid_ = dualValid_ = luValid_ = false; }
    BoundTightSpares* Spares() const;
    int IntParam(int which) const;
    double DbParam(int which) const;

    Tools& tools_;
    int status_;
    int numCons_;
    int numVars_;
    Param<int>& intParams_;
    Param<double>& dbParams_;
    RowColData& consData_;
    RowColData& varsData_;
    double objConst_;
    double objFactor_;
    bool randomScale_;
    Matrix& matrixCols_;
    Matrix& matrixRows_;
    SimHistory& simHistory_;
    Lu<double>& lu_;
    Lu<long double>& luQuad_;
    Sol<double>& sol_;
    Sol<long double>& solQuad_;
    Info<long long>& intInfo_;
    Info<double>& dbInfo_;
    bool primValid_;
    bool dualValid_;
    bool luValid_;
    int numBoundTights_;
    SparseVector<char, false>* tightSides_;
    SparseVector<double, false>* tightLos_;
    SparseVector<double, false>* tightUps_;
    OptimizeCallback callback_;
    void* callbackUserData_;
    NodeSolveStores* keptStores_;
    std::vector<StagedTight> staged_;
    int stagedCount_;
    bool dualized_;
    // Status the solve is made to end with, for tests of the numerical-trouble path; 0 = none.
    int forcedStatus_;
};

}  // namespace tvo

#endif  // TVO_OPTIMIZE_NODEOPTIMIZE_H

// A real tree worker for the cut tests, built over a problem of the given sizes, and references to
// the parts of it the cut rounds read and write. Columns start continuous on [-10, 10] with
// objective 0 and rows free without entries; a test sets its columns, rows and point through the
// fixture, which writes the worker's global, local and node-LP data alike, and rebuilds the
// matrices with BuildMatrices. The worker sits at a root node until a test moves it below.
#ifndef TVO_TESTS_CUTS_CUTWORKERFIXTURE_H
#define TVO_TESTS_CUTS_CUTWORKERFIXTURE_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "transform/lptestproblem.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworkerfixture.h"

namespace tvo {

struct CutWorkerProblem : public LpTestProblem {
    CutWorkerProblem(int cons, int vars);
    NotificationQueue queue;
};

struct CutWorkerFixture {
    CutWorkerFixture(int cons, int vars);
    ~CutWorkerFixture();
    CutWorkerFixture(const CutWorkerFixture&) = delete;
    CutWorkerFixture& operator=(const CutWorkerFixture&) = delete;

    double& Tol() { return db.GetElem(TvoPrmDbSimTolPrim).Get(1); }
    double* X() { return nodeLp.ModifyXx(); }
    int& IntPrm(int item) { return intPrm.GetElem(item).Get(1); }
    // Sets column j in the global, local and node-LP data (and its node-LP value to x).
    void SetVar(int j, char type, char key, double lo, double up);
    void SetValue(int j, double x);
    void SetObj(int j, double c);
    // Sets constraint i (global, local, node LP) and its row, taken by the next BuildMatrices.
    void SetCons(int i, char key, double lo, double up, const std::vector<int>& idx,
                 const std::vector<double>& val);
    // Rebuilds the worker's problem and node-LP matrices from the rows set so far, its propagation
    // data and its per-family cut settings (which depend on the longest row).
    void BuildMatrices();

    // Solves the worker's node LP and lists its fractional basic columns, as a node does before its
    // cut rounds; true when the LP is solved to optimality.
    bool SolveNodeLp();
    // Factors the node LP at the basis the test set in the keys of the node-LP solution, whose
    // values the test also set, and lists the fractional basic columns.
    void FactorNodeLpBasis();
    // The node LP's basis holds problem columns cols at positions 0, 1, ... and row slacks at the
    // others, so the fractional list a round rebuilds holds those of them at fractional values.
    void SetBasicColumns(const std::vector<int>& cols);

    // The node the worker is at: the root, a node of the given id below it, or none.
    void AtRoot();
    void BelowRoot(long long nodeId = 1);
    void AtNoNode();

    // Node-LP column k is problem column perm[k] (every column in the node LP).
    void SetLpCols(const std::vector<int>& perm);
    // Node-LP row k is problem row perm[k]; numCons marks a cut row.
    void SetLpRows(const std::vector<int>& perm);
    void SetStatInt(int item, long long value);
    void SetStatDb(int item, double value);
    void SetCutPrmInt(CutMethod method, int item, long long value);
    double CutStatDb(CutMethod method, int item) const;
    void* Slot(int method) { return worker.GetCutGenerator(static_cast<CutMethod>(method)); }
    // The cut timer was started (and closed again) since the fixture was made.
    bool CutTimerStarted() const;
    bool CutTimerClosed() const;

    // The cuts in a pool as (key, lo, up, idx, val).
    struct PoolCut {
        char key;
        double lo, up;
        std::vector<int> idx;
        std::vector<double> val;
    };
    std::vector<PoolCut> Cuts(CutPool& p);
    // The cuts of the worker's global pool followed by those of its local pool.
    std::vector<PoolCut> AllCuts();
    // Every cut the worker holds, with the pool it went to (global or local) and its family.
    struct AppendedCut {
        TreeWorkerCutMethodValid valid;
        CutMethod method;
    };
    std::vector<AppendedCut> Appended();
    CutPool& LocalPool() { return TreeWorkerTestPeer::LocalPool(worker); }

    CutWorkerProblem problem;
    std::unique_ptr<TreeWorker> owned;
    TreeWorker& worker;
    Tools& tools;
    int numCons;
    int numVars;
    Param<double>& db;
    Param<int>& intPrm;
    RowColData& globalVars;
    RowColData& globalCons;
    RowColData& localCons;
    RowColData& localVars;
    RowColData& lpCons;
    RowColData& lpVars;
    Sol<double>& nodeLp;
    Sol<double>& lpSol;
    CutPool& pool;
    CutPool& user;
    DomainPropagation& prop;
    Logics& logics;
    Logics& localLogics;
    Matrix& matByCol;
    Matrix& matByRow;
    Matrix& lpByCol;
    Matrix& lpByRow;
    TvoVector<int>& fracVars;
    TvoVector<int>& fracBasisPos;
    TvoVector<double>& fracValues;
    TvoVector<double>& fracWidths;
    TvoVector<double>& fracScores;
    std::vector<std::vector<int>> rowIdx;
    std::vector<std::vector<double>> rowVal;

private:
    void ListFractional();
    void DropBelow();

    std::unique_ptr<Node> root_;
    std::unique_ptr<Node> below_;
    std::int64_t cutTimerMark_;
};

}  // namespace tvo

#endif  // TVO_TESTS_CUTS_CUTWORKERFIXTURE_H

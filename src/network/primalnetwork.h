// The primal network simplex: a bounded primal simplex on a spanning tree, for a linear program
// whose every column has one +1 and one -1.
//
// The network has a node per constraint and a root (node m); the slack arc of constraint i runs
// from i to the root and carries the constraint's bounds, the arc of variable j runs from the row
// of its -1 to the row of its +1. The caller owns the arcs (in an order of its choosing, the arc
// positions), the two position maps, the tree factor, the solution (with one extra constraint for
// the root while the run lasts) and the tables; the object lives for one run of Optimize.
//
// Phase one works either on the sum of infeasibilities (basic arcs cost -1/0/+1) or with penalty
// costs on the infeasible basic arcs; phase two starts as soon as the basic flows are feasible.
#ifndef TVO_NETWORK_PRIMALNETWORK_H
#define TVO_NETWORK_PRIMALNETWORK_H

#include "network/netedge.h"
#include "network/netlu.h"
#include "smartptr/smartptr.h"
#include "tarvo.h"
#include "tools/binheap.h"
#include "tools/info.h"
#include "tools/param.h"

namespace tvo {

class Log;
class Tools;
template <class SolReal>
class Sol;

enum TvoNetPhaseOneMethod {
    TvoNetPhaseOneSumInf = 0,   // minimise the sum of infeasibilities
    TvoNetPhaseOnePenalty = 2,  // penalty costs on the infeasible basic arcs
};

template <class SimReal>
class PrimalNetwork {
public:
    PrimalNetwork(Tools& tools, Log& log, int numCons, int numVars, const Param<int>& intParams,
                  double objConst, const Param<double>& dbParams, int* arcIndex, int* arcPos,
                  NetEdge<SimReal>* arcs, NetLu<double>& lu, Sol<double>& sol, Info<long long>& intInfo,
                  Info<double>& dbInfo);
    ~PrimalNetwork() = default;
    PrimalNetwork(const PrimalNetwork&) = delete;
    PrimalNetwork& operator=(const PrimalNetwork&) = delete;

    // One whole run: start basis, both phases, the solution and the information items.
    void Optimize();
    int GetStatus() const { return static_cast<int>(status_); }

private:
    friend class PrimalNetworkPeer;

    typedef BinaryHeap<int, double, BinCmpMin<double>> CandidateHeap;

    // What the pricing scan reads of an arc, packed: the scan streams through these records and
    // the statuses instead of the whole arc records.
    struct PricedArc {
        int from;
        int to;
        double cost;
    };

    // Start basis (slack star, or the solution's keys), its flows and duals, the phase, the first
    // penalty, and the cost range the penalties are scaled by.
    void SetUp(int& penaltyLevel, SimReal& penalty, SimReal& minCost, SimReal& maxCost);
    // Raises the penalty and puts it on the infeasible basic arcs: 1 done, 0 nothing infeasible,
    // 2 the penalty cannot grow (nothing changed on the arcs).
    int DoPenalty(SimReal minCost, SimReal maxCost, int& penaltyLevel, SimReal& penalty);
    // Gives each basic record whose cost differs its arc's cost, bounds and key back; returns how many.
    int UndoPenalty(SimReal& penalty);
    // Keys, values, duals and reduced costs into the solution, the basis head in its numbering.
    void SetUpSolution();

    // Main loop.
    void OptimizeInternal(int penaltyLevel, SimReal penalty, SimReal minCost, SimReal maxCost);
    double CalcPrimalObj();
    void LogEvent(TvoWhere where);
    void WriteProgressItems(int iter, double obj, double primalInf, double tolPrim);
    void LogProgress(int iter, double obj, double primalInf, double tolPrim);
    void CheckInterrupt(int iter);

    // Node duals and infeasibility.
    void CalcDuals();
    void CalcDualsPhaseOne();
    void CalcDualsPhaseOneNode(int node);
    void UpdateDuals(int node, SimReal delta);
    int TightDuals();
    double CalcPrimalInf();

    // Pricing.
    // Fills the packed pricing copy of the arcs (at the end of SetUp); every status change of an
    // arc afterwards goes through SetArcStatus, which keeps the copy current.
    void SetUpPricedArcs();
    void SetArcStatus(int p, TvoStatusKey status);
    void SelectColumn(int& entering, double& enteringDj, int chunkSize, int& pricingStart, int blockSize,
                      int extraInserts);
    void SelectColumnPhaseOne(int& entering, double& enteringDj, int chunkSize, int& pricingStart,
                              int blockSize, int extraInserts);
    void SelectColumnImpl(bool phaseOne, int& entering, double& enteringDj, int chunkSize, int& pricingStart,
                          int blockSize, int extraInserts);

    // Ratio test.
    void SelectRow(double& penalty, TvoNetPhaseOneMethod& phaseOneMethod, double& primalInf,
                   const double& tolPrim, double& theta, double& enteringDj, double& enteringValue,
                   int& apexNode, int entering, char& leaveStatus, int& leaveNode, int& cutNode,
                   bool& unbounded, bool& retry);
    void SelectRowLoPhaseOne(double penalty, int from, int to, double& theta, int& apexNode, int& leaveNode,
                             int& cutNode, char& leaveStatus);
    void SelectRowUpPhaseOne(double penalty, int from, int to, double& theta, int& apexNode, int& leaveNode,
                             int& cutNode, char& leaveStatus);
    void SelectRowPhaseOne(bool rising, int from, int to, double& theta, int& apexNode, int& leaveNode,
                           int& cutNode, char& leaveStatus);
    void GetUpdColumn(int entering, double enteringDj);

    // Flow and tree update.
    void UpdateXbLo(int from, int to, double theta, int apexNode);
    void UpdateXbUp(int from, int to, double theta, int apexNode);
    void UpdateXbLoPhaseOne(int entering, TvoNetPhaseOneMethod phaseOneMethod, double penalty, int from,
                            int to, double theta, int apexNode, int& nowFeasible, int& fromMark, int& toMark,
                            double& infChange, double& cycleDj);
    void UpdateXbUpPhaseOne(int entering, TvoNetPhaseOneMethod phaseOneMethod, double penalty, int from,
                            int to, double theta, int apexNode, int& nowFeasible, int& fromMark, int& toMark,
                            double& infChange, double& cycleDj);
    void UpdateXbPhaseOne(bool rising, int entering, TvoNetPhaseOneMethod phaseOneMethod, int from, int to,
                          double theta, int apexNode, int& nowFeasible, int& fromMark, int& toMark,
                          double& infChange, double& cycleDj);
    void UpdateBasis(int leavePos, int hangNode, int newParent, int leaveNode, double enteringFlow,
                     NetEdge<SimReal>& enteringArc, int apexNode);

    // The value of the arc at position p as the solution holds it (constraint activity or
    // variable value by the arc's problem index).
    double GetArcValue(int p) const;
    double TolPrim() const;
    double TolDual() const;
    // Child-list surgery: v leaves its parent's list; v becomes the first child of parent.
    void DetachNode(int v);
    void AttachFirst(int v, int parent);

    Tools& tools_;
    Log& log_;
    int numCons_;
    int numVars_;
    const Param<int>& intParams_;
    const Param<double>& dbParams_;
    double objConst_;
    int* arcIndex_;
    int* arcPos_;
    NetEdge<SimReal>* arcs_;
    NetLu<double>& lu_;
    Sol<double>& sol_;
    Info<long long>& intInfo_;
    Info<double>& dbInfo_;
    CandidateHeap heap_;
    SmartPtr<PricedArc> pricedArcsPtr_;
    SmartPtr<unsigned char> pricedStatusPtr_;
    TvoSolStatus status_;
};

// Only the double instance exists; its members are instantiated where they are defined.

}  // namespace tvo

#endif  // TVO_NETWORK_PRIMALNETWORK_H

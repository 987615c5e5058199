// Access to the steps of a network simplex run, and a fixture that builds the object over a
// problem without running it.
#ifndef TVO_TESTS_NETWORK_NETPEER_H
#define TVO_TESTS_NETWORK_NETPEER_H

#include <memory>

#include "nettestutil.h"

namespace tvo {

// Lets a test run one step of the simplex at a time and look at the state between steps, where
// Optimize would run them all. The functions only forward, so a test must put the object into the
// state a step expects, for instance by SetUp.
class PrimalNetworkPeer {
public:
    typedef PrimalNetwork<double> Net;

    static void SetUp(Net& net, int& level, double& penalty, double& minCost, double& maxCost) {
        net.SetUp(level, penalty, minCost, maxCost);
    }
    static int DoPenalty(Net& net, double minCost, double maxCost, int& level, double& penalty) {
        return net.DoPenalty(minCost, maxCost, level, penalty);
    }
    static double CalcPrimalObj(Net& net) { return net.CalcPrimalObj(); }
    static void SelectColumn(Net& net, int& entering, double& dj, int& pricingStart) {
        // The pricing settings are fixed here; a test controls only where pricing starts, and
        // pricingStart is updated for the next call if the step changes it.
        net.SelectColumn(entering, dj, 200, pricingStart, 10, 40);
    }
    static void SelectRow(Net& net, int entering, double enteringDj, double& theta, char& leaveStatus,
                          int& leaveNode, TvoNetPhaseOneMethod method = TvoNetPhaseOnePenalty) {
        // These locals take the arguments that callers don't see. What the step writes to
        // unbounded or retry is dropped, so a test can judge only theta, leaveStatus and
        // leaveNode.
        double penalty = 0;
        double primalInf = 0;
        const double tolPrim = 1e-6;
        double enteringValue = 0;
        int apexNode = 0;
        int cutNode = 0;
        bool unbounded = false;
        bool retry = false;
        leaveStatus = 5;
        leaveNode = 0;
        theta = 0;
        net.SelectRow(penalty, method, primalInf, tolPrim, theta, enteringDj, enteringValue, apexNode,
                      entering, leaveStatus, leaveNode, cutNode, unbounded, retry);
    }
    static void CalcDuals(Net& net) { net.CalcDuals(); }
    static void CalcDualsPhaseOneNode(Net& net, int node) { net.CalcDualsPhaseOneNode(node); }
    static void UpdateDuals(Net& net, int node, double delta) { net.UpdateDuals(node, delta); }
    static void SetUpSolution(Net& net) { net.SetUpSolution(); }
    static int Status(const Net& net) { return net.status_; }
    static void SetStatus(Net& net, TvoSolStatus status) { net.status_ = status; }
    static int HeapSize(const Net& net) { return net.heap_.Size(); }
};

// A network simplex object over a problem, natural arc order, the root row appended.
class NetObjectFixture : public NetFixture {
protected:
    typedef PrimalNetworkPeer Peer;

    void TearDown() override {
        // The order matters: the network object works on the factor, so it goes first, and both
        // must be gone before the base class checks that all pooled vectors are back and no factor
        // memory is left.
        net_.reset();
        lu_.reset();
        NetFixture::TearDown();
    }

    PrimalNetwork<double>& Build(const NetProblem& p) {
        Prepare(p);
        // A start point that is already defined must have the problem's sizes; otherwise room for
        // its rows and columns is added here.
        if (!sol_.IsDefined()) {
            sol_.ExpandCons(p.M());
            sol_.ExpandVars(p.N());
        }
        // The root's row comes on top, so the solution has M + 1 constraints while the factor's
        // dimension stays M.
        sol_.ExpandCons(1);
        lu_.reset(new NetLu<double>(tools_, tools_.GetLog()));
        lu_->SetDim(p.M());
        net_.reset(new PrimalNetwork<double>(tools_, tools_.GetLog(), p.M(), p.N(), intParams_, p.objConst,
                                             dbParams_, arcIndex_.data(), arcPos_.data(), arcs_.data(), *lu_,
                                             sol_, intInfo_, dbInfo_));
        return *net_;
    }

    // Runs the start of a run; the penalty state lands in the members below.
    void StartUp(const NetProblem& p) { Peer::SetUp(Build(p), level_, penalty_, minCost_, maxCost_); }

    Sol<double> sol_{&tools_};
    // Declared before net_, so that member destruction also removes the network object first.
    std::unique_ptr<NetLu<double>> lu_;
    std::unique_ptr<PrimalNetwork<double>> net_;
    int level_ = -1;
    double penalty_ = -1;
    double minCost_ = 0;
    double maxCost_ = 0;
};

}  // namespace tvo

#endif  // TVO_TESTS_NETWORK_NETPEER_H

// The pivot of the network simplex: flow moved around the entering arc's cycle, and the tree
// re-hung so that the entering arc replaces the leaving one.
#include <algorithm>

#include "network/primalnetwork.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Calls visit(w, onFromSide) for the nodes of the from path, then of the to path, below the apex.
template <class Visit>
void WalkPaths(const NetLu<double>& lu, int from, int to, int apexNode, Visit visit) {
    // apexNode must be an ancestor of both ends, or one of them, since nothing else stops the
    // climb. If from, to and the apex coincide, no node is visited.
    for (int w = from; w != apexNode; w = lu.pred_[w]) visit(w, true);
    for (int w = to; w != apexNode; w = lu.pred_[w]) visit(w, false);
}

// The change of node w's tree flow per unit of entering flow on the rising side.
inline double RisingSign(const NetLu<double>& lu, int w, bool onFromSide) {
    // Orientation 1 means that the arc runs from w up to its parent. One more unit leaving `from`
    // through the entering arc is then one less on such an arc, while on the to side the arcs
    // pointing down lose flow.
    const bool falls = onFromSide ? lu.orient_[w] == 1 : lu.orient_[w] == 0;
    return falls ? -1.0 : 1.0;
}

}  // namespace

// Entering flow rises by theta: with theta = 4, a tree arc on the from path with orientation 1
// goes from 9 to 5. The walk needs the old tree, so it has to precede UpdateBasis, which also
// stores the entering arc's own flow.
template <class SimReal>
void PrimalNetwork<SimReal>::UpdateXbLo(int from, int to, double theta, int apexNode) {
    double* xb = sol_.ModifyXb();
    WalkPaths(lu_, from, to, apexNode, [&](int w, bool onFromSide) {
        xb[lu_.nodeEdge_[w]->pos] += RisingSign(lu_, w, onFromSide) * theta;
    });
}

// Entering flow falls by theta, so each tree arc on the cycle changes by the opposite amount.
template <class SimReal>
void PrimalNetwork<SimReal>::UpdateXbUp(int from, int to, double theta, int apexNode) {
    double* xb = sol_.ModifyXb();
    WalkPaths(lu_, from, to, apexNode, [&](int w, bool onFromSide) {
        xb[lu_.nodeEdge_[w]->pos] -= RisingSign(lu_, w, onFromSide) * theta;
    });
}

template <class SimReal>
void PrimalNetwork<SimReal>::UpdateXbLoPhaseOne(int entering, TvoNetPhaseOneMethod phaseOneMethod, double,
                                                int from, int to, double theta, int apexNode,
                                                int& nowFeasible, int& fromMark, int& toMark,
                                                double& infChange, double& cycleDj) {
    UpdateXbPhaseOne(true, entering, phaseOneMethod, from, to, theta, apexNode, nowFeasible, fromMark, toMark,
                     infChange, cycleDj);
}

template <class SimReal>
void PrimalNetwork<SimReal>::UpdateXbUpPhaseOne(int entering, TvoNetPhaseOneMethod phaseOneMethod, double,
                                                int from, int to, double theta, int apexNode,
                                                int& nowFeasible, int& fromMark, int& toMark,
                                                double& infChange, double& cycleDj) {
    UpdateXbPhaseOne(false, entering, phaseOneMethod, from, to, theta, apexNode, nowFeasible, fromMark,
                     toMark, infChange, cycleDj);
}

// As UpdateXbLo / UpdateXbUp, also reporting the change of the infeasibility measure, the true
// objective rate of the cycle and, on the sum of infeasibilities, the arcs that became feasible
// (their phase-one cost drops to 0).
template <class SimReal>
void PrimalNetwork<SimReal>::UpdateXbPhaseOne(bool rising, int entering, TvoNetPhaseOneMethod phaseOneMethod,
                                              int from, int to, double theta, int apexNode, int& nowFeasible,
                                              int& fromMark, int& toMark, double& infChange,
                                              double& cycleDj) {
    nowFeasible = 0;
    fromMark = 0;
    toMark = 0;
    infChange = 0;
    // The rate is per unit of rising entering flow, whichever way the step goes: an entering cost
    // of 5, a falling tree arc of cost 3 and a rising one of cost 1 give 5 - 3 + 1 = 3.
    cycleDj = arcs_[entering].cost;
    const double tolPrim = TolPrim();
    const int* head = sol_.GetBasisHead();
    double* xb = sol_.ModifyXb();
    auto infeasibility = [](const NetEdge<SimReal>& a, double x) {
        double sum = 0;
        if (NetHasLower(a.boundKey)) sum += std::max(0.0, a.lo - x);
        if (NetHasUpper(a.boundKey)) sum += std::max(0.0, x - a.up);
        return sum;
    };
    WalkPaths(lu_, from, to, apexNode, [&](int w, bool onFromSide) {
        BasEdge<double>& e = *lu_.nodeEdge_[w];
        // True costs and bounds come from the arc, as the tree record may hold penalty or
        // phase-one ones. head must still describe the basis before the pivot.
        const NetEdge<SimReal>& a = arcs_[head[e.pos]];
        const double sign = RisingSign(lu_, w, onFromSide);
        cycleDj += sign * a.cost;
        double& x = xb[e.pos];
        const double step = (rising ? sign : -sign) * theta;
        // Here the violation is measured before and after the step against the arc's own bounds:
        // with lo = 0, a flow going from -3 to -1 contributes -3 + 1 = -2.
        if (phaseOneMethod != TvoNetPhaseOneSumInf) {
            infChange -= infeasibility(a, x);
            x += step;
            infChange += infeasibility(a, x);
            return;
        }
        const double before = x;
        x += step;
        const double c = e.cost;
        // Phase-one cost 0 marks an arc that was feasible before the step; it adds nothing to the
        // change.
        if (c == 0) return;
        // Cost 1 stands for flow above the upper bound, the other nonzero cost for flow below the
        // lower one. Moving further away adds theta, moving back subtracts it.
        if ((x > before && c == 1) || (x < before && c != 1))
            infChange += theta;
        else
            infChange -= theta;
        const bool feasible = (!NetHasLower(e.boundKey) || x - e.lo >= -tolPrim) &&
                              (!NetHasUpper(e.boundKey) || e.up - x >= -tolPrim);
        if (!feasible) return;
        e.cost = 0;
        ++nowFeasible;
        // The marks are node number plus one, so that 0 can mean none. A later hit overwrites an
        // earlier one, which leaves the node nearest the apex on each side.
        if (onFromSide)
            fromMark = w + 1;
        else
            toMark = w + 1;
    });
}

// Unlinks v from its parent's child list only. Its own links and pred_ keep their old values until
// AttachFirst sets them, and subtree sizes are left to the caller.
template <class SimReal>
void PrimalNetwork<SimReal>::DetachNode(int v) {
    // The root is nobody's child, so its number numCons_ can serve as the end mark of the sibling
    // lists.
    const int none = numCons_;
    const int parent = lu_.pred_[v];
    const int prev = lu_.prevSibling_[v];
    const int next = lu_.nextSibling_[v];
    if (prev == none)
        lu_.firstChild_[parent] = next;
    else
        lu_.nextSibling_[prev] = next;
    if (next != none) lu_.prevSibling_[next] = prev;
}

// v must have been detached first, because its old sibling links are overwritten here.
template <class SimReal>
void PrimalNetwork<SimReal>::AttachFirst(int v, int parent) {
    const int none = numCons_;
    const int oldFirst = lu_.firstChild_[parent];
    lu_.pred_[v] = parent;
    lu_.nextSibling_[v] = oldFirst;
    lu_.prevSibling_[v] = none;
    if (oldFirst != none) lu_.prevSibling_[oldFirst] = v;
    lu_.firstChild_[parent] = v;
}

// The subtree cut off by the leaving arc is re-rooted at hangNode and hung under newParent; the
// tree arcs on the path from hangNode to leaveNode move down to their new lower ends.
template <class SimReal>
void PrimalNetwork<SimReal>::UpdateBasis(int leavePos, int hangNode, int newParent, int leaveNode,
                                         double enteringFlow, NetEdge<SimReal>& enteringArc, int apexNode) {
    int* pred = lu_.pred_;
    int* size = lu_.subtreeSize_;
    // Sizes count the nodes below a node without the node itself, so the subtree that moves has
    // moved + 1 nodes.
    const int moved = size[leaveNode];
    // Size, record, orientation and ancestors of hangNode are saved now, since the re-hanging
    // overwrites them and the loop passes them up the path.
    int h = size[hangNode];
    BasEdge<double>* e = lu_.nodeEdge_[hangNode];
    int f = lu_.orient_[hangNode];
    int par = pred[hangNode];
    int grand = pred[par];

    size[hangNode] = moved;
    // Both walks need the old pred_ links and so precede the re-hanging. The apex and the nodes
    // above it keep their sizes, as the moved nodes stay below them.
    for (int w = newParent; w != apexNode; w = pred[w]) size[w] += moved + 1;
    for (int w = pred[leaveNode]; w != apexNode; w = pred[w]) size[w] -= moved + 1;

    DetachNode(hangNode);
    AttachFirst(hangNode, newParent);

    int cur = hangNode;
    while (cur != leaveNode) {
        const int oldGrandPred = pred[grand];
        DetachNode(par);
        AttachFirst(par, cur);
        const int oldSize = size[par];
        // par keeps the moved nodes that were not below cur: (moved + 1) - (h + 1) of them, itself
        // included. For a path C, B, A with old sizes 0, 2, 4 and C as hangNode, the new sizes are
        // 4, 3 and 1.
        size[par] = moved - h - 1;
        h = oldSize;
        BasEdge<double>* oldEdge = lu_.nodeEdge_[par];
        // The arc between cur and par belonged to cur as the lower end; par is the lower one now,
        // so it takes over the record, and the orientation is reversed.
        lu_.nodeEdge_[par] = e;
        e = oldEdge;
        const int oldOrient = lu_.orient_[par];
        lu_.orient_[par] = f == 0 ? 1 : 0;
        f = oldOrient;
        cur = par;
        par = grand;
        grand = oldGrandPred;
    }

    // The entering arc reuses the leaving arc's record and basis position, so no other record has
    // to move.
    BasEdge<double>& rec = lu_.edges_[leavePos];
    lu_.nodeEdge_[hangNode] = &rec;
    rec.up = enteringArc.up;
    rec.lo = enteringArc.lo;
    rec.from = enteringArc.from;
    rec.to = enteringArc.to;
    rec.boundKey = enteringArc.boundKey;
    // Cost 0 makes the phase-one ratio test treat the new tree arc as feasible.
    rec.cost = 0;
    // Overwrites the leaving arc's flow, so that value has to be read before this call.
    sol_.ModifyXb()[leavePos] = enteringFlow;
}

#define TVO_PRIMAL_NETWORK_UPDATE(T)                                                                         \
    template void PrimalNetwork<T>::UpdateXbLo(int, int, double, int);                                       \
    template void PrimalNetwork<T>::UpdateXbUp(int, int, double, int);                                       \
    template void PrimalNetwork<T>::UpdateXbLoPhaseOne(int, TvoNetPhaseOneMethod, double, int, int, double,  \
                                                       int, int&, int&, int&, double&, double&);             \
    template void PrimalNetwork<T>::UpdateXbUpPhaseOne(int, TvoNetPhaseOneMethod, double, int, int, double,  \
                                                       int, int&, int&, int&, double&, double&);             \
    template void PrimalNetwork<T>::UpdateXbPhaseOne(bool, int, TvoNetPhaseOneMethod, int, int, double, int, \
                                                     int&, int&, int&, double&, double&);                    \
    template void PrimalNetwork<T>::DetachNode(int);                                                         \
    template void PrimalNetwork<T>::AttachFirst(int, int);                                                   \
    template void PrimalNetwork<T>::UpdateBasis(int, int, int, int, double, NetEdge<T>&, int);

TVO_PRIMAL_NETWORK_UPDATE(double)

}  // namespace tvo

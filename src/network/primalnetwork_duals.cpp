// Node potentials (the constraint duals) and the sum of primal infeasibilities of the network
// simplex. Potentials follow from the working costs in the basic-arc records: every tree arc has
// reduced cost 0, so a node's potential is its parent's plus or minus its tree arc's cost.
#include <cmath>

#include "network/primalnetwork.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// y[v] from its parent through v's tree arc.
inline void SetPotential(double* y, const int* pred, BasEdge<double>* const* nodeEdge, int v) {
    const BasEdge<double>& e = *nodeEdge[v];
    y[v] = (v == e.to) ? y[pred[v]] + e.cost : y[pred[v]] - e.cost;
}

// Calls visit(v) for every node below the root in preorder.
template <class Visit>
void WalkPreorder(const NetLu<double>& lu, int root, Visit visit) {
    int v = lu.firstChild_[root];
    if (v == root) return;
    for (;;) {
        visit(v);
        if (lu.firstChild_[v] != root) {
            v = lu.firstChild_[v];
            continue;
        }
        while (lu.nextSibling_[v] == root) {
            v = lu.pred_[v];
            if (v == root) return;
        }
        v = lu.nextSibling_[v];
    }
}

// Calls visit(v) for every node below `node`, skipping the subtree of `skip` (pass the root's index m
// for none), parents before their children. The walk is breadth first over the first-child and
// next-sibling links taken as the two links of a binary tree: a listed node lists its first child
// and its next sibling. Both are written always and the count moves on only for a real node, so the
// loop has no branch on the shape of the tree. `list` has room for m + 1 entries: it never holds
// more than the m non-root nodes, and a write that does not count lands at most at index m.
template <class Visit>
void WalkSubtree(const NetLu<double>& lu, int m, int node, int skip, int* list, Visit visit) {
    const int* firstChild = lu.firstChild_;
    const int* nextSibling = lu.nextSibling_;
    list[0] = firstChild[node];
    int count = list[0] != m ? 1 : 0;
    for (int next = 0; next < count; ++next) {
        const int s = list[next];
        const int child = firstChild[s];
        const int sibling = nextSibling[s];
        if (s == skip) {
            list[count] = sibling;
            count += sibling != m ? 1 : 0;
            continue;
        }
        visit(s);
        list[count] = child;
        count += child != m ? 1 : 0;
        list[count] = sibling;
        count += sibling != m ? 1 : 0;
    }
}

}  // namespace

template <class SimReal>
void PrimalNetwork<SimReal>::CalcDuals() {
    const int m = numCons_;
    double* y = sol_.ModifyDualCons();
    sol_.ModifyY();
    y[m] = 0;
    WalkPreorder(lu_, m, [&](int v) { SetPotential(y, lu_.pred_, lu_.nodeEdge_, v); });
}

template <class SimReal>
void PrimalNetwork<SimReal>::CalcDualsPhaseOne() {
    const int m = numCons_;
    const double tolPrim = TolPrim();
    double* y = sol_.ModifyDualCons();
    sol_.ModifyY();
    const double* xb = sol_.GetXb();
    y[m] = 0;
    WalkPreorder(lu_, m, [&](int v) {
        BasEdge<double>& e = *lu_.nodeEdge_[v];
        const double x = xb[e.pos];
        if (NetHasLower(e.boundKey) && x - e.lo < -tolPrim)
            e.cost = -1;
        else if (NetHasUpper(e.boundKey) && e.up - x < -tolPrim)
            e.cost = 1;
        else
            e.cost = 0;
        SetPotential(y, lu_.pred_, lu_.nodeEdge_, v);
    });
}

template <class SimReal>
void PrimalNetwork<SimReal>::CalcDualsPhaseOneNode(int node) {
    TVO_TRY {
        const int m = numCons_;
        double* y = sol_.ModifyDualCons();
        sol_.ModifyY();
        SmartPtrPool<int> listPtr(&tools_, 0, __FILE__, __LINE__);
        if (node != m) SetPotential(y, lu_.pred_, lu_.nodeEdge_, node);
        WalkSubtree(lu_, m, node, m, listPtr.GetPtr(),
                    [&](int v) { SetPotential(y, lu_.pred_, lu_.nodeEdge_, v); });
    }
    TVO_CATCH
}

// Shifts the potentials of one side of the cut by delta (relative to the other): the subtree of
// `node` when it is the smaller side, else every other node, the root included.
template <class SimReal>
void PrimalNetwork<SimReal>::UpdateDuals(int node, SimReal delta) {
    TVO_TRY {
        const int m = numCons_;
        double* y = sol_.ModifyDualCons();
        sol_.ModifyY();
        SmartPtrPool<int> listPtr(&tools_, 0, __FILE__, __LINE__);
        const double shift = delta;  // captured by value: the stores into y need not reload it
        if (static_cast<double>(lu_.subtreeSize_[node]) > 0.5 * m) {
            y[m] -= shift;
            WalkSubtree(lu_, m, m, node, listPtr.GetPtr(), [y, shift](int v) { y[v] -= shift; });
        } else {
            y[node] += shift;
            WalkSubtree(lu_, m, node, m, listPtr.GetPtr(), [y, shift](int v) { y[v] += shift; });
        }
    }
    TVO_CATCH
}

template <class SimReal>
int PrimalNetwork<SimReal>::TightDuals() {
    const int m = numCons_;
    const double tolPrim = TolPrim();
    double* y = sol_.ModifyDualCons();
    sol_.ModifyY();
    const int* head = sol_.GetBasisHead();
    const double* xb = sol_.GetXb();
    BasEdge<double>* edges = lu_.edges_;
    int changes = 0;
    if (y[m] != 0) {
        for (int i = 0; i < m; ++i) y[i] -= y[m];
        y[m] = 0;
        changes = 1;
    }
    bool anyInfeasible = false;
    for (int i = 0; i < m; ++i) {
        const NetEdge<SimReal>& a = arcs_[head[i]];
        const double x = xb[i];
        BasEdge<double>& e = edges[i];
        const bool infeasible = (NetHasUpper(a.boundKey) && x - tolPrim > a.up) ||
                                (NetHasLower(a.boundKey) && x + tolPrim < a.lo);
        if (infeasible) anyInfeasible = true;
        if (std::fabs(e.cost - a.cost) > 1e-6 && !infeasible) {
            e.cost = a.cost;
            e.up = a.up;
            e.lo = a.lo;
            ++changes;
        }
    }
    if (!anyInfeasible) status_ = TvoSolStatPrimFeas;
    return changes;
}

template <class SimReal>
double PrimalNetwork<SimReal>::CalcPrimalInf() {
    const int m = numCons_;
    const double tolPrim = TolPrim();
    const int* head = sol_.GetBasisHead();
    const double* xb = sol_.GetXb();
    double sum = 0;
    for (int i = 0; i < m; ++i) {
        const NetEdge<SimReal>& a = arcs_[head[i]];
        const double x = xb[i];
        if (NetHasLower(a.boundKey) && a.lo - x > tolPrim) sum += a.lo - x;
        if (NetHasUpper(a.boundKey) && x - a.up > tolPrim) sum += x - a.up;
    }
    return sum;
}

#define TVO_PRIMAL_NETWORK_DUALS(T)                             \
    template void PrimalNetwork<T>::CalcDuals();                \
    template void PrimalNetwork<T>::CalcDualsPhaseOne();        \
    template void PrimalNetwork<T>::CalcDualsPhaseOneNode(int); \
    template void PrimalNetwork<T>::UpdateDuals(int, T);        \
    template int PrimalNetwork<T>::TightDuals();                \
    template double PrimalNetwork<T>::CalcPrimalInf();

TVO_PRIMAL_NETWORK_DUALS(double)

}  // namespace tvo

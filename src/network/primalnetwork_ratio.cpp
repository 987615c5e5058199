// Ratio test of the network simplex: the entering arc closes a cycle with the tree; the tree arc
// of that cycle that blocks first leaves.
#include <cmath>

#include "network/primalnetwork.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kNoBlockRangedStep = 1e30;  // step of a ranged arc that no tree arc blocks
constexpr double kTinyNegativeStep = -1e-30;

// Walks the cycle of an arc from `from` to `to` up to the two paths' meeting node (returned):
// visit(w, onFromSide) for every node whose tree arc lies on the cycle. The side with the smaller
// subtree steps first, equal sizes the `to` side, so the cursors meet at the lowest common ancestor.
template <class Visit>
int WalkCycle(const NetLu<double>& lu, int from, int to, Visit visit) {
    int a = to;
    int b = from;
    while (a != b) {
        if (lu.subtreeSize_[a] <= lu.subtreeSize_[b]) {
            visit(a, false);
            a = lu.pred_[a];
        } else {
            visit(b, true);
            b = lu.pred_[b];
        }
    }
    return a;
}

// Whether the tree arc of node w on the given side loses flow when the entering flow rises.
inline bool TreeFlowFalls(const NetLu<double>& lu, int w, bool onFromSide, bool rising) {
    const bool fallsWhenRising = onFromSide ? lu.orient_[w] == 1 : lu.orient_[w] == 0;
    return rising ? fallsWhenRising : !fallsWhenRising;
}

}  // namespace

template <class SimReal>
void PrimalNetwork<SimReal>::SelectRow(double& penalty, TvoNetPhaseOneMethod& phaseOneMethod,
                                       double& primalInf, const double&, double& theta, double& enteringDj,
                                       double& enteringValue, int& apexNode, int entering, char& leaveStatus,
                                       int& leaveNode, int& cutNode, bool& unbounded, bool& retry) {
    TVO_TRY {
        unbounded = false;
        retry = false;
        sol_.ModifyKs();
        sol_.ModifyKx();
        sol_.ModifyXs();
        sol_.ModifyXx();
        sol_.ModifyDualCons();
        sol_.ModifyY();
        sol_.ModifyRc();
        const int* head = sol_.ModifyBasisHead();
        const double* xb = sol_.ModifyXb();
        const double tolPrim = TolPrim();
        const NetEdge<SimReal>& e = arcs_[entering];
        const bool rising = e.status == TvoStaLo || (e.status == TvoStaSb && enteringDj < 0);

        if (status_ == TvoSolStatPrimFeas || phaseOneMethod != TvoNetPhaseOneSumInf) {
            leaveStatus = 5;
            theta = 0;
            leaveNode = 0;
            cutNode = 0;
            apexNode = e.to;
            bool found = false;
            if (e.from != e.to) {
                apexNode = WalkCycle(lu_, e.from, e.to, [&](int w, bool onFromSide) {
                    const BasEdge<double>& rec = *lu_.nodeEdge_[w];
                    const double x = xb[rec.pos];
                    double slack;
                    char candidate;
                    if (TreeFlowFalls(lu_, w, onFromSide, rising)) {
                        if (!NetHasLower(rec.boundKey)) return;
                        slack = x - rec.lo;
                        candidate = 0;
                    } else {
                        if (!NetHasUpper(rec.boundKey)) return;
                        slack = rec.up - x;
                        candidate = 1;
                    }
                    // Arcs already infeasible beyond the tolerance are passed over.
                    if (slack < -tolPrim) return;
                    if (found && !(slack < theta)) return;
                    found = true;
                    theta = slack;
                    leaveStatus = candidate;
                    leaveNode = w;
                    cutNode = onFromSide ? e.from : e.to;
                    // The pivot reads the leaving arc's record, which lies anywhere in the arcs.
                    __builtin_prefetch(&arcs_[head[rec.pos]]);
                });
            }
        } else if (rising) {
            SelectRowLoPhaseOne(penalty, e.from, e.to, theta, apexNode, leaveNode, cutNode, leaveStatus);
        } else {
            SelectRowUpPhaseOne(penalty, e.from, e.to, theta, apexNode, leaveNode, cutNode, leaveStatus);
        }

        if (leaveStatus == 5) {
            if (e.boundKey == TvoBndRa) {
                theta = kNoBlockRangedStep;  // the caller moves the arc to its other bound
            } else if (status_ != TvoSolStatUnk) {
                GetUpdColumn(entering, enteringDj);
                unbounded = true;
                return;
            } else if (phaseOneMethod != TvoNetPhaseOneSumInf) {
                // The penalty phase one cannot go on: minimise the sum of infeasibilities instead.
                phaseOneMethod = TvoNetPhaseOneSumInf;
                primalInf = CalcPrimalInf();
                if (primalInf <= tolPrim) status_ = TvoSolStatPrimFeas;
                if (UndoPenalty(penalty) != 0 || status_ == TvoSolStatUnk) CalcDualsPhaseOne();
                retry = true;
                return;
            } else {
                // A nonzero phase-one reduced cost always has an infeasible arc on its cycle.
                TVO_THROW(TvoRetNumerical);
            }
        }

        if (theta < kTinyNegativeStep) theta = 0;
        if (e.status == TvoStaSb) enteringValue = GetArcValue(entering);
    }
    TVO_CATCH
}

// The unbounded direction: the entering arc moves by K = +-1, each cycle arc by +-K, all else 0.
template <class SimReal>
void PrimalNetwork<SimReal>::GetUpdColumn(int entering, double enteringDj) {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        status_ = TvoSolStatDualInf;
        char* ks = sol_.ModifyKs();
        char* kx = sol_.ModifyKx();
        double* xs = sol_.ModifyXs();
        double* xx = sol_.ModifyXx();
        double* xb = sol_.ModifyXb();
        for (int i = 0; i < m; ++i) xs[i] = 0;
        for (int j = 0; j < n; ++j) xx[j] = 0;
        const double k = enteringDj < 0 ? 1 : -1;
        NetEdge<SimReal>& e = arcs_[entering];
        const int orig = arcIndex_[entering];
        SetArcStatus(entering, TvoStaSb);
        if (orig < m) {
            ks[orig] = static_cast<char>(TvoStaSb);
            xs[orig] = k;
        } else {
            kx[orig - m] = static_cast<char>(TvoStaSb);
            xx[orig - m] = k;
        }
        for (int i = 0; i < m; ++i) xb[i] = 0;
        if (e.from != e.to) {
            WalkCycle(lu_, e.from, e.to, [&](int w, bool onFromSide) {
                xb[lu_.nodeEdge_[w]->pos] = TreeFlowFalls(lu_, w, onFromSide, true) ? -k : k;
            });
        }
    }
    TVO_CATCH
}

template <class SimReal>
void PrimalNetwork<SimReal>::SelectRowLoPhaseOne(double, int from, int to, double& theta, int& apexNode,
                                                 int& leaveNode, int& cutNode, char& leaveStatus) {
    TVO_TRY {
        SelectRowPhaseOne(true, from, to, theta, apexNode, leaveNode, cutNode, leaveStatus);
    }
    TVO_CATCH
}

template <class SimReal>
void PrimalNetwork<SimReal>::SelectRowUpPhaseOne(double, int from, int to, double& theta, int& apexNode,
                                                 int& leaveNode, int& cutNode, char& leaveStatus) {
    TVO_TRY {
        SelectRowPhaseOne(false, from, to, theta, apexNode, leaveNode, cutNode, leaveStatus);
    }
    TVO_CATCH
}

// Infeasible tree arcs block where they reach the bound they violate, feasible ones at the bound
// they move towards; no tolerance. Without a candidate leaveStatus stays as the caller set it.
template <class SimReal>
void PrimalNetwork<SimReal>::SelectRowPhaseOne(bool rising, int from, int to, double& theta, int& apexNode,
                                               int& leaveNode, int& cutNode, char& leaveStatus) {
    const double* xb = sol_.ModifyXb();
    apexNode = to;
    if (from == to) return;
    bool found = false;
    apexNode = WalkCycle(lu_, from, to, [&](int w, bool onFromSide) {
        const BasEdge<double>& rec = *lu_.nodeEdge_[w];
        const double x = xb[rec.pos];
        const double c = rec.cost;
        double slack;
        char candidate;
        if (TreeFlowFalls(lu_, w, onFromSide, rising)) {
            if (c == 0 && NetHasLower(rec.boundKey)) {
                slack = x - rec.lo;
                candidate = 0;
            } else if (c > 0 && NetHasUpper(rec.boundKey)) {
                slack = x - rec.up;
                candidate = 1;
            } else {
                return;
            }
        } else {
            if (c == 0 && NetHasUpper(rec.boundKey)) {
                slack = rec.up - x;
                candidate = 1;
            } else if (c < 0 && NetHasLower(rec.boundKey)) {
                slack = rec.lo - x;
                candidate = 0;
            } else {
                return;
            }
        }
        if (found && !(slack < theta)) return;
        found = true;
        theta = slack;
        leaveStatus = candidate;
        leaveNode = w;
        cutNode = onFromSide ? from : to;
    });
}

#define TVO_PRIMAL_NETWORK_RATIO(T)                                                                          \
    template void PrimalNetwork<T>::SelectRow(double&, TvoNetPhaseOneMethod&, double&, const double&,        \
                                              double&, double&, double&, int&, int, char&, int&, int&,       \
                                              bool&, bool&);                                                 \
    template void PrimalNetwork<T>::GetUpdColumn(int, double);                                               \
    template void PrimalNetwork<T>::SelectRowLoPhaseOne(double, int, int, double&, int&, int&, int&, char&); \
    template void PrimalNetwork<T>::SelectRowUpPhaseOne(double, int, int, double&, int&, int&, int&, char&); \
    template void PrimalNetwork<T>::SelectRowPhaseOne(bool, int, int, double&, int&, int&, int&, char&);

TVO_PRIMAL_NETWORK_RATIO(double)

}  // namespace tvo

// Start basis, penalties of the penalty phase one, and the final solution of the network simplex.
#include <cmath>
#include <ostream>

#include "logging/log.h"
#include "network/primalnetwork.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// DoPenalty multiplies a base taken from the cost range by kPenaltyBase and by kPenaltyGrowth to a
// power that rises with the level; it refuses a result above kPenaltyCap.
constexpr double kPenaltyBase = 0.7;
constexpr double kPenaltyGrowth = 1.4;
constexpr double kPenaltyCap = 1e10;

// Cold start: every variable at the bound its key gives; a free one superbasic at 0. A fixed
// arc rests as fixed, which keeps it out of pricing.
template <class SimReal>
TvoStatusKey ColdStatus(const NetEdge<SimReal>& a) {
    // A ranged arc starts at the bound of smaller magnitude, which keeps the start flows small,
    // and a tie goes to the upper one: [1, 5] starts at 1, [-8, -3] at -3 and [-2, 2] at 2.
    switch (a.boundKey) {
        case TvoBndRa:
            return std::fabs(a.up) <= std::fabs(a.lo) ? TvoStaUp : TvoStaLo;
        case TvoBndUp:
            return TvoStaUp;
        case TvoBndFx:
            return TvoStaFx;
        case TvoBndLo:
            return TvoStaLo;
        default:
            return TvoStaSb;
    }
}

// Warm start: the solution's key for the arc, made consistent with the arc's bounds; v is the
// item's value in the solution and is zeroed for a free arc without a key.
template <class SimReal>
void WarmStatus(NetEdge<SimReal>& a, char key, double& v, int position, int numCons, int* head, int& count) {
    a.status = static_cast<TvoStatusKey>(key);
    if (a.status == TvoStaBa) {
        // The head takes at most numCons entries, so a basic key beyond that is demoted to
        // superbasic. The superbasic test further down may then still put it on a bound: with lo =
        // 0 and v = 0 it ends as TvoStaLo.
        if (count < numCons)
            head[count++] = position;
        else
            a.status = TvoStaSb;
    }
    if (a.status == TvoStaUn) {
        if (NetHasLower(a.boundKey)) {
            a.status = TvoStaLo;
        } else if (NetHasUpper(a.boundKey)) {
            a.status = TvoStaUp;
        } else {
            a.status = TvoStaSb;
            v = 0;
        }
    }
    // Superbasic is kept only for a value off the bounds. A value that is not a number fails both
    // comparisons, stays superbasic and is set to 0 by SetUp.
    if (a.status == TvoStaSb) {
        if (NetHasLower(a.boundKey) && v <= a.lo)
            a.status = TvoStaLo;
        else if (NetHasUpper(a.boundKey) && v >= a.up)
            a.status = TvoStaUp;
    }
    // Has to follow the steps above, since they can also leave a fixed arc at TvoStaLo or
    // TvoStaUp.
    if ((a.status == TvoStaLo || a.status == TvoStaUp) && a.boundKey == TvoBndFx) a.status = TvoStaFx;
    if (a.status != TvoStaLo && a.status != TvoStaUp && a.status != TvoStaBa && a.status != TvoStaSb &&
        a.status != TvoStaFx)
        TVO_THROW(TvoRetPosBug);
}

}  // namespace

// Builds the start point in stages that each read what the earlier ones wrote: arc statuses and a
// full basis head, the factored tree, the basic flows, the feasibility count with penalties if
// needed, and last the duals. A solution that is already defined selects the warm start.
template <class SimReal>
void PrimalNetwork<SimReal>::SetUp(int& penaltyLevel, SimReal& penalty, SimReal& minCost, SimReal& maxCost) {
    TVO_TRY {
        penaltyLevel = 0;
        penalty = 0;
        minCost = 0;
        maxCost = 0;
        const int m = numCons_;
        const int n = numVars_;
        const int total = m + n;
        const bool hotStart = sol_.IsDefined();
        int* head = sol_.ModifyBasisHead();
        char* ks = sol_.ModifyKs();
        char* kx = sol_.ModifyKx();
        double* xs = sol_.ModifyXs();
        double* xx = sol_.ModifyXx();
        sol_.ModifyDualCons();
        sol_.ModifyY();
        sol_.ModifyRc();
        double* xb = sol_.ModifyXb();
        const double tolPrim = TolPrim();
        status_ = TvoSolStatUnk;

        bool firstCost = true;
        auto visitCost = [&](double c) {
            // The first cost seeds both ends, so that the initial 0 does not enter the range:
            // costs 4 and 6 give 4 and 6, not 0 and 6.
            if (firstCost) {
                minCost = c;
                maxCost = c;
                firstCost = false;
            } else if (c < minCost) {
                minCost = c;
            } else if (c > maxCost) {
                maxCost = c;
            }
        };

        if (!hotStart) {
            log_.Logs(TvoStrInfo, LogSrcPrimNetwork, false) << L"No hotstart used" << std::endl;
            for (int j = 0; j < n; ++j) {
                NetEdge<SimReal>& a = arcs_[arcPos_[m + j]];
                visitCost(a.cost);
                a.status = ColdStatus(a);
                if (a.status == TvoStaSb) xx[j] = 0;
            }
            // The constraint arcs alone form the cold basis, arc i at position i, which fills the
            // head with exactly m entries.
            for (int i = 0; i < m; ++i) {
                NetEdge<SimReal>& a = arcs_[arcPos_[i]];
                visitCost(a.cost);
                a.status = TvoStaBa;
                head[i] = arcPos_[i];
            }
        } else {
            log_.Logs(TvoStrInfo, LogSrcPrimNetwork, false) << L"Advanced hotstart used" << std::endl;
            int count = 0;
            // Variables come before constraints and so claim basis places first: with m = 3 and
            // two basic keys in each group, the second basic constraint arc finds the head full.
            for (int j = 0; j < n; ++j) {
                const int p = arcPos_[m + j];
                NetEdge<SimReal>& a = arcs_[p];
                visitCost(a.cost);
                WarmStatus(a, kx[j], xx[j], p, m, head, count);
            }
            for (int i = 0; i < m; ++i) {
                const int p = arcPos_[i];
                NetEdge<SimReal>& a = arcs_[p];
                visitCost(a.cost);
                WarmStatus(a, ks[i], xs[i], p, m, head, count);
            }
            // With too few basic keys, constraint arcs are promoted in index order, whatever
            // status they had. There are m of them and at most count are basic already, so enough
            // remain to fill the gap.
            for (int i = 0; i < m && count < m; ++i) {
                NetEdge<SimReal>& a = arcs_[arcPos_[i]];
                if (a.status == TvoStaBa) continue;
                a.status = TvoStaBa;
                head[count++] = arcPos_[i];
            }
            if (count != m) TVO_THROW(TvoRetPosBug);
        }

        lu_.Factor(head, arcIndex_, arcPos_, arcs_);

        // Start flows: the net inflow that the nonbasic arcs bring to each node, pushed to the root
        // along the tree. xb serves as the right-hand side by node until the solve.
        SmartPtrPool<double> outValuesPtr(&tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<int> outPosPtr(&tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<int> marksPtr(&tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<int> inNodesPtr(&tools_, 0, __FILE__, __LINE__);
        double* outValues = outValuesPtr.GetPtr();
        int* outPos = outPosPtr.GetPtr();
        int* marks = marksPtr.GetPtr();
        int* inNodes = inNodesPtr.GetPtr();
        for (int i = 0; i < m; ++i) xb[i] = 0;
        for (int i = 0; i <= m; ++i) {
            marks[i] = 0;
            outValues[i] = 0;
        }
        int inCount = 0;
        auto addImbalance = [&](int node, double v) {
            // The root, node m, has no entry in the right-hand side: it absorbs what the other
            // nodes leave over.
            if (node == m) return;
            // The mark lists a node once, however many arcs touch it; a node whose sum cancels to
            // 0 stays listed.
            if (marks[node] == 0) {
                marks[node] = 1;
                inNodes[inCount++] = node;
            }
            xb[node] += v;
        };
        for (int p = 0; p < total; ++p) {
            const NetEdge<SimReal>& a = arcs_[p];
            double v;
            switch (a.status) {
                case TvoStaUp:
                case TvoStaFx:
                    v = a.up;
                    break;
                case TvoStaLo:
                    v = a.lo;
                    break;
                case TvoStaSb: {
                    // A value the start point does not know (not finite) counts as 0.
                    const int k = arcIndex_[p];
                    // The 0 is written back into the solution because SetUpSolution leaves
                    // superbasic values as they are; the reported value must match the flow used
                    // here.
                    double& value = k < m ? xs[k] : xx[k - m];
                    if (!std::isfinite(value)) value = 0;
                    v = value;
                    break;
                }
                default:
                    continue;
            }
            if (v == 0) continue;
            // Flow leaves a.from and enters a.to: an arc from node 1 to node 3 resting at 4 adds
            // -4 to xb[1] and 4 to xb[3]. An arc from a node to itself cancels out.
            addImbalance(a.from, -v);
            addImbalance(a.to, v);
        }
        for (int l = 0; l < inCount; ++l) marks[inNodes[l]] = 0;
        int outCount = 0;
        lu_.SparseFtran(inCount, inNodes, xb, outCount, outPos, marks, outValues);
        for (int l = 0; l < outCount; ++l) {
            // From here on xb is indexed by basis position instead of node: xb[k] is the flow of
            // arc head[k].
            const int k = outPos[l];
            xb[k] = outValues[k];
            marks[k] = 0;
        }

        // Beyond a bound by more than the tolerance, on either side alike.
        int infeasible = 0;
        for (int i = 0; i < m; ++i) {
            const NetEdge<SimReal>& a = arcs_[head[i]];
            if (NetHasLower(a.boundKey) && xb[i] + tolPrim < a.lo) ++infeasible;
            if (NetHasUpper(a.boundKey) && xb[i] - tolPrim > a.up) ++infeasible;
        }
        if (infeasible > 0) {
            status_ = TvoSolStatUnk;
            // Reads the head and the flows in xb, so it cannot run before the solve. It changes
            // costs in the tree records, hence the duals come after it.
            DoPenalty(minCost, maxCost, penaltyLevel, penalty);
        } else {
            status_ = TvoSolStatPrimFeas;
        }
        CalcDuals();
        SetUpPricedArcs();
    }
    TVO_CATCH
}

// Returns 2 if the penalty cannot be raised, 0 if no basic arc is infeasible and 1 if some arc was
// penalised.
template <class SimReal>
int PrimalNetwork<SimReal>::DoPenalty(SimReal minCost, SimReal maxCost, int& penaltyLevel, SimReal& penalty) {
    // Levels 0 to 4 give the exponents 0, 0, 1, 2 and 4, so the factor grows slowly at first and
    // then steeply: 1, 1, 1.4, 1.96, 3.8416.
    const double exponent = std::floor(std::ldexp(1.0, penaltyLevel - 2));
    const double factor = std::pow(kPenaltyGrowth, exponent);
    // Costs from -3 to 5 give 3 + 3 + 5 = 11 and at level 0 a penalty of 7.7; a single cost of 4
    // gives 5 and 3.5. The + 1 keeps the base positive when all costs are 0.
    const double base =
        (maxCost - minCost <= 0) ? std::fabs(minCost) + 1 : std::fabs(minCost) - minCost + maxCost;
    const double newPenalty = base * factor * kPenaltyBase;
    const double oldPenalty = penalty;
    penalty = newPenalty;
    // On this return penalty already holds the new value, while the level and the tree records are
    // unchanged.
    if (newPenalty <= oldPenalty || newPenalty > kPenaltyCap) return 2;
    ++penaltyLevel;

    const int m = numCons_;
    const double tolPrim = TolPrim();
    const int* head = sol_.GetBasisHead();
    const double* xb = sol_.GetXb();
    BasEdge<double>* edges = lu_.edges_;
    int counted = 0;
    for (int i = 0; i < m; ++i) {
        // Violations are judged on the arc's own bounds, and only its tree record e is altered, so
        // UndoPenalty can restore the record from the arc.
        const NetEdge<SimReal>& a = arcs_[head[i]];
        const double x = xb[i];
        BasEdge<double>& e = edges[i];
        if (NetHasUpper(a.boundKey)) {
            if (x > a.up + tolPrim) {
                ++counted;
                e.cost = newPenalty;
            }
            // A fixed arc at or above its value keeps only the lower bound in the record and pays
            // for flow above it; this applies even when it is feasible and not counted. Below its
            // value it gets the mirror image: only the upper bound and a negative cost.
            if (a.boundKey == TvoBndFx && x >= a.lo - tolPrim) {
                e.boundKey = TvoBndLo;
                e.cost = newPenalty;
            }
        }
        if (NetHasLower(a.boundKey) && x < a.lo - tolPrim) {
            ++counted;
            e.cost = -newPenalty;
            if (a.boundKey == TvoBndFx) e.boundKey = TvoBndUp;
        }
    }
    if (counted == 0) return 0;
    // The level rises a second time when arcs were penalised, so a first call from level 0 ends at
    // 2 and the next one uses the factor 1.4.
    ++penaltyLevel;
    return 1;
}

// Puts the true costs and bounds back into the tree records and returns how many it changed;
// SelectRow recalculates the phase-one duals if that is not 0.
template <class SimReal>
int PrimalNetwork<SimReal>::UndoPenalty(SimReal&) {
    const int m = numCons_;
    const double tolPrim = TolPrim();
    const int* head = sol_.GetBasisHead();
    const double* xb = sol_.GetXb();
    BasEdge<double>* edges = lu_.edges_;
    int restored = 0;
    bool anyInfeasible = false;
    for (int i = 0; i < m; ++i) {
        const NetEdge<SimReal>& a = arcs_[head[i]];
        const double x = xb[i];
        BasEdge<double>& e = edges[i];
        if ((NetHasUpper(a.boundKey) && x - tolPrim > a.up) ||
            (NetHasLower(a.boundKey) && x + tolPrim < a.lo))
            anyInfeasible = true;
        // A cost that differs from the arc's own marks a record as altered; the other records are
        // left alone.
        if (e.cost != a.cost) {
            e.boundKey = a.boundKey;
            e.cost = a.cost;
            e.up = a.up;
            e.lo = a.lo;
            ++restored;
        }
    }
    if (!anyInfeasible) status_ = TvoSolStatPrimFeas;
    return restored;
}

// Runs once, after the last pivot: it renumbers the basis head in place, after which head[i] can
// no longer index arcs_.
template <class SimReal>
void PrimalNetwork<SimReal>::SetUpSolution() {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        int* head = sol_.ModifyBasisHead();
        double* y = sol_.ModifyDualCons();
        double* dualSlack = sol_.ModifyY();
        double* rc = sol_.ModifyRc();
        char* ks = sol_.ModifyKs();
        char* kx = sol_.ModifyKx();
        double* xs = sol_.ModifyXs();
        double* xx = sol_.ModifyXx();
        const double* xb = sol_.GetXb();
        const double tolDual = TolDual();
        // An infeasible run reports its phase-one duals; an unbounded one the ray in the values.
        const double costFactor = status_ == TvoSolStatPrimInf ? 0 : 1;
        const double valueFactor = status_ == TvoSolStatDualInf ? 0 : 1;

        // Basic values, and the basis head from arc positions into the solution's numbering
        // (constraints first, the root's row included, then the variables).
        for (int i = 0; i < m; ++i) {
            const int k = arcIndex_[head[i]];
            if (k < m) {
                xs[k] = xb[i];
                ks[k] = static_cast<char>(TvoStaBa);
                head[i] = k;
            } else {
                xx[k - m] = xb[i];
                kx[k - m] = static_cast<char>(TvoStaBa);
                // The root's row occupies number m, so variables shift by one: with m = 3,
                // constraint arc 1 stays 1 and the first variable, k = 3, becomes 4.
                head[i] = k + 1;
            }
        }
        if (y[m] != 0) {
            // A common shift leaves the differences y[a.from] - y[a.to] as they were, and with the
            // root's dual at 0 the constraint arcs can use y[i] alone. y[m] is cleared last
            // because the loop reads it.
            for (int i = 0; i < m; ++i) y[i] -= y[m];
            y[m] = 0;
        }

        double worst = 0;
        int badBasic = 0;
        auto classify = [&](const NetEdge<SimReal>& a, double& value, double d) {
            // worst collects the most negative violation of the sign rule: d = -0.3 at a lower
            // bound or d = 0.3 at an upper one both give -0.3. A fixed arc may have either sign.
            switch (a.status) {
                case TvoStaLo:
                    value = a.lo * valueFactor;
                    worst = std::min(worst, d);
                    break;
                case TvoStaUp:
                    value = a.up * valueFactor;
                    worst = std::min(worst, -d);
                    break;
                case TvoStaFx:
                    value = a.lo * valueFactor;
                    break;
                case TvoStaBa:
                    if (std::fabs(d) > 10 * tolDual) ++badBasic;
                    break;
                default:
                    // A superbasic arc needs d = 0, so either sign counts as -|d|; its value stays
                    // as stored, which keeps the entering arc's step in an unbounded ray.
                    worst = std::min(worst, std::min(d, -d));
                    break;
            }
        };
        for (int i = 0; i < m; ++i) {
            const NetEdge<SimReal>& a = arcs_[arcPos_[i]];
            ks[i] = static_cast<char>(a.status);
            const double d = a.cost * costFactor + y[i];
            dualSlack[i] = d;
            classify(a, xs[i], d);
        }
        for (int j = 0; j < n; ++j) {
            const NetEdge<SimReal>& a = arcs_[arcPos_[m + j]];
            kx[j] = static_cast<char>(a.status);
            const double d = a.cost * costFactor + y[a.from] - y[a.to];
            rc[j] = d;
            classify(a, xx[j], d);
        }

        // Reduced costs of the wrong sign at the end are numerical trouble, not a bug of the model.
        if (badBasic == 0 && worst > -10 * tolDual) return;
        if (status_ == TvoSolStatOpt) TVO_THROW(TvoRetNumerical);
        if (status_ == TvoSolStatPrimInf && worst < -tolDual) TVO_THROW(TvoRetNumerical);
    }
    TVO_CATCH
}

// The member templates are defined in this source file, so other files can link only against the
// types instantiated here.
#define TVO_PRIMAL_NETWORK_SETUP(T)                           \
    template void PrimalNetwork<T>::SetUp(int&, T&, T&, T&);  \
    template int PrimalNetwork<T>::DoPenalty(T, T, int&, T&); \
    template int PrimalNetwork<T>::UndoPenalty(T&);           \
    template void PrimalNetwork<T>::SetUpSolution();

TVO_PRIMAL_NETWORK_SETUP(double)

}  // namespace tvo

// The network simplex object and its main loop.
#include "network/primalnetwork.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "logging/log.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Also the limit for a degenerate pivot: at or below it the arcs change places but the flows stay.
constexpr double kMinMove = 1e-30;         // smaller flow moves are not carried out
constexpr int kLastPenaltyLevel = 15;      // the penalty method is given up above this level
constexpr int kInterruptPollEvery = 2000;  // iterations between two looks at the interrupt key

}  // namespace

// The function-level try covers the member initialisers as well as the body. The status starts as
// unknown, which the main loop reads as phase one.
template <class SimReal>
PrimalNetwork<SimReal>::PrimalNetwork(Tools& tools, Log& log, int numCons, int numVars,
                                      const Param<int>& intParams, double objConst,
                                      const Param<double>& dbParams, int* arcIndex, int* arcPos,
                                      NetEdge<SimReal>* arcs, NetLu<double>& lu, Sol<double>& sol,
                                      Info<long long>& intInfo, Info<double>& dbInfo) TVO_TRY
    : tools_(tools),
      log_(log),
      numCons_(numCons),
      numVars_(numVars),
      intParams_(intParams),
      dbParams_(dbParams),
      objConst_(objConst),
      arcIndex_(arcIndex),
      arcPos_(arcPos),
      arcs_(arcs),
      lu_(lu),
      sol_(sol),
      intInfo_(intInfo),
      dbInfo_(dbInfo),
      heap_(&tools, false, 2),
      pricedArcsPtr_(&tools, MemStatSimplex),
      pricedStatusPtr_(&tools, MemStatSimplex),
      status_(TvoSolStatUnk) {
    heap_.Init();
}
TVO_CATCH

template <class SimReal>
double PrimalNetwork<SimReal>::TolPrim() const {
    return dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
}

template <class SimReal>
double PrimalNetwork<SimReal>::TolDual() const {
    return dbParams_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
}

template <class SimReal>
double PrimalNetwork<SimReal>::GetArcValue(int p) const {
    // Position p is mapped to the original index, where slacks come before variables: with 3
    // constraints, index 2 reads xs[2] and index 4 reads xx[1].
    const int k = arcIndex_[p];
    return k < numCons_ ? sol_.GetXs()[k] : sol_.GetXx()[k - numCons_];
}

// The text is empty; what the event carries is its code and the parameter and info tables, so
// items have to be written before the call.
template <class SimReal>
void PrimalNetwork<SimReal>::LogEvent(TvoWhere where) {
    TVO_TRY {
        log_.Logs(TvoStrLog, LogSrcPrimNetwork, where, intParams_, dbParams_, intInfo_, dbInfo_, false)
            << L"" << std::endl;
    }
    TVO_CATCH
}

// Feasibility is reported by a strict comparison: an infeasibility equal to the tolerance gives 0.
template <class SimReal>
void PrimalNetwork<SimReal>::WriteProgressItems(int iter, double obj, double primalInf, double tolPrim) {
    intInfo_.Item(TvoInfoIntSimPrimIter).Value() = iter;
    dbInfo_.Item(TvoInfoDbPrimObj).Value() = obj;
    dbInfo_.Item(TvoInfoDbPrimBndInf).Value() = primalInf;
    intInfo_.Item(TvoInfoIntSimPrimFeas).Value() = primalInf < tolPrim ? 1 : 0;
}

// Level 100 logs every 100th iteration. Above 10000 the division gives 0, and the lower limit of 1
// keeps the modulo valid. The main loop can come round again without a new iteration, so a count
// already written is not logged twice.
template <class SimReal>
void PrimalNetwork<SimReal>::LogProgress(int iter, double obj, double primalInf, double tolPrim) {
    TVO_TRY {
        const int level = intParams_.GetElem(TvoPrmIntSimLogLevel).Get(ParamCur);
        if (level <= 0) return;
        const int every = std::max(1, 10000 / level);
        if (iter % every != 0) return;
        if (intInfo_.IsSet(TvoInfoIntSimPrimIter) && intInfo_.Item(TvoInfoIntSimPrimIter).Value() == iter)
            return;
        WriteProgressItems(iter, obj, primalInf, tolPrim);
        LogEvent(TvoWhereOptSimPrimNetLog);
    }
    TVO_CATCH
}

// A huge or cycling network can be stopped by the interrupt key; the solution is then undefined.
template <class SimReal>
void PrimalNetwork<SimReal>::CheckInterrupt(int iter) {
    // Iteration 0 passes the modulo test too, so a pending interrupt stops the run before the
    // first pivot.
    TVO_TRY {
        if (iter % kInterruptPollEvery != 0) return;
        if (intParams_.GetElem(TvoPrmIntUseCtrlC).Get(ParamCur) != 1) return;
        if (Tools::GetCtrlC() == 0) return;
        sol_.Undefine();
        TVO_THROW(TvoRetUserTerm);
    }
    TVO_CATCH
}

// SetUp must come first, as it supplies the penalty level, penalty and cost range that the main
// loop starts from. The status is published only after the loop returns, so an exception leaves
// these two entries unwritten.
template <class SimReal>
void PrimalNetwork<SimReal>::Optimize() {
    TVO_TRY {
        LogEvent(TvoWhereOptSimPrimNetStart);
        int penaltyLevel = 0;
        SimReal penalty = 0;
        SimReal minCost = 0;
        SimReal maxCost = 0;
        SetUp(penaltyLevel, penalty, minCost, maxCost);
        OptimizeInternal(penaltyLevel, penalty, minCost, maxCost);
        sol_.SetSolStatus(status_);
        intInfo_.Item(TvoInfoIntBasSolSta).Value() = status_;
        LogEvent(TvoWhereOptSimNetStatus);
        LogEvent(TvoWhereOptSimPrimNetEnd);
    }
    TVO_CATCH
}

// Basic flows times costs plus the nonbasic arcs at their values, superbasic ones included.
template <class SimReal>
double PrimalNetwork<SimReal>::CalcPrimalObj() {
    const int m = numCons_;
    const int total = numCons_ + numVars_;
    const int* head = sol_.GetBasisHead();
    const double* xb = sol_.GetXb();
    double obj = 0;
    // Takes the arcs' own costs, not the working copies in the basis records, so penalties and
    // phase-one costs do not enter the objective.
    for (int i = 0; i < m; ++i) obj += xb[i] * arcs_[head[i]].cost;
    for (int p = 0; p < total; ++p) {
        const NetEdge<SimReal>& a = arcs_[p];
        switch (a.status) {
            case TvoStaLo:
            case TvoStaFx:
                obj += a.lo * a.cost;
                break;
            case TvoStaUp:
                obj += a.up * a.cost;
                break;
            case TvoStaSb:
                obj += GetArcValue(p) * a.cost;
                break;
            // Basic arcs fall through here, having been counted in the first loop.
            default:
                break;
        }
    }
    return obj + objConst_;
}

// Each round prices for an entering arc, finds the blocking arc and then flips a bound or pivots.
// While status_ is unknown the rounds reduce infeasibility, by penalties or by the sum of
// infeasibilities; afterwards they reduce the true cost. A round without an entering arc changes
// phase or method, refreshes the duals, or ends the loop.
template <class SimReal>
void PrimalNetwork<SimReal>::OptimizeInternal(int penaltyLevel, SimReal penalty, SimReal minCost,
                                              SimReal maxCost) {
    TVO_TRY {
        const int m = numCons_;
        const int total = numCons_ + numVars_;
        const double tolPrim = TolPrim();
        const int chunkSize = std::max(200, static_cast<int>(0.001 * total));
        const int blockSize = total < 10000     ? 10
                              : total < 100000  ? 15
                              : total < 500000  ? 35
                              : total < 1000000 ? 50
                                                : 200;
        const int extraInserts = static_cast<int>(0.2 * chunkSize);
        double* y = sol_.ModifyDualCons();
        int* head = sol_.ModifyBasisHead();
        double* xb = sol_.ModifyXb();
        BasEdge<double>* edges = lu_.edges_;

        auto copyArcCosts = [&]() {
            // Puts the true costs back into the basis records; the duals have to be recomputed
            // after it.
            for (int i = 0; i < m; ++i) edges[i].cost = arcs_[head[i]].cost;
        };
        // Phase one on the sum of infeasibilities needs the -1/0/+1 costs in every record.
        auto startSumInf = [&]() {
            UndoPenalty(penalty);
            CalcDualsPhaseOne();
        };

        // Infeasible only in fixed basic arcs: keep the penalties put on by SetUp.
        TvoNetPhaseOneMethod method = TvoNetPhaseOnePenalty;
        for (int i = 0; i < m; ++i) {
            // A single violated basic arc that is not fixed is enough to choose the sum of
            // infeasibilities, so the search stops there.
            const NetEdge<SimReal>& a = arcs_[head[i]];
            if (a.boundKey == TvoBndFx) continue;
            if ((NetHasLower(a.boundKey) && tolPrim + xb[i] < a.lo) ||
                (NetHasUpper(a.boundKey) && xb[i] - tolPrim > a.up)) {
                method = TvoNetPhaseOneSumInf;
                // If the status is already known there is no phase one, and the costs and duals
                // must stay as they are.
                if (status_ == TvoSolStatUnk) startSumInf();
                break;
            }
        }

        double obj = CalcPrimalObj();
        double primalInf = CalcPrimalInf();
        int iter = 0;
        int pricingStart = 0;

        for (;;) {
            // The value total, one past the last arc position, means that pricing found nothing.
            int entering = total;
            double enteringDj = 0;
            double objRate = 0;
            double enteringValue = 0;
            double infChange = 0;
            double cycleDj = 0;
            int apexNode = 0;
            int nowFeasible = 0;
            // Marks hold a node number plus one, so that 0 can mean none although node 0 exists.
            int fromMark = 0;
            int toMark = 0;

            // Penalties may stop as soon as the running infeasibility is within tolerance. The
            // duals need recomputing only if UndoPenalty returns more than zero.
            if (status_ == TvoSolStatUnk && method == TvoNetPhaseOnePenalty && primalInf <= tolPrim) {
                status_ = TvoSolStatPrimFeas;
                if (UndoPenalty(penalty) > 0) CalcDuals();
            }
            LogProgress(iter, obj, primalInf, tolPrim);
            CheckInterrupt(iter);

            if (status_ == TvoSolStatUnk && method == TvoNetPhaseOneSumInf)
                SelectColumnPhaseOne(entering, enteringDj, chunkSize, pricingStart, blockSize, extraInserts);
            else
                SelectColumn(entering, enteringDj, chunkSize, pricingStart, blockSize, extraInserts);

            if (entering == total) {
                if (status_ != TvoSolStatUnk) {
                    // Optimality is declared only when TightDuals returns 0; otherwise pricing is
                    // repeated with true costs and fresh duals.
                    if (TightDuals() != 0) {
                        copyArcCosts();
                        CalcDuals();
                        continue;
                    }
                    status_ = TvoSolStatOpt;
                    // Computed afresh, because the running values have gathered rounding errors
                    // over the iterations.
                    obj = CalcPrimalObj();
                    primalInf = CalcPrimalInf();
                    break;
                }
                if (method == TvoNetPhaseOneSumInf) {
                    // No arc can lower the sum of infeasibilities further, so a fresh value above
                    // the tolerance proves the problem infeasible. Otherwise phase two starts from
                    // this basis, and the -1/0/+1 costs must give way to the true ones before the
                    // duals are computed.
                    obj = CalcPrimalObj();
                    primalInf = CalcPrimalInf();
                    if (primalInf > tolPrim) {
                        status_ = TvoSolStatPrimInf;
                        break;
                    }
                    status_ = TvoSolStatPrimFeas;
                    copyArcCosts();
                    CalcDuals();
                    continue;
                }
                // The running infeasibility may have drifted, so it is computed afresh before the
                // penalties are raised.
                primalInf = CalcPrimalInf();
                obj = CalcPrimalObj();
                if (primalInf <= tolPrim) {
                    status_ = TvoSolStatPrimFeas;
                    method = TvoNetPhaseOneSumInf;
                    UndoPenalty(penalty);
                    CalcDuals();
                    continue;
                }
                // A result of 2 or a level above 15 ends the penalty method and starts the sum of
                // infeasibilities; otherwise pricing goes on with the raised penalties.
                const int raised = DoPenalty(minCost, maxCost, penaltyLevel, penalty);
                if (penaltyLevel <= kLastPenaltyLevel && raised != 2) {
                    CalcDuals();
                    continue;
                }
                method = TvoNetPhaseOneSumInf;
                startSumInf();
                continue;
            }

            // Counted before the ratio test, so a round that ends in a retry counts as an
            // iteration too.
            ++iter;
            char leaveStatus = 5;
            int leaveNode = 0;
            int cutNode = 0;
            double theta = 0;
            bool unbounded = false;
            bool retry = false;
            SelectRow(penalty, method, primalInf, tolPrim, theta, enteringDj, enteringValue, apexNode,
                      entering, leaveStatus, leaveNode, cutNode, unbounded, retry);
            if (unbounded) break;
            if (retry) continue;

            NetEdge<SimReal>& e = arcs_[entering];
            // The reduced cost from the true cost: cost 4, y[from] = 1 and y[to] = 7 give -2, a
            // drop of 2 per unit of added flow. In phase one y belongs to other costs, so moveFlow
            // replaces this rate.
            objRate = e.cost - y[e.to] + y[e.from];
            // Fixed here because the arc's status changes before the round is over. An arc at its
            // upper bound can only fall; a superbasic arc moves against the sign of its reduced
            // cost.
            const bool rising = e.status == TvoStaLo || (e.status == TvoStaSb && enteringDj < 0);

            // Moves the entering flow by t around its cycle; phase one also tracks infeasibility
            // and the true objective rate.
            auto moveFlow = [&](double t, bool up) {
                // Written as a negation so that a NaN step is refused as well.
                if (!(t > kMinMove)) return;
                if (status_ == TvoSolStatUnk) {
                    if (up)
                        UpdateXbLoPhaseOne(entering, method, penalty, e.from, e.to, t, apexNode, nowFeasible,
                                           fromMark, toMark, infChange, cycleDj);
                    else
                        UpdateXbUpPhaseOne(entering, method, penalty, e.from, e.to, t, apexNode, nowFeasible,
                                           fromMark, toMark, infChange, cycleDj);
                    primalInf += infChange;
                    // The phase-one duals cannot price the true objective, so the rate measured
                    // around the cycle is used.
                    objRate = cycleDj;
                } else if (up) {
                    UpdateXbLo(e.from, e.to, t, apexNode);
                } else {
                    UpdateXbUp(e.from, e.to, t, apexNode);
                }
            };
            // Without a pivot the tree stays: the marked subtrees get their phase-one duals again.
            auto markedDuals = [&]() {
                // Only the sum of infeasibilities ties the duals to which arcs are feasible; under
                // penalties or in phase two nothing has to be repaired.
                if (nowFeasible == 0 || method != TvoNetPhaseOneSumInf) return;
                if (fromMark != 0) CalcDualsPhaseOneNode(fromMark - 1);
                if (toMark != 0) CalcDualsPhaseOneNode(toMark - 1);
            };

            if (e.status == TvoStaSb) {
                // The arc reaches its own bound before, or within tolerance of, the blocking arc,
                // so no pivot is needed. With value 3, upper bound 5 and theta 4 it moves by 2.
                if (enteringDj < 0 && NetHasUpper(e.boundKey) && e.up - tolPrim < theta + enteringValue) {
                    // The exact distance puts the flow on the bound. It may exceed theta, but by
                    // less than tolPrim.
                    const double t = e.up - enteringValue;
                    moveFlow(t, true);
                    markedDuals();
                    SetArcStatus(entering, TvoStaUp);
                    obj += objRate * std::fabs(t);
                    continue;
                }
                // The same downwards: value 3, lower bound 1 and theta 4 give a move of 2, and the
                // objective changes by minus the rate times 2.
                if (enteringDj > 0 && NetHasLower(e.boundKey) && enteringValue - theta < tolPrim + e.lo) {
                    const double t = enteringValue - e.lo;
                    moveFlow(t, false);
                    markedDuals();
                    SetArcStatus(entering, TvoStaLo);
                    obj -= objRate * std::fabs(t);
                    continue;
                }
            } else if (e.boundKey == TvoBndRa && e.up - e.lo <= theta - tolPrim) {
                // A ranged arc crosses to its other bound when its range is shorter than theta by
                // at least the tolerance: range 4 against theta 6 flips without a pivot. The basis
                // and tree stay the same.
                const double t = e.up - e.lo;
                const bool fromLower = e.status == TvoStaLo;
                if (theta > kMinMove) {
                    moveFlow(t, fromLower);
                    markedDuals();
                }
                SetArcStatus(entering, fromLower ? TvoStaUp : TvoStaLo);
                obj += (fromLower ? 1 : -1) * objRate * std::fabs(t);
                continue;
            }

            // Pivot: the leaving arc goes to its bound, the entering arc takes its basis position.
            const int p = lu_.nodeEdge_[leaveNode]->pos;
            // Must precede the update of head[p], which still names the leaving arc. A fixed arc
            // gets the fixed status whichever side blocked.
            SetArcStatus(head[p], arcs_[head[p]].boundKey == TvoBndFx
                                      ? TvoStaFx
                                      : static_cast<TvoStatusKey>(leaveStatus));
            // Relies on e.status, so it has to come before the arc is set to basic. From an upper
            // bound of 10 with theta 3 the flow becomes 7.
            double newFlow;
            if (e.status == TvoStaLo)
                newFlow = e.lo + theta;
            else if (e.status == TvoStaUp)
                newFlow = e.up - theta;
            else if (e.status == TvoStaSb && enteringDj < 0)
                newFlow = enteringValue + theta;
            else
                newFlow = enteringValue - theta;
            // A degenerate pivot moves no flow, so no arc changes feasibility and the dual repair
            // below is skipped. Real moves must run on the old tree, before UpdateBasis changes
            // the path.
            if (theta <= kMinMove)
                nowFeasible = 0;
            else
                moveFlow(theta, rising);
            // For a falling flow the sign turns: rate 2 and theta 3 lower the objective by 6.
            obj += (rising ? 1 : -1) * objRate * std::fabs(theta);

            int hangNode;
            if (cutNode == e.from) {
                // The entering arc's reduced cost must become zero, as it is now basic. It is cost
                // + y[from] - y[to], so the cut-off side shifts by -enteringDj when it holds
                // `from` and by +enteringDj when it holds `to`. The duals go first, while the
                // leaving node still heads the cut-off part.
                UpdateDuals(leaveNode, -enteringDj);
                UpdateBasis(p, e.from, e.to, leaveNode, newFlow, e, apexNode);
                hangNode = e.from;
            } else {
                UpdateDuals(leaveNode, enteringDj);
                UpdateBasis(p, e.to, e.from, leaveNode, newFlow, e, apexNode);
                hangNode = e.to;
            }
            const bool hangIsFrom = cutNode == e.from;
            SetArcStatus(entering, TvoStaBa);
            // During the sum of infeasibilities the records hold -1/0/+1 costs, and the true cost
            // would spoil the duals derived from them.
            if (status_ != TvoSolStatUnk || method == TvoNetPhaseOnePenalty) edges[p].cost = e.cost;
            head[p] = entering;
            xb[p] = newFlow;
            // The hanging node is now the child end of the entering arc, so its orientation
            // follows from which end it is.
            lu_.orient_[hangNode] = hangIsFrom ? 1 : 0;

            // UpdateDuals accounts only for the entering arc. Where arcs also changed feasibility,
            // their phase-one costs changed, and the duals below them are computed again on the
            // new tree.
            if (status_ == TvoSolStatUnk && method == TvoNetPhaseOneSumInf && nowFeasible != 0) {
                if (nowFeasible == 1) {
                    // A mark on the leaving node is skipped, since the arc it stood for has just
                    // left the basis.
                    if (toMark != 0 && toMark - 1 != leaveNode) CalcDualsPhaseOneNode(toMark - 1);
                    if (fromMark != 0 && fromMark - 1 != leaveNode) CalcDualsPhaseOneNode(fromMark - 1);
                } else if (hangIsFrom) {
                    // With the cut-off part on the `from` side, a missing toMark means the re-hung
                    // part at e.from needs its duals too. fromMark is used untested here, so a
                    // nonzero nowFeasible has to come with at least one mark.
                    if (toMark == 0) {
                        CalcDualsPhaseOneNode(fromMark - 1);
                        CalcDualsPhaseOneNode(e.from);
                    } else {
                        CalcDualsPhaseOneNode(toMark - 1);
                        if (fromMark != 0) CalcDualsPhaseOneNode(fromMark - 1);
                    }
                } else {
                    // The mirror case for the `to` side, with the roles of the two marks
                    // exchanged.
                    if (fromMark == 0) {
                        CalcDualsPhaseOneNode(toMark - 1);
                        CalcDualsPhaseOneNode(e.to);
                    } else {
                        CalcDualsPhaseOneNode(fromMark - 1);
                        if (toMark != 0) CalcDualsPhaseOneNode(toMark - 1);
                    }
                }
            }
        }

        SetUpSolution();
        const long long oldIter = intInfo_.Item(TvoInfoIntSimPrimIter).Value();
        WriteProgressItems(iter, obj, primalInf, tolPrim);
        if (oldIter != iter) LogEvent(TvoWhereOptSimPrimNetLog);
    }
    TVO_CATCH
}

// Lists the members defined above one by one. A member added here needs its own entry if code
// elsewhere is to link against it.
#define TVO_PRIMAL_NETWORK_MAIN(T)                                                                          \
    template PrimalNetwork<T>::PrimalNetwork(Tools&, Log&, int, int, const Param<int>&, double,             \
                                             const Param<double>&, int*, int*, NetEdge<T>*, NetLu<double>&, \
                                             Sol<double>&, Info<long long>&, Info<double>&);                \
    template double PrimalNetwork<T>::TolPrim() const;                                                      \
    template double PrimalNetwork<T>::TolDual() const;                                                      \
    template double PrimalNetwork<T>::GetArcValue(int) const;                                               \
    template void PrimalNetwork<T>::LogEvent(TvoWhere);                                                     \
    template void PrimalNetwork<T>::WriteProgressItems(int, double, double, double);                        \
    template void PrimalNetwork<T>::LogProgress(int, double, double, double);                               \
    template void PrimalNetwork<T>::CheckInterrupt(int);                                                    \
    template void PrimalNetwork<T>::Optimize();                                                             \
    template double PrimalNetwork<T>::CalcPrimalObj();                                                      \
    template void PrimalNetwork<T>::OptimizeInternal(int, T, T, T);

// The basis records and the factor use double whatever SimReal is; this is the one arc type
// instantiated here.
TVO_PRIMAL_NETWORK_MAIN(double)

}  // namespace tvo

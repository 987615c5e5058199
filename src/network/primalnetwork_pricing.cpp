// Partial pricing of the network simplex: a short list of attractive arcs survives in the
// candidate heap from one iteration to the next; each call re-prices that list and tops it up by
// scanning the arcs in chunks from a rotating start position.
#include <algorithm>
#include <cmath>

#include "network/primalnetwork.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kDropListChance = 0.05;  // share of calls that discard the kept list

// How far an arc's reduced cost invites it to move; 0 for arcs that cannot enter.
inline double Violation(int status, double dj) {
    switch (status) {
        case TvoStaLo:
            return -dj;
        case TvoStaUp:
            return dj;
        case TvoStaSb:
            return std::fabs(dj);
        default:
            return 0;
    }
}

}  // namespace

template <class SimReal>
void PrimalNetwork<SimReal>::SelectColumn(int& entering, double& enteringDj, int chunkSize, int& pricingStart,
                                          int blockSize, int extraInserts) {
    TVO_TRY {
        SelectColumnImpl(false, entering, enteringDj, chunkSize, pricingStart, blockSize, extraInserts);
    }
    TVO_CATCH
}

template <class SimReal>
void PrimalNetwork<SimReal>::SelectColumnPhaseOne(int& entering, double& enteringDj, int chunkSize,
                                                  int& pricingStart, int blockSize, int extraInserts) {
    TVO_TRY {
        SelectColumnImpl(true, entering, enteringDj, chunkSize, pricingStart, blockSize, extraInserts);
    }
    TVO_CATCH
}

// Phase one prices without costs (dj = y[from] - y[to]), keeps every attractive arc it meets and
// raises no status errors; phase two keeps only the blockSize best candidates.
template <class SimReal>
void PrimalNetwork<SimReal>::SelectColumnImpl(bool phaseOne, int& entering, double& enteringDj, int chunkSize,
                                              int& pricingStart, int blockSize, int extraInserts) {
    TVO_TRY {
        const int total = numCons_ + numVars_;
        const double tolDual = TolDual();
        const double* y = sol_.GetDualCons();
        entering = total;
        enteringDj = -tolDual;
        double best = -tolDual;
        int bestArc = -1;
        if (total < 1) return;

        auto reducedCost = [&](int p) {
            const NetEdge<SimReal>& a = arcs_[p];
            const double dj = y[a.from] - y[a.to];
            return phaseOne ? dj : a.cost + dj;
        };
        auto choose = [&](int p) {
            if (!phaseOne && (arcs_[p].status == TvoStaBa || arcs_[p].status == TvoStaFx))
                TVO_THROW(TvoRetPosBug);
            entering = p;
            enteringDj = reducedCost(p);
        };

        // Re-price the kept list (or drop it now and then).
        if (heap_.Size() > 0) {
            const double u = tools_.GetGenerator()();
            SmartPtrPool<int> listArcPtr(&tools_, 2, __FILE__, __LINE__);
            SmartPtrPool<double> listViolPtr(&tools_, 2, __FILE__, __LINE__);
            int* listArc = listArcPtr.GetPtr();
            double* listViol = listViolPtr.GetPtr();
            if (u <= kDropListChance) {
                heap_.Clear();
            } else {
                int k = 0;
                while (heap_.Size() > 0) {
                    int arc;
                    double key;
                    heap_.Pop(arc, key);
                    if (!phaseOne && arcs_[arc].status == TvoStaBa) TVO_THROW(TvoRetPosBug);
                    const double v = Violation(arcs_[arc].status, reducedCost(arc));
                    if (!(v > tolDual)) continue;
                    listArc[k] = arc;
                    listViol[k] = v;
                    ++k;
                    if (v > best) {
                        best = v;
                        bestArc = arc;
                    }
                }
                if (k >= 2) {
                    const int r = std::min(k, blockSize);
                    for (int t = 1; t < r; ++t)
                        if (listArc[t] != bestArc) heap_.Update(listArc[t], listViol[t]);
                }
                const bool takeNow = phaseOne ? k >= blockSize : k == blockSize - 1;
                if (takeNow) {
                    choose(bestArc);
                    return;
                }
                if (k >= 1) heap_.Update(bestArc, best);
            }
        }

        // Scan from the rotating start, chunk by chunk, while candidates are scarce.
        const int limit = static_cast<int>(0.15 * numVars_);
        const int last = extraInserts + blockSize;
        const int start = pricingStart;
        int cursor = start;
        int priced = 0;
        int pricedBefore = 0;
        int inserts = heap_.Size();
        if (heap_.Size() <= last) {
            for (;;) {
                if (priced >= chunkSize) break;
                const int status = arcs_[cursor].status;
                double v = 0;
                if (status == TvoStaLo || status == TvoStaUp || status == TvoStaSb) {
                    ++priced;
                    v = Violation(status, reducedCost(cursor));
                }
                if (v > tolDual) {
                    if (v > best) {
                        best = v;
                        bestArc = cursor;
                    }
                    if (phaseOne || heap_.Size() < blockSize) {
                        heap_.Update(cursor, v);
                        ++inserts;
                    } else {
                        int topArc;
                        double topKey;
                        heap_.Top(topArc, topKey);
                        if (v > topKey) {
                            heap_.Update(cursor, v);
                            ++inserts;
                            heap_.Pop(topArc, topKey);
                        }
                    }
                }
                if (++cursor == total) cursor = 0;
                if (cursor == start) break;
                if (pricedBefore > limit && heap_.Size() > 0) break;
                if (priced != chunkSize && inserts <= last) continue;
                pricedBefore += priced;
                if (heap_.Size() < blockSize) priced = 0;
                if (inserts > last) break;
            }
        }
        pricingStart = cursor;
        if (heap_.Size() == 0) return;
        heap_.Remove(bestArc);
        choose(bestArc);
    }
    TVO_CATCH
}

#define TVO_PRIMAL_NETWORK_PRICING(T)                                                         \
    template void PrimalNetwork<T>::SelectColumn(int&, double&, int, int&, int, int);         \
    template void PrimalNetwork<T>::SelectColumnPhaseOne(int&, double&, int, int&, int, int); \
    template void PrimalNetwork<T>::SelectColumnImpl(bool, int&, double&, int, int&, int, int);

TVO_PRIMAL_NETWORK_PRICING(double)

}  // namespace tvo

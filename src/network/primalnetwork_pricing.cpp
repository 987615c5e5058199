// Partial pricing of the network simplex: a short list of attractive arcs survives in the
// candidate heap from one iteration to the next; each call re-prices that list and tops it up by
// scanning the arcs in chunks from a rotating start position.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "network/primalnetwork.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kDropListChance = 0.05;  // share of calls that discard the kept list
constexpr int kScanAhead = 16;            // packed records fetched ahead of the scan (4 per line)
constexpr int kCellsAhead = 48;           // heap cells fetched ahead of an attractive arc (8 per line)

// How far an arc's reduced cost dj invites it to move, as bit operations by status so that the
// scans need no branch on it: dj & keep ^ flip gives -dj at the lower bound, dj at the upper,
// |dj| for a superbasic arc and +0 for arcs that cannot enter (keep 0, which also marks an arc
// the scan does not count).
struct ViolationMask {
    std::uint64_t keep;
    std::uint64_t flip;
};
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr ViolationMask kViolationMasks[8] = {
    {~std::uint64_t{0}, kSignBit},  // TvoStaLo
    {~std::uint64_t{0}, 0},         // TvoStaUp
    {0, 0},                         // TvoStaBa
    {~kSignBit, 0},                 // TvoStaSb
    {0, 0},                         // TvoStaFx
    {0, 0},                         // TvoStaUn
    {0, 0},
    {0, 0},
};
static_assert(TvoStaLo == 0 && TvoStaUp == 1 && TvoStaBa == 2 && TvoStaSb == 3 && TvoStaFx == 4 &&
                  TvoStaUn == 5,
              "the violation masks are indexed by status");

inline double MaskedViolation(const ViolationMask& mask, double dj) {
    std::uint64_t bits;
    std::memcpy(&bits, &dj, sizeof bits);
    bits = (bits & mask.keep) ^ mask.flip;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The reduced costs at which an arc of each status stops the scan, dj below `below` or above
// `above` (an infinite bound never holds), and whether it counts as priced (the masks' keep).
// With negation exact, -dj > tol is dj < -tol and |dj| > tol is either, so the test agrees with
// the masked violation compared against tol.
struct ScanStops {
    explicit ScanStops(double tolDual) {
        const double inf = std::numeric_limits<double>::infinity();
        for (int s = 0; s < 8; ++s) {
            bounds[s] = {-inf, inf};
            counted[s] = kViolationMasks[s].keep != 0 ? 1 : 0;
        }
        bounds[TvoStaLo].below = -tolDual;
        bounds[TvoStaUp].above = tolDual;
        bounds[TvoStaSb] = {-tolDual, tolDual};
    }
    struct Bounds {
        double below;
        double above;
    };
    Bounds bounds[8];
    int counted[8];
};

// Phase one prices without costs.
template <class Arc>
inline double ReducedCost(bool phaseOne, const Arc& a, const double* y) {
    return phaseOne ? y[a.from] - y[a.to] : a.cost + (y[a.from] - y[a.to]);
}

// Prices from cursor on until a counted arc is attractive (violation above tolDual) or brings
// priced to chunkSize (cursor left on it, v its violation: true), or the scan is back at start
// (false). The loop between two such arcs has one branch per arc, on the stop.
template <bool phaseOne, class Arc>
bool ScanToStop(const Arc* arcs, const unsigned char* statuses, const double* y, const ScanStops& stops,
                int total, int start, int chunkSize, int& cursor, int& priced, double& v) {
    int end = cursor >= start ? total : start;
    for (;;) {
        // Pointers and a count down to the chunk's end keep the loop's state in registers.
        const Arc* a = arcs + cursor;
        const Arc* const segmentEnd = arcs + end;
        const unsigned char* status = statuses + cursor;
        int toPrice = chunkSize - priced;
        for (; a != segmentEnd; ++a, ++status) {
            __builtin_prefetch(a + kScanAhead);
            const unsigned s = *status & 7;
            const double dj = ReducedCost(phaseOne, *a, y);
            toPrice -= stops.counted[s];
            const ScanStops::Bounds& b = stops.bounds[s];
            if (dj < b.below || dj > b.above || toPrice == 0) {
                cursor = static_cast<int>(a - arcs);
                priced = chunkSize - toPrice;
                v = MaskedViolation(kViolationMasks[s], dj);
                return true;
            }
        }
        priced = chunkSize - toPrice;
        if (end == start) {
            cursor = start;
            return false;
        }
        cursor = 0;
        if (start == 0) return false;
        end = start;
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

        const PricedArc* const arcs = pricedArcsPtr_.GetPtr();
        const unsigned char* const statuses = pricedStatusPtr_.GetPtr();
        // The chosen arc was priced a moment ago: its packed record is still in the cache.
        auto choose = [&](int p) {
            if (!phaseOne && (statuses[p] == TvoStaBa || statuses[p] == TvoStaFx)) TVO_THROW(TvoRetPosBug);
            entering = p;
            enteringDj = ReducedCost(phaseOne, arcs[p], y);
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
                // Drain the whole list first, then price it from the packed copy in one pass: the
                // arcs lie scattered, and independent loads overlap their cache misses.
                const int popped = heap_.Drain(listArc);
                bool basicInList = false;
                for (int t = 0; t < popped; ++t) {
                    const int arc = listArc[t];
                    const PricedArc& a = arcs[arc];
                    const unsigned status = statuses[arc];
                    basicInList |= status == TvoStaBa;
                    const double dj = ReducedCost(phaseOne, a, y);
                    listViol[t] = MaskedViolation(kViolationMasks[status & 7], dj);
                }
                if (!phaseOne && basicInList) TVO_THROW(TvoRetPosBug);
                int k = 0;
                for (int t = 0; t < popped; ++t) {
                    const double v = listViol[t];
                    if (!(v > tolDual)) continue;
                    const int arc = listArc[t];
                    listArc[k] = arc;
                    listViol[k] = v;
                    ++k;
                    if (v > best) {
                        best = v;
                        bestArc = arc;
                        __builtin_prefetch(&arcs_[arc]);  // the ratio test reads the entering arc's record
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
        const ScanStops stops(tolDual);
        if (heap_.Size() <= last) {
            for (;;) {
                if (priced >= chunkSize) break;
                // Between two attractive arcs only the cursor and the count move; once enough has
                // been priced and a candidate is held, every arc is the last.
                double v = 0;
                if (pricedBefore > limit && heap_.Size() > 0) {
                    const ViolationMask& mask = kViolationMasks[statuses[cursor] & 7];
                    const double dj = ReducedCost(phaseOne, arcs[cursor], y);
                    v = MaskedViolation(mask, dj);
                    priced += mask.keep != 0 ? 1 : 0;
                } else if (!(phaseOne ? ScanToStop<true>(arcs, statuses, y, stops, total, start, chunkSize,
                                                         cursor, priced, v)
                                      : ScanToStop<false>(arcs, statuses, y, stops, total, start, chunkSize,
                                                          cursor, priced, v))) {
                    break;
                }
                if (v > tolDual) {
                    // The heap's look-up of an arc misses the cache, its cell table being as long
                    // as the arcs: fetch the cells of the arcs a few stops ahead.
                    for (int ahead = kCellsAhead; ahead < kCellsAhead + 24 && cursor + ahead < total;
                         ahead += 8)
                        heap_.PrefetchCell(cursor + ahead);
                    if (v > best) {
                        best = v;
                        bestArc = cursor;
                        __builtin_prefetch(&arcs_[cursor]);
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
        // The next call's scan starts here, after the pivot has used the cache for other things.
        for (int ahead = 0; ahead < kScanAhead; ahead += 4) __builtin_prefetch(&arcs[cursor + ahead]);
        __builtin_prefetch(&statuses[cursor]);
        if (heap_.Size() == 0) return;
        heap_.Remove(bestArc);
        choose(bestArc);
    }
    TVO_CATCH
}

template <class SimReal>
void PrimalNetwork<SimReal>::SetUpPricedArcs() {
    TVO_TRY {
        const unsigned long total =
            static_cast<unsigned long>(numCons_) + static_cast<unsigned long>(numVars_);
        // Room past the end for the addresses the scan fetches ahead; never read.
        pricedArcsPtr_.AllocPtr(total + kScanAhead, __FILE__, __LINE__);
        pricedStatusPtr_.AllocPtr(total, __FILE__, __LINE__);
        PricedArc* packed = pricedArcsPtr_.GetPtr();
        unsigned char* statuses = pricedStatusPtr_.GetPtr();
        for (unsigned long p = 0; p < total; ++p) {
            const NetEdge<SimReal>& a = arcs_[p];
            packed[p].from = a.from;
            packed[p].to = a.to;
            packed[p].cost = a.cost;
            statuses[p] = static_cast<unsigned char>(a.status);
        }
    }
    TVO_CATCH
}

template <class SimReal>
void PrimalNetwork<SimReal>::SetArcStatus(int p, TvoStatusKey status) {
    arcs_[p].status = status;
    unsigned char* statuses = pricedStatusPtr_.GetPtr();
    if (statuses != nullptr) statuses[p] = static_cast<unsigned char>(status);
}

#define TVO_PRIMAL_NETWORK_PRICING(T)                                                           \
    template void PrimalNetwork<T>::SelectColumn(int&, double&, int, int&, int, int);           \
    template void PrimalNetwork<T>::SelectColumnPhaseOne(int&, double&, int, int&, int, int);   \
    template void PrimalNetwork<T>::SelectColumnImpl(bool, int&, double&, int, int&, int, int); \
    template void PrimalNetwork<T>::SetUpPricedArcs();                                          \
    template void PrimalNetwork<T>::SetArcStatus(int, TvoStatusKey);

TVO_PRIMAL_NETWORK_PRICING(double)

}  // namespace tvo

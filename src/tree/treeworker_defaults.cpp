// Tree worker: start values of the heuristic and dive statistics and of the cut-family settings,
// and the copy of the node solution's status keys.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "matrix/matrix.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

constexpr long long kUnsetStamp = -10000;

// Integer items of a heuristic row that are node stamps; the others are counters.
bool IsStampItem(int item) {
    return item == HeuStatLastNodes || item == HeuStatLastPass || item == HeuStatLastNodeLps ||
           item == HeuStatLastRunNodes || item == HeuStatLastFoundNodes || item == HeuStatLastImprovedNodes;
}

template <std::size_t NI, std::size_t ND>
void ResetHeuristicRows(std::array<long long, NI>& ints, std::array<double, ND>& dbs, int items) {
    for (std::size_t k = 0; k < NI; ++k) ints[k] = IsStampItem(static_cast<int>(k % items)) ? kUnsetStamp : 0;
    for (std::size_t k = 0; k < ND; ++k) dbs[k] = k % items == HeuStatDbBestObj ? DBL_MAX : 0.0;
}

// Per filled cut family: integer items 0 to 13, F and G marking the two size-dependent items.
constexpr long long kF = -1;
constexpr long long kG = -2;
struct CutPrmRow {
    CutMethod method;
    long long items[TreeWorker::kCutPrmInt];
};
constexpr CutPrmRow kCutPrmRows[] = {
    {CutMethodImpliedBnd, {100, 3, 100, 500, kF, 2, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodGomory, {100, 3, 100, 500, kF, 0, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodGfc, {100, 100, 100, 500, kF, 2, 100, 100, 50, kG, 1, 5, 1, 1}},
    {CutMethodMir, {10, 100, 100, 1000, kF, 0, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodTwoMir, {10, 100, 100, 1000, kF, 0, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodTightCoeff, {100, 3, 100, 500, kF, 2, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodFlow, {10, 100, 100, 1000, kF, 0, 100, 100, 0, kG, 1, 5, 1, 1}},
    {CutMethodZeroHalf, {10, 100, 100, 1000, kF, 0, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodKnapsackCover, {10, 100, 100, 10, kF, 0, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodClique, {10, 100, 100, 100, kF, 0, 100, 100, 10, kG, 1, 5, 1, 1}},
    {CutMethodDantzig, {10, 100, 100, 1000, kF, 0, 100, 100, 10, kG, 1, 5, 1, 1}},
};
constexpr double kCutPrmDbRow[TreeWorker::kCutPrmDb] = {0.2, 0.1, 100000, 1e-05, 0.999, 0.001};

}  // namespace

void TreeWorker::HeurStatInit() {
    ResetHeuristicRows(heurStatInt_, heurStatDb_, kHeuristicStatItems);
    ResetHeuristicRows(diveStatInt_, diveStatDb_, kHeuristicStatItems);
    heuristicData_.Release();
}

// The two size-dependent settings grow with the longest row and the number of variables; the
// products with the longest row are taken in 64 bits so that no row length overflows them.
void TreeWorker::CutPrmInit() {
    long long longest = 0;
    for (int i = 0; i < numCons_; ++i)
        longest = std::max(longest, static_cast<long long>(matrixByRow_->GetVecLen(i)));
    const long long tenL = 10 * longest;
    const auto n = static_cast<double>(numVars_);
    const long long f = std::max(5000LL, tenL) + static_cast<long long>(0.2 * n);
    const long long g = std::max(100LL, static_cast<long long>(0.2 * static_cast<double>(tenL))) +
                        static_cast<long long>(0.05 * n);
    for (const CutPrmRow& row : kCutPrmRows) {
        const std::size_t base = static_cast<std::size_t>(row.method) * kCutPrmInt;
        for (int k = 0; k < kCutPrmInt; ++k) {
            const long long v = row.items[k];
            cutPrmInt_[base + static_cast<std::size_t>(k)] = v == kF ? f : v == kG ? g : v;
        }
        const std::size_t dbBase = static_cast<std::size_t>(row.method) * kCutPrmDb;
        for (int k = 0; k < kCutPrmDb; ++k) cutPrmDb_[dbBase + static_cast<std::size_t>(k)] = kCutPrmDbRow[k];
    }
}

void TreeWorker::CopyInitialSol(char* consKeys, char* varsKeys) {
    const Sol<double>& sol = *nodeLpSol_;
    if (consKeys != nullptr && numCons_ > 0) {
        if (sol.GetNumCons() < numCons_ || sol.GetKs() == nullptr) TVO_THROW(TvoRetPosBug);
        std::memcpy(consKeys, sol.GetKs(), static_cast<std::size_t>(numCons_));
    }
    if (varsKeys != nullptr && numVars_ > 0) {
        if (sol.GetNumVars() < numVars_ || sol.GetKx() == nullptr) TVO_THROW(TvoRetPosBug);
        std::memcpy(varsKeys, sol.GetKx(), static_cast<std::size_t>(numVars_));
    }
}

}  // namespace tvo

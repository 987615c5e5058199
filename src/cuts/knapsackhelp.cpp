// The knapsack solver wrapper (see knapsackhelp.h).
#include "cuts/knapsackhelp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

constexpr double kIntegralTol = 1e-10;
constexpr double kMaxScale = 1e10;
constexpr double kCapacityTol = 1e-6;
// Scaled values stay where doubles hold every integer, and the sums of their magnitudes where
// the integer solvers can add and subtract them (after complementing) without overflow.
constexpr double kMaxScaled = 9007199254740992.0;  // 2^53
constexpr int64_t kMaxSum = int64_t{1} << 62;

// A multiplier that makes the n values integral: the kept one when they already are,
// FindIntegralScale's otherwise (not above 0 when there is none).
double IntegralScale(int n, const double* v, double current) {
    bool integral = true;
    for (int j = 0; j < n && integral; ++j) integral = IsIntegral(v[j], kIntegralTol);
    if (integral) return current;
    return FindIntegralScale(n, v, MultiplierCandidateCount, MultiplierCandidates, true, kMaxScale,
                             kIntegralTol);
}

// out[j] = v[j] * scale rounded half away from zero; false when a value leaves the exact range or
// the sum of the magnitudes passes kMaxSum (NaN fails too).
bool ScaleValues(int n, const double* v, double scale, int64_t* out, int64_t* positive, int64_t* negative) {
    int64_t pos = 0;
    int64_t neg = 0;
    for (int j = 0; j < n; ++j) {
        const double s = v[j] * scale;
        if (!(std::fabs(s) <= kMaxScaled)) return false;
        out[j] = static_cast<int64_t>(RoundHalfAway(s));
        if (out[j] > 0)
            pos += out[j];
        else
            neg -= out[j];
        if (pos > kMaxSum - neg) return false;
    }
    if (positive != nullptr) *positive = pos;
    if (negative != nullptr) *negative = neg;
    return true;
}

#ifndef NDEBUG
// Debug builds: when the context's rows-plus-columns pools were free on entry, they are free again
// on every exit, exceptions included.
class PoolBalanceCheck {
public:
    explicit PoolBalanceCheck(Tools* tools)
        : tools_(tools), freeOnEntry_(!tools->GetMem()->PoolsInUse(2, false)) {}
    PoolBalanceCheck(const PoolBalanceCheck&) = delete;
    PoolBalanceCheck& operator=(const PoolBalanceCheck&) = delete;
    ~PoolBalanceCheck() {
        if (freeOnEntry_) TVO_ASSERT_NOTHROW(!tools_->GetMem()->PoolsInUse(2, false));
    }

private:
    Tools* tools_;
    bool freeOnEntry_;
};
#endif

}  // namespace

KnapsackMultiSolver::KnapsackMultiSolver(Tools& tools)
    : tools_(&tools),
      numRows_(0),
      numItems_(0),
      capacity_(KnapsackAlloc<double>(&tools)),
      itemType_(KnapsackAlloc<char>(&tools)),
      itemBoundKey_(KnapsackAlloc<char>(&tools)),
      itemLo_(KnapsackAlloc<double>(&tools)),
      itemUp_(KnapsackAlloc<double>(&tools)),
      profit_(KnapsackAlloc<double>(&tools)),
      weight_(KnapsackAlloc<double>(&tools)),
      flipped_(KnapsackAlloc<char>(&tools)),
      profitScale_(1.0),
      rowScale_(KnapsackAlloc<double>(&tools)),
      scaledProfit_(KnapsackAlloc<int64_t>(&tools)),
      scaledCapacity_(KnapsackAlloc<int64_t>(&tools)),
      scaledWeight_(KnapsackAlloc<int64_t>(&tools)),
      solution_(KnapsackAlloc<int>(&tools)),
      objective_(0),
      workLimit_(kNoWorkLimit),
      work_(0),
      bruteForceSolver_(&tools),
      smallSolver_(&tools),
      genericSolver_(&tools),
      subsetSum_(&tools),
      lastPath_(KnapsackPathNone) {}

KnapsackMultiSolver::~KnapsackMultiSolver() = default;

void KnapsackMultiSolver::Resize(int numRows, int numItems) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(numRows >= 0 && numItems >= 0);
        numRows_ = numRows;
        numItems_ = numItems;
        const size_t cells = static_cast<size_t>(numRows) * static_cast<size_t>(numItems);
        capacity_.resize(numRows, 0.0);
        itemType_.resize(numItems, static_cast<char>(TvoVarTypeBin));
        itemBoundKey_.resize(numItems, static_cast<char>(TvoBndRa));
        itemLo_.resize(numItems, 0.0);
        itemUp_.resize(numItems, 1.0);
        profit_.resize(numItems, 0.0);
        weight_.resize(cells, 0.0);
        flipped_.resize(numItems, 0);
        rowScale_.resize(numRows, 1.0);
        scaledProfit_.resize(numItems, 0);
        scaledCapacity_.resize(numRows, 0);
        scaledWeight_.resize(cells, 0);
        solution_.resize(numItems, 0);
        profitScale_ = 1.0;
        objective_ = 0;
    }
    TVO_CATCH
}

void KnapsackMultiSolver::SetCapacity(int row, double value) {
    TVO_DEBUG_ASSERT(row >= 0 && row < numRows_);
    capacity_[row] = value;
}

void KnapsackMultiSolver::SetItem(int item, char type, char boundKey, double lo, double up) {
    TVO_DEBUG_ASSERT(item >= 0 && item < numItems_);
    itemType_[item] = type;
    itemBoundKey_[item] = boundKey;
    itemLo_[item] = lo;
    itemUp_[item] = up;
}

void KnapsackMultiSolver::SetProfits(const double* values) {
    std::copy(values, values + numItems_, profit_.begin());
}

void KnapsackMultiSolver::SetProfit(int item, double value) {
    TVO_DEBUG_ASSERT(item >= 0 && item < numItems_);
    profit_[item] = value;
}

void KnapsackMultiSolver::SetWeights(int row, const double* values) {
    TVO_DEBUG_ASSERT(row >= 0 && row < numRows_);
    std::copy(values, values + numItems_, weight_.begin() + static_cast<size_t>(row) * numItems_);
}

void KnapsackMultiSolver::GetSolution(double* x) const {
    for (int j = 0; j < numItems_; ++j) x[j] = solution_[j] != 0 ? 1.0 : 0.0;
}

bool KnapsackMultiSolver::ScaleProfits() {
    // A failed search leaves the kept scale alone, so a later solve does not inherit it.
    const double scale = IntegralScale(numItems_, profit_.data(), profitScale_);
    if (!(scale > 0)) return false;
    profitScale_ = scale;
    return ScaleValues(numItems_, profit_.data(), profitScale_, scaledProfit_.data(), nullptr, nullptr);
}

bool KnapsackMultiSolver::ScaleRow(int r) {
    const int n = numItems_;
    const double* w = weight_.data() + static_cast<size_t>(r) * n;
    int64_t* sw = scaledWeight_.data() + static_cast<size_t>(r) * n;
    rowScale_[r] = IntegralScale(n, w, 1.0);
    if (!(rowScale_[r] > 0)) return false;
    int64_t positive = 0;
    int64_t negative = 0;
    if (!ScaleValues(n, w, rowScale_[r], sw, &positive, &negative)) return false;
    // The scale makes the weights integral only within a tolerance, and at a large scale the
    // rounded weights of a packing can add up to more than its scaled weight: a packing that
    // fills the capacity exactly would no longer fit, and the optimum would come out too low.
    // The capacity takes the whole rounding (and that of the products) on top, so every packing
    // within the capacity still fits; one that then passes it is refused by FinishRows.
    double rounding = 0;
    for (int j = 0; j < n; ++j) {
        const double exact = w[j] * rowScale_[r];
        rounding += std::fabs(static_cast<double>(sw[j]) - exact) + std::fabs(exact) * DBL_EPSILON;
    }
    const double scaled = capacity_[r] * rowScale_[r];
    // Every packing fits above the positive weights and none below minus the negative ones, so
    // the scaled capacity is clamped to [-negative - 1, positive] without changing which packings
    // fit; it stays an exact integer whatever the caller's capacity.
    const double c = scaled + std::fabs(scaled) * DBL_EPSILON + rounding + kCapacityTol;
    if (std::isnan(c)) return false;
    if (c >= static_cast<double>(positive))
        scaledCapacity_[r] = positive;
    else if (c < -static_cast<double>(negative))
        scaledCapacity_[r] = -negative - 1;
    else
        scaledCapacity_[r] = static_cast<int64_t>(std::floor(c));
    return true;
}

bool KnapsackMultiSolver::FinishRows() {
    objective_ = 0;
    for (int j = 0; j < numItems_; ++j)
        if (solution_[j] != 0) objective_ += profit_[j];
    for (int r = 0; r < numRows_; ++r) {
        const double* w = weight_.data() + static_cast<size_t>(r) * numItems_;
        double activity = 0;
        for (int j = 0; j < numItems_; ++j)
            if (solution_[j] != 0) activity += w[j];
        if (!(activity <= capacity_[r] + kCapacityTol)) return false;
    }
    return true;
}

bool KnapsackMultiSolver::FinishSingleRow(const KnapsackIntSolver* solver) {
    for (int j = 0; j < numItems_; ++j) {
        int s = solver == nullptr ? solution_[j] : (solver->BestSolutionContains(j) ? 1 : 0);
        if (flipped_[j]) s = 1 - s;
        solution_[j] = s;
    }
    return FinishRows();
}

bool KnapsackMultiSolver::SolveMultiRow() {
    std::fill(flipped_.begin(), flipped_.end(), 0);
    if (!ScaleProfits()) return false;
    for (int r = 0; r < numRows_; ++r)
        if (!ScaleRow(r)) return false;
    for (int j = 0; j < numItems_; ++j)
        if (itemType_[j] != TvoVarTypeBin) return false;
    lastPath_ = KnapsackPathGeneric;
    genericSolver_.Init(numItems_, numRows_, scaledProfit_.data(), scaledWeight_.data(),
                        scaledCapacity_.data());
    genericSolver_.Solve();
    if (!genericSolver_.IsSolved()) return false;
    for (int j = 0; j < numItems_; ++j) solution_[j] = genericSolver_.BestSolutionContains(j) ? 1 : 0;
    return FinishRows();
}

// Single row on the doubles: items of negative weight are complemented for the search.
bool KnapsackMultiSolver::SolveRealValued() {
    lastPath_ = KnapsackPathBranchAndBound;
    const int n = numItems_;
    KnapsackWork<int> index(*tools_, static_cast<unsigned long>(n));
    KnapsackWork<int> answer(*tools_, static_cast<unsigned long>(n));
    KnapsackWork<double> weight(*tools_, static_cast<unsigned long>(n));
    KnapsackWork<double> profit(*tools_, static_cast<unsigned long>(n));
    double capacity = capacity_[0];
    double total = 0;
    for (int j = 0; j < n; ++j) {
        index.Get()[j] = j;
        profit.Get()[j] = profit_[j];
        weight.Get()[j] = weight_[j];
        if (weight_[j] < 0) {
            flipped_[j] = 1;
            profit.Get()[j] = -profit_[j];
            weight.Get()[j] = -weight_[j];
            capacity -= weight_[j];
        }
        total += weight.Get()[j];
    }
    // Above the total every packing fits alike; this keeps an infinite capacity out of the bound.
    if (capacity > total) capacity = total;
    // The empty assignment of the complemented problem is worth 0: the search must beat that,
    // whatever an earlier solve left in objective_.
    double incumbent = 0;
    if (!KnapsackBranchAndBound(capacity, *tools_, n, index.Get(), weight.Get(), profit.Get(), incumbent,
                                answer.Get(), workLimit_, work_, false))
        return false;
    for (int k = 0; k < n; ++k) solution_[index.Get()[k]] = answer.Get()[k];
    return FinishSingleRow(nullptr);
}

bool KnapsackMultiSolver::SingleSolve() {
    TVO_TRY {
#ifndef NDEBUG
        PoolBalanceCheck poolCheck(tools_);
#endif
        lastPath_ = KnapsackPathNone;
        const int n = numItems_;
        for (int r = 0; r < numRows_; ++r)
            if (std::isnan(capacity_[r])) return false;  // no packing can pass the row check
        bool allBinary = true;
        for (int j = 0; j < n && allBinary; ++j) allBinary = itemType_[j] == TvoVarTypeBin;
        if (!allBinary || numRows_ != 1) return SolveMultiRow();

        work_ = 0;
        std::fill(flipped_.begin(), flipped_.end(), 0);
        if (!ScaleProfits()) return SolveRealValued();
        if (!ScaleRow(0)) return SolveRealValued();
        bool subsetSum = true;
        for (int j = 0; j < n && subsetSum; ++j) subsetSum = scaledWeight_[j] == scaledProfit_[j];
        if (n > KnapsackSmallSolver::kMaxItems && !subsetSum) return SolveRealValued();

        int64_t& capacity = scaledCapacity_[0];
        for (int j = 0; j < n; ++j) {
            if (scaledWeight_[j] >= 0) continue;
            flipped_[j] = 1;
            scaledProfit_[j] = -scaledProfit_[j];
            capacity -= scaledWeight_[j];
            scaledWeight_[j] = -scaledWeight_[j];
        }

        if (subsetSum) {
            lastPath_ = KnapsackPathSubsetSum;
            subsetSum_.SetWorkLimit(workLimit_ - work_);
            if (capacity < 0) return false;
            int64_t best = 0;
            subsetSum_.Solve(n, scaledWeight_.data(), solution_.data(), capacity, best);
            work_ += subsetSum_.GetWork();
            if (!subsetSum_.Ok()) return false;
            return FinishSingleRow(nullptr);
        }

        KnapsackIntSolver* solver = nullptr;
        if (n <= KnapsackBruteForceSolver::kMaxItems) {
            lastPath_ = KnapsackPathBruteForce;
            solver = &bruteForceSolver_;
        } else if (n <= KnapsackSmallSolver::kMaxItems) {
            lastPath_ = KnapsackPathSmall;
            solver = &smallSolver_;
        } else {
            TVO_THROW(TvoRetPosBug);  // more than 64 items went to the real-valued search above
        }
        solver->Init(n, 1, scaledProfit_.data(), scaledWeight_.data(), scaledCapacity_.data());
        solver->Solve();
        if (!solver->IsSolved()) return false;
        return FinishSingleRow(solver);
    }
    TVO_CATCH
}

}  // namespace tvo

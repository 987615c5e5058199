// Liftings of knapsack covers: sequence-independent by the superadditive lifting function, and
// sequential up-down lifting by exact knapsack solves.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/knapsack.h"
#include "smartptr/smartptr.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

namespace {

// Back to the columns: c * (1 - x_j) for a complemented column j.
void UncomplementCut(SparseVector<double, false>& cut, const int* complMarks, double& cutRhs) {
    for (int p = 0; p < cut.size_; ++p) {
        if (complMarks[cut.items_[p].idx] == 0) continue;
        cutRhs -= cut.items_[p].val;
        cut.items_[p].val = -cut.items_[p].val;
    }
}

bool AppendKnapsackCut(CutPool& pool, double cutRhs, const SparseVector<double, false>& cut) {
    return pool.Append(CutMethodKnapsackCover, TvoBndUp, -DBL_MAX, cutRhs, cut, 0, false, 1e-16, 1e-8, 1e-6);
}

}  // namespace

bool KnapsackCover::SequenceIndependentLifting(Vec& knap, double& rhs, const int* complMarks, Vec& cover,
                                               Vec& rest) {
    Vec cut(tools, numVars, 1);
    double cutRhs = cover.size_ - 1;
    if (rest.size_ == 0) {
        for (int p = 0; p < cover.size_; ++p) cut.AddIdx(cover.items_[p].idx, 1.0);
    } else if (!LiftingCut(rhs, knap.size_, cover, rest, cut)) {
        return false;
    }
    UncomplementCut(cut, complMarks, cutRhs);
    return AppendKnapsackCut(cutPool, cutRhs, cut);
}

bool KnapsackCover::LiftingCut(double& rhs, int, Vec& cover, Vec& rest, Vec& cut) {
    const int p = cover.size_;
    double total = 0;
    for (int k = 0; k < p; ++k) total += cover.items_[k].val;
    cover.Sort(false);
    const double lambda = total - rhs;
    if (lambda < tolZero) return false;
    SmartPtrPool<double> shifted(tools, 2, __FILE__, __LINE__);
    SmartPtrPool<double> ramp(tools, 2, __FILE__, __LINE__);
    double* e = shifted.GetPtr();  // e[h] = a_1 + ... + a_h - lambda
    double* rho = ramp.GetPtr();
    double mu = 0;
    e[0] = -lambda;
    for (int h = 1; h <= p; ++h) {
        mu += cover.items_[h - 1].val;
        e[h] = mu - lambda;
    }
    cut.Clear();
    for (int k = 0; k < p; ++k) cut.AddIdx(cover.items_[k].idx, 1.0);
    if (p < 2) return true;

    if (cover.items_[1].val - tolZero <= e[1]) {
        // The exact lifting function is superadditive: item weights in (E_(h-1), E_h] get h - 1.
        // A weight within tolZero of a step's end takes the lower step: the weights carry rounding
        // (a variable bound's coefficient times the row's), and a point that fills the capacity
        // exactly must stay feasible for the cut.
        bool ok = true;
        for (int k = 0; k < rest.size_; ++k) {
            const double z = rest.items_[k].val;
            if (z <= e[1] + tolZero) continue;
            int h = 2;
            while (h <= p && z > e[h] + tolZero) ++h;
            if (h > p) {
                ok = false;
                continue;
            }
            cut.AddIdx(rest.items_[k].idx, h - 1);
        }
        return ok;
    }

    // The superadditive bound: the start of every step replaced by a linear ramp of width rho.
    rho[0] = lambda;
    for (int h = 1; h < p; ++h) rho[h] = std::max(0.0, cover.items_[h].val - e[1]);
    rho[p] = 0;
    for (int k = 0; k < rest.size_; ++k) {
        const double z = rest.items_[k].val;
        for (int h = 0; h < p; ++h) {
            if (z <= e[h + 1] + tolZero) {
                if (h > 0) cut.AddIdx(rest.items_[k].idx, h);
                break;
            }
            if (z < e[h + 1] + rho[h + 1]) {
                const double g = (h + 1) - ((e[h + 1] - z) + rho[h + 1]) / rho[1];
                if (std::fabs(g) > tolZero) cut.AddIdx(rest.items_[k].idx, g);
                break;
            }
        }
    }
    return true;
}

bool KnapsackCover::BinaryUpDownLifting(const double* x, const int* complMarks, int, double& b, Vec& below,
                                        Vec& atOne, Vec& free) {
    Vec cut(tools, numVars, 1);
    for (int p = 0; p < below.size_; ++p) cut.AddIdx(below.items_[p].idx, 1.0);
    double cutRhs = below.size_ - 1;
    double capLeft = b;
    for (int p = 0; p < atOne.size_; ++p) capLeft -= atOne.items_[p].val;

    const bool lift = capLeft > 0 && atOne.size_ + free.size_ > 0;
    if (!lift && atOne.size_ > 0) {
        // Without down-lifting the items at one, the cover inequality over below holds only when
        // below alone outweighs the capacity; items at one that fill it need not make below a cover.
        double belowWeight = 0;
        for (int p = 0; p < below.size_; ++p) belowWeight += below.items_[p].val;
        if (belowWeight <= b) return true;
    }
    if (lift) {
        Vec liftWeights(tools, numVars, 1);
        Vec liftProfits(tools, numVars, 1);
        for (int p = 0; p < below.size_; ++p) {
            liftWeights.AddIdx(below.items_[p].idx, below.items_[p].val);
            liftProfits.AddIdx(below.items_[p].idx, 1.0);
        }
        SmartPtrPool<int> packed(tools, 1, __FILE__, __LINE__);
        SmartPtrPool<IdxPair<double>> pairs(tools, 1, __FILE__, __LINE__);
        SmartPtrPool<double> profits(tools, 1, __FILE__, __LINE__);
        SmartPtrPool<double> weights(tools, 1, __FILE__, __LINE__);
        SmartPtrPool<int> perm(tools, 1, __FILE__, __LINE__);
        IdxPair<double>* pair = pairs.GetPtr();
        auto sortAndPermute = [&](int n, std::initializer_list<Vec*> vecs) {
            std::sort(pair, pair + n, IdxPairCmpDesc);
            for (int p = 0; p < n; ++p) perm.GetPtr()[p] = pair[p].idx;
            for (Vec* v : vecs) v->Permute(perm.GetPtr());
        };
        // The lifted items by decreasing ratio of coefficient to weight.
        auto orderLifted = [&]() {
            const int n = liftWeights.size_;
            for (int p = 0; p < n; ++p) {
                const double w = liftWeights.items_[p].val;
                pair[p] = {p, std::fabs(w) > tolZero ? liftProfits.items_[p].val / w : 0.0};
            }
            sortAndPermute(n, {&liftWeights, &liftProfits});
        };
        // Best coefficient sum of the lifted items within capacity; false when the solve failed.
        auto bestPacking = [&](double capacity, double& best) {
            const int n = liftWeights.size_;
            for (int p = 0; p < n; ++p) {
                profits.GetPtr()[p] = liftProfits.items_[p].val;
                weights.GetPtr()[p] = liftWeights.items_[p].val;
            }
            return SolveKnapsack(n, capacity, profits.GetPtr(), weights.GetPtr(), best, packed.GetPtr());
        };

        for (int p = 0; p < free.size_; ++p) pair[p] = {p, x[free.items_[p].idx]};
        sortAndPermute(free.size_, {&free});
        orderLifted();

        for (int p = 0; p < free.size_; ++p) {
            const int j = free.items_[p].idx;
            const double a = free.items_[p].val;
            double best = cutRhs;
            if (capLeft - a >= tolZero && !bestPacking(capLeft - a, best)) return false;
            const double alpha = cutRhs - best;
            if (alpha > tolZero) {
                cut.AddIdx(j, alpha);
                liftProfits.AddIdx(j, alpha);
                liftWeights.AddIdx(j, a);
                orderLifted();
            }
        }
        for (int p = 0; p < atOne.size_; ++p) {
            const int j = atOne.items_[p].idx;
            const double a = atOne.items_[p].val;
            capLeft += a;
            double best = 0;
            if (!bestPacking(capLeft, best)) return false;
            const double gamma = best - cutRhs;
            liftProfits.AddIdx(j, gamma);
            liftWeights.AddIdx(j, a);
            if (std::fabs(gamma) > tolZero) cut.AddIdx(j, gamma);
            if (std::fabs(a) <= tolZero) {
                cutRhs = DBL_MAX;
                break;
            }
            cutRhs = best;
            orderLifted();
        }
    }

    double activity = 0;
    for (int p = 0; p < cut.size_; ++p) activity += cut.items_[p].val * x[cut.items_[p].idx];
    if (activity <= cutRhs + tolViol) return true;
    UncomplementCut(cut, complMarks, cutRhs);
    return AppendKnapsackCut(cutPool, cutRhs, cut);
}

}  // namespace tvo

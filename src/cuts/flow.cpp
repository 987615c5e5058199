// Flow cover construction: the objects of one round, the row-side classification, the variable
// bound search and the cut of one row side (cover, simple inequality, assembly into columns).
#include "cuts/flow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "cuts/flow_items.h"
#include "matrix/matrix.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Turns one side of a matrix row into a lifted flow cover cut that the current LP point violates.
// ClassifyRows gives both sides of the rows a code, and callers pass promising sides to
// GenerateACut, which does not read the codes itself. There the terms become items with capacity,
// switch and flow, the variable bound searches supply switches for continuous columns, and a
// greedy cover gives an inequality that Lift strengthens. The result is mapped back to columns and
// tested again at the LP point. The constructor's view flag fixes the index space shared by rows,
// columns, solution and pool, so column indices from the two views must not be mixed.
MemStl<int> FlowIntAlloc(Tools& tools) {
    return MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

// Puts the caller's coefficients of a lower side back on every way out of a cut.
class NegatedBack {
public:
    NegatedBack(int n, double* coef, bool active) : n_(n), coef_(coef), active_(active) {}
    ~NegatedBack() {
        if (!active_) return;
        for (int k = 0; k < n_; ++k) coef_[k] = -coef_[k];
    }
    // A copy would negate the same array a second time on destruction and so undo the restore.
    NegatedBack(const NegatedBack&) = delete;
    NegatedBack& operator=(const NegatedBack&) = delete;

private:
    int n_;
    double* coef_;
    bool active_;
};

}  // namespace

FlowCover::FlowCover(TreeWorker& w, bool lpView)
    : local(lpView),
      tools(&w.GetTools()),
      worker(&w),
      numRows(lpView ? w.GetNumConsLp() : w.GetNumCons()),
      numCols(lpView ? w.GetNumVarsLp() : w.GetNumVars()),
      rows(lpView ? &w.GetLpCons() : &w.GetGlobalCons()),
      cols(lpView ? &w.GetLpVars() : &w.GetGlobalVars()),
      matrixByRow(lpView ? &w.GetLpMatrixByRow() : &w.GetMatrixByRow()),
      logics(&w.GetLogics()),
      localLogics(&w.GetLocalLogics()),
      sol(lpView ? &w.GetLpSol() : &w.GetSolNodeLp()),
      pool(w.GetTools(), 0, numCols),
      rowTypes(FlowIntAlloc(w.GetTools())) {}

// Applying it twice gives back the original side, which ClassifyRows relies on; a sense other than
// 0 or 1 throws before anything is changed.
void FlowCover::Negate(int n, double* vals, char& sense, double& rhs) {
    if (sense != 0 && sense != 1) TVO_THROW(TvoRetPosBug);
    for (int k = 0; k < n; ++k) vals[k] = -vals[k];
    rhs = -rhs;
    sense = sense == 1 ? 0 : 1;
}

void FlowCover::ClassifyRows() {
    // Lower sides occupy [0, numRows) and upper sides [numRows, 2 * numRows), so side s of row i
    // is at s * numRows + i.
    rowTypes.assign(2 * static_cast<size_t>(numRows), 0);
    const char* keys = rows->GetKeys();
    const double* los = rows->GetLos();
    const double* ups = rows->GetUps();
    const char* types = cols->GetTypes();
    TvoVector<double> vals(MemStl<double>(&tools->GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));
    for (int i = 0; i < numRows; ++i) {
        if (keys[i] == TvoBndFr) {
            rowTypes[i] = FlowRowSkip;
            rowTypes[numRows + i] = FlowRowSkip;
            continue;
        }
        int len = 0;
        const int* idx = nullptr;
        const double* src = nullptr;
        matrixByRow->GetVecPtr(i, len, idx, src);
        // Work on a copy, because Negate writes into the values and the matrix must stay as it is.
        vals.assign(src, src + len);
        for (int side = 0; side < 2; ++side) {
            int& code = rowTypes[static_cast<size_t>(side) * numRows + i];
            code = FlowRowSkip;
            const bool has = side == 0 ? HasLoBound(keys[i]) : HasUpBound(keys[i]);
            if (!has) continue;
            double rhs = side == 0 ? los[i] : ups[i];
            char sense = side == 0 ? 0 : 1;
            // Both sides are judged in <= form: x - 3z >= 2 is read as -x + 3z <= -2.
            if (side == 0) Negate(len, vals.data(), sense, rhs);
            if (len == 0) {
                code = FlowRowEmpty;
            } else {
                int nonNeg = 0, nonNegBin = 0, neg = 0, negBin = 0;
                for (int p = 0; p < len; ++p) {
                    const bool bin = types[idx[p]] == TvoVarTypeBin;
                    // Coefficients within eps of zero count as nonnegative here, while
                    // GenerateACut gives them a negative sign code.
                    if (vals[p] >= -eps) {
                        ++nonNeg;
                        nonNegBin += bin;
                    } else {
                        ++neg;
                        negBin += bin;
                    }
                }
                const int bins = nonNegBin + negBin;
                const bool zeroRhs = rhs >= -eps && rhs <= eps;
                // The order of the tests matters, since later ones assume that binary and other
                // columns are both present. With a zero right-hand side, x - 5z <= 0 is a variable
                // upper bound, -x + 3z <= 0 a variable lower bound, and x1 + x2 - 5z <= 0 a single
                // node row. FlowRowTried rejects the first two codes and accepts the third.
                if (bins == len)
                    code = FlowRowSkip;
                else if (bins == 0)
                    code = FlowRowNoBinary;
                else if (!zeroRhs || bins > 1)
                    code = FlowRowMixed;
                else if (len == 2)
                    code = (neg == 1 && negBin == 1)                     ? FlowRowVarUpper
                           : (nonNeg == 1 && nonNegBin == 1 && neg == 1) ? FlowRowVarLower
                                                                         : FlowRowMixed;
                else
                    code = (neg == 1 && negBin == 1) ? FlowRowSingleNode : FlowRowMixed;
            }
            // Undo the negation so that the upper side starts from the row's own coefficients.
            if (side == 0) Negate(len, vals.data(), sense, rhs);
        }
    }
}

void FlowCover::BestVarUpBound(int j, int& partner, double& coefOut, double& constOut, int& kind,
                               double& ub) {
    // Kinds 0 and 1 mean a plain bound in the global or LP view; 2 and 3 mean a variable bound
    // from the global or local logics. The partner and its two coefficients are written only for 2
    // and 3, so callers must check the kind first.
    kind = local ? 1 : 0;
    ub = DBL_MAX;
    if (HasUpBound(cols->GetKeys()[j])) ub = cols->GetUps()[j];
    const char type = cols->GetTypes()[j];
    if (type != TvoVarTypeCont && type != TvoVarTypeSemiCont) return;
    TreeWorker& w = *worker;
    // The logics number columns globally and place them after the rows, so an LP index is first
    // mapped through the permutation and then shifted by the row count.
    const int g = local ? w.GetLpPermVars()[j] : j;
    const int literal = w.GetNumCons() + g;
    for (int store = 0; store < (local ? 2 : 1); ++store) {
        const Logics& l = store == 0 ? *logics : *localLogics;
        double value = DBL_MAX;
        int bounding = -1;
        double c = 0, k0 = 0;
        l.GetBestVarUpBound(literal, &value, &bounding, &c, &k0, w.GetSolNodeLp(), false, true,
                            &w.GetGlobalVars());
        // A bounding literal below the row count stands for a row, which cannot serve as a switch
        // column.
        if (value == DBL_MAX || bounding < w.GetNumCons()) continue;
        int z = bounding - w.GetNumCons();
        if (local) z = w.GetLpInvPermVars()[z];
        // The switch may have no column in the current view, and then the bound cannot be used.
        if (z < 0 || z >= numCols) continue;
        // A variable bound must be tighter by more than 1e-6: with a plain bound of 10, a value of
        // 4 replaces it, while a tie keeps the plain bound. The local store in turn has to beat
        // the result of the global one.
        if (ub == DBL_MAX || ub > value + 1e-6) {
            ub = value;
            partner = z;
            coefOut = c;
            constOut = k0;
            kind = store == 0 ? 2 : 3;
        }
    }
}

void FlowCover::BestVarLoBound(int j, int& partner, double& coefOut, double& constOut, int& kind,
                               double& lb) {
    // Mirror image of BestVarUpBound: the search starts from -DBL_MAX and a larger value wins.
    kind = local ? 1 : 0;
    lb = -DBL_MAX;
    if (HasLoBound(cols->GetKeys()[j])) lb = cols->GetLos()[j];
    const char type = cols->GetTypes()[j];
    if (type != TvoVarTypeCont && type != TvoVarTypeSemiCont) return;
    TreeWorker& w = *worker;
    const int g = local ? w.GetLpPermVars()[j] : j;
    const int literal = w.GetNumCons() + g;
    for (int store = 0; store < (local ? 2 : 1); ++store) {
        const Logics& l = store == 0 ? *logics : *localLogics;
        double value = -DBL_MAX;
        int bounding = -1;
        double c = 0, k0 = 0;
        l.GetBestVarLoBound(literal, &value, &bounding, &c, &k0, w.GetSolNodeLp(), false, true,
                            &w.GetGlobalVars());
        if (value == -DBL_MAX || bounding < w.GetNumCons()) continue;
        int z = bounding - w.GetNumCons();
        if (local) z = w.GetLpInvPermVars()[z];
        if (z < 0 || z >= numCols) continue;
        if (lb == -DBL_MAX || lb < value - 1e-6) {
            lb = value;
            partner = z;
            coefOut = c;
            constOut = k0;
            kind = store == 0 ? 2 : 3;
        }
    }
}

bool FlowCover::GenerateACut(int n, const int* ind, double* coef, char sense, double rhs, double& cutRhs,
                             SparseVector<double, false>& cut, double& violation, bool toPool) {
    // The outputs are reset before the first return, so a failed call leaves an empty cut and
    // zeros.
    cut.Clear();
    cutRhs = 0;
    violation = 0;
    const double* x = sol->GetXx();
    bool fractional = false;
    for (int k = 0; k < n && !fractional; ++k) {
        const double v = x[ind[k]];
        fractional = v - std::floor(v) > eps && std::ceil(v) - v > eps;
    }
    // With no entry of the row fractional at the LP point, the side is given up before any work is
    // allocated.
    if (!fractional) return false;
    if (sense != 0 && sense != 1) TVO_THROW(TvoRetPosBug);

    // Must be constructed before the loop that negates, so that later returns and throws put the
    // caller's coefficients back.
    NegatedBack restore(n, coef, sense == 0);
    if (sense == 0)
        for (int k = 0; k < n; ++k) coef[k] = -coef[k];
    const double b = sense == 0 ? -rhs : rhs;

    Items it(*tools, n);
    const char* types = cols->GetTypes();
    for (int k = 0; k < n; ++k) {
        const int j = ind[k];
        const double a = coef[k];
        const bool bin = types[j] == TvoVarTypeBin;
        const bool pos = a > eps;
        // A coefficient of 3 on a binary gives sign 2 and weight 3; -3 on a continuous column
        // gives sign -1 and weight 3.
        it.sign[k] = (pos ? 1 : -1) * (bin ? 2 : 1);
        it.w[k] = pos ? a : -a;
        if (bin) {
            // A binary is its own switch: 3z at z = 0.4 has capacity 3, switch value 0.4 and flow
            // 1.2.
            it.u[k] = it.w[k];
            it.xbar[k] = x[j];
            it.y[k] = it.w[k] * x[j];
            continue;
        }
        int partnerLo = -1, partnerUp = -1, kind = 0;
        double c = 0, k0 = 0, lb = -DBL_MAX, ub = DBL_MAX;
        // The upper search must come second: both calls share kind and the coefficients, and the
        // code below needs those of the upper bound. Of the lower search only lb is used.
        BestVarLoBound(j, partnerLo, c, k0, kind, lb);
        BestVarUpBound(j, partnerUp, c, k0, kind, ub);
        const bool varUpper = kind == 2 || kind == 3;
        if (varUpper) {
            if (partnerUp < 0 || partnerUp >= numCols) TVO_THROW(TvoRetPosBug);
            it.partner[k] = partnerUp;
            ub = c + k0;
        }
        if (lb < -eps || ub == DBL_MAX) return false;
        it.u[k] = ub * it.w[k];
        // Without a variable bound the switch counts as a constant 1, and the assembly later moves
        // its term to the right-hand side.
        it.xbar[k] = varUpper ? x[partnerUp] : 1.0;
        it.y[k] = it.w[k] * x[j];
    }

    // The knapsack of the cover: prime candidates first, secondary ones while they fall short.
    double bk = b;
    double primeSum = 0;
    for (int k = 0; k < n; ++k) {
        if (it.sign[k] > 0) {
            // A positive item without flow stays out of both candidate groups and cannot enter the
            // cover.
            if (!(it.y[k] > eps)) continue;
            if (!(it.u[k] < DBL_MAX)) TVO_THROW(TvoRetPosBug);
            // A zero capacity with positive flow (an LP point off its bound) never enters a cover.
            it.ratio[k] = it.u[k] > 0 ? (1 - it.xbar[k]) / it.u[k] : 1e30;
            // Prime means that the flow fills its capacity at the current switch value. Binaries
            // with flow pass by construction, as their flow equals capacity times switch.
            if (it.y[k] > it.u[k] * it.xbar[k] - eps) {
                it.state[k] = Items::Prime;
                primeSum += it.u[k];
            } else {
                it.state[k] = Items::Secondary;
            }
        } else if (it.u[k] > (1 - eps) * 1e30) {
            it.label[k] = 1;
        } else {
            // Negative items enter the knapsack complemented, so their capacities raise its
            // right-hand side. Take y1 + y2 - y3 <= 4 with capacities 5, 3, 2, switches 0.6, 1, 1
            // and flows 3, 3, 2: bk is 4 + 2 = 6. The third item is at capacity and therefore does
            // not become prime.
            bk += it.u[k];
            if (it.y[k] < it.u[k]) {
                it.state[k] = Items::Prime;
                it.ratio[k] = it.xbar[k] / it.u[k];
                primeSum += it.u[k];
            }
        }
    }
    if (bk > 1e10) return false;
    // Promote the secondary item with the least slack until the candidates exceed bk; if they run
    // out, no cover exists among them.
    while (primeSum < bk + eps) {
        double best = 1e30;
        int chosen = -1;
        for (int k = 0; k < n; ++k) {
            if (it.state[k] != Items::Secondary) continue;
            const double v = it.u[k] * it.xbar[k] - it.y[k];
            if (v < best - eps) {
                best = v;
                chosen = k;
            }
        }
        if (best > (1 - eps) * 1e20 || chosen < 0) return false;
        it.state[chosen] = Items::Prime;
        primeSum += it.u[chosen];
    }

    double coverSum = 0;
    for (int k = 0; k < n; ++k)
        if (it.state[k] == Items::Prime && it.ratio[k] < eps) {
            it.label[k] = 1;
            coverSum += it.u[k];
        }
    // After the items with ratio near zero, add the smallest ratio next. In the example the second
    // item (ratio 0) gives 3, then the first (0.4 / 5 = 0.08) gives 8, which exceeds 6.
    while (coverSum < bk + eps) {
        double best = 1e30;
        int chosen = -1;
        for (int k = 0; k < n; ++k)
            if (it.state[k] == Items::Prime && it.label[k] == 0 && it.ratio[k] < best) {
                best = it.ratio[k];
                chosen = k;
            }
        if (chosen < 0) return false;
        it.label[chosen] = 1;
        coverSum += it.u[chosen];
    }
    // Drop items the cover can spare, those with a positive ratio first, as long as the remaining
    // sum still exceeds bk. This keeps the excess lambda positive.
    for (int passNo = 0; passNo < 2; ++passNo)
        for (int k = 0; k < n; ++k) {
            if (it.label[k] != 1) continue;
            const bool inPass = passNo == 0 ? it.ratio[k] > eps : it.ratio[k] < eps;
            if (inPass && coverSum - it.u[k] > bk + eps) {
                it.label[k] = 0;
                coverSum -= it.u[k];
            }
        }
    bool any = false;
    for (int k = 0; k < n; ++k) {
        // For negative items the label is turned over: those chosen in the complemented knapsack
        // get 0, and those left out get 1 and add their capacity to the right-hand side below.
        if (it.sign[k] < 0) it.label[k] = it.label[k] == 1 ? 0 : 1;
        any = any || it.label[k] == 1;
    }
    if (!any) return false;

    // The simple generalised flow cover inequality.
    const double lambda = coverSum - bk;
    double beta = b;
    for (int k = 0; k < n; ++k)
        if (it.sign[k] < 0 && it.label[k] == 1) beta += it.u[k];
    double d0 = beta, ml = 1e30, small = 0;
    int bigCount = 0;
    for (int k = 0; k < n; ++k) {
        if (it.sign[k] > 0 && it.label[k] == 1) {
            it.cy[k] = 1;
            // Only capacities above lambda get a switch term. In the example lambda is 8 - 6 = 2
            // and beta starts at 4 + 2 = 6; the switch coefficients are -3 and -1 and beta falls
            // to 2. The cut y1 + y2 - 3z1 - z2 <= 2 is violated by 1.2.
            if (it.u[k] > lambda + eps) {
                it.cx[k] = lambda - it.u[k];
                beta += lambda - it.u[k];
                ml = std::min(ml, it.u[k]);
                ++bigCount;
            } else {
                small += it.u[k];
            }
        } else if (it.sign[k] < 0 && it.label[k] != 1) {
            d0 += it.u[k];
            // Such an item contributes either -lambda times its switch or minus its flow,
            // depending on its size: with lambda 2, capacity 7 gives -2z and capacity 1.5 gives
            // -y. Labels 3 and 5 carry this choice into Lift, which puts label 3 into its sequence
            // of large capacities.
            if (it.u[k] > lambda) {
                it.cx[k] = -lambda;
                it.label[k] = 3;
            } else {
                it.cy[k] = -1;
                it.label[k] = 5;
                small += it.u[k];
            }
        }
    }
    // Lift reads the labels and coefficients set above and may change the coefficients and beta,
    // so the assembly has to follow it. It also fails when the violation stays within the
    // tolerance.
    if (!Lift(it, n, lambda, ml, small, bigCount, d0, beta, violation)) return false;

    // Assembly in columns: flows through their weights, switches through their partners.
    std::vector<std::pair<int, double>> entries;
    entries.reserve(2 * static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        if (it.sign[k] == 1 || it.sign[k] == -1) {
            if (std::fabs(it.cy[k]) > eps) entries.emplace_back(ind[k], it.w[k] * it.cy[k]);
            // A switch with a partner becomes an entry of that column; a constant switch goes to
            // the other side, so a coefficient of -3 raises beta by 3.
            if (std::fabs(it.cx[k]) > eps) {
                if (it.partner[k] >= 0)
                    entries.emplace_back(it.partner[k], it.cx[k]);
                else
                    beta -= it.cx[k];
            }
        } else if (std::fabs(it.cy[k]) > eps || std::fabs(it.cx[k]) > eps) {
            // Flow and switch are the same column for a binary: weight 5 with switch coefficient
            // -3 gives 5 - 3 = 2.
            entries.emplace_back(ind[k], it.w[k] * it.cy[k] + it.cx[k]);
        }
    }
    std::sort(
        entries.begin(), entries.end(),
        [](const std::pair<int, double>& l, const std::pair<int, double>& r) { return l.first < r.first; });
    // A column can occur several times, as a row entry and as the switch of one or more flows.
    // Equal indices are adjacent after sorting and are summed in place; kept never overtakes the
    // read position.
    size_t kept = 0;
    for (size_t p = 0; p < entries.size();) {
        const int col = entries[p].first;
        double sum = 0;
        for (; p < entries.size() && entries[p].first == col; ++p) sum += entries[p].second;
        // Exact zeros are dropped too, so a cut never carries a column it does not use.
        if (std::fabs(sum) < eps || sum == 0) continue;
        entries[kept++] = {col, sum};
    }
    entries.resize(kept);
    double activity = 0;
    for (const auto& e : entries) activity += e.second * x[e.first];
    violation = activity - beta;
    // The violation is measured again on the merged columns; the negated comparison also rejects a
    // NaN.
    if (!(violation > tolViol)) return false;
    // In pool mode the cut goes only to the pool; cut stays empty and cutRhs stays 0 even on
    // success.
    if (toPool) {
        std::vector<int> idx(entries.size());
        std::vector<double> val(entries.size());
        for (size_t p = 0; p < entries.size(); ++p) {
            idx[p] = entries[p].first;
            val[p] = entries[p].second;
        }
        return pool.Append(CutMethodFlow, TvoBndUp, -DBL_MAX, beta, static_cast<int>(kept), idx.data(),
                           val.data(), 0, false, 1e-16, 1e-8, 1e-6);
    }
    cutRhs = beta;
    for (const auto& e : entries) cut.AddIdx(e.first, e.second);
    return true;
}

}  // namespace tvo

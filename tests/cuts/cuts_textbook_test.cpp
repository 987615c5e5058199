// Each separating family on a textbook instance whose cut is known (flow cover, MIR of one row and
// of two aggregated rows, lifted knapsack cover, coefficient tightening, implied bound, Gomory
// mixed-integer and Chvatal-Gomory cuts of a tableau row): the round, run at the root on the solved
// LP relaxation, must hand the worker that cut (coefficients within 1e-9 after scaling) and every
// cut it hands over must hold at every integer point of the instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cuts/cutround.h"
#include "cuts/cutworkerfixture.h"
#include "cuts/flow.h"
#include "cuts/gomory.h"
#include "cuts/knapsack.h"
#include "cuts/mir.h"

namespace tvo {
namespace {

struct Column {
    char type;
    double lo, up, obj;  // objective minimised
};

struct Row {
    char key;
    double lo, up;
    std::vector<int> idx;
    std::vector<double> val;
};

using Round = CutRet (*)(TreeWorker&, int, int, int, int&, int&);

// The largest activity of a cut (dense coefficients) over the continuous columns for the integer
// columns at the values given; false when no continuous completion is feasible.
using BestCompletion =
    std::function<bool(const std::vector<double>& point, const std::vector<double>& cut, double& best)>;

struct Instance {
    std::string what;
    std::vector<Column> cols;
    std::vector<Row> rows;
    Round round;
    // The known cut, sum expected[j] x_j <= rhs.
    std::vector<double> expected;
    double rhs;
    BestCompletion best;
    bool variableBounds;  // the logic store learns the variable bounds of the rows
    // What the worker knows besides (an implication found elsewhere, e.g. by probing), or which of
    // the families served by the round are switched off.
    std::function<void(CutWorkerFixture&)> knowledge = nullptr;
};

// The cuts of one round on the instance at its LP optimum, as dense rows a x <= b.
struct DenseCut {
    std::vector<double> a;
    double b;
};

std::vector<DenseCut> RoundCuts(const Instance& in) {
    const int m = static_cast<int>(in.rows.size());
    const int n = static_cast<int>(in.cols.size());
    CutWorkerFixture w(m, n);
    for (int j = 0; j < n; ++j) {
        const Column& c = in.cols[j];
        w.SetVar(j, c.type, TvoBndRa, c.lo, c.up);
        w.SetObj(j, c.obj);
    }
    for (int i = 0; i < m; ++i) {
        const Row& r = in.rows[i];
        w.SetCons(i, r.key, r.lo, r.up, r.idx, r.val);
    }
    w.BuildMatrices();
    EXPECT_TRUE(w.SolveNodeLp());
    if (in.variableBounds)
        w.logics.ExtractVariableBounds(w.tools, m, n, w.globalCons, w.globalVars, w.lpByCol, w.matByRow, 1e-6,
                                       nullptr);
    if (in.knowledge) in.knowledge(w);
    int cuts = 0, bounds = 0;
    in.round(w.worker, 0, 5, 1000, cuts, bounds);
    std::vector<DenseCut> out;
    for (const CutWorkerFixture::PoolCut& c : w.AllCuts()) {
        DenseCut d{std::vector<double>(n, 0.0), c.up};
        for (std::size_t e = 0; e < c.idx.size(); ++e) d.a[c.idx[e]] += c.val[e];
        if (c.key == TvoBndLo) {
            for (double& v : d.a) v = -v;
            d.b = -c.lo;
        }
        out.push_back(d);
    }
    return out;
}

// Every integer point of the instance's integer columns, in turn.
void ForEachIntegerPoint(const Instance& in, const std::function<void(const std::vector<double>&)>& visit) {
    const int n = static_cast<int>(in.cols.size());
    std::vector<double> point(n, 0.0);
    std::function<void(int)> rec = [&](int j) {
        if (j == n) {
            visit(point);
            return;
        }
        if (in.cols[j].type == TvoVarTypeCont) {
            point[j] = 0;
            rec(j + 1);
            return;
        }
        for (double v = in.cols[j].lo; v <= in.cols[j].up; v += 1) {
            point[j] = v;
            rec(j + 1);
        }
    };
    rec(0);
}

// The cut scaled to the known cut's right-hand side (or, for a zero side, its largest coefficient).
bool MatchesKnownCut(const Instance& in, const DenseCut& c) {
    double s = 0;
    if (in.rhs != 0 && c.b != 0) {
        s = in.rhs / c.b;
    } else {
        int big = 0;
        for (std::size_t j = 0; j < in.expected.size(); ++j)
            if (std::fabs(in.expected[j]) > std::fabs(in.expected[big])) big = static_cast<int>(j);
        if (c.a[big] == 0) return false;
        s = in.expected[big] / c.a[big];
    }
    if (!(s > 0)) return false;
    if (std::fabs(s * c.b - in.rhs) > 1e-9) return false;
    for (std::size_t j = 0; j < in.expected.size(); ++j)
        if (std::fabs(s * c.a[j] - in.expected[j]) > 1e-9) return false;
    return true;
}

// Flows x_k in [0, u_k], one node sum x_k <= b; arc 0 always open, arc k > 0 switched by z_k
// (column k + 2, x_k <= u_k z_k): the largest cut activity puts the capacity left, largest cut
// coefficient first.
BestCompletion SingleNodeCompletion(std::vector<double> u, double b) {
    return [u, b](const std::vector<double>& p, const std::vector<double>& cut, double& best) {
        const int k = static_cast<int>(u.size());
        std::vector<int> order(k);
        for (int i = 0; i < k; ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](int x, int y) { return cut[x] > cut[y]; });
        best = 0;
        for (int i = 1; i < k; ++i) best += cut[k + i - 1] * p[k + i - 1];
        double left = b;
        for (int i : order) {
            const double open = i == 0 ? 1.0 : p[k + i - 1];
            const double take = cut[i] > 0 ? std::min(left, u[i] * open) : 0;
            best += cut[i] * take;
            left -= take;
        }
        return true;
    };
}

// Integers x and one continuous s >= 0 in a x - s <= b: s is smallest at max(0, a x - b).
BestCompletion MixedKnapsackCompletion(std::vector<double> a, double b, int s, double sUp) {
    return [a, b, s, sUp](const std::vector<double>& p, const std::vector<double>& cut, double& best) {
        double act = 0;
        for (std::size_t j = 0; j < a.size(); ++j) act += a[j] * p[j];
        const double sMin = std::max(0.0, act - b);
        if (sMin > sUp) return false;
        best = 0;
        for (std::size_t j = 0; j < a.size(); ++j) best += cut[j] * p[j];
        best += cut[s] * (cut[s] > 0 ? sUp : sMin);
        return true;
    };
}

// Pure integer rows a_i x <= b_i: the point itself.
BestCompletion RowsCompletion(std::vector<std::vector<double>> a, std::vector<double> b) {
    return [a, b](const std::vector<double>& p, const std::vector<double>& cut, double& best) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            double act = 0;
            for (std::size_t j = 0; j < p.size(); ++j) act += a[i][j] * p[j];
            if (act > b[i] + 1e-9) return false;
        }
        best = 0;
        for (std::size_t j = 0; j < p.size(); ++j) best += cut[j] * p[j];
        return true;
    };
}

// A pure integer row a x <= b: the point itself.
BestCompletion KnapsackCompletion(std::vector<double> a, double b) {
    return RowsCompletion({a}, {b});
}

// Integers w, v and a continuous s in [0, 10] in w + v + s <= 2.5, w + v - s <= 0.5 and
// 2 w - v <= 2: the largest cut activity over s in the range the first two rows leave.
BestCompletion TwoRowCompletion() {
    return [](const std::vector<double>& p, const std::vector<double>& cut, double& best) {
        if (2 * p[0] - p[1] > 2) return false;
        const double lo = std::max(0.0, p[0] + p[1] - 0.5), hi = std::min(10.0, 2.5 - p[0] - p[1]);
        if (lo > hi) return false;
        best = cut[0] * p[0] + cut[1] * p[1] + cut[2] * (cut[2] > 0 ? hi : lo);
        return true;
    };
}

// Integer x in [0, 10] and binary z with x + z <= 10.5, where z = 1 forces x <= 2: the point.
BestCompletion ImplicationCompletion() {
    return [](const std::vector<double>& p, const std::vector<double>& cut, double& best) {
        if (p[0] + p[1] > 10.5 || (p[1] == 1 && p[0] > 2)) return false;
        best = cut[0] * p[0] + cut[1] * p[1];
        return true;
    };
}

std::vector<Instance> Instances() {
    const char B = TvoVarTypeBin, I = TvoVarTypeInt, C = TvoVarTypeCont;
    std::vector<Instance> list;
    // x0 + x1 + x2 <= 9.5 with an always open arc x0 <= 6 and switched arcs x1 <= 6 z1, x2 <= 4 z2;
    // the LP saturates x0 and sends 3.5 over arc 1 at z1 = 7/12. Cover {0, 1} with excess 2.5:
    // x0 + x1 + 3.5 (1 - z1) <= 9.5. Arc 2 (capacity 4, between 6 - 2.5 and 6) would be lifted in
    // as x2 - 3.5 z2, a term the LP point (x2 = z2 = 0) does not violate, so it stays out.
    list.push_back({"single-node fixed-charge flow set",
                    {{C, 0, 6, -2}, {C, 0, 6, -2}, {C, 0, 4, -1}, {B, 0, 1, 1}, {B, 0, 1, 1}},
                    {{TvoBndUp, -DBL_MAX, 9.5, {0, 1, 2}, {1, 1, 1}},
                     {TvoBndUp, -DBL_MAX, 0, {1, 3}, {1, -6}},
                     {TvoBndUp, -DBL_MAX, 0, {2, 4}, {1, -4}}},
                    Flow,
                    {1, 1, 0, -3.5, 0},
                    6,
                    SingleNodeCompletion({6, 6, 4}, 9.5),
                    true});
    // 3 x0 + 5 x1 - s <= 7 on integers in [0, 3] and s >= 0; the LP takes x0 = 7/3. The MIR cut of
    // the row divided by 3 (f0 = 1/3): x0 + 1.5 x1 - 0.5 s <= 2.
    list.push_back({"mixed knapsack row with one continuous column",
                    {{I, 0, 3, -1}, {I, 0, 3, -1}, {C, 0, 20, 2}},
                    {{TvoBndUp, -DBL_MAX, 7, {0, 1, 2}, {3, 5, -1}}},
                    CgMir,
                    {2, 3, -1},
                    4,
                    MixedKnapsackCompletion({3, 5}, 7, 2, 20),
                    false});
    // 11 x1 + 6 x2 + 6 x3 + 5 x4 + 5 x5 + 4 x6 + x7 <= 19 at x3 = x4 = x5 = 1, x6 = 3/4: the minimal
    // cover {x3, x4, x5, x6} lifted to 2 x1 + x2 + x3 + x4 + x5 + x6 <= 3.
    list.push_back({"knapsack row",
                    {{B, 0, 1, -11},
                     {B, 0, 1, -6},
                     {B, 0, 1, -7},
                     {B, 0, 1, -6},
                     {B, 0, 1, -6},
                     {B, 0, 1, -4.5},
                     {B, 0, 1, -1}},
                    {{TvoBndUp, -DBL_MAX, 19, {0, 1, 2, 3, 4, 5, 6}, {11, 6, 6, 5, 5, 4, 1}}},
                    KnapSack,
                    {2, 1, 1, 1, 1, 1, 0},
                    3,
                    KnapsackCompletion({11, 6, 6, 5, 5, 4, 1}, 19),
                    false});
    // w + v + s <= 2.5, w + v - s <= 0.5 and 2 w - v <= 2: the LP takes w = 7/6, v = 1/3 with s = 1
    // strictly inside its bounds, so neither of the first two rows alone gives a violated cut.
    // Their sum cancels s: 2 w + 2 v <= 3, whose MIR cut is w + v <= 1.
    list.push_back({"two rows joined through an interior continuous column",
                    {{I, 0, 3, -1}, {I, 0, 3, -1}, {C, 0, 10, 0}},
                    {{TvoBndUp, -DBL_MAX, 2.5, {0, 1, 2}, {1, 1, 1}},
                     {TvoBndUp, -DBL_MAX, 0.5, {0, 1, 2}, {1, 1, -1}},
                     {TvoBndUp, -DBL_MAX, 2, {0, 1}, {2, -1}}},
                    CgMir,
                    {1, 1, 0},
                    1,
                    TwoRowCompletion(),
                    false});
    // x1 + x2 + 3 x3 <= 3.5 on binaries at x = (1, 1, 1/2): x3 alone exceeds the slack the others
    // leave, so its coefficient and the right-hand side shrink by 1.5: x1 + x2 + 1.5 x3 <= 2.
    list.push_back({"row with an oversized binary coefficient",
                    {{B, 0, 1, -1}, {B, 0, 1, -1}, {B, 0, 1, -2}},
                    {{TvoBndUp, -DBL_MAX, 3.5, {0, 1, 2}, {1, 1, 3}}},
                    Coeff,
                    {1, 1, 1.5},
                    2,
                    KnapsackCompletion({1, 1, 3}, 3.5),
                    false});
    // x + z <= 10.5 with x integer in [0, 10], z binary, and the known implication z = 1 => x <= 2;
    // the LP takes x = 10, z = 1/2. The implied bound cut: x + 8 z <= 10.
    Instance implied{"binary implying a bound on an integer column",
                     {{I, 0, 10, -1}, {B, 0, 1, -0.5}},
                     {{TvoBndUp, -DBL_MAX, 10.5, {0, 1}, {1, 1}}},
                     Implied,
                     {1, 8},
                     10,
                     ImplicationCompletion(),
                     false};
    implied.knowledge = [](CutWorkerFixture& w) {
        bool flag = false;
        EXPECT_TRUE(w.logics.AddImplicationUp(w.numCons + 1, 1, w.numCons + 0, TvoVarTypeInt, TvoBndRa, 0, 10,
                                              2, true, &flag));
    };
    list.push_back(implied);
    // max x0 + x1 on 2 x0 + 3 x1 <= 12, 3 x0 + 2 x1 <= 12: the LP takes x0 = x1 = 12/5 with both
    // rows tight. The tableau row of x0 is x0 - 2/5 s0 + 3/5 s1 = 12/5 (f0 = 2/5); the worker does
    // not know the rows to be integral, so the slacks count as continuous, and the GMI cut reads
    // 2/5 / (1 - f0) s0 + 3/5 / f0 s1 >= 1, i.e. 2/3 s0 + 3/2 s1 >= 1. With s0 = 12 - 2 x0 - 3 x1
    // and s1 = 12 - 3 x0 - 2 x1: 7 x0 + 6 x1 <= 30 (the row of x1 gives its mirror image).
    Instance gomory{"tableau row of the Gomory mixed-integer family",
                    {{I, 0, 6, -1}, {I, 0, 6, -1}},
                    {{TvoBndUp, -DBL_MAX, 12, {0, 1}, {2, 3}}, {TvoBndUp, -DBL_MAX, 12, {0, 1}, {3, 2}}},
                    Gomory,
                    {7, 6},
                    30,
                    RowsCompletion({{2, 3}, {3, 2}}, {12, 12}),
                    false};
    gomory.knowledge = [](CutWorkerFixture& w) { w.IntPrm(TvoPrmIntMipGomoryFractionalCuts) = 0; };
    list.push_back(gomory);
    // max 2 x0 + x1 + x2 on 4 x0 + 4 x1 + 7 x2 <= 10 (x2 binary): the LP takes x0 = 5/2 with x1 and
    // x2 at 0; the tableau row of x0 (the row times 1/4) is x0 + x1 + 7/4 x2 + 1/4 s = 5/2, f0 = 1/2.
    // Rounding down gives the CG cut x0 + x1 + x2 <= 2; the strengthened CG cut (k = 1) raises x2,
    // whose fractional part 3/4 exceeds f0, to 1 + 1/2: x0 + x1 + 3/2 x2 <= 2. Both are violated by
    // 1/2 at the LP point; the plain one has the smaller squared norm (3 against 17/4), so it is the
    // more violated relative to its norm and is the cut handed over.
    Instance chvatal{"tableau row of the Chvatal-Gomory family",
                     {{I, 0, 3, -2}, {I, 0, 3, -1}, {B, 0, 1, -1}},
                     {{TvoBndUp, -DBL_MAX, 10, {0, 1, 2}, {4, 4, 7}}},
                     Gomory,
                     {1, 1, 1},
                     2,
                     RowsCompletion({{4, 4, 7}}, {10}),
                     false};
    chvatal.knowledge = [](CutWorkerFixture& w) { w.IntPrm(TvoPrmIntMipGomoryCuts) = 0; };
    list.push_back(chvatal);
    return list;
}

TEST(TextbookCuts, EachFamilyFindsTheKnownCutAndEveryCutHoldsAtEveryIntegerPoint) {
    for (const Instance& in : Instances()) {
        SCOPED_TRACE(in.what);
        const std::vector<DenseCut> cuts = RoundCuts(in);
        bool found = false;
        for (const DenseCut& c : cuts) {
            std::string text;
            for (double v : c.a) text += std::to_string(v) + " ";
            SCOPED_TRACE(text + "<= " + std::to_string(c.b));
            found = found || MatchesKnownCut(in, c);
            ForEachIntegerPoint(in, [&](const std::vector<double>& p) {
                double best = 0;
                if (in.best(p, c.a, best)) {
                    EXPECT_LE(best, c.b + 1e-9 * std::fmax(1.0, std::fabs(c.b)));
                }
            });
        }
        std::string all;
        for (const DenseCut& c : cuts) {
            for (double v : c.a) all += std::to_string(v) + " ";
            all += "<= " + std::to_string(c.b) + "; ";
        }
        EXPECT_TRUE(found) << cuts.size() << " cuts, none the known one: " << all;
    }
}

}  // namespace
}  // namespace tvo

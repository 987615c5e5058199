// Weights of both selectors: start weights, the exact dual steepest-edge update against a dense
// basis inverse, the approximate update with its periodic reset, and the primal update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "rowselectortestsupport.h"
#include "simplex/extendedstores.h"

namespace tvo {

// Reads the factor's solve statistics of the weight-update site, to tell whether a solve ran.
template <class>
struct LuTestPeer;
// Only a name to select the specialisation below, so it needs no definition. An explicit
// specialisation has to stand in a namespace enclosing its template, which is why it comes before
// the unnamed namespace.
struct RowWeightsLuTag;
template <>
struct LuTestPeer<RowWeightsLuTag> {
    // Returns a raw byte copy of the site's statistics. Callers take one before and one after an
    // update: equal bytes mean that no weight solve was recorded in between, without any field
    // having to be named.
    template <class R>
    static std::vector<unsigned char> WeightSolveStats(const Lu<R>& lu) {
        const LuSiteStats& s = lu.solvestats_.site[FtranWeiUpd];
        std::vector<unsigned char> bytes(sizeof(s));
        std::memcpy(bytes.data(), &s, sizeof(s));
        return bytes;
    }
};
typedef LuTestPeer<RowWeightsLuTag> LuPeer;

namespace {

using namespace rowselecttest;

constexpr double kInf = 1e30;

// Parametrised by precision and not by selector, because several tests build both selectors on one
// bed or need just one of them.
template <class R>
class RowWeightsTest : public ::testing::Test {};
TYPED_TEST_SUITE(RowWeightsTest, SelectorPrecisions);

// A dense program of free rows and columns (no candidates ever), entries in [-1, 1] with a
// strong diagonal part so the bases met stay well conditioned; costs by index.
template <class R>
std::unique_ptr<SelectorBed<R>> DenseBed(int m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<TestItem> rows, cols;
    for (int i = 0; i < m; ++i) rows.push_back(Item(TvoBndFr, -kInf, kInf, 0.5 * (i + 1)));
    for (int j = 0; j < n; ++j) cols.push_back(Item(TvoBndFr, -kInf, kInf, j + 1.0));
    std::vector<TestCol> a(n);
    // The diagonal wraps around for columns beyond m: with m = 6, column 7 has its extra 2 in row
    // 1.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) a[j].push_back({i, u(gen) + (i == j % m ? 2.0 : 0.0)});
    return std::unique_ptr<SelectorBed<R>>(new SelectorBed<R>(rows, cols, a));
}

// Factorizes the bed's (slack) basis.
template <class R>
void FactorizeBasis(SelectorBed<R>& bed) {
    bed.prob.lu->SetDim(bed.m);
    bed.prob.lu->ResetParams();
    // A fatal assertion returns from this helper alone, and the calling test goes on. The macro
    // also requires the function to return void.
    ASSERT_EQ(bed.prob.lu->Factorize(bed.prob.sol->ModifyBasisHead(), false), 0);
}

// ||e_p^T B^-1||^2 for every position p of the current basis.
template <class R>
std::vector<long double> ExactWeights(SelectorBed<R>& bed) {
    // Row p of the inverse is the y that solves B^T y = e_p, found here by a dense solve in long
    // double that uses neither the factor nor the selector. The basis is read from the current
    // head, so the head must be updated before this is called. For the slack basis every result is
    // 1.
    const int m = bed.m;
    const std::vector<long double> bt = Transposed(bed.prob.DenseBasis(), m);
    std::vector<long double> w(m);
    for (int p = 0; p < m; ++p) {
        std::vector<long double> e(m, 0.0L);
        e[p] = 1;
        const std::vector<long double> y = DenseSolve(bt, e);
        long double s = 0;
        for (long double v : y) s += v * v;
        w[p] = s;
    }
    return w;
}

// One pivot's vectors: the entering column B^-1 a_q with its spike, the signed basis-inverse row
// of position r and its squared norm.
template <class R>
struct PivotData {
    // The vectors belong to one pivot. Column and Row must both run before the factor is updated,
    // since they describe the basis that the pivot leaves behind.
    explicit PivotData(SelectorBed<R>& bed)
        : alpha(&bed.prob.tools, bed.m, 0),
          partial(&bed.prob.tools, bed.m, 0),
          rho(&bed.prob.tools, bed.m, 0) {}

    // Solves for the entering column into alpha and keeps the spike in partial, which Lu::Update
    // needs afterwards. The index q counts the rows first, so a structural column j is m + j.
    void Column(SelectorBed<R>& bed, int q) {
        SparseVector<R, true> in(&bed.prob.tools, bed.m, 0);
        for (const auto& e : bed.prob.BasisColumn(q)) in.AddIdx(e.first, static_cast<R>(e.second));
        bed.prob.lu->FtranAuto(in, alpha, FtranUpCol, static_cast<R>(1e-12), &partial, true);
    }
    void Row(SelectorBed<R>& bed, int r, bool below) {
        SparseVector<R, true> in(&bed.prob.tools, bed.m, 0);
        // A position leaving from below gets the negated unit vector, and rho then is the negated
        // inverse row. The squared norm is the same for either sign.
        in.AddIdx(r, below ? R(-1) : R(1));
        bed.prob.lu->BtranAuto(in, rho, BtranInvRow, static_cast<R>(1e-12), true);
        // Summed in long double for both precisions, over the stored entries only.
        rownorm2 = 0;
        for (int k = 0; k < rho.size_; ++k)
            rownorm2 += static_cast<long double>(rho.items_[k].val) * rho.items_[k].val;
    }
    R AlphaAt(int r) const { return alpha.Get(r); }

    SparseVector<R, true> alpha;
    SparseVector<R, true> partial;
    SparseVector<R, true> rho;
    long double rownorm2 = 0;
};

// Stored weights count only under kind 1, where the exact selector clamps them into [1e-4, 1e50]:
// 0 becomes 1e-4, while 1e60 and the NaN both become 1e50. Under kinds 2 and 4 it starts from 1,
// as the approximate selector does under any of the three.
TYPED_TEST(RowWeightsTest, StartWeights) {
    typedef TypeParam R;
    std::vector<TestItem> rows(4, Item(TvoBndFr, -kInf, kInf));
    SelectorBed<R> bed(rows, {}, {});
    bed.prob.lu->SetDim(4);
    const R stored[4] = {0, static_cast<R>(1e60), static_cast<R>(2.5), std::numeric_limits<R>::quiet_NaN()};
    bed.prob.lu->SetDualWeights(stored);
    const struct {
        int kind;
        long double steep[4];
    } cases[] = {{1, {1e-4L, 1e50L, 2.5L, 1e50L}}, {2, {1, 1, 1, 1}}, {4, {1, 1, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        bed.prob.lu->SetDualWeightsKind(c.kind);
        auto steep = bed.template Make<SelectSteepesteEdge<R>>();
        auto app = bed.template Make<SelectAppSteepesteEdge<R>>();
        app->InitSelector();
        steep->InitSelector();
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(steep->GetWeights()[p], c.steep[p]) << p;
            EXPECT_EQ(app->GetWeights()[p], 1.0L) << p;  // stored weights are never read
            EXPECT_EQ(Peer::RowIds(*steep)[p], p);
            EXPECT_EQ(Peer::RowIds(*app)[p], p);
        }
        // The rows are free, so no basic value can be infeasible.
        EXPECT_EQ(steep->GetNumberPrimalInf(), 0);
        EXPECT_EQ(app->GetNumberPrimalInf(), 0);
    }
}

// The exact selector vouches that the factor still holds its weights (so that saving them back
// would change nothing) only while the weights came in unclamped and neither side has touched
// them since; then the save indeed leaves every stored bit as it was.
TYPED_TEST(RowWeightsTest, StoredWeightsCurrentOnlyWhileUnchanged) {
    typedef TypeParam R;
    const int m = 4, n = 5;
    enum class Step { None, PrimalOnly, WeightUpdate, ReOrder, FactorSet, Refactor, Retag };
    // These lie strictly inside [1e-4, 1e50], so clamping changes none of them and the outcome
    // depends on the step alone.
    const std::vector<double> inRange = {1.0, 2.5, 1e-3, 1e40};
    const struct {
        const char* what;
        int kind;
        std::vector<double> stored;
        Step step;
        bool current;  // for the double selector; the long double one never vouches
    } cases[] = {
        {"untouched", 1, inRange, Step::None, true},
        {"primal update only", 1, inRange, Step::PrimalOnly, true},
        {"weight update", 1, inRange, Step::WeightUpdate, false},
        {"renumbered", 1, inRange, Step::ReOrder, false},
        {"factor's weights set again", 1, inRange, Step::FactorSet, false},
        {"refactored with the weights", 1, inRange, Step::Refactor, false},
        {"retagged", 1, inRange, Step::Retag, false},
        {"one clamped below", 1, {1.0, 2.5, 1e-5, 3.0}, Step::None, false},
        {"one clamped above", 1, {1.0, 1e60, 2.0, 3.0}, Step::None, false},
        {"not a number", 1, {1.0, std::numeric_limits<double>::quiet_NaN(), 2.0, 3.0}, Step::None, false},
        {"approximate tag", 2, inRange, Step::None, false},
    };
    const std::vector<double> costcons(m, 0.0), costvars(n, 0.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bed for each case, because the steps change the factor, its tag and the basic
        // values.
        auto bed = DenseBed<R>(m, n, 5);
        FactorizeBasis(*bed);
        Lu<R>& lu = *bed->prob.lu;
        std::vector<R> stored(c.stored.begin(), c.stored.end());
        // Weights and kind are set after the factorization and before InitSelector, which reads
        // both.
        lu.SetDualWeights(stored.data());
        lu.SetDualWeightsKind(c.kind);
        auto sel = bed->template Make<SelectSteepesteEdge<R>>();
        sel->InitSelector();
        SparseVector<R, true> rho(&bed->prob.tools, m, 0), alpha(&bed->prob.tools, m, 0);
        // A made-up pivot with a single entry at position 1. It need not match the basis, as only
        // the answer about the stored weights is checked.
        rho.AddIdx(1, 1);
        alpha.AddIdx(1, 2);
        R redcost = 0;
        // Even a renumbering that moves nothing ends the match: the selector goes by the call, not
        // by comparing values. Setting the same weights in the factor again does likewise.
        const int identity[m] = {0, 1, 2, 3};
        switch (c.step) {
            case Step::None:
                break;
            case Step::PrimalOnly:
                sel->UpdateXb(false, rho, alpha, 1, 0.5L, 2.0L, static_cast<R>(1e-9), costcons.data(),
                              costvars.data(), redcost);
                break;
            case Step::WeightUpdate:
                sel->UpdateWeightsAndXb(false, rho, alpha, 1, 0.5L, 2.0L, 1.0L, static_cast<R>(1e-9),
                                        costcons.data(), costvars.data(), redcost);
                break;
            case Step::ReOrder:
                sel->ReOrder(identity);
                break;
            case Step::FactorSet:
                lu.SetDualWeights(stored.data());
                break;
            case Step::Refactor:
                ASSERT_EQ(lu.Factorize(bed->prob.sol->ModifyBasisHead(), true), 0);
                break;
            case Step::Retag:
                lu.SetDualWeightsKind(2);
                break;
        }
        const bool want = c.current && std::is_same_v<R, double>;
        EXPECT_EQ(sel->StoredWeightsCurrent(), want);
        // The save is tried only where the selector vouches for the weights, so the byte
        // comparison runs for double alone.
        if (!want) continue;
        std::vector<unsigned char> before(sizeof(R) * m), after(sizeof(R) * m);
        std::memcpy(before.data(), lu.GetDualWeights(), before.size());
        // Widening a double to long double and rounding it back is exact, so the bytes can be
        // compared and no tolerance is needed.
        lu.SaveDualWeights(sel->GetWeights(), 1);
        std::memcpy(after.data(), lu.GetDualWeights(), after.size());
        EXPECT_EQ(after, before);
        EXPECT_EQ(lu.GetDualWeightsKind(), 1);
    }
}

// From the slack basis, whose weights 1 are exact, every pivot keeps every weight equal to the
// squared norm of its row of the basis inverse.
TYPED_TEST(RowWeightsTest, SteepestEdgeWeightsFollowTheBasisInverse) {
    typedef TypeParam R;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        const int m = 6, n = 9;
        auto bed = DenseBed<R>(m, n, seed);
        FactorizeBasis(*bed);
        auto sel = bed->template Make<SelectSteepesteEdge<R>>();
        sel->InitSelector();
        std::mt19937 gen(seed + 17);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<double> costcons(m), costvars(n);
        for (int i = 0; i < m; ++i) costcons[i] = bed->prob.consdata->GetObj()[i];
        for (int j = 0; j < n; ++j) costvars[j] = bed->prob.varsdata->GetObj()[j];

        int compared = 0;
        for (int pivot = 0; pivot < 20; ++pivot) {
            const int* head = bed->prob.sol->GetBasisHead();
            // The entering index is drawn from those outside the head, as a basis holding one
            // column twice would be singular.
            std::vector<int> nonbasic;
            for (int k = 0; k < m + n; ++k)
                if (std::find(head, head + m, k) == head + m) nonbasic.push_back(k);
            // The draw is below 1, so the truncated product stays below the size of the list.
            const int q = nonbasic[static_cast<size_t>(u(gen) * nonbasic.size())];
            PivotData<R> d(*bed);
            d.Column(*bed, q);
            long double most = 0;
            for (int k = 0; k < d.alpha.size_; ++k)
                most = std::max(most, std::fabs(static_cast<long double>(d.alpha.items_[k].val)));
            std::vector<int> usable;
            // Keeps pivots of at least 0.3 times the largest entry, which limits the growth of
            // rounding errors from basis to basis. The largest entry itself passes, so a nonzero
            // column leaves at least one choice.
            for (int k = 0; k < d.alpha.size_; ++k)
                if (std::fabs(static_cast<long double>(d.alpha.items_[k].val)) >= 0.3L * most)
                    usable.push_back(d.alpha.items_[k].idx);
            const int r = usable[static_cast<size_t>(u(gen) * usable.size())];
            const bool below = u(gen) < 0.5;
            // Must precede Update: the row and its norm belong to the basis before the pivot.
            d.Row(*bed, r, below);
            const R piv = d.AlphaAt(r);
            const LuRes res = bed->prob.lu->Update(r, q, piv, d.partial, static_cast<R>(1e-12));
            ASSERT_TRUE(res == 0 || res == 4) << res;
            bed->prob.sol->ModifyBasisHead()[r] = q;
            R redcost = 0;
            // The step lies between 0.5 and 1.5 and so is not zero. With step 0 the selector
            // changes the leaving weight alone, and the others would no longer equal the exact
            // norms.
            sel->UpdateWeightsAndXb(below, d.rho, d.alpha, r, 0.5L + u(gen), piv, d.rownorm2,
                                    static_cast<R>(1e-9), costcons.data(), costvars.data(), redcost);

            const std::vector<long double> exact = ExactWeights(*bed);
            bool clamped = false;
            // Written as a negated range test so that a NaN counts as clamped too.
            for (long double w : exact) clamped |= !(w >= 1e-4L && w <= 1e50L);
            if (clamped) break;  // from here on the weights need not be exact
            ++compared;
            for (int p = 0; p < m; ++p)
                EXPECT_LT(RelDiff(sel->GetWeights()[p], exact[p]), 1e-8)
                    << "pivot " << pivot << " position " << p << ": "
                    << static_cast<double>(sel->GetWeights()[p]) << " vs " << static_cast<double>(exact[p]);
        }
        // Guards against a run that stops early at a clamped weight and so compares almost
        // nothing.
        EXPECT_GE(compared, 10);
    }
}

// The leaving weight for columns with one entry, where no solve is needed, and then a column with
// two entries, where the statistics must show one.
TYPED_TEST(RowWeightsTest, SteepestEdgeLeavingWeightAndSolveUse) {
    typedef TypeParam R;
    const int m = 4, n = 5;
    auto bed = DenseBed<R>(m, n, 3);
    FactorizeBasis(*bed);
    auto sel = bed->template Make<SelectSteepesteEdge<R>>();
    sel->InitSelector();
    const std::vector<double> costcons(m, 0.0), costvars(n, 0.0);
    SparseVector<R, true> rho(&bed->prob.tools, m, 0), alpha(&bed->prob.tools, m, 0);
    rho.AddIdx(0, 1);
    // The norm is passed as an argument and not taken from rho: the single-entry cases give 9, 1
    // and 0, although the squares here sum to 5.
    rho.AddIdx(1, 2);

    // A pivot column that is the single entry at r: no solve; w_r = rownorm2 / pivot^2 clamped.
    const struct {
        long double pivot;
        long double rownorm2;
        long double weight;
    } single[] = {{2, 9, 2.25L}, {1e-30L, 1, 1e50L}, {1, 0, 1e-4L}};
    for (const auto& c : single) {
        // Setting the size to 0 empties the vector for reuse, so AddIdx fills it again from the
        // start.
        alpha.size_ = 0;
        alpha.AddIdx(1, static_cast<R>(c.pivot));
        // The basic value carries over from case to case, so the expected move is measured from
        // here.
        const R before = bed->Xb(1);
        const auto stats = LuPeer::WeightSolveStats(*bed->prob.lu);
        R redcost = 0;
        sel->UpdateWeightsAndXb(false, rho, alpha, 1, 3.0L, c.pivot, c.rownorm2, static_cast<R>(1e-9),
                                costcons.data(), costvars.data(), redcost);
        EXPECT_EQ(LuPeer::WeightSolveStats(*bed->prob.lu), stats);
        EXPECT_LT(RelDiff(sel->GetWeights()[1], c.weight), 1e-15);
        // A basic value moves by step times its column entry, the leaving position included: the
        // first case adds 3 * 2 = 6.
        EXPECT_LT(RelDiff(bed->Xb(1), before + 3.0L * static_cast<R>(c.pivot)), 1e-15);
        for (int p : {0, 2, 3}) EXPECT_EQ(sel->GetWeights()[p], 1.0L);
    }
    // Two entries: the solve runs.
    alpha.size_ = 0;
    // Now a second position has an entry, and its weight depends on more than the norm and the
    // pivot.
    alpha.AddIdx(0, 1);
    alpha.AddIdx(1, 2);
    const auto stats = LuPeer::WeightSolveStats(*bed->prob.lu);
    R redcost = 0;
    sel->UpdateWeightsAndXb(false, rho, alpha, 1, 1.0L, 2.0L, 5.0L, static_cast<R>(1e-9), costcons.data(),
                            costvars.data(), redcost);
    EXPECT_NE(LuPeer::WeightSolveStats(*bed->prob.lu), stats);
}

// A degenerate pivot (step 0) changes only the leaving weight: no basic value moves, while the
// reduced-cost accumulator still takes every entry. The primal update alone changes no weight.
TYPED_TEST(RowWeightsTest, DegeneratePivotAndPrimalOnlyUpdate) {
    typedef TypeParam R;
    const int m = 5, n = 6;
    auto bed = DenseBed<R>(m, n, 9);
    FactorizeBasis(*bed);
    // Sums with 0.25 are exact in binary, so unmoved values can be compared with == further down.
    for (int p = 0; p < m; ++p) bed->prob.sol->ModifyXb()[p] = static_cast<R>(p + 0.25);
    auto steep = bed->template Make<SelectSteepesteEdge<R>>();
    auto app = bed->template Make<SelectAppSteepesteEdge<R>>();
    steep->InitSelector();
    app->InitSelector();
    std::vector<double> costcons(m), costvars(n);
    for (int i = 0; i < m; ++i) costcons[i] = bed->prob.consdata->GetObj()[i];
    for (int j = 0; j < n; ++j) costvars[j] = bed->prob.varsdata->GetObj()[j];

    // Structural column 2 has its extra 2 in row 2. From the slack basis the pivot at position 2
    // therefore has a size of at least 1.
    const int q = m + 2, r = 2;
    PivotData<R> d(*bed);
    d.Column(*bed, q);
    d.Row(*bed, r, false);
    const R piv = d.AlphaAt(r);
    ASSERT_GT(d.alpha.size_, 1);
    ASSERT_EQ(bed->prob.lu->Update(r, q, piv, d.partial, static_cast<R>(1e-12)), 0);
    bed->prob.sol->ModifyBasisHead()[r] = q;
    const int* head = bed->prob.sol->GetBasisHead();
    // Reads the head after the exchange, so cost(r) is the cost of the entering column. Head
    // entries below m are slacks, the others structural columns shifted by m.
    auto cost = [&](int i) { return head[i] < m ? costcons[head[i]] : costvars[head[i] - m]; };
    // The loop below also meets position r and subtracts piv * cost(r) there. Starting from that
    // product cancels it and leaves minus the sum of alpha times cost over the other positions.
    long double wantredcost = static_cast<long double>(piv) * cost(r);
    for (int k = 0; k < d.alpha.size_; ++k)
        wantredcost -= d.alpha.items_[k].val * cost(d.alpha.items_[k].idx);
    const long double ratio = d.rownorm2 / (static_cast<long double>(piv) * piv);

    R redcost = 0;
    steep->UpdateWeightsAndXb(false, d.rho, d.alpha, r, 0.0L, piv, d.rownorm2, static_cast<R>(1e-9),
                              costcons.data(), costvars.data(), redcost);
    EXPECT_LT(RelDiff(redcost, wantredcost), 1e-12);
    // The update adds to this variable, so it goes back to 0 before the next call.
    redcost = 0;
    app->UpdateWeightsAndXb(false, d.rho, d.alpha, r, 0.0L, piv, d.rownorm2, static_cast<R>(1e-9),
                            costcons.data(), costvars.data(), redcost);
    EXPECT_LT(RelDiff(redcost, wantredcost), 1e-12);
    for (int p = 0; p < m; ++p) {
        EXPECT_EQ(bed->Xb(p), static_cast<R>(p + 0.25));
        // The column has entries at other positions as well, yet with step 0 their weights must
        // still be the starting 1.
        if (p == r) continue;
        EXPECT_EQ(steep->GetWeights()[p], 1.0L);
        EXPECT_EQ(app->GetWeights()[p], 1.0L);
    }
    EXPECT_LT(RelDiff(steep->GetWeights()[r], ratio), 1e-12);
    // The approximate rule adds 1 to the ratio that the exact selector stores as it is.
    EXPECT_LT(RelDiff(app->GetWeights()[r], 1 + ratio), 1e-12);
    // With step 0 the leaving position is not entered in the list of changed weights either,
    // although its weight has moved.
    EXPECT_EQ(Peer::Changed(*app).size_, 0);
    EXPECT_EQ(bed->simcmd.value_, 0.0);

    // The primal part alone: x_B moves along the column, the objective by the cost of the move.
    std::vector<long double> weights(steep->GetWeights(), steep->GetWeights() + m);
    redcost = 0;
    const long double step = 0.75L;
    steep->UpdateXb(false, d.rho, d.alpha, r, step, piv, static_cast<R>(1e-9), costcons.data(),
                    costvars.data(), redcost);
    EXPECT_LT(RelDiff(redcost, wantredcost), 1e-12);
    // Position r cancels here in the same way as in the reduced cost, so the result equals -step *
    // wantredcost.
    long double wantobj = -step * piv * cost(r);
    for (int k = 0; k < d.alpha.size_; ++k) {
        const int i = d.alpha.items_[k].idx;
        wantobj += cost(i) * step * d.alpha.items_[k].val;
        EXPECT_LT(RelDiff(bed->Xb(i), (i + 0.25L) + step * d.alpha.items_[k].val), 1e-12) << i;
    }
    // The added 1 keeps the tolerance meaningful when the expected objective is close to 0.
    EXPECT_LT(std::fabs(bed->simcmd.value_ - wantobj), 1e-12 * (1 + std::fabs(wantobj)));
    for (int p = 0; p < m; ++p) EXPECT_EQ(steep->GetWeights()[p], weights[p]);
}

// Both ends of each band of candidate counts are checked, so a shifted threshold shows: 499
// candidates still give 51 and 500 give 61.
TEST(RowWeightsReset, PeriodByCandidateCount) {
    const struct {
        int candidates;
        int period;
    } cases[] = {{0, 21},     {99, 21},    {100, 51},   {499, 51},   {500, 61},   {999, 61},  {1000, 101},
                 {1999, 101}, {2000, 151}, {4999, 151}, {5000, 301}, {7999, 301}, {8000, 501}};
    for (const auto& c : cases) EXPECT_EQ(AppSteepEdgeResetPeriod(c.candidates), c.period) << c.candidates;
}

// The approximate update on hand-made columns (no factor needed): the formula, the list of changed
// positions and the periodic return of those weights to 1.
TYPED_TEST(RowWeightsTest, ApproximateUpdateAndReset) {
    typedef TypeParam R;
    // Leaves room for 100 candidates at the front and for positions 110, 111 and 115 outside them.
    const int m = 120;
    std::vector<TestItem> rows(m, Item(TvoBndLo, 0, kInf));
    SelectorBed<R> bed(rows, {}, {});
    const std::vector<double> costs(m, 0.0);
    SparseVector<R, true> rho(&bed.prob.tools, m, 0), alpha(&bed.prob.tools, m, 0);
    // Performs one approximate update with step -1, so a basic value moves by minus its entry. The
    // costs are zero, which leaves the objective out of it.
    auto pivotat = [&](SelectAppSteepesteEdge<R>& sel, std::vector<std::pair<int, double>> entries, int r,
                       long double pivot, long double rownorm2) {
        alpha.size_ = 0;
        for (const auto& e : entries) alpha.AddIdx(e.first, static_cast<R>(e.second));
        R redcost = 0;
        sel.UpdateWeightsAndXb(false, rho, alpha, r, -1.0L, pivot, rownorm2, static_cast<R>(1e-9),
                               costs.data(), costs.data(), redcost);
    };

    {
        auto sel = bed.template Make<SelectAppSteepesteEdge<R>>();
        sel->InitSelector();
        // Not a multiple of 21, the period for so few candidates, so no reset interferes.
        bed.simcmd.iteration_ = 1;
        // R = 16 / 2^2 = 4: a^2 = 0.25 below the weight 1 adds (R - 2) a^2; a^2 = 9 above it gives
        // (R - 1) a^2; the leaving weight becomes 1 + R.
        pivotat(*sel, {{0, 0.5}, {1, 3}, {2, 2}}, 2, 2, 16);
        // With ratio 4 the three weights are 1 + 2 * 0.25 = 1.5, 3 * 9 = 27 and 1 + 4 = 5.
        EXPECT_EQ(sel->GetWeights()[0], 1.5L);
        EXPECT_EQ(sel->GetWeights()[1], 27.0L);
        EXPECT_EQ(sel->GetWeights()[2], 5.0L);
        IntVector& changed = Peer::Changed(*sel);
        ASSERT_EQ(changed.size_, 3);
        EXPECT_EQ(changed.items_[0], 0);
        EXPECT_EQ(changed.items_[2], 2);
        // Listed once however often changed.
        pivotat(*sel, {{1, 1}, {3, 1}}, 3, 1, 1);
        // Position 1 was listed by the first pivot and position 3 is new, hence four entries and
        // not five.
        EXPECT_EQ(changed.size_, 4);
        // The values moved by -a: positions 0 .. 3 lie below their lower bounds now.
        EXPECT_EQ(sel->GetNumberPrimalInf(), 4);
    }

    // The reset at iteration numbers that are multiples of the period of the candidate count.
    const struct {
        int candidates;
        int iteration;
        bool resets;
    } cases[] = {{99, 21, true},  {99, 20, false}, {100, 21, false},
                 {100, 51, true}, {0, 0, true},    {0, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.candidates << " candidates, iteration " << c.iteration);
        // The bed is shared by the cases, so the values are set anew: -1 for the wanted number of
        // candidates and 0, feasible, for the rest.
        for (int p = 0; p < m; ++p) bed.prob.sol->ModifyXb()[p] = p < c.candidates ? -1 : 0;
        auto sel = bed.template Make<SelectAppSteepesteEdge<R>>();
        sel->InitSelector();
        sel->RecalcQueue(static_cast<R>(1e-9));
        ASSERT_EQ(sel->GetNumberPrimalInf(), c.candidates);
        // Iteration 7 is a multiple of neither 21 nor 51, so the first pivot leaves changed
        // weights behind for the second one to reset or keep.
        bed.simcmd.iteration_ = 7;
        // The ratio is 4 and the entry -3 has square 9, above the weight 1, so position 110 gets 3
        // * 9 = 27.
        pivotat(*sel, {{110, -3}, {111, -1}}, 111, 1, 4);  // moves both up, away from their bounds
        ASSERT_GT(sel->GetWeights()[110], 1.0L);
        bed.simcmd.iteration_ = c.iteration;
        // The period has to come from the count before this pivot. Position 115 drops to -1 and
        // becomes a candidate itself; with 99 others that makes 100, whose period 51 would not
        // reset at iteration 21.
        pivotat(*sel, {{115, 1}}, 115, 1, 1);
        EXPECT_EQ(sel->GetWeights()[110] == 1.0L, c.resets);
        IntVector& changed = Peer::Changed(*sel);
        // A reset empties the list before this pivot enters its own position, leaving 115 alone.
        // Without one, 110 and 111 are still in front of it.
        EXPECT_EQ(changed.size_, c.resets ? 1 : 3);
        EXPECT_EQ(changed.items_[changed.size_ - 1], 115);
    }
}

// Whatever the columns, pivots and norms, the approximate weights stay within [1, 1e50].
TYPED_TEST(RowWeightsTest, ApproximateWeightsStayInRange) {
    typedef TypeParam R;
    const int m = 30;
    std::vector<TestItem> rows(m, Item(TvoBndFr, -kInf, kInf));
    SelectorBed<R> bed(rows, {}, {});
    const std::vector<double> costs(m, 0.0);
    auto sel = bed.template Make<SelectAppSteepesteEdge<R>>();
    sel->InitSelector();
    SparseVector<R, true> rho(&bed.prob.tools, m, 0), alpha(&bed.prob.tools, m, 0);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // A random sign and a size between 1e-30 and 1e30. A norm of 1e30 over a squared pivot of
    // 1e-60 would give 1e90, far beyond the upper limit.
    auto magnitude = [&] { return (u(gen) < 0.5 ? -1 : 1) * std::pow(10.0, 60 * u(gen) - 30); };
    for (int it = 0; it < 300; ++it) {
        bed.simcmd.iteration_ = it;
        alpha.size_ = 0;
        const int r = static_cast<int>(u(gen) * m);
        const long double pivot = magnitude();
        // Position r must carry the pivot itself; the others get an entry in about three of ten
        // cases.
        for (int i = 0; i < m; ++i)
            if (i == r)
                alpha.AddIdx(i, static_cast<R>(pivot));
            else if (u(gen) < 0.3)
                alpha.AddIdx(i, static_cast<R>(magnitude()));
        // Every seventh norm is 0, and every fifth step below is 0, so the degenerate branch is
        // covered as well.
        const long double rownorm2 = it % 7 == 0 ? 0.0L : std::fabs(magnitude());
        R redcost = 0;
        sel->UpdateWeightsAndXb(false, rho, alpha, r, it % 5 == 0 ? 0.0L : 1.0L, pivot, rownorm2,
                                static_cast<R>(1e-9), costs.data(), costs.data(), redcost);
        for (int p = 0; p < m; ++p) {
            // A NaN would fail this comparison too, so the range check also shows that the weights
            // remain numbers.
            ASSERT_GE(sel->GetWeights()[p], 1.0L) << it << " " << p;
            ASSERT_LE(sel->GetWeights()[p], 1e50L) << it << " " << p;
        }
    }
}

// The extended stores against the plain long double assignments, to the value bits: start weights
// within the clamping bounds of the exact selector and just outside them, the doubles next to
// both bounds, zero, negative, subnormal, infinite and NaN input, and a range that takes the plain
// loop (lo below the normal doubles).
TEST(ExtendedStores, WidenWithinAndFillMatchPlainStores) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding 1e50L to double may land on either side of it. The expected results below are
    // therefore decided in long double and not by assuming that this value is inside the range.
    const double hi = static_cast<double>(1e50L);
    const double lo = static_cast<double>(1e-4L);
    const std::vector<double> from = {2.5,
                                      1.0 / 3.0,
                                      1e-4,
                                      lo,
                                      std::nextafter(lo, 0.0),
                                      std::nextafter(lo, 1.0),
                                      hi,
                                      std::nextafter(hi, 0.0),
                                      std::nextafter(hi, inf),
                                      1e60,
                                      0.0,
                                      -0.0,
                                      -7.0,
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::min(),
                                      std::numeric_limits<double>::max(),
                                      inf,
                                      -inf,
                                      nan};
    const int n = static_cast<int>(from.size());
    // Besides the selector's own bounds: a range of a single value, a very wide one, one whose
    // lower end is below the normal doubles, and one starting at 0, where the sign of zero
    // matters.
    const struct {
        long double lo;
        long double hi;
    } ranges[] = {{1e-4L, 1e50L}, {1.0L, 1.0L}, {0.1L, 1e300L}, {1e-320L, 1e50L}, {0.0L, 1.0L}};
    // Compares the ten value bytes of the x87 extended format and leaves out the padding, whose
    // content is unspecified. Unlike ==, it tells -0.0 from 0.0.
    auto valueBytes = [](long double v) {
        std::vector<unsigned char> b(10);
        std::memcpy(b.data(), &v, 10);
        return b;
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(static_cast<double>(r.lo));
        std::vector<long double> got(n, 5.0L);
        const bool allWithin = extended::WidenWithin(from.data(), n, r.lo, r.hi, got.data());
        bool wantAllWithin = true;
        for (int i = 0; i < n; ++i) {
            const long double wide = static_cast<long double>(from[i]);
            // This form sends a NaN to the upper limit, since the comparison is false for it. On a
            // tie std::max returns its first argument, so -0.0 with a lower limit of 0 stays -0.0.
            long double want = wide <= r.hi ? wide : r.hi;
            want = std::max(want, r.lo);
            EXPECT_EQ(valueBytes(got[i]), valueBytes(want)) << i << " " << from[i];
            EXPECT_GE(got[i], r.lo) << i;
            EXPECT_LE(got[i], r.hi) << i;
            // Alone, a value is reported within exactly when it was stored as it came.
            const bool within = wide >= r.lo && wide <= r.hi;
            long double one = 5.0L;
            // Each value also goes in with a count of 1, so the result belongs to it alone and not
            // to its neighbours in the array.
            EXPECT_EQ(extended::WidenWithin(&from[i], 1, r.lo, r.hi, &one), within) << i << " " << from[i];
            EXPECT_EQ(valueBytes(one), valueBytes(want)) << i;
            wantAllWithin = wantAllWithin && within;
        }
        EXPECT_EQ(allWithin, wantAllWithin);
        // The values within the range on their own: all of them reported within.
        std::vector<double> inside;
        // No input equals 1, so for the range from 1 to 1 this list stays empty, and a count of 0
        // must be reported as all within.
        for (const double d : from)
            if (static_cast<long double>(d) >= r.lo && static_cast<long double>(d) <= r.hi)
                inside.push_back(d);
        std::vector<long double> kept(inside.size());
        EXPECT_TRUE(
            extended::WidenWithin(inside.data(), static_cast<int>(inside.size()), r.lo, r.hi, kept.data()));
    }
    for (const long double v : {1.0L, 0.0L, -2.5L, 1e-4L, 1e50L}) {
        std::vector<long double> got(5, 3.0L);
        // Fills four of the five elements; the last one keeps its 3 and would reveal a write past
        // the count.
        extended::Fill(got.data(), 4, v);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(valueBytes(got[i]), valueBytes(v)) << i;
        EXPECT_EQ(got[4], 3.0L);  // past the count, untouched
        // Zero writes the single element it is given, and the result must be the positive zero.
        extended::Zero(got.data() + 1);
        EXPECT_EQ(valueBytes(got[1]), valueBytes(0.0L));
        EXPECT_FALSE(std::signbit(got[1]));
    }
}

}  // namespace
}  // namespace tvo

// Row choice of both selectors: scan limits, iterator choice, the draws of a call, the ranking of
// perturbed merits, the remembered row and the steepest-edge threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "rowselectortestsupport.h"
#include "simplex/dual/dualrowchoice.h"
#include "simplex/dual/rowselectorcommon.h"

namespace tvo {
namespace {

using namespace rowselecttest;

constexpr double kInf = 1e30;

TEST(RowChoiceLimits, ScanLimitsByDensityAndLength) {
    const struct {
        double density;
        int n;
        int steep;  // -1: no scan
        int app;
    } cases[] = {
        {0.5, 50000, -1, 5000},    {1, 50000, -1, 8333},       {2.9, 50000, -1, 8333},
        {3, 50000, 2500, 8333},    {5, 50000, 2500, 8333},     {9.99, 50000, 2500, 8333},
        {10, 50000, 6250, 8333},   {10.01, 50000, 6256, 6256}, {12, 50000, 7500, 7500},
        {40, 50000, 25000, 25000}, {100, 50000, 50001, 50001}, {5, 3000, 500, 4000},
        {10.5, 3000, 500, 4000},   {0.5, 3000, -1, 2000},      {10, 3000, 2000, 4000},
        {80, 3000, 3000, 4000},    {81, 3000, 3001, 3001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "density " << c.density << ", n " << c.n);
        EXPECT_EQ(SteepEdgeScans(c.density), c.steep >= 0);
        if (c.steep >= 0) {
            EXPECT_EQ(SteepEdgeScanLimit(c.density, c.n), c.steep);
        }
        EXPECT_EQ(AppSteepEdgeScanLimit(c.density, c.n), c.app);
    }
    // The approximate scan stops after the (L + 2)-th entry at the earliest: 2001 entries are
    // always scanned whole.
    for (double density : {-1.0, 0.0, 0.99, 1.0, 10.0, 10.5, 13.0, 79.0, 1e9})
        EXPECT_GE(AppSteepEdgeScanLimit(density, 2001) + 2, 2001) << density;
}

TEST(RowChoiceLimits, IteratorChunksByListLength) {
    const struct {
        int n;
        int chunks;
    } cases[] = {{0, 0},    {9, 0},    {10, 4},   {99, 4},     {100, 10},
                 {499, 10}, {500, 50}, {999, 50}, {1000, 200}, {50000, 200}};
    for (const auto& c : cases) EXPECT_EQ(RowScanChunks(c.n), c.chunks) << c.n;
}

std::vector<TestItem> FreeItems(int count) {
    return std::vector<TestItem>(count, Item(TvoBndFr, -kInf, kInf));
}

// m dense columns with a strong diagonal.
std::vector<TestCol> DenseColumns(int m) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<TestCol> a(m);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) a[j].push_back({i, u(gen) + (i == j ? 3.0 : 0.0)});
    return a;
}

// A selector over m free rows whose candidate list (and heap) is filled directly. Its factor is
// never factorized (density below 1), or, with densefactor, holds a dense square basis of m
// structural columns (density well above 3).
template <class S>
struct ChoiceBed {
    typedef typename SelectorTraits<S>::Real R;

    explicit ChoiceBed(int m, bool densefactor = false)
        : bed(FreeItems(m), densefactor ? FreeItems(m) : std::vector<TestItem>(),
              densefactor ? DenseColumns(m) : std::vector<TestCol>()) {
        if (densefactor) {
            int* head = bed.prob.sol->ModifyBasisHead();
            for (int p = 0; p < m; ++p) head[p] = m + p;
            bed.prob.lu->SetDim(m);
            bed.prob.lu->ResetParams();
            EXPECT_EQ(bed.prob.lu->Factorize(head, false), 0);
        }
        sel = bed.template Make<S>();
        sel->InitSelector();
    }
    ~ChoiceBed() { sel.reset(); }

    // Replaces the candidates: merit[k] for position k, in position order.
    void Fill(const std::vector<R>& merits) {
        auto& list = Peer::Candidates(*sel);
        while (list.size_ > 0) Remove(list.items_[0].idx);
        for (int p = 0; p < static_cast<int>(merits.size()); ++p) Add(p, merits[p]);
    }
    void Add(int p, R merit) {
        Peer::Candidates(*sel).ChangeIdx(p, merit);
        if constexpr (SelectorTraits<S>::kSteep) Peer::Heap(*sel).Update(p, merit);
    }
    void Remove(int p) {
        Peer::Candidates(*sel).RemoveIdx(p);
        if constexpr (SelectorTraits<S>::kSteep) Peer::Heap(*sel).Remove(p);
    }
    Tools& tools() { return bed.prob.tools; }

    SelectorBed<R> bed;
    std::unique_ptr<S> sel;
};

template <class S>
class RowChoiceTest : public ::testing::Test {};
TYPED_TEST_SUITE(RowChoiceTest, AllSelectors);

TYPED_TEST(RowChoiceTest, EmptyListGivesMinusOneAfterOneDraw) {
    ChoiceBed<TypeParam> b(5);
    Peer::LastSelected(*b.sel) = 2;
    int row = 0;
    EXPECT_EQ(DrawsOf(b.tools(), [&] { row = b.sel->SelectRow(); }), 1);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(Peer::LastSelected(*b.sel), -1);
}

template <class S>
double DensityOf(ChoiceBed<S>& b) {
    return rowselect::FactorDensity(*b.bed.prob.lu, b.bed.m);
}

// ---- Approximate selector ----

template <class R>
class AppChoiceTest : public ::testing::Test {};
TYPED_TEST_SUITE(AppChoiceTest, SelectorPrecisions);

TYPED_TEST(AppChoiceTest, DrawsFollowTheIteratorAndTheScanLimit) {
    typedef TypeParam R;
    ChoiceBed<SelectAppSteepesteEdge<R>> b(3000);
    ASSERT_LT(DensityOf(b), 1);
    // u0, the shuffle (two per chunk) and one per examined entry; 3000 entries stop after 2002.
    const struct {
        int n;
        int draws;
    } cases[] = {{1, 2},     {9, 10},      {10, 19},     {99, 108},   {100, 121},
                 {500, 601}, {1000, 1401}, {2001, 2402}, {3000, 2403}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        b.Fill(std::vector<R>(c.n, R(1)));
        Peer::LastSelected(*b.sel) = -1;
        EXPECT_EQ(DrawsOf(b.tools(), [&] { b.sel->SelectRow(); }), c.draws);
    }
}

TYPED_TEST(AppChoiceTest, LargerMeritsWinBeyondThePerturbation) {
    typedef TypeParam R;
    ChoiceBed<SelectAppSteepesteEdge<R>> b(2001);
    std::set<int> closewinners;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        b.tools().SetSeed(seed);
        Peer::LastSelected(*b.sel) = -1;
        b.Fill({R(1), static_cast<R>(1.06)});
        EXPECT_EQ(b.sel->SelectRow(), 1);
        Peer::LastSelected(*b.sel) = -1;
        b.Fill({R(1), static_cast<R>(1.02)});
        closewinners.insert(b.sel->SelectRow());
    }
    EXPECT_EQ(closewinners, (std::set<int>{0, 1}));

    // A list of 2001 entries is scanned whole: the one large merit is found wherever it stands.
    std::vector<R> merits(2001, R(1));
    for (int at : {0, 777, 2000}) {
        merits.assign(2001, R(1));
        merits[at] = 2;
        b.Fill(merits);
        for (unsigned seed = 1; seed <= 5; ++seed) {
            b.tools().SetSeed(seed);
            Peer::LastSelected(*b.sel) = -1;
            EXPECT_EQ(b.sel->SelectRow(), at);
        }
    }
}

TYPED_TEST(AppChoiceTest, NonPositiveMeritsAreNeverChosen) {
    typedef TypeParam R;
    ChoiceBed<SelectAppSteepesteEdge<R>> b(20);
    const R nan = std::numeric_limits<R>::quiet_NaN();
    for (int n : {3, 15}) {
        std::vector<R> merits;
        for (int k = 0; k < n; ++k) merits.push_back(k % 3 == 0 ? R(0) : k % 3 == 1 ? R(-1) : nan);
        b.Fill(merits);
        Peer::LastSelected(*b.sel) = -1;
        EXPECT_EQ(b.sel->SelectRow(), -1);
        EXPECT_EQ(Peer::LastSelected(*b.sel), -1);
        merits[n - 1] = static_cast<R>(1e-300);
        b.Fill(merits);
        EXPECT_EQ(b.sel->SelectRow(), n - 1);
    }
}

TYPED_TEST(AppChoiceTest, RememberedRowCompetesWithTheDualTolerance) {
    typedef TypeParam R;
    ChoiceBed<SelectAppSteepesteEdge<R>> b(20);
    const double toldual = Peer::TolDual(*b.sel);
    ASSERT_GT(toldual, 0);
    // Alone, the remembered row is returned again.
    b.Fill({R(5)});
    EXPECT_EQ(b.sel->SelectRow(), 0);
    EXPECT_EQ(b.sel->SelectRow(), 0);
    // Beside a row worth 1.06 times the tolerance, its own large merit does not count.
    for (unsigned seed = 1; seed <= 50; ++seed) {
        b.tools().SetSeed(seed);
        b.Fill({R(5), static_cast<R>(1.06 * toldual)});
        Peer::LastSelected(*b.sel) = 0;
        EXPECT_EQ(b.sel->SelectRow(), 1);
        EXPECT_EQ(Peer::LastSelected(*b.sel), 1);
    }
}

// ---- Both selectors ----

TYPED_TEST(RowChoiceTest, SameSeedSameRows) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    ChoiceBed<TypeParam> b(30, true);
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0.9, 1.0);
    std::vector<R> merits(30);
    for (R& v : merits) v = static_cast<R>(u(gen));
    b.Fill(merits);
    auto run = [&] {
        b.tools().SetSeed(99);
        Peer::LastSelected(*b.sel) = -1;
        std::vector<int> rows;
        for (int k = 0; k < 30; ++k) rows.push_back(b.sel->SelectRow());
        return rows;
    };
    const std::vector<int> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1u);
}

// ---- Steepest-edge selector ----

template <class R>
class SteepChoiceTest : public ::testing::Test {};
TYPED_TEST_SUITE(SteepChoiceTest, SelectorPrecisions);

// A sparse factor: the heap's top, the remembered row unchanged, and no draws past the shuffle.
TYPED_TEST(SteepChoiceTest, SparseFactorReturnsTheTopWithoutScan) {
    typedef TypeParam R;
    ChoiceBed<SelectSteepesteEdge<R>> b(40);
    ASSERT_FALSE(SteepEdgeScans(DensityOf(b)));
    std::vector<R> merits(20);
    for (int k = 0; k < 20; ++k) merits[k] = static_cast<R>(1 + (k * 7) % 20);
    b.Fill(merits);  // the top, 20, at position 17
    Peer::LastSelected(*b.sel) = 4;
    int row = -2;
    EXPECT_EQ(DrawsOf(b.tools(), [&] { row = b.sel->SelectRow(); }), 1 + 2 * 4);
    EXPECT_EQ(row, 17);
    EXPECT_EQ(Peer::LastSelected(*b.sel), 4);
}

TYPED_TEST(SteepChoiceTest, ScanReturnsTheTopOrARowCloseToIt) {
    typedef TypeParam R;
    auto b =
        std::unique_ptr<ChoiceBed<SelectSteepesteEdge<R>>>(new ChoiceBed<SelectSteepesteEdge<R>>(30, true));
    ASSERT_TRUE(SteepEdgeScans(DensityOf(*b)));

    // Nothing else comes near the top, which is the remembered row: the scan runs to the end with
    // one draw per entry, and the top is chosen again.
    std::vector<R> merits(25, R(1));
    merits[12] = 100;
    b->Fill(merits);
    int row = -2;
    EXPECT_EQ(DrawsOf(b->tools(),
                      [&] {
                          Peer::LastSelected(*b->sel) = 12;
                          row = b->sel->SelectRow();
                      }),
              1 + 2 * 4 + 2 + 25);
    EXPECT_EQ(row, 12);
    Peer::LastSelected(*b->sel) = -1;
    EXPECT_EQ(b->sel->SelectRow(), 12);
    EXPECT_EQ(Peer::LastSelected(*b->sel), 12);

    // Random lists: the result is the top or a row worth more than 0.95 / 1.02 of it.
    std::mt19937 gen(21);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::set<int> nottop;
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + static_cast<int>(u(gen) * 29);
        std::vector<R> list(n);
        for (R& v : list) v = static_cast<R>(0.9 + 0.1 * u(gen));
        b->Fill(list);
        Peer::LastSelected(*b->sel) = -1;
        int top;
        long double key;
        Peer::Heap(*b->sel).Top(top, key);
        const int chosen = b->sel->SelectRow();
        ASSERT_GE(chosen, 0);
        EXPECT_EQ(Peer::LastSelected(*b->sel), chosen);
        if (chosen != top) {
            nottop.insert(chosen);
            EXPECT_GT(static_cast<long double>(list[chosen]), key * 0.95L / 1.02L * (1 - 1e-12L));
        }
    }
    EXPECT_FALSE(nottop.empty());  // near-equal rows are chosen at random
}

}  // namespace
}  // namespace tvo

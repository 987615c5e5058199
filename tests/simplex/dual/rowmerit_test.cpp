// Merits of candidate rows in both selectors: the power bands, the randomised bonuses, removal,
// and the number of generator draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "rowselectortestsupport.h"
#include "simplex/dual/rowselectorcommon.h"

namespace tvo {
namespace {

using namespace rowselecttest;

constexpr double kInf = 1e30;
constexpr int kRows = 1001;  // room for a column of 1001 entries

// Structural columns of the merit problem.
enum MeritCol { kContSingle, kContLong, kBin, kInt, kFixed, kContUp, kSemiUp, kFree, kNumCols };

// Rows 0 (Lo), 1 (Fx), 2 (Ra), the others free; columns as named above, each with one entry in
// row 3 except the long one, which has an entry in every row.
template <class R>
std::unique_ptr<SelectorBed<R>> MeritBed() {
    std::vector<TestItem> rows(kRows, Item(TvoBndFr, -kInf, kInf));
    rows[0] = Item(TvoBndLo, 0, kInf);
    rows[1] = Item(TvoBndFx, 0, 0);
    rows[2] = Item(TvoBndRa, 0, 10);
    std::vector<TestItem> cols(kNumCols);
    cols[kContSingle] = Item(TvoBndLo, 0, kInf);
    cols[kContLong] = Item(TvoBndLo, 0, kInf);
    cols[kBin] = Item(TvoBndUp, -kInf, 1, 0, TvoVarTypeBin);
    cols[kInt] = Item(TvoBndUp, -kInf, 1, 0, TvoVarTypeInt);
    cols[kFixed] = Item(TvoBndFx, 0, 0);
    cols[kContUp] = Item(TvoBndUp, -kInf, 1);
    cols[kSemiUp] = Item(TvoBndUp, -kInf, 1, 0, TvoVarTypeSemiCont);
    cols[kFree] = Item(TvoBndFr, -kInf, kInf);
    std::vector<TestCol> a(kNumCols, TestCol{{3, 1.0}});
    a[kContLong].clear();
    for (int i = 0; i < kRows; ++i) a[kContLong].push_back({i, 1.0});
    return std::unique_ptr<SelectorBed<R>>(new SelectorBed<R>(rows, cols, a));
}

template <class S>
class RowMeritTest : public ::testing::Test {};
TYPED_TEST_SUITE(RowMeritTest, AllSelectors);

// Merit of position p in the candidate list; NaN when p is no candidate.
template <class S>
long double ListedMerit(S& sel, int p) {
    auto& c = Peer::Candidates(sel);
    return c.InVec(p) >= 0 ? static_cast<long double>(c.Get(p))
                           : std::numeric_limits<long double>::quiet_NaN();
}

TYPED_TEST(RowMeritTest, BandsAndBonusesOfTheMerit) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    const bool steep = SelectorTraits<TypeParam>::kSteep;
    auto bed = MeritBed<R>();
    auto sel = bed->template Make<TypeParam>();
    sel->InitSelector();

    const int m = kRows;
    const double tb = 0.0009765625;  // a tolerance whose multiples 100 and 1000 are exact
    const double justbelow = 100 * tb - std::ldexp(1.0, -30);
    struct Case {
        const char* what;
        int basic;
        double x;
        double tol;
        long double weight;
        long double base;
        double steeplo, steephi;  // factor range merit / base, [lo, hi); lo == hi: exactly lo
        double applo, apphi;
    };
    const Case cases[] = {
        {"square band, weight 4", 0, -2e-5, 1e-7, 4, 2e-10L, 1, 1, 1, 1},
        {"cube band, weight 4", 0, -2e-5, 1e-6, 4, 4e-15L, 1, 1, 1, 1},
        {"100 tol is the square", 0, -100 * tb, tb, 1, (100 * tb) * (100 * tb), 1, 1, 1, 1},
        {"1000 tol is the first power", 0, -1000 * tb, tb, 1, 1000 * tb, 1, 1, 1, 1},
        {"just below 100 tol is the cube", 0, -justbelow, tb, 1,
         static_cast<long double>(justbelow) * justbelow * justbelow, 1, 1, 1, 1},
        {"fixed slack", 1, -0.5, 1e-6, 1, 0.5L, 1.02, 1.1, 1.01, 1.09},
        {"ranged slack", 2, 11, 1e-6, 1, 1, 1.01, 1.05, 1.005, 1.045},
        {"short column", m + kContSingle, -0.5, 1e-6, 1, 0.5L, 1, 1, 1, 1},
        {"column of 1001 entries", m + kContLong, -0.5, 1e-6, 1, 0.5L, 1.4, 3, 1.2, 2.8},
        {"binary half way", m + kBin, 1.5, 1e-6, 1, 0.5L, 4, 4, 4, 4},
        {"binary a quarter off", m + kBin, 1.25, 1e-6, 1, 0.25L, 3.6, 3.6, 3.6, 3.6},
        {"binary a whole unit off", m + kBin, 2, 1e-6, 1, 1, 1, 1, 1, 1},
        {"integer half way", m + kInt, 1.5, 1e-6, 1, 0.5L, 2.4, 2.4, 2.4, 2.4},
        {"continuous half way", m + kContUp, 1.5, 1e-6, 1, 0.5L, 1, 1, 1, 1},
        {"semi-continuous half way", m + kSemiUp, 1.5, 1e-6, 1, 0.5L, 1, 1, 1, 1},
        {"fixed structural", m + kFixed, 0.5, 1e-6, 1, 0.5L, 1.4, 3, 1.01, 1.09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bed->SetBasic(0, c.basic, static_cast<R>(c.x));
        Peer::Weights(*sel)[0] = c.weight;
        const double lo = steep ? c.steeplo : c.applo;
        const double hi = steep ? c.steephi : c.apphi;
        for (int draw = 0; draw < 40; ++draw) {
            sel->UpdateXbI(0, static_cast<R>(c.tol));
            const long double merit = ListedMerit(*sel, 0);
            ASSERT_FALSE(std::isnan(merit));
            const long double factor = merit / c.base;
            if (lo == hi) {
                EXPECT_LT(RelDiff(factor, lo), 1e-12) << "factor " << static_cast<double>(factor);
            } else {
                EXPECT_GE(factor, lo * (1 - 1e-14));
                EXPECT_LT(factor, hi);
            }
            EXPECT_EQ(sel->GetNumberPrimalInf(), 1);
        }
        if constexpr (SelectorTraits<TypeParam>::kSteep) {
            int top;
            long double key;
            Peer::Heap(*sel).Top(top, key);
            EXPECT_EQ(top, 0);
            EXPECT_EQ(static_cast<R>(key), Peer::Candidates(*sel).Get(0));
        }
    }
}

TYPED_TEST(RowMeritTest, BranchWeightAboveTheLargestAtConstructionRaisesTheBonus) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    auto bed = MeritBed<R>();
    bed->prob.varsdata->GetBranchWeightsRW()[kInt] = 3;  // the largest when the selector is built
    auto sel = bed->template Make<TypeParam>();
    sel->InitSelector();
    bed->SetBasic(0, kRows + kBin, 1.5);
    sel->UpdateXbI(0, 1e-6);
    EXPECT_LT(RelDiff(ListedMerit(*sel, 0), 0.5L * 4), 1e-12);  // g = 2 below the largest
    bed->prob.varsdata->GetBranchWeightsRW()[kBin] = 6;
    sel->UpdateXbI(0, 1e-6);
    EXPECT_LT(RelDiff(ListedMerit(*sel, 0), 0.5L * (1 + 1.5 * 3)), 1e-12);  // g = 6 / 3 + 1
}

TYPED_TEST(RowMeritTest, RemovalsAndDrawsPerUpdate) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    auto bed = MeritBed<R>();
    auto sel = bed->template Make<TypeParam>();
    sel->InitSelector();
    Tools& tools = bed->prob.tools;
    const R tol = static_cast<R>(1e-6);

    EXPECT_EQ(sel->GetNumberPrimalInf(), 0);
    bed->SetBasic(0, 0, -1);                                // below its lower bound
    bed->SetBasic(1, 1, -1);                                // fixed, below
    bed->SetBasic(2, 2, 20);                                // above its upper bound
    bed->SetBasic(3, kRows + kFree, static_cast<R>(1e20));  // free: never a candidate
    EXPECT_EQ(DrawsOf(tools, [&] { sel->RecalcQueue(tol); }), 3);
    ASSERT_EQ(sel->GetNumberPrimalInf(), 3);
    auto& list = Peer::Candidates(*sel);
    EXPECT_EQ(list.items_[0].idx, 0);
    EXPECT_EQ(list.items_[1].idx, 1);
    EXPECT_EQ(list.items_[2].idx, 2);
    EXPECT_EQ(DrawsOf(tools, [&] { sel->UpdateXbI(2, tol); }), 1);

    // Exactly the tolerance is not beyond it: removed without a draw, the last entry moves in.
    bed->SetBasic(1, 1, -tol);
    EXPECT_EQ(DrawsOf(tools, [&] { sel->UpdateXbI(1, tol); }), 0);
    ASSERT_EQ(sel->GetNumberPrimalInf(), 2);
    EXPECT_EQ(list.items_[1].idx, 2);
    EXPECT_LT(list.InVec(1), 0);

    // A basic value that is not a number is no candidate either.
    bed->SetBasic(0, 0, std::numeric_limits<R>::quiet_NaN());
    EXPECT_EQ(DrawsOf(tools, [&] { sel->UpdateXbI(0, tol); }), 0);
    ASSERT_EQ(sel->GetNumberPrimalInf(), 1);
    EXPECT_EQ(list.items_[0].idx, 2);
    EXPECT_EQ(DrawsOf(tools, [&] { sel->UpdateXb(1, true, std::numeric_limits<R>::quiet_NaN(), tol); }), 0);
    if constexpr (SelectorTraits<TypeParam>::kSteep) {
        EXPECT_EQ(Peer::Heap(*sel).Size(), 1);
    }

    // A feasible basis empties the list.
    bed->SetBasic(0, 0, 0);
    bed->SetBasic(2, 2, 5);
    sel->RecalcQueue(tol);
    EXPECT_EQ(sel->GetNumberPrimalInf(), 0);
    if constexpr (SelectorTraits<TypeParam>::kSteep) {
        EXPECT_EQ(Peer::Heap(*sel).Size(), 0);
    }
}

TYPED_TEST(RowMeritTest, NewBoundsReachTheCandidatesOnlyWhenRecalculated) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    auto bed = MeritBed<R>();
    auto sel = bed->template Make<TypeParam>();
    sel->InitSelector();
    bed->SetBasic(0, 0, -1);
    sel->RecalcQueue(1e-6);
    const long double before = ListedMerit(*sel, 0);

    // The same tables with row 0 free: swapped without recalculation the stale merit stays.
    std::vector<TestItem> rows(kRows, Item(TvoBndFr, -kInf, kInf));
    std::vector<TestItem> cols(kNumCols, Item(TvoBndFr, -kInf, kInf));
    RowColData freecons(bed->prob.tools, MemStatRowColData), freevars(bed->prob.tools, MemStatRowColData);
    SimProblem<R>::Fill(freecons, rows);
    SimProblem<R>::Fill(freevars, cols);
    FakeRowColData consview(freecons, 0), varsview(freevars, 1);
    sel->ChangeBoundSet(consview, varsview, false, 1e-6);
    EXPECT_EQ(ListedMerit(*sel, 0), before);
    sel->ChangeBoundSet(consview, varsview, true, 1e-6);
    EXPECT_EQ(sel->GetNumberPrimalInf(), 0);
}

TEST(RowMeritTables, ColumnLengthAndIntegralityStrengths) {
    const struct {
        int entries;
        double k;
    } columns[] = {{0, 0},      {1, 0},      {2, 0.1},    {3, 0.15},  {7, 0.35},  {8, 0.36},
                   {10, 0.36},  {11, 0.4},   {20, 0.4},   {21, 0.45}, {50, 0.45}, {51, 0.5},
                   {100, 0.5},  {101, 0.55}, {200, 0.55}, {201, 0.6}, {400, 0.6}, {401, 0.65},
                   {600, 0.65}, {601, 0.7},  {1000, 0.7}, {1001, 2}};
    for (const auto& c : columns) EXPECT_EQ(rowselect::ColumnLengthStrength(c.entries), c.k) << c.entries;

    const double tol = 1e-7;
    const struct {
        double d;
        double bin;
        double integer;
    } distances[] = {{0.5, 1.5, 0.7}, {0.3, 1.3, 0.6}, {0.2, 1.2, 0.5}, {0.1, 1.1, 0.4},
                     {0.05, 1, 0.3},  {2e-7, 1, 0.3},  {1e-7, 0, 0},    {0, 0, 0}};
    for (const auto& c : distances) {
        EXPECT_EQ(rowselect::IntegralityStrength(TvoVarTypeBin, c.d, tol), c.bin) << c.d;
        EXPECT_EQ(rowselect::IntegralityStrength(TvoVarTypeInt, c.d, tol), c.integer) << c.d;
        EXPECT_EQ(rowselect::IntegralityStrength(TvoVarTypeSemiInt, c.d, tol), c.integer) << c.d;
    }
}

// The infeasibility of a basic value against its key's bounds, in both precisions: each side
// only where the key has it (the other array's entry is arbitrary and never counts), the larger
// side when both are beyond, 0 within the bounds, for a free item and for a value that is not a
// number, and below false only above an upper bound.
template <class R>
class ValueInfeasibilityTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> BothReals;
TYPED_TEST_SUITE(ValueInfeasibilityTest, BothReals);

TYPED_TEST(ValueInfeasibilityTest, SidesTakenOnlyWhereTheKeyHasThem) {
    typedef TypeParam R;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        char key;
        double lo;
        double up;
        double x;
        double infeas;
        bool below;
    } cases[] = {
        {TvoBndLo, 1, 1e30, 0.5, 0.5, true},    {TvoBndLo, 1, 1e30, 2, 0, true},
        {TvoBndLo, -1, -5, 0, 0, true},         {TvoBndLo, 1, -5, 0, 1, true},
        {TvoBndUp, -1e30, 1, 3, 2, false},      {TvoBndUp, -1e30, 1, 0, 0, true},
        {TvoBndUp, 5, 1, 0, 0, true},           {TvoBndUp, 5, 1, 1.25, 0.25, false},
        {TvoBndRa, 0, 10, -2, 2, true},         {TvoBndRa, 0, 10, 12, 2, false},
        {TvoBndRa, 0, 10, 5, 0, true},          {TvoBndRa, 0, 10, 0, 0, true},
        {TvoBndRa, 0, 10, 10, 0, true},         {TvoBndRa, -inf, inf, 1, 0, true},
        {TvoBndRa, 3, 1, 2, 1, false},          {TvoBndFx, 3, 3, 3, 0, true},
        {TvoBndFx, 3, 3, 4, 1, false},          {TvoBndFx, 3, 3, 2.5, 0.5, true},
        {TvoBndFr, -1e30, 1e30, 5e30, 0, true}, {TvoBndFr, 10, -10, 0, 0, true},
        {TvoBndRa, 0, 1, nan, 0, true},         {TvoBndLo, inf, inf, inf, 0, true},
        {TvoBndUp, -inf, inf, inf, 0, true},    {TvoBndLo, -0.0, 1, 0.0, 0, true},
    };
    for (const auto& c : cases) {
        const char keys[1] = {c.key};
        const double los[1] = {c.lo};
        const double ups[1] = {c.up};
        const rowselect::BoundArrays view{keys, los, ups};
        bool below = !c.below;
        const R infeas = rowselect::ValueInfeasibility(static_cast<R>(c.x), view, 0, below);
        EXPECT_NEAR(static_cast<double>(infeas), c.infeas, 1e-12)
            << "key " << static_cast<int>(c.key) << " x " << c.x;
        EXPECT_EQ(below, c.below) << "key " << static_cast<int>(c.key) << " x " << c.x;
    }
}

}  // namespace
}  // namespace tvo

// What PseudoCost, Inference and BranchLog share: merge targets, the cost of resets and merges,
// memory, the refusals of construction and maps, and the locked wrappers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "branchselect/branchlog.h"
#include "memmanager/memman.h"
#include "mip/indexstatstestpeer.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "mip/smoothedfigures.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// The same few calls on each class: one observation of an index on a side, a merge, and every
// reading of an object flattened into one list of numbers.
struct PseudoCostKind {
    typedef PseudoCost Stats;
    static constexpr int kArrays = 14;  // allocations
    static constexpr int kEntriesPerIndex = 14;
    static void Observe(Stats& s, int side, int idx, double value, double weight = 1) {
        if (side == StatsDown)
            s.UpdatePseudoCostDownI(idx, value, value / 4, idx, idx % 2 == 0, weight);
        else
            s.UpdatePseudoCostUpI(idx, value, value / 4, idx, idx % 2 == 0, weight);
    }
    static void Merge(Stats& to, Stats& from, const int* map) { to.UpdatePseudoCostIdx(from, map); }
    static void Merge(Stats& to, Stats& from, const std::vector<int>& map) {
        to.UpdatePseudoCostIdx(from, map);
    }
    static std::vector<double> Readings(const Stats& s) {
        std::vector<double> out;
        for (int i = 0; i < s.GetSize(); ++i) {
            long long c[2], st[2], t[2];
            double g[2], ch[2];
            s.GetPseudoCostDownI(i, &c[0], &st[0], &g[0], &ch[0], &t[0]);
            s.GetPseudoCostUpIdx(1, &i, &c[1], &st[1], &g[1], &ch[1], &t[1], 1);
            out.insert(out.end(),
                       {double(c[0]), double(st[0]), g[0], ch[0], double(t[0]), double(c[1]), double(st[1]),
                        g[1], ch[1], double(t[1]), s.GetPeakPseudoCostUpI(i), s.GetSmoothPseudoCostDownI(i)});
        }
        out.insert(out.end(), {s.GetAvgPseudoCostDown(), s.GetAvgNumStrongUp(), s.GetAvgFracChangeDown()});
        return out;
    }
    // What the dive scores read of every index on both sides: one index at a time, or through the
    // list readers of both sides, held at once. The class reads no minimum count.
    static std::vector<double> IndexScoreFigures(const Stats& s, int) {
        std::vector<double> out;
        for (int i = 0; i < s.GetSize(); ++i) {
            long long c, st, t;
            double g[2], ch[2];
            s.GetPseudoCostDownI(i, &c, &st, &g[0], &ch[0], &t);
            s.GetPseudoCostUpI(i, &c, &st, &g[1], &ch[1], &t);
            out.insert(out.end(), {g[0], ch[0], g[1], ch[1]});
        }
        return out;
    }
    static std::vector<double> ListScoreFigures(const Stats& s, int) {
        std::vector<double> out;
        const PseudoCost::MeanReader down = s.Means(StatsDown);
        const PseudoCost::MeanReader up = s.Means(StatsUp);
        for (int i = 0; i < s.GetSize(); ++i) {
            double g[2], ch[2];
            down.Read(i, g[0], ch[0]);
            up.Read(i, g[1], ch[1]);
            out.insert(out.end(), {g[0], ch[0], g[1], ch[1]});
        }
        return out;
    }
};

struct InferenceKind {
    typedef Inference Stats;
    static constexpr int kArrays = 4;  // per side the counts and one block of four figures per index
    static constexpr int kEntriesPerIndex = 10;
    static void ObserveN(Stats& s, int side, int idx, int n, double weight) {
        if (side == StatsDown)
            s.UpdateInferenceDownI(idx, n, 3, 1, 1, 0, weight);
        else
            s.UpdateInferenceUpI(idx, n, 3, 1, 1, 0, weight);
    }
    static void Observe(Stats& s, int side, int idx, double value, double weight = 1) {
        const int v = static_cast<int>(value);
        if (side == StatsDown)
            s.UpdateInferenceDownI(idx, 1, v, v / 2, 1, 0, weight);
        else
            s.UpdateInferenceUpI(idx, 1, v, v / 2, 1, 0, weight);
    }
    static void Merge(Stats& to, Stats& from, const int* map) { to.UpdateInferenceIdx(from, map); }
    static void Merge(Stats& to, Stats& from, const std::vector<int>& map) {
        to.UpdateInferenceIdx(from, map);
    }
    static std::vector<double> Readings(const Stats& s) {
        std::vector<double> out;
        AppendAllFigures(s, &Stats::GetInferenceDownI, &Stats::GetInferenceUpI, &Stats::GetAvgInferenceDown,
                         &Stats::GetAvgInferenceUp, 2, out);
        return out;
    }
    static std::vector<double> IndexScoreFigures(const Stats& s, int minCount) {
        return IndexFigures(s, &Stats::GetInferenceDownI, &Stats::GetInferenceUpI, minCount);
    }
    static std::vector<double> ListScoreFigures(const Stats& s, int minCount) {
        return ListFigures(s.GetSize(), s.Figures(StatsDown, minCount), s.Figures(StatsUp, minCount));
    }
};

struct BranchLogKind {
    typedef BranchLog Stats;
    static constexpr int kArrays = 4;  // per side the counts and one block of four figures per index
    static constexpr int kEntriesPerIndex = 10;
    static void ObserveN(Stats& s, int side, int idx, int n, double weight) {
        if (side == StatsDown)
            s.UpdateBranchLogDownIST(idx, n, 1, 0, 1, 90, weight);
        else
            s.UpdateBranchLogUpIST(idx, n, 1, 0, 1, 90, weight);
    }
    static void Observe(Stats& s, int side, int idx, double value, double weight = 1) {
        const int v = static_cast<int>(value);
        if (side == StatsDown)
            s.UpdateBranchLogDownI(idx, 1, 0, v % 2, 1, v * 10, weight);
        else
            s.UpdateBranchLogUpI(idx, 1, 0, v % 2, 1, v * 10, weight);
    }
    static void Merge(Stats& to, Stats& from, const int* map) { to.UpdateBranchLogIdx(from, map); }
    static void Merge(Stats& to, Stats& from, const std::vector<int>& map) {
        to.UpdateBranchLogIdx(from, map);
    }
    static std::vector<double> Readings(const Stats& s) {
        std::vector<double> out;
        AppendAllFigures(s, &Stats::GetBranchLogDownI, &Stats::GetBranchLogUpI, &Stats::GetAvgBranchLogDown,
                         &Stats::GetAvgBranchLogUp, 1, out);
        return out;
    }
    static std::vector<double> IndexScoreFigures(const Stats& s, int minCount) {
        return IndexFigures(s, &Stats::GetBranchLogDownI, &Stats::GetBranchLogUpI, minCount);
    }
    static std::vector<double> ListScoreFigures(const Stats& s, int) {
        return ListFigures(s.GetSize(), s.Figures(StatsDown), s.Figures(StatsUp));
    }
};

template <class Kind>
class IndexStatsTest : public ::testing::Test {
protected:
    typedef typename Kind::Stats Stats;
    Tools tools_{nullptr};
};

typedef ::testing::Types<PseudoCostKind, InferenceKind, BranchLogKind> StatsKinds;
TYPED_TEST_SUITE(IndexStatsTest, StatsKinds);

// Without a map, constraints keep their numbers and variables move by the difference of the
// constraint counts; targets this object lacks are skipped.
TYPED_TEST(IndexStatsTest, MergeTargetsWithoutAMap) {
    typedef typename TestFixture::Stats Stats;
    struct Case {
        int fromCons, fromVars, toCons, toVars;
        std::vector<int> observed, expected;
    };
    const Case cases[] = {
        {5, 10, 3, 10, {2, 4, 5, 14}, {2, 3, 12}},
        {3, 10, 5, 10, {2, 3, 12}, {2, 5, 14}},
        {3, 10, 3, 5, {1, 7, 12}, {1, 7}},
        {3, 5, 3, 5, {7, 0, 4}, {7, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toCons);
        Stats from(this->tools_, c.fromCons, c.fromVars), to(this->tools_, c.toCons, c.toVars);
        for (int i : c.observed) TypeParam::Observe(from, StatsUp, i, 4);
        TypeParam::Merge(to, from, nullptr);
        EXPECT_EQ(IndexStatsTestPeer::Touched(to, StatsUp), c.expected);
        EXPECT_TRUE(IndexStatsTestPeer::Touched(to, StatsDown).empty());
        EXPECT_EQ(IndexStatsTestPeer::Touched(from, StatsUp), c.observed);
    }
}

// A map sends j to map[j], skipping entries outside this object; an empty map is none, and a map
// that does not cover the source is refused.
TYPED_TEST(IndexStatsTest, MergeThroughAMap) {
    typedef typename TestFixture::Stats Stats;
    Stats from(this->tools_, 2, 3), to(this->tools_, 2, 3);
    for (int i : {0, 1, 3, 4}) TypeParam::Observe(from, StatsDown, i, 6);
    const std::vector<int> map = {4, -1, 0, 5, 2};
    TypeParam::Merge(to, from, map);
    EXPECT_EQ(IndexStatsTestPeer::Touched(to, StatsDown), (std::vector<int>{4, 2}));

    Stats same(this->tools_, 2, 3);
    TypeParam::Merge(same, from, std::vector<int>());
    EXPECT_EQ(TypeParam::Readings(same), TypeParam::Readings(from));

    Stats refused(this->tools_, 2, 3);
    EXPECT_EQ(StatsCodeOf([&] { TypeParam::Merge(refused, from, std::vector<int>{0, 1, 2, 3}); }),
              TvoRetPosBug);
    EXPECT_EQ(TypeParam::Readings(refused), TypeParam::Readings(Stats(this->tools_, 2, 3)));
}

// Resets and merges cost the touched entries, however large the index space.
TYPED_TEST(IndexStatsTest, ResetAndMergeVisitOnlyTouchedIndices) {
    typedef typename TestFixture::Stats Stats;
    Stats big(this->tools_, 0, 1000000), into(this->tools_, 0, 1000000);
    TypeParam::Observe(big, StatsDown, 17, 4);
    TypeParam::Observe(big, StatsDown, 999999, 4);
    TypeParam::Observe(big, StatsUp, 500000, 4);
    TypeParam::Merge(into, big, nullptr);
    EXPECT_EQ(IndexStatsTestPeer::Visits(into), 3);
    EXPECT_EQ(IndexStatsTestPeer::Touched(into, StatsDown), (std::vector<int>{17, 999999}));
    EXPECT_EQ(IndexStatsTestPeer::Touched(into, StatsUp), std::vector<int>{500000});
    big.ResetLazy();
    EXPECT_EQ(IndexStatsTestPeer::Visits(big), 3);
    EXPECT_TRUE(IndexStatsTestPeer::Touched(big, StatsDown).empty());
    EXPECT_TRUE(IndexStatsTestPeer::Touched(big, StatsUp).empty());
}

// The per-index arrays are charged once, at construction, to the branching statistics' class and
// given back with the object; recording allocates only for the touched lists.
TYPED_TEST(IndexStatsTest, ArraysAreChargedOnceToTheirClass) {
    typedef typename TestFixture::Stats Stats;
    const MemStats& mem = this->tools_.GetMem()->GetMemAlloc().GetStats();
    const long long allocs = mem.GetCurAllocs(MemStatMipTree), bytes = mem.GetCurBytes(MemStatMipTree);
    {
        Stats s(this->tools_, 100, 200);
        EXPECT_EQ(mem.GetCurAllocs(MemStatMipTree), allocs + TypeParam::kArrays);
        EXPECT_GE(mem.GetCurBytes(MemStatMipTree), bytes + TypeParam::kEntriesPerIndex * 300 * 8);
        TypeParam::Observe(s, StatsDown, 5, 4);
        TypeParam::Observe(s, StatsUp, 5, 4);
        const long long withLists = mem.GetCurAllocs(MemStatMipTree);
        EXPECT_EQ(withLists, allocs + TypeParam::kArrays + 2);
        for (int k = 0; k < 10; ++k) TypeParam::Observe(s, k % 2, 5, 4);
        s.ResetLazy();
        EXPECT_EQ(mem.GetCurAllocs(MemStatMipTree), withLists);
    }
    EXPECT_EQ(mem.GetCurAllocs(MemStatMipTree), allocs);
    EXPECT_EQ(mem.GetCurBytes(MemStatMipTree), bytes);
}

TYPED_TEST(IndexStatsTest, ConstructionRefusesAnImpossibleIndexSpace) {
    typedef typename TestFixture::Stats Stats;
    EXPECT_EQ(StatsCodeOf([&] { Stats s(this->tools_, -1, 3); }), TvoRetPosBug);
    EXPECT_EQ(StatsCodeOf([&] { Stats s(this->tools_, 3, -1); }), TvoRetPosBug);
    EXPECT_EQ(StatsCodeOf([&] { Stats s(this->tools_, 2147483647, 1); }), TvoRetPosBug);
    Stats empty(this->tools_, 0, 0);
    EXPECT_EQ(empty.GetSize(), 0);
}

// Runs the same calls on a pair of objects: observations, a merge from a second pair, a reset and
// more observations.
template <class Kind>
void RunScript(typename Kind::Stats& s, typename Kind::Stats& source) {
    Kind::Observe(source, StatsDown, 1, 8);
    Kind::Observe(source, StatsUp, 3, 2, 0.5);
    Kind::Observe(s, StatsDown, 1, 4);
    Kind::Observe(s, StatsDown, 1, 6, 0.5);
    Kind::Observe(s, StatsUp, 4, 2);
    Kind::Merge(s, source, nullptr);
    source.ResetLazy();
    Kind::Observe(s, StatsUp, 0, 10, 0.25);
}

// The locked wrappers give what the unlocked bodies give, and leave the locks free.
TYPED_TEST(IndexStatsTest, SharedObjectsGiveTheSameResults) {
    typedef typename TestFixture::Stats Stats;
    Stats plain(this->tools_, 2, 3), plainSource(this->tools_, 2, 3);
    Stats locked(this->tools_, 2, 3), lockedSource(this->tools_, 2, 3);
    IndexStatsTestPeer::Shared(locked) = true;
    IndexStatsTestPeer::Shared(lockedSource) = true;
    RunScript<TypeParam>(plain, plainSource);
    RunScript<TypeParam>(locked, lockedSource);
    EXPECT_EQ(TypeParam::Readings(locked), TypeParam::Readings(plain));
    EXPECT_EQ(TypeParam::Readings(lockedSource), TypeParam::Readings(plainSource));
    TypeParam::Merge(locked, locked, nullptr);  // one object's locks are taken once
    EXPECT_TRUE(IndexStatsTestPeer::LocksAreFree(locked));
    EXPECT_TRUE(IndexStatsTestPeer::LocksAreFree(lockedSource));
}

// The list readers of the dive scores give what the one-index readers give: for an index with
// several observations, with one, with a light one and without any, under each minimum count, also
// on a shared object, whose locks they leave free.
TYPED_TEST(IndexStatsTest, ListReadersReadAsTheOneIndexReaders) {
    typedef typename TestFixture::Stats Stats;
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        Stats s(this->tools_, 2, 3);
        IndexStatsTestPeer::Shared(s) = shared;
        for (double v : {6.0, 2.0, 4.0}) TypeParam::Observe(s, StatsDown, 0, v);
        TypeParam::Observe(s, StatsUp, 1, 8);
        TypeParam::Observe(s, StatsDown, 3, 5, 0.25);
        TypeParam::Observe(s, StatsUp, 4, 3);
        for (int minCount : {1, 2}) {
            SCOPED_TRACE(minCount);
            EXPECT_EQ(TypeParam::ListScoreFigures(s, minCount), TypeParam::IndexScoreFigures(s, minCount));
        }
        EXPECT_TRUE(IndexStatsTestPeer::LocksAreFree(s));
    }
}

// A shared object written on both sides and read at once by three threads ends as if the writes
// had run one after the other.
TYPED_TEST(IndexStatsTest, SharedObjectTakesConcurrentSides) {
    typedef typename TestFixture::Stats Stats;
    Stats plain(this->tools_, 2, 3), shared(this->tools_, 2, 3);
    IndexStatsTestPeer::Shared(shared) = true;
    auto writes = [](Stats& s, int side) {
        for (int k = 0; k < 2000; ++k) TypeParam::Observe(s, side, k % 5, k % 7 + 1);
    };
    writes(plain, StatsDown);
    writes(plain, StatsUp);
    std::thread down([&] { writes(shared, StatsDown); });
    std::thread up([&] { writes(shared, StatsUp); });
    std::thread reader([&] {
        for (int k = 0; k < 200; ++k) TypeParam::Readings(shared);
    });
    down.join();
    up.join();
    reader.join();
    EXPECT_EQ(TypeParam::Readings(shared), TypeParam::Readings(plain));
}

// A writer waits for a side lock held elsewhere only while the object is shared.
TYPED_TEST(IndexStatsTest, SideLockIsTakenOnlyWhenShared) {
    typedef typename TestFixture::Stats Stats;
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        Stats s(this->tools_, 2, 3);
        IndexStatsTestPeer::Shared(s) = shared;
        boost::shared_mutex& lock = IndexStatsTestPeer::SideLock(s, StatsUp);
        lock.lock();
        std::future<void> write =
            std::async(std::launch::async, [&] { TypeParam::Observe(s, StatsUp, 2, 4); });
        const std::future_status status = write.wait_for(std::chrono::milliseconds(shared ? 50 : 10000));
        EXPECT_EQ(status, shared ? std::future_status::timeout : std::future_status::ready);
        lock.unlock();
        write.get();
        EXPECT_EQ(IndexStatsTestPeer::Touched(s, StatsUp), std::vector<int>{2});
    }
}

template <class Kind>
class SmoothedStatsTest : public IndexStatsTest<Kind> {};

typedef ::testing::Types<InferenceKind, BranchLogKind> SmoothedKinds;
TYPED_TEST_SUITE(SmoothedStatsTest, SmoothedKinds);

// An observation of no count or no weight would be counted without raising N, and counted again
// later: it changes nothing, on either side.
TYPED_TEST(SmoothedStatsTest, ObservationWithoutCountOrWeightChangesNothing) {
    typedef typename TestFixture::Stats Stats;
    Stats s(this->tools_, 2, 3);
    const std::vector<double> fresh = TypeParam::Readings(s);
    TypeParam::Observe(s, StatsDown, 2, 4);
    const std::vector<double> withData = TypeParam::Readings(s);
    struct Case {
        int n;
        double weight;
    };
    const Case cases[] = {{0, 1}, {-2, 1}, {1, 0}, {1, -0.5}, {1, std::numeric_limits<double>::quiet_NaN()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        for (int side : {StatsDown, StatsUp}) {
            for (int idx : {2, 3}) TypeParam::ObserveN(s, side, idx, c.n, c.weight);
        }
        EXPECT_EQ(TypeParam::Readings(s), withData);
    }
    EXPECT_EQ(IndexStatsTestPeer::Touched(s, StatsDown), std::vector<int>{2});
    EXPECT_TRUE(IndexStatsTestPeer::Touched(s, StatsUp).empty());
    s.ResetLazy();
    EXPECT_EQ(TypeParam::Readings(s), fresh);
}

}  // namespace
}  // namespace tvo

#include "simplex/lu/umatrix.h"

#include <gtest/gtest.h>

#include <vector>

#include "memmanager/memman.h"
#include "simplex/lu/lutestsupport.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {
namespace {

template <class R>
class UMatrixTest : public ::testing::Test {
protected:
    UMatrixTest() : tools(nullptr), u(&tools) {}

    // Vectors 0 .. m-1 placed in index order from the front gap on; entry k of vector j holds
    // 100 j + k (index and value).
    void Layout(long long cap, bool vals, const std::vector<int>& sizes, const std::vector<int>& rooms,
                int frontGap = 0) {
        const int m = static_cast<int>(sizes.size());
        u.SetDim(0);  // a fresh pool for every layout
        u.SetDim(m);
        u.EnsureMem(cap, vals);
        long long pos = frontGap;
        for (int j = 0; j < m; ++j) {
            u.begin_[j] = pos;
            u.size_[j] = sizes[j];
            u.room_[j] = rooms[j];
            for (int k = 0; k < sizes[j]; ++k) {
                u.idx_[pos + k] = 100 * j + k;
                if (vals) u.val_[pos + k] = 100 * j + k;
            }
            pos += rooms[j];
            u.order_.push_back(j);
        }
        u.room_[m] = frontGap;
        u.used_ = pos;
    }

    std::vector<int> Order() const {
        std::vector<int> o;
        for (const int v : u.order_) o.push_back(v);
        return o;
    }

    // Vector j still holds its entries at its (possibly new) start.
    void ExpectEntries(int j, bool vals) const {
        for (int k = 0; k < u.size_[j]; ++k) {
            EXPECT_EQ(u.idx_[u.begin_[j] + k], 100 * j + k);
            if (vals) {
                EXPECT_EQ(u.val_[u.begin_[j] + k], R(100 * j + k));
            }
        }
    }

    // Slots tile [room_[m], used_) along the storage order.
    void ExpectTiled() const {
        long long pos = u.room_[u.dim_];
        for (const int j : u.order_) {
            EXPECT_EQ(u.begin_[j], pos);
            EXPECT_LE(u.size_[j], u.room_[j]);
            pos += u.room_[j];
        }
        EXPECT_EQ(pos, u.used_);
        EXPECT_LE(u.used_, u.maxnz_);
    }

    Tools tools;
    UMatrix<R> u;
};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(UMatrixTest, Reals);

TYPED_TEST(UMatrixTest, SizingAndCapacities) {
    auto& u = this->u;
    EXPECT_EQ(u.dim_, 0);
    EXPECT_EQ(u.growth_, TypeParam(1.2));
    EXPECT_TRUE(u.order_.empty());

    this->Layout(10, true, {2, 1}, {3, 2});
    u.nz_ = 7;
    u.SetDim(2);  // the present dimension keeps everything
    EXPECT_EQ(u.maxnz_, 10);
    EXPECT_EQ(u.size_[0], 2);
    EXPECT_EQ(u.nz_, 7);

    u.EnsureMemVals(4);  // shrinks the values only
    EXPECT_EQ(u.maxval_, 4);
    u.EnsureMem(8, true);  // within maxnz_: nothing, not even the values
    EXPECT_EQ(u.maxval_, 4);
    u.EnsureMem(12, false);  // indices only
    EXPECT_EQ(u.maxnz_, 12);
    EXPECT_EQ(u.maxval_, 4);
    u.EnsureMem(20, true);  // both to exactly 20, old entries kept
    EXPECT_EQ(u.maxnz_, 20);
    EXPECT_EQ(u.maxval_, 20);
    this->ExpectEntries(0, false);
    EXPECT_EQ(u.val_[0], TypeParam(0));
    EXPECT_EQ(u.val_[1], TypeParam(1));

    u.Clear(false);
    EXPECT_EQ(u.nz_, 7);  // Clear keeps nz_, Reset zeroes it
    EXPECT_EQ(u.dim_, 0);
    EXPECT_EQ(u.maxnz_, 0);
    EXPECT_NE(u.begin_, nullptr);
    u.SetDim(0);
    EXPECT_EQ(u.nz_, 7);
    u.Reset();
    EXPECT_EQ(u.nz_, 0);

    u.SetDim(3);  // a new dimension: empty, no storage
    EXPECT_EQ(u.maxnz_, 0);
    EXPECT_EQ(u.idx_, nullptr);
    EXPECT_TRUE(u.order_.empty());
    u.order_.push_back(2);  // room for every vector of the new dimension
    EXPECT_EQ(this->Order(), (std::vector<int>{2}));
}

// The storage order is emptied in constant time and leaves the old links behind: a rebuilt order
// must not see them, and a vector outside the order is refused rather than unlinked.
TYPED_TEST(UMatrixTest, StorageOrderRebuiltAfterEmptying) {
    auto& u = this->u;
    this->Layout(20, true, {2, 1, 3}, {3, 2, 4});
    u.order_.Erase(1);
    u.order_.push_back(1);
    EXPECT_EQ(this->Order(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(u.order_.Prev(0), -1);
    EXPECT_EQ(u.order_.Prev(1), 2);
    u.Reset();
    EXPECT_TRUE(u.order_.empty());
    EXPECT_EQ(this->Order(), (std::vector<int>{}));
    u.order_.push_back(2);
    u.order_.push_back(0);
    EXPECT_EQ(this->Order(), (std::vector<int>{2, 0}));
    EXPECT_EQ(u.order_.size(), 2);
    EXPECT_EQ(u.order_.back(), 0);
    EXPECT_EQ(ExcCode([&] { u.order_.Erase(1); }), TvoRetPosBug);  // stale links of the old order
    EXPECT_EQ(ExcCode([&] { u.order_.Erase(3); }), TvoRetPosBug);
    EXPECT_EQ(this->Order(), (std::vector<int>{2, 0}));
    u.order_.Erase(2);
    u.order_.Erase(0);
    EXPECT_TRUE(u.order_.empty());
    EXPECT_EQ(this->Order(), (std::vector<int>{}));
}

TYPED_TEST(UMatrixTest, RequestNotAboveRoomIsRefusedUnchanged) {
    auto& u = this->u;
    this->Layout(20, true, {2, 1, 3}, {3, 2, 4});
    std::vector<int> idx(u.idx_, u.idx_ + 20);
    std::vector<TypeParam> val(u.val_, u.val_ + 20);
    const long long used = u.used_;
    EXPECT_EQ(ExcCode([&] { u.FindRoom(1, 2, true); }), TvoRetPosBug);
    EXPECT_EQ(std::vector<int>(u.idx_, u.idx_ + 20), idx);
    EXPECT_EQ(std::vector<TypeParam>(u.val_, u.val_ + 20), val);
    EXPECT_EQ(u.used_, used);
    EXPECT_EQ(u.room_[1], 2);
    EXPECT_EQ(this->Order(), (std::vector<int>{0, 1, 2}));
}

TYPED_TEST(UMatrixTest, LastVectorGrowsInPlace) {
    auto& u = this->u;
    this->Layout(20, true, {2, 1, 3}, {3, 2, 4});
    u.FindRoom(2, 7, true);
    EXPECT_EQ(u.begin_[2], 5);
    EXPECT_EQ(u.room_[2], 7);
    EXPECT_EQ(u.used_, 12);
    this->ExpectEntries(2, true);
    this->ExpectTiled();
}

TYPED_TEST(UMatrixTest, MovedVectorsHandTheirSlotOn) {
    auto& u = this->u;
    this->Layout(30, true, {2, 1, 3, 0}, {3, 2, 4, 1}, 1);
    // The first in storage order moves: its slot joins the front gap.
    u.FindRoom(0, 5, true);
    EXPECT_EQ(u.room_[4], 4);
    EXPECT_EQ(u.begin_[0], 11);
    EXPECT_EQ(u.used_, 16);
    EXPECT_EQ(this->Order(), (std::vector<int>{1, 2, 3, 0}));
    this->ExpectEntries(0, true);
    // A middle one: its slot goes to its predecessor.
    u.FindRoom(2, 6, true);
    EXPECT_EQ(u.room_[1], 6);
    EXPECT_EQ(this->Order(), (std::vector<int>{1, 3, 0, 2}));
    this->ExpectEntries(2, true);
    // An empty one moves too; nothing is copied.
    u.FindRoom(3, 2, true);
    EXPECT_EQ(u.room_[1], 7);
    EXPECT_EQ(this->Order(), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(u.size_[3], 0);
    EXPECT_EQ(u.maxnz_, 30);
    this->ExpectTiled();
    for (int j = 0; j < 4; ++j) this->ExpectEntries(j, true);
}

TYPED_TEST(UMatrixTest, CompactionServesRequestWithoutEnlarging) {
    auto& u = this->u;
    // 20 entries, 10 of them used, no free tail.
    this->Layout(20, true, {2, 3, 5}, {3, 4, 8}, 5);
    u.FindRoom(0, 5, true);  // the tail is empty: compact, then move behind the packed vectors
    EXPECT_EQ(u.maxnz_, 20);
    EXPECT_EQ(u.room_[3], 2);  // the packed slot of the first vector became the front gap
    EXPECT_EQ(u.begin_[1], 2);
    EXPECT_EQ(u.room_[1], 3);
    EXPECT_EQ(u.begin_[2], 5);
    EXPECT_EQ(u.room_[2], 5);
    EXPECT_EQ(u.begin_[0], 10);
    EXPECT_EQ(u.room_[0], 5);
    EXPECT_EQ(u.used_, 15);
    EXPECT_EQ(this->Order(), (std::vector<int>{1, 2, 0}));
    for (int j = 0; j < 3; ++j) this->ExpectEntries(j, true);
    this->ExpectTiled();

    // The last one after a compaction: extended at the tail.
    this->Layout(12, true, {2, 3}, {6, 6});
    u.FindRoom(1, 8, true);
    EXPECT_EQ(u.begin_[0], 0);
    EXPECT_EQ(u.room_[0], 2);
    EXPECT_EQ(u.begin_[1], 2);
    EXPECT_EQ(u.room_[1], 8);
    EXPECT_EQ(u.used_, 10);
    EXPECT_EQ(u.maxnz_, 12);
    this->ExpectTiled();
}

TYPED_TEST(UMatrixTest, EnlargesWhenTheRequestNoLongerFits) {
    auto& u = this->u;
    this->Layout(100, true, {40, 50, 0}, {45, 55, 0});  // 90 used after compaction
    u.FindRoom(0, 60, true);                            // request of 60 after the packed 50 + 0
    EXPECT_EQ(u.maxnz_, 60 + 2 * 90);
    EXPECT_EQ(u.maxval_, u.maxnz_);

    this->Layout(100, true, {40, 50, 0}, {45, 55, 0});
    u.FindRoom(2, 20, true);  // the last one: 20 more on 90 used, 20 + 1.2 * 90 > 100
    EXPECT_EQ(u.maxnz_, 200);
    EXPECT_EQ(u.used_, 110);
    this->ExpectEntries(0, true);
    this->ExpectEntries(1, true);

    this->Layout(100, true, {20, 30, 0}, {45, 55, 0});
    u.FindRoom(2, 20, true);  // 50 used after compaction: no enlargement
    EXPECT_EQ(u.maxnz_, 100);
    this->ExpectTiled();
}

TYPED_TEST(UMatrixTest, PatternOnlyNeverTouchesValues) {
    auto& u = this->u;
    this->Layout(10, false, {3, 4}, {5, 5});
    EXPECT_EQ(u.val_, nullptr);
    u.FindRoom(0, 9, false);  // compaction and enlargement, indices only
    EXPECT_GT(u.maxnz_, 10);
    EXPECT_EQ(u.val_, nullptr);
    EXPECT_EQ(u.maxval_, 0);
    this->ExpectEntries(0, false);
    this->ExpectEntries(1, false);
}

// Compaction moves runs of gap-free vectors as blocks, short and long, behind in-place ones.
TYPED_TEST(UMatrixTest, CompactionKeepsEveryVectorInOrder) {
    struct Case {
        std::vector<int> sizes;
        std::vector<int> rooms;
        int frontGap;
    };
    const std::vector<Case> cases = {
        {{3, 2, 0, 10, 9, 4}, {3, 4, 0, 10, 9, 6}, 0},  // in-place prefix, then a 19-entry block
        {{20, 1, 1, 0, 2}, {20, 1, 3, 1, 2}, 5},        // front gap: every vector moves
        {{2, 3}, {2, 3}, 0},                            // packed already
        {{0, 5, 0}, {2, 5, 4}, 1},                      // empty vectors with rooms
    };
    auto& u = this->u;
    for (const bool vals : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "vals " << vals << ", first size " << c.sizes[0]);
            this->Layout(64, vals, c.sizes, c.rooms, c.frontGap);
            u.ElimGaps(vals);
            const int m = static_cast<int>(c.sizes.size());
            long long total = 0;
            for (int j = 0; j < m; ++j) {
                EXPECT_EQ(u.size_[j], c.sizes[j]);
                EXPECT_EQ(u.room_[j], c.sizes[j]);
                this->ExpectEntries(j, vals);
                total += c.sizes[j];
            }
            EXPECT_EQ(u.room_[m], 0);
            EXPECT_EQ(u.used_, total);
            this->ExpectTiled();
            if (!vals) {
                EXPECT_EQ(u.val_, nullptr);
            }
        }
    }
}

TEST(UMatrixPrecisions, SameRequestsGiveTheSameLayout) {
    Tools tools(nullptr);
    UMatrix<double> d(&tools);
    UMatrix<long double> q(&tools);
    const int m = 6;
    auto setUp = [m](auto& u) {
        u.SetDim(m);
        u.EnsureMem(12, true);
        for (int j = 0; j < m; ++j) {
            u.begin_[j] = 2 * j;
            u.size_[j] = 1;
            u.room_[j] = 2;
            u.order_.push_back(j);
        }
        u.used_ = 12;
    };
    setUp(d);
    setUp(q);
    const int requests[][2] = {{3, 4}, {0, 3}, {5, 9}, {3, 7}, {1, 12}, {0, 8}, {4, 30}};
    for (const auto& r : requests) {
        d.FindRoom(r[0], r[1], true);
        q.FindRoom(r[0], r[1], true);
        ASSERT_EQ(d.maxnz_, q.maxnz_);
        ASSERT_EQ(d.used_, q.used_);
        for (int j = 0; j <= m; ++j) {
            ASSERT_EQ(d.begin_[j], q.begin_[j]);
            ASSERT_EQ(d.room_[j], q.room_[j]);
        }
    }
}

}  // namespace
}  // namespace tvo

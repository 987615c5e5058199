#include "simplex/lu/lmatrix.h"

#include <gtest/gtest.h>

#include <vector>

#include "simplex/lu/lutestsupport.h"

namespace tvo {
namespace {

template <class R>
class LMatrixTest : public ::testing::Test {
protected:
    LMatrixTest() : tools(nullptr), l(&tools) { tools.GetMem()->SetSize(8, 8, 16); }

    // Appends an eta with the given (row, multiplier) entries.
    void Eta(int piv, bool fromfactor, const std::vector<std::pair<int, double>>& entries) {
        const long long start = l.SetUpVec(static_cast<int>(entries.size()), piv, fromfactor);
        for (size_t k = 0; k < entries.size(); ++k) {
            l.idx_[start + k] = entries[k].first;
            l.val_[start + k] = entries[k].second;
        }
        if (!fromfactor) l.nz_ += static_cast<long long>(entries.size());
    }

    Tools tools;
    L<R> l;
};

typedef ::testing::Types<double, long double> Reals;
TYPED_TEST_SUITE(LMatrixTest, Reals);

TYPED_TEST(LMatrixTest, Sizing) {
    auto& l = this->l;
    EXPECT_EQ(l.dim_, 0);
    EXPECT_EQ(l.maxvec_, 1000);
    const struct {
        int m, maxvec;
        long long expect;
    } cases[] = {{5, 0, 1005}, {5, 2000, 2000}, {0, 0, 1000}, {3, 10, 1003}};
    for (const auto& c : cases) {
        l.SetDim(c.m, c.maxvec);
        EXPECT_EQ(l.maxvec_, c.expect) << c.m << " " << c.maxvec;
        EXPECT_EQ(l.dim_, c.m);
        EXPECT_EQ(l.maxnz_, 0);
    }
    // The same dimension without a least capacity changes nothing.
    l.SetDim(3, 0);
    l.AllocMem(10);
    l.SetDim(3, 0);
    EXPECT_EQ(l.maxnz_, 10);

    l.SetDim(4, 0);
    l.AllocMem(1000);
    EXPECT_EQ(l.maxnz_, 1000);  // the first allocation is exactly the need
    l.AllocMem(1000);
    EXPECT_EQ(l.maxnz_, 1000);
    l.AllocMem(1001);
    EXPECT_EQ(l.maxnz_, 1301);  // 30 % of the old capacity on top
}

TYPED_TEST(LMatrixTest, EtasGrowAndKeepTheirContents) {
    auto& l = this->l;
    l.SetDim(2, 0);
    ASSERT_EQ(l.maxvec_, 1002);
    for (int k = 0; k < 1003; ++k) this->Eta(k % 2, false, {{(k + 1) % 2, k + 0.5}});
    EXPECT_EQ(l.numupd_, 1003);
    EXPECT_EQ(l.maxvec_, 2002);  // grown at eta 1002 to that number plus 1000
    for (int k = 0; k < 1003; ++k) {
        ASSERT_EQ(l.begin_[k], k);
        ASSERT_EQ(l.piv_[k], k % 2);
        ASSERT_EQ(l.idx_[k], (k + 1) % 2);
        ASSERT_EQ(l.val_[k], TypeParam(k + 0.5));
    }
    EXPECT_EQ(l.begin_[1003], 1003);

    // An empty eta is refused and nothing changes.
    const long long maxnz = l.maxnz_;
    EXPECT_EQ(ExcCode([&] { l.SetUpVec(0, 1, true); }), TvoRetPosBug);
    EXPECT_EQ(l.numfact_, 0);
    EXPECT_EQ(l.numupd_, 1003);
    EXPECT_EQ(l.begin_[1003], 1003);
    EXPECT_EQ(l.maxnz_, maxnz);
}

TYPED_TEST(LMatrixTest, RowWiseCopyOfTheFactorizationEtas) {
    auto& l = this->l;
    const int m = 4;
    l.SetDim(m, 0);
    for (int r = 0; r < m; ++r) l.vecof_[r] = -1;
    const int perm[m] = {2, 0, 3, 1};  // position -> row
    const int inv[m] = {1, 3, 0, 2};

    l.SetUpRow(perm, inv);  // no eta yet
    EXPECT_EQ(l.firstpos_, m);
    EXPECT_EQ(l.rowfirstpos_, m);
    EXPECT_EQ(l.nz_, 0);
    EXPECT_EQ(l.numlrows_, 0);
    EXPECT_EQ(l.maxlrowstep_, -1);
    for (int r = 0; r <= m; ++r) EXPECT_EQ(l.rowbegin_[r], 0);

    this->Eta(2, true, {{0, 0.5}, {3, -1.0}});
    this->Eta(0, true, {{3, 2.0}, {1, 4.0}});
    this->Eta(3, false, {{1, 9.0}});  // an update eta stays out of the copy
    l.SetUpRow(perm, inv);
    EXPECT_EQ(l.nz_, 4);
    EXPECT_EQ(l.vecof_[2], 0);
    EXPECT_EQ(l.vecof_[0], 1);
    EXPECT_EQ(l.firstpos_, 0);     // row 2 is at position 0
    EXPECT_EQ(l.rowfirstpos_, 1);  // rows 0, 1, 3 have entries; row 0 is at position 1
    EXPECT_EQ(l.numlrows_, 3);
    EXPECT_EQ(l.minlrowstep_, 1);
    EXPECT_EQ(l.maxlrowstep_, 3);
    const long long begin[m + 1] = {0, 1, 2, 2, 4};
    for (int r = 0; r <= m; ++r) EXPECT_EQ(l.rowbegin_[r], begin[r]);
    // Within a row, entries come in increasing eta number.
    EXPECT_EQ(l.rowidx_[0], 2);
    EXPECT_EQ(l.rowval_[0], TypeParam(0.5));
    EXPECT_EQ(l.rowidx_[1], 0);
    EXPECT_EQ(l.rowval_[1], TypeParam(4.0));
    EXPECT_EQ(l.rowidx_[2], 2);
    EXPECT_EQ(l.rowval_[2], TypeParam(-1.0));
    EXPECT_EQ(l.rowidx_[3], 0);
    EXPECT_EQ(l.rowval_[3], TypeParam(2.0));
    for (int r = 0; r < m; ++r) {
        EXPECT_EQ(l.perm_[r], perm[r]);
        EXPECT_EQ(l.inv_[r], inv[r]);
    }
    EXPECT_FALSE(this->tools.GetMem()->PoolsInUse(0, false));
}

}  // namespace
}  // namespace tvo

// Out of memory while a Mip or a driver is built: code 2, nothing left behind, and a driver that
// failed leaves no address in the tree.
#include <gtest/gtest.h>

#include <climits>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "mip/mipdriverfixture.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Fails each counted allocation of make in turn; every failure must raise code 2 and leave the
// given classes of the problem's context as they were.
template <class Make>
void FailEachAllocation(DriverProblem& p, Make make) {
    const MemStats& stats = p.tools.GetMem()->GetMemAlloc().GetStats();
    const MemStatTypes classes[] = {MemStatMatrix,         MemStatRowColData, MemStatMipTree,
                                    MemStatMipTreeWorkers, MemStatMipCuts,    MemStatMipBranchCut};
    FailCountedAllocation(LLONG_MAX);
    make();
    const long long total = CountedAllocations();
    FailCountedAllocation(0);
    ASSERT_GT(total, 0);
    std::vector<int64_t> before;
    for (MemStatTypes c : classes) before.push_back(stats.GetCurBytes(c));
    for (long long k = 1; k <= total; ++k) {
        SCOPED_TRACE(k);
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf(make, 0);
        FailCountedAllocation(0);
        EXPECT_EQ(code, TvoRetSpace);
        for (std::size_t c = 0; c < before.size(); ++c)
            EXPECT_EQ(stats.GetCurBytes(classes[c]), before[c]) << c;
    }
}

TEST(MipDriverMemoryTest, MipConstructionFailsCleanly) {
    DriverProblem p;
    FailEachAllocation(p, [&] { p.MakeMip(); });
}

TEST(MipDriverMemoryTest, DriverConstructionFailsCleanlyAndUnbinds) {
    DriverProblem p;
    p.tree = std::make_unique<Tree>(p.tools, nullptr, p.poolA, p.poolB);
    FailEachAllocation(p, [&] {
        BranchCut b(p.tools, p.tools, p.m, p.n, p.intParams, 0.0, p.dbParams, p.cons, p.vars, p.cols, p.rows,
                    p.history, p.sol, p.pool, p.hotPool, *p.tree, p.poolA, p.poolB, p.intInfo, p.dbInfo, 0,
                    nullptr, nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(test::ExcCodeOf([&] { p.tree->GetBranchAndCut(); }), TvoRetPosBug);
}

}  // namespace
}  // namespace tvo

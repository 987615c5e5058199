// Pivot log: zeroed start, per-row and total sums on both sides, pool hygiene of Free.
#include <gtest/gtest.h>

#include "env/env.h"
#include "memmanager/memman.h"
#include "simplex/pivotlog.h"
#include "tools/tools.h"

namespace tvo {

// Read access to the log's private arrays and totals. Index k picks the same quantity on both
// sides, 0 for objgain, 1 for infdrop and 2 for nnz, so one loop over k covers all three. It must
// stay in 0 .. 2, since the local tables are read without a range check.
struct PivotLogTestPeer {
    static const int* LoCount(const PivotLog& p) { return p.locount_; }
    static const int* UpCount(const PivotLog& p) { return p.upcount_; }
    static const double* LoSums(const PivotLog& p, int k) {
        const double* a[] = {p.loobjgain_, p.loinfdrop_, p.lonnz_};
        return a[k];
    }
    static const double* UpSums(const PivotLog& p, int k) {
        const double* a[] = {p.upobjgain_, p.upinfdrop_, p.upnnz_};
        return a[k];
    }
    static long long LoTotCount(const PivotLog& p) { return p.lototcount_; }
    static long long UpTotCount(const PivotLog& p) { return p.uptotcount_; }
    static double LoTot(const PivotLog& p, int k) {
        const double a[] = {p.lototobjgain_, p.lototinfdrop_, p.lototnnz_};
        return a[k];
    }
    static double UpTot(const PivotLog& p, int k) {
        const double a[] = {p.uptotobjgain_, p.uptotinfdrop_, p.uptotnnz_};
        return a[k];
    }
};

namespace {

TEST(PivotLog, SumsPerRowAndInTotal) {
    Env env;
    Tools tools(&env);
    tools.GetMem()->SetSize(4, 3, 7);
    // Dirty the pools so that Init has something to clear.
    {
        MemManager* mem = tools.GetMem();
        int* i = mem->AllocVec<int>(0, __FILE__, __LINE__);
        double* d = mem->AllocVec<double>(0, __FILE__, __LINE__);
        for (int k = 0; k < 4; ++k) {
            i[k] = 9;
            d[k] = 9;
        }
        mem->FreeVec(d, 0, __FILE__, __LINE__);
        mem->FreeVec(i, 0, __FILE__, __LINE__);
    }
    PivotLog log(&tools, 0, 4);
    log.Init();
    typedef PivotLogTestPeer P;
    // The array pointers are fetched again through the peer on every call, so the lambda stays
    // usable after Free and a second Init, when the log may hold other arrays.
    auto expectAllZero = [&] {
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(P::LoCount(log)[r], 0);
            EXPECT_EQ(P::UpCount(log)[r], 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(P::LoSums(log, k)[r], 0.0);
                EXPECT_EQ(P::UpSums(log, k)[r], 0.0);
            }
        }
    };
    expectAllZero();
    // The three numbers after the row go to sums 0, 1 and 2 in that order. Row 3 collects 1.5 +
    // 0.25 = 1.75, 2 - 3 = -1 and 10 + 5 = 15 over two calls.
    log.AddLower(3, 1.5, 2, 10);
    log.AddLower(3, 0.25, -3, 5);
    log.AddUpper(1, 4, 1, 7);
    EXPECT_EQ(P::LoCount(log)[3], 2);
    EXPECT_DOUBLE_EQ(P::LoSums(log, 0)[3], 1.75);
    EXPECT_DOUBLE_EQ(P::LoSums(log, 1)[3], -1.0);  // a negative drop is added as it is
    EXPECT_DOUBLE_EQ(P::LoSums(log, 2)[3], 15.0);
    EXPECT_EQ(P::UpCount(log)[3], 0);
    EXPECT_EQ(P::UpCount(log)[1], 1);
    EXPECT_EQ(P::LoTotCount(log), 2);
    EXPECT_EQ(P::UpTotCount(log), 1);
    // Only row 3 was fed on the lower side and row 1 on the upper, so each total equals the sum of
    // that single row.
    EXPECT_DOUBLE_EQ(P::LoTot(log, 0), 1.75);
    EXPECT_DOUBLE_EQ(P::UpTot(log, 2), 7.0);
    log.Free();
    // The next run takes the same arrays back and starts from zero again.
    log.Init();
    expectAllZero();
    EXPECT_EQ(P::LoTotCount(log), 0);
    log.Free();
    log.Free();  // nothing held any more: nothing given back twice
    // Every array taken by either Init must be back in pool 0 by now.
    EXPECT_FALSE(tools.GetMem()->PoolsInUse(0, false));
}

TEST(PivotLog, FreeOfAnUninitialisedLogDoesNothing) {
    Env env;
    Tools tools(&env);
    tools.GetMem()->SetSize(2, 2, 4);
    PivotLog log(&tools, 0, 2);
    // Init was never called, so there is no pool array to give back and Free has to recognise that
    // by itself.
    log.Free();
    EXPECT_FALSE(tools.GetMem()->PoolsInUse(0, false));
}

}  // namespace
}  // namespace tvo

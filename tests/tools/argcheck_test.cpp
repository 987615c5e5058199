/*
 * Drives the argument checks through CodeOf, which turns a raised Exc into its return code and a
 * pass into 0, so that an expectation compares two ints. The scalar, array and double checks need
 * no state, while the index and sparse-vector checks share the fixture's mark_, which must be all
 * zero again after a call whether it passed or raised. The expected codes also pin which rule is
 * reported when an argument breaks several at once.
 */
#include "tools/argcheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "memmanager/memalloc.h"

namespace tvo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs a check; returns 0 when it passes, else the code of the raised Exc, which must carry
// exactly one back-trace entry naming the check.
int CodeOf(const std::function<void()>& check) {
    try {
        check();
    } catch (const Exc& e) {
        const ExcTvoData* trace = e.GetBackTrace();
        // EXPECT is used instead of ASSERT because a failing ASSERT does a plain return, which
        // does not compile in a function returning int. The null and empty tests therefore have to
        // guard the accesses that follow.
        EXPECT_NE(trace, nullptr);
        if (trace != nullptr) {
            EXPECT_EQ(trace->size(), 1u);
            if (!trace->empty()) {
                EXPECT_NE(trace->front().function.find("TvoDebug"), std::string::npos)
                    << trace->front().function;
                // rfind with position 0 can match only at the very start, so this accepts
                // argcheck.h as well as argcheck.cpp but rejects a name with a directory in front.
                EXPECT_EQ(trace->front().file.rfind("argcheck.", 0), 0u) << trace->front().file;
            }
        }
        return e.code_;
    }
    return 0;
}

class ArgCheck : public ::testing::Test {
protected:
    ArgCheck() : alloc_(nullptr), mark_(MemStlZero<int>(&alloc_, MemStatOther)) {}

    bool MarksAllZero() const {
        for (int m : mark_)
            if (m != 0) return false;
        return true;
    }

    int Idx(std::vector<int> idx, int hi, bool dup = true) {
        return CodeOf([&] { TvoDebugIdx(static_cast<int>(idx.size()), idx.data(), 0, hi, mark_, dup); });
    }

    // Must stay declared before mark_, whose initializer takes its address; members are also
    // destroyed in reverse order, so the marks go first.
    MemAlloc alloc_;
    DebugMarks mark_;
};

TEST_F(ArgCheck, ScalarChecks) {
    struct Case {
        std::function<void()> check;
        int code;
    };
    const int count = 7;
    // Upper limits are exclusive and the lower limit is tested first: 3 against 5 and 2 breaks
    // both and reports small. For a range, the first index is tested before the last, and both
    // before their order, so (20, -1) reports large and (2, -1) reports small rather than a wrong
    // from-to pair.
    const Case cases[] = {
        {[] { TvoDebugI(-1, 0, 0); }, TvoRetIndexSmall},
        {[] { TvoDebugI(0, 0, 0); }, TvoRetIndexLarge},
        {[] { TvoDebugI(5, 0, 0); }, TvoRetIndexLarge},
        {[] { TvoDebugI(3, 5, 2); }, TvoRetIndexSmall},
        {[] { TvoDebugI(6, 5, 2); }, TvoRetIndexLarge},
        {[] { TvoDebugI(4, 0, 5); }, 0},
        {[] { TvoDebugMinI(-1, 0); }, TvoRetIndexSmall},
        {[] { TvoDebugMinI(0, 0); }, 0},
        {[] { TvoDebugMaxI(2147483647, 2147483647); }, TvoRetIndexLarge},
        {[] { TvoDebugMaxI(2147483646, 2147483647); }, 0},
        {[] { TvoDebugFromTo(count, count, 0, count + 1); }, 0},
        {[] { TvoDebugFromTo(0, count + 1, 0, count + 1); }, TvoRetIndexLarge},
        {[] { TvoDebugFromTo(3, 2, 0, 10); }, TvoRetFromToWrong},
        {[] { TvoDebugFromTo(-1, 20, 0, 10); }, TvoRetIndexSmall},
        {[] { TvoDebugFromTo(20, -1, 0, 10); }, TvoRetIndexLarge},
        {[] { TvoDebugFromTo(2, -1, 0, 10); }, TvoRetIndexSmall},
        {[] { TvoDebugNULL<int>(nullptr); }, TvoRetNullPtr},
        {[] { TvoDebugNULL(L"x"); }, 0},
    };
    for (std::size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); ++k)
        EXPECT_EQ(CodeOf(cases[k].check), cases[k].code) << k;
}

TEST_F(ArgCheck, EnumerationArraysAndDoubles) {
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr};
    EXPECT_EQ(CodeOf([&] { TvoDebugArr(5, keys, TvoBndBegin, TvoBndEnd); }), 0);
    // The host passes ints; values outside the enumeration arrive as such.
    const int high[] = {TvoBndLo, 5};
    const int low[] = {-1};
    EXPECT_EQ(
        CodeOf([&] { TvoDebugArr(2, reinterpret_cast<const TvoBoundKey*>(high), TvoBndBegin, TvoBndEnd); }),
        TvoRetIndexLarge);
    EXPECT_EQ(
        CodeOf([&] { TvoDebugArr(1, reinterpret_cast<const TvoBoundKey*>(low), TvoBndBegin, TvoBndEnd); }),
        TvoRetIndexSmall);
    // With a count of zero the array is not read, so null is accepted.
    EXPECT_EQ(CodeOf([&] { TvoDebugArr<TvoStatusKey>(0, nullptr, TvoStaBegin, TvoStaEnd); }), 0);

    // Infinities pass even beyond the 1e8 limit; the first NaN, at position 2, is what raises.
    const double nan[] = {1, kInf, kNaN, kNaN};
    EXPECT_EQ(CodeOf([&] { TvoDebugVecA(4, nan, 1e8); }), TvoRetNan);
    EXPECT_EQ(CodeOf([&] { TvoDebugVecA(4, nan, 1e8, 1e-8); }), TvoRetNan);
    const double inf[] = {-kInf, kInf, 0};
    EXPECT_EQ(CodeOf([&] { TvoDebugVecA(3, inf, 1, 1); }), 0);
    EXPECT_EQ(CodeOf([&] { TvoDebugVecA(-2, nullptr, 1); }), 0);
}

TEST_F(ArgCheck, IndexListsAndDuplicates) {
    struct Case {
        std::vector<int> idx;
        int code;
    };
    // The list is scanned front to back and the first offence is reported: {12, 3, 3} stops at 12
    // before the second 3 is seen, while {3, 3, 12} stops at the repeated 3.
    const Case cases[] = {
        {{3, 1, 3}, TvoRetIndexDup},
        {{3, 1, 4}, 0},
        {{3, 12}, TvoRetIndexLarge},
        {{12, 3, 3}, TvoRetIndexLarge},
        {{3, 3, 12}, TvoRetIndexDup},
        {{3, -1}, TvoRetIndexSmall},
        {{9, 0}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Idx(c.idx, 10), c.code);
        EXPECT_EQ(mark_.size(), 10u);
        EXPECT_TRUE(MarksAllZero());
        // Index 3 occurs in most of the lists above, so a mark left set for it would turn this
        // single 3 into a duplicate.
        EXPECT_EQ(Idx({3}, 10), 0);  // nothing is left behind for the next call
    }
    EXPECT_EQ(Idx({3, 3}, 10, false), 0);
    EXPECT_EQ(Idx({}, 20), 0);  // grows the vector even with nothing to check
    EXPECT_EQ(mark_.size(), 20u);
    EXPECT_EQ(Idx({1}, 5), 0);  // never shrinks
    EXPECT_EQ(mark_.size(), 20u);
    EXPECT_TRUE(MarksAllZero());
}

TEST_F(ArgCheck, SparseVectorSets) {
    const int idx[] = {0, 1, 1, 2, 3};
    const double val[] = {1, 2, 3, 4, kNaN};
    struct Case {
        int n;
        std::vector<long long> begin;
        int code;
    };
    // A negative final begin gives TvoRetBeginWrong, as in {0, -1}, but a negative inner one, as
    // in {0, -1, 0}, comes out as TvoRetIndexSmall. With no vectors, even a first begin of 7 goes
    // unreported.
    const Case cases[] = {
        {1, {1, 2}, TvoRetBeginWrong},
        {2, {0, 2, 1}, TvoRetBeginWrong},
        {1, {0, -1}, TvoRetBeginWrong},
        {2, {0, -1, 0}, TvoRetIndexSmall},
        {1, {0, 3}, TvoRetIndexDup},  // 1 twice in one vector
        {2, {0, 2, 4}, 0},            // 1 in two different vectors
        {2, {0, 2, 5}, TvoRetNan},    // the NaN only after the vector's indices passed
        {1, {0, 2}, 0},
        {0, {7}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeOf([&] { TvoDebugVecs(c.n, c.begin.data(), idx, val, 0, 4, 1e8, 1e-8, mark_); }),
                  c.code)
            << c.n << " " << c.begin.size();
        EXPECT_TRUE(MarksAllZero());
    }
    // The valid 0 comes before the failing 4, so the raising path has a mark to clear as well.
    const int bad[] = {0, 4};
    const long long b2[] = {0, 2};
    EXPECT_EQ(CodeOf([&] { TvoDebugVecs(1, b2, bad, val, 0, 4, 1e8, 1e-8, mark_); }), TvoRetIndexLarge);
    EXPECT_TRUE(MarksAllZero());
}

}  // namespace
}  // namespace tvo

#include "tools/exc.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

int g_innerThrowLine = 0;

enum class Fail { Code20, BadAlloc, LengthError };

void Throw(Fail how) {
    if (how == Fail::BadAlloc) throw std::bad_alloc();
    throw std::length_error("vector");
}

// A failure raised by the argument check ahead of the body carries the throw line; one raised
// inside the body also passes the function's own handlers (see InnerOwnHandlers).
void Inner(Fail how) {
    g_innerThrowLine = __LINE__ + 1;
    if (how == Fail::Code20) TVO_THROW(TvoRetIndexLarge);
    TVO_TRY {
        Throw(how);
    }
    TVO_CATCH
}
constexpr int kInnerCatchLine = __LINE__ - 2;

void Middle(Fail how) {
    TVO_TRY {
        Inner(how);
    }
    TVO_CATCH
}
constexpr int kMiddleCatchLine = __LINE__ - 2;

void Outer(Fail how) {
    TVO_TRY {
        Middle(how);
    }
    TVO_CATCH
}
constexpr int kOuterCatchLine = __LINE__ - 2;

struct TraceCase {
    Fail how;
    int code;
    bool innerAtThrowLine;
};

class ExcTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ExcTraceTest, CodeAndEntriesFromOriginOutwards) {
    const TraceCase& c = GetParam();
    try {
        Outer(c.how);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, c.code);
        const tvo::ExcTvoData* trace = e.GetBackTrace();
        ASSERT_NE(trace, nullptr);
        ASSERT_EQ(trace->size(), 3u);
        EXPECT_NE((*trace)[0].function.find("Inner"), std::string::npos);
        EXPECT_NE((*trace)[1].function.find("Middle"), std::string::npos);
        EXPECT_NE((*trace)[2].function.find("Outer"), std::string::npos);
        for (const auto& entry : *trace) EXPECT_EQ(entry.file, "exc_test.cpp");
        EXPECT_EQ((*trace)[0].line, c.innerAtThrowLine ? g_innerThrowLine : kInnerCatchLine);
        EXPECT_EQ((*trace)[1].line, kMiddleCatchLine);
        EXPECT_EQ((*trace)[2].line, kOuterCatchLine);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, ExcTraceTest,
                         ::testing::Values(TraceCase{Fail::Code20, 20, true},
                                           TraceCase{Fail::BadAlloc, 2, false},
                                           TraceCase{Fail::LengthError, 33, false}));

void PassBareExc() {
    TVO_TRY {
        throw tvo::Exc(7);
    }
    TVO_CATCH
}

void PassTwice() {
    TVO_TRY {
        PassBareExc();
    }
    TVO_CATCH
}

TEST(ExcTest, BareExcStaysWithoutEntries) {
    try {
        PassTwice();
        FAIL();
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, 7);
        EXPECT_EQ(e.GetBackTrace(), nullptr);
    }
}

void InnerOwnHandlers() {
    TVO_TRY {
        TVO_THROW(TvoRetIndexLarge);
    }
    TVO_CATCH
}

TEST(ExcTest, RaisedInsideBodyGainsOwnHandlerEntry) {
    try {
        InnerOwnHandlers();
        FAIL();
    } catch (const tvo::Exc& e) {
        ASSERT_EQ(e.GetBackTrace()->size(), 2u);
        EXPECT_EQ((*e.GetBackTrace())[0].function, (*e.GetBackTrace())[1].function);
    }
}

TEST(ExcTest, CopiesShareEntries) {
    try {
        TVO_THROW(5);
    } catch (tvo::Exc& e) {
        tvo::Exc copy(e);
        copy.AddBackTrace("a/b.cpp", "f", 1);
        e.AddBackTrace("c.cpp", "g", 2);
        ASSERT_EQ(e.GetBackTrace()->size(), 3u);
        EXPECT_EQ(copy.GetBackTrace()->size(), 3u);
        EXPECT_EQ((*copy.GetBackTrace())[1].file, "b.cpp");
    }
}

TEST(ExcTest, FileBaseNames) {
    EXPECT_EQ(tvo::ExcFileBaseName("../memmanager/mempool.cpp"), "mempool.cpp");
    EXPECT_EQ(tvo::ExcFileBaseName("x\\y/z.cpp"), "z.cpp");
    EXPECT_EQ(tvo::ExcFileBaseName("a/b\\c.cpp"), "c.cpp");
    EXPECT_EQ(tvo::ExcFileBaseName("plain.cpp"), "plain.cpp");
}

}  // namespace

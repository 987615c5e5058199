// Non-finite numbers through the LP writer and back through its reader: an infinity is written as
// the reader's signed infinity word, wherever it stands; a value that is not a number cannot be
// written at all.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "read/lplexer.h"
#include "tarvo.h"

namespace tvo {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const char kLp[] = "Minimize\n obj: x + 2 y\nSubject To\n c1: x + y >= 1\n c2: x - y <= 3\nEnd\n";

class LpNonFiniteTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (TvoModel* m : {&source_, &target_}) {
            ASSERT_EQ(TvoMakeModel(nullptr, m), TvoRetOk);
            TvoSetLoggingToConsole(*m, TvoOff);
        }
        ASSERT_EQ(TvoReadStringProblem(source_, kLp, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                       TvoProblemFormatLp),
                  TvoRetOk);
    }
    void TearDown() override {
        TvoFreeModel(nullptr, &source_);
        TvoFreeModel(nullptr, &target_);
    }
    // Writes the source as LP text and reads it into the target; the codes of both steps.
    std::pair<int, int> RoundTrip() {
        long long len = 0;
        int code = TvoGetWriteStringProblemLengthW(source_, &len, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                                   TvoProblemFormatLp);
        if (code != TvoRetOk) return {code, -1};
        std::vector<wchar_t> text(static_cast<std::size_t>(len));
        code = TvoWriteStringProblemW(source_, text.data(), TvoCompressionTypeNone, TvoEncodingTypeNone,
                                      TvoProblemFormatLp);
        if (code != TvoRetOk) return {code, -1};
        text_.assign(text.data());
        return {code, TvoReadStringProblemW(target_, text.data(), TvoCompressionTypeNone, TvoEncodingTypeNone,
                                            TvoProblemFormatLp)};
    }

    TvoModel source_ = nullptr;
    TvoModel target_ = nullptr;
    std::wstring text_;
};

TEST_F(LpNonFiniteTest, InfinitiesReadBackAsTheReadersInfinity) {
    ASSERT_EQ(TvoSetObjVarsI(source_, 0, kInf), TvoRetOk);   // first objective term
    ASSERT_EQ(TvoSetObjVarsI(source_, 1, -kInf), TvoRetOk);  // a later one
    ASSERT_EQ(TvoSetAIJ(source_, 0, 1, kInf), TvoRetOk);     // a coefficient
    ASSERT_EQ(TvoSetAIJ(source_, 1, 0, -kInf), TvoRetOk);
    ASSERT_EQ(TvoSetLoConsI(source_, 0, kInf), TvoRetOk);  // a right-hand side
    ASSERT_EQ(TvoSetUpVarsI(source_, 1, kInf), TvoRetOk);  // a bound
    ASSERT_EQ(TvoSetKeyVarsI(source_, 1, TvoBndRa), TvoRetOk);
    const std::pair<int, int> codes = RoundTrip();
    ASSERT_EQ(codes.first, TvoRetOk);
    ASSERT_EQ(codes.second, TvoRetOk) << std::string(text_.begin(), text_.end());
    double obj[2] = {0, 0};
    ASSERT_EQ(TvoGetObjVars(target_, obj), TvoRetOk);
    EXPECT_EQ(obj[0], kLpInfinity);
    EXPECT_EQ(obj[1], -kLpInfinity);
    double a = 0.0;
    ASSERT_EQ(TvoGetAIJ(target_, 0, 1, &a), TvoRetOk);
    EXPECT_EQ(a, kLpInfinity);
    ASSERT_EQ(TvoGetAIJ(target_, 1, 0, &a), TvoRetOk);
    EXPECT_EQ(a, -kLpInfinity);
    double lo = 0.0;
    ASSERT_EQ(TvoGetLoConsI(target_, 0, &lo), TvoRetOk);
    EXPECT_EQ(lo, kLpInfinity);
    EXPECT_NE(text_.find(L" <= y <= +inf\n"), std::wstring::npos) << std::string(text_.begin(), text_.end());
}

TEST_F(LpNonFiniteTest, NotANumberIsNotWritten) {
    ASSERT_EQ(TvoSetObjVarsI(source_, 1, std::numeric_limits<double>::quiet_NaN()), TvoRetOk);
    EXPECT_EQ(RoundTrip().first, TvoRetNan);
}

}  // namespace
}  // namespace tvo

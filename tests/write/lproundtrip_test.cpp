// Models written as LP text with full precision read back as the same models.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "read/lpfakemodel.h"
#include "read/lpreader.h"
#include "read/lpreadtarget.h"
#include "write/lptestmodels.h"
#include "write/lpwriter.h"
#include "write/lpwritesource.h"

namespace tvo {
namespace {

struct SortFakeRows {
    void operator()(LpFakeModel& m) const { m.SortRows(); }
};

std::wstring WriteText(LpFakeModel& model, LpCapturedContext& ctx) {
    std::wostringstream out;
    LpWriteSourceOf<LpFakeModel, SortFakeRows> source(model, SortFakeRows());
    WriteLpText(source, ctx.tools, ctx.tools, out, true);
    return out.str();
}

// Returns the reader's code, 0 for success, so callers can print the log on failure. The model
// passed in should be empty, since the problem is read into it.
int ReadText(const std::wstring& text, LpFakeModel& model, LpCapturedContext& ctx) {
    std::wistringstream in(text);
    LpReadTargetOf<LpFakeModel> target(model);
    return LpCodeOf([&] { ReadLpText(target, ctx.tools, ctx.tools, in, false, true); });
}

TEST(LpRoundTripTest, RandomModelsReadBackUnchanged) {
    // The fixed seed makes each run produce the same 300 models, so a failing number can be
    // reproduced.
    RandomLpModel generator(4711);
    for (int t = 0; t < 300; ++t) {
        // A new context for each model keeps the log down to the messages of that model.
        LpCapturedContext ctx;
        LpFakeModel original = generator.Make();
        // Every fourth model, from 0 on, is written with the parameter at 1, and its names are
        // then not compared.
        const bool names = t % 4 != 0;
        original.SetIntParam(TvoPrmIntLpWriteNames, names ? 0 : 1);
        const std::wstring text = WriteText(original, ctx);
        LpFakeModel copy;
        ASSERT_EQ(ReadText(text, copy, ctx), 0) << ctx.log << std::string(text.begin(), text.end());
        SCOPED_TRACE("model " + std::to_string(t));
        ExpectSameModel(original, copy, names);
        // Stops at the first model that differs and prints its LP text, since a mismatch alone
        // does not show what was written.
        if (HasFailure()) {
            ADD_FAILURE() << std::string(text.begin(), text.end());
            break;
        }
    }
}

TEST(LpRoundTripTest, TheSmallExampleSurvivesWriteAndRead) {
    // Covers a maximized objective, a two-sided row, a free variable and an integer one. y has no
    // bounds line and so relies on the LP default of zero to infinity.
    const wchar_t* example =
        L"Maximize\n obj: 3 x + 2 y - z\nSubject To\n c1: x + y + z <= 10\n c2: -5 <= x - y <= 5\n"
        L" c3: 2 x + 3 y >= 4\nBounds\n 0 <= x <= 8\n z free\nGenerals\n y\nEnd\n";
    LpCapturedContext ctx;
    LpFakeModel first;
    ASSERT_EQ(ReadText(example, first, ctx), 0) << ctx.log;
    // Set on the model that is written, before writing, so numbers are not shortened in the text.
    first.SetIntParam(TvoPrmIntLpWritePrecision, 17);
    const std::wstring text = WriteText(first, ctx);
    LpFakeModel second;
    ASSERT_EQ(ReadText(text, second, ctx), 0) << ctx.log;
    ExpectSameModel(first, second, true);
}

}  // namespace
}  // namespace tvo

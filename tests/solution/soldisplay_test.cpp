// Solution record: display of one constraint or one variable on a log stream.
#include <gtest/gtest.h>

#include <ios>
#include <string>
#include <vector>

#include "names/names.h"
#include "solution/sol.h"
#include "solution/soltestpeer.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Appends, so text from several calls piles up in the string until a test clears it.
void Capture(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// Fills up to 30 characters; longer text is left uncut.
std::wstring Pad(std::wstring s) {
    if (s.size() < 30) s.resize(30, L' ');
    return s;
}

// When both parts fit their columns, a line has 30 + 3 + 30 characters and the newline, 64 in
// total.
std::wstring Line(const std::wstring& label, const std::wstring& value) {
    return Pad(label) + L" : " + Pad(value) + L"\n";
}

template <class R>
class SolDisplayTest : public ::testing::Test {
protected:
    SolDisplayTest() {
        // The callback gets the address of out_, so the log text lands in this fixture's own
        // string.
        tools_.SetCallbackW(&Capture, &out_);
        tools_.SetPrefix(false);
    }
    // Members are destroyed in reverse order, out_ before tools_, so the callback is removed
    // first; text sent while tools_ shuts down would otherwise reach a dead string.
    ~SolDisplayTest() override { tools_.SetCallbackW(nullptr, nullptr); }

    // A record of 2 constraints and 8 variables; variable 7 has kx 2, xx 1.5, rc 0.
    Sol<R> Record() {
        Sol<R> s(&tools_);
        s.ExpandCons(2);
        s.ExpandVars(8);
        s.ModifyKx()[7] = TvoStaBa;
        s.ModifyXx()[7] = 1.5;
        s.ModifyRc()[7] = 0;
        // Constraint 1 gets values of its own, while constraint 0 keeps what ExpandCons gave it:
        // key TvoStaBa and zeros.
        s.ModifyKs()[1] = TvoStaFx;
        s.ModifyXs()[1] = -0.0025;
        s.ModifyY()[1] = 1;
        return s;
    }

    Tools tools_{nullptr};
    std::wstring out_;
};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SolDisplayTest, Precisions);

TYPED_TEST(SolDisplayTest, VariableWithoutNames) {
    auto s = this->Record();
    // Numbers come out in scientific form with seven decimals, so 1.5 reads 1.5000000e+00 in both
    // precisions.
    s.DisplayVarsI(TvoStrInfo, 7, nullptr);
    EXPECT_EQ(this->out_, Line(L" Variable", L"7") + Line(L" --kx", L"TvoStaBa") +
                              Line(L" --xx", L"1.5000000e+00") + Line(L" --rc", L"0.0000000e+00"));
}

TYPED_TEST(SolDisplayTest, ConstraintWithoutNames) {
    auto s = this->Record();
    s.DisplayConsI(TvoStrDebug, 1, nullptr);
    EXPECT_EQ(this->out_, Line(L" Constraint", L"1") + Line(L" --ks", L"TvoStaFx") +
                              Line(L" --xs", L"-2.5000000e-03") + Line(L" --y", L"1.0000000e+00"));
}

TYPED_TEST(SolDisplayTest, NameLineOnlyWithNames) {
    auto s = this->Record();
    Names names(this->tools_);
    names.AddName(L"cap");
    // Index 1 exists but has no name, which is different from an index beyond the end of the
    // names.
    names.AddEmpty(1);

    s.DisplayConsI(TvoStrInfo, 0, &names);
    EXPECT_EQ(this->out_, Line(L" Constraint", L"0") + Line(L" --name", L"cap") +
                              Line(L" --ks", L"TvoStaBa") + Line(L" --xs", L"0.0000000e+00") +
                              Line(L" --y", L"0.0000000e+00"));

    this->out_.clear();
    s.DisplayConsI(TvoStrInfo, 1, &names);
    // The placeholder for a missing name is not padded to 30 columns, so this line is put together
    // without Line.
    EXPECT_EQ(this->out_, Line(L" Constraint", L"1") + Pad(L" --name") + L" : unset\n" +
                              Line(L" --ks", L"TvoStaFx") + Line(L" --xs", L"-2.5000000e-03") +
                              Line(L" --y", L"1.0000000e+00"));

    // Too few names: the failure comes after the first line.
    Names shortNames(this->tools_);
    shortNames.AddName(L"only");
    this->out_.clear();
    // Stays at -1 if nothing is thrown, which the comparison below would then reject.
    int code = -1;
    try {
        s.DisplayConsI(TvoStrInfo, 1, &shortNames);
    } catch (const Exc& e) {
        code = e.code_;
    }
    EXPECT_EQ(code, TvoRetPosBug);
    EXPECT_EQ(this->out_, Line(L" Constraint", L"1"));
}

TYPED_TEST(SolDisplayTest, LinesCarryThePrefixAndLeaveTheStreamLeftAdjusted) {
    auto s = this->Record();
    this->tools_.SetPrefix(true);
    s.DisplayVarsI(TvoStrWarning, 7, nullptr);
    const std::wstring tag = L"<Warning> ";
    std::size_t lines = 0;
    // Steps from one line start to the next. As the text ends in a newline, the last step puts pos
    // at size() and the loop stops.
    for (std::size_t pos = 0; pos < this->out_.size(); pos = this->out_.find(L'\n', pos) + 1) {
        EXPECT_EQ(this->out_.compare(pos, tag.size(), tag), 0) << pos;
        ++lines;
    }
    // The heading, kx, xx and rc.
    EXPECT_EQ(lines, 4u);
    // The display leaves its format flags on the stream, so later output there is formatted with
    // them too.
    std::wostream& os = this->tools_.GetStream(TvoStrWarning);
    EXPECT_TRUE(os.flags() & std::ios::left);
    EXPECT_TRUE(os.flags() & std::ios::scientific);
}

TYPED_TEST(SolDisplayTest, UnknownKeysPrintAsNumbers) {
    auto s = this->Record();
    // Neither 9 nor -1 has a key name, so the display falls back to the number instead of failing.
    s.ModifyKx()[0] = 9;
    s.ModifyKx()[1] = -1;
    s.DisplayVarsI(TvoStrInfo, 0, nullptr);
    s.DisplayVarsI(TvoStrInfo, 1, nullptr);
    EXPECT_NE(this->out_.find(Line(L" --kx", L"9")), std::wstring::npos);
    EXPECT_NE(this->out_.find(Line(L" --kx", L"-1")), std::wstring::npos);
}

TYPED_TEST(SolDisplayTest, RefusedStreamWritesNothing) {
    auto s = this->Record();
    int code = -1;
    try {
        s.DisplayConsI(TvoStrAll, 0, nullptr);
    } catch (const Exc& e) {
        code = e.code_;
    }
    EXPECT_EQ(code, TvoRetPosBug);
    // Pushes out text that might still sit in the buffer, so an empty string really means that
    // nothing was written.
    this->tools_.GetStream(TvoStrInfo) << std::flush;
    EXPECT_TRUE(this->out_.empty());
}

}  // namespace
}  // namespace tvo

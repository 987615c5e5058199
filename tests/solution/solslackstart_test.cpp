// Solution record: the all-slack start basis, and the display of all constraints or variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solution/sol.h"
#include "solution/soltestmodel.h"
#include "solution/soltestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Checks the start point that SetDefaultSolution writes from the bound and cost tables, then the
// text output for whole halves of a record. The start tests build the tables with SolTestModel,
// size a Sol to match, and run in double and long double. They first plant old values or flags, so
// that what the call overwrites can be told from what it leaves alone. The display tests collect
// log text in a string and compare the output for a whole half with that of its single items.
template <class R>
class SolSlackStartTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local records are destroyed, so a block still counted
    // here has leaked.
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    Tools tools_{nullptr};
};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SolSlackStartTest, Precisions);

TYPED_TEST(SolSlackStartTest, VariablesStartAtTheBoundTheirKeyNames) {
    typedef TypeParam R;
    struct Case {
        SolTestItem item;
        TvoStatusKey key;
        double value;
    };
    // A ranged variable starts at the bound of smaller magnitude: 0 and 10 give the lower, -10 and
    // 1 the upper. The other keys ignore magnitudes: the TvoBndUp case takes 4 although -1 is
    // nearer to zero, and the free one takes 0, which is neither of its bounds.
    const Case cases[] = {
        {Item(TvoBndRa, -5, 5), TvoStaUp, 5},  // equal magnitudes: upper
        {Item(TvoBndRa, 0, 10), TvoStaLo, 0}, {Item(TvoBndRa, -10, 1), TvoStaUp, 1},
        {Item(TvoBndFr, -3, 3), TvoStaSb, 0}, {Item(TvoBndFx, 3, 3), TvoStaFx, 3},
        {Item(TvoBndUp, -1, 4), TvoStaUp, 4}, {Item(TvoBndLo, -2, 9), TvoStaLo, -2},
    };
    SolTestModel t(this->tools_);
    std::vector<SolTestItem> items;
    for (const Case& c : cases) items.push_back(c.item);
    t.Build({}, items, {});
    Sol<R> s(&this->tools_);
    s.ExpandVars(t.n);
    s.SetDefaultSolution(t.cons, t.vars);
    for (int j = 0; j < t.n; ++j) {
        EXPECT_EQ(s.GetKx()[j], cases[j].key) << j;
        EXPECT_EQ(s.GetXx()[j], cases[j].value) << j;
    }
}

TYPED_TEST(SolSlackStartTest, ConstraintsStartBasicWithTheirSlacks) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndLo, 0, 0, 2.5), Item(TvoBndFx, 1, 1, 0)}, {}, {{}, {}});
    Sol<R> s(&this->tools_);
    s.ExpandCons(2);
    FillDistinct(s, R(1));
    // Has to follow FillDistinct, whose writable accessors reset the status to unknown.
    s.SetSolStatus(TvoSolStatOpt);
    s.SetDefaultSolution(t.cons, t.vars);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.GetKs()[i], TvoStaBa);
        EXPECT_EQ(s.GetXb()[i], 0);
        EXPECT_EQ(s.GetY()[i], 0);
        EXPECT_EQ(s.GetBasisHead()[i], i);
    }
    // The dual is the negated cost, here of 2.5.
    EXPECT_EQ(s.GetDualCons()[0], R(-2.5));
    EXPECT_EQ(s.GetDualCons()[1], 0);
    // -0.0 compares equal to 0, so the sign needs its own check; plainly negating the zero cost
    // would give -0.0.
    EXPECT_FALSE(std::signbit(s.GetDualCons()[1]));
    // Activities, status and defined flag are not touched.
    EXPECT_EQ(s.GetXs()[0], 2);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatOpt);
    EXPECT_TRUE(s.IsDefined());
}

// An unknown bound key gives TvoStaUn and keeps the value; the key list no longer describes the
// keys afterwards.
TYPED_TEST(SolSlackStartTest, UnknownBoundKeyAndStaleKeyList) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({}, {Item(TvoBndLo, 1, 0)}, {});
    t.vars.GetKeysRW()[0] = 9;
    Sol<R> s(&this->tools_);
    s.ExpandVars(1);
    // Written before the two set-up calls, because ModifyXx itself marks both caches stale and the
    // last checks would then prove nothing.
    s.ModifyXx()[0] = 7;
    s.SetUpKeyList();
    s.SetUpStats();
    s.SetDefaultSolution(t.cons, t.vars);
    EXPECT_EQ(s.GetKx()[0], TvoStaUn);
    EXPECT_EQ(s.GetXx()[0], 7);
    EXPECT_FALSE(SolTestPeer::KeyListValid(s));
    EXPECT_FALSE(SolTestPeer::StatsValid(s));

    // Nothing to write: nothing changes.
    SolTestModel empty(this->tools_);
    Sol<R> e(&this->tools_);
    e.SetUpKeyList();
    e.SetDefaultSolution(empty.cons, empty.vars);
    EXPECT_TRUE(SolTestPeer::KeyListValid(e));
    EXPECT_FALSE(e.IsDefined());
}

class SolDisplayListTest : public ::testing::Test {
protected:
    SolDisplayListTest() {
        tools_.SetCallbackW(&SolTestCapture, &out_);
        tools_.SetPrefix(false);
    }
    // Members die in reverse order, out_ before tools_, so the callback is detached while the
    // string it writes to still exists.
    ~SolDisplayListTest() override { tools_.SetCallbackW(nullptr, nullptr); }

    Tools tools_{nullptr};
    std::wstring out_;
};

// The blocks of every item in index order, nothing between them; none for an empty half.
TEST_F(SolDisplayListTest, AllItemsInIndexOrder) {
    Sol<double> s(&tools_);
    s.ExpandVars(2);
    FillDistinct(s, 1.0);
    s.DisplayCons(TvoStrInfo, nullptr);
    EXPECT_EQ(out_, L"");

    s.DisplayVars(TvoStrInfo, nullptr);
    const std::wstring all = out_;
    out_.clear();
    s.DisplayVarsI(TvoStrInfo, 0, nullptr);
    s.DisplayVarsI(TvoStrInfo, 1, nullptr);
    EXPECT_EQ(all, out_);

    Sol<long double> c(&tools_);
    c.ExpandCons(3);
    FillDistinct(c, 1.0L);
    out_.clear();
    c.DisplayCons(TvoStrDebug, nullptr);
    const std::wstring cons = out_;
    out_.clear();
    for (int i = 0; i < 3; ++i) c.DisplayConsI(TvoStrDebug, i, nullptr);
    EXPECT_EQ(cons, out_);
    // Two empty texts would also compare equal; the count shows that something was printed.
    EXPECT_EQ(std::count(cons.begin(), cons.end(), L'\n'), 12);
}

}  // namespace
}  // namespace tvo

// Solution record: copies and conversions between double and long double.
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "solution/sol.h"
#include "solution/soltestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

class SolConvertTest : public ::testing::Test {
protected:
    // Runs after the test body, when the records local to it are destroyed, so a block still
    // counted here was not given back.
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    template <class R>
    Sol<R> Filled(int m, int n, R start = 1) {
        // Both dimensions are set before FillDistinct writes, since it fills the vectors at their
        // current lengths. The result counts as defined.
        Sol<R> s(&tools_);
        s.ExpandCons(m);
        s.ExpandVars(n);
        FillDistinct(s, start);
        return s;
    }

    Tools tools_{nullptr};
};

// Compares representations, because == would call NaN unequal to itself and -0.0 equal to 0.0.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(SolConvertTest, DoubleThroughLongDoubleAndBackIsExact) {
    const double tricky[] = {0.1,  -1e-310,   DBL_MAX,
                             -0.0, 1.0 / 3.0, std::numeric_limits<double>::quiet_NaN()};
    Sol<double> src = Filled<double>(6, 6);
    // Gives the record its ray vectors, so that GetRayCons2 below has storage to write to.
    src.SetSolStatus(TvoSolStatDualInf);
    for (int i = 0; i < 6; ++i) {
        src.ModifyXs()[i] = tricky[i];
        src.ModifyY()[i] = -tricky[i];
        // The reversed order keeps xx different from xs at the same index: xs[0] is 0.1 while
        // xx[0] is NaN, so mixing the two up would be noticed.
        src.ModifyXx()[i] = tricky[5 - i];
        src.GetRayCons2()[i] = tricky[i];
    }
    // Setting the same status again has to leave the ray values just written, as they are compared
    // at the end.
    src.SetSolStatus(TvoSolStatDualInf);

    Sol<long double> wide(&tools_);
    wide.Copy(src, true);
    // Starts smaller than the source and with other values, so the copy has to grow from 2 to 6
    // and replace what was there.
    Sol<double> back = Filled<double>(2, 2);
    back.Copy(wide, true);

    EXPECT_EQ(back.GetSolStatus(), TvoSolStatDualInf);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(SameBits(back.GetXs()[i], tricky[i])) << i;
        EXPECT_TRUE(SameBits(back.GetY()[i], -tricky[i])) << i;
        EXPECT_TRUE(SameBits(back.GetXx()[i], tricky[5 - i])) << i;
        EXPECT_TRUE(SameBits(back.GetRayCons2()[i], tricky[i])) << i;
        // Basic values and reduced costs still hold the ordinary numbers from FillDistinct, so
        // plain equality is enough for them.
        EXPECT_EQ(back.GetXb()[i], src.GetXb()[i]);
        EXPECT_EQ(back.GetRc()[i], src.GetRc()[i]);
    }
}

TEST_F(SolConvertTest, WideningKeepsInfinitiesAndSignedZeros) {
    Sol<double> src = Filled<double>(2, 1);
    src.ModifyXs()[0] = std::numeric_limits<double>::infinity();
    src.ModifyXs()[1] = -0.0;
    src.ModifyRc()[0] = -std::numeric_limits<double>::infinity();
    Sol<long double> wide(src);
    EXPECT_EQ(wide.GetXs()[0], std::numeric_limits<long double>::infinity());
    // The sign is tested separately because -0.0 compares equal to 0.0.
    EXPECT_TRUE(std::signbit(wide.GetXs()[1]));
    EXPECT_EQ(wide.GetRc()[0], -std::numeric_limits<long double>::infinity());
}

TEST_F(SolConvertTest, ConversionConstructorKeepsCachesAndSourceContext) {
    // A second context, distinct from the fixture's, shows where the converted record takes its
    // memory from.
    Tools other(nullptr);
    {
        Sol<long double> src(&other);
        src.ExpandCons(2);
        src.ExpandVars(3);
        FillDistinct(src, 1.0L);
        // Five entries, matching 2 constraints plus 3 variables.
        SolTestPeer::KeyList(src).assign({1, 0, 2, 1, 0});
        SolTestPeer::KeyListValid(src) = true;
        SolTestPeer::StatsValid(src) = true;
        SolTestPeer::NumKeyVars(src)[2] = 3;
        SolTestPeer::StatVars(src)[7] = 0.1L;
        SolTestPeer::StatCons(src)[1] = 1e400L;  // plain conversion: becomes infinite, no failure
        SolTestPeer::MarkStamp(src) = 12;
        // The marks equal the stamp here. The converted record keeps stamp 12 but gets zeroed
        // marks, so none of its entries matches the stamp.
        SolTestPeer::Mark(src).assign(5, 12);
        src.SetSolStatus(TvoSolStatOpt);

        Sol<double> narrow(src);

        EXPECT_EQ(SolTestPeer::Context(narrow), &other);
        EXPECT_EQ(SolTestPeer::Xs(narrow).get_allocator().GetMemAlloc(), &other.GetMem()->GetMemAlloc());
        EXPECT_EQ(narrow.GetNumCons(), 2);
        EXPECT_EQ(narrow.GetNumVars(), 3);
        EXPECT_TRUE(narrow.IsDefined());
        EXPECT_EQ(narrow.GetSolStatus(), TvoSolStatOpt);
        EXPECT_TRUE(SolTestPeer::KeyListValid(narrow));
        EXPECT_TRUE(SolTestPeer::StatsValid(narrow));
        EXPECT_EQ(SolTestPeer::NumKeyVars(narrow)[2], 3);
        // The wider 0.1L rounds to the double 0.1.
        EXPECT_EQ(SolTestPeer::StatVars(narrow)[7], 0.1);
        EXPECT_EQ(SolTestPeer::StatCons(narrow)[1], std::numeric_limits<double>::infinity());
        EXPECT_EQ(Plain(SolTestPeer::KeyList(narrow)), (std::vector<int>{1, 0, 2, 1, 0}));
        EXPECT_EQ(SolTestPeer::MarkStamp(narrow), 12);
        EXPECT_EQ(Plain(SolTestPeer::Mark(narrow)), (std::vector<int>(5, 0)));
        EXPECT_EQ(narrow.GetXs()[1], static_cast<double>(src.GetXs()[1]));
        // Nothing was charged to the fixture's context, as the new record follows its source's
        // context and not some default.
        EXPECT_EQ(SolBlocks(tools_), 0);
    }
    // Both records ended with the inner scope; TearDown looks at tools_ alone, so this context
    // needs its own check.
    EXPECT_EQ(SolBlocks(other), 0);
}

// Where a value lands in a record of m = 2, n = 2 that holds rays.
struct Slot {
    const char* name;
    // Returns a pointer into the record it is given. Ray slots need a status that allocates rays
    // to be set first, otherwise they would index empty vectors.
    std::function<long double*(Sol<long double>&)> at;
};

// The vectors whose narrowing is range checked. The basic values xb are left out because they
// convert without a check. Slots use index 0 or 1, so both ends of the two-entry vectors get
// covered.
std::vector<Slot> CheckedSlots() {
    return {
        {"xs", [](Sol<long double>& s) { return &SolTestPeer::Xs(s)[1]; }},
        {"dualCons", [](Sol<long double>& s) { return &SolTestPeer::DualCons(s)[0]; }},
        {"y", [](Sol<long double>& s) { return &SolTestPeer::Y(s)[1]; }},
        {"xx", [](Sol<long double>& s) { return &SolTestPeer::Xx(s)[0]; }},
        {"rc", [](Sol<long double>& s) { return &SolTestPeer::Rc(s)[1]; }},
        {"rayCons1", [](Sol<long double>& s) { return &SolTestPeer::RayCons1(s)[0]; }},
        {"rayCons2", [](Sol<long double>& s) { return &SolTestPeer::RayCons2(s)[1]; }},
        {"rayVars1", [](Sol<long double>& s) { return &SolTestPeer::RayVars1(s)[1]; }},
        {"rayVars2", [](Sol<long double>& s) { return &SolTestPeer::RayVars2(s)[0]; }},
    };
}

enum class Outcome { Passes, PositiveOverflow, NegativeOverflow };

template <class F>
Outcome RunCast(F&& f) {
    // The two overflow types are siblings, so the direction of the failure is kept apart. Another
    // kind of exception passes through and fails the test.
    try {
        f();
    } catch (const boost::numeric::positive_overflow&) {
        return Outcome::PositiveOverflow;
    } catch (const boost::numeric::negative_overflow&) {
        return Outcome::NegativeOverflow;
    }
    return Outcome::Passes;
}

TEST_F(SolConvertTest, NarrowingIsCheckedForValuesAndRays) {
    const long double inf = std::numeric_limits<long double>::infinity();
    // The nearest long double above DBL_MAX shows that the limit is compared before rounding, not
    // after.
    const long double aboveMax = std::nextafter(static_cast<long double>(DBL_MAX), inf);
    // Infinities are refused although double has them, unlike in the widening direction. NaN
    // passes because it is neither above the upper bound nor below the lower one.
    const struct {
        long double value;
        Outcome outcome;
    } cases[] = {
        {1e400L, Outcome::PositiveOverflow},
        {-1e400L, Outcome::NegativeOverflow},
        {inf, Outcome::PositiveOverflow},
        {-inf, Outcome::NegativeOverflow},
        {aboveMax, Outcome::PositiveOverflow},  // would round down to DBL_MAX, still refused
        {DBL_MAX, Outcome::Passes},
        {-DBL_MAX, Outcome::Passes},
        {std::numeric_limits<long double>::quiet_NaN(), Outcome::Passes},
    };
    // Nine slots by eight values make 72 combinations, each run through the constructor and
    // through Copy.
    for (const Slot& slot : CheckedSlots()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << slot.name << " " << static_cast<double>(c.value));
            Sol<long double> src = Filled<long double>(2, 2);
            // Has to come before the value is placed, because this status creates the ray vectors
            // that four of the slots point into.
            src.SetSolStatus(TvoSolStatPrimInf);
            *slot.at(src) = c.value;

            EXPECT_EQ(RunCast([&] { Sol<double> narrow(src); }), c.outcome);

            // The target starts out defined, so a copy that throws must actively withdraw that:
            // afterwards it is undefined with unknown status instead of claiming its old contents.
            Sol<double> target = Filled<double>(3, 3);
            EXPECT_EQ(RunCast([&] { target.Copy(src, false); }), c.outcome);
            EXPECT_EQ(target.IsDefined(), c.outcome == Outcome::Passes);
            EXPECT_EQ(target.GetSolStatus(),
                      c.outcome == Outcome::Passes ? TvoSolStatPrimInf : TvoSolStatUnk);
        }
    }
}

TEST_F(SolConvertTest, BasicValuesConvertPlainly) {
    Sol<long double> src = Filled<long double>(2, 1);
    // The same 1e400L that is refused in xs becomes infinity here; a range check added to xb would
    // turn this into an exception.
    src.ModifyXb()[0] = 1e400L;
    src.ModifyXb()[1] = -1e400L;
    Sol<double> narrow(src);
    EXPECT_EQ(narrow.GetXb()[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(narrow.GetXb()[1], -std::numeric_limits<double>::infinity());
    Sol<double> copied(&tools_);
    // The assignment path has to treat xb like the constructor does, and the record still ends up
    // defined.
    copied.Copy(src, true);
    EXPECT_EQ(copied.GetXb()[0], std::numeric_limits<double>::infinity());
    EXPECT_TRUE(copied.IsDefined());
}

TEST_F(SolConvertTest, RaysOfOtherLengthsAreCopiedAsTheyAre) {
    Sol<double> src = Filled<double>(2, 3);
    // Set while the record has 2 constraints and 3 variables, which fixes the ray lengths at 2 and
    // 3.
    src.SetSolStatus(TvoSolStatPrimInf);
    src.ExpandCons(2);  // the rays keep the lengths they were allocated with
    src.GetRayCons1()[1] = 4;
    Sol<long double> wide(&tools_);
    wide.Copy(src, false);
    // The record has 4 constraints but the constraint rays keep 2 entries each. A copy asks that
    // the two rays agree with each other, not with the record's dimensions.
    EXPECT_EQ(SolTestPeer::RayCons1(wide).size(), 2u);
    EXPECT_EQ(SolTestPeer::RayCons2(wide).size(), 2u);
    EXPECT_EQ(SolTestPeer::RayVars2(wide).size(), 3u);
    EXPECT_EQ(wide.GetRayCons1()[1], 4.0L);
    EXPECT_EQ(wide.GetNumCons(), 4);
}

}  // namespace
}  // namespace tvo

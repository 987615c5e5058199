// Solution record: accessors, status with its rays, sign change of the duals, statistics.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "solution/sol.h"
#include "solution/soltestpeer.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Checks the state a solution record keeps beside its vectors: the defined flag, the status, the
// rays tied to it, and the flags of the key list and statistics caches. Writable accessors change
// that state as a side effect, so the tests fill values first and set the status or cache flags
// afterwards. SolTestPeer reaches what the public calls don't show, such as ray capacity, and also
// forces states such as vectors of unequal length. Every typed test runs in double and long double
// and must leave no solution blocks behind.
template <class R>
class SolStatusTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    // Growing a record doesn't mark it defined, so a test can still watch that flag change.
    Sol<R> Sized(int m, int n) {
        Sol<R> s(&tools_);
        s.ExpandCons(m);
        s.ExpandVars(n);
        return s;
    }

    // Raises the flags without building either cache. A flag found false later was therefore
    // cleared by the call under test.
    static void Validate(Sol<R>& s) {
        SolTestPeer::KeyListValid(s) = true;
        SolTestPeer::StatsValid(s) = true;
    }

    Tools tools_{nullptr};
};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SolStatusTest, Precisions);

TYPED_TEST(SolStatusTest, WritableAccessMarksTheRecordEvenWhenEmpty) {
    typedef TypeParam R;
    Sol<R> s(&this->tools_);
    EXPECT_EQ(s.GetKs(), nullptr);
    EXPECT_EQ(s.GetBasisHead(), nullptr);
    EXPECT_EQ(s.GetRc(), nullptr);
    EXPECT_FALSE(s.IsDefined());

    // Each writable accessor on its own: null, defined, status unknown, caches stale.
    const std::vector<std::function<const void*(Sol<R>&)>> writers = {
        [](Sol<R>& r) { return r.ModifyKs(); },        [](Sol<R>& r) { return r.ModifyKx(); },
        [](Sol<R>& r) { return r.ModifyBasisHead(); }, [](Sol<R>& r) { return r.ModifyXb(); },
        [](Sol<R>& r) { return r.ModifyXs(); },        [](Sol<R>& r) { return r.ModifyDualCons(); },
        [](Sol<R>& r) { return r.ModifyY(); },         [](Sol<R>& r) { return r.ModifyXx(); },
        [](Sol<R>& r) { return r.ModifyRc(); }};
    for (std::size_t w = 0; w < writers.size(); ++w) {
        // A fresh record for each accessor, since the marks left by one would hide that another
        // fails to set them.
        Sol<R> e(&this->tools_);
        e.SetSolStatus(TvoSolStatOpt);
        this->Validate(e);
        // The vectors are empty, so the pointer is null, yet the call still counts as a write.
        EXPECT_EQ(writers[w](e), nullptr) << w;
        EXPECT_TRUE(e.IsDefined()) << w;
        EXPECT_EQ(e.GetSolStatus(), TvoSolStatUnk) << w;
        EXPECT_FALSE(SolTestPeer::KeyListValid(e)) << w;
        EXPECT_FALSE(SolTestPeer::StatsValid(e)) << w;
    }
    // Reading changes nothing.
    Sol<R> r = this->Sized(2, 2);
    r.SetSolStatus(TvoSolStatOpt);
    this->Validate(r);
    EXPECT_NE(r.GetXs(), nullptr);
    EXPECT_NE(r.GetKx(), nullptr);
    EXPECT_EQ(r.GetSolStatus(), TvoSolStatOpt);
    EXPECT_TRUE(SolTestPeer::StatsValid(r));
    TvoSolStatus status = TvoSolStatUnk;
    r.GetSolStatus(&status);
    EXPECT_EQ(status, TvoSolStatOpt);
    EXPECT_FALSE(r.IsDefined());
    r.SetDefined();
    EXPECT_TRUE(r.IsDefined());
}

TYPED_TEST(SolStatusTest, RaysFollowTheStatus) {
    typedef TypeParam R;
    Sol<R> s = this->Sized(3, 2);
    s.SetSolStatus(TvoSolStatPrimInf);
    // Entering an infeasible status allocates the four rays with zeros, sized 3 for the
    // constraints and 2 for the variables.
    EXPECT_EQ(Values(s.GetRayCons1(), 3), (std::vector<R>(3, 0)));
    EXPECT_EQ(Values(s.GetRayCons2(), 3), (std::vector<R>(3, 0)));
    EXPECT_EQ(Values(s.GetRayVars1(), 2), (std::vector<R>(2, 0)));
    EXPECT_EQ(Values(s.GetRayVars2(), 2), (std::vector<R>(2, 0)));
    EXPECT_EQ(SolTestPeer::RayCons1(s).size(), 3u);
    EXPECT_EQ(SolTestPeer::RayVars2(s).size(), 2u);

    s.GetRayCons1()[1] = 2.5;
    s.GetRayVars1()[0] = -1;
    // Moving from one infeasible status to the other keeps the ray entries, and writing through
    // the ray pointers has not changed the status.
    s.SetSolStatus(TvoSolStatDualInf);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatDualInf);
    EXPECT_EQ(s.GetRayCons1()[1], R(2.5));
    EXPECT_EQ(s.GetRayVars1()[0], R(-1));

    // A writable accessor resets the status directly and keeps the rays.
    s.ModifyXx();
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(s.GetRayCons1()[1], R(2.5));

    // After growth, allocating again extends the rays with zeros and keeps their entries.
    s.ExpandCons(2);
    // Growing the record to 5 constraints leaves the rays at 3 entries; they catch up at the next
    // infeasible status. Until then a ray must not be read up to the new constraint count.
    EXPECT_EQ(SolTestPeer::RayCons1(s).size(), 3u);
    s.SetSolStatus(TvoSolStatPrimInf);
    EXPECT_EQ(Values(s.GetRayCons1(), 5), (std::vector<R>{0, 2.5, 0, 0, 0}));

    s.SetSolStatus(TvoSolStatOpt);
    for (const R* ray : {s.GetRayCons1(), s.GetRayCons2(), s.GetRayVars1(), s.GetRayVars2()})
        EXPECT_EQ(ray, nullptr);
    // Zero capacity shows that the storage was given back, which a null pointer alone would not
    // prove.
    EXPECT_EQ(SolTestPeer::RayCons1(s).capacity(), 0u);
    EXPECT_EQ(SolTestPeer::RayVars2(s).capacity(), 0u);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatOpt);
}

// Whether rays are freed depends on their having entries, not on capacity, so reserved but unused
// storage survives the change of status.
TYPED_TEST(SolStatusTest, FreeingEmptyRaysKeepsTheirSpareStorage) {
    auto s = this->Sized(2, 2);
    SolTestPeer::RayCons1(s).reserve(4);  // empty rays with storage: nothing to free
    s.SetSolStatus(TvoSolStatIntFeas);
    EXPECT_EQ(SolTestPeer::RayCons1(s).capacity(), 4u);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatIntFeas);
}

TYPED_TEST(SolStatusTest, MaximizationNegatesDualsToPositiveZeros) {
    typedef TypeParam R;
    Sol<R> s = this->Sized(2, 1);
    R* dc = s.ModifyDualCons();
    dc[0] = 2;
    dc[1] = 0;
    R* y = s.ModifyY();
    y[0] = -1;
    // Both signs of zero are tried: plain negation would turn the 0 in dc[1] into -0.0 but this
    // one into 0. Both must come out positive.
    y[1] = -0.0;
    s.ModifyRc()[0] = 0.5;
    s.ModifyXs()[0] = 3;
    s.ModifyXx()[0] = -4;
    s.ModifyKs()[1] = TvoStaUp;
    // Must come after the last Modify call, which would clear the flags again.
    this->Validate(s);

    s.Maximization();

    EXPECT_EQ(Values(s.GetDualCons(), 2), (std::vector<R>{-2, 0}));
    EXPECT_EQ(Values(s.GetY(), 2), (std::vector<R>{1, 0}));
    EXPECT_EQ(s.GetRc()[0], R(-0.5));
    EXPECT_FALSE(std::signbit(s.GetDualCons()[1]));
    EXPECT_FALSE(std::signbit(s.GetY()[1]));
    // Activities, variable values and keys stay as they were, though both caches are still marked
    // stale.
    EXPECT_EQ(s.GetXs()[0], R(3));
    EXPECT_EQ(s.GetXx()[0], R(-4));
    EXPECT_EQ(s.GetKs()[1], TvoStaUp);
    EXPECT_FALSE(SolTestPeer::KeyListValid(s));
    EXPECT_FALSE(SolTestPeer::StatsValid(s));
}

TYPED_TEST(SolStatusTest, MaximizationRefusesShortDualVectors) {
    typedef TypeParam R;
    {
        Sol<R> s = this->Sized(2, 2);
        s.ModifyDualCons()[0] = 1;
        // Shortened through the peer so that y no longer matches the constraint duals. The
        // mismatch is found before the first sign changes.
        SolTestPeer::Y(s).resize(1);
        EXPECT_EQ(test::ExcCodeOf([&] { s.Maximization(); }), TvoRetPosBug);
        EXPECT_EQ(s.GetDualCons()[0], R(1));  // nothing changed yet
    }
    {
        Sol<R> s = this->Sized(2, 2);
        s.ModifyDualCons()[0] = 1;
        s.ModifyRc()[0] = 1;
        // The constraint half is complete, so it is negated before the short variable half is
        // detected. After this exception the record holds duals of mixed sign: -1 for the
        // constraint, still 1 for the variable.
        SolTestPeer::Rc(s).resize(1);
        EXPECT_EQ(test::ExcCodeOf([&] { s.Maximization(); }), TvoRetPosBug);
        EXPECT_EQ(s.GetDualCons()[0], R(-1));  // the constraint duals were already negated
        EXPECT_EQ(s.GetRc()[0], R(1));
    }
}

TYPED_TEST(SolStatusTest, StatisticsGroupAbsoluteValuesByKey) {
    typedef TypeParam R;
    // The value a minimum keeps when its group gets no entry, the same for both precisions; the
    // matching maximum stays 0.
    const R big = static_cast<R>(1.7976931348623157e308);
    Sol<R> s = this->Sized(4, 3);
    const char ks[] = {TvoStaBa, TvoStaBa, TvoStaUn, TvoStaLo};
    const R xs[] = {0, -3, 7, 2};
    const R y[] = {1, 0, 5, 0};
    for (int i = 0; i < 4; ++i) {
        s.ModifyKs()[i] = ks[i];
        s.ModifyXs()[i] = xs[i];
        s.ModifyY()[i] = y[i];
    }
    // Key 9 belongs to no group, so the third variable, with value 4 and reduced cost 1, must
    // leave no trace.
    const char kx[] = {TvoStaFx, TvoStaFx, 9};
    const R xx[] = {-0.25, std::numeric_limits<R>::quiet_NaN(), 4};
    const R rc[] = {std::numeric_limits<R>::quiet_NaN(), -6, 1};
    for (int j = 0; j < 3; ++j) {
        s.ModifyKx()[j] = kx[j];
        s.ModifyXx()[j] = xx[j];
        s.ModifyRc()[j] = rc[j];
    }

    // Comes after the loops, as each writable access in them marks the statistics stale.
    s.SetUpStats();

    EXPECT_TRUE(SolTestPeer::StatsValid(s));
    const std::array<R, 20> cons = SolTestPeer::StatCons(s);
    // Constraints 0 and 1 share TvoStaBa, the last group: activities 0 and -3 give 3, 3 and duals
    // 1 and 0 give 1, 1, because zeros are skipped. Constraint 3 gives 2, 2 in the third group,
    // and its zero dual leaves big, 0. The TvoStaUn row with 7 and 5 is not counted.
    const std::vector<R> expectCons = {big, 0, big, 0, big, 0, big, 0, 2, 2,
                                       big, 0, big, 0, big, 0, 3,   3, 1, 1};
    EXPECT_EQ(std::vector<R>(cons.begin(), cons.end()), expectCons);
    const std::array<R, 20> vars = SolTestPeer::StatVars(s);
    // Both fixed variables fall into the first group. NaN is skipped value by value, not item by
    // item: variable 0 still gives 0.25 and variable 1 still gives 6.
    const std::vector<R> expectVars = {0.25, 0.25, 6,   6, big, 0, big, 0, big, 0,
                                       big,  0,    big, 0, big, 0, big, 0, big, 0};
    EXPECT_EQ(std::vector<R>(vars.begin(), vars.end()), expectVars);
}

}  // namespace
}  // namespace tvo

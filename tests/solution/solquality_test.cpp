// Solution quality: key list, fractional basic items, and the figures written into the
// information tables.
#include <gtest/gtest.h>

#include <vector>

#include "solution/sol.h"
#include "solution/soltestmodel.h"
#include "solution/soltestpeer.h"
#include "tools/info.h"
#include "tools/tools.h"

namespace tvo {
namespace {

template <class R>
class SolQualityTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    // Runs UpdateQuality with the usual tolerances unless given.
    void Update(SolTestModel& t, Sol<R>& s, bool maximize, bool mip, bool setStatus, R objConst = 0,
                R tolPrim = 1e-6, R tolDual = 1e-6, R tolInt = 1e-6) {
        s.UpdateQuality(t.m, t.n, t.cons, t.vars, t.a, t.a, objConst, tolPrim, tolDual, tolInt, maximize,
                        info_.ints, info_.dbs, mip, setStatus, nullptr, nullptr, nullptr);
    }
    long long Int(TvoInfoInt i) { return info_.ints.Item(i).Value(); }
    double Db(TvoInfoDb i) { return info_.dbs.Item(i).Value(); }

    Tools tools_{nullptr};
    SolTestInfo info_;
};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SolQualityTest, Precisions);

TYPED_TEST(SolQualityTest, KeyListGroupsByKey) {
    typedef TypeParam R;
    Sol<R> s(&this->tools_);
    s.ExpandCons(5);
    s.ExpandVars(3);
    const TvoStatusKey ks[] = {TvoStaBa, TvoStaFx, TvoStaUn, TvoStaLo, TvoStaFx};
    const TvoStatusKey kx[] = {TvoStaSb, TvoStaUp, TvoStaBa};
    for (int i = 0; i < 5; ++i) s.ModifyKs()[i] = ks[i];
    for (int j = 0; j < 3; ++j) s.ModifyKx()[j] = kx[j];
    s.SetUpKeyList();
    EXPECT_TRUE(SolTestPeer::KeyListValid(s));
    // Fx 1 4, Lo 3, Ba 0, then the unlisted slot; variables Sb 0, Up 1, Ba 2.
    EXPECT_EQ(Plain(SolTestPeer::KeyList(s)), (std::vector<int>{1, 4, 3, 0, 0, 0, 1, 2}));
    EXPECT_EQ(SolTestPeer::NumKeyCons(s), (std::array<int, 5>{2, 0, 1, 0, 1}));
    EXPECT_EQ(SolTestPeer::NumKeyVars(s), (std::array<int, 5>{0, 1, 0, 1, 1}));

    // Every key TvoStaUn: nothing counted; the list keeps its length.
    for (int i = 0; i < 5; ++i) s.ModifyKs()[i] = TvoStaUn;
    for (int j = 0; j < 3; ++j) s.ModifyKx()[j] = TvoStaUn;
    s.SetUpKeyList();
    EXPECT_EQ(SolTestPeer::NumKeyCons(s), (std::array<int, 5>{}));
    EXPECT_EQ(SolTestPeer::NumKeyVars(s), (std::array<int, 5>{}));
    EXPECT_EQ(SolTestPeer::KeyList(s).size(), 8u);
}

TYPED_TEST(SolQualityTest, FractionalBasicItems) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt)},
            {Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt), Item(TvoBndFr, 0, 0, 0, TvoVarTypeBin),
             Item(TvoBndFr, 0, 0, 0, TvoVarTypeCont), Item(TvoBndFr, 0, 0, 0, TvoVarTypeSemiInt),
             Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt)},
            {{0, 0, 0, 0, 0}});
    struct Case {
        int item;  // basis-head entry: constraint 0, or variables from 1
        R value;
        bool listed;
        double fraction;
    };
    const Case cases[] = {
        {1, -2.3, true, 0.3},   // integer, distance 0.3
        {2, 2.95, false, 0},    // binary, distance 0.05
        {3, 0.5, false, 0},     // continuous
        {4, 7.25, true, 0.25},  // semi-integer
        {0, 3.6, true, 0.6},    // constraint of integer type, value in xs
        {5, 2.25, false, 0},    // distance equal to the tolerance does not pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << c.item << " value " << static_cast<double>(c.value));
        Sol<R> s(&this->tools_);
        s.ExpandCons(1);
        s.ExpandVars(5);
        s.ModifyBasisHead()[0] = c.item;
        if (c.item == 0) {
            s.ModifyXs()[0] = c.value;
        } else {
            s.ModifyXx()[c.item - 1] = c.value;
        }
        const double tol = c.item == 5 ? 0.25 : 0.1;
        int count = -1;
        int pos[1] = {-1};
        double frac[1] = {-1};
        s.GetFracBasicList(t.cons, t.vars, &count, pos, frac, tol);
        EXPECT_EQ(count, c.listed ? 1 : 0);
        EXPECT_EQ(s.GetNumFracBasic(t.cons, t.vars, tol), count);
        if (c.listed) {
            EXPECT_EQ(pos[0], 0);
            EXPECT_NEAR(frac[0], c.fraction, 1e-12);
        }
    }
}

TYPED_TEST(SolQualityTest, EmptyDefinedSolutionIsOptimal) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    Sol<R> s(&this->tools_);
    SolTestPeer::Defined(s) = true;
    this->Update(t, s, false, false, false);
    for (TvoInfoDb i : {TvoInfoDbPrimObj, TvoInfoDbPrimBndInf, TvoInfoDbPrimEqInf, TvoInfoDbPrimMaxSbas,
                        TvoInfoDbDualObj, TvoInfoDbDualBndInf, TvoInfoDbDualEqInf, TvoInfoDbDualMaxSbas})
        EXPECT_EQ(this->Db(i), 0) << i;
    EXPECT_EQ(this->Int(TvoInfoIntPrimNumInf), 0);
    EXPECT_EQ(this->Int(TvoInfoIntPrimNumBndFail), 0);
    EXPECT_EQ(this->Int(TvoInfoIntDualNumInf), 0);
    EXPECT_EQ(this->Int(TvoInfoIntSimPrimFeas), 1);
    EXPECT_EQ(this->Int(TvoInfoIntSimDualFeas), 1);
    EXPECT_EQ(this->Int(TvoInfoIntBasSolSta), TvoSolStatOpt);

    // The residual and super-basic tests are strict: a zero tolerance fails even an exact solution.
    this->Update(t, s, false, false, false, 0, 0, 0);
    EXPECT_EQ(this->Int(TvoInfoIntSimPrimFeas), 0);
    EXPECT_EQ(this->Int(TvoInfoIntSimDualFeas), 0);
    EXPECT_EQ(this->Int(TvoInfoIntBasSolSta), TvoSolStatUnk);
}

// min x0 + x1 subject to x0 + x1 >= 2, x >= 0: optimum 2 at x0 = 2 with dual 1.
TYPED_TEST(SolQualityTest, OptimalLpMeasuresAsOptimal) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndLo, 2, 0)}, {Item(TvoBndLo, 0, 0, 1), Item(TvoBndLo, 0, 0, 1)}, {{1, 1}});
    Sol<R> s(&this->tools_);
    s.ExpandCons(1);
    s.ExpandVars(2);
    SetCons<R>(s, 0, TvoStaLo, 2, 1, 1);
    SetVar<R>(s, 0, TvoStaBa, 2, 0);
    SetVar<R>(s, 1, TvoStaLo, 0, 0);
    s.ModifyBasisHead()[0] = 1;
    s.ModifyXb()[0] = 2;
    s.SetSolStatus(TvoSolStatOpt);
    this->Update(t, s, false, false, true, 0.5);
    EXPECT_NEAR(this->Db(TvoInfoDbPrimObj), 2.5, 1e-12);
    EXPECT_NEAR(this->Db(TvoInfoDbDualObj), 2.5, 1e-12);
    EXPECT_EQ(this->Int(TvoInfoIntSimPrimFeas), 1);
    EXPECT_EQ(this->Int(TvoInfoIntSimDualFeas), 1);
    EXPECT_EQ(this->Int(TvoInfoIntBasSolSta), TvoSolStatOpt);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatOpt);

    // Maximize reports the objectives negated: the sum with the constant, then its sign.
    this->Update(t, s, true, false, false, 2);
    EXPECT_NEAR(this->Db(TvoInfoDbPrimObj), -4, 1e-12);
    EXPECT_NEAR(this->Db(TvoInfoDbDualObj), -4, 1e-12);

    // A basic value below its bound: not primal feasible, dual still; status from the flags.
    SetVar<R>(s, 0, TvoStaBa, -1, 0);
    SetCons<R>(s, 0, TvoStaLo, -1, 1, 1);
    this->Update(t, s, false, false, true);
    EXPECT_EQ(this->Int(TvoInfoIntPrimNumInf), 1);
    EXPECT_NEAR(this->Db(TvoInfoDbPrimBndInf), 1 + 3, 1e-12);  // basic 0 - (-1), non-basic |-1 - 2|
    EXPECT_EQ(this->Int(TvoInfoIntSimPrimFeas), 0);
    EXPECT_EQ(this->Int(TvoInfoIntBasSolSta), TvoSolStatDualFeas);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatDualFeas);
}

TYPED_TEST(SolQualityTest, SmallSuperBasicValueIsNotPrimalFeasible) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({}, {Item(TvoBndRa, 0, 1)}, {});
    Sol<R> s(&this->tools_);
    s.ExpandVars(1);
    SetVar<R>(s, 0, TvoStaSb, 0.001);
    this->Update(t, s, false, false, false);
    EXPECT_EQ(this->Int(TvoInfoIntPrimNumBndFail), 0);
    EXPECT_NEAR(this->Db(TvoInfoDbPrimMaxSbas), 0.001, 1e-15);
    EXPECT_EQ(this->Int(TvoInfoIntSimPrimFeas), 0);
}

// An undefined solution: nothing written, the status and its rays stay, the caches are rebuilt.
TYPED_TEST(SolQualityTest, UndefinedSolutionWritesNothing) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({}, {Item(TvoBndLo, 0, 0)}, {});
    for (bool setStatus : {false, true}) {
        Sol<R> s(&this->tools_);
        s.ExpandVars(1);
        s.SetSolStatus(TvoSolStatDualInf);
        s.GetRayVars2()[0] = 4;
        this->Update(t, s, false, false, setStatus);
        for (std::size_t i = 0; i < this->info_.ints.Size(); ++i) EXPECT_FALSE(this->info_.ints.IsSet(i));
        for (std::size_t i = 0; i < this->info_.dbs.Size(); ++i) EXPECT_FALSE(this->info_.dbs.IsSet(i));
        EXPECT_EQ(s.GetSolStatus(), TvoSolStatDualInf);
        ASSERT_NE(s.GetRayVars2(), nullptr);
        EXPECT_EQ(s.GetRayVars2()[0], 4);
        EXPECT_TRUE(SolTestPeer::KeyListValid(s));
        EXPECT_TRUE(SolTestPeer::StatsValid(s));
    }
}

// The MIP flag measures integrality of the variables instead of the dual side.
TYPED_TEST(SolQualityTest, IntegerInfeasibility) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt)},
            {Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt), Item(TvoBndFr, 0, 0, 0, TvoVarTypeBin),
             Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt), Item(TvoBndFr, 0, 0, 0, TvoVarTypeSemiInt),
             Item(TvoBndFr, 0, 0, 0, TvoVarTypeCont), Item(TvoBndFr, 0, 0, 0, TvoVarTypeSemiCont)},
            {{0, 0, 0, 0, 0, 0}});
    Sol<R> s(&this->tools_);
    s.ExpandCons(1);
    s.ExpandVars(6);
    SetCons<R>(s, 0, TvoStaBa, 0.5);  // constraints are not examined here
    const R values[] = {R(2.0000001), R(3.5), R(-1.25), R(0), R(0.5), R(0.5)};
    for (int j = 0; j < 6; ++j) SetVar<R>(s, j, TvoStaBa, values[j]);
    s.SetSolStatus(TvoSolStatPrimInf);
    this->Update(t, s, false, true, true);
    EXPECT_EQ(this->Int(TvoInfoIntIntNumInf), 2);
    EXPECT_NEAR(this->Db(TvoInfoDbIntSumInf), 0.75, 1e-12);
    EXPECT_EQ(this->Int(TvoInfoIntMipIntFeas), 0);
    EXPECT_FALSE(this->info_.ints.IsSet(TvoInfoIntBasSolSta));
    EXPECT_FALSE(this->info_.ints.IsSet(TvoInfoIntSimDualFeas));
    EXPECT_FALSE(this->info_.dbs.IsSet(TvoInfoDbDualObj));
    // Set status with the MIP flag leaves status and rays.
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatPrimInf);
    EXPECT_NE(s.GetRayCons1(), nullptr);

    for (int j = 0; j < 6; ++j) SetVar<R>(s, j, TvoStaBa, R(j));
    this->Update(t, s, false, true, false);
    EXPECT_EQ(this->Int(TvoInfoIntIntNumInf), 0);
    EXPECT_EQ(this->Int(TvoInfoIntMipIntFeas), 1);
}

// Set status on and neither flag: status unknown, rays gone. Off: the entry status comes back with
// its rays sized to the solution.
TYPED_TEST(SolQualityTest, StatusAfterMeasuring) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({}, {Item(TvoBndLo, 0, 0, 1)}, {});
    Sol<R> s(&this->tools_);
    s.ExpandVars(1);
    SetVar<R>(s, 0, TvoStaBa, -1, -1);  // basic below its bound, reduced cost of the wrong sign
    s.SetSolStatus(TvoSolStatPrimInf);
    this->Update(t, s, false, false, false);
    EXPECT_EQ(this->Int(TvoInfoIntBasSolSta), TvoSolStatUnk);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatPrimInf);
    EXPECT_EQ(SolTestPeer::RayVars1(s).size(), 1u);
    EXPECT_FALSE(SolTestPeer::KeyListValid(s));  // the dual measure took writable access

    this->Update(t, s, false, false, true);
    EXPECT_EQ(this->Int(TvoInfoIntBasSolSta), TvoSolStatUnk);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(s.GetRayVars1(), nullptr);
    EXPECT_EQ(SolTestPeer::RayVars1(s).capacity(), 0u);
}

}  // namespace
}  // namespace tvo

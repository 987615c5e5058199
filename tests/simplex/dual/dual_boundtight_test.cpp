// The bound-tightened mode of the dual simplex: entering it, reduced-cost tightening against the
// objective cut-off with its record, and the gradual and the full return to the problem's bounds.
#include "dualmodetestsupport.h"
#include "simplex/boundtightspares.h"

namespace tvo {
namespace {

template <class R>
class DualBoundTightTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualBoundTightTest, Precisions);

const double kInf = kModeInf;

void SetItem(RowColData& t, int i, TvoBoundKey key, double lo, double up) {
    t.GetKeysRW()[i] = static_cast<char>(key);
    t.GetLosRW()[i] = lo;
    t.GetUpsRW()[i] = up;
    RowColElem& e = t.GetElemsRW()[i];
    e.key = static_cast<char>(key);
    e.lo = lo;
    e.up = up;
}

// A run in the bound-tightened mode over the problem's tables: slack basis, factor, copies.
template <class R>
struct TightRun {
    TightRun(const std::vector<TestItem>& rows, const std::vector<TestItem>& cols)
        : p(rows, cols, std::vector<TestCol>(cols.size(), ModeColumn(1))), ds(MakeModeDual(p)) {
        ModeSlackBasis(p, *ds);
        p.lu->SetDim(p.m);
        p.lu->ResetParams();
        EXPECT_EQ(p.lu->Factorize(p.sol->ModifyBasisHead(), false), 0);
        ds->SetOrgRowColData(p.consdata.get(), p.varsdata.get());
        ModePeer::UseBoundTight(*ds) = true;
        ds->EnterBoundTight();
    }
    RowColData& Cons() { return *ModePeer::TightCons(*ds); }
    RowColData& Vars() { return *ModePeer::TightVars(*ds); }
    SimCmd& Cmd() { return ModePeer::Cmd(*ds); }

    SimProblem<R> p;
    std::unique_ptr<DualSimplex<R>> ds;
};

TYPED_TEST(DualBoundTightTest, EnteringTheModeNeedsTheSwitchAndTheProblemsTables) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndRa, 0, 1)}, {Item(TvoBndLo, 0, kInf, 1)}, {ModeColumn(1)});
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    ds->SetIsBoundTight();
    ds->EnterBoundTight();  // the switch is off
    EXPECT_FALSE(ds->GetIsBoundTight());
    EXPECT_EQ(ModePeer::TightVars(*ds), nullptr);
    ModePeer::UseBoundTight(*ds) = true;
    ds->EnterBoundTight();  // nothing to return to
    EXPECT_FALSE(ds->GetIsBoundTight());

    ds->SetOrgRowColData(p.consdata.get(), p.varsdata.get());
    ModePeer::Cmd(*ds).ClearFlags();
    ds->EnterBoundTight();
    ASSERT_TRUE(ds->GetIsBoundTight());
    ASSERT_NE(ModePeer::TightCons(*ds), nullptr);
    ASSERT_NE(ModePeer::TightVars(*ds), nullptr);
    EXPECT_EQ(p.fakecons->GetRowColData(), ModePeer::TightCons(*ds));
    EXPECT_EQ(p.fakevars->GetRowColData(), ModePeer::TightVars(*ds));
    EXPECT_EQ(ModePeer::VarsView(*ds).GetRowColData(), p.varsdata.get());
    EXPECT_TRUE(ModePeer::Cmd(*ds).IsSet(SimCmdCheckDualFeas));
    EXPECT_TRUE(ModePeer::Cmd(*ds).IsSet(SimCmdCalcPrimal));
}

// Variable 0 at its lower bound 0 with cost 2, variable 1 ranged [0, 100] with cost 1; with the
// slack basis the reduced costs are the costs and the objective is 0.
template <class R>
std::unique_ptr<TightRun<R>> CutOffRun() {
    std::unique_ptr<TightRun<R>> r(
        new TightRun<R>({Item(TvoBndRa, -50, 50)}, {Item(TvoBndLo, 0, kInf, 2), Item(TvoBndRa, 0, 100, 1)}));
    // Entering the mode fixes both columns at 0 by the signs of their costs; the copies get the
    // problem's bounds back so that only the cut-off acts below.
    SetItem(r->Vars(), 0, TvoBndLo, 0, kInf);
    SetItem(r->Vars(), 1, TvoBndRa, 0, 100);
    r->p.sol->ModifyRc()[0] = 2;
    r->p.sol->ModifyRc()[1] = 1;
    r->Cmd().ClearFlags();
    r->Cmd().Set(SimCmdIsDualFeas);
    r->Cmd().value_ = 0;
    r->p.PrmDb(TvoPrmDbSimObjUpCut) = 10;
    return r;
}

TYPED_TEST(DualBoundTightTest, CutOffTightensTheUpperBoundsAndRecordsThem) {
    typedef TypeParam R;
    auto r = CutOffRun<R>();
    // A temporary objective in the view keeps its own item records; they must follow the copy.
    r->p.fakevars->SetFakeObj(nullptr);
    r->ds->CheckCutOffBoundTights();
    EXPECT_EQ(r->Vars().GetKeys()[0], TvoBndRa);
    EXPECT_DOUBLE_EQ(r->Vars().GetUps()[0], 5.0);  // 0 + 10 / 2
    EXPECT_DOUBLE_EQ(r->Vars().GetUps()[1], 10.0);
    EXPECT_DOUBLE_EQ(r->p.fakevars->GetElems()[0].up, 5.0);
    EXPECT_EQ(r->p.fakevars->GetElems()[0].key, TvoBndRa);
    EXPECT_EQ(r->p.varsdata->GetUps()[1], 100.0);
    EXPECT_EQ(r->ds->GetNumCutOffBoundTights(), 2);
    EXPECT_EQ(r->ds->GetCutOffKeys().Get(0), 1);
    EXPECT_EQ(r->ds->GetCutOffKeys().Get(1), 1);
    EXPECT_DOUBLE_EQ(r->ds->GetCutOffUps().Get(0), 5.0);
    EXPECT_EQ(r->ds->GetCutOffLos().size_, 0);

    // A lower cut-off tightens again: the value is replaced, the count stays.
    r->p.PrmDb(TvoPrmDbSimObjUpCut) = 4;
    r->ds->CheckCutOffBoundTights();
    EXPECT_DOUBLE_EQ(r->Vars().GetUps()[0], 2.0);
    EXPECT_DOUBLE_EQ(r->ds->GetCutOffUps().Get(0), 2.0);
    EXPECT_EQ(r->ds->GetCutOffUps().size_, 2);
    EXPECT_EQ(r->ds->GetNumCutOffBoundTights(), 2);

    // Variable 1, now [0, 4], at its upper bound with cost -4: the objective is -16 and a
    // cut-off of -6 raises its lower bound to 4 - 10 / 4. Both sides recorded: kind 2, counted once.
    r->p.varsdata->GetObjRW()[1] = -4;
    r->p.sol->ModifyKx()[1] = TvoStaUp;
    r->p.sol->ModifyRc()[1] = -4;
    r->Cmd().value_ = -16;
    r->p.PrmDb(TvoPrmDbSimObjUpCut) = -6;
    r->ds->CheckCutOffBoundTights();
    EXPECT_DOUBLE_EQ(r->Vars().GetLos()[1], 1.5);
    EXPECT_EQ(r->Vars().GetKeys()[1], TvoBndRa);
    EXPECT_DOUBLE_EQ(r->ds->GetCutOffLos().Get(1), 1.5);
    EXPECT_EQ(r->ds->GetCutOffKeys().Get(1), 2);
    EXPECT_EQ(r->ds->GetCutOffKeys().Get(0), 1);
    EXPECT_EQ(r->ds->GetNumCutOffBoundTights(), 2);
}

TYPED_TEST(DualBoundTightTest, CutOffGuardsChangeNothing) {
    typedef TypeParam R;
    enum Guard { NoCutOff, Maximize, Dualized, PhaseOne, NotDualFeasible, AtCutOff, NotTight };
    for (Guard g : {NoCutOff, Maximize, Dualized, PhaseOne, NotDualFeasible, AtCutOff, NotTight}) {
        auto r = CutOffRun<R>();
        switch (g) {
            case NoCutOff:
                r->p.PrmDb(TvoPrmDbSimObjUpCut) = 1e20;
                break;
            case Maximize:
                r->p.PrmInt(TvoPrmIntObjSense) = TvoObjSenseMax;
                break;
            case Dualized:
                r->p.infoint.Item(TvoInfoIntIsDualized).Value() = 1;
                break;
            case PhaseOne:
                r->Cmd().Set(SimCmdIsPhaseOne);
                break;
            case NotDualFeasible:
                r->Cmd().Unset(SimCmdIsDualFeas);
                break;
            case AtCutOff:
                r->Cmd().value_ = 10 - 5e-7;
                break;
            case NotTight:
                r->ds->ClearIsBoundTight();
                break;
        }
        r->p.sol->SetSolStatus(TvoSolStatOpt);
        r->ds->CheckCutOffBoundTights();
        EXPECT_EQ(r->Vars().GetUps()[0], kInf) << g;
        EXPECT_EQ(r->Vars().GetUps()[1], 100.0) << g;
        EXPECT_EQ(r->ds->GetNumCutOffBoundTights(), 0) << g;
        EXPECT_EQ(r->ds->GetCutOffKeys().size_, 0) << g;
        // Only a call that passed the guards marks the solution as modified.
        EXPECT_EQ(r->p.sol->GetSolStatus() == TvoSolStatOpt, g != AtCutOff) << g;
    }
}

TYPED_TEST(DualBoundTightTest, ThreeRelaxationPassesThenFullRemoval) {
    typedef TypeParam R;
    // Constraint: problem [4.995, inf), copy [5, inf) at its lower bound; variable: problem
    // [0, inf), copy [5, inf) at its lower bound.
    TightRun<R> r({Item(TvoBndLo, 4.995, kInf)}, {Item(TvoBndLo, 0, kInf, 1)});
    SetItem(r.Cons(), 0, TvoBndLo, 5, kInf);
    SetItem(r.Vars(), 0, TvoBndLo, 5, kInf);
    r.p.sol->ModifyKs()[0] = TvoStaLo;
    r.p.sol->ModifyXs()[0] = 5;
    r.p.sol->ModifyXx()[0] = 5;
    r.p.sol->ModifyRc()[0] = 1;
    r.p.PrmInt(TvoPrmIntInternal1) = 1;
    const double expectLo[] = {4.99, 4.89, 0};
    for (int pass = 0; pass < 3; ++pass) {
        r.Cmd().Set(SimCmdIsPhaseOne);
        EXPECT_EQ(r.ds->RemoveBoundTight(false), 0) << pass;
        ASSERT_TRUE(r.ds->GetIsBoundTight()) << pass;
        EXPECT_EQ(ModePeer::Removals(*r.ds), pass + 1);
        EXPECT_NEAR(r.Vars().GetLos()[0], expectLo[pass], 1e-12) << pass;
        EXPECT_NEAR(static_cast<double>(r.p.sol->GetXx()[0]), expectLo[pass], 1e-12) << pass;
        EXPECT_EQ(r.p.sol->GetKx()[0], TvoStaLo);
        EXPECT_FALSE(r.Cmd().IsSet(SimCmdIsPhaseOne));
        for (int f :
             {SimCmdCalcObj, SimCmdCalcPrimal, SimCmdCalcDual, SimCmdCalcDualSlacks, SimCmdCheckDualFeas})
            EXPECT_TRUE(r.Cmd().IsSet(f)) << f;
    }
    // The constraint was clamped at the problem's bound on the first pass.
    EXPECT_EQ(r.Cons().GetLos()[0], 4.995);
    EXPECT_EQ(r.p.sol->GetXs()[0], static_cast<R>(4.995));

    // The fourth call removes the mode even though it does not ask for it.
    EXPECT_EQ(r.ds->RemoveBoundTight(false), 0);
    EXPECT_FALSE(r.ds->GetIsBoundTight());
    EXPECT_EQ(ModePeer::TightCons(*r.ds), nullptr);
    EXPECT_EQ(ModePeer::TightVars(*r.ds), nullptr);
    EXPECT_EQ(r.p.fakecons->GetRowColData(), r.p.consdata.get());
    EXPECT_EQ(r.p.fakevars->GetRowColData(), r.p.varsdata.get());
    EXPECT_EQ(ModePeer::ConsView(*r.ds).GetRowColData(), r.p.consdata.get());
    EXPECT_EQ(r.p.PrmInt(TvoPrmIntInternal1), 0);
    EXPECT_EQ(r.p.sol->GetXx()[0], static_cast<R>(0));
}

TYPED_TEST(DualBoundTightTest, OnePassOverFixedCopyItems) {
    typedef TypeParam R;
    const double tolD = 1e-6;
    struct Case {
        bool isCons;
        double loP, upP;  // problem bounds (ranged), copy fixed at 5
        TvoStatusKey status;
        double d;
        double lo1, up1;
        TvoStatusKey status1;
        double x1;
    };
    const Case cases[] = {
        {false, 0, 10, TvoStaFx, 2 * tolD, 4.99, 5, TvoStaLo, 4.99},
        {false, 0, 10, TvoStaFx, -2 * tolD, 4.99, 5.01, TvoStaUp, 5.01},
        {false, 0, 10, TvoStaFx, tolD, 4.99, 5.01, TvoStaLo, 4.99},
        {true, 0, 10, TvoStaFx, -2 * tolD, 4.99, 5.01, TvoStaUp, 5.01},
        {false, 4, 5, TvoStaLo, tolD, 4.99, 5, TvoStaUp, 5},
        {true, 4, 5, TvoStaLo, tolD, 4.99, 5, TvoStaLo, 4.99},
    };
    for (const Case& c : cases) {
        // Variable 1 moves on every pass, so the pass keeps the mode even when item 0 only
        // changes its status.
        TightRun<R> r({Item(TvoBndRa, c.isCons ? c.loP : -1, c.isCons ? c.upP : 1)},
                      {Item(TvoBndRa, c.isCons ? -1 : c.loP, c.isCons ? 1 : c.upP), Item(TvoBndLo, 0, kInf)});
        SetItem(c.isCons ? r.Cons() : r.Vars(), 0, TvoBndFx, 5, 5);
        SetItem(r.Vars(), 1, TvoBndLo, 1, kInf);
        r.p.sol->ModifyXx()[1] = 1;
        r.p.sol->ModifyRc()[1] = 1;
        char& s = c.isCons ? r.p.sol->ModifyKs()[0] : r.p.sol->ModifyKx()[0];
        s = static_cast<char>(c.status);
        (c.isCons ? r.p.sol->ModifyXs() : r.p.sol->ModifyXx())[0] = 5;
        (c.isCons ? r.p.sol->ModifyY() : r.p.sol->ModifyRc())[0] = static_cast<R>(c.d);
        EXPECT_EQ(r.ds->RemoveBoundTight(false), 0);
        ASSERT_TRUE(r.ds->GetIsBoundTight());
        RowColData& t = c.isCons ? r.Cons() : r.Vars();
        const R x = (c.isCons ? r.p.sol->GetXs() : r.p.sol->GetXx())[0];
        EXPECT_EQ(t.GetKeys()[0], TvoBndRa) << c.isCons << " " << c.d;
        EXPECT_NEAR(t.GetLos()[0], c.lo1, 1e-12) << c.isCons << " " << c.d;
        EXPECT_NEAR(t.GetUps()[0], c.up1, 1e-12) << c.isCons << " " << c.d;
        EXPECT_EQ((c.isCons ? r.p.sol->GetKs() : r.p.sol->GetKx())[0], c.status1) << c.isCons << " " << c.d;
        EXPECT_NEAR(static_cast<double>(x), c.x1, 1e-12) << c.isCons << " " << c.d;
    }
}

TYPED_TEST(DualBoundTightTest, FullRemovalRepairsStatusesAgainstTheProblem) {
    typedef TypeParam R;
    TightRun<R> r({Item(TvoBndRa, -1, 1)}, {Item(TvoBndRa, 0, 4), Item(TvoBndLo, 1, kInf),
                                            Item(TvoBndFr, -kInf, kInf), Item(TvoBndLo, 2, kInf)});
    const TvoStatusKey status[] = {TvoStaFx, TvoStaUn, TvoStaLo, TvoStaLo};
    const double x[] = {2, 7, 3, 9};
    for (int j = 0; j < 4; ++j) {
        r.p.sol->ModifyKx()[j] = static_cast<char>(status[j]);
        r.p.sol->ModifyXx()[j] = static_cast<R>(x[j]);
    }
    r.p.fakevars->SetFakeObj(nullptr);
    r.ds->SetIsPerturbed();
    // Midway in a range goes up; an undecided item is placed but not counted; free becomes
    // superbasic where it is; a fitting status just returns to its bound.
    EXPECT_EQ(r.ds->RemoveBoundTight(true), 2);
    const TvoStatusKey expectStatus[] = {TvoStaUp, TvoStaLo, TvoStaSb, TvoStaLo};
    const double expectX[] = {4, 1, 3, 2};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(r.p.sol->GetKx()[j], expectStatus[j]) << j;
        EXPECT_EQ(r.p.sol->GetXx()[j], static_cast<R>(expectX[j])) << j;
    }
    EXPECT_FALSE(r.ds->GetIsBoundTight());
    EXPECT_FALSE(r.ds->GetIsPerturbed());
    EXPECT_FALSE(r.p.fakevars->IsFakeObj());
    EXPECT_EQ(ModePeer::Removals(*r.ds), 0);
    EXPECT_EQ(r.p.PrmInt(TvoPrmIntInternal1), 0);

    // With the mode off nothing happens, not even the perturbation removal.
    r.ds->SetIsPerturbed();
    r.Cmd().ClearFlags();
    EXPECT_EQ(r.ds->RemoveBoundTight(true), 0);
    EXPECT_TRUE(r.ds->GetIsPerturbed());
    EXPECT_FALSE(r.Cmd().WasSet(SimCmdCalcPrimal));
}

// Every bound and key of a table, for comparing copies.
std::vector<double> TableImage(const RowColData& t) {
    std::vector<double> img;
    for (int i = 0; i < t.n_; ++i) {
        const RowColElem& e = t.GetElems()[i];
        for (double x : {static_cast<double>(t.GetKeys()[i]), t.GetLos()[i], t.GetUps()[i], t.GetObj()[i],
                         static_cast<double>(e.key), e.lo, e.up, e.c})
            img.push_back(x);
    }
    return img;
}

// Kept spares: the copies a run ends with go back to them, whether the run is dropped in the
// mode or leaves it fully, and the next run refills the same tables with what a fresh copy holds.
// Two problems go through the same runs, one with spares and one without (a run leaves its
// problem changed, so each round is compared with its own twin).
TYPED_TEST(DualBoundTightTest, KeptSparesTakeTheCopiesBackAndTheNextRunRefillsThem) {
    typedef TypeParam R;
    // The row's upper side with x0 >= 3 bounds x1 below its own 10 in the copy.
    const std::vector<TestItem> rows = {Item(TvoBndUp, -kInf, 4)};
    const std::vector<TestItem> cols = {Item(TvoBndRa, 3, 10, 1), Item(TvoBndRa, 0, 10, 1)};
    const std::vector<TestCol> a(cols.size(), ModeColumn(1));
    SimProblem<R> twin(rows, cols, a);
    // The spares belong to the problem's context, which outlives them.
    SimProblem<R> kept(rows, cols, a);
    BoundTightSpares spares;
    const RowColData* keptCons = nullptr;
    const RowColData* keptVars = nullptr;
    for (bool fullRemoval : {false, true, false}) {
        std::vector<double> images[2][2];
        const RowColData* copies[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            SimProblem<R>& p = side == 0 ? twin : kept;
            auto ds = MakeModeDual(p);
            if (side == 1) ds->SetBoundTightSpares(&spares);
            ModeSlackBasis(p, *ds);
            p.lu->SetDim(p.m);
            p.lu->ResetParams();
            ASSERT_EQ(p.lu->Factorize(p.sol->ModifyBasisHead(), false), 0);
            ds->SetOrgRowColData(p.consdata.get(), p.varsdata.get());
            ModePeer::UseBoundTight(*ds) = true;
            ds->EnterBoundTight();
            RowColData* c = ModePeer::TightCons(*ds);
            RowColData* v = ModePeer::TightVars(*ds);
            ASSERT_NE(c, nullptr);
            ASSERT_NE(v, nullptr);
            ASSERT_LT(v->GetUps()[1], 10.0);
            images[side][0] = TableImage(*c);
            images[side][1] = TableImage(*v);
            copies[0] = c;
            copies[1] = v;
            // The copies change, so a refill must write every entry again.
            SetItem(*v, 0, TvoBndFx, 7, 7);
            if (fullRemoval) {
                p.PrmInt(TvoPrmIntInternal1) = 1;
                for (int pass = 0; pass < 4; ++pass) ds->RemoveBoundTight(false);
                ASSERT_FALSE(ds->GetIsBoundTight());
                EXPECT_EQ(ModePeer::TightVars(*ds), nullptr);
            }
        }
        EXPECT_EQ(images[1][0], images[0][0]) << fullRemoval;
        EXPECT_EQ(images[1][1], images[0][1]) << fullRemoval;
        if (keptCons != nullptr) {
            EXPECT_EQ(copies[0], keptCons) << "refilled, not allocated";
            EXPECT_EQ(copies[1], keptVars);
        }
        keptCons = copies[0];
        keptVars = copies[1];
    }
}

}  // namespace
}  // namespace tvo

// The driver's control flow with scripted passes in place of the dual simplex: optimizer choice,
// start-basis restart, hand-over of state, clean-up pass, events.
#include <gtest/gtest.h>

#include "simplex/primalpass.h"
#include "simplex/simplexdriver.h"
#include "simplextestsupport.h"

namespace tvo {
namespace {

// A test fills the first four fields before a run; the scripted pass acts on them and writes what
// it observed into the rest. The driver gets the passes as types through OptimizeWith, so the test
// holds no pass object and the two sides meet in this static script. The main pass reads all four
// inputs, the clean-up pass just the status.
struct PassScript {
    int status = 0;
    bool perturb = false;
    bool switchquad = false;
    int raise = 0;  // an Exc code to raise, 0 for none
    // What the pass saw.
    int runs = 0;
    bool sawhotstart = false;
    bool sawremove = false;
    bool sawperturbed = false;
    // Starts at -1 because 0 is a value the clean-up pass can really see; -1 left after a run
    // means that no clean-up pass recorded it.
    int sawperturbparam = -1;
};

// Stands in for the dual simplex: the driver's main pass.
template <class R>
class ScriptedMainPass : public Simplex<R> {
public:
    // No test calls this constructor. The class is handed over as a template argument, so the
    // parameter list has to fit what the driver passes.
    ScriptedMainPass(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint, Param<double>* prmdb,
                     FakeRowColData* fc, FakeRowColData* fv, double objconst, Matrix* a, Matrix* r,
                     SimHistory* h, Lu<R>* lu, Sol<R>* sol, Info<long long>* ii, Info<double>* id,
                     LpTransform* lt, OptimizeCallback cb, void* ch, void* cu, bool nostartlog, bool noendlog)
        : Simplex<R>(tools, log, cons, vars, prmint, prmdb, fc, fv, objconst, a, r, h, lu, sol, ii, id, lt,
                     cb, ch, cu, nostartlog, noendlog),
          prmint_(prmint) {}
    // The observations are recorded before anything else, so they are there even when the script
    // raises. A raise leaves status, validity and flags of the pass as they were.
    void Optimize(bool) {
        PassScript& s = script;
        ++s.runs;
        s.sawhotstart = this->GetHotStart();
        s.sawperturbed = this->GetIsPerturbed();
        if (s.raise != 0) TVO_THROW(s.raise);
        this->SetStatus(s.status);
        // Marks the pass's state in every run that does not raise: a driver object with this flag
        // cleared has taken the state over, one with it still set has not.
        this->SetPrimValid(false);
        if (s.perturb) this->SetIsPerturbed();
        if (s.switchquad) this->SetSwitchToQuad();
    }
    static PassScript script;
    Param<int>* prmint_;
};
// One script per precision, since each instantiation has its own static member.
template <class R>
PassScript ScriptedMainPass<R>::script;

// Records what the clean-up pass is handed.
template <class R>
class ScriptedCleanupPass : public PrimalPass<R> {
public:
    // Takes one argument less than the main pass: there is no flag for the end log.
    ScriptedCleanupPass(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint, Param<double>* prmdb,
                        FakeRowColData* fc, FakeRowColData* fv, double objconst, Matrix* a, Matrix* r,
                        SimHistory* h, Lu<R>* lu, Sol<R>* sol, Info<long long>* ii, Info<double>* id,
                        LpTransform* lt, OptimizeCallback cb, void* ch, void* cu, bool nostartlog)
        : PrimalPass<R>(tools, log, cons, vars, prmint, prmdb, fc, fv, objconst, a, r, h, lu, sol, ii, id, lt,
                        cb, ch, cu, nostartlog),
          prmint_(prmint) {}
    // The state is recorded first, because the real primal pass that runs next may change the very
    // flags being observed.
    void Optimize(bool b) {
        PassScript& s = script;
        ++s.runs;
        s.sawhotstart = this->GetHotStart();
        s.sawremove = this->GetRemovePerturbAtOpt();
        // One flag for three kinds of leftover change, so a single check shows that none of them
        // reached the pass.
        s.sawperturbed = this->GetIsPerturbed() || this->GetIsShifted() || this->GetIsBoundTight();
        s.sawperturbparam = prmint_->GetElem(TvoPrmIntSimPerturbLevel).Get(ParamCur);
        PrimalPass<R>::Optimize(b);
        // Set after the real pass so that a scripted failure replaces its result; with 0 the real
        // status stands.
        if (s.status != 0) this->SetStatus(s.status);
    }
    static PassScript script;
    Param<int>* prmint_;
};
template <class R>
PassScript ScriptedCleanupPass<R>::script;

template <class R>
class SimplexDriverTest : public ::testing::Test {
protected:
    // The scripts are static and would carry counts and settings from one test into the next
    // without this reset. In the problem, both columns at 0 give row activity 0, inside [-10, 10],
    // and no cost is negative, so for a minimum the real clean-up pass has nothing to improve.
    void SetUp() override {
        ScriptedMainPass<R>::script = PassScript();
        ScriptedCleanupPass<R>::script = PassScript();
        p.reset(new SimProblem<R>({Item(TvoBndRa, -10, 10, 1)},
                                  {Item(TvoBndRa, 0, 4, 1), Item(TvoBndLo, 0, 0, 2)},
                                  {{{0, 1.0}}, {{0, 2.0}}}));
    }
    void Run(Simplex<R>& s) { s.template OptimizeWith<ScriptedMainPass<R>, ScriptedCleanupPass<R>>(); }
    PassScript& Main() { return ScriptedMainPass<R>::script; }
    PassScript& Cleanup() { return ScriptedCleanupPass<R>::script; }
    bool Logged(const wchar_t* text) const { return p->log.find(text) != std::wstring::npos; }

    std::unique_ptr<SimProblem<R>> p;
};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexDriverTest, Precisions);

TYPED_TEST(SimplexDriverTest, EveryOptimizerValueRunsTheMainPass) {
    auto& p = this->p;
    for (int opt : {TvoOptFree, TvoOptPrim, TvoOptDual}) {
        p->log.clear();
        // Drops the solution of the previous round; otherwise it could serve as a start point and
        // the log would no longer say that no hotstart was used.
        p->sol->Undefine();
        this->Main().runs = 0;
        p->PrmInt(TvoPrmIntOptimizer) = opt;
        auto s = p->Make();
        // The request reaches the pass although there is no start point to use: the flag and the
        // logged message are separate things.
        s->SetHotStart(true);
        this->Run(*s);
        EXPECT_EQ(s->GetStatus(), 0);
        EXPECT_EQ(this->Main().runs, 1) << "optimizer " << opt;
        EXPECT_TRUE(this->Main().sawhotstart);
        EXPECT_EQ(this->Cleanup().runs, 0);
        EXPECT_EQ(p->log, L"Starting Simplex Optimizer\nNo hotstart used\nCompleted Simplex Optimizer\n");
        // The pass's state came back.
        EXPECT_FALSE(s->GetPrimValid());
        EXPECT_TRUE(s->GetDualValid());
    }
    EXPECT_EQ(p->infoint.Item(TvoInfoIntOptSizeCons).Value(), 1);
    EXPECT_EQ(p->infoint.Item(TvoInfoIntOptSizeVars).Value(), 2);
    EXPECT_EQ(p->infoint.Item(TvoInfoIntOptSizeAnz).Value(), 2);
    EXPECT_TRUE(p->infodb.IsSet(TvoInfoDbSimTime));
}

TYPED_TEST(SimplexDriverTest, UnknownOptimizerFailsBeforeTheFactorIsTouched) {
    auto& p = this->p;
    p->PrmInt(TvoPrmIntOptimizer) = 3;
    // Dimension and tolerance are set by hand as a marker: a driver that prepared the factor
    // before checking the optimizer would overwrite the 0.5.
    p->lu->SetDim(1);
    p->lu->SetMarkoTol(0.5);
    auto s = p->Make();
    EXPECT_EQ(ExcCodeOf([&] { this->Run(*s); }), TvoRetPosBug);
    EXPECT_EQ(this->Main().runs, 0);
    EXPECT_EQ(static_cast<double>(p->lu->GetMarkoTol()), 0.5);
    EXPECT_FALSE(p->sol->IsDefined());
    // Start event before the failure, end event on the way out.
    EXPECT_EQ(p->log, L"Starting Simplex Optimizer\nCompleted Simplex Optimizer\n");
}

TYPED_TEST(SimplexDriverTest, SingularStartPointAtTheTopThresholdIsDroppedAndRebuilt) {
    typedef TypeParam R;
    // A start point whose basis is two parallel columns, with the threshold at the top of the
    // ladder: the repair gives up, the start point is dropped and the slack basis built.
    SimProblem<R> q({Item(TvoBndRa, -10, 10), Item(TvoBndRa, -10, 10)},
                    {Item(TvoBndRa, -1, 1), Item(TvoBndRa, -1, 1)},
                    {{{0, 1.0}, {1, 1.0}}, {{0, 2.0}, {1, 2.0}}});
    q.PrmDb(TvoPrmDbSimTolMarko) = 0.95;
    char* ks = q.sol->ModifyKs();
    ks[0] = TvoStaLo;
    ks[1] = TvoStaLo;
    q.sol->ModifyXs()[0] = -10;
    q.sol->ModifyXs()[1] = -10;
    q.sol->ModifyKx()[0] = TvoStaBa;
    q.sol->ModifyKx()[1] = TvoStaBa;
    // Head entries count the rows first: with two rows, 2 is column 0 and 3 is column 1. The basis
    // matrix has rows (1, 2) and (1, 2), with determinant 1 * 2 - 2 * 1 = 0.
    q.sol->ModifyBasisHead()[0] = 2;
    q.sol->ModifyBasisHead()[1] = 3;
    auto s = q.Make();
    this->Run(*s);
    EXPECT_EQ(s->GetStatus(), 0);
    EXPECT_EQ(this->Main().runs, 1);
    EXPECT_EQ(
        q.log,
        L"Starting Simplex Optimizer\nAdvanced hotstart used\nRefactor LU factor\n"
        L"Dumping the solution and restart due to numerical issues, this is highly unexpected please contact "
        L"support.\nNo hotstart used\nCompleted Simplex Optimizer\n");
    EXPECT_EQ(q.sol->GetKs()[0], TvoStaBa);  // the slack basis
    EXPECT_EQ(q.sol->GetKs()[1], TvoStaBa);
}

TYPED_TEST(SimplexDriverTest, AFailedMainPassHandsNothingBack) {
    auto& p = this->p;
    this->Main().status = TvoRetTimeLimit;
    this->Main().perturb = true;
    auto s = p->Make();
    s->GetCutOffLos().ChangeIdx(1, 4.0);
    // Nonzero, so that a count reset to 0 by the run would show in the check below.
    s->SetNumCutOffBoundTights(1);
    this->Run(*s);
    EXPECT_EQ(s->GetStatus(), TvoRetTimeLimit);
    EXPECT_TRUE(s->GetPrimValid());  // the pass cleared it; not copied back
    EXPECT_FALSE(s->GetIsPerturbed());
    EXPECT_EQ(s->GetNumCutOffBoundTights(), 1);
    EXPECT_EQ(this->Cleanup().runs, 0);
    EXPECT_TRUE(this->Logged(L"Completed Simplex Optimizer"));
}

TYPED_TEST(SimplexDriverTest, PerturbationLeftInPlaceIsCleanedUp) {
    auto& p = this->p;
    this->Main().perturb = true;
    // Any nonzero level would do: the driver has to write the 0 that the clean-up pass then reads.
    p->PrmInt(TvoPrmIntSimPerturbLevel) = 50;
    auto s = p->Make();
    s->SetHotStart(true);
    // The shift is set on the driver's object and the perturbation by the pass, so both sources
    // have to be cleared before the clean-up.
    s->SetIsShifted();
    this->Run(*s);
    EXPECT_EQ(s->GetStatus(), 0);
    EXPECT_EQ(this->Cleanup().runs, 1);
    EXPECT_FALSE(this->Cleanup().sawhotstart);
    EXPECT_TRUE(this->Cleanup().sawremove);
    EXPECT_FALSE(this->Cleanup().sawperturbed);
    EXPECT_EQ(this->Cleanup().sawperturbparam, 0);
    EXPECT_EQ(p->PrmInt(TvoPrmIntSimPerturbLevel), 0);  // stays in the caller's table
    EXPECT_FALSE(s->GetIsPerturbed() || s->GetIsShifted() || s->GetIsBoundTight());
    EXPECT_TRUE(this->Logged(L"Completed Simplex Optimizer"));
    // A failing clean-up pass passes its status on.
    this->Cleanup().status = TvoRetNumerical;
    // The script still asks for a perturbation, so the second run reaches the clean-up pass again,
    // this time from no start point.
    p->sol->Undefine();
    auto t = p->Make();
    this->Run(*t);
    EXPECT_EQ(t->GetStatus(), TvoRetNumerical);
}

TYPED_TEST(SimplexDriverTest, ARequestForLongDoubleKeepsThePerturbationAndWritesNoEndEvent) {
    auto& p = this->p;
    this->Main().perturb = true;
    // Set together with the perturbation to show which wins: the request holds the clean-up back.
    this->Main().switchquad = true;
    auto s = p->Make();
    this->Run(*s);
    EXPECT_EQ(this->Cleanup().runs, 0);
    EXPECT_TRUE(s->GetSwitchToQuad());
    EXPECT_TRUE(s->GetIsPerturbed());
    EXPECT_FALSE(this->Logged(L"Completed"));
    // The long double re-solve cleans up.
    p->log.clear();
    auto t = p->Make();
    // Carries the perturbation and the request over from the first object, as the re-solve would
    // find them.
    t->SimUpdateNonInputs(*s);
    // Makes the difference to the first run: the clean-up now takes place although the request is
    // still set.
    t->SetIsQuad();
    this->Run(*t);
    EXPECT_EQ(this->Cleanup().runs, 1);
    EXPECT_FALSE(this->Logged(L"Completed"));  // the request is still set on the object
}

TYPED_TEST(SimplexDriverTest, LogLevelZeroWritesNoEvents) {
    auto& p = this->p;
    p->PrmInt(TvoPrmIntSimLogLevel) = 0;
    auto s = p->Make();
    this->Run(*s);
    EXPECT_EQ(p->log, L"");
    EXPECT_FALSE(p->infodb.IsSet(TvoInfoDbSimTime));
}

TYPED_TEST(SimplexDriverTest, AFailureInsideWritesTheEndEventAndTravelsOn) {
    auto& p = this->p;
    this->Main().raise = TvoRetSpace;
    // The second argument suppresses the end log, yet the end event is expected when an exception
    // leaves the run.
    auto s = p->Make(false, true);  // even with the end log suppressed
    EXPECT_EQ(ExcCodeOf([&] { this->Run(*s); }), TvoRetSpace);
    EXPECT_TRUE(this->Logged(L"Completed Simplex Optimizer"));
}

}  // namespace
}  // namespace tvo

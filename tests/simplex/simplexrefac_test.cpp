// Refactorization: reordering of kept values, repair of singular bases along the threshold
// ladder, the leaving variable's bound, the drop tolerance cap.
#include <gtest/gtest.h>

#include <string>

#include "simplextestsupport.h"

namespace tvo {
namespace {

// Drives SimLuRefac and, through the test peer, RepairPair on tiny problems in double and long
// double, with the basis written by hand into the solution. The basis head numbers slack i as i
// and column j as m + j, while m + n marks an empty position. A refactorization needs the factor's
// dimension and parameters set beforehand. It may permute the head, so checks sort the head or
// follow single variables. Outcomes are spread over the return value, the status, the command
// flags and the solution, factor and log that the problem shares with the simplex.
template <class R>
class SimplexRefacTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexRefacTest, Precisions);

// The tests expect a singular refactorization to raise these together, repaired or not, and a
// nonsingular one to raise none. A flag missing from this list would escape both helpers below.
const int kRecomputeFlags[] = {SimCmdCalcObj, SimCmdCalcPrimal, SimCmdCalcDual, SimCmdCalcDualSlacks,
                               SimCmdCheckDualFeas};

// m rows; columns 0 and 1 are parallel (rows 0 and 1), the others are unit columns of rows 2..m-1.
// All columns basic, all slacks at their lower bounds: a singular basis.
template <class R>
std::unique_ptr<SimProblem<R>> SingularProblem(int m, TestItem colitem) {
    std::vector<TestItem> rows(m, Item(TvoBndRa, -10, 10));
    std::vector<TestCol> cols = {{{0, 1.0}, {1, 1.0}}, {{0, 2.0}, {1, 2.0}}};
    for (int i = 2; i < m; ++i) cols.push_back({{i, 1.0}});
    std::vector<TestItem> items(cols.size(), colitem);
    std::unique_ptr<SimProblem<R>> p(new SimProblem<R>(rows, items, cols));
    char* ks = p->sol->ModifyKs();
    R* xs = p->sol->ModifyXs();
    char* kx = p->sol->ModifyKx();
    int* head = p->sol->ModifyBasisHead();
    // Status, value and head have to agree: each slack sits at -10, the lower bound of its row,
    // and position i holds index m + i. For m = 3 the head is 3, 4, 5, which is singular because
    // column 1 is twice column 0.
    for (int i = 0; i < m; ++i) {
        ks[i] = TvoStaLo;
        xs[i] = -10;
        kx[i] = TvoStaBa;
        head[i] = m + i;
    }
    // ResetParams puts the threshold back to its start value, so a test that begins on another
    // rung has to set it after this function returns.
    p->lu->SetDim(m);
    p->lu->ResetParams();
    return p;
}

// Shows that nothing was raised; a negated AllRecomputeFlags would also accept a partly raised
// set.
template <class R>
bool AnyRecomputeFlag(Simplex<R>& s) {
    for (int f : kRecomputeFlags)
        if (SimplexTestPeer<R>::Cmd(s).IsSet(f)) return true;
    return false;
}

template <class R>
bool AllRecomputeFlags(Simplex<R>& s) {
    for (int f : kRecomputeFlags)
        if (!SimplexTestPeer<R>::Cmd(s).IsSet(f)) return false;
    return true;
}

TYPED_TEST(SimplexRefacTest, NonsingularBasisMovesTheValuesWithTheirVariables) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)},
                    {Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)},
                    {{{1, 2.0}, {2, 1.0}}, {{0, 3.0}, {2, 1.0}}});
    // With m = 3, row 1 holds only x0, row 2 then determines x1 and row 0 the slack, so these
    // three columns are independent.
    int* head = p.sol->ModifyBasisHead();
    head[0] = 3;  // x0
    head[1] = 0;  // slack 0
    head[2] = 4;  // x1
    p.sol->ModifyKs()[0] = TvoStaBa;
    p.lu->SetDim(3);
    p.lu->ResetParams();
    auto s = p.Make();
    // The check values[q] == h[q] holds for whatever pivot order the factor picks, provided that
    // values and head are permuted alike.
    R values[3] = {3, 0, 4};  // tagged with the variable at the position
    EXPECT_EQ(s->SimLuRefac(true, false, false, false, values, false), 0);
    const int* h = p.sol->GetBasisHead();
    for (int q = 0; q < 3; ++q) EXPECT_EQ(values[q], h[q]);
    EXPECT_FALSE(AnyRecomputeFlag(*s));
    EXPECT_EQ(p.log, L"");
    // Without values: result 0 and nothing else.
    EXPECT_EQ(s->SimLuRefac(true, false, false, false, nullptr, false), 0);
    EXPECT_EQ(s->GetStatus(), 0);
}

// The first argument permits the repair. When it is false, the call returns 1 and raises the flags
// but leaves the slack statuses, the threshold and the set of basic items alone.
TYPED_TEST(SimplexRefacTest, SingularWithoutRepairOnlyReports) {
    typedef TypeParam R;
    auto p = SingularProblem<R>(3, Item(TvoBndRa, -5, 3));
    auto s = p->Make();
    const std::string ksbefore(p->sol->GetKs(), 3);
    EXPECT_EQ(s->SimLuRefac(false, false, false, false, nullptr, false), 1);
    EXPECT_TRUE(AllRecomputeFlags(*s));
    EXPECT_EQ(std::string(p->sol->GetKs(), 3), ksbefore);
    EXPECT_EQ(static_cast<double>(p->lu->GetMarkoTol()), 0.008);
    // The factor may reorder positions even when the basis is singular, so only membership is
    // compared.
    std::vector<int> head(p->sol->GetBasisHead(), p->sol->GetBasisHead() + 3);
    std::sort(head.begin(), head.end());
    EXPECT_EQ(head, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(s->GetStatus(), 0);
    EXPECT_EQ(p->log, L"");
}

// One call raises the threshold from 0.008 to the next rung and exchanges a basic column for a
// slack. The result 1 means that the basis was found singular, not that the repair failed; a
// failure shows in the status.
TYPED_TEST(SimplexRefacTest, RepairClimbsOneRungAndPutsASlackIn) {
    typedef TypeParam R;
    auto p = SingularProblem<R>(3, Item(TvoBndRa, -5, 3));
    auto s = p->Make();
    EXPECT_EQ(s->SimLuRefac(true, false, false, false, nullptr, false), 1);  // 1 even after the repair
    EXPECT_EQ(s->GetStatus(), 0);
    EXPECT_TRUE(AllRecomputeFlags(*s));
    EXPECT_EQ(static_cast<double>(p->lu->GetMarkoTol()), static_cast<double>(R(0.01)));
    EXPECT_EQ(p->lu->GetSearchDepth(), 3);
    ASSERT_EQ(p->log.rfind(L"Increased marko tol from ", 0), 0u) << std::string(p->log.begin(), p->log.end());
    EXPECT_EQ(std::count(p->log.begin(), p->log.end(), L'\n'), 1);
    // The fixed prefix has 25 characters, so the first number starts at index 25, and the second
    // starts four characters after the separator begins. Parsing with a tolerance keeps the check
    // independent of the printed digits.
    const std::wstring nums = p->log.substr(25);
    EXPECT_NEAR(std::stod(nums), 0.008, 1e-12);
    EXPECT_NEAR(std::stod(nums.substr(nums.find(L" to ") + 4)), 0.01, 1e-12);
    // One of the parallel columns left for a slack of row 0 or 1, at its upper bound 3.
    const char* ks = p->sol->GetKs();
    // Either parallel column may be rejected and either of rows 0 and 1 left uncovered, so the
    // sums ask for exactly one of each. Row 2 is covered by its unit column, so its slack stays
    // nonbasic.
    const char* kx = p->sol->GetKx();
    EXPECT_EQ((ks[0] == TvoStaBa) + (ks[1] == TvoStaBa), 1);
    EXPECT_EQ(ks[2], TvoStaLo);
    EXPECT_EQ((kx[0] == TvoStaUp) + (kx[1] == TvoStaUp), 1);
    const int left = kx[0] == TvoStaUp ? 0 : 1;
    EXPECT_EQ(p->sol->GetXx()[left], 3);
    EXPECT_TRUE(p->lu->GetIsFactorized());
    // Either quiet flag silences the message.
    auto q = SingularProblem<R>(3, Item(TvoBndRa, -5, 3));
    auto t = q->Make();
    EXPECT_EQ(t->SimLuRefac(true, false, false, true, nullptr, false), 1);
    auto r = SingularProblem<R>(3, Item(TvoBndRa, -5, 3));
    auto u = r->Make();
    EXPECT_EQ(u->SimLuRefac(true, false, false, false, nullptr, true), 1);
    EXPECT_EQ(q->log + r->log, L"");
}

// No rung is left above 0.95, so the call gives up. It returns 1 just as after a successful
// repair, and only the status tells the two apart.
TYPED_TEST(SimplexRefacTest, TopOfTheLadderFailsWithoutRepair) {
    typedef TypeParam R;
    auto p = SingularProblem<R>(3, Item(TvoBndRa, -5, 3));
    p->lu->SetMarkoTol(0.95);
    auto s = p->Make();
    EXPECT_EQ(s->SimLuRefac(true, false, false, false, nullptr, false), 1);
    EXPECT_EQ(s->GetStatus(), TvoRetNumerical);
    EXPECT_TRUE(AllRecomputeFlags(*s));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p->sol->GetKs()[i], TvoStaLo);  // no repair
    EXPECT_EQ(p->log, L"");
}

// Five rows make both clamps of the search depth visible: the computed value falls below 1 in the
// first case and above m in the second.
TYPED_TEST(SimplexRefacTest, UpperRungsSetTheSearchDepthFromTheRowCount) {
    typedef TypeParam R;
    auto p = SingularProblem<R>(5, Item(TvoBndLo, 0, 0));
    p->lu->SetMarkoTol(0.7);
    auto s = p->Make();
    EXPECT_EQ(s->SimLuRefac(true, false, false, false, nullptr, false), 1);
    EXPECT_EQ(static_cast<double>(p->lu->GetMarkoTol()), static_cast<double>(R(0.75)));
    EXPECT_EQ(p->lu->GetSearchDepth(), 1);  // trunc(0.1 * 5) = 0, clamped by the factor
    auto q = SingularProblem<R>(5, Item(TvoBndLo, 0, 0));
    q->lu->SetMarkoTol(0.04);
    q->lu->SetSearchDepth(1);
    auto t = q->Make();
    t->SimLuRefac(true, false, false, false, nullptr, false);
    EXPECT_EQ(static_cast<double>(q->lu->GetMarkoTol()), static_cast<double>(R(0.05)));
    EXPECT_EQ(q->lu->GetSearchDepth(), 5);  // 1 + 5, clamped to m
}

// With the second argument true, a singular basis raises the switch flag and leaves the factor
// unfactorized, whereas the repair above ends with a usable factor.
TYPED_TEST(SimplexRefacTest, DeferAsksForLongDoubleInADoubleRun) {
    typedef TypeParam R;
    auto p = SingularProblem<R>(3, Item(TvoBndRa, -5, 3));
    auto s = p->Make();
    EXPECT_EQ(s->SimLuRefac(true, true, false, false, nullptr, true), 1);
    EXPECT_TRUE(SimplexTestPeer<R>::Cmd(*s).IsSet(SimCmdSwitchToQuad));
    EXPECT_FALSE(p->lu->GetIsFactorized());
    EXPECT_TRUE(AllRecomputeFlags(*s));
}

struct LeaveCase {
    TestItem item;
    TvoStatusKey status;
    double x;
};

TYPED_TEST(SimplexRefacTest, LeavingVariableGoesToItsBound) {
    typedef TypeParam R;
    typedef SimplexTestPeer<R> P;
    // A range goes to the bound of smaller absolute value, and to the upper one on a tie: -5 and 3
    // give 3, -3 and 3 give 3, -1 and 3 give -1. With the other keys only the bounds the key names
    // count, so the free item ignores -1 and 3 and ends at 0.
    const LeaveCase cases[] = {
        {Item(TvoBndRa, -5, 3), TvoStaUp, 3},  {Item(TvoBndRa, -3, 3), TvoStaUp, 3},
        {Item(TvoBndRa, -1, 3), TvoStaLo, -1}, {Item(TvoBndFr, -1, 3), TvoStaSb, 0},
        {Item(TvoBndFx, 2, 2), TvoStaFx, 2},   {Item(TvoBndLo, 1, 9), TvoStaLo, 1},
        {Item(TvoBndUp, 1, 9), TvoStaUp, 9},
    };
    for (const LeaveCase& c : cases) {
        // Position 0 holds slack 0, position 1 the variable x0; the slack of row 1 replaces it.
        SimProblem<R> p({Item(TvoBndLo, 0, 0), Item(TvoBndLo, 0, 0)}, {c.item}, {{{1, 1.0}}});
        int* head = p.sol->ModifyBasisHead();
        // Two rows make x0 index 2. RepairPair takes the row whose slack enters, then the position
        // it enters.
        head[0] = 0;
        head[1] = 2;
        p.sol->ModifyKs()[1] = TvoStaLo;
        p.sol->ModifyKx()[0] = TvoStaBa;
        auto s = p.Make();
        P::RepairPair(*s, 1, 1);
        EXPECT_EQ(head[1], 1);
        EXPECT_EQ(p.sol->GetKs()[1], TvoStaBa);
        EXPECT_EQ(p.sol->GetKx()[0], c.status) << "lo " << c.item.lo << " up " << c.item.up;
        EXPECT_EQ(static_cast<double>(p.sol->GetXx()[0]), c.x);
        // The slack of row 0 is basic already: an internal error.
        EXPECT_EQ(ExcCodeOf([&] { P::RepairPair(*s, 0, 1); }), TvoRetPosBug);
    }
    // A leaving slack goes to a bound of its row.
    SimProblem<R> q({Item(TvoBndRa, -1, 3), Item(TvoBndLo, 0, 0)}, {Item(TvoBndLo, 0, 0)}, {{{0, 1.0}}});
    int* head = q.sol->ModifyBasisHead();
    head[0] = 0;
    head[1] = 2;
    q.sol->ModifyKs()[1] = TvoStaLo;
    q.sol->ModifyKx()[0] = TvoStaBa;
    auto s = q.Make();
    // Slack 1 takes position 0 from slack 0, whose row range of -1 to 3 sends it to -1 by the same
    // rule as a column.
    P::RepairPair(*s, 1, 0);
    EXPECT_EQ(q.sol->GetKs()[0], TvoStaLo);
    EXPECT_EQ(static_cast<double>(q.sol->GetXs()[0]), -1);
    EXPECT_EQ(q.sol->GetKs()[1], TvoStaBa);
    // An empty position (index m + n) receives the slack and nothing else changes.
    head[1] = 3;
    // Slack 0 has to be nonbasic before it can enter again. Index 3 has overwritten x0 in the
    // head, yet x0 keeps its basic status, because an empty position names no leaving item to
    // update.
    q.sol->ModifyKs()[0] = TvoStaUp;
    q.sol->ModifyXs()[0] = 3;
    P::RepairPair(*s, 0, 1);
    EXPECT_EQ(head[1], 0);
    EXPECT_EQ(q.sol->GetKs()[0], TvoStaBa);
    EXPECT_EQ(q.sol->GetKx()[0], TvoStaBa);
    // Rows outside [0, m) are internal errors.
    EXPECT_EQ(ExcCodeOf([&] { P::RepairPair(*s, 2, 0); }), TvoRetPosBug);
    EXPECT_EQ(ExcCodeOf([&] { P::RepairPair(*s, -1, 0); }), TvoRetPosBug);
}

// The cap is 1e-6 times the pivot tolerance and applies only when it is below the current drop
// tolerance. A pivot tolerance of 1e-12 lowers it to 1e-18; 1e-5 would give 1e-11, so 1e-18 stays.
TYPED_TEST(SimplexRefacTest, DropToleranceIsOnlyEverLowered) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndLo, 0, 0)}, {Item(TvoBndLo, 0, 0)}, {{{0, 1.0}}});
    p.lu->SetDim(1);
    p.lu->ResetParams();
    auto s = p.Make();
    s->SimLuRefac(false, false, false, false, nullptr, false);
    EXPECT_NEAR(static_cast<double>(p.lu->GetDropTol()), 1e-15, 1e-30);  // default 1e-9 caps at 1e-15
    // Changing the parameter after Make still has an effect, so the refactorization reads it at
    // the time of the call.
    p.PrmDb(TvoPrmDbSimTolPivot) = 1e-12;
    s->SimLuRefac(false, false, false, false, nullptr, false);
    EXPECT_NEAR(static_cast<double>(p.lu->GetDropTol()), 1e-18, 1e-33);
    p.PrmDb(TvoPrmDbSimTolPivot) = 1e-5;
    s->SimLuRefac(false, false, false, false, nullptr, false);
    EXPECT_NEAR(static_cast<double>(p.lu->GetDropTol()), 1e-18, 1e-33);
}

}  // namespace
}  // namespace tvo

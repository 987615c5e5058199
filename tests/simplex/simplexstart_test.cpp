// Start basis: slack basis with fresh values, and the repair of a given start point.
#include <gtest/gtest.h>

#include "simplextestsupport.h"

namespace tvo {
namespace {

// Checks how InitSolution turns what the solution holds into a basis to start from. Without a
// start point it builds the slack basis, computes primal and dual values and factorizes. With one
// it repairs the basis head, moves nonbasic items to statuses and values their bounds allow, and
// then refactorizes or reuses the factor. The tests write the start point into the solution, make
// the simplex and then set its validity flags, which are false after construction. The flags that
// remain set tell the caller which values still hold.
template <class R>
class SimplexStartTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexStartTest, Precisions);

// Rows r0 = x0 + x1 (cost 2), r1 = x1 - x2 (cost -1); x0 ranged (-5, 3), x1 ranged (0, 4),
// x2 free.
template <class R>
std::unique_ptr<SimProblem<R>> Problem() {
    // Two rows make the slacks indices 0 and 1 and x0, x1, x2 indices 2, 3 and 4, so 5 marks an
    // empty position in the head.
    return std::unique_ptr<SimProblem<R>>(
        new SimProblem<R>({Item(TvoBndRa, -100, 100, 2), Item(TvoBndLo, -50, 0, -1)},
                          {Item(TvoBndRa, -5, 3, 1), Item(TvoBndRa, 0, 4, 1), Item(TvoBndFr, 0, 0, 0)},
                          {{{0, 1.0}}, {{0, 1.0}, {1, 1.0}}, {{1, -1.0}}}));
}

TYPED_TEST(SimplexStartTest, SlackBasisWithFreshValues) {
    typedef TypeParam R;
    typedef SimplexTestPeer<R> P;
    auto p = Problem<R>();
    auto s = p->Make();
    // The primal flag alone does not make a start point. The solution is still undefined, so the
    // slack basis is built regardless.
    s->SetPrimValid(true);
    TvoOptimizer opt = TvoOptDual;
    s->InitSolution(opt);
    EXPECT_EQ(opt, TvoOptDual);
    EXPECT_EQ(p->log, L"No hotstart used\n");
    const Sol<R>& sol = *p->sol;
    EXPECT_EQ(sol.GetKx()[0], TvoStaUp);  // |3| <= |-5|
    EXPECT_EQ(sol.GetXx()[0], 3);
    EXPECT_EQ(sol.GetKx()[1], TvoStaLo);
    EXPECT_EQ(sol.GetXx()[1], 0);
    EXPECT_EQ(sol.GetKx()[2], TvoStaSb);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sol.GetKs()[i], TvoStaBa);
        EXPECT_EQ(sol.GetBasisHead()[i], i);
    }
    // With all slacks basic, each row's dual value is minus its cost: 2 and -1 give -2 and 1.
    EXPECT_EQ(sol.GetDualCons()[0], -2);
    EXPECT_EQ(sol.GetDualCons()[1], 1);
    EXPECT_EQ(sol.GetY()[0], 0);
    // Basic values: the row activities, at the slacks' own positions.
    EXPECT_EQ(sol.GetXb()[0], 3);
    EXPECT_EQ(sol.GetXb()[1], 0);
    // The reduced cost of x0 is its own cost 1 less its coefficient 1 times the dual value -2 of
    // row 0, which gives 3.
    EXPECT_EQ(sol.GetRc()[0], 1 - (-2));
    EXPECT_TRUE(s->GetPrimValid() && s->GetDualValid() && s->GetLuValid());
    EXPECT_TRUE(p->lu->GetIsFactorized());
    EXPECT_EQ(p->lu->GetDim(), 2);
    // Primal feasible (activities inside the row bounds); x0 at up with rc 3 > 0 is not dual feasible.
    EXPECT_TRUE(P::Cmd(*s).IsSet(SimCmdIsPrimalFeas));
    EXPECT_FALSE(P::Cmd(*s).IsSet(SimCmdIsDualFeas));
    EXPECT_EQ(sol.GetSolStatus(), TvoSolStatUnk);
    EXPECT_TRUE(sol.IsDefined());
}

TYPED_TEST(SimplexStartTest, LogLevelZeroWritesNoStartMessages) {
    typedef TypeParam R;
    auto p = Problem<R>();
    // Set before Make, because the simplex takes its log flags from this level at construction.
    // The two calls below cover both message paths, the slack basis and the start point it leaves
    // behind.
    p->PrmInt(TvoPrmIntSimLogLevel) = 0;
    auto s = p->Make();
    TvoOptimizer opt = TvoOptFree;
    s->InitSolution(opt);
    s->InitSolution(opt);  // now from the start point
    EXPECT_EQ(p->log, L"");
}

TYPED_TEST(SimplexStartTest, RepairedHeadKeepsTheFirstOfTwinsAndFillsFromTheStack) {
    typedef TypeParam R;
    auto p = Problem<R>();
    Sol<R>& sol = *p->sol;
    int* head = sol.ModifyBasisHead();
    // Positions in the head are settled before basic items without a place are served. The second
    // entry of x1 therefore frees position 1 in time for slack 0, and nothing is left for slack 1.
    head[0] = 3;  // x1
    head[1] = 3;  // x1 again: freed
    // This value belongs to x1, while slack 0 brings its own value 1 from xs. They differ so that
    // the last check can tell which value went with which item.
    sol.ModifyXb()[0] = 2.5;
    p->lu->SetDim(2);
    char* ks = sol.ModifyKs();
    char* kx = sol.ModifyKx();
    R* xs = sol.ModifyXs();
    R* xx = sol.ModifyXx();
    ks[0] = TvoStaBa;  // basic without a place: takes position 1 (the only free one)
    ks[1] = TvoStaBa;  // basic, the stack is empty by now: to a bound
    kx[0] = TvoStaLo;
    kx[1] = TvoStaBa;
    kx[2] = TvoStaSb;
    xs[0] = 1;
    xs[1] = 7;
    xx[0] = -5;
    xx[1] = 1;
    xx[2] = 0;
    auto s = p->Make();
    // All flags claim validity, to show what the repair withdraws. Slack 1 moving from 7 to -50
    // costs the primal flag and the changed head costs the dual one. The factor flag is true
    // afterwards only because a new factor was computed.
    s->SetPrimValid(true);
    s->SetDualValid(true);
    s->SetLuValid(true);
    TvoOptimizer opt = TvoOptDual;
    s->InitSolution(opt);
    EXPECT_EQ(p->log, L"Advanced hotstart used\nRefactor LU factor\n");
    std::vector<int> h(sol.GetBasisHead(), sol.GetBasisHead() + 2);
    std::sort(h.begin(), h.end());
    EXPECT_EQ(h, (std::vector<int>{0, 3}));
    EXPECT_EQ(sol.GetKs()[1], TvoStaLo);  // key Lo: to its lower bound
    EXPECT_EQ(sol.GetXs()[1], -50);
    EXPECT_FALSE(s->GetPrimValid());
    EXPECT_FALSE(s->GetDualValid());
    EXPECT_TRUE(s->GetLuValid());
    EXPECT_EQ(p->lu->GetDualWeightsKind(), 2);
    // The kept values follow their variables into the factor's order.
    for (int q = 0; q < 2; ++q) EXPECT_EQ(sol.GetXb()[q], sol.GetBasisHead()[q] == 0 ? 1 : 2.5);
}

TYPED_TEST(SimplexStartTest, InvalidEntriesAndEmptyPositionsGetSlacks) {
    typedef TypeParam R;
    // The entries are a negative index, the empty mark 5, an index beyond it and a proper index
    // whose item is nonbasic. Each leaves position 0 without an item, and neither slack is marked
    // basic to fill it.
    for (int bad : {-1, 5, 99, 2 /* x0, not basic */}) {
        auto p = Problem<R>();
        Sol<R>& sol = *p->sol;
        int* head = sol.ModifyBasisHead();
        head[0] = bad;
        head[1] = 3;
        char* ks = sol.ModifyKs();
        ks[0] = TvoStaLo;
        ks[1] = TvoStaLo;
        sol.ModifyXs()[0] = -100;
        sol.ModifyXs()[1] = -50;
        char* kx = sol.ModifyKx();
        kx[0] = TvoStaUp;
        kx[1] = TvoStaBa;
        kx[2] = TvoStaSb;
        sol.ModifyXx()[0] = 3;
        auto s = p->Make();
        s->SetPrimValid(true);
        TvoOptimizer opt = TvoOptDual;
        s->InitSolution(opt);
        // Fewer basic items than free positions: the refactorization puts a slack there.
        std::vector<int> h(sol.GetBasisHead(), sol.GetBasisHead() + 2);
        std::sort(h.begin(), h.end());
        // x1 has entries in both rows, so either slack completes a nonsingular basis and both are
        // accepted.
        EXPECT_TRUE(h[0] < 2 && h[1] == 3) << "bad " << bad;
        EXPECT_EQ(sol.GetKs()[h[0]], TvoStaBa);
        EXPECT_TRUE(s->GetPrimValid()) << "bad " << bad;  // every nonbasic item agreed with its bound
        // A changed head is enough to withdraw the dual flag, even where the primal values
        // survive.
        EXPECT_FALSE(s->GetDualValid());
        EXPECT_TRUE(p->lu->GetIsFactorized());
    }
}

struct RepairCase {
    // True tests the column, false the slack of the row.
    bool variable;
    TvoStatusKey status;
    TestItem item;
    double x;
    TvoStatusKey want;
    double wantx;
    // This can be false although x equals wantx: status Fx at -6 in the range -6 to 5 keeps its
    // value but becomes Lo, and the flag is dropped.
    bool kept;  // primal values stay valid
};

TYPED_TEST(SimplexStartTest, RepairTable) {
    typedef TypeParam R;
    // A column with status Sb within the tolerance of a bound snaps to it, so 1e-9 becomes 0.
    // Where neither the old status nor the value picks a bound, a range goes to the one of smaller
    // absolute value, the upper on a tie: status Fx at 0 in -6 to 5 ends at 5. Columns and slacks
    // differ for Sb: 7 in 0 to 10 stays for a column but becomes 0 for a slack.
    const RepairCase cases[] = {
        {true, TvoStaSb, Item(TvoBndRa, 0, 10), 7, TvoStaSb, 7, false},
        {false, TvoStaSb, Item(TvoBndRa, 0, 10), 7, TvoStaLo, 0, false},
        {true, TvoStaSb, Item(TvoBndRa, 0, 10), 2, TvoStaLo, 0, false},
        {true, TvoStaSb, Item(TvoBndRa, 0, 10), 12, TvoStaUp, 10, false},  // never left above its bound
        {true, TvoStaSb, Item(TvoBndLo, 0, 10), 1e-9, TvoStaLo, 0, false},
        {true, TvoStaSb, Item(TvoBndLo, 0, 10), 3, TvoStaSb, 3, false},
        {true, TvoStaSb, Item(TvoBndUp, 0, 10), 10 - 1e-9, TvoStaUp, 10, false},
        {true, TvoStaSb, Item(TvoBndFx, 2, 2), 5, TvoStaFx, 2, false},
        {true, TvoStaSb, Item(TvoBndFr, 0, 0), 0, TvoStaSb, 0, true},
        {true, TvoStaLo, Item(TvoBndFr, 0, 0), 4, TvoStaSb, 0, false},
        {true, TvoStaLo, Item(TvoBndRa, -1, 1), -1, TvoStaLo, -1, true},
        {true, TvoStaLo, Item(TvoBndRa, -1, 1), -0.5, TvoStaLo, -1, false},
        {true, TvoStaLo, Item(TvoBndUp, -1, 1), 1, TvoStaUp, 1, false},
        {true, TvoStaLo, Item(TvoBndFx, 4, 4), 4, TvoStaFx, 4, true},
        {true, TvoStaUp, Item(TvoBndFx, 4, 4), 4, TvoStaFx, 4, true},
        {true, TvoStaUp, Item(TvoBndRa, -1, 1), 1, TvoStaUp, 1, true},
        {true, TvoStaFx, Item(TvoBndRa, -6, 5), -6, TvoStaLo, -6, false},
        {true, TvoStaFx, Item(TvoBndRa, -6, 5), 5, TvoStaUp, 5, false},
        {true, TvoStaFx, Item(TvoBndRa, -6, 5), 0, TvoStaUp, 5, false},
        {true, TvoStaFx, Item(TvoBndFx, 4, 4), 4, TvoStaFx, 4, true},
        {true, TvoStaUn, Item(TvoBndRa, -3, 3), 0, TvoStaUp, 3, false},
        {true, TvoStaUn, Item(TvoBndRa, -2, 3), 0, TvoStaLo, -2, false},
        {false, TvoStaUp, Item(TvoBndLo, -2, 3), 0, TvoStaLo, -2, false},
        {false, TvoStaSb, Item(TvoBndFx, 1, 1), 0, TvoStaFx, 1, false},
    };
    for (const RepairCase& c : cases) {
        // One row and one column; the other item is basic at position 0.
        SimProblem<R> p({c.variable ? Item(TvoBndFr, 0, 0) : c.item},
                        {c.variable ? c.item : Item(TvoBndFr, 0, 0)}, {{{0, 1.0}}});
        Sol<R>& sol = *p.sol;
        char* ks = sol.ModifyKs();
        char* kx = sol.ModifyKx();
        int* head = sol.ModifyBasisHead();
        // Index 0 is the slack and 1 the column. The partner item is free, so it has no bound to
        // violate, and being basic at position 0 it makes the head valid from the start.
        if (c.variable) {
            ks[0] = TvoStaBa;
            head[0] = 0;
            kx[0] = static_cast<char>(c.status);
            sol.ModifyXx()[0] = static_cast<R>(c.x);
        } else {
            kx[0] = TvoStaBa;
            head[0] = 1;
            ks[0] = static_cast<char>(c.status);
            sol.ModifyXs()[0] = static_cast<R>(c.x);
        }
        // The offsets of 1e-9 in the table lie inside this tolerance, the value 3 far outside it.
        p.PrmDb(TvoPrmDbSimTolPrim) = 1e-6;
        auto s = p.Make();
        s->SetPrimValid(true);
        s->SetDualValid(true);
        TvoOptimizer opt = TvoOptDual;
        s->InitSolution(opt);
        const char k = c.variable ? sol.GetKx()[0] : sol.GetKs()[0];
        const R x = c.variable ? sol.GetXx()[0] : sol.GetXs()[0];
        EXPECT_EQ(k, static_cast<char>(c.want))
            << "status " << c.status << " key " << c.item.key << " x " << c.x;
        EXPECT_EQ(static_cast<double>(x), c.wantx) << "status " << c.status << " key " << c.item.key;
        EXPECT_EQ(s->GetPrimValid(), c.kept)
            << "status " << c.status << " key " << c.item.key << " x " << c.x;
        EXPECT_TRUE(s->GetDualValid());  // the head was valid
    }
}

TYPED_TEST(SimplexStartTest, AnAgreeingStartPointWithAValidFactorIsReused) {
    typedef TypeParam R;
    auto p = Problem<R>();
    {
        // This simplex is gone before the next one is made. Its basis and factor remain because
        // the problem holds them.
        auto s = p->Make();
        TvoOptimizer opt = TvoOptDual;
        s->InitSolution(opt);  // slack basis
    }
    p->log.clear();
    const std::vector<R> xb(p->sol->GetXb(), p->sol->GetXb() + 2);
    auto s = p->Make();
    // A new simplex does not know that the factor left behind still fits, so the caller has to
    // declare it valid. The primal and dual flags are set differently to show that a start point
    // needing no repair neither raises nor clears them.
    s->SetLuValid(true);
    s->SetPrimValid(false);
    s->SetDualValid(true);
    TvoOptimizer opt = TvoOptDual;
    s->InitSolution(opt);
    EXPECT_EQ(p->log, L"Advanced hotstart used\nReusing LU factor\n");
    EXPECT_FALSE(s->GetPrimValid());
    EXPECT_TRUE(s->GetDualValid());
    EXPECT_TRUE(s->GetLuValid());
    // Reusing the factor changes no pivot order and recomputes nothing, so the basic values must
    // be identical at the same positions.
    EXPECT_EQ(p->sol->GetXb()[0], xb[0]);
    EXPECT_EQ(p->sol->GetXb()[1], xb[1]);
}

}  // namespace
}  // namespace tvo

// Forcing rows, implied free rows and implied bound rows: the tests on the activity bounds, the
// records they leave, their postsolve, and round trips on random LPs with such rows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "presolve/presolveimpliedrows.h"
#include "presolvefixture.h"
#include "presolveroundtrip.h"

namespace tvo {
namespace {

// One problem with its presolve object and work state; loops over cases make one per case.
class ImpliedRowsBench : public PresolveProblem {
public:
    void Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a, bool mip = false) {
        Build(r, c, a);
        InternPresolve& p = Make();
        p.isMip_ = mip;
        PublishAsGiven(p);
        p.SaveOrigData();
        work = MakeWorkWithSums();
    }
    int Implied(int row, bool freeTwoSided, bool allowBndRow) {
        return presolve->CheckImpliedFreeConstraint(row, work->actMin_, work->actMax_, work->actMinInf_,
                                                    work->actMaxInf_, *work, presolve->stats_, false, true,
                                                    true, freeTwoSided, allowBndRow);
    }
    bool Forcing(int row, bool tightenRows) {
        return presolve->CheckForcingConstraint(row, work->actMin_, work->actMax_, work->actMinInf_,
                                                work->actMaxInf_, tightenRows, *work, presolve->stats_);
    }
    std::vector<int> StackTypes() const {
        std::vector<int> t;
        for (const PresolveAction* a : presolve->stack_) t.push_back(a->type);
        return t;
    }
    // Pops the top record and undoes it (with its nested records) on the unreduced sizes.
    void UndoTop() {
        PresolveAction* a = presolve->stack_.back();
        presolve->stack_.pop_back();
        PostsolveWorkWrapper post(*presolve);
        a->Postsolve(presolve->stats_, post);
        presolve->FreeStackItem(a);
    }
    char RowKey(int i) const { return cons.GetKeys()[i]; }

    std::unique_ptr<PresolveWorkWrapper> work;
};

class ImpliedRowsTest : public ::testing::Test, public ImpliedRowsBench {};

const LpItem kX01{TvoBndRa, 0.0, 1.0, 0.0};

TEST_F(ImpliedRowsTest, OneSidedRowIsFreedWhateverTheTwoSidedSwitch) {
    // x + y >= 1 and x - y <= 2 over [1, 2] x [1, 2]: the activities already hold both.
    Load({{TvoBndLo, 1.0, 0.0, 0.0}, {TvoBndUp, 0.0, 2.0, 0.0}},
         {{TvoBndRa, 1.0, 2.0, 0.0}, {TvoBndRa, 1.0, 2.0, 0.0}}, {{1.0, 1.0}, {1.0, -1.0}});
    EXPECT_EQ(2, Implied(0, false, false));
    EXPECT_EQ(2, Implied(1, true, false));
    EXPECT_EQ(TvoBndFr, RowKey(0));
    EXPECT_EQ(TvoBndFr, RowKey(1));
    EXPECT_EQ((std::vector<int>{ActFreeRow, ActImpliedFreeRow, ActFreeRow, ActImpliedFreeRow}), StackTypes());
    EXPECT_EQ(0, work->consCount_[0]);
    EXPECT_EQ(0, work->varsCount_[0]);
}

TEST_F(ImpliedRowsTest, SidesDroppedOrKeptByWhatTheActivityImplies) {
    // Rows over x, y in [0, 1] (activity [0, 2]):
    //   0: Ra [-1, 5]  both implied; 1: Ra [-1, 1]  only the lower; 2: Ra [1, 3]  only the upper;
    //   3: Ra [1, 1.5] neither; 4: Lo 0.5 with x free, no implied lower (infinite term).
    Load({{TvoBndRa, -1.0, 5.0, 0.0},
          {TvoBndRa, -1.0, 1.0, 0.0},
          {TvoBndRa, 1.0, 3.0, 0.0},
          {TvoBndRa, 1.0, 1.5, 0.0},
          {TvoBndLo, -5.0, 0.0, 0.0}},
         {kX01, kX01, {TvoBndFr, 0.0, 0.0, 0.0}},
         {{1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}, {0.0, 1.0, 1.0}});
    EXPECT_EQ(0, Implied(1, true, false));  // one side only and no bound rows allowed
    EXPECT_EQ(TvoBndRa, RowKey(1));
    EXPECT_EQ(-1, Implied(1, true, true));
    EXPECT_EQ(TvoBndUp, RowKey(1));
    EXPECT_EQ(1, Implied(2, true, true));
    EXPECT_EQ(TvoBndLo, RowKey(2));
    EXPECT_EQ(1.0, cons.GetLos()[2]);
    EXPECT_EQ(3.0, cons.GetUps()[2]);
    EXPECT_EQ(0, Implied(3, true, true));
    EXPECT_EQ(0, Implied(4, true, true));
    EXPECT_EQ(2, Implied(0, true, true));
    EXPECT_EQ(TvoBndFr, RowKey(0));

    // A caller's copy with a negative count never implies the side either.
    std::vector<long double> mn(work->actMin_, work->actMin_ + m), mx(work->actMax_, work->actMax_ + m);
    std::vector<int> ni(work->actMinInf_, work->actMinInf_ + m), xi(work->actMaxInf_, work->actMaxInf_ + m);
    ni[3] = -1;
    mn[3] = 10.0L;
    EXPECT_EQ(0, presolve->CheckImpliedFreeConstraint(3, mn.data(), mx.data(), ni.data(), xi.data(), *work,
                                                      presolve->stats_, false, true, true, true, true));
}

TEST(ImpliedRowsCases, SideShortOfTheActivityWithinTheToleranceStaysInAMip) {
    // x + y >= 1 + s over x, y in [0.5, 1]: the smallest activity 1 falls short of the side by s.
    // An LP drops the side within the primal tolerance; a MIP only when the activity reaches it:
    // the search could otherwise take the shortfall, magnified by the row's scaling.
    struct Case {
        bool mip;
        double shortfall;  // in primal tolerances
        int result;
    };
    const Case cases[] = {{false, 0.5, 2}, {true, 0.5, 0}, {true, 0.0, 2}, {false, 2.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mip " << c.mip << " shortfall " << c.shortfall);
        ImpliedRowsBench t;
        const double s = c.shortfall * 1e-6;
        t.Load({{TvoBndLo, 1.0 + s, 0.0, 0.0}}, {{TvoBndRa, 0.5, 1.0, 0.0}, {TvoBndRa, 0.5, 1.0, 0.0}},
               {{1.0, 1.0}}, c.mip);
        ASSERT_EQ(1e-6, t.work->tolPrim_);
        EXPECT_EQ(c.result, t.Implied(0, true, true));
        EXPECT_EQ(c.result == 2 ? TvoBndFr : TvoBndLo, t.RowKey(0));
    }
}

TEST_F(ImpliedRowsTest, EqualityWithBothSidesImpliedDropsTheLowerWhenNotFreed) {
    // x + y = 5 with x fixed in [2, 2] and y in [3, 3] as ranges: both sides implied; |5| >= |5|.
    Load({{TvoBndFx, 5.0, 5.0, 0.0}}, {{TvoBndRa, 2.0, 2.0, 0.0}, {TvoBndRa, 3.0, 3.0, 0.0}}, {{1.0, 1.0}});
    EXPECT_EQ(-1, Implied(0, false, true));
    EXPECT_EQ(TvoBndUp, RowKey(0));
    // Postsolve: the equality comes back, at Fx unless basic.
    sol.ModifyKs()[0] = TvoStaUp;
    UndoTop();
    EXPECT_EQ(TvoBndFx, RowKey(0));
    EXPECT_EQ(TvoStaFx, sol.GetKs()[0]);
    EXPECT_EQ(5.0, cons.GetLos()[0]);
}

TEST_F(ImpliedRowsTest, FreedRowComesBackBasic) {
    Load({{TvoBndUp, 0.0, 10.0, 0.0}}, {kX01, kX01}, {{1.0, 1.0}});
    EXPECT_EQ(2, Implied(0, true, true));
    sol.ModifyKs()[0] = TvoStaUp;
    UndoTop();
    EXPECT_EQ(TvoBndUp, RowKey(0));
    EXPECT_EQ(10.0, cons.GetUps()[0]);
    EXPECT_EQ(TvoStaBa, sol.GetKs()[0]);
    EXPECT_TRUE(presolve->stack_.empty());
}

TEST_F(ImpliedRowsTest, ForcingRowFixesItsColumnsAndGoes) {
    Load({{TvoBndLo, 2.0, 0.0, 0.0}}, {kX01, kX01}, {{1.0, 1.0}});
    EXPECT_TRUE(Forcing(0, false));
    EXPECT_TRUE(presolve->IsUndecided());
    EXPECT_EQ((std::vector<int>{ActFixVariable, ActFixVariable, ActFreeRow, ActForcingRow}), StackTypes());
    EXPECT_EQ(TvoBndFr, RowKey(0));
    for (int j = 0; j < 2; ++j) EXPECT_EQ(TvoBndFx, vars.GetKeys()[j]);
    CheckPresolveWork(*work, presolve->stats_, true);
}

TEST(ImpliedRowsCases, ForcingRowBeyondTheToleranceIsInfeasible) {
    for (bool mip : {false, true}) {
        ImpliedRowsBench t;
        t.Load({{TvoBndLo, 2.0, 0.0, 0.0}}, {{TvoBndRa, 0.0, 0.5, 0.0}, {TvoBndRa, 0.0, 0.5, 0.0}},
               {{1.0, 1.0}}, mip);
        EXPECT_FALSE(t.Forcing(0, mip));
        EXPECT_EQ(mip ? TvoSolStatIntInf : TvoSolStatPrimInf, t.presolve->status_);
        EXPECT_TRUE(t.presolve->stack_.empty());
        EXPECT_EQ(TvoBndLo, t.RowKey(0));
    }
}

TEST_F(ImpliedRowsTest, ForcingAtTheToleranceEdges) {
    Load({{TvoBndLo, 2.0, 0.0, 0.0}, {TvoBndLo, 2.0, 0.0, 0.0}}, {kX01, kX01, kX01, kX01},
         {{1.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 1.0}});
    const double tol = work->tolPrim_;
    work->actMax_[0] = static_cast<long double>(2.0 + tol);
    work->actMax_[1] = static_cast<long double>(2.0 - tol);
    EXPECT_TRUE(Forcing(0, false));
    EXPECT_TRUE(Forcing(1, false));
    EXPECT_TRUE(presolve->IsUndecided());
}

TEST(ImpliedRowsCases, ForcingWithinTheToleranceMovesNoOtherRowBeyondIt) {
    // 0.5 x >= 0.5 (1 - w) over x in [0, 1] forces x = 1 within the tolerance (slack 0.5 w), though
    // x may sit anywhere in [1 - w, 1]. The second row a x <= a (1 - w) leaves only x = 1 - w: the
    // fixing moves it by a w, so the row is forcing only while a w stays within the tolerance, or
    // when x is an integer, which the room of 0.5 w / 0.5 cannot move.
    struct Case {
        double a;
        bool integer;
        bool forced;
    };
    const Case cases[] = {{1.0, false, false}, {0.5, false, true}, {1.0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << " integer " << c.integer);
        ImpliedRowsBench t;
        const double w = 1.5 * 1e-6;
        t.Load({{TvoBndLo, 0.5 * (1.0 - w), 0.0, 0.0}, {TvoBndUp, 0.0, c.a * (1.0 - w), 0.0}}, {kX01},
               {{0.5}, {c.a}});
        ASSERT_GT(w, t.work->tolPrim_);
        if (c.integer) t.vars.GetTypesRW()[0] = static_cast<char>(TvoVarTypeInt);
        EXPECT_EQ(c.forced, t.Forcing(0, false));
        EXPECT_TRUE(t.presolve->IsUndecided());
        EXPECT_EQ(c.forced ? TvoBndFx : TvoBndRa, t.vars.GetKeys()[0]);
        EXPECT_EQ(c.forced ? TvoBndFr : TvoBndLo, t.RowKey(0));
    }
}

TEST(ImpliedRowsCases, MipRowClosesOntoItsSmallestActivityOnlyAsAForcingRowMay) {
    // Row 0 (0.5 x <= 0.5 w over x in [0, 1], or 0.5 x in [-1, 1] over x in [0, w]) closes to
    // [0, 0.5 w], narrower than the tolerance: an equality at 0 would hold x = 0 as a forcing row
    // does. Row 1, a x >= a w, needs x >= w: x = 0 leaves it off by a w, beyond the tolerance for
    // a = 1, so the lower side stays (the ranged row keeps its new upper side); for a = 0.5 the
    // equality is within the tolerance.
    struct Case {
        TvoBoundKey key;
        double xUp;
        double a;
        bool recorded;
        TvoBoundKey keyAfter;
        double loAfter;
        double upAfter;
    };
    const double w = 1.5 * 1e-6;
    const Case cases[] = {{TvoBndUp, 1.0, 1.0, false, TvoBndUp, 0.0, 0.5 * w},
                          {TvoBndRa, w, 1.0, true, TvoBndRa, -1.0, 0.5 * w},
                          {TvoBndRa, w, 0.5, true, TvoBndFx, 0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key) << " a " << c.a);
        ImpliedRowsBench t;
        const double up = c.key == TvoBndUp ? 0.5 * w : 1.0;
        t.Load({{c.key, -1.0, up, 0.0}, {TvoBndLo, c.a * w, 0.0, 0.0}}, {{TvoBndRa, 0.0, c.xUp, 0.0}},
               {{0.5}, {c.a}}, true);
        ASSERT_GT(w, t.work->tolPrim_);
        ASSERT_LT(0.5 * w, t.work->tolPrim_);
        EXPECT_EQ(c.recorded, t.Forcing(0, true));
        EXPECT_TRUE(t.presolve->IsUndecided());
        EXPECT_EQ(TvoBndRa, t.vars.GetKeys()[0]);
        EXPECT_EQ(c.keyAfter, t.RowKey(0));
        if (c.keyAfter != TvoBndUp) {
            EXPECT_NEAR(c.loAfter, t.cons.GetLos()[0], 1e-12);
        }
        EXPECT_NEAR(c.upAfter, t.cons.GetUps()[0], 1e-12);
    }
}

TEST(ImpliedRowsCases, MipRowBoundsTightenToTheActivity) {
    for (bool mip : {true, false}) {
        ImpliedRowsBench t;
        t.Load({{TvoBndUp, 0.0, 10.0, 0.0}}, {{TvoBndRa, 0.0, 3.0, 0.0}, {TvoBndRa, 0.0, 3.0, 0.0}},
               {{1.0, 1.0}}, mip);
        EXPECT_EQ(mip, t.Forcing(0, mip));
        EXPECT_EQ(mip ? TvoBndRa : TvoBndUp, t.RowKey(0));
        if (mip) {
            EXPECT_EQ(0.0, t.cons.GetLos()[0]);
            EXPECT_EQ(6.0, t.cons.GetUps()[0]);
            EXPECT_EQ(std::vector<int>{ActTightBounds}, t.StackTypes());
        } else {
            EXPECT_EQ(10.0, t.cons.GetUps()[0]);
            EXPECT_TRUE(t.presolve->stack_.empty());
        }
    }
}

// Postsolve of x + y >= 2 (or = 2) over [0, 1]^2 forced at the lower side, with costs c.
struct ForcingPostCase {
    const char* name;
    TvoBoundKey rowKey;
    double cx, cy;
    char ks;          // row status after postsolve
    char kx, ky;      // column statuses
    double dual;      // row dual
    double rcx, rcy;  // reduced costs
};

TEST(ImpliedRowsCases, PostsolveMakesOneItemBasicAndFixesTheDualSigns) {
    const ForcingPostCase cases[] = {
        // Right-signed costs at the upper bounds: the row turns basic, no dual change.
        {"right signs", TvoBndLo, -1.0, -1.0, TvoStaBa, TvoStaUp, TvoStaUp, 0.0, -1.0, -1.0},
        // Wrong signs: y (largest |rc/a|) enters, the dual moves by 2.
        {"wrong signs", TvoBndLo, 1.0, 2.0, TvoStaLo, TvoStaUp, TvoStaBa, 2.0, -1.0, 0.0},
        // An equality: it stays Fx and the column enters.
        {"equality", TvoBndFx, 1.0, 2.0, TvoStaFx, TvoStaUp, TvoStaBa, 2.0, -1.0, 0.0},
    };
    for (const ForcingPostCase& c : cases) {
        ImpliedRowsBench t;
        SCOPED_TRACE(c.name);
        t.Load({{c.rowKey, 2.0, 2.0, 0.0}}, {{TvoBndRa, 0.0, 1.0, c.cx}, {TvoBndRa, 0.0, 1.0, c.cy}},
               {{1.0, 1.0}});
        ASSERT_TRUE(t.Forcing(0, false));
        t.UndoTop();
        EXPECT_TRUE(t.presolve->stack_.empty());
        EXPECT_EQ(c.rowKey, t.RowKey(0));
        EXPECT_EQ(c.ks, t.sol.GetKs()[0]);
        EXPECT_EQ(c.kx, t.sol.GetKx()[0]);
        EXPECT_EQ(c.ky, t.sol.GetKx()[1]);
        EXPECT_DOUBLE_EQ(c.dual, t.sol.GetDualCons()[0]);
        EXPECT_DOUBLE_EQ(c.rcx, t.sol.GetRc()[0]);
        EXPECT_DOUBLE_EQ(c.rcy, t.sol.GetRc()[1]);
        EXPECT_EQ(1.0, t.sol.GetXx()[0]);
        EXPECT_EQ(1.0, t.sol.GetXx()[1]);
        EXPECT_EQ(2.0, t.sol.GetXs()[0]);
    }
}

TEST(ImpliedRowsCases, KeptStartBasisAllowsOnlyOneBasicItemPerForcingRow) {
    // x + y >= 2 over [0, 1]^2 with the start basis kept. Row basic, no basic column: removed.
    // Row nonbasic with y basic: y goes with it. Row basic with y basic, or nonbasic with none:
    // refused, the basis would lose its size.
    struct Case {
        char ks, kx, ky;
        bool forced;
    };
    const Case cases[] = {{TvoStaBa, TvoStaUp, TvoStaUp, true},
                          {TvoStaLo, TvoStaUp, TvoStaBa, true},
                          {TvoStaBa, TvoStaUp, TvoStaBa, false},
                          {TvoStaLo, TvoStaUp, TvoStaUp, false}};
    for (const Case& c : cases) {
        ImpliedRowsBench t;
        t.Load({{TvoBndLo, 2.0, 0.0, 0.0}}, {kX01, kX01}, {{1.0, 1.0}});
        t.presolve->warmStartFull_ = true;
        t.sol.ModifyKs()[0] = c.ks;
        t.sol.ModifyKx()[0] = c.kx;
        t.sol.ModifyKx()[1] = c.ky;
        EXPECT_EQ(c.forced, t.Forcing(0, false));
        if (c.forced) {
            EXPECT_EQ((std::vector<int>{ActFixVariable, ActFixVariable, ActFreeRow, ActForcingRow}),
                      t.StackTypes());
        } else {
            EXPECT_TRUE(t.presolve->stack_.empty());
        }
    }
}

TEST_F(ImpliedRowsTest, WrongNestedRecordIsAnInternalError) {
    Load({{TvoBndLo, 2.0, 0.0, 0.0}}, {kX01, kX01}, {{1.0, 1.0}});
    ASSERT_TRUE(Forcing(0, false));
    // Take the free-row record away from beneath the forcing record.
    PresolveAction* top = presolve->stack_.back();
    presolve->stack_.pop_back();
    PresolveAction* freeRow = presolve->stack_.back();
    presolve->stack_.pop_back();
    presolve->stack_.push_back(top);
    PostsolveWorkWrapper post(*presolve);
    EXPECT_EQ(TvoRetPosBug, RaisedCode([&] { top->Postsolve(presolve->stats_, post); }));
    presolve->stack_.pop_back();
    presolve->FreeStackItem(top);
    presolve->FreeStackItem(freeRow);
}

// A random LP with extra rows that force, rows that can never bind and rows with one dead side.
PlainLp ForcingLp(std::mt19937& rng, int m, int n) {
    PlainLp lp = RandomLp(rng, m, n);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int extra = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < extra; ++e) {
        std::vector<double> row(static_cast<std::size_t>(n), 0.0);
        double mn = 0.0, mx = 0.0;
        bool bounded = true;
        for (int j = 0; j < n; ++j) {
            const LpItem& c = lp.cols[static_cast<std::size_t>(j)];
            if (u(rng) > 0.3) continue;
            if (!HasLoBound(c.key) || !HasUpBound(c.key)) {
                bounded = false;
                continue;
            }
            const double a = u(rng) < 0.5 ? -1.0 : 2.0;
            row[static_cast<std::size_t>(j)] = a;
            mn += a > 0 ? a * c.lo : a * c.up;
            mx += a > 0 ? a * c.up : a * c.lo;
        }
        if (!bounded) continue;
        const int kind = static_cast<int>(rng() % 4);
        LpItem r{TvoBndLo, mx, 0.0, 0.0};                      // forcing at the lower side
        if (kind == 1) r = {TvoBndUp, 0.0, mn, 0.0};           // forcing at the upper side
        if (kind == 2) r = {TvoBndRa, mn - 1, mx + 1, 0.0};    // never binds
        if (kind == 3) r = {TvoBndRa, mn + 0.5, mx + 2, 0.0};  // the upper side never binds
        lp.rows.push_back(r);
        lp.a.push_back(row);
    }
    return lp;
}

void ForcingAndImpliedRows(InternPresolve& p, PresolveWorkWrapper& w) {
    p.ImpliedFreeAndForcingRows(w.actMin_, w.actMax_, w.actMinInf_, w.actMaxInf_, w, p.stats_, p.isMip_, true,
                                true);
}

TEST(ImpliedRowsRoundTrip, RandomLpsWithForcingAndRedundantRowsKeepTheirOptimum) {
    const RoundTripTally t = RunRoundTrips(39, 60, 12, ForcingLp, ForcingAndImpliedRows);
    EXPECT_GE(t.solved, 20);
    EXPECT_GT(t.records[ActForcingRow], 5);
    EXPECT_GT(t.records[ActImpliedFreeRow] + t.records[ActImpliedBndRow], 5);
}

}  // namespace
}  // namespace tvo

// One dual iteration: pivot sequences on random programs checked against a recomputation from
// scratch after every completed iteration, and the special paths of one iteration (a candidate
// whose column misses the leaving row, an entering column equal to the leaving one, the factor
// update at its limit, inconsistent items).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../simplextestsupport.h"
#include "simplex/dual/dualsimplex.h"

namespace tvo {

template <class>
struct LuTestPeer;
struct DualIterLuTag;
template <>
struct LuTestPeer<DualIterLuTag> {
    template <class R>
    static int& NumUpdates(Lu<R>& lu) {
        return lu.numupdates_;
    }
    template <class R>
    static LuRes& Status(Lu<R>& lu) {
        return lu.status_;
    }
};

template <class>
struct DualSimplexTestPeer;
struct DualIterTag;
template <>
struct DualSimplexTestPeer<DualIterTag> {
    template <class R>
    static SimCmd& Cmd(DualSimplex<R>& d) {
        return d.simcmd_;
    }
    template <class R>
    static SparseVector<R, true>& AlphaR(DualSimplex<R>& d) {
        return d.alphaR_;
    }
    template <class R>
    static int LuUpdateLimitCount(DualSimplex<R>& d) {
        return d.numluupdatelimit_;
    }
};

namespace {

typedef LuTestPeer<DualIterLuTag> LuPeer;
typedef DualSimplexTestPeer<DualIterTag> Peer;

template <class R>
class DualIterationTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualIterationTest, Precisions);

const double kInf = std::numeric_limits<double>::infinity();

// The flags by which an iteration ends without a basis change.
const int kFailureFlags[] = {SimCmdFailedFeasibility,    SimCmdFailedStability, SimCmdFailedRatio,
                             SimCmdFailedPivotStability, SimCmdSingular,        SimCmdLuReject};

bool EndedEarly(const SimCmd& cmd) {
    for (int f : kFailureFlags)
        if (cmd.IsSet(f)) return true;
    return cmd.IsSet(SimCmdImproveNumerics) && cmd.IsSet(SimCmdRefac);
}

template <class R>
std::unique_ptr<DualSimplex<R>> MakeDual(SimProblem<R>& p, Matrix* rowmatrix = nullptr) {
    return std::unique_ptr<DualSimplex<R>>(new DualSimplex<R>(
        &p.tools, &p.tools, p.m, p.n, &p.prmint, &p.prmdb, p.fakecons.get(), p.fakevars.get(), 0.0,
        p.amatrix.get(), rowmatrix != nullptr ? rowmatrix : p.rowmatrix.get(), &p.history, p.lu.get(),
        p.sol.get(), &p.infoint, &p.infodb, nullptr, nullptr, nullptr, nullptr, true, true));
}

// The slack basis with every variable at the bound its reduced cost asks for (the variables are
// boxed, so the basis is dual feasible), values, duals and objective computed, selectors ready.
template <class R>
void DualFeasibleSlackBasis(SimProblem<R>& p, DualSimplex<R>& ds) {
    const int m = p.m;
    int* head = p.sol->ModifyBasisHead();
    char* ks = p.sol->ModifyKs();
    char* kx = p.sol->ModifyKx();
    R* xs = p.sol->ModifyXs();
    R* xx = p.sol->ModifyXx();
    R* duals = p.sol->ModifyDualCons();
    for (int i = 0; i < m; ++i) {
        head[i] = i;
        ks[i] = TvoStaBa;
        xs[i] = 0;
        duals[i] = 0;
    }
    for (int j = 0; j < p.n; ++j) {
        kx[j] = TvoStaLo;
        xx[j] = 0;
    }
    p.lu->SetDim(m);
    p.lu->ResetParams();
    ASSERT_EQ(p.lu->Factorize(head, false), 0);
    ds.SimCalcDual(static_cast<R>(1e-12));
    ds.SimCalcDualSlacks();
    const R* rc = p.sol->GetRc();
    for (int j = 0; j < p.n; ++j) {
        const bool up = rc[j] < 0;
        kx[j] = up ? TvoStaUp : TvoStaLo;
        xx[j] = static_cast<R>(up ? p.varsdata->GetUps()[j] : p.varsdata->GetLos()[j]);
    }
    ds.SimCalcPrimal(static_cast<R>(1e-12));
    Peer::Cmd(ds).value_ = static_cast<double>(ds.SimCalcObj(false));
    ds.InitSelector();
    ds.RecalcQueue();
}

bool Near(long double a, long double b, double rel) {
    return std::fabs(a - b) <= rel * std::max(1.0L, std::fabs(b));
}

// Basic values, duals, dual slacks, reduced costs and the recorded objective against a dense
// recomputation from the basis head, the nonbasic values and the costs of the views.
template <class R>
void ExpectMatchesScratch(SimProblem<R>& p, DualSimplex<R>& ds, bool checkObjective,
                          const std::string& where) {
    const int m = p.m;
    const int n = p.n;
    const char* ks = p.sol->GetKs();
    const char* kx = p.sol->GetKx();
    const R* xs = p.sol->GetXs();
    const R* xx = p.sol->GetXx();
    const int* head = p.sol->GetBasisHead();
    const double* cs = p.fakecons->GetObj();
    const double* cx = p.fakevars->GetObj();
    const std::vector<long double> b = p.DenseBasis();

    std::vector<long double> rhs(m, 0.0L);
    for (int i = 0; i < m; ++i)
        if (ks[i] != TvoStaBa) rhs[i] += xs[i];  // the logical's column is -e_i
    for (int j = 0; j < n; ++j)
        if (kx[j] != TvoStaBa)
            for (const auto& e : p.columns[j]) rhs[e.first] -= e.second * static_cast<long double>(xx[j]);
    const std::vector<long double> xb = DenseSolve(b, rhs);
    for (int r = 0; r < m; ++r)
        EXPECT_TRUE(Near(p.sol->GetXb()[r], xb[r], 1e-9))
            << where << " x_B[" << r << "] " << static_cast<double>(p.sol->GetXb()[r]) << " vs "
            << static_cast<double>(xb[r]);

    std::vector<long double> cb(m);
    for (int r = 0; r < m; ++r) cb[r] = head[r] < m ? cs[head[r]] : cx[head[r] - m];
    const std::vector<long double> dual = DenseSolve(Transposed(b, m), cb);
    for (int i = 0; i < m; ++i) {
        EXPECT_TRUE(Near(p.sol->GetDualCons()[i], dual[i], 1e-9)) << where << " dual " << i;
        EXPECT_TRUE(Near(p.sol->GetY()[i], dual[i] + cs[i], 1e-9)) << where << " y " << i;
    }
    for (int j = 0; j < n; ++j) {
        long double d = cx[j];
        for (const auto& e : p.columns[j]) d -= e.second * dual[e.first];
        EXPECT_TRUE(Near(p.sol->GetRc()[j], d, 1e-9)) << where << " rc " << j;
    }
    if (checkObjective) {
        EXPECT_TRUE(Near(Peer::Cmd(ds).value_, ds.SimCalcObj(false), 1e-9))
            << where << " objective " << Peer::Cmd(ds).value_ << " vs "
            << static_cast<double>(ds.SimCalcObj(false));
    }
}

// A random program whose rows are tight enough to make the slack basis primal infeasible.
template <class R>
std::unique_ptr<SimProblem<R>> TightProblem(int m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<TestCol> cols(n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < m; ++i)
            if (u(gen) < 0.4) cols[j].push_back({i, std::floor(u(gen) * 19.0) - 9.0 + 0.5});
        if (cols[j].empty()) cols[j].push_back({static_cast<int>(u(gen) * m), 1.0 + u(gen)});
    }
    const TvoBoundKey rowKeys[] = {TvoBndRa, TvoBndLo, TvoBndUp, TvoBndFx};
    std::vector<TestItem> rows, vars;
    for (int i = 0; i < m; ++i) {
        const TvoBoundKey key = rowKeys[i % 4];
        const double lo = key == TvoBndUp ? -kInf : key == TvoBndFx ? 2.0 : 3.0 + (i % 3);
        const double up = key == TvoBndLo ? kInf : key == TvoBndFx ? 2.0 : key == TvoBndUp ? -4.0 : 8.0 + i;
        rows.push_back(Item(key, lo, up, i % 5 == 0 ? 1.0 : 0.0));
    }
    for (int j = 0; j < n; ++j)
        vars.push_back(Item(TvoBndRa, -1 - j % 3, 2 + j % 4, std::floor(u(gen) * 9) - 4));
    return std::unique_ptr<SimProblem<R>>(new SimProblem<R>(rows, vars, cols));
}

// At the end without a leaving row: every basic value within its bounds and every nonbasic
// item at a bound its dual slack agrees with, so the point is optimal.
template <class R>
void ExpectOptimal(SimProblem<R>& p, const std::string& where) {
    const double tol = 1e-6;
    const int* head = p.sol->GetBasisHead();
    for (int r = 0; r < p.m; ++r) {
        const int k = head[r];
        const RowColData& data = k < p.m ? *p.consdata : *p.varsdata;
        const int i = k < p.m ? k : k - p.m;
        EXPECT_GE(p.sol->GetXb()[r], data.GetLos()[i] - tol) << where << " basic " << k;
        EXPECT_LE(p.sol->GetXb()[r], data.GetUps()[i] + tol) << where << " basic " << k;
    }
    for (int k = 0; k < p.m + p.n; ++k) {
        const bool isCons = k < p.m;
        const int i = isCons ? k : k - p.m;
        const char status = isCons ? p.sol->GetKs()[i] : p.sol->GetKx()[i];
        const R d = isCons ? p.sol->GetY()[i] : p.sol->GetRc()[i];
        if (status == TvoStaLo) {
            EXPECT_GE(d, -tol) << where << " item " << k;
        } else if (status == TvoStaUp) {
            EXPECT_LE(d, tol) << where << " item " << k;
        }
    }
}

// Runs the dual simplex iteration by iteration the way the main loop drives it and checks every
// completed iteration. Returns the number of completed iterations.
template <class R>
int RunAndCheck(SimProblem<R>& p, DualSimplex<R>& ds, bool checkObjective, const std::string& name) {
    SimCmd& cmd = Peer::Cmd(ds);
    int completed = 0;
    for (int it = 0; it < 400; ++it) {
        cmd.iteration_ = it;
        const int r = ds.SelectRow();
        if (r < 0) {
            ExpectOptimal(p, name);
            break;
        }
        const int item = p.sol->GetBasisHead()[r];
        const bool isCons = item < p.m;
        const int k = isCons ? item : item - p.m;
        const FakeRowColData& view = isCons ? *p.fakecons : *p.fakevars;
        const char key = view.GetKeys()[k];
        const bool hasUp = key == TvoBndUp || key == TvoBndFx || key == TvoBndRa;
        const bool toLower = !(hasUp && view.GetUps()[k] < p.sol->GetXb()[r]);
        cmd.index2_ = item;
        cmd.ClearFlags();
        ds.DoOneIter(r, toLower, false);
        p.history.Add(cmd);
        if (cmd.IsSet(SimCmdFailedRatio)) break;  // a dual ray: the program is infeasible
        const std::string where = name + " iteration " + std::to_string(it);
        if (!EndedEarly(cmd)) {
            ++completed;
            // The leaving item sits at the bound it left at; a fixed one says so.
            const char status = isCons ? p.sol->GetKs()[k] : p.sol->GetKx()[k];
            EXPECT_EQ(status, key == TvoBndFx ? TvoStaFx
                              : toLower       ? TvoStaLo
                                              : TvoStaUp)
                << name << " " << it;
            ExpectMatchesScratch(p, ds, checkObjective, where);
            if (cmd.IsSet(SimCmdRefac)) {
                ds.DualLuRefac(false);
                ExpectMatchesScratch(p, ds, checkObjective, where + " after refactorization");
            }
        } else {
            if (cmd.IsSet(SimCmdRefac)) ds.DualLuRefac(false);
            ds.SimCalcPrimal(static_cast<R>(1e-12));
            ds.SimCalcDual(static_cast<R>(1e-12));
            ds.SimCalcDualSlacks();
            cmd.value_ = static_cast<double>(ds.SimCalcObj(false));
            ds.RecalcQueue();
        }
        if (::testing::Test::HasFailure()) break;
    }
    return completed;
}

TYPED_TEST(DualIterationTest, PivotSequencesKeepValuesDualsAndObjectiveExact) {
    typedef TypeParam R;
    int total = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (bool shifting : {false, true}) {
            const int m = seed <= 8 ? 6 + seed % 5 : 20 + seed;
            auto p = TightProblem<R>(m, m + 3 + seed % 7, seed);
            p->PrmInt(TvoPrmIntInternal2) = seed % 2;  // with and without bound flipping
            auto ds = MakeDual(*p);
            if (shifting)
                ds->SetUseShifting();
            else
                ds->ClearUseShifting();
            DualFeasibleSlackBasis(*p, *ds);
            if (::testing::Test::HasFatalFailure()) return;
            // A small update limit takes the path of the limit and the refactorizations.
            if (seed % 3 == 0) p->lu->SetMaxUpdates(2);
            // Cost shifts change costs under nonbasic values without moving the recorded
            // objective; the objective is compared only without them.
            total += RunAndCheck(*p, *ds, !shifting,
                                 "seed " + std::to_string(seed) + (shifting ? " shifting" : ""));
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(total, 100);
}

// Rows 0..3 (row 0 Ra [1, 2] violated below by the slack basis), variables Lo [0, inf) at 0 with
// costs 1, 2, 3. Column 0 misses row 0 in the column-wise matrix but has an entry there in the
// row-wise copy: the pivot row offers it, its updated column has no entry at the leaving row.
template <class R>
struct LostEntryProblem {
    LostEntryProblem()
        : rows{Item(TvoBndRa, 1, 2), Item(TvoBndRa, -10, 10), Item(TvoBndRa, -10, 10),
               Item(TvoBndRa, -10, 10)},
          vars{Item(TvoBndLo, 0, kInf, 1), Item(TvoBndLo, 0, kInf, 2), Item(TvoBndLo, 0, kInf, 3)},
          p(rows, vars, {{{1, 1.0}}, {{0, 1.0}}, {{0, 1.0}}}),
          rowSource(rows, vars, {{{0, 1.0}, {1, 1.0}}, {{0, 1.0}}, {{0, 1.0}}}) {
        ds = MakeDual(p, rowSource.rowmatrix.get());
        ds->ClearUseShifting();
        DualFeasibleSlackBasis(p, *ds);
        Peer::Cmd(*ds).iteration_ = 0;
        Peer::Cmd(*ds).index2_ = 0;
    }
    std::vector<TestItem> rows;
    std::vector<TestItem> vars;
    SimProblem<R> p;
    SimProblem<R> rowSource;
    std::unique_ptr<DualSimplex<R>> ds;
};

TYPED_TEST(DualIterationTest, CandidateWithoutColumnEntryIsDroppedWhileTheFactorIsFresh) {
    typedef TypeParam R;
    LostEntryProblem<R> f;
    const int m = f.p.m;
    ASSERT_EQ(f.ds->SelectRow(), 0);
    f.ds->DoOneIter(0, true, false);
    const SimCmd& cmd = Peer::Cmd(*f.ds);
    EXPECT_FALSE(EndedEarly(cmd));
    // Variable 0 had the best ratio; without it the ratio test took variable 1.
    EXPECT_EQ(cmd.index1_, m + 1);
    EXPECT_EQ(f.p.sol->GetBasisHead()[0], m + 1);
    EXPECT_EQ(f.p.sol->GetKx()[0], TvoStaLo);
    EXPECT_EQ(f.p.sol->GetKs()[0], TvoStaLo);
    for (int e = 0; e < Peer::AlphaR(*f.ds).size_; ++e) EXPECT_NE(Peer::AlphaR(*f.ds).items_[e].idx, 0);
    EXPECT_EQ(f.p.lu->GetNumUpdates(), 1);
    EXPECT_NEAR(static_cast<double>(f.p.sol->GetXb()[0]), 1.0, 1e-12);
}

TYPED_TEST(DualIterationTest, CandidateWithoutColumnEntryAfterUpdatesFailsThePivotCheck) {
    typedef TypeParam R;
    LostEntryProblem<R> f;
    const int m = f.p.m;
    LuPeer::NumUpdates(*f.p.lu) = 1;
    f.ds->DoOneIter(0, true, false);
    const SimCmd& cmd = Peer::Cmd(*f.ds);
    EXPECT_TRUE(cmd.IsSet(SimCmdFailedPivotStability));
    EXPECT_TRUE(cmd.IsSet(SimCmdRefac));
    EXPECT_EQ(cmd.index1_, m + 0);
    EXPECT_EQ(f.p.sol->GetBasisHead()[0], 0);
    EXPECT_EQ(f.p.sol->GetKx()[0], TvoStaLo);
}

// Row 0 Ra [1, 2] violated below; variable 1 Up (-inf, 0] with cost -2 and the column -e_0,
// variable 2 Lo with cost 3 in row 0, variable 0 outside row 0.
template <class R>
std::unique_ptr<SimProblem<R>> SlackColumnProblem(double col1Value) {
    std::vector<TestItem> rows = {Item(TvoBndRa, 1, 2), Item(TvoBndRa, -10, 10), Item(TvoBndRa, -10, 10),
                                  Item(TvoBndRa, -10, 10)};
    std::vector<TestItem> vars = {Item(TvoBndLo, 0, kInf, 1), Item(TvoBndUp, -kInf, 0, -2),
                                  Item(TvoBndLo, 0, kInf, 3)};
    return std::unique_ptr<SimProblem<R>>(
        new SimProblem<R>(rows, vars, {{{1, 1.0}}, {{0, col1Value}}, {{0, 1.0}}}));
}

TYPED_TEST(DualIterationTest, EnteringColumnEqualToTheLeavingSlackSkipsTheFactorUpdate) {
    typedef TypeParam R;
    for (double v : {-1.0, -1.0 + 1e-9}) {
        auto p = SlackColumnProblem<R>(v);
        auto ds = MakeDual(*p);
        ds->ClearUseShifting();
        DualFeasibleSlackBasis(*p, *ds);
        SimCmd& cmd = Peer::Cmd(*ds);
        cmd.iteration_ = 0;
        cmd.index2_ = 0;
        ds->DoOneIter(0, true, false);
        EXPECT_FALSE(EndedEarly(cmd)) << v;
        EXPECT_EQ(cmd.index1_, p->m + 1) << v;
        EXPECT_EQ(p->sol->GetBasisHead()[0], p->m + 1);
        EXPECT_EQ(p->lu->GetHead(0), p->m + 1);
        // Only the exact copy of -e_0 leaves the factor as it was.
        EXPECT_EQ(p->lu->GetNumUpdates(), v == -1.0 ? 0 : 1) << v;
        EXPECT_EQ(p->sol->GetKs()[0], TvoStaLo);
        EXPECT_EQ(p->sol->GetXs()[0], R(1));
        ExpectMatchesScratch(*p, *ds, true, "equal column");
    }
}

TYPED_TEST(DualIterationTest, FactorAtItsUpdateLimitAsksForRefactorizationAndCompletes) {
    typedef TypeParam R;
    auto p = SlackColumnProblem<R>(2.0);
    auto ds = MakeDual(*p);
    ds->ClearUseShifting();
    DualFeasibleSlackBasis(*p, *ds);
    p->lu->SetMaxUpdates(0);
    LuPeer::NumUpdates(*p->lu) = 1;
    SimCmd& cmd = Peer::Cmd(*ds);
    cmd.iteration_ = 0;
    cmd.index2_ = 0;
    // Variable 1 now has the entry +2 in row 0 and is not a candidate; variable 2 enters.
    ds->DoOneIter(0, true, false);
    EXPECT_FALSE(EndedEarly(cmd));
    EXPECT_TRUE(cmd.IsSet(SimCmdRefac));
    EXPECT_FALSE(cmd.IsSet(SimCmdImproveNumerics));
    EXPECT_EQ(Peer::LuUpdateLimitCount(*ds), 1);
    EXPECT_EQ(p->sol->GetBasisHead()[0], p->m + 2);
    ExpectMatchesScratch(*p, *ds, true, "update limit");
    EXPECT_EQ(ds->DualLuRefac(false), 0);
    EXPECT_EQ(p->lu->GetNumUpdates(), 0);
    ExpectMatchesScratch(*p, *ds, true, "after refactorization");
}

// Row 0 Ra [1, 2] violated below; variable 0 (bounds lo0, up0, cost 1) is the only item with
// an entry (a0) in row 0.
template <class R>
std::unique_ptr<SimProblem<R>> SingleCandidateProblem(double a0, TvoBoundKey key0, double lo0, double up0) {
    std::vector<TestItem> rows = {Item(TvoBndRa, 1, 2), Item(TvoBndRa, -10, 10), Item(TvoBndRa, -10, 10),
                                  Item(TvoBndRa, -10, 10)};
    std::vector<TestItem> vars = {Item(key0, lo0, up0, 1), Item(TvoBndLo, 0, kInf, 2)};
    return std::unique_ptr<SimProblem<R>>(new SimProblem<R>(rows, vars, {{{0, a0}}, {{1, 1.0}}}));
}

TYPED_TEST(DualIterationTest, SmallPivotRetriesWithARaisedPivotTolerance) {
    typedef TypeParam R;
    struct Case {
        double tolPivot, pivot;
        bool enters;  // the candidate enters (found again by the third ratio test)
    };
    // 1e-6 against 1e-7: the raised tolerance (1e-5 to 2e-5) is too far up, so it is put back
    // and the third call, with the tolerance of the first, takes the candidate. 5e-8 against 1e-8: the raised
    // one (5e-7 to 1e-6) stays in the parameter table and the iteration ends without an entering item.
    for (const Case& c : {Case{1e-7, 1e-6, true}, Case{1e-8, 5e-8, false}}) {
        auto p = SingleCandidateProblem<R>(c.pivot, TvoBndLo, 0, kInf);
        p->PrmDb(TvoPrmDbSimTolPivot) = c.tolPivot;
        auto ds = MakeDual(*p);
        ds->ClearUseShifting();
        DualFeasibleSlackBasis(*p, *ds);
        SimCmd& cmd = Peer::Cmd(*ds);
        cmd.iteration_ = 0;
        cmd.index2_ = 0;
        ds->DoOneIter(0, true, false);
        const double tol = p->PrmDb(TvoPrmDbSimTolPivot);
        if (c.enters) {
            EXPECT_FALSE(EndedEarly(cmd));
            EXPECT_EQ(p->sol->GetBasisHead()[0], p->m);
            EXPECT_EQ(tol, c.tolPivot);
            ExpectMatchesScratch(*p, *ds, true, "small pivot");
        } else {
            EXPECT_TRUE(cmd.IsSet(SimCmdFailedRatio));
            EXPECT_EQ(p->sol->GetBasisHead()[0], 0);
            EXPECT_GE(tol, 10 * c.pivot);
            EXPECT_LT(tol, 1e-6);
        }
    }
}

TYPED_TEST(DualIterationTest, RejectedBasicValueWinsOverAMissingEnteringItem) {
    typedef TypeParam R;
    // Row 0 Ra [1, 5] holds variable 0 alone, at its upper bound 3 (cost -1): no candidate, and
    // the row's activity recomputes to 3. The stale basic value 0.5 is replaced.
    std::vector<TestItem> rows = {Item(TvoBndRa, 1, 5), Item(TvoBndRa, -10, 10), Item(TvoBndRa, -10, 10),
                                  Item(TvoBndRa, -10, 10)};
    std::vector<TestItem> vars = {Item(TvoBndRa, 2, 3, -1), Item(TvoBndLo, 0, kInf, 2)};
    auto p = std::unique_ptr<SimProblem<R>>(new SimProblem<R>(rows, vars, {{{0, 1.0}}, {{1, 1.0}}}));
    auto ds = MakeDual(*p);
    ds->ClearUseShifting();
    DualFeasibleSlackBasis(*p, *ds);
    p->sol->ModifyXb()[0] = static_cast<R>(0.5);
    SimCmd& cmd = Peer::Cmd(*ds);
    cmd.iteration_ = 0;
    cmd.index2_ = 0;
    ds->DoOneIter(0, true, false);
    EXPECT_TRUE(cmd.IsSet(SimCmdFailedStability));
    EXPECT_FALSE(cmd.IsSet(SimCmdFailedRatio));
    EXPECT_EQ(p->sol->GetXb()[0], R(3));
    EXPECT_EQ(p->sol->GetBasisHead()[0], 0);
}

TYPED_TEST(DualIterationTest, FactorUpdateOutcomesEndTheIterationWithTheirFlags) {
    typedef TypeParam R;
    struct Case {
        LuRes factorStatus;  // a factor in this state returns it from the update
        bool factorized;
        int lastRefac;  // iteration of the last record with SimCmdRefac (current: 40)
        std::vector<int> flags;
        int code;  // -1: no exception
    };
    const Case cases[] = {
        {0, false, -1, {SimCmdSingular, SimCmdRefac}, -1},  // an invalid factor reports singular
        {2, true, -1, {SimCmdImproveNumerics, SimCmdRefac}, -1},
        {LuResUpdateFailed, true, 25, {SimCmdLuReject}, -1},  // refactorized 15 iterations ago
        {LuResUpdateFailed, true, 15, {SimCmdLuReject, SimCmdRefac}, -1},
        {3, true, -1, {}, TvoRetPosBug},
        {LuResNone, true, -1, {}, TvoRetPosBug},
    };
    for (const Case& c : cases) {
        auto p = SlackColumnProblem<R>(2.0);
        auto ds = MakeDual(*p);
        ds->ClearUseShifting();
        DualFeasibleSlackBasis(*p, *ds);
        if (c.lastRefac >= 0) {
            SimCmd rec;
            rec.iteration_ = c.lastRefac;
            rec.Set(SimCmdRefac);
            p->history.Add(rec);
        }
        LuPeer::Status(*p->lu) = c.factorStatus;
        p->lu->SetIsFactorized(c.factorized);
        SimCmd& cmd = Peer::Cmd(*ds);
        cmd.iteration_ = 40;
        cmd.index2_ = 0;
        const int code = ExcCodeOf([&] { ds->DoOneIter(0, true, false); });
        EXPECT_EQ(code, c.code) << c.factorStatus;
        EXPECT_EQ(p->sol->GetBasisHead()[0], 0) << c.factorStatus;
        EXPECT_EQ(p->sol->GetKx()[2], TvoStaLo);
        if (c.code >= 0) continue;
        for (int f : {SimCmdSingular, SimCmdImproveNumerics, SimCmdLuReject, SimCmdRefac})
            EXPECT_EQ(cmd.IsSet(f), std::find(c.flags.begin(), c.flags.end(), f) != c.flags.end())
                << c.factorStatus << " flag " << f;
        // The entering item is recorded, the pivot check passed.
        EXPECT_EQ(cmd.index1_, p->m + 2);
        EXPECT_FALSE(cmd.IsSet(SimCmdFailedPivotStability));
    }
}

TYPED_TEST(DualIterationTest, LeavingItemOrRowOutsideTheBasisIsAnInternalError) {
    typedef TypeParam R;
    auto p = SlackColumnProblem<R>(2.0);
    auto ds = MakeDual(*p);
    DualFeasibleSlackBasis(*p, *ds);
    SimCmd& cmd = Peer::Cmd(*ds);
    cmd.iteration_ = 0;
    cmd.index2_ = p->m + p->n;
    EXPECT_EQ(ExcCodeOf([&] { ds->DoOneIter(0, true, false); }), TvoRetPosBug);
    cmd.index2_ = 0;
    EXPECT_EQ(ExcCodeOf([&] { ds->DoOneIter(p->m, true, false); }), TvoRetPosBug);
    EXPECT_EQ(p->sol->GetBasisHead()[0], 0);
}

}  // namespace
}  // namespace tvo

// The dual simplex end to end through Simplex::Optimize: small programs solved to the answers of a
// dense reference solver, the iteration limit, log points and callback, the long double request,
// the objective cut-off and the clean-up after an exception.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "dense_reference_lp.h"
#include "simplex/simplex.h"
#include "simplextestsupport.h"

namespace tvo {
namespace {

using refsolver::DenseLp;
using refsolver::RefResult;
using refsolver::RefStatus;

// Stands for a missing bound. BasisOf tests for bounds with the literals -1e30 and 1e30 and strict
// comparisons, so this value must stay in step with them.
constexpr double kInf = 1e30;

TestItem Lo(double lo, double cost = 0) {
    return Item(TvoBndLo, lo, kInf, cost);
}
TestItem Up(double up, double cost = 0) {
    return Item(TvoBndUp, -kInf, up, cost);
}
TestItem Ra(double lo, double up, double cost = 0) {
    return Item(TvoBndRa, lo, up, cost);
}
// Equal bounds are what BasisOf recognises as fixed, before it looks at either bound alone.
TestItem Fx(double v, double cost = 0) {
    return Item(TvoBndFx, v, v, cost);
}
TestItem Fr(double cost = 0) {
    return Item(TvoBndFr, -kInf, kInf, cost);
}

// A program as the host states it: minimize, or maximize c^T x + c0.
struct LpCase {
    const char* name;
    std::vector<TestItem> rows;
    std::vector<TestItem> cols;
    // One entry per column, holding (row index, coefficient) pairs.
    std::vector<TestCol> a;
    // In the host's sense. LoopRun negates it for a maximization, while ExpectMatchesReference
    // adds it back unchanged.
    double c0;
    bool maximize;
    bool uniqueBasis;  // a unique, nondegenerate optimal basis: keys and duals are compared
};

// Hand-checkable optima: "optimal" ends at x = (1.5, 0.5) with value 2.5, "phase one" at (3, 1)
// with -5, "boxed with flips" at (1, 1, 0.5, 0, 0) with -10.5. "degenerate" adds the sum of the
// first two rows, so three rows are tight at a point fixed by two, and uniqueBasis must be false.
// "maximization with constant" ends at (3.5, 0.5) with 10.5 + 1 + 10 = 21.5.
std::vector<LpCase> Cases() {
    return {
        {"optimal",
         {Lo(2), Lo(3)},
         {Lo(0, 1), Lo(0, 2)},
         {{{0, 1}, {1, 1}}, {{0, 1}, {1, 3}}},
         0,
         false,
         true},
        {"phase one",
         {Up(4), Up(6)},
         {Lo(0, -1), Lo(0, -2)},
         {{{0, 1}, {1, 1}}, {{0, 1}, {1, 3}}},
         0,
         false,
         true},
        {"degenerate",
         {Lo(2), Lo(3), Lo(5)},
         {Lo(0, 1), Lo(0, 2)},
         {{{0, 1}, {1, 1}, {2, 2}}, {{0, 1}, {1, 3}, {2, 4}}},
         0,
         false,
         false},
        {"boxed with flips",
         {Up(2.5)},
         {Ra(0, 1, -5), Ra(0, 1, -4), Ra(0, 1, -3), Ra(0, 1, -2), Ra(0, 1, -1)},
         {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}},
         0,
         false,
         true},
        {"free variables",
         {Lo(1), Lo(-3)},
         {Fr(2), Fr(1)},
         {{{0, 1}, {1, 1}}, {{0, 1}, {1, -1}}},
         0,
         false,
         true},
        {"equality rows",
         {Fx(3), Fx(0.5)},
         {Lo(0, 1), Lo(0, 2), Lo(0, 3)},
         {{{0, 1}, {1, 1}}, {{0, 1}, {1, -1}}, {{0, 1}}},
         0,
         false,
         true},
        {"primal infeasible",
         {Up(1), Lo(3)},
         {Lo(0, 1), Lo(0, 1)},
         {{{0, 1}, {1, 1}}, {{0, 1}, {1, 1}}},
         0,
         false,
         false},
        {"dual infeasible", {Up(1)}, {Lo(0, -1), Lo(0, 0)}, {{{0, 1}}, {{0, -1}}}, 0, false, false},
        {"maximization with constant",
         {Up(4), Up(6)},
         {Ra(0, 3.5, 3), Lo(0, 2)},
         {{{0, 1}, {1, 1}}, {{0, 1}, {1, 3}}},
         10,
         true,
         true},
    };
}

// The host hands a maximization over with costs and constant negated.
DenseLp ToDense(const std::vector<TestItem>& rows, const std::vector<TestItem>& cols,
                const std::vector<TestCol>& a, double c0) {
    DenseLp lp;
    lp.m = static_cast<int>(rows.size());
    lp.n = static_cast<int>(cols.size());
    lp.a.assign(lp.m, std::vector<double>(lp.n, 0.0));
    // Entries are added rather than assigned, so a row that occurs twice in a column contributes
    // the sum.
    for (int j = 0; j < lp.n; ++j)
        for (const auto& e : a[j]) lp.a[e.first][j] += e.second;
    for (const TestItem& r : rows) {
        lp.rowLo.push_back(r.lo);
        lp.rowUp.push_back(r.up);
        lp.rowC.push_back(r.cost);
    }
    for (const TestItem& c : cols) {
        lp.colLo.push_back(c.lo);
        lp.colUp.push_back(c.up);
        lp.c.push_back(c.cost);
    }
    lp.c0 = c0;
    return lp;
}

// Bundles a problem with the solver run on it. The parameters, counters, log and solution live in
// p, so a test can change them between construction and Solve and read them afterwards, even when
// it drives a solver other than s.
template <class R>
struct LoopRun {
    // The internal (minimization) form of a case.
    explicit LoopRun(const LpCase& c) : objconst(c.maximize ? -c.c0 : c.c0) {
        // Works on a copy, because the case itself must keep the host's costs for the later
        // comparison.
        std::vector<TestItem> cols = c.cols;
        if (c.maximize)
            for (TestItem& t : cols) t.cost = -t.cost;
        p.reset(new SimProblem<R>(c.rows, cols, c.a));
        // The data is already negated here; the sense lets the solver report in the host's terms.
        // For the maximization case the internal optimum is -21.5, and the test expects 21.5 from
        // PrimObj.
        if (c.maximize) p->PrmInt(TvoPrmIntObjSense) = TvoObjSenseMax;
        Defaults();
    }
    // Takes over a ready-made problem, which is treated as a minimization without a constant.
    explicit LoopRun(std::unique_ptr<SimProblem<R>> prob) : p(std::move(prob)), objconst(0) { Defaults(); }

    // Runs inside both constructors, so a test that needs other values has to set them after
    // construction.
    void Defaults() {
        // A guard against a run that never ends.
        p->PrmInt(TvoPrmIntSimMaxIter) = 100000;
        // With this at 0 a double run must report infeasibility itself. At 1 it may end by asking
        // for long double, which ExpectMatchesReference counts as a failure.
        p->PrmInt(TvoPrmIntSimUseQuadInf) = 0;
    }

    // Rebuilds the dense program from the problem's own data, hence in the internal minimization
    // form. It is called after the run, so it relies on consdata and varsdata still holding the
    // original bounds and costs. The range key is only a filler: ToDense reads bounds and costs,
    // not keys.
    DenseLp Dense() const {
        std::vector<TestItem> rows, cols;
        const RowColData& cd = *p->consdata;
        const RowColData& vd = *p->varsdata;
        for (int i = 0; i < p->m; ++i)
            rows.push_back(Item(TvoBndRa, cd.GetLos()[i], cd.GetUps()[i], cd.GetObj()[i]));
        for (int j = 0; j < p->n; ++j)
            cols.push_back(Item(TvoBndRa, vd.GetLos()[j], vd.GetUps()[j], vd.GetObj()[j]));
        return ToDense(rows, cols, p->columns, objconst);
    }

    // The seed goes in before the solver is made and run, so that two runs on equal problems with
    // the same seed can be compared iteration by iteration.
    void Solve(std::uint32_t seed = Tools::kDefaultSeed) {
        p->tools.SetSeed(seed);
        s = p->Make(false, false, objconst);
        s->SetOrgRowColData(p->consdata.get(), p->varsdata.get());
        s->Optimize();
    }

    int Status() const { return s->GetStatus(); }
    TvoSolStatus SolStatus() const { return p->sol->GetSolStatus(); }
    // The counter belongs to the problem, not to the solver. That is why a test can preset it
    // before a run and why it can be read when s is not the solver that ran.
    long long Iters() { return p->infoint.Item(TvoInfoIntSimDualIter).Value(); }
    double PrimObj() { return p->infodb.Item(TvoInfoDbPrimObj).Value(); }
    bool Logged(const wchar_t* text) const { return p->log.find(text) != std::wstring::npos; }

    // Declared before s, so that s is destroyed first: the solver is handed raw pointers into this
    // object.
    std::unique_ptr<SimProblem<R>> p;
    std::unique_ptr<Simplex<R>> s;
    double objconst;
};

// The tolerance scales with the second argument but never drops below rel itself: with rel = 1e-7,
// b = 0.5 allows a gap of 1e-7 and b = 1000 allows 1e-4. Pass the reference value as b.
bool Near(long double a, long double b, double rel) {
    return std::fabs(a - b) <= rel * std::max(1.0L, std::fabs(b));
}

const LpCase& CaseNamed(const char* name) {
    // Static, so the returned reference stays valid after the call. A misspelled name throws and
    // fails the test instead of picking some other case.
    static const std::vector<LpCase> cases = Cases();
    for (const LpCase& c : cases)
        if (std::string(c.name) == name) return c;
    throw std::logic_error("no such case");
}

template <class R>
class DualEndToEndTest : public ::testing::Test {};
// The tests run once per type; those that depend on the switch to long double branch on the type
// themselves.
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualEndToEndTest, Precisions);

// Status keys and duals of the reference optimum, from its values: the items strictly inside
// their bounds are the basis when there are exactly m of them.
struct RefBasis {
    // Stays false when the basis cannot be read off the values or its system cannot be solved; y
    // and rc are then empty and must not be indexed.
    bool unique = false;
    std::vector<char> ks, kx;
    // y prices the rows, without their own costs, and rc holds c_j - a_j^T y for the columns.
    std::vector<long double> y, rc;
};

RefBasis BasisOf(const DenseLp& lp, const RefResult& ref) {
    RefBasis b;
    const int m = lp.m, n = lp.n;
    auto key = [](long double v, double lo, double up) -> char {
        const long double tol = 1e-9;
        const bool hasLo = lo > -1e30, hasUp = up < 1e30;
        // Must come first: a fixed item also sits at its lower bound and would otherwise be given
        // the lower-bound key.
        if (hasLo && hasUp && lo == up) return TvoStaFx;
        // A value within 1e-9 of a bound counts as lying on it. In the maximization case x1 = 3.5
        // with bounds 0 and 3.5 gets the upper key, and x2 = 0.5 with no upper bound is basic.
        if (hasLo && std::fabs(v - lo) <= tol) return TvoStaLo;
        if (hasUp && std::fabs(v - up) <= tol) return TvoStaUp;
        return TvoStaBa;
    };
    // Columns keep their index and the slack of row i is stored as n + i. In the maximization case
    // (m = n = 2) the second row's slack and x2 are basic, which gives {3, 1}, because rows are
    // scanned first.
    std::vector<int> basic;
    for (int i = 0; i < m; ++i) {
        b.ks.push_back(key(ref.s[i], lp.rowLo[i], lp.rowUp[i]));
        if (b.ks.back() == TvoStaBa) basic.push_back(n + i);
    }
    for (int j = 0; j < n; ++j) {
        b.kx.push_back(key(ref.x[j], lp.colLo[j], lp.colUp[j]));
        if (b.kx.back() == TvoStaBa) basic.push_back(j);
    }
    // In "degenerate" just the two columns lie strictly inside their bounds while m is 3, so the
    // values alone do not settle the basis.
    if (static_cast<int>(basic.size()) != m) return b;
    // Basic slack i: its cost plus y_i is 0; basic column j: a_j^T y = c_j.
    std::vector<long double> mat(m * m, 0.0L), rhs(m, 0.0L);
    // One equation per basic item, with the y_i as unknowns. For the basis {3, 1} above, in
    // minimization form, entry 3 gives y_2 = 0 and entry 1 gives y_1 + 3 y_2 = -2, so y = (-2, 0).
    for (int e = 0; e < m; ++e) {
        const int k = basic[e];
        if (k >= n) {
            mat[e * m + (k - n)] = 1;
            rhs[e] = -lp.rowC[k - n];
        } else {
            for (int i = 0; i < m; ++i) mat[e * m + i] = lp.a[i][k];
            rhs[e] = lp.c[k];
        }
    }
    // The solution comes back in rhs, which is copied into y next.
    if (!refsolver::RefSolve(mat, rhs)) return b;
    b.y = rhs;
    for (int j = 0; j < n; ++j) {
        // Continuing the example, column 1 has -3 - (-2) = -1: a negative reduced cost at an upper
        // bound, as optimality of a minimization requires.
        long double d = lp.c[j];
        for (int i = 0; i < m; ++i) d -= lp.a[i][j] * b.y[i];
        b.rc.push_back(d);
    }
    b.unique = true;
    return b;
}

// Compares in layers: status first, then objective and feasibility, and finally keys and duals if
// the case has a unique basis. A null c means a generated problem: minimization, no constant, no
// claim about the basis. An ASSERT leaves only this function, so the calling test goes on to its
// next case.
template <class R>
void ExpectMatchesReference(LoopRun<R>& run, const LpCase* c, const std::string& name) {
    SCOPED_TRACE(name);
    const DenseLp lp = run.Dense();
    const RefResult ref = refsolver::SolveReference(lp);
    ASSERT_EQ(run.Status(), 0);
    // A requested switch would mean that the status is not yet the final answer.
    EXPECT_FALSE(run.s->GetSwitchToQuad());
    if (ref.status == RefStatus::Infeasible) {
        EXPECT_EQ(run.SolStatus(), TvoSolStatPrimInf);
        return;
    }
    // An unbounded primal has an infeasible dual, and that is the status the dual simplex is
    // expected to give.
    if (ref.status == RefStatus::Unbounded) {
        EXPECT_EQ(run.SolStatus(), TvoSolStatDualInf);
        return;
    }
    ASSERT_EQ(run.SolStatus(), TvoSolStatOpt);
    const bool maximize = c != nullptr && c->maximize;
    const long double hostRef = maximize ? -ref.obj : ref.obj;
    EXPECT_TRUE(Near(run.PrimObj(), hostRef, 1e-7))
        << run.PrimObj() << " vs " << static_cast<double>(hostRef);
    // The reported objective is the host's objective at the returned solution.
    long double atSol = c != nullptr ? c->c0 : 0.0;
    const R* xx = run.p->sol->GetXx();
    const R* xs = run.p->sol->GetXs();
    // Dense holds negated costs for a maximization, so they are turned back here to match the
    // host's constant that atSol started from.
    for (int j = 0; j < lp.n; ++j) atSol += (maximize ? -lp.c[j] : lp.c[j]) * xx[j];
    for (int i = 0; i < lp.m; ++i) atSol += (maximize ? -lp.rowC[i] : lp.rowC[i]) * xs[i];
    EXPECT_TRUE(Near(run.PrimObj(), atSol, 1e-7)) << run.PrimObj() << " vs " << static_cast<double>(atSol);
    // The solution is primal feasible.
    for (int i = 0; i < lp.m; ++i) {
        long double act = 0;
        for (int j = 0; j < lp.n; ++j) act += lp.a[i][j] * xx[j];
        // The row values must agree with A x computed from the returned columns, not merely lie
        // within the row bounds.
        EXPECT_NEAR(static_cast<double>(xs[i]), static_cast<double>(act), 1e-7);
        EXPECT_GE(static_cast<double>(act), lp.rowLo[i] - 1e-6);
        EXPECT_LE(static_cast<double>(act), lp.rowUp[i] + 1e-6);
    }
    // With ties, another optimal basis or dual solution would be equally right, so only the checks
    // above apply.
    if (c == nullptr || !c->uniqueBasis) return;
    const RefBasis b = BasisOf(lp, ref);
    // Stops a case wrongly marked uniqueBasis here, before the empty y and rc are indexed.
    ASSERT_TRUE(b.unique);
    for (int i = 0; i < lp.m; ++i) {
        EXPECT_EQ(run.p->sol->GetKs()[i], b.ks[i]) << "row " << i;
        EXPECT_NEAR(static_cast<double>(run.p->sol->GetDualCons()[i]), static_cast<double>(b.y[i]), 1e-7);
        // GetDualCons is compared with the plain y, GetY with y plus the row's own cost; the two
        // coincide where the row cost is 0.
        EXPECT_NEAR(static_cast<double>(run.p->sol->GetY()[i]), static_cast<double>(lp.rowC[i] + b.y[i]),
                    1e-7);
    }
    for (int j = 0; j < lp.n; ++j) {
        EXPECT_EQ(run.p->sol->GetKx()[j], b.kx[j]) << "column " << j;
        EXPECT_NEAR(static_cast<double>(run.p->sol->GetRc()[j]), static_cast<double>(b.rc[j]), 1e-7);
        EXPECT_NEAR(static_cast<double>(xx[j]), static_cast<double>(ref.x[j]), 1e-7);
    }
}

TYPED_TEST(DualEndToEndTest, SmallProgramsMatchTheReference) {
    typedef TypeParam R;
    for (const LpCase& c : Cases()) {
        LoopRun<R> run(c);
        run.Solve();
        ExpectMatchesReference(run, &c, c.name);
        if (std::string(c.name) == "phase one") {
            // Bound tightening boxes both columns, which makes the start dual feasible; without it
            // the run needs phase one.
            LoopRun<R> plain(c);
            plain.p->PrmInt(TvoPrmIntInternal1) = 0;
            plain.Solve();
            ExpectMatchesReference(plain, &c, "phase one plain");
            // Confirms that the plain run really went through phase one, so the match with the
            // reference covers that path.
            EXPECT_GT(plain.p->history.GetTotalCount(SimCmdIsPhaseOne), 0);
        }
        // The same seed takes the same path.
        LoopRun<R> again(c);
        again.Solve();
        EXPECT_EQ(again.Iters(), run.Iters()) << c.name;
    }
}

TYPED_TEST(DualEndToEndTest, RandomBoxedProgramsMatchTheReference) {
    typedef TypeParam R;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // The same number seeds the generator and the solver. The repeat below generates the
        // problem anew, because the first one has been moved into run and carries that run's
        // counters.
        LoopRun<R> run(RandomProblem<R>(6, 9, 0.5, seed));
        run.Solve(seed);
        ExpectMatchesReference(run, nullptr, "random seed " + std::to_string(seed));
        LoopRun<R> again(RandomProblem<R>(6, 9, 0.5, seed));
        again.Solve(seed);
        EXPECT_EQ(again.Iters(), run.Iters());
    }
}

TYPED_TEST(DualEndToEndTest, WithoutBoundTighteningAndPerturbationTheAnswersStay) {
    typedef TypeParam R;
    for (const LpCase& c : Cases()) {
        LoopRun<R> run(c);
        // Bound tightening, perturbation and shifting may change the path but not the answer, so
        // the same reference check applies with all three off.
        run.p->PrmInt(TvoPrmIntInternal1) = 0;
        run.p->PrmInt(TvoPrmIntSimPerturbLevel) = 0;
        run.p->PrmInt(TvoPrmIntSimShifting) = 0;
        run.Solve();
        ExpectMatchesReference(run, &c, std::string(c.name) + " plain");
    }
}

TYPED_TEST(DualEndToEndTest, HandBackMarksTheKeptStateValidAndStoresTheWeights) {
    typedef TypeParam R;
    // Pricing value -> kind of the weights the factor keeps; partial pricing leaves a fresh
    // factor's "none" (4).
    const int kinds[] = {1, 1, 2, 4};
    // The pricing value indexes kinds directly, so this relies on the pricing constants running
    // from 0 to 3.
    for (int price = TvoSimPriceFree; price <= TvoSimPricePartial; ++price) {
        SCOPED_TRACE(price);
        LoopRun<R> run(CaseNamed("optimal"));
        run.p->PrmInt(TvoPrmIntSimDualPrice) = price;
        run.Solve();
        ASSERT_EQ(run.Status(), 0);
        EXPECT_EQ(run.SolStatus(), TvoSolStatOpt);
        EXPECT_TRUE(run.s->GetPrimValid());
        EXPECT_TRUE(run.s->GetDualValid());
        EXPECT_TRUE(run.s->GetLuValid());
        // Whatever the run did to costs and bounds must have been undone before it handed back its
        // result.
        EXPECT_FALSE(run.s->GetIsPerturbed() || run.s->GetIsShifted() || run.s->GetIsBoundTight());
        EXPECT_EQ(run.p->lu->GetDualWeightsKind(), kinds[price]);
        EXPECT_TRUE(run.Logged(L"Starting Dual Simplex Optimizer"));
        EXPECT_TRUE(run.Logged(L"Solution is optimal"));
        EXPECT_TRUE(run.Logged(L"Completed Dual Simplex Optimizer"));
    }
}

// A program that needs a few dozen iterations.
template <class R>
std::unique_ptr<SimProblem<R>> LongProblem() {
    // The fixed arguments give the same problem on each call, which lets the iteration limit test
    // measure one run and cut off others at half its length.
    return RandomProblem<R>(25, 35, 0.3, 11);
}

TYPED_TEST(DualEndToEndTest, IterationLimitStopsAtTheLimit) {
    typedef TypeParam R;
    LoopRun<R> full(LongProblem<R>());
    full.Solve();
    ASSERT_EQ(full.Status(), 0);
    const int total = static_cast<int>(full.Iters());
    // Ensures that k is at least 6, so that k - 5, where perturbations are taken away below, is
    // still after the first iteration.
    ASSERT_GE(total, 12);
    // Half the measured length leaves room for the runs below, whose settings differ from the full
    // run's, to reach the limit before they finish.
    const int k = total / 2;

    LoopRun<R> run(LongProblem<R>());
    run.p->PrmInt(TvoPrmIntSimMaxIter) = k;
    run.p->PrmInt(TvoPrmIntSimPerturbLevel) = 0;
    run.p->PrmInt(TvoPrmIntInternal1) = 0;
    run.Solve();
    EXPECT_EQ(run.Status(), TvoRetSimIterLimit);
    EXPECT_TRUE(run.Logged(L"Aborting dual simplex optimizer due to maximum iteration limit reached"));
    EXPECT_EQ(run.Iters(), k);

    // A perturbed run takes its perturbation away five iterations before the limit.
    LoopRun<R> pert(LongProblem<R>());
    pert.p->PrmInt(TvoPrmIntSimMaxIter) = k;
    pert.p->PrmInt(TvoPrmIntSimPerturbLevel) = 100;
    pert.Solve();
    // An ASSERT, because the checks on the removal would mean nothing if no perturbation had taken
    // place.
    ASSERT_TRUE(pert.Logged(L"Perturbing the problem"));
    EXPECT_EQ(pert.Status(), TvoRetSimIterLimit);
    EXPECT_EQ(pert.Iters(), k);
    EXPECT_TRUE(pert.Logged(L"Removing perturbations"));
    // With a total of 40, for example, k is 20 and the removal has to be recorded at iteration 15,
    // and only once.
    EXPECT_EQ(pert.p->history.GetLastSet(SimCmdRemovePerturb), k - 5);
    EXPECT_EQ(pert.p->history.GetTotalCount(SimCmdRemovePerturb), 1);

    // A run that starts at the limit stops in its first pass.
    LoopRun<R> late(LongProblem<R>());
    late.p->PrmInt(TvoPrmIntSimMaxIter) = 3;
    // Optimize must count on from the value it finds: with the counter already at the limit, not a
    // single iteration may be added.
    late.p->infoint.Item(TvoInfoIntSimDualIter).Value() = 3;
    late.Solve();
    EXPECT_EQ(late.Status(), TvoRetSimIterLimit);
    EXPECT_EQ(late.Iters(), 3);
}

TYPED_TEST(DualEndToEndTest, HotStartPerturbsOnlyAboveLevelFifty) {
    typedef TypeParam R;
    struct Setting {
        bool hot;
        int level;
        bool perturbs;
    };
    // A hot start at level 1 to 50 waits for iteration 301, which this program never reaches.
    for (const Setting& set : {Setting{false, 100, true}, Setting{true, 100, true}, Setting{true, 50, false},
                               Setting{true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << set.hot << " " << set.level);
        LoopRun<R> run(RandomProblem<R>(6, 9, 0.5, 3));
        run.p->PrmInt(TvoPrmIntSimPerturbLevel) = set.level;
        run.p->tools.SetSeed(3);
        // Spelled out instead of calling Solve, since the hot start flag has to be set between
        // making the solver and running it.
        run.s = run.p->Make(false, false, 0.0);
        run.s->SetOrgRowColData(run.p->consdata.get(), run.p->varsdata.get());
        run.s->SetHotStart(set.hot);
        run.s->Optimize();
        ASSERT_EQ(run.Status(), 0);
        EXPECT_EQ(run.SolStatus(), TvoSolStatOpt);
        // Guards the premise of the level 50 setting: a run that got as far as iteration 301 could
        // perturb after all.
        EXPECT_LT(run.Iters(), 300);
        EXPECT_EQ(run.Logged(L"Perturbing the problem"), set.perturbs);
        ExpectMatchesReference(run, nullptr, "hot start");
    }
}

struct CallbackLog {
    // Must be set before the run, because the callback reads the iteration counter through it;
    // MakeWithCallback does so.
    Info<long long>* info = nullptr;
    std::vector<long long> iters;
    std::vector<int> wheres;
    // The default -1 never equals a call count, so the run is not stopped.
    int stopAt = -1;  // a call number that returns 1
};

int RecordingCallback(TvoWhere where, void* /*handle*/, void* user) {
    CallbackLog& log = *static_cast<CallbackLog*>(user);
    // The call is recorded before the stop test, so stopAt = 3 leaves exactly three entries, the
    // last from the call that returns 1.
    log.wheres.push_back(where);
    log.iters.push_back(log.info->Item(TvoInfoIntSimDualIter).Value());
    return static_cast<int>(log.iters.size()) == log.stopAt ? 1 : 0;
}

// Builds the solver directly in order to pass the callback and its user pointer. The result is
// separate from run.s, so run.Status() cannot be used with it, but run.Iters() and the log still
// work through the shared problem. Both run and cb must outlive the returned solver.
template <class R>
std::unique_ptr<Simplex<R>> MakeWithCallback(LoopRun<R>& run, CallbackLog& cb) {
    cb.info = &run.p->infoint;
    SimProblem<R>& p = *run.p;
    std::unique_ptr<Simplex<R>> s(
        new Simplex<R>(&p.tools, &p.tools, p.m, p.n, &p.prmint, &p.prmdb, p.fakecons.get(), p.fakevars.get(),
                       0.0, p.amatrix.get(), p.rowmatrix.get(), &p.history, p.lu.get(), p.sol.get(),
                       &p.infoint, &p.infodb, nullptr, RecordingCallback, nullptr, &cb, false, false));
    s->SetOrgRowColData(p.consdata.get(), p.varsdata.get());
    return s;
}

int CountOf(const std::wstring& text, const wchar_t* what) {
    int count = 0;
    // The search resumes one character after the last hit, and a text without a hit gives 0.
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TYPED_TEST(DualEndToEndTest, LogLevelsSetTheLogPointsAndTheCallback) {
    typedef TypeParam R;
    // Iterations between log points for levels 6 to 10, indexed by lvl - 6.
    const int every[] = {50, 30, 20, 10, 1};
    for (int lvl = 6; lvl <= 10; ++lvl) {
        SCOPED_TRACE(lvl);
        LoopRun<R> run(RandomProblem<R>(60, 80, 0.1, 5));
        run.p->PrmInt(TvoPrmIntSimLogLevel) = lvl;
        CallbackLog cb;
        auto s = MakeWithCallback(run, cb);
        s->Optimize();
        ASSERT_EQ(s->GetStatus(), 0);
        const long long total = run.Iters();
        const int k = every[lvl - 6];
        std::set<long long> expected;
        // Iteration 0 is a log point too. At level 8 a run of 45 iterations would give {0, 20,
        // 40}.
        for (long long it = 0; it <= total; it += k) expected.insert(it);
        EXPECT_EQ(std::set<long long>(cb.iters.begin(), cb.iters.end()), expected);
        // The set comparison hides repeats, so the count is compared as well: an iteration must
        // not be logged twice.
        EXPECT_EQ(cb.iters.size(), expected.size());
        for (int w : cb.wheres) EXPECT_EQ(w, TvoWhereOptSimDualLog);
        EXPECT_EQ(CountOf(run.p->log, L"Iters : "), static_cast<int>(cb.iters.size()));
    }

    // Level 0: no iteration line and no callback.
    LoopRun<R> quiet(RandomProblem<R>(10, 12, 0.3, 5));
    quiet.p->PrmInt(TvoPrmIntSimLogLevel) = 0;
    CallbackLog cb;
    auto s = MakeWithCallback(quiet, cb);
    s->Optimize();
    EXPECT_EQ(s->GetStatus(), 0);
    EXPECT_TRUE(cb.iters.empty());
    EXPECT_EQ(CountOf(quiet.p->log, L"Iters : "), 0);
}

TYPED_TEST(DualEndToEndTest, CallbackOrInterruptStopsTheRunAndResetsTheCounter) {
    typedef TypeParam R;
    {
        LoopRun<R> run(RandomProblem<R>(25, 35, 0.3, 11));
        // Level 10 makes every iteration a log point, so the callback soon gets its third call.
        run.p->PrmInt(TvoPrmIntSimLogLevel) = 10;
        run.p->PrmInt(TvoPrmIntUseCtrlC) = 0;
        // Calls the handler directly, which raises the interrupt counter without a real signal.
        // With UseCtrlC at 0 the pending interrupt must not end the run; the callback does.
        Tools::CtrlCHandler(SIGINT);
        ASSERT_NE(Tools::GetCtrlC(), 0);
        CallbackLog cb;
        cb.stopAt = 3;
        auto s = MakeWithCallback(run, cb);
        s->Optimize();
        EXPECT_EQ(s->GetStatus(), TvoRetUserTerm);
        EXPECT_EQ(cb.iters.size(), 3u);
        // The counter is shared by the whole process, so a leftover interrupt would stop later
        // solves as well.
        EXPECT_EQ(Tools::GetCtrlC(), 0);
    }
    {
        LoopRun<R> run(RandomProblem<R>(25, 35, 0.3, 11));
        Tools::CtrlCHandler(SIGINT);
        run.Solve();
        EXPECT_EQ(run.Status(), TvoRetUserTerm);
        // Here the interrupt is honoured, and it takes effect before the first iteration.
        EXPECT_EQ(run.Iters(), 0);
        EXPECT_EQ(Tools::GetCtrlC(), 0);
    }
}

TYPED_TEST(DualEndToEndTest, InfeasibilityInDoubleAsksForLongDouble) {
    typedef TypeParam R;
    LoopRun<R> run(CaseNamed("primal infeasible"));
    run.p->PrmInt(TvoPrmIntSimUseQuadInf) = 1;
    run.p->PrmInt(TvoPrmIntSimPerturbLevel) = 0;
    const bool isQuadRun = std::is_same<R, long double>::value;
    run.p->tools.SetSeed(1);
    run.s = run.p->Make(false, false, 0.0);
    run.s->SetOrgRowColData(run.p->consdata.get(), run.p->varsdata.get());
    // Marks the run as already being the long double one, so that it settles the infeasibility
    // itself instead of asking for a switch.
    if (isQuadRun) run.s->SetIsQuad();
    run.s->Optimize();
    EXPECT_EQ(run.Status(), 0);
    if (isQuadRun) {
        // The long double run reports the infeasibility itself.
        EXPECT_FALSE(run.s->GetSwitchToQuad());
        EXPECT_EQ(run.SolStatus(), TvoSolStatPrimInf);
        EXPECT_TRUE(run.Logged(L"Completed Dual Simplex Optimizer"));
    } else {
        // The double run ends with status 0 but no verdict: the solution status stays unknown, the
        // hot start flag is set for the run that follows, and the completion lines are absent
        // because the optimization is not over.
        EXPECT_TRUE(run.s->GetSwitchToQuad());
        EXPECT_TRUE(run.s->GetHotStart());
        EXPECT_EQ(run.SolStatus(), TvoSolStatUnk);
        EXPECT_FALSE(run.Logged(L"Completed Dual Simplex Optimizer"));
        EXPECT_FALSE(run.Logged(L"Completed Simplex Optimizer"));
    }
}

TYPED_TEST(DualEndToEndTest, ObjectiveCutOffWithoutSolutionStopsWithObjLimit) {
    typedef TypeParam R;
    LoopRun<R> run(CaseNamed("optimal"));  // optimum 2.5
    run.p->PrmInt(TvoPrmIntSimObjCutNoSol) = 1;
    run.p->PrmInt(TvoPrmIntSimPerturbLevel) = 0;
    // In a minimization the dual objective bounds the optimum from below. Once it passes 2.0, on
    // its way to 2.5, no solution at or under the cut-off can exist and the run may stop.
    run.p->PrmDb(TvoPrmDbSimObjUpCut) = 2.0;
    run.Solve();
    EXPECT_EQ(run.Status(), TvoRetObjLimit);
    EXPECT_EQ(run.p->infoint.Item(TvoInfoIntBasSolSta).Value(), 0);

    // A cut-off beyond the optimum changes nothing.
    LoopRun<R> loose(CaseNamed("optimal"));
    loose.p->PrmInt(TvoPrmIntSimObjCutNoSol) = 1;
    loose.p->PrmDb(TvoPrmDbSimObjUpCut) = 3.0;
    loose.Solve();
    EXPECT_EQ(loose.Status(), 0);
    EXPECT_EQ(loose.SolStatus(), TvoSolStatOpt);
}

// A feasible one-row case whose pivot row, with no column to enter, leans on a column's missing
// bound: no infeasibility proof; the double run goes on in long double and ends optimal.
template <class R>
void ExpectRayIsNoProof(const LpCase& c) {
    LoopRun<R> run(c);
    run.p->PrmInt(TvoPrmIntSimUseQuadInf) = 1;
    run.p->PrmInt(TvoPrmIntSimPerturbLevel) = 0;
    // Bound tightening can box columns, as in "phase one", and could supply the very bound whose
    // absence this check depends on.
    run.p->PrmInt(TvoPrmIntInternal1) = 0;
    // Larger than the small entries of both callers, 5e-6 and 1e-9, so x2 is not accepted as a
    // pivot.
    run.p->PrmDb(TvoPrmDbSimTolPivot) = 1e-5;
    run.p->PrmInt(TvoPrmIntSimMaxIter) = 200;
    const bool isQuadRun = std::is_same<R, long double>::value;
    run.s = run.p->Make(false, false, 0.0);
    run.s->SetOrgRowColData(run.p->consdata.get(), run.p->varsdata.get());
    if (isQuadRun) run.s->SetIsQuad();
    run.s->Optimize();
    // Holds for both precisions. Beyond that the long double run's return status is left open, and
    // the limit of 200 iterations keeps it finite.
    EXPECT_NE(run.SolStatus(), TvoSolStatPrimInf);
    if (!isQuadRun) {
        EXPECT_EQ(run.Status(), 0);
        EXPECT_TRUE(run.s->GetSwitchToQuad());
        // Shows that the run came to the pivot row with no entering column, and did so once,
        // rather than reaching the switch by another route.
        EXPECT_EQ(run.p->history.GetTotalCount(SimCmdFailedRatio), 1);
    }
}

TYPED_TEST(DualEndToEndTest, RayThroughAnItemWithoutTheNeededBoundIsNoProof) {
    // x1 + 5e-6 x2 >= 1 with x1 fixed at 0.5 and x2 >= 0: feasible, but the entry of x2 lies
    // below the pivot tolerance, so no column enters and the ray leans on x2's missing bound.
    LpCase c{"ray", {Lo(1)}, {Fx(0.5), Lo(0, 1)}, {{{0, 1}}, {{0, 5e-6}}}, 0, false, false};
    // With x1 at 0.5 the row needs 5e-6 x2 >= 0.5, which x2 = 100000 meets.
    ExpectRayIsNoProof<TypeParam>(c);
}

TYPED_TEST(DualEndToEndTest, RayThroughASmallEntryOnAFarBoundIsNoProof) {
    // x1 + 1e-9 x2 >= 2.5 with x1 fixed at 0.5 and x2 >= 1e9: feasible from x2 = 2e9 on. The entry
    // of x2 lies within the dual tolerance, yet at the size of x2's bound it moves the row by 1,
    // so the ray that leans on x2's missing upper bound proves nothing (a node LP of a generated
    // program, entry 8e-11 on a row of side 1.8e8, was called infeasible so).
    LpCase c{"far ray", {Lo(2.5)}, {Fx(0.5), Lo(1e9, 1)}, {{{0, 1}}, {{0, 1e-9}}}, 0, false, false};
    // With x2 at its lower bound the row stands at 0.5 + 1 = 1.5, still 1 short of 2.5. Judged by
    // its size alone the entry would pass for zero, and the row would look impossible to satisfy.
    ExpectRayIsNoProof<TypeParam>(c);
}

struct ThrowingCallbackState {
    FakeRowColData* fakecons = nullptr;
    FakeRowColData* fakevars = nullptr;
    Info<long long>* info = nullptr;
    bool sawPhaseOneBounds = false;
};

int ThrowInPhaseOne(TvoWhere, void*, void* user) {
    ThrowingCallbackState& st = *static_cast<ThrowingCallbackState*>(user);
    // Lets the run go on while the dual feasibility item is nonzero and throws at the first log
    // point where it is 0, that is, in phase one.
    if (st.info->Item(TvoInfoIntSimDualFeas).Value() != 0) return 0;
    // Recorded before the throw, because the clean-up takes these bounds away again.
    st.sawPhaseOneBounds = st.fakevars->IsFakeLos() || st.fakevars->IsFakeUps() || st.fakevars->IsFakeKeys();
    TVO_THROW(TvoRetSpace);
}

TYPED_TEST(DualEndToEndTest, ExceptionInTheLoopCleansUpAndTravelsOn) {
    typedef TypeParam R;
    LoopRun<R> run(CaseNamed("phase one"));
    SimProblem<R>& p = *run.p;
    // Needed so that a callback falls within phase one; at sparser log levels the phase could pass
    // between two log points.
    p.PrmInt(TvoPrmIntSimLogLevel) = 10;
    p.PrmInt(TvoPrmIntInternal1) = 0;  // bound tightening would make phase one unnecessary
    ThrowingCallbackState st;
    st.fakecons = p.fakecons.get();
    st.fakevars = p.fakevars.get();
    st.info = &p.infoint;
    std::unique_ptr<Simplex<R>> s(
        new Simplex<R>(&p.tools, &p.tools, p.m, p.n, &p.prmint, &p.prmdb, p.fakecons.get(), p.fakevars.get(),
                       0.0, p.amatrix.get(), p.rowmatrix.get(), &p.history, p.lu.get(), p.sol.get(),
                       &p.infoint, &p.infodb, nullptr, ThrowInPhaseOne, nullptr, &st, false, false));
    s->SetOrgRowColData(p.consdata.get(), p.varsdata.get());
    // Keeps its value if nothing is thrown, so the comparison with TvoRetSpace then fails.
    int code = -1;
    bool traced = false;
    try {
        s->Optimize();
    } catch (const Exc& e) {
        code = e.code_;
        const ExcTvoData* trace = e.GetBackTrace();
        // Without a back trace traced stays false. Otherwise one entry has to name both
        // DualSimplex and Optimize, which shows that the exception passed through the dual loop
        // with its trace intact.
        if (trace != nullptr)
            for (const ExcTraceEntry& entry : *trace)
                if (entry.function.find("DualSimplex") != std::string::npos &&
                    entry.function.find("Optimize") != std::string::npos)
                    traced = true;
    }
    EXPECT_EQ(code, TvoRetSpace);
    EXPECT_TRUE(traced);
    // If phase-one bounds had never been in place, the checks below would hold without any
    // clean-up.
    ASSERT_TRUE(st.sawPhaseOneBounds);
    // Views on the problem's own data, without phase-one bounds.
    EXPECT_EQ(p.fakecons->GetRowColData(), p.consdata.get());
    EXPECT_EQ(p.fakevars->GetRowColData(), p.varsdata.get());
    for (FakeRowColData* v : {p.fakecons.get(), p.fakevars.get()}) {
        EXPECT_FALSE(v->IsFakeLos());
        EXPECT_FALSE(v->IsFakeUps());
        EXPECT_FALSE(v->IsFakeKeys());
        EXPECT_FALSE(v->IsFakeObj());
    }
    // The closing log lines appear on the exception path too, unlike in a double run that asks for
    // long double.
    EXPECT_TRUE(run.Logged(L"Completed Dual Simplex Optimizer"));
    EXPECT_TRUE(run.Logged(L"Completed Simplex Optimizer"));
}

}  // namespace
}  // namespace tvo

// Round trip of presolve reductions: a problem is reduced by a list of reductions (the work-state
// invariants checked after each), compressed, the reduced LP solved through the public interface,
// and postsolve checked on the host's problem against the solve without presolve.
#ifndef TVO_TESTS_PRESOLVE_PRESOLVEROUNDTRIP_H
#define TVO_TESTS_PRESOLVE_PRESOLVEROUNDTRIP_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveelementary.h"
#include "presolvefixture.h"
#include "tarvo.h"

namespace tvo {

// Pushes a record and checks the work state after it (the activity sums with sums).
inline void PushChecked(InternPresolve& p, PresolveWorkWrapper& w, PresolveAction* a, bool sums = true) {
    p.PushAction(a);
    CheckPresolveWork(w, p.stats_, sums);
}

// Recomputes the activity sums from the current bounds.
inline void RefreshSums(InternPresolve& p, PresolveWorkWrapper& w) {
    p.CalcPrimalImpliedSums(w.actMin_, w.actMax_, w.actMinInf_, w.actMaxInf_, w, *p.vars_, false, false);
}

// Fixes every Fx column, as the start pass does: the counts and activity sums never counted a
// fixed column. Only for the start: a column fixed at 0 with cost 0 looks the same as one removed.
inline void FixFixed(InternPresolve& p, PresolveWorkWrapper& w) {
    for (int j = 0; j < p.numVars_; ++j) {
        if (p.vars_->GetKeys()[j] != TvoBndFx) continue;
        PresolveFixVariable* f = p.TakeAction<PresolveFixVariable>();
        f->Presolve(j, p.stats_, w, false, false, TvoBndLo, 0.0, 0.0, true, false, false);
        PushChecked(p, w, f, false);
    }
    // As the driver does, the activity sums are taken once the fixed columns are gone.
    RefreshSums(p, w);
}

// Removes the rows free from the start; their entries never counted in the column counts.
inline void FreeRows(InternPresolve& p, PresolveWorkWrapper& w) {
    std::vector<int> all(static_cast<std::size_t>(p.numCons_));
    for (int i = 0; i < p.numCons_; ++i) all[static_cast<std::size_t>(i)] = i;
    p.PresolveDoFreeCons(p.numCons_, all.data(), w, false);
}

// Removes every row and column left empty.
inline void EmptyItems(InternPresolve& p, PresolveWorkWrapper& w) {
    std::vector<int> rows(static_cast<std::size_t>(p.numCons_)), cols(static_cast<std::size_t>(p.numVars_));
    for (int i = 0; i < p.numCons_; ++i) rows[static_cast<std::size_t>(i)] = i;
    for (int j = 0; j < p.numVars_; ++j) cols[static_cast<std::size_t>(j)] = j;
    p.PresolveDoEmptyCons(p.numCons_, rows.data(), w);
    p.PresolveDoEmptyVars(p.numVars_, cols.data(), w);
}

// One LP as plain arrays, and its solution as the public interface reports it.
struct PlainLp {
    std::vector<LpItem> rows, cols;
    Dense a;
    double objConst = 0.0;
};

struct PlainSol {
    TvoSolStatus status = TvoSolStatUnk;
    double obj = 0.0;
    std::vector<double> xs, dual, xx, rc;
    std::vector<TvoStatusKey> ks, kx;
};

// Solves an LP without row costs through the public interface.
inline PlainSol SolvePlain(const PlainLp& lp) {
    PlainSol out;
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    EXPECT_EQ(TvoMakeEnv(&env), TvoRetOk);
    EXPECT_EQ(TvoMakeModel(env, &model), TvoRetOk);
    TvoSetLoggingToConsole(model, static_cast<TvoOnOff>(0));
    const int m = static_cast<int>(lp.rows.size());
    const int n = static_cast<int>(lp.cols.size());
    // The entry arrays are required even when empty.
    const int noIdx = 0;
    const double noVal = 0.0;
    for (const LpItem& r : lp.rows)
        EXPECT_EQ(TvoAddCon(model, r.key, r.lo, r.up, 0, &noIdx, &noVal), TvoRetOk);
    for (int j = 0; j < n; ++j) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int i = 0; i < m; ++i)
            if (lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0.0) {
                idx.push_back(i);
                val.push_back(lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
            }
        const LpItem& c = lp.cols[static_cast<std::size_t>(j)];
        EXPECT_EQ(TvoAddVar(model, c.obj, c.key, c.lo, c.up, static_cast<int>(idx.size()),
                            idx.empty() ? &noIdx : idx.data(), val.empty() ? &noVal : val.data()),
                  TvoRetOk);
    }
    EXPECT_EQ(TvoSetObjFix(model, lp.objConst), TvoRetOk);
    EXPECT_EQ(TvoOptimize(model), TvoRetOk);
    EXPECT_EQ(TvoGetSolStatus(model, &out.status), TvoRetOk);
    out.xs.resize(static_cast<std::size_t>(m));
    out.dual.resize(static_cast<std::size_t>(m));
    out.ks.resize(static_cast<std::size_t>(m));
    out.xx.resize(static_cast<std::size_t>(n));
    out.rc.resize(static_cast<std::size_t>(n));
    out.kx.resize(static_cast<std::size_t>(n));
    if (m > 0) {
        TvoGetSolPrimCons(model, out.xs.data());
        TvoGetSolDualCons(model, out.dual.data());
        TvoGetSolKeyPrimCons(model, out.ks.data());
    }
    if (n > 0) {
        TvoGetSolPrimVars(model, out.xx.data());
        TvoGetSolDualVars(model, out.rc.data());
        TvoGetSolKeyPrimVars(model, out.kx.data());
    }
    out.obj = lp.objConst;
    for (int j = 0; j < n; ++j)
        out.obj += lp.cols[static_cast<std::size_t>(j)].obj * out.xx[static_cast<std::size_t>(j)];
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return out;
}

// A feasible, bounded random LP of m rows and n columns: every key on rows and columns, empty
// rows and columns now and then, a cost sign that never points to a missing bound.
inline PlainLp RandomLp(std::mt19937& rng, int m, int n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto pick = [&](int k) { return static_cast<int>(u(rng) * k) % k; };
    PlainLp lp;
    std::vector<double> x0(static_cast<std::size_t>(n));
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr};
    for (int j = 0; j < n; ++j) {
        const double x = std::round((u(rng) * 4 - 2) * 4) / 4;
        x0[static_cast<std::size_t>(j)] = x;
        const TvoBoundKey key = keys[pick(5)];
        const double lo = x - std::round(u(rng) * 3), up = x + std::round(u(rng) * 3);
        double c = std::round((u(rng) * 6 - 3) * 2) / 2;
        if (key == TvoBndLo) c = std::fabs(c);
        if (key == TvoBndUp) c = -std::fabs(c);
        if (key == TvoBndFr) c = 0.0;
        lp.cols.push_back({key, key == TvoBndFx ? x : lo, key == TvoBndFx ? x : up, c});
    }
    lp.a.assign(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    const bool emptyCol = n > 1 && u(rng) < 0.5;
    for (int i = 0; i < m; ++i) {
        const bool emptyRow = u(rng) < 0.1;
        double s = 0.0;
        for (int j = 0; j < n; ++j) {
            if (emptyRow || (emptyCol && j == n - 1) || u(rng) > 0.4) continue;
            const double a = std::round((u(rng) * 8 - 4) * 2) / 2;
            lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = a;
            s += a * x0[static_cast<std::size_t>(j)];
        }
        const TvoBoundKey key = keys[pick(5)];
        lp.rows.push_back({key, key == TvoBndFx ? s : s - std::round(u(rng) * 4),
                           key == TvoBndFx ? s : s + std::round(u(rng) * 4), 0.0});
    }
    lp.objConst = std::round(u(rng) * 10);
    return lp;
}

// The presolve object over one problem with its work state, activity sums computed.
class RoundTrip : public PresolveProblem {
public:
    using Reduction = std::function<void(InternPresolve&, PresolveWorkWrapper&)>;

    // With mip, the problem is presolved in MIP mode with a pool holding a copy of the working
    // solution, which must stay equal to it throughout. A cold LP carries no start solution.
    RoundTrip(const PlainLp& lp, bool mip, bool cold = false) : lp_(lp), mip_(mip) {
        Build(lp.rows, lp.cols, lp.a);
        objConst = lp.objConst;
        for (int i = 0; i < m && !(cold && !mip); ++i) sol.ModifyXs()[i] = 0.25 * i;
        for (int j = 0; j < n && !(cold && !mip); ++j) {
            sol.ModifyXx()[j] = 0.5 * j - 1;
            sol.ModifyRc()[j] = 0.125 * j;
        }
        pool.SetMaxSol(2);
        if (mip_) {
            EXPECT_TRUE(pool.Add(sol, cons, vars, objConst, 0, 0, SolFoundGiven, false));
            pool.GetSolution(0).Copy(sol, false);  // the pool fills in what it derives
        }
        InternPresolve& p = Make(mip_ ? &pool : nullptr);
        p.isMip_ = mip_;
        PublishAsGiven(p);
        p.SaveOrigData();
        work = MakeWorkWithSums();
        CheckPresolveWork(*work, p.stats_, true);
    }

    // Runs a reduction and checks the invariants after it.
    void Apply(const Reduction& r) {
        r(*presolve, *work);
        CheckPresolveWork(*work, presolve->stats_, true);
        if (mip_) ExpectPoolEqualsWorking();
    }

    // The record, on the stack.
    PresolveCompress& Compress() {
        InternPresolve& p = *presolve;
        PresolveCompress* c = p.TakeAction<PresolveCompress>();
        c->Presolve(p.stats_, *work, true, true);
        p.PushAction(c);
        return *c;
    }

    // The working problem as plain arrays (only for problems without row costs).
    PlainLp Reduced() {
        InternPresolve& p = *presolve;
        PlainLp r;
        const int mr = p.numCons_, nr = p.numVars_;
        for (int i = 0; i < mr; ++i) {
            EXPECT_EQ(cons.GetObj()[i], 0.0);
            r.rows.push_back(
                {static_cast<TvoBoundKey>(cons.GetKeys()[i]), cons.GetLos()[i], cons.GetUps()[i], 0.0});
        }
        for (int j = 0; j < nr; ++j)
            r.cols.push_back({static_cast<TvoBoundKey>(vars.GetKeys()[j]), vars.GetLos()[j], vars.GetUps()[j],
                              vars.GetObj()[j]});
        r.a.assign(static_cast<std::size_t>(mr), std::vector<double>(static_cast<std::size_t>(nr), 0.0));
        for (int j = 0; j < nr; ++j)
            for (int t = 0; t < cols.GetVecLen(j); ++t)
                r.a[static_cast<std::size_t>(cols.GetVecIdx(j)[t])][static_cast<std::size_t>(j)] +=
                    cols.GetVecVal(j)[t];
        r.objConst = p.objConst_;
        return r;
    }

    // Solves the reduced LP, puts its solution into the working solution, postsolves and checks the
    // host's problem and solution against the solve without presolve.
    void SolveAndCheck() {
        const PlainSol ref = SolvePlain(lp_);
        ASSERT_EQ(ref.status, TvoSolStatOpt);
        work.reset();
        const PlainLp red = Reduced();
        const PlainSol rs = SolvePlain(red);
        ASSERT_EQ(rs.status, TvoSolStatOpt);
        EXPECT_NEAR(rs.obj, ref.obj, 1e-9 * (1.0 + std::fabs(ref.obj)));
        const int mr = static_cast<int>(red.rows.size()), nr = static_cast<int>(red.cols.size());
        ASSERT_EQ(sol.GetNumCons(), mr);
        ASSERT_EQ(sol.GetNumVars(), nr);
        if (mip_) ExpectPoolEqualsWorking();
        for (int i = 0; i < mr; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            sol.ModifyXs()[i] = rs.xs[k];
            sol.ModifyDualCons()[i] = rs.dual[k];
            sol.ModifyY()[i] = rs.dual[k];
            sol.ModifyKs()[i] = static_cast<char>(rs.ks[k]);
        }
        for (int j = 0; j < nr; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            sol.ModifyXx()[j] = rs.xx[k];
            sol.ModifyRc()[j] = rs.rc[k];
            sol.ModifyKx()[j] = static_cast<char>(rs.kx[k]);
        }
        sol.SetSolStatus(TvoSolStatOpt);
        if (mip_) pool.GetSolution(0).Copy(sol, false);
        presolve->PostSolveLP();
        CheckHost(ref);
        if (mip_) {
            SCOPED_TRACE("after postsolve");
            ExpectPoolEqualsWorking();
        }
    }

    void ExpectPoolEqualsWorking() {
        const Sol<double>& e = pool.GetSolution(0);
        ASSERT_EQ(e.GetNumCons(), sol.GetNumCons());
        ASSERT_EQ(e.GetNumVars(), sol.GetNumVars());
        for (int i = 0; i < sol.GetNumCons(); ++i) {
            EXPECT_EQ(e.GetKs()[i], sol.GetKs()[i]) << i;
            EXPECT_EQ(e.GetXs()[i], sol.GetXs()[i]) << i;
            EXPECT_EQ(e.GetDualCons()[i], sol.GetDualCons()[i]) << i;
            EXPECT_EQ(e.GetY()[i], sol.GetY()[i]) << i;
        }
        for (int j = 0; j < sol.GetNumVars(); ++j) {
            EXPECT_EQ(e.GetKx()[j], sol.GetKx()[j]) << j;
            EXPECT_EQ(e.GetXx()[j], sol.GetXx()[j]) << j;
            EXPECT_EQ(e.GetRc()[j], sol.GetRc()[j]) << j;
        }
    }

private:
    void CheckHost(const PlainSol& ref) {
        const int m0 = static_cast<int>(lp_.rows.size()), n0 = static_cast<int>(lp_.cols.size());
        ASSERT_EQ(presolve->numCons_, m0);
        ASSERT_EQ(presolve->numVars_, n0);
        ASSERT_EQ(sol.GetNumCons(), m0);
        ASSERT_EQ(sol.GetNumVars(), n0);
        const Dense a = DenseOf(cols);
        EXPECT_EQ(a, lp_.a);
        EXPECT_EQ(Transposed(DenseOf(rows)), lp_.a);
        auto sameItem = [](const RowColData& d, int i, const LpItem& it) {
            EXPECT_EQ(d.GetKeys()[i], it.key) << i;
            EXPECT_EQ(d.GetObj()[i], it.obj) << i;
            if (HasLoBound(it.key)) {
                EXPECT_NEAR(d.GetLos()[i], it.lo, 1e-7) << i;
            }
            if (HasUpBound(it.key)) {
                EXPECT_NEAR(d.GetUps()[i], it.up, 1e-7) << i;
            }
        };
        double obj = lp_.objConst;
        int basic = 0;
        for (int j = 0; j < n0; ++j) {
            const LpItem& c = lp_.cols[static_cast<std::size_t>(j)];
            sameItem(vars, j, c);
            const double x = sol.GetXx()[j];
            if (HasLoBound(c.key)) {
                EXPECT_GE(x, c.lo - 1e-7) << j;
            }
            if (HasUpBound(c.key)) {
                EXPECT_LE(x, c.up + 1e-7) << j;
            }
            obj += c.obj * x;
            long double dot = 0;
            for (int i = 0; i < m0; ++i)
                dot += static_cast<long double>(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) *
                       sol.GetDualCons()[i];
            EXPECT_NEAR(sol.GetRc()[j], static_cast<double>(c.obj - dot), 1e-7) << j;
            basic += sol.GetKx()[j] == TvoStaBa;
        }
        for (int i = 0; i < m0; ++i) {
            const LpItem& r = lp_.rows[static_cast<std::size_t>(i)];
            sameItem(cons, i, r);
            long double s = 0;
            for (int j = 0; j < n0; ++j)
                s += static_cast<long double>(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) *
                     sol.GetXx()[j];
            EXPECT_NEAR(sol.GetXs()[i], static_cast<double>(s), 1e-7) << i;
            if (HasLoBound(r.key)) {
                EXPECT_GE(sol.GetXs()[i], r.lo - 1e-7) << i;
            }
            if (HasUpBound(r.key)) {
                EXPECT_LE(sol.GetXs()[i], r.up + 1e-7) << i;
            }
            basic += sol.GetKs()[i] == TvoStaBa;
        }
        EXPECT_EQ(basic, m0);
        EXPECT_NEAR(obj, ref.obj, 1e-9 * (1.0 + std::fabs(ref.obj)));
    }

    PlainLp lp_;
    bool mip_;

public:
    SolutionPool pool{&tools};
    std::unique_ptr<PresolveWorkWrapper> work;
};

// After a reduction step: every Fx column the step left that is not removed yet is fixed, as the
// driver's next pass does (a removed column is Fx at 0 with cost 0 and no entries).
inline void FixNewlyFixed(InternPresolve& p, PresolveWorkWrapper& w) {
    for (int j = 0; j < p.numVars_; ++j) {
        const RowColData& v = *p.vars_;
        if (v.GetKeys()[j] != TvoBndFx ||
            (v.GetLos()[j] == 0.0 && v.GetObj()[j] == 0.0 && w.varsCount_[j] == 0))
            continue;
        PresolveFixVariable* f = p.TakeAction<PresolveFixVariable>();
        f->Presolve(j, p.stats_, w, false, false, TvoBndLo, 0.0, 0.0, true, false, false);
        p.PushAction(f);
        CheckPresolveWork(w, p.stats_, false);
    }
    RefreshSums(p, w);
}

// A slack basis as the start solution of a warm-started LP.
inline void SlackBasis(RoundTrip& rt) {
    for (int i = 0; i < rt.m; ++i) rt.sol.ModifyKs()[i] = TvoStaBa;
    for (int j = 0; j < rt.n; ++j) {
        const char k = rt.vars.GetKeys()[j];
        rt.sol.ModifyKx()[j] = k == TvoBndUp   ? TvoStaUp
                               : k == TvoBndFx ? TvoStaFx
                               : k == TvoBndFr ? TvoStaSb
                                               : TvoStaLo;
    }
}

// The solve without presolve as the start of a warm-started LP: values, duals and its optimal
// basis. LP only: a MIP round trip's pool copy of the start is taken when it is built.
inline void OptimalStart(RoundTrip& rt, const PlainSol& s) {
    for (int i = 0; i < rt.m; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        rt.sol.ModifyXs()[i] = s.xs[k];
        rt.sol.ModifyDualCons()[i] = s.dual[k];
        rt.sol.ModifyY()[i] = s.dual[k];
        rt.sol.ModifyKs()[i] = static_cast<char>(s.ks[k]);
    }
    for (int j = 0; j < rt.n; ++j) {
        const std::size_t k = static_cast<std::size_t>(j);
        rt.sol.ModifyXx()[j] = s.xx[k];
        rt.sol.ModifyRc()[j] = s.rc[k];
        rt.sol.ModifyKx()[j] = static_cast<char>(s.kx[k]);
    }
}

// Round trips of one reduction step on seeded random LPs of up to maxSize rows and columns: the
// start pass, the step, compression, the solve and postsolve checked against the solve without
// presolve. MIP mode on every other trial. Counts the LPs solved and the records the step left by
// type code; the loop stops at the first failure.
struct RoundTripTally {
    int solved = 0;
    std::vector<int> records = std::vector<int>(kPresolveActionStatSlots, 0);
    int Records() const {
        int total = 0;
        for (int r : records) total += r;
        return total;
    }
};

template <class MakeLp>
RoundTripTally RunRoundTrips(unsigned seed, int trials, int maxSize, MakeLp makeLp,
                             const RoundTrip::Reduction& step) {
    std::mt19937 rng(seed);
    RoundTripTally tally;
    for (int trial = 0; trial < trials; ++trial) {
        const int m = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxSize));
        const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxSize));
        const PlainLp lp = makeLp(rng, m, n);
        if (SolvePlain(lp).status != TvoSolStatOpt) continue;
        SCOPED_TRACE(trial);
        class RoundTrip rt(lp, trial % 2 == 1);  // a test's function of that name may be in scope
        rt.Apply(FixFixed);
        rt.Apply(FreeRows);
        const std::size_t before = rt.presolve->stack_.size();
        rt.Apply(step);
        if (!rt.presolve->IsUndecided()) continue;
        rt.Apply(FixNewlyFixed);
        for (std::size_t k = before; k < rt.presolve->stack_.size(); ++k)
            ++tally.records[static_cast<std::size_t>(rt.presolve->stack_[k]->type)];
        rt.Compress();
        rt.SolveAndCheck();
        ++tally.solved;
        if (::testing::Test::HasFailure()) break;
    }
    return tally;
}

}  // namespace tvo

#endif  // TVO_TESTS_PRESOLVE_PRESOLVEROUNDTRIP_H

// A small MIP presolve state for the normalization, conversion and repair tests: the problem with
// column types, its presolve object (MIP mode, with a pool holding a copy of the working solution),
// the work state with activity sums, and the undo of the action stack.
#ifndef TVO_TESTS_PRESOLVE_PRESOLVEMIPFIXTURE_H
#define TVO_TESTS_PRESOLVE_PRESOLVEMIPFIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "presolve/postsolveworkwrapper.h"
#include "presolvefixture.h"
#include "presolvesmallmip.h"
#include "tools/helpernum.h"

namespace tvo {

class MipPresolveProblem : public PresolveProblem {
public:
    // types: one per column (empty: all continuous). withPool: a pool entry copying the working
    // solution, stored with objective poolObj.
    void SetUpMip(const std::vector<LpItem>& rowItems, const std::vector<LpItem>& colItems, const Dense& a,
                  const std::vector<char>& types, bool withPool = true, double poolObj = 0.0) {
        Build(rowItems, colItems, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        for (int i = 0; i < m; ++i) {
            sol.ModifyXs()[i] = 0.25 * i + 0.5;
            sol.ModifyDualCons()[i] = 0.5 - 0.125 * i;
            sol.ModifyY()[i] = 0.75 + i;
            sol.ModifyKs()[i] = static_cast<char>(i % 2 == 0 ? TvoStaLo : TvoStaUp);
        }
        for (int j = 0; j < n; ++j) {
            sol.ModifyXx()[j] = 0.5 * j - 1;
            sol.ModifyRc()[j] = 0.125 * j + 0.25;
            sol.ModifyKx()[j] = static_cast<char>(j % 3 == 0 ? TvoStaUp : (j % 3 == 1 ? TvoStaLo : TvoStaBa));
        }
        pool.SetMaxSol(2);
        if (withPool) {
            EXPECT_TRUE(pool.Add(sol, cons, vars, objConst, 0, 0, SolFoundGiven, false));
            pool.GetSolution(0).Copy(sol, false);
            pool.UpdateObj(0, poolObj, false);
        }
        InternPresolve& p = Make(&pool);
        p.isMip_ = true;
        PublishAsGiven(p);
        p.SaveOrigData();
        work = MakeWork();
        p.CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_, *work, vars,
                                false, false);
        work->sumsKept_ = true;
        p.pass_ = 2;
    }

    // Undoes every record on the stack, last in first out.
    void UndoAll() {
        PostsolveWorkWrapper post(*presolve);
        while (!presolve->stack_.empty()) {
            PresolveAction* a = presolve->stack_.back();
            presolve->stack_.pop_back();
            a->Postsolve(presolve->stats_, post);
            presolve->FreeStackItem(a);
        }
    }

    // Type codes of the records on the stack, bottom first.
    std::vector<int> StackTypes() const {
        std::vector<int> t;
        for (PresolveAction* a : presolve->stack_) t.push_back(a->type);
        return t;
    }

    // Whether the kept activity sums of every non-free row agree with a fresh computation.
    void ExpectSumsFresh() {
        std::vector<long double> mn(static_cast<std::size_t>(m)), mx(static_cast<std::size_t>(m));
        std::vector<int> mnInf(static_cast<std::size_t>(m)), mxInf(static_cast<std::size_t>(m));
        presolve->CalcPrimalImpliedSums(mn.data(), mx.data(), mnInf.data(), mxInf.data(), *work, vars, false,
                                        false);
        for (int i = 0; i < m; ++i) {
            if (cons.GetKeys()[i] == TvoBndFr) continue;
            const std::size_t k = static_cast<std::size_t>(i);
            EXPECT_NEAR(static_cast<double>(work->actMin_[i]), static_cast<double>(mn[k]),
                        1e-12 * (1 + std::fabs(static_cast<double>(mn[k]))))
                << i;
            EXPECT_NEAR(static_cast<double>(work->actMax_[i]), static_cast<double>(mx[k]),
                        1e-12 * (1 + std::fabs(static_cast<double>(mx[k]))))
                << i;
            EXPECT_EQ(work->actMinInf_[i], mnInf[k]) << i;
            EXPECT_EQ(work->actMaxInf_[i], mxInf[k]) << i;
        }
    }

    double TolInt() const { return presolve->tolInt_; }

    // The working problem as a small MIP, column types included; the two matrices must agree.
    SmallMip WorkingMip() {
        SmallMip red;
        for (int i = 0; i < m; ++i)
            red.rows.push_back(
                {static_cast<TvoBoundKey>(cons.GetKeys()[i]), cons.GetLos()[i], cons.GetUps()[i], 0});
        for (int j = 0; j < n; ++j)
            red.cols.push_back({static_cast<TvoBoundKey>(vars.GetKeys()[j]), vars.GetLos()[j],
                                vars.GetUps()[j], vars.GetObj()[j]});
        red.a = DenseOf(cols);
        EXPECT_EQ(Transposed(DenseOf(rows)), red.a);
        red.types.assign(vars.GetTypes(), vars.GetTypes() + n);
        red.objConst = presolve->objConst_;
        return red;
    }

    // A point of the working problem as the working solution, every row and column basic, so that
    // postsolve splits and distributes it without bound statuses.
    void SetBasicPoint(const SmallMip& red, const std::vector<double>& x) {
        for (int j = 0; j < n; ++j) {
            sol.ModifyXx()[j] = x[static_cast<std::size_t>(j)];
            sol.ModifyKx()[j] = TvoStaBa;
        }
        for (int i = 0; i < m; ++i) {
            double s = 0;
            for (int j = 0; j < n; ++j)
                s += red.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                     x[static_cast<std::size_t>(j)];
            sol.ModifyXs()[i] = s;
            sol.ModifyKs()[i] = TvoStaBa;
        }
    }

    // After the whole undo: the original matrices and keys are back, and the carried point is
    // integral, within the original bounds and rows, with row activities that match and the
    // reference objective.
    void ExpectOriginalOptimum(const SmallMip& orig, double refObj) {
        EXPECT_EQ(DenseOf(cols), orig.a);
        EXPECT_EQ(Transposed(DenseOf(rows)), orig.a);
        double obj = orig.objConst;
        for (int j = 0; j < n; ++j) {
            const LpItem& c = orig.cols[static_cast<std::size_t>(j)];
            EXPECT_EQ(vars.GetKeys()[j], c.key) << "column " << j;
            const double x = sol.GetXx()[j];
            EXPECT_TRUE(IsIntegral(x, 1e-9)) << "column " << j;
            if (c.key != TvoBndFr) {
                EXPECT_TRUE(WithinItem(c, x, 1e-9)) << "column " << j;
            }
            obj += c.obj * x;
        }
        for (int i = 0; i < m; ++i) {
            const LpItem& r = orig.rows[static_cast<std::size_t>(i)];
            EXPECT_EQ(cons.GetKeys()[i], r.key) << "row " << i;
            double s = 0;
            for (int j = 0; j < n; ++j)
                s += orig.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * sol.GetXx()[j];
            EXPECT_NEAR(sol.GetXs()[i], s, 1e-9 * (1 + std::fabs(s))) << "row " << i;
            EXPECT_TRUE(WithinItem(r, s, 1e-9)) << "row " << i;
        }
        EXPECT_NEAR(obj, refObj, 1e-9 * (1 + std::fabs(refObj)));
    }

    SolutionPool pool{&tools};
    std::unique_ptr<PresolveWorkWrapper> work;
};

}  // namespace tvo

#endif  // TVO_TESTS_PRESOLVE_PRESOLVEMIPFIXTURE_H

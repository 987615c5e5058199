// A small problem with every piece a presolve object is built over, the presolve object itself
// and helpers to make and check a work state on it.
#ifndef TVO_TESTS_PRESOLVE_PRESOLVEFIXTURE_H
#define TVO_TESTS_PRESOLVE_PRESOLVEFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "support/testsupport.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"
#include "transform/lptestproblem.h"

namespace tvo {

// The code a call raised, 0 when it returned.
template <class F>
int RaisedCode(F f) {
    return test::ExcCodeOf(f, 0);
}

inline void CaptureLogText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// Publishes the problem as given as the presolved one, changes applied in column order and the
// row-wise copy built: the start of tests that drive single reductions by hand.
inline void PublishAsGiven(InternPresolve& p) {
    p.matrix_->ApiSetColumnOrder();
    p.matrix_->ApiApplyCache();
    p.matrixT_->ApiTransposeCopy(*p.matrix_, true);
    p.objConstOrig_ = p.objConst_;
    p.PublishViews(p.matrix_->ApiGetNz());
}

// Everything a presolve object is built over, as one value; tests that need several problems
// make several.
class PresolveProblem : public LpTestProblem {
public:
    PresolveProblem() {
        tools.SetConsole(false);
        tools.SetCallbackW(&CaptureLogText, &logText);
    }

    // The presolve object; its PreSolveLP runs no reduction unless a test sets a level, so tests of
    // single reductions start from the problem as given.
    InternPresolve& Make(SolutionPool* pool = nullptr, Sol<double>* debugSol = nullptr) {
        if (!levelChosen) intParams.GetElem(TvoPrmIntPresolve).Get(ParamCur) = TvoPreOff;
        presolve.reset(new InternPresolve(tools, m, n, intParams, dbParams, objConst, cons, vars, cols, rows,
                                          simHistory, lu, luQuad, sol, solQuad, pool, intInfo, dbInfo,
                                          debugSol, nullptr, nullptr, nullptr));
        return *presolve;
    }

    // A work state over the presolve object, counted from scratch.
    std::unique_ptr<PresolveWorkWrapper> MakeWork() {
        InternPresolve& p = *presolve;
        std::unique_ptr<PresolveWorkWrapper> w(
            new PresolveWorkWrapper(&tools, &p, sol.IsDefined(), p.numCons_, p.numVars_, p.tolPrim_,
                                    p.tolDual_, p.tolInt_, p.tolBound_, p.tolZero_, p.tolPivot_));
        w->ResetCounting(p.stats_, false);
        p.stats_.current = p.stats_.initial;
        return w;
    }

    // A work state with the activity sums computed and kept.
    std::unique_ptr<PresolveWorkWrapper> MakeWorkWithSums() {
        std::unique_ptr<PresolveWorkWrapper> w = MakeWork();
        presolve->CalcPrimalImpliedSums(w->actMin_, w->actMax_, w->actMinInf_, w->actMaxInf_, *w, vars, false,
                                        false);
        w->sumsKept_ = true;
        return w;
    }

    // Undoes the whole stack as postsolve does.
    void UndoStack() {
        PostsolveWorkWrapper post(*presolve);
        while (!presolve->stack_.empty()) {
            PresolveAction* a = presolve->stack_.back();
            presolve->stack_.pop_back();
            a->Postsolve(presolve->stats_, post);
            presolve->FreeStackItem(a);
        }
    }

    // The type codes on the stack, bottom first.
    std::vector<int> StackTypes() const {
        std::vector<int> t;
        for (const PresolveAction* a : presolve->stack_) t.push_back(a->type);
        return t;
    }

    static std::vector<int> Listed(const IntVector& v) {
        return std::vector<int>(v.items_, v.items_ + v.size_);
    }

    SimHistory simHistory;
    Lu<double> lu{&tools, &cols};
    Lu<long double> luQuad{&tools, &cols};
    std::wstring logText;
    std::unique_ptr<InternPresolve> presolve;
    bool levelChosen = false;  // set by tests that choose the presolve level themselves
};

class PresolveFixture : public ::testing::Test, public PresolveProblem {};

}  // namespace tvo

#endif  // TVO_TESTS_PRESOLVE_PRESOLVEFIXTURE_H

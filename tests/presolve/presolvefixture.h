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
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

struct PsItem {
    TvoBoundKey key;
    double lo;
    double up;
    double obj;
    TvoVarType type = TvoVarTypeCont;
};

typedef std::vector<std::vector<double>> PsDense;

// The code a call raised, 0 when it returned.
template <class F>
int RaisedCode(F f) {
    try {
        f();
    } catch (const Exc& e) {
        return e.code_;
    }
    return 0;
}

inline void CaptureLogText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// Everything a presolve object is built over, as one value; tests that need several problems
// make several.
class PresolveProblem {
public:
    PresolveProblem() {
        intParams.SetUpParams();
        dbParams.SetUpParams();
        intInfo.SetUp();
        dbInfo.SetUp();
        tools.SetConsole(false);
        tools.SetCallbackW(&CaptureLogText, &logText);
    }

    // rows x cols with the given dense matrix; the working solution and the pools follow the sizes.
    void Build(const std::vector<PsItem>& rowItems, const std::vector<PsItem>& colItems, const PsDense& a) {
        m = static_cast<int>(rowItems.size());
        n = static_cast<int>(colItems.size());
        Fill(cons, rowItems);
        Fill(vars, colItems);
        cols.ApiAppendEmptyCons(m);
        for (int j = 0; j < n; ++j) {
            std::vector<int> idx;
            std::vector<double> val;
            for (int i = 0; i < m; ++i)
                if (a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0.0) {
                    idx.push_back(i);
                    val.push_back(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
                }
            cols.ApiAppendVar(static_cast<int>(idx.size()), idx.data(), val.data());
        }
        rows.ApiTransposeCopy(cols, true);
        sol.ExpandCons(m);
        sol.ExpandVars(n);
        solQuad.ExpandCons(m);
        solQuad.ExpandVars(n);
        tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                                static_cast<unsigned long>(m + n));
    }

    InternPresolve& Make(SolutionPool* pool = nullptr, Sol<double>* debugSol = nullptr) {
        presolve.reset(new InternPresolve(tools, m, n, intParams, dbParams, objConst, cons, vars, cols, rows,
                                          simHistory, lu, luQuad, sol, solQuad, pool, intInfo, dbInfo, debugSol,
                                          nullptr, nullptr, nullptr));
        return *presolve;
    }

    // A work state over the presolve object, counted from scratch.
    std::unique_ptr<PresolveWorkWrapper> MakeWork() {
        InternPresolve& p = *presolve;
        std::unique_ptr<PresolveWorkWrapper> w(new PresolveWorkWrapper(&tools, &p, sol.IsDefined(), p.numCons_,
                                                                       p.numVars_, p.tolPrim_, p.tolDual_, p.tolInt_,
                                                                       p.tolBound_, p.tolZero_, p.tolPivot_));
        w->ResetCounting(p.stats_, false);
        p.stats_.current = p.stats_.initial;
        return w;
    }

    static std::vector<int> Listed(const IntVector& v) { return std::vector<int>(v.items_, v.items_ + v.size_); }

    Tools tools{nullptr};
    Param<int> intParams;
    Param<double> dbParams;
    Info<long long> intInfo;
    Info<double> dbInfo;
    RowColData cons{tools, MemStatRowColData};
    RowColData vars{tools, MemStatRowColData};
    Matrix cols{tools, MemStatMatrix};
    Matrix rows{tools, MemStatMatrix};
    SimHistory simHistory;
    Lu<double> lu{&tools, &cols};
    Lu<long double> luQuad{&tools, &cols};
    Sol<double> sol{&tools};
    Sol<long double> solQuad{&tools};
    double objConst = 0.0;
    int m = 0;
    int n = 0;
    std::wstring logText;
    std::unique_ptr<InternPresolve> presolve;

    static void Fill(RowColData& data, const std::vector<PsItem>& items) {
        std::vector<TvoVarType> types;
        std::vector<TvoBoundKey> keys;
        std::vector<double> lo, up, obj;
        for (const PsItem& it : items) {
            types.push_back(it.type);
            keys.push_back(it.key);
            lo.push_back(it.lo);
            up.push_back(it.up);
            obj.push_back(it.obj);
        }
        data.Expand(static_cast<int>(items.size()), types.data(), keys.data(), obj.data(), lo.data(), up.data(),
                    nullptr);
    }
};

class PresolveFixture : public ::testing::Test, public PresolveProblem {};

}  // namespace tvo

#endif  // TVO_TESTS_PRESOLVE_PRESOLVEFIXTURE_H

// Shared fixtures of the dual simplex object and ratio-test tests: a small program with
// everything a DualSimplex is built over, a peer that reaches its protected state, and a way to
// lay out a pivot row with the statuses, dual slacks and values of its items.
#ifndef TVO_TESTS_SIMPLEX_DUAL_DUALSIMPLEXTESTSUPPORT_H
#define TVO_TESTS_SIMPLEX_DUAL_DUALSIMPLEXTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "env/env.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/lu/lu.h"
#include "simplex/simplextestsupport.h"
#include "solution/sol.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

// Reaches the protected state of a DualSimplex.
template <class R>
struct DualSimplexTestPeer {
    typedef DualSimplex<R> D;
    typedef typename D::RatioTolerances Tolerances;

    static SparseVector<R, true>& RhoR(D& d) { return d.rhoR_; }
    static SparseVector<R, true>& AlphaR(D& d) { return d.alphaR_; }
    static SparseVector<R, true>& AlphaQ(D& d) { return d.alphaQ_; }
    static SimCmd& Cmd(D& d) { return d.simcmd_; }
    static int* SwapsToUpper(D& d) { return d.swapsToUpper_.GetPtr(); }
    static int* SwapsToLower(D& d) { return d.swapsToLower_.GetPtr(); }
    static IdxPair<int>* SwapList(D& d) { return d.boundSwapList_.GetPtr(); }
    static int& NumSwaps(D& d) { return d.numBoundSwaps_; }
    static int& PerturbLevel(D& d) { return d.perturblevel_; }
    static double* VarsWork(D& d) { return d.varswork_; }
    static bool UseLengthFactors(D& d) { return d.useLengthFactors_; }
    static RowColData*& TightCons(D& d) { return d.tightcons_; }
    static RowColData*& TightVars(D& d) { return d.tightvars_; }
    static SelectSteepesteEdge<R>& Steep(D& d) { return d.steepEdgeSelector_; }
    static SelectAppSteepesteEdge<R>& AppSteep(D& d) { return d.appSteepEdgeSelector_; }
    static FakeRowColData& ConsView(D& d) { return d.consView_; }
    static FakeRowColData& VarsView(D& d) { return d.varsView_; }

    template <bool doshifting>
    static Tolerances Tols(D& d, R tolBase) {
        return d.template SetupRatioTolerances<doshifting>(tolBase);
    }
    static void Nonranged(D& d, int& best, R& pivot, R& score, R bound, R& theta, int count,
                          const IdxTriplet<R>* list) {
        d.SelectColumnNonranged(best, pivot, score, bound, theta, count, list);
    }
    static void RangedNoSwap(D& d, int& best, R& pivot, R& score, R bound, int count,
                             const IdxFivelet<R>* list) {
        d.SelectColumnRangedNoSwap(best, pivot, score, bound, count, list);
    }
    static void RangedSwap(D& d, int& best, R& pivot, R& score, R& bound, R minHarris, R& theta, R e,
                           int& count, IdxFivelet<R>* records) {
        d.SelectColumnRangedSwap(best, pivot, score, bound, minHarris, theta, e, count, records);
    }
};

// One item of a row or column table.
struct DualTestItem {
    TvoBoundKey key;
    double lo;
    double up;
    double cost;
};

inline DualTestItem DItem(TvoBoundKey key, double lo, double up, double cost = 0) {
    return DualTestItem{key, lo, up, cost};
}

// An item of the pivot row: its entry, status, dual slack and primal value.
struct RowEntry {
    int item;
    double alpha;
    TvoStatusKey status;
    double d;
    double x;
};

// Everything a DualSimplex of precision R is built over: the simplex fixture over continuous
// items. Column j of the matrix has lengths[j] entries (rows 0, 1, ...), so the column lengths
// the ratio test reads are known.
template <class R>
struct DualFixture : SimProblem<R> {
    typedef SimProblem<R> Base;
    using Base::amatrix, Base::fakecons, Base::fakevars, Base::history, Base::infodb, Base::infoint, Base::lu;
    using Base::m, Base::n, Base::prmdb, Base::prmint, Base::rowmatrix, Base::sol, Base::tools;

    DualFixture(const std::vector<DualTestItem>& rows, const std::vector<DualTestItem>& cols,
                const std::vector<int>& lengths)
        : Base(Continuous(rows), Continuous(cols),
               Columns(static_cast<int>(rows.size()), static_cast<int>(cols.size()), lengths)) {}

    static std::vector<TestItem> Continuous(const std::vector<DualTestItem>& items) {
        std::vector<TestItem> out;
        for (const DualTestItem& it : items)
            out.push_back(TestItem{it.key, it.lo, it.up, it.cost, TvoVarTypeCont});
        return out;
    }

    // Entry e of column j lies in row e (modulo the row count) with value 1 + e.
    static std::vector<TestCol> Columns(int rows, int cols, const std::vector<int>& lengths) {
        std::vector<TestCol> out(cols);
        for (int j = 0; j < cols; ++j)
            for (int e = 0; e < lengths[j]; ++e) out[j].emplace_back(e % (rows > 0 ? rows : 1), 1.0 + e);
        return out;
    }

    // m rows and n columns, all with the key's bounds: Ra [0, 1], Lo [0, inf), Up (-inf, 0], Fr;
    // column j has min(j + 1, m) entries.
    static std::unique_ptr<DualFixture> Uniform(int m, int n, TvoBoundKey key) {
        const double inf = std::numeric_limits<double>::infinity();
        DualTestItem it = key == TvoBndRa   ? DItem(key, 0, 1)
                          : key == TvoBndLo ? DItem(key, 0, inf)
                          : key == TvoBndUp ? DItem(key, -inf, 0)
                                            : DItem(key, -inf, inf);
        std::vector<int> lengths;
        for (int j = 0; j < n; ++j) lengths.push_back(std::min(j + 1, m));
        return std::unique_ptr<DualFixture>(
            new DualFixture(std::vector<DualTestItem>(m, it), std::vector<DualTestItem>(n, it), lengths));
    }

    // Logicals 0: Ra [0, 1], 1: Lo [0, inf), 2: Up (-inf, 0], 3: Ra [-2, 3]; variables 4: Ra [0, 2],
    // 5: Lo, 6: Ra [-1, 1], 7: Fr, with column lengths 1, 2, 3, 4. Item k costs k + 1.
    static std::unique_ptr<DualFixture> Mixed() {
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<DualTestItem> rows = {DItem(TvoBndRa, 0, 1, 1), DItem(TvoBndLo, 0, inf, 2),
                                          DItem(TvoBndUp, -inf, 0, 3), DItem(TvoBndRa, -2, 3, 4)};
        std::vector<DualTestItem> cols = {DItem(TvoBndRa, 0, 2, 5), DItem(TvoBndLo, 0, inf, 6),
                                          DItem(TvoBndRa, -1, 1, 7), DItem(TvoBndFr, -inf, inf, 8)};
        return std::unique_ptr<DualFixture>(new DualFixture(rows, cols, {1, 2, 3, 4}));
    }

    std::unique_ptr<DualSimplex<R>> Make() {
        return std::unique_ptr<DualSimplex<R>>(
            new DualSimplex<R>(&tools, &tools, m, n, &prmint, &prmdb, fakecons.get(), fakevars.get(), 0.0,
                               amatrix.get(), rowmatrix.get(), &history, lu.get(), sol.get(), &infoint,
                               &infodb, nullptr, nullptr, nullptr, nullptr, true, true));
    }

    // Lays out a pivot row: the leaving item basic at position 0 (and recorded as the leaving item
    // of the command record), every other item fixed at 0 with dual slack 0, then the entries.
    void SetRow(DualSimplex<R>& ds, int leaving, const std::vector<RowEntry>& entries) {
        typedef DualSimplexTestPeer<R> P;
        char* ks = sol->ModifyKs();
        char* kx = sol->ModifyKx();
        R* xs = sol->ModifyXs();
        R* xx = sol->ModifyXx();
        R* y = sol->ModifyY();
        R* rc = sol->ModifyRc();
        for (int i = 0; i < m; ++i) {
            ks[i] = TvoStaFx;
            xs[i] = 0;
            y[i] = 0;
        }
        for (int j = 0; j < n; ++j) {
            kx[j] = TvoStaFx;
            xx[j] = 0;
            rc[j] = 0;
        }
        int* head = sol->ModifyBasisHead();
        if (m > 0) head[0] = leaving;
        if (leaving < m)
            ks[leaving] = TvoStaBa;
        else
            kx[leaving - m] = TvoStaBa;
        P::Cmd(ds).index2_ = leaving;
        P::RhoR(ds).size_ = 0;
        P::AlphaR(ds).size_ = 0;
        for (const RowEntry& e : entries) {
            if (e.item < m) {
                ks[e.item] = static_cast<char>(e.status);
                y[e.item] = static_cast<R>(e.d);
                xs[e.item] = static_cast<R>(e.x);
                P::RhoR(ds).AddIdx(e.item, static_cast<R>(e.alpha));
            } else {
                const int j = e.item - m;
                kx[j] = static_cast<char>(e.status);
                rc[j] = static_cast<R>(e.d);
                xx[j] = static_cast<R>(e.x);
                P::AlphaR(ds).AddIdx(j, static_cast<R>(e.alpha));
            }
        }
    }

    R DualSlack(int item) const { return item < m ? sol->GetY()[item] : sol->GetRc()[item - m]; }
};

// The outcome of one ratio-test call.
template <class R>
struct RatioResult {
    int entering = 0;
    R alphaLeave = 0;
    R pivot = 0;
    R xLeave = 0;
    R infeas = 0;
    R rowNorm2 = 0;
    std::vector<std::pair<int, int>> swaps;
};

// Runs the ratio test with the given infeasibility handed in, collecting the bound swaps.
template <class R>
RatioResult<R> RunRatio(DualSimplex<R>& ds, bool toLower, R infeasIn, bool doboundswap, bool doshifting,
                        bool doonepass = true, R tolBase = -1) {
    typedef DualSimplexTestPeer<R> P;
    RatioResult<R> res;
    res.infeas = infeasIn;
    P::NumSwaps(ds) = 0;
    res.entering = ds.SelectColumn(0, res.alphaLeave, res.pivot, res.xLeave, res.infeas, toLower,
                                   res.rowNorm2, tolBase, doboundswap, doonepass, doshifting);
    for (int k = 0; k < P::NumSwaps(ds); ++k)
        res.swaps.push_back(std::make_pair(P::SwapList(ds)[k].idx, P::SwapList(ds)[k].val));
    return res;
}

// The next draw of the context's generator (advances it).
inline double DualNextDraw(Tools& tools) {
    return tools.GetGenerator()();
}

// Draws n values after seeding, as the code under test would see them.
inline std::vector<double> DualDrawsAfterSeed(Tools& tools, std::uint32_t seed, int n) {
    tools.SetSeed(seed);
    std::vector<double> u;
    for (int k = 0; k < n; ++k) u.push_back(DualNextDraw(tools));
    tools.SetSeed(seed);
    return u;
}

}  // namespace tvo

#endif  // TVO_TESTS_SIMPLEX_DUAL_DUALSIMPLEXTESTSUPPORT_H

// Row activity bounds, the column bounds single rows imply, and their incremental update.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "presolve/presolveelementary.h"
#include "presolve/presolveterms.h"
#include "presolvefixture.h"
#include "presolveroundtrip.h"

namespace tvo {
namespace {

class SumsTest : public PresolveFixture {
protected:
    void Setup(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a) {
        Build(r, c, a);
        PublishAsGiven(Make());
        work = MakeWork();
        Recompute(false);
    }
    void Recompute(bool check) {
        presolve->CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_,
                                        *work, vars, false, check);
    }
    // Implied bounds into the members below.
    void Implied() {
        const std::size_t mm = static_cast<std::size_t>(m), nn = static_cast<std::size_t>(n);
        minF.assign(mm, 0);
        maxF.assign(mm, 0);
        minI.assign(mm, 0);
        maxI.assign(mm, 0);
        lo.assign(nn, 0);
        up.assign(nn, 0);
        loSrc.assign(nn, 0);
        upSrc.assign(nn, 0);
        presolve->CalcPrimalImpliedVars(minF.data(), maxF.data(), minI.data(), maxI.data(), lo.data(),
                                        up.data(), loSrc.data(), upSrc.data(), -1, *work);
    }
    std::vector<long long> RowChanges() const {
        return std::vector<long long>(presolve->consChangeCount_.GetPtr(),
                                      presolve->consChangeCount_.GetPtr() + m);
    }
    std::vector<long long> ColChanges() const {
        return std::vector<long long>(presolve->varsChangeCount_.GetPtr(),
                                      presolve->varsChangeCount_.GetPtr() + n);
    }

    std::unique_ptr<PresolveWorkWrapper> work;
    std::vector<long double> minF, maxF, lo, up;
    std::vector<int> minI, maxI, loSrc, upSrc;
};

// Brute force: the finite parts and infinite counts of every row, straight from the definition.
TEST_F(SumsTest, RecomputationMatchesDenseDefinitionOnRandomProblems) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        PresolveProblem fresh;
        const PlainLp lp = RandomLp(rng, 1 + static_cast<int>(rng() % 10), 1 + static_cast<int>(rng() % 10));
        fresh.Build(lp.rows, lp.cols, lp.a);
        InternPresolve& p = fresh.Make();
        PublishAsGiven(p);
        auto w = fresh.MakeWork();
        p.CalcPrimalImpliedSums(w->actMin_, w->actMax_, w->actMinInf_, w->actMaxInf_, *w, fresh.vars,
                                trial % 2 == 0, false);
        for (int i = 0; i < fresh.m; ++i) {
            long double mn = 0, mx = 0;
            int mnI = 0, mxI = 0;
            for (int j = 0; j < fresh.n; ++j) {
                const double a = lp.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                const LpItem& c = lp.cols[static_cast<std::size_t>(j)];
                if (a == 0.0) continue;  // a fixed column counts at its bounds
                const bool l = HasLoBound(c.key), u = HasUpBound(c.key);
                if (a > 0 ? l : u)
                    mn += a * (a > 0 ? c.lo : c.up);
                else
                    ++mnI;
                if (a > 0 ? u : l)
                    mx += a * (a > 0 ? c.up : c.lo);
                else
                    ++mxI;
            }
            EXPECT_EQ(w->actMinInf_[i], mnI);
            EXPECT_EQ(w->actMaxInf_[i], mxI);
            EXPECT_NEAR(static_cast<double>(w->actMin_[i]), static_cast<double>(mn), 1e-12);
            EXPECT_NEAR(static_cast<double>(w->actMax_[i]), static_cast<double>(mx), 1e-12);
        }
    }
}

// Brute force: each column's implied bounds are the tightest over all row sides of the bound the
// side gives with every other column at its extreme.
TEST_F(SumsTest, ImpliedBoundsMatchDenseDefinitionOnRandomProblems) {
    std::mt19937 rng(11);
    const long double inf = std::numeric_limits<long double>::infinity();
    for (int trial = 0; trial < 30; ++trial) {
        PresolveProblem fresh;
        const PlainLp lp = RandomLp(rng, 1 + static_cast<int>(rng() % 8), 1 + static_cast<int>(rng() % 8));
        fresh.Build(lp.rows, lp.cols, lp.a);
        InternPresolve& p = fresh.Make();
        PublishAsGiven(p);
        auto w = fresh.MakeWork();
        p.CalcPrimalImpliedSums(w->actMin_, w->actMax_, w->actMinInf_, w->actMaxInf_, *w, fresh.vars, false,
                                false);
        const std::size_t mm = static_cast<std::size_t>(fresh.m), nn = static_cast<std::size_t>(fresh.n);
        std::vector<long double> a1(mm), a2(mm), il(nn), iu(nn);
        std::vector<int> c1(mm), c2(mm), sl(nn), su(nn);
        p.CalcPrimalImpliedVars(a1.data(), a2.data(), c1.data(), c2.data(), il.data(), iu.data(), sl.data(),
                                su.data(), -7, *w);
        for (std::size_t j = 0; j < nn; ++j) {
            if (lp.cols[j].key == TvoBndFx) continue;
            long double bestLo = -inf, bestUp = inf;
            for (std::size_t i = 0; i < mm; ++i) {
                const double aij = lp.a[i][j];
                const LpItem& r = lp.rows[i];
                if (aij == 0.0 || r.key == TvoBndFr) continue;
                // Extreme activity of the rest: max for the lower side, min for the upper side.
                for (int side = 0; side < 2; ++side) {
                    const bool lowerSide = side == 0;
                    if (lowerSide ? !HasLoBound(r.key) : !HasUpBound(r.key)) continue;
                    long double rest = 0;
                    bool finite = true;
                    for (std::size_t k = 0; k < nn; ++k) {
                        const double a = lp.a[i][k];
                        const LpItem& c = lp.cols[k];
                        if (k == j || a == 0.0) continue;  // a fixed column counts at its bounds
                        const bool atUp = (a > 0) == lowerSide;
                        if (atUp ? !HasUpBound(c.key) : !HasLoBound(c.key)) {
                            finite = false;
                            break;
                        }
                        rest += a * (atUp ? c.up : c.lo);
                    }
                    if (!finite) continue;
                    const long double v = ((lowerSide ? r.lo : r.up) - rest) / aij;
                    if ((aij > 0) == lowerSide)
                        bestLo = std::max(bestLo, v);
                    else
                        bestUp = std::min(bestUp, v);
                }
            }
            EXPECT_EQ(sl[j] == -7, bestLo == -inf) << trial << " " << j;
            EXPECT_EQ(su[j] == -7, bestUp == inf) << trial << " " << j;
            if (sl[j] != -7) {
                EXPECT_NEAR(static_cast<double>(il[j]), static_cast<double>(bestLo), 1e-9);
            }
            if (su[j] != -7) {
                EXPECT_NEAR(static_cast<double>(iu[j]), static_cast<double>(bestUp), 1e-9);
            }
        }
        for (std::size_t i = 0; i < mm; ++i) EXPECT_EQ(c1[i], w->actMinInf_[i]);
    }
}

// One side asked for: it comes out as with both (a negative coefficient turns a row's lower side
// into the column's upper bound), and the other stays at its start.
TEST_F(SumsTest, ImpliedColumnBoundsOfOneSideEqualThoseOfBoth) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 30; ++trial) {
        PresolveProblem fresh;
        const PlainLp lp = RandomLp(rng, 1 + static_cast<int>(rng() % 8), 1 + static_cast<int>(rng() % 8));
        fresh.Build(lp.rows, lp.cols, lp.a);
        PublishAsGiven(fresh.Make());
        auto w = fresh.MakeWorkWithSums();
        for (int j = 0; j < fresh.n; ++j) {
            auto bounds = [&](bool wantLo, bool wantUp, int& loRow, int& upRow, double& lo, double& up) {
                ImpliedColumnBounds(
                    j, fresh.cons, fresh.vars, w->actMin_, w->actMax_, w->actMinInf_, w->actMaxInf_, loRow,
                    upRow, lo, up, [&](auto f) { ForEachStoredEntry(*w->matrix_, j, f); }, wantLo, wantUp);
            };
            int loRow, upRow, loRow1, upRow1;
            double lo, up, lo1, up1;
            bounds(true, true, loRow, upRow, lo, up);
            bounds(true, false, loRow1, upRow1, lo1, up1);
            EXPECT_EQ(loRow1, loRow) << trial << " " << j;
            EXPECT_EQ(lo1, lo) << trial << " " << j;
            EXPECT_EQ(upRow1, -1);
            EXPECT_EQ(up1, 1e50);
            bounds(false, true, loRow1, upRow1, lo1, up1);
            EXPECT_EQ(upRow1, upRow) << trial << " " << j;
            EXPECT_EQ(up1, up) << trial << " " << j;
            EXPECT_EQ(loRow1, -1);
            EXPECT_EQ(lo1, -1e50);
        }
    }
}

TEST_F(SumsTest, FreeColumnCountsInfiniteOnBothSides) {
    Setup({{TvoBndUp, 0, 5, 0}, {TvoBndUp, 0, 5, 0}}, {{TvoBndFr, 0, 0, 0}, {TvoBndRa, 1, 2, 0}},
          {{2, 1}, {-3, 1}});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(work->actMinInf_[i], 1);
        EXPECT_EQ(work->actMaxInf_[i], 1);
        EXPECT_EQ(work->actMin_[i], 1.0L);
        EXPECT_EQ(work->actMax_[i], 2.0L);
    }
    // The one infinite term bounds the column that causes it: 2 x0 <= 5 - 1.
    Implied();
    EXPECT_EQ(upSrc[0], 2 + 0);
    EXPECT_EQ(up[0], 2.0L);
    EXPECT_EQ(loSrc[0], 2 + 1);
    EXPECT_EQ(lo[0], static_cast<long double>(static_cast<double>(4.0L / -3.0L)));
}

// Columns fixed at zero add only signed zeros: the sums are those of the row without them, to the
// bit and with the sign of a zero sum positive; a column fixed elsewhere, or with one zero bound
// only, still counts. Both reads, with and without pending changes.
TEST_F(SumsTest, ColumnsFixedAtZeroLeaveTheSumsAsWithoutThem) {
    struct Case {
        const char* name;
        LpItem fixedCol;
        double minAct, maxAct;
        int minInf, maxInf;
    };
    // Row 0: -x0 + 3 x1 + 0.1 x2 and row 1: -x0 - 2 x1; x1 in [0, 1] and x2 in [1, 2] are the rest.
    const Case cases[] = {
        {"fixed at zero", {TvoBndFx, 0, 0, 0}, 0.1, 3.2, 0, 0},
        {"fixed at two", {TvoBndFx, 2, 2, 0}, -1.9, 1.2, 0, 0},
        {"range from zero", {TvoBndRa, 0, 1, 0}, -0.9, 3.2, 0, 0},
        {"lower bound zero", {TvoBndLo, 0, 0, 0}, 0.1, 3.2, 1, 0},
    };
    for (const Case& c : cases) {
        for (bool viaApi : {false, true}) {
            PresolveProblem fresh;
            fresh.Build({{TvoBndUp, 0, 9, 0}, {TvoBndUp, 0, 9, 0}},
                        {c.fixedCol, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 1, 2, 0}}, {{-1, 3, 0.1}, {-1, -2, 0}});
            InternPresolve& p = fresh.Make();
            PublishAsGiven(p);
            auto w = fresh.MakeWork();
            p.CalcPrimalImpliedSums(w->actMin_, w->actMax_, w->actMinInf_, w->actMaxInf_, *w, fresh.vars,
                                    viaApi, false);
            // The expected sums in the order the columns add them, x0's term first.
            const double x0Lo = HasLoBound(c.fixedCol.key) ? c.fixedCol.lo : 0.0;
            const double x0Up = HasUpBound(c.fixedCol.key) ? c.fixedCol.up : 0.0;
            long double min0 = 0.0L, max0 = 0.0L;
            if (HasUpBound(c.fixedCol.key)) min0 += static_cast<long double>(-1.0 * x0Up);
            if (HasLoBound(c.fixedCol.key)) max0 += static_cast<long double>(-1.0 * x0Lo);
            min0 += static_cast<long double>(3.0 * 0.0);
            max0 += static_cast<long double>(3.0 * 1.0);
            min0 += static_cast<long double>(0.1 * 1.0);
            max0 += static_cast<long double>(0.1 * 2.0);
            EXPECT_EQ(w->actMin_[0], min0) << c.name << " " << viaApi;
            EXPECT_EQ(w->actMax_[0], max0) << c.name << " " << viaApi;
            EXPECT_NEAR(static_cast<double>(w->actMin_[0]), c.minAct, 1e-12) << c.name;
            EXPECT_NEAR(static_cast<double>(w->actMax_[0]), c.maxAct, 1e-12) << c.name;
            EXPECT_EQ(w->actMinInf_[0], c.minInf) << c.name;
            EXPECT_EQ(w->actMaxInf_[0], c.maxInf) << c.name;
            if (c.fixedCol.key == TvoBndFx && c.fixedCol.lo == 0.0) {
                // Row 1 holds x0 and x1 only: -2 x1 makes it [-2, 0], and its zero maximum is +0.
                EXPECT_EQ(w->actMin_[1], -2.0L) << viaApi;
                EXPECT_EQ(w->actMax_[1], 0.0L) << viaApi;
                EXPECT_FALSE(std::signbit(w->actMax_[1])) << viaApi;
            }
        }
    }
}

TEST_F(SumsTest, ImpliedBoundSafetySteps) {
    // Rows: 0 x0 <= 2.9999999, 1 x1 >= 2.00005 (x1 <= 10), 2 x2 <= 5e-10, 3 x3 + x4 <= 1e9 + 2 with
    // x4 >= 1e9, 4 x3 + x5 <= 1e8 + 2 with x5 >= 1e8. Columns 0, 1 integer.
    Setup(
        {{TvoBndUp, 0, 2.9999999, 0},
         {TvoBndLo, 2.00005, 0, 0},
         {TvoBndUp, 0, 5e-10, 0},
         {TvoBndUp, 0, 1e9 + 2, 0},
         {TvoBndUp, 0, 1e8 + 2, 0}},
        {{TvoBndLo, 0, 0, 0},
         {TvoBndUp, 0, 10, 0},
         {TvoBndLo, 0, 0, 0},
         {TvoBndLo, 0, 0, 0},
         {TvoBndRa, 1e9, 1e9 + 5, 0},
         {TvoBndRa, 1e8, 1e8 + 5, 0}},
        {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 1}});
    vars.GetTypesRW()[0] = TvoVarTypeInt;
    vars.GetTypesRW()[1] = TvoVarTypeInt;
    work->tolInt_ = 1e-6;
    Implied();
    EXPECT_EQ(up[0], 3.0L);
    EXPECT_EQ(lo[1], 2.0L);
    EXPECT_EQ(upSrc[2], 5 + 2);
    EXPECT_EQ(up[2], 0.0L);
    // Row 3 widens x3's bound by |F| 1e-9 = 1; row 4 (|F| = 1e8) leaves 2, the tighter, as the bound.
    EXPECT_EQ(upSrc[3], 5 + 4);
    EXPECT_EQ(up[3], 2.0L);
    work->consData_->SetUpI(4, 1e8 + 4);
    Implied();
    EXPECT_EQ(upSrc[3], 5 + 3);
    EXPECT_EQ(up[3], 3.0L);
}

TEST_F(SumsTest, LaterRowSideWinsATieAndNegativeCountRaises) {
    Setup({{TvoBndLo, 1, 0, 0}, {TvoBndRa, 1, 9, 0}, {TvoBndUp, 0, 9, 0}}, {{TvoBndUp, 0, 20, 0}},
          {{1}, {1}, {1}});
    Implied();
    EXPECT_EQ(loSrc[0], 1);
    EXPECT_EQ(lo[0], 1.0L);
    EXPECT_EQ(upSrc[0], 3 + 2);
    EXPECT_EQ(up[0], 9.0L);
    work->actMaxInf_[1] = -1;
    EXPECT_EQ(RaisedCode([&] { Implied(); }), TvoRetPosBug);
}

// Without column arrays only the row arrays are filled, as the full call fills them, and a negative
// count of a side the row has still raises.
TEST_F(SumsTest, RowArraysOnlyWithoutColumnArrays) {
    Setup({{TvoBndLo, 1, 0, 0}, {TvoBndRa, -4, 9, 0}, {TvoBndUp, 0, 9, 0}, {TvoBndFr, 0, 0, 0}},
          {{TvoBndUp, 0, 20, 0}, {TvoBndRa, -2, 3, 0}, {TvoBndFr, 0, 0, 0}},
          {{1, 2, 0}, {1, -1, 1}, {0, 3, 0}, {1, 1, 1}});
    Implied();
    const std::vector<long double> fullMin = minF, fullMax = maxF;
    const std::vector<int> fullMinI = minI, fullMaxI = maxI;
    const std::size_t mm = static_cast<std::size_t>(m);
    std::vector<long double> rowMin(mm, -1), rowMax(mm, -1);
    std::vector<int> rowMinI(mm, -1), rowMaxI(mm, -1);
    auto rowsOnly = [&] {
        presolve->CalcPrimalImpliedVars(rowMin.data(), rowMax.data(), rowMinI.data(), rowMaxI.data(), nullptr,
                                        nullptr, nullptr, nullptr, -1, *work);
    };
    rowsOnly();
    EXPECT_EQ(rowMin, fullMin);
    EXPECT_EQ(rowMax, fullMax);
    EXPECT_EQ(rowMinI, fullMinI);
    EXPECT_EQ(rowMaxI, fullMaxI);

    // Row 0 has no upper side and row 3 is free: their unread counts raise nothing.
    work->actMinInf_[0] = -1;
    work->actMaxInf_[3] = -1;
    EXPECT_EQ(RaisedCode(rowsOnly), 0);
    work->actMinInf_[2] = -1;
    EXPECT_EQ(RaisedCode(rowsOnly), TvoRetPosBug);
}

TEST_F(SumsTest, CheckModeMarksOnlyMovedRowsAndTheirColumns) {
    Setup({{TvoBndUp, 0, 5, 0}, {TvoBndUp, 0, 5, 0}},
          {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{1, 1, 0}, {0, 0, 1}});
    presolve->pass_ = 4;
    Recompute(true);
    EXPECT_EQ(RowChanges(), (std::vector<long long>{0, 0}));
    EXPECT_EQ(ColChanges(), (std::vector<long long>{0, 0, 0}));
    work->actMax_[0] += 2e-6L;
    Recompute(true);
    EXPECT_EQ(RowChanges(), (std::vector<long long>{1, 0}));
    EXPECT_EQ(ColChanges(), (std::vector<long long>{1, 1, 0}));
    EXPECT_EQ(presolve->consStamp_.GetPtr()[0], 4);
    EXPECT_EQ(presolve->varsStamp_.GetPtr()[1], 4);
    EXPECT_EQ(presolve->lastRowChangePass_, 4);
    EXPECT_EQ(presolve->lastColChangePass_, 4);
}

TEST_F(SumsTest, IncrementalUpdate) {
    // Row 1 is free; column 0 has coefficient 2 in row 0, 0 in row 2 (stored zero), 5 in row 1.
    Setup({{TvoBndUp, 0, 5, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndUp, 0, 5, 0}},
          {{TvoBndLo, 1, 0, 0}, {TvoBndRa, 0, 1, 0}}, {{2, 1}, {5, 0}, {0, 1}});
    presolve->pass_ = 3;
    const long double min0 = work->actMin_[0], max0 = work->actMax_[0], min1 = work->actMin_[1];
    const int inf1 = work->actMaxInf_[1];
    // Only the upper bound of a key without one: nothing, no stamp.
    presolve->UpdatePrimalImpliedSums(0, TvoBndLo, TvoBndLo, *work, 0, 1, 7, 1, 8, nullptr, nullptr);
    EXPECT_EQ(ColChanges(), (std::vector<long long>{0, 0}));
    // Lo -> Ra with a = 2: one infinite term less, max gains 2 newUp, min changes by 2 (newLo - oldLo).
    const int maxInf0 = work->actMaxInf_[0];
    presolve->UpdatePrimalImpliedSums(0, TvoBndLo, TvoBndRa, *work, 0, 1, 0, 1.5, 4, nullptr, nullptr);
    EXPECT_EQ(work->actMaxInf_[0], maxInf0 - 1);
    EXPECT_EQ(work->actMax_[0], max0 + 8);
    EXPECT_EQ(work->actMin_[0], min0 + 1);
    // The free row keeps its sums and its stamp.
    EXPECT_EQ(work->actMin_[1], min1);
    EXPECT_EQ(work->actMaxInf_[1], inf1);
    EXPECT_EQ(RowChanges(), (std::vector<long long>{1, 0, 0}));
    EXPECT_EQ(ColChanges(), (std::vector<long long>{1, 0}));

    // Out (Ra 0 0) and back in: sums and counts restored, each non-free row stamped twice; a zero
    // coefficient given explicitly stamps its row only.
    const std::vector<long double> mn(work->actMin_, work->actMin_ + 3), mx(work->actMax_, work->actMax_ + 3);
    const std::vector<int> mnI(work->actMinInf_, work->actMinInf_ + 3),
        mxI(work->actMaxInf_, work->actMaxInf_ + 3);
    const int rowsOf[] = {0, 1, 2};
    const double coef[] = {2, 5, 0};
    presolve->UpdatePrimalImpliedSums(0, TvoBndRa, TvoBndRa, *work, 3, 1.5, 4, 0, 0, rowsOf, coef);
    EXPECT_EQ(work->actMinInf_[0], mnI[0]);
    presolve->UpdatePrimalImpliedSums(0, TvoBndRa, TvoBndRa, *work, 3, 0, 0, 1.5, 4, rowsOf, coef);
    EXPECT_EQ(RowChanges(), (std::vector<long long>{3, 0, 2}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(work->actMin_[i], mn[static_cast<std::size_t>(i)]);
        EXPECT_EQ(work->actMax_[i], mx[static_cast<std::size_t>(i)]);
        EXPECT_EQ(work->actMinInf_[i], mnI[static_cast<std::size_t>(i)]);
        EXPECT_EQ(work->actMaxInf_[i], mxI[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(presolve->consStamp_.GetPtr()[2], 3);
    EXPECT_EQ(presolve->varsStamp_.GetPtr()[0], 3);
}

// A read with the pending changes strips a stored zero wherever the column lies in the pass, with
// the matrix holding pending changes or not: the last entry takes the zero's slot.
TEST_F(SumsTest, ReadByApiStripsAStoredZero) {
    struct Case {
        int zeroCol;
        bool pending;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{1, true}}) {
        PresolveProblem fresh;
        fresh.Build({{TvoBndUp, 0, 100, 0}, {TvoBndUp, 0, 100, 0}, {TvoBndUp, 0, 100, 0}},
                    {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{2, 1}, {5, 3}, {4, 6}});
        InternPresolve& p = fresh.Make();
        PublishAsGiven(p);
        auto w = fresh.MakeWork();
        Matrix& a = *w->matrix_;
        a.ModifyCoef(1, c.zeroCol, 0.0, true);
        double dense[3][2] = {{2, 1}, {5, 3}, {4, 6}};
        dense[1][c.zeroCol] = 0;
        const int other = 1 - c.zeroCol;
        if (c.pending) {
            a.ApiSetIJ(2, other, 7.0, true);
            dense[2][other] = 7;
        }
        ASSERT_EQ(a.GetVecLen(c.zeroCol), 3);
        p.CalcPrimalImpliedSums(w->actMin_, w->actMax_, w->actMinInf_, w->actMaxInf_, *w, fresh.vars, true,
                                false);
        ASSERT_EQ(a.GetVecLen(c.zeroCol), 2);
        EXPECT_EQ(a.GetVecIdx(c.zeroCol)[0], 0);
        EXPECT_EQ(a.GetVecIdx(c.zeroCol)[1], 2);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w->actMin_[i], 0.0L);
            EXPECT_NEAR(static_cast<double>(w->actMax_[i]), dense[i][0] + dense[i][1], 1e-12)
                << "zero in " << c.zeroCol << (c.pending ? " pending" : "") << " row " << i;
            EXPECT_EQ(w->actMinInf_[i], 0);
            EXPECT_EQ(w->actMaxInf_[i], 0);
        }
    }
}

}  // namespace
}  // namespace tvo

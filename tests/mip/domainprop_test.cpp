// Domain propagation state: settings, set-up and the full computation of activities and dual
// sums, checked against a dense recount over the current local data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "domainprop_random.h"
#include "logic_testutil.h"
#include "memmanager/memalloc.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "support/testsupport.h"
#include "tools/helpernum.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

std::vector<int> Listed(const IntVector& v) {
    return std::vector<int>(v.items_, v.items_ + v.size_);
}

// One problem with its propagation object; loops over cases make one per case.
struct PropProblem : public LpTestProblem {
    // Builds the problem with the given column types (constraints stay continuous).
    void BuildTyped(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a,
                    const std::vector<char>& types) {
        Build(r, c, a);
        dense = a;
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
    }

    DomainPropagation& Make() {
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        return *prop;
    }

    DomainPropagation& MakeInit() {
        Make().Init(cons, vars);
        return *prop;
    }

    Dense dense;
    std::unique_ptr<DomainPropagation> prop;
};

bool HasLo(char k) {
    return k == TvoBndLo || k == TvoBndRa || k == TvoBndFx;
}
bool HasUp(char k) {
    return k == TvoBndUp || k == TvoBndRa || k == TvoBndFx;
}
bool IsInt(char t) {
    return t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt;
}

TEST(DomainPropTest, DefaultsStatisticsAndToleranceSnapshot) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({{TvoBndUp, 0, 4, 0}}, {{TvoBndRa, 0, 3, 1}}, {{1}}, {TvoVarTypeCont});
    q.TolPrim() = 1e-7;
    DomainPropagation& p = q.Make();
    q.TolPrim() = 1e-3;
    EXPECT_EQ(p.tolPrim_, 1e-7);
    EXPECT_EQ(p.tolFix_, 1e-7);
    EXPECT_EQ(p.GetWorkLimit(), INT64_MAX);
    EXPECT_TRUE(p.GetTightSlacks());
    EXPECT_TRUE(p.GetDualFromSingletons());
    EXPECT_TRUE(p.GetDualFromRC());
    EXPECT_FALSE(p.GetTightSlacksTested());
    EXPECT_FALSE(p.GetAcceptAnyTight());
    EXPECT_FALSE(p.GetDoCoverPropagation());
    Logics* store = reinterpret_cast<Logics*>(&p);
    Logics* got = store;
    p.GetLogics(got, true);
    EXPECT_EQ(got, nullptr);
    p.SetLogics(store, true);
    p.GetLogics(got, false);
    EXPECT_EQ(got, nullptr);
    p.GetLogics(got, true);
    EXPECT_EQ(got, store);
    EXPECT_EQ(p.cutOff_, DBL_MAX);
    p.objPropNeeded_ = false;
    p.SetCutOff(5);
    EXPECT_TRUE(p.objPropNeeded_);

    for (int item : {-1, 21}) {
        const auto bad = static_cast<DomainPropStatItemInt>(item);
        EXPECT_EQ(test::ExcCodeOf([&] { p.StatGetInt(bad); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { p.StatSetInt(bad, 3); }), TvoRetPosBug);
    }
    p.StatSetInt(DomainPropStatImpliedInteger, 7);
    EXPECT_EQ(p.StatGetInt(DomainPropStatImpliedInteger), 7);
    EXPECT_EQ(p.StatGetInt(DomainPropStatCalled), 0);
}

TEST(DomainPropTest, EmptySideTakesNothingFromThePoolsAndEverythingComesBack) {
    for (int side = 0; side < 2; ++side) {
        std::unique_ptr<PropProblem> qp(new PropProblem);
        PropProblem& q = *qp;
        const MemStats& stats = q.tools.GetMem()->GetMemAlloc().GetStats();
        if (side == 0)
            q.BuildTyped({}, {{TvoBndLo, 0, 0, 2}}, {}, {TvoVarTypeInt});
        else
            q.BuildTyped({{TvoBndUp, 0, 1, 0}}, {}, Dense(1), {});
        // A first object lets the pools take their blocks; a second must give back all it took.
        q.MakeInit();
        q.prop.reset();
        const int64_t poolBefore = stats.GetCurBytes(MemStatStaticMemoryPools);
        const int64_t treeBefore = stats.GetCurBytes(MemStatMipTreeWorkers);
        DomainPropagation& p = q.MakeInit();
        EXPECT_EQ(p.objMinFin_, 0);
        EXPECT_EQ(p.objMaxInf_, side == 0 ? 1 : 0);
        if (side == 1) {
            EXPECT_EQ(Listed(p.emptyRows_), std::vector<int>{0});
        }
        // The lists of the empty side hold no pooled storage at all.
        const IntVector& emptySide = side == 0 ? p.chgRows_ : p.chgCols_;
        EXPECT_EQ(emptySide.items_, nullptr);
        EXPECT_EQ(emptySide.mark_, nullptr);
        EXPECT_EQ((side == 0 ? p.savedConsTypes_.items_ : p.savedVarsTypes_.items_), nullptr);
        q.prop.reset();
        EXPECT_EQ(stats.GetCurBytes(MemStatStaticMemoryPools), poolBefore);
        EXPECT_EQ(stats.GetCurBytes(MemStatMipTreeWorkers), treeBefore);
    }
}

TEST(DomainPropTest, InitPartitionsAndListsFreeRowsAndFixedColumns) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    // Row 0 on fixed x0 only; row 1 free; row 2 on everything. x0 fixed at 3.
    q.BuildTyped({{TvoBndLo, 1, 0, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndRa, -5, 5, 0}},
                 {{TvoBndFx, 3, 3, 4}, {TvoBndLo, 0, 0, 0}, {TvoBndRa, 0, 2, 0}},
                 {{2, 0, 0}, {1, 1, 1}, {1, 1e-11, -1}}, {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    EXPECT_EQ(p.rowLen_[0], 0);
    EXPECT_EQ(p.rowLen_[1], 0);
    EXPECT_EQ(p.rowLen_[2], 2);
    EXPECT_EQ(Listed(p.emptyRows_), std::vector<int>{0});
    EXPECT_EQ(Listed(p.chgRows_), (std::vector<int>{0, 2}));
    EXPECT_EQ(p.colLen_[0], 0);
    EXPECT_EQ(Listed(p.chgCols_), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Listed(p.emptyCols_).empty());
    // Active entries first, in their order: row 2 holds x1, x2 ahead of the fixed x0.
    EXPECT_EQ(q.rows.GetVecIdx(2)[0], 1);
    EXPECT_EQ(q.rows.GetVecIdx(2)[1], 2);
    EXPECT_EQ(q.rows.GetVecIdx(2)[2], 0);
    // x1 (key Lo) with a = 1e-11 is ignored; x2 ranged with a = -1 gives -2; positive side only x0
    // which is fixed, so it keeps its starting value.
    EXPECT_EQ(p.rowPosRange_[2], -DBL_MAX);
    EXPECT_EQ(p.rowNegRange_[2], -2);
    EXPECT_EQ(p.rowPosRange_[1], DBL_MAX);  // x1 with key Lo and a = 1
    // The fixed column is taken out: fixed activity and offset only, free q.rows included.
    EXPECT_EQ(p.fixedAct_[0], 6);
    EXPECT_EQ(p.fixedAct_[1], 3);
    EXPECT_EQ(p.objConstFixed_, 12);

    p.work_ = 17;
    const std::vector<int> lens(p.rowLen_.begin(), p.rowLen_.end());
    p.Init(q.cons, q.vars);
    EXPECT_EQ(p.work_, 17);
    EXPECT_EQ(std::vector<int>(p.rowLen_.begin(), p.rowLen_.end()), lens);
    EXPECT_EQ(q.rows.GetVecIdx(2)[0], 1);
    EXPECT_EQ(q.rows.GetVecIdx(2)[2], 0);
    EXPECT_EQ(Listed(p.emptyRows_), std::vector<int>{0});

    q.cons.Delete(1);  // the local table now holds fewer rows than the object counts
    EXPECT_EQ(test::ExcCodeOf([&] { p.Init(q.cons, q.vars); }), TvoRetPosBug);
}

TEST(DomainPropTest, ObjectiveGcdImpliedIntegersDualCandidatesAndLocks) {
    // Objective gcd over integer columns 4, 6, 10 is 2; a continuous objective column makes it 0.
    for (bool withCont : {false, true}) {
        std::unique_ptr<PropProblem> qp(new PropProblem);
        PropProblem& q = *qp;
        std::vector<LpItem> c = {{TvoBndRa, 0, 5, 4}, {TvoBndRa, 0, 5, 6}, {TvoBndRa, 0, 5, 10}};
        std::vector<char> t(3, TvoVarTypeInt);
        if (withCont) {
            c.push_back({TvoBndRa, 0, 5, 1});
            t.push_back(TvoVarTypeCont);
        }
        q.BuildTyped({}, c, {}, t);
        EXPECT_EQ(q.MakeInit().objGcd_, withCont ? 0 : 2);
    }

    // 2x + 3y + z = 7: a candidate with z continuous, not with z integer.
    for (char zType : {TvoVarTypeCont, TvoVarTypeInt}) {
        std::unique_ptr<PropProblem> qp(new PropProblem);
        PropProblem& q = *qp;
        q.BuildTyped({{TvoBndFx, 7, 7, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}},
                     {{2, 3, 1}}, {TvoVarTypeInt, TvoVarTypeInt, zType});
        EXPECT_EQ(q.MakeInit().impliedIntRows_.IsInVec(0), zType == TvoVarTypeCont);
    }

    // x + y <= 10 (row 0) and a ranged row 1 on column 2 only: column 2 is no dual candidate.
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({{TvoBndUp, 0, 10, 0}, {TvoBndRa, 0, 1, 0}},
                 {{TvoBndRa, 0, 3, 0}, {TvoBndRa, 0, 3, 0}, {TvoBndRa, 0, 1, 0}}, {{1, 1, 0}, {0, 0, 1}},
                 std::vector<char>(3, TvoVarTypeCont));
    DomainPropagation& p = q.MakeInit();
    EXPECT_GE(p.dualActLoInf_[2], 1);
    EXPECT_GE(p.dualActUpInf_[2], 1);
    EXPECT_FALSE(p.dualChgCols_.IsInVec(2));
    EXPECT_TRUE(p.dualChgCols_.IsInVec(0));
    int up = -1, down = -1;
    p.CalcLocksVarsI(0, up, down);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(down, 0);
    p.GetVarsData().GetUpsRW()[1] = 8;
    p.CalcPrimalSums();
    p.CalcLocksVarsI(0, up, down);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 0);

    // A row dual bound derived from column 1 is ignored for column 1, used for column 0.
    p.dualLoSrc_[0] = p.numCons_ + 1;
    p.dualLo_[0] = -2;
    p.CalcDualI(0, false);
    p.CalcDualI(1, false);
    EXPECT_EQ(p.dualActLoInf_[0], 0);
    EXPECT_EQ(p.dualActLoFin_[0], -2);
    EXPECT_EQ(p.dualActLoInf_[1], 1);
    EXPECT_EQ(p.work_, 2);
}

// ---- Dense recount over the current local data ----

struct Recount {
    std::vector<int> rowLen, colLen, minInf, maxInf, nonUnit, nInt, nBin, nFrac, dMinInf, dMaxInf;
    std::vector<double> minFin, maxFin, fixed, gcd, dMin, dMax;
    std::vector<bool> implied, dualCand;
    double offset = 0, objMin = 0, objMax = 0, objGcd = 0;
    int objMinInf = 0, objMaxInf = 0, objInt = 0, objIntegral = 0;
};

Recount RecountOf(const Dense& a, const RowColData& cons, const RowColData& vars, double base) {
    const int m = cons.GetSize(), n = vars.GetSize();
    const char* rk = cons.GetKeys();
    const char* k = vars.GetKeys();
    const char* t = vars.GetTypes();
    const double* lo = vars.GetLos();
    const double* up = vars.GetUps();
    const double* c = vars.GetObj();
    Recount r;
    r.rowLen.assign(m, 0);
    r.minInf = r.maxInf = r.nonUnit = r.nInt = r.nBin = r.nFrac = r.rowLen;
    r.minFin.assign(m, 0);
    r.maxFin = r.fixed = r.gcd = r.minFin;
    r.implied.assign(m, false);
    r.colLen.assign(n, 0);
    r.dMinInf = r.dMaxInf = r.colLen;
    r.dMin.assign(n, 0);
    r.dMax = r.dMin;
    r.dualCand.assign(n, false);
    r.offset = base;
    auto side = [](double v, char key, double l, double u, double& mn, int& mi, double& mx, int& xi) {
        const bool pos = v > 0;
        if (pos ? HasLo(key) : HasUp(key))
            mn += v * (pos ? l : u);
        else
            ++mi;
        if (pos ? HasUp(key) : HasLo(key))
            mx += v * (pos ? u : l);
        else
            ++xi;
    };
    bool allIntegral = true;
    for (int j = 0; j < n; ++j) {
        if (k[j] == TvoBndFx) {
            r.offset += c[j] * lo[j];
            for (int i = 0; i < m; ++i) r.fixed[i] += a[i][j] * lo[j];
            continue;
        }
        if (c[j] != 0) {
            side(c[j], k[j], lo[j], up[j], r.objMin, r.objMinInf, r.objMax, r.objMaxInf);
            r.objInt += IsInt(t[j]);
            r.objIntegral += IsInt(t[j]) && IsIntegral(c[j], 1e-12);
            if (IsInt(t[j]) && IsIntegral(c[j], 1e-12))
                r.objGcd = r.objGcd == 0 ? std::fabs(c[j]) : Gcd(r.objGcd, c[j]);
            else
                allIntegral = false;
        }
        for (int i = 0; i < m; ++i) {
            const double v = a[i][j];
            if (v == 0 || rk[i] == TvoBndFr) continue;
            ++r.rowLen[i];
            ++r.colLen[j];
            const bool integral = IsIntegral(v, 1e-12);
            if (IsInt(t[j])) {
                ++r.nInt[i];
                if (integral) r.gcd[i] = r.gcd[i] == 0 ? std::fabs(v) : Gcd(r.gcd[i], v);
            }
            if (!integral) ++r.nFrac[i];
            r.nBin[i] += t[j] == TvoVarTypeBin;
            r.nonUnit[i] += std::fabs(v) != 1;
            side(v, k[j], lo[j], up[j], r.minFin[i], r.minInf[i], r.maxFin[i], r.maxInf[i]);
            // Row dual bounds straight from the row key: Lo gives a lower, Up an upper bound.
            const bool loOk = rk[i] == TvoBndLo, upOk = rk[i] == TvoBndUp;
            const bool minUsesLo = v > 0;
            if (minUsesLo ? loOk : upOk) {
            } else
                ++r.dMinInf[j];
            if (minUsesLo ? upOk : loOk) {
            } else
                ++r.dMaxInf[j];
        }
        r.dualCand[j] = r.dMinInf[j] == 0 || r.dMaxInf[j] == 0;
    }
    if (!allIntegral) r.objGcd = 0;
    for (int i = 0; i < m; ++i) {
        const int len = r.rowLen[i];
        r.implied[i] =
            rk[i] == TvoBndFx && len >= 2 && len == r.nInt[i] + 1 && r.nFrac[i] <= (len == 2 ? 2 : 1);
    }
    return r;
}

template <class V>
std::vector<double> AsDouble(const V& v) {
    return std::vector<double>(v.begin(), v.end());
}

// With sums false only what depends on the active entries is compared (lengths, partitions, counts,
// lists, fixed activities); a stale gcd (-1) is not compared.
void ExpectMatches(const DomainPropagation& p, const Recount& r, const Dense& a, const Matrix& rows,
                   const Matrix& cols, bool sums = true) {
    const int m = p.numCons_, n = p.numVars_;
    const char* rk = p.cons_.GetKeys();
    const char* k = p.vars_.GetKeys();
    for (int i = 0; i < m; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.rowLen_[i], r.rowLen[i]);
        EXPECT_EQ(p.fixedAct_[i], r.fixed[i]);
        if (rk[i] != TvoBndFr) {
            for (int q = 0; q < rows.GetVecLen(i); ++q)
                EXPECT_EQ(q < p.rowLen_[i], k[rows.GetVecIdx(i)[q]] != TvoBndFx) << q;
        }
        if (sums) {
            EXPECT_EQ(p.minActFin_[i], r.minFin[i]);
            EXPECT_EQ(p.maxActFin_[i], r.maxFin[i]);
            EXPECT_EQ(p.minActInf_[i], r.minInf[i]);
            EXPECT_EQ(p.maxActInf_[i], r.maxInf[i]);
        }
        EXPECT_EQ(p.nonUnitCnt_[i], r.nonUnit[i]);
        EXPECT_EQ(p.intCnt_[i], r.nInt[i]);
        EXPECT_EQ(p.binCnt_[i], r.nBin[i]);
        EXPECT_EQ(p.nonIntCoefCnt_[i], r.nFrac[i]);
        if (p.rowGcd_[i] != -1) {
            EXPECT_EQ(p.rowGcd_[i], r.gcd[i]);
        }
        EXPECT_EQ(p.impliedIntRows_.IsInVec(i), r.implied[i]);
        const bool listed = rk[i] != TvoBndFr;
        EXPECT_EQ(p.singletonRows_.IsInVec(i), listed && r.rowLen[i] == 1);
        EXPECT_EQ(p.emptyRows_.IsInVec(i), listed && r.rowLen[i] == 0);
        const int want = rk[i] == TvoBndLo ? i : rk[i] == TvoBndFr ? i : -1;
        if (sums) {
            EXPECT_EQ(p.dualLoSrc_[i], want);
        }
    }
    for (int j = 0; j < n; ++j) {
        SCOPED_TRACE(m + j);
        EXPECT_EQ(p.colLen_[j], r.colLen[j]);
        if (k[j] != TvoBndFx) {
            for (int q = 0; q < cols.GetVecLen(j); ++q)
                EXPECT_EQ(q < p.colLen_[j], rk[cols.GetVecIdx(j)[q]] != TvoBndFr) << q;
            if (sums) {
                EXPECT_EQ(p.dualActLoInf_[j], r.dMinInf[j]);
                EXPECT_EQ(p.dualActUpInf_[j], r.dMaxInf[j]);
                EXPECT_EQ(p.dualActLoFin_[j], 0);  // every row objective entry is 0 here
                EXPECT_EQ(p.dualChgCols_.IsInVec(j), r.dualCand[j]);
            }
        } else {
            EXPECT_FALSE(p.dualChgCols_.IsInVec(j));
        }
        const bool listed = k[j] != TvoBndFx;
        EXPECT_EQ(p.singletonCols_.IsInVec(j), listed && r.colLen[j] == 1);
        EXPECT_EQ(p.emptyCols_.IsInVec(j), listed && r.colLen[j] == 0);
        if (sums) {
            EXPECT_EQ(p.objSupport_.IsInVec(j), listed && p.vars_.GetObj()[j] != 0);
        }
    }
    // Once built, every stored entry knows where its partner sits in the other matrix.
    if (!p.crossPosRow_.empty()) {
        for (int i = 0; i < m; ++i) {
            for (int q = 0; q < rows.GetVecLen(i); ++q) {
                const int j = rows.GetVecIdx(i)[q];
                const int x = p.crossPosRow_[rows.GetVecStart(i) + q];
                ASSERT_TRUE(x >= 0 && x < cols.GetVecLen(j)) << i << " " << q;
                EXPECT_EQ(cols.GetVecIdx(j)[x], i) << i << " " << q;
                EXPECT_EQ(p.crossPosCol_[cols.GetVecStart(j) + x], q) << i << " " << q;
            }
        }
    }
    if (!sums) return;
    EXPECT_EQ(p.objConstFixed_, r.offset);
    EXPECT_EQ(p.objMinFin_, r.objMin);
    EXPECT_EQ(p.objMaxFin_, r.objMax);
    EXPECT_EQ(p.objMinInf_, r.objMinInf);
    EXPECT_EQ(p.objMaxInf_, r.objMaxInf);
    // Updates only ever clear the objective gcd (0: none found, its users search again).
    EXPECT_EQ(p.numIntObj_, r.objInt);
    EXPECT_EQ(p.numIntegralObj_, r.objIntegral);
    // A gcd counts only while every support column is integer with an integral coefficient.
    if (p.objGcd_ != 0 && p.numIntegralObj_ == p.objSupport_.size_) {
        EXPECT_EQ(p.objGcd_, r.objGcd);
    }
    (void)a;
}

TEST(DomainPropTest, RandomInstancesMatchADenseRecount) {
    const double coefs[] = {0.5, 1, 2, 3, -0.5, -1, -2, -3};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::unique_ptr<PropProblem> qp(new PropProblem);
        PropProblem& q = *qp;
        std::mt19937 rng(seed);
        auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
        const int mm = 1 + pick(6), nn = 1 + pick(7);
        auto item = [&](bool col) {
            const TvoBoundKey key = static_cast<TvoBoundKey>(pick(5));
            const double l = pick(5) - 2;
            const double u = key == TvoBndFx ? l : l + 1 + pick(4);
            const double c = col && pick(3) != 0 ? coefs[pick(8)] * (pick(2) + 1) : 0.0;
            return LpItem{key, l, u, c};
        };
        std::vector<LpItem> r, c;
        for (int i = 0; i < mm; ++i) r.push_back(item(false));
        for (int j = 0; j < nn; ++j) c.push_back(item(true));
        Dense a(mm, std::vector<double>(nn, 0.0));
        for (auto& row : a)
            for (double& v : row)
                if (pick(2) == 0) v = coefs[pick(8)];
        std::vector<char> types;
        for (int j = 0; j < nn; ++j) {
            const char t = static_cast<char>(
                std::vector<int>{TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeSemiInt}[pick(4)]);
            types.push_back(t);
        }
        q.BuildTyped(r, c, a, types);
        q.objConst = 1.5;
        DomainPropagation& p = q.MakeInit();
        ExpectMatches(p, RecountOf(a, q.cons, q.vars, q.objConst), a, q.rows, q.cols);
        int ints = 0, bins = 0;
        for (char t : types) {
            ints += IsInt(t);
            bins += t == TvoVarTypeBin;
        }
        EXPECT_EQ(p.GetNumInt(), ints);
        EXPECT_EQ(p.GetNumBin(), bins);
        // Recomputing one row from its full stored row gives the same figures.
        for (int i = 0; i < mm; ++i)
            if (q.cons.GetKeys()[i] != TvoBndFr) p.CalcPrimalI(i);
        ExpectMatches(p, RecountOf(a, q.cons, q.vars, q.objConst), a, q.rows, q.cols);
    }
}

// A propagation object reset after a run on other data holds what a fresh object on the new
// data holds: settings and statistics at their defaults, sums matching a recount, and the same
// propagation outcome.
TEST(DomainPropTest, ResetAfterARunMatchesAFreshObject) {
    const std::vector<LpItem> r = {{TvoBndUp, 0, 7, 0}, {TvoBndRa, -4, 6, 0}, {TvoBndLo, 1, 0, 0}};
    const Dense a = {{2, 1, 0, 3}, {1, -1, 2, 0}, {0, 1, 1, 1}};
    const std::vector<char> types = {TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeCont, TvoVarTypeInt};
    const std::vector<LpItem> before = {
        {TvoBndRa, 0, 5, 1}, {TvoBndRa, 0, 1, -2}, {TvoBndLo, 0, 0, 1}, {TvoBndRa, 0, 4, 0}};
    const std::vector<LpItem> after = {
        {TvoBndRa, 1, 3, 1}, {TvoBndFx, 1, 1, -2}, {TvoBndRa, 0, 9, 1}, {TvoBndRa, 0, 2, 0}};
    auto run = [](DomainPropagation& p, std::vector<int>& counts) {
        counts.assign(4, 0);
        return p.DoDomainPropagation(counts[0], counts[1], counts[2], counts[3]);
    };

    std::unique_ptr<PropProblem> freshp(new PropProblem);
    PropProblem& fresh = *freshp;
    fresh.BuildTyped(r, after, a, types);
    DomainPropagation& f = fresh.MakeInit();
    std::vector<int> freshCounts;
    const DomainPropRet freshResult = run(f, freshCounts);

    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped(r, before, a, types);
    DomainPropagation& p = q.MakeInit();
    p.SetDualFromRC(false);
    p.SetCutOff(3);
    p.SetWorkLimit(1000);
    std::vector<int> counts;
    run(p, counts);
    for (int j = 0; j < q.n; ++j) {
        q.vars.SetKeyI(j, static_cast<char>(after[j].key));
        q.vars.SetLoI(j, after[j].lo);
        q.vars.SetUpI(j, after[j].up);
    }
    ASSERT_TRUE(p.Reset(q.m, q.n, &q.cons, &q.vars, q.objConst, &q.cols, &q.rows, &q.dbParams));
    EXPECT_EQ(p.GetWorkLimit(), INT64_MAX);
    EXPECT_TRUE(p.GetDualFromRC());
    EXPECT_EQ(p.cutOff_, DBL_MAX);
    EXPECT_EQ(p.StatGetInt(DomainPropStatCalled), 0);
    EXPECT_EQ(p.chgCons_.size_ + p.chgVars_.size_ + p.chgRows_.size_ + p.chgCols_.size_, 0);
    p.Init(q.cons, q.vars);
    ExpectMatches(p, RecountOf(a, q.cons, q.vars, q.objConst), a, q.rows, q.cols);
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);

    EXPECT_EQ(run(p, counts), freshResult);
    EXPECT_EQ(counts, freshCounts);
    for (int j = 0; j < q.n; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(p.vars_.GetKeys()[j], f.vars_.GetKeys()[j]);
        EXPECT_DOUBLE_EQ(p.vars_.GetLos()[j], f.vars_.GetLos()[j]);
        EXPECT_DOUBLE_EQ(p.vars_.GetUps()[j], f.vars_.GetUps()[j]);
    }
    for (int s = 0; s < DomainPropagation::kStatCount; ++s)
        EXPECT_EQ(p.StatGetInt(DomainPropStatItemInt(s)), f.StatGetInt(DomainPropStatItemInt(s))) << s;
}

// Column dual sums kept incrementally equal a recomputation from the current row dual bounds.
void ExpectDualSumsFresh(DomainPropagation& p) {
    const long long work = p.work_;
    std::vector<double> mn(p.dualActLoFin_.begin(), p.dualActLoFin_.end()),
        mx(p.dualActUpFin_.begin(), p.dualActUpFin_.end());
    std::vector<int> mi(p.dualActLoInf_.begin(), p.dualActLoInf_.end()),
        xi(p.dualActUpInf_.begin(), p.dualActUpInf_.end());
    std::vector<bool> cand;
    for (int j = 0; j < p.numVars_; ++j) cand.push_back(p.dualChgCols_.IsInVec(j));
    for (int j = 0; j < p.numVars_; ++j) {
        if (p.vars_.GetKeys()[j] == TvoBndFx) continue;
        SCOPED_TRACE(j);
        p.CalcDualI(j, false);
        EXPECT_NEAR(p.dualActLoFin_[j], mn[j], 1e-9);
        EXPECT_NEAR(p.dualActUpFin_[j], mx[j], 1e-9);
        EXPECT_EQ(p.dualActLoInf_[j], mi[j]);
        EXPECT_EQ(p.dualActUpInf_[j], xi[j]);
        EXPECT_EQ(p.dualChgCols_.IsInVec(j), cand[j]);
    }
    p.work_ = work;
}

TEST(DomainPropTest, RowDualUpdatesMatchARecomputation) {
    const double coefs[] = {0.5, 1, 2, 3, -0.5, -1, -2, -3};
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::unique_ptr<PropProblem> qp(new PropProblem);
        PropProblem& q = *qp;
        std::mt19937 rng(seed);
        auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
        const int mm = 1 + pick(5), nn = 1 + pick(6);
        std::vector<LpItem> r, c;
        for (int i = 0; i < mm; ++i) r.push_back({static_cast<TvoBoundKey>(pick(5)), -1, 1, 0});
        for (int j = 0; j < nn; ++j) {
            const TvoBoundKey k = pick(4) == 0 ? TvoBndFx : TvoBndRa;
            c.push_back({k, 0, k == TvoBndFx ? 0.0 : 2.0, 1});
        }
        Dense a(mm, std::vector<double>(nn, 0.0));
        for (auto& row : a)
            for (double& v : row)
                if (pick(2) == 0) v = coefs[pick(8)];
        q.BuildTyped(r, c, a, std::vector<char>(nn, TvoVarTypeCont));
        DomainPropagation& p = q.MakeInit();
        for (int step = 0; step < 25; ++step) {
            // A free row's update reaches columns whose own sums leave it out (it has no active
            // entries), so the recount covers rows with bounds only; the edge test covers free rows.
            const int i = pick(mm);
            if (q.cons.GetKeys()[i] == TvoBndFr) continue;
            const bool lower = pick(2) == 0;
            const int choice = pick(3);
            const int src = choice == 0 ? -1 : choice == 1 ? i : mm + pick(nn);
            const double v = pick(7) - 3;
            int& srcRef = lower ? p.dualLoSrc_[i] : p.dualUpSrc_[i];
            double& valRef = lower ? p.dualLo_[i] : p.dualUp_[i];
            if (lower)
                p.UpdateDualBoundsLo(i, valRef, v, srcRef, src);
            else
                p.UpdateDualBoundsUp(i, valRef, v, srcRef, src);
            srcRef = src;
            valRef = v;
            ExpectDualSumsFresh(p);
        }
    }
}

TEST(DomainPropTest, RowDualUpdateEdges) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    // Row 0 (Lo) on x0, x1; row 1 free on x0, x1.
    q.BuildTyped({{TvoBndLo, 0, 0, 0}, {TvoBndFr, 0, 0, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                 {{1, 2}, {1, 1}}, {TvoVarTypeCont, TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    p.chgCons_.Clear();
    p.UpdateDualBoundsLo(0, 0, 0, 0, 0);
    EXPECT_TRUE(Listed(p.chgCons_).empty());
    EXPECT_EQ(p.work_, 0);

    // A bound derived from column 1 moves for column 0 only.
    const double min1 = p.dualActLoFin_[1];
    const int inf1 = p.dualActLoInf_[1];
    p.UpdateDualBoundsLo(0, 0, 0, 0, 2 + 1);
    p.dualLoSrc_[0] = 3;
    p.UpdateDualBoundsLo(0, 0, 5, 3, 3);
    EXPECT_EQ(p.dualActLoFin_[1], min1);
    EXPECT_EQ(p.dualActLoInf_[1], inf1 + 1);
    const double min0 = p.dualActLoFin_[0];
    p.UpdateDualBoundsLo(0, 5, 7, 3, 3);
    EXPECT_EQ(p.dualActLoFin_[0], min0 + 2);
    EXPECT_EQ(p.dualActLoInf_[1], inf1 + 1);
    EXPECT_EQ(Listed(p.chgCons_), std::vector<int>{0});

    // A free row has no active entries but is walked over everything it stores.
    p.work_ = 0;
    p.UpdateDualBoundsUp(1, 0, 1, 1, 1);
    EXPECT_EQ(p.work_, 2);

    // The reset reads the attached keys, not the local ones.
    q.cons.GetKeysRW()[0] = TvoBndLo;
    p.GetConsData().GetKeysRW()[0] = TvoBndFx;
    p.ResetRowDualSource(0);
    EXPECT_EQ(p.dualLoSrc_[0], 0);
    EXPECT_EQ(p.dualUpSrc_[0], -1);
    for (TvoBoundKey k : {TvoBndRa, TvoBndFx, TvoBndFr}) {
        q.cons.GetKeysRW()[1] = k;
        p.ResetRowDualSource(1);
        const int want = k == TvoBndFr ? 1 : -1;
        EXPECT_EQ(p.dualLoSrc_[1], want);
        EXPECT_EQ(p.dualUpSrc_[1], want);
        EXPECT_EQ(p.dualLo_[1], 0);
        EXPECT_EQ(p.dualUp_[1], 0);
    }
}

TEST(DomainPropTest, FreeingAndFixingKeepTheActivePartsExact) {
    const double coefs[] = {0.5, 1, 2, 3, -0.5, -1, -2, -3};
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::unique_ptr<PropProblem> qp(new PropProblem);
        PropProblem& q = *qp;
        std::mt19937 rng(seed);
        auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
        const int mm = 1 + pick(5), nn = 1 + pick(6);
        std::vector<LpItem> r, c;
        for (int i = 0; i < mm; ++i)
            r.push_back({pick(3) == 0 ? TvoBndFx : TvoBndRa, -1, pick(3) == 0 ? -1.0 : 1.0, 0});
        for (int j = 0; j < nn; ++j) {
            const double l = pick(5) - 2;
            c.push_back({pick(4) == 0 ? TvoBndFx : TvoBndRa, l, l + 2, 0});
            if (c.back().key == TvoBndFx) c.back().up = l;
        }
        for (LpItem& it : r)
            if (it.key == TvoBndFx) it.up = it.lo;
        Dense a(mm, std::vector<double>(nn, 0.0));
        for (auto& row : a)
            for (double& v : row)
                if (pick(2) == 0) v = coefs[pick(8)];
        std::vector<char> types;
        for (int j = 0; j < nn; ++j)
            types.push_back(
                static_cast<char>(std::vector<int>{TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeBin}[pick(3)]));
        q.BuildTyped(r, c, a, types);
        DomainPropagation& p = q.MakeInit();
        if (q.rows.GetStoredNz() > 0) {
            ASSERT_FALSE(p.crossPosRow_.empty());
        }
        char* rk = p.GetConsData().GetKeysRW();
        char* k = p.GetVarsData().GetKeysRW();
        double* lo = p.GetVarsData().GetLosRW();
        double* up = p.GetVarsData().GetUpsRW();
        for (int step = 0; step < 30; ++step) {
            // The work each call adds, from the lengths before it (the costs the calls are meant
            // to have: every length walked counts once).
            long long want = 0;
            p.work_ = 0;
            if (pick(2) == 0) {
                const int i = pick(mm);
                const int full = q.rows.GetVecLen(i);
                const int* idx = q.rows.GetVecIdx(i);
                if (rk[i] == TvoBndFr) {
                    want += full;
                    for (int t = 0; t < full; ++t) {
                        const int c = idx[t];
                        if (k[c] == TvoBndFx) continue;
                        want += 1 + q.cols.GetVecLen(c) - p.colLen_[c];
                    }
                    p.UnFreeConsInMatrix(i);
                    EXPECT_EQ(p.work_, want) << "unfree " << i;
                    rk[i] = TvoBndFx;
                    p.CalcPrimalI(i);
                } else {
                    want += p.rowLen_[i];
                    for (int t = 0; t < p.rowLen_[i]; ++t) want += p.colLen_[idx[t]];
                    p.FreeConsInMatrix(i);
                    EXPECT_EQ(p.work_, want) << "free " << i;
                    rk[i] = TvoBndFr;
                }
            } else {
                const int j = pick(nn);
                const int full = q.cols.GetVecLen(j);
                const int* idx = q.cols.GetVecIdx(j);
                want += full;
                if (k[j] == TvoBndFx) {
                    for (int t = 0; t < full; ++t) want += rk[idx[t]] != TvoBndFr;
                    p.UnFixVarsInMatrix(j, lo[j]);
                    EXPECT_EQ(p.work_, want) << "unfix " << j;
                    k[j] = TvoBndRa;
                    up[j] = lo[j] + 2;
                } else {
                    for (int t = 0; t < p.colLen_[j]; ++t) want += p.rowLen_[idx[t]];
                    p.FixVarsInMatrix(j, lo[j]);
                    EXPECT_EQ(p.work_, want) << "fix " << j;
                    k[j] = TvoBndFx;
                    up[j] = lo[j];
                }
            }
            ExpectMatches(p, RecountOf(a, p.cons_, p.vars_, 0), a, q.rows, q.cols, false);
            if (HasFailure()) return;
        }
    }
}

TEST(DomainPropTest, FreeingAndFixingEdges) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    // Column 0 in rows 0, 1, 2; row 3 is 2x + 3y + 0.5z = 1 on columns 1, 2, 3.
    q.BuildTyped({{TvoBndUp, 0, 9, 0}, {TvoBndUp, 0, 9, 0}, {TvoBndUp, 0, 9, 0}, {TvoBndFx, 1, 1, 0}},
                 {{TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}},
                 {{1, 0, 0, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {0, 2, 3, 0.5}},
                 {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    char* rk = p.GetConsData().GetKeysRW();
    auto colOrder = [&] { return std::vector<int>(q.cols.GetVecIdx(0), q.cols.GetVecIdx(0) + 3); };
    p.FreeConsInMatrix(1);
    rk[1] = TvoBndFr;
    EXPECT_EQ(p.colLen_[0], 2);
    EXPECT_EQ(colOrder(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(test::ExcCodeOf([&] { p.FreeConsInMatrix(1); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { p.FreeConsInMatrix(4); }), TvoRetPosBug);
    // Fixing at 3 with entry 2 in the free row adds 6 to its fixed activity only.
    p.FixVarsInMatrix(0, 3);
    EXPECT_EQ(p.fixedAct_[1], 6);
    EXPECT_EQ(p.rowLen_[1], 0);
    p.UnFixVarsInMatrix(0, 3);
    EXPECT_EQ(p.fixedAct_[1], 0);
    p.UnFreeConsInMatrix(1);
    rk[1] = TvoBndUp;
    p.CalcPrimalI(1);
    EXPECT_EQ(p.colLen_[0], 3);
    EXPECT_EQ(colOrder(), (std::vector<int>{0, 2, 1}));

    EXPECT_TRUE(p.impliedIntRows_.IsInVec(3));
    p.FixVarsInMatrix(1, 0);
    p.GetVarsData().GetKeysRW()[1] = TvoBndFx;
    EXPECT_TRUE(p.impliedIntRows_.IsInVec(3));
    EXPECT_EQ(p.rowGcd_[3], -1);
    p.FixVarsInMatrix(2, 0);
    p.GetVarsData().GetKeysRW()[2] = TvoBndFx;
    EXPECT_FALSE(p.impliedIntRows_.IsInVec(3));
    EXPECT_TRUE(p.singletonRows_.IsInVec(3));
    // Fixing a column that is already out of its rows finds no entry to move.
    EXPECT_EQ(test::ExcCodeOf([&] { p.FixVarsInMatrix(2, 0); }), TvoRetPosBug);
}

TEST(DomainPropTest, UnfixingPutsEntriesBackInPlace) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({{TvoBndUp, 0, 9, 0}, {TvoBndUp, 0, 9, 0}, {TvoBndUp, 0, 9, 0}},
                 {{TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}},
                 {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    char* rk = p.GetConsData().GetKeysRW();
    char* k = p.GetVarsData().GetKeysRW();
    auto order = [](const Matrix& m, int v) {
        return std::vector<int>(m.GetVecIdx(v), m.GetVecIdx(v) + m.GetVecLen(v));
    };
    // Column 1 leaves every row after column 0, so column 0 sits last in each row's inactive part;
    // row 0 is freed while column 0 is out, so its entry stays first in column 0.
    p.FixVarsInMatrix(0, 1);
    k[0] = TvoBndFx;
    p.FixVarsInMatrix(1, 0);
    k[1] = TvoBndFx;
    p.FreeConsInMatrix(0);
    rk[0] = TvoBndFr;
    p.UnFixVarsInMatrix(0, 1);
    k[0] = TvoBndRa;
    EXPECT_EQ(order(q.cols, 0), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(p.colLen_[0], 2);
    for (int i : {1, 2}) {
        EXPECT_EQ(order(q.rows, i), (std::vector<int>{2, 0, 1})) << i;
        EXPECT_EQ(p.rowLen_[i], 2) << i;
    }
    EXPECT_EQ(order(q.rows, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(p.rowLen_[0], 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.fixedAct_[i], 0) << i;
    // The links follow the moves: fixing column 0 again finds its entries in both active rows.
    p.FixVarsInMatrix(0, 1);
    EXPECT_EQ(p.rowLen_[1], 1);
    EXPECT_EQ(p.rowLen_[2], 1);
}

// Work of a column bound update to nw, from the lengths before it: each side that changes walks
// the column (the full column while it is fixed), a refix walks the full column once more, fixing
// walks the full column and the active rows, unfixing the full and the new active column twice
// (restoring the entries, then its dual sums).
long long ColumnUpdateWork(const DomainPropagation& p, const Matrix& cols, int j, const LpItem& nw) {
    const char key = p.vars_.GetKeys()[j];
    const double lo = p.vars_.GetLos()[j], up = p.vars_.GetUps()[j];
    const int full = cols.GetVecLen(j);
    const int* idx = cols.GetVecIdx(j);
    const int walked = key == TvoBndFx ? full : p.colLen_[j];
    long long want = 0;
    if (key != nw.key || lo != nw.lo) want += walked;
    if (key != nw.key || up != nw.up) want += walked;
    if (key == TvoBndFx && nw.key == TvoBndFx) {
        if (lo != nw.lo) want += full;
    } else if (key == TvoBndFx) {
        int active = 0;
        for (int t = 0; t < full; ++t) active += p.cons_.GetKeys()[idx[t]] != TvoBndFr;
        want += full + 2 * active;
    } else if (nw.key == TvoBndFx) {
        want += full;
        for (int t = 0; t < p.colLen_[j]; ++t) want += p.rowLen_[idx[t]];
    }
    return want;
}

TEST(DomainPropTest, RandomUpdatesMatchADenseRecountAndRevert) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::unique_ptr<PropProblem> qp(new PropProblem);
        PropProblem& q = *qp;
        RandomPropMip g(seed);
        auto pick = [&](int k) { return g.Pick(k); };
        auto item = [&](bool col) { return g.Item(col); };
        const int mm = g.m, nn = g.n;
        const Dense& a = g.a;
        q.BuildTyped(g.rows, g.cols, a, g.types);
        q.objConst = 0.5;
        DomainPropagation& p = q.MakeInit();
        for (int step = 0; step < 40; ++step) {
            const int what = pick(5);
            p.work_ = 0;
            if (what == 0) {
                const int j = pick(nn);
                const char t = g.Type();
                const long long want = t == p.vars_.GetTypes()[j] ? 0 : p.colLen_[j];
                p.UpdatePrimalTypes(mm + j, p.vars_.GetTypes()[j], t, true);
                EXPECT_EQ(p.work_, want) << "type of " << j;
            } else {
                const bool row = what == 1 && mm > 0;
                const int k = row ? pick(mm) : pick(nn);
                const RowColData& d = row ? p.cons_ : p.vars_;
                LpItem nw = item(false);
                const long long want = row ? -1 : ColumnUpdateWork(p, q.cols, k, nw);
                // A bounded row changing to or from an equality is not re-tested for the implied
                // integer candidates (the implied-integer step reads the key itself): keep
                // equalities equalities here.
                if (row && (d.GetKeys()[k] == TvoBndFx) != (nw.key == TvoBndFx)) {
                    nw.key = d.GetKeys()[k] == TvoBndFx ? TvoBndFx : TvoBndRa;
                    nw.up = nw.key == TvoBndFx ? nw.lo : nw.lo + 1;
                }
                p.UpdatePrimalBounds(row ? k : mm + k, d.GetKeys()[k], d.GetLos()[k], d.GetUps()[k], nw.key,
                                     nw.lo, nw.up, true, true);
                EXPECT_TRUE(row ? p.chgCons_.IsInVec(k) : p.chgVars_.IsInVec(k));
                if (!row) {
                    EXPECT_EQ(p.work_, want) << "bounds of " << k;
                }
            }
            ExpectMatches(p, RecountOf(a, p.cons_, p.vars_, q.objConst), a, q.rows, q.cols, true);
            if (::testing::Test::HasFailure()) return;
        }
        // Undo: the attached data comes back; with dual updates the column dual sums follow too.
        const bool withDual = seed % 2 == 0;
        p.RevertActivity(withDual);
        for (int j = 0; j < nn; ++j) EXPECT_EQ(p.vars_.GetTypes()[j], q.vars.GetTypes()[j]) << j;
        const Recount back = RecountOf(a, q.cons, q.vars, q.objConst);
        if (withDual) {
            ExpectMatches(p, back, a, q.rows, q.cols, true);
        } else {
            ExpectMatches(p, back, a, q.rows, q.cols, false);
            for (int i = 0; i < mm; ++i) {
                EXPECT_EQ(p.minActFin_[i], back.minFin[i]);
                EXPECT_EQ(p.maxActFin_[i], back.maxFin[i]);
                EXPECT_EQ(p.minActInf_[i], back.minInf[i]);
                EXPECT_EQ(p.maxActInf_[i], back.maxInf[i]);
            }
            EXPECT_EQ(p.objMinFin_, back.objMin);
            EXPECT_EQ(p.objMaxInf_, back.objMaxInf);
            EXPECT_EQ(p.objConstFixed_, back.offset);
        }
    }
}

// A moved column bound lists the column for the next pass, recorded or not, in the order of the
// moves; only a recorded move lists it among the changed variables.
TEST(DomainPropTest, MovedColumnBoundsAreListedInTheirOrder) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({{TvoBndUp, 0, 100, 0}}, {{TvoBndRa, 0, 5, 1}, {TvoBndRa, 0, 1, 0}, {TvoBndLo, 0, 0, 0}},
                 {{2, 1, 1}}, {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeCont});
    for (const bool record : {true, false}) {
        DomainPropagation& p = q.MakeInit();
        const int m = 1;
        p.chgCols_.Clear();
        p.chgVars_.Clear();
        p.UpdatePrimalBounds(m + 2, TvoBndLo, 0, 0, TvoBndLo, 1, 0, record, true);
        p.UpdatePrimalBounds(m + 0, TvoBndRa, 0, 5, TvoBndRa, 0, 4, record, true);
        EXPECT_EQ(Listed(p.chgCols_), (std::vector<int>{2, 0})) << record;
        EXPECT_EQ(Listed(p.chgVars_), record ? (std::vector<int>{2, 0}) : std::vector<int>{}) << record;
    }
}

// Each index of the list sits where its mark says, as the list's removals and tests assume.
void ExpectMarksMatchPositions(const IntVector& v) {
    for (int p = 0; p < v.size_; ++p) EXPECT_EQ(v.InVec(v.items_[p]), p) << "entry " << p;
}

// A moved column bound lists the column's non-free rows for the next row pass: a row listed
// before keeps its place, the others follow once each, and every listed row carries the mark of
// its position, so the list can be searched, shrunk, emptied and refilled afterwards.
TEST(DomainPropTest, MovedColumnBoundsListTheirRowsOnce) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    // x0 in rows 0-3, x1 in rows 1, 2 and 4; row 1 is free.
    q.BuildTyped({{TvoBndUp, 0, 10, 0},
                  {TvoBndFr, 0, 0, 0},
                  {TvoBndUp, 0, 10, 0},
                  {TvoBndLo, 0, 0, 0},
                  {TvoBndLo, 0, 0, 0}},
                 {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 3, 0}}, {{1, 0}, {1, 1}, {1, 2}, {3, 0}, {0, 1}},
                 {TvoVarTypeCont, TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    const int m = 5;
    IntVector& rows = p.chgRows_;
    rows.Clear();
    rows.AddIdx(2);

    p.UpdatePrimalBounds(m + 0, TvoBndRa, 0, 5, TvoBndRa, 0, 4, true, true);
    ASSERT_EQ(rows.size_, 3);
    EXPECT_EQ(rows.items_[0], 2);
    std::vector<int> added = Listed(rows);
    std::sort(added.begin() + 1, added.end());
    EXPECT_EQ(added, (std::vector<int>{2, 0, 3}));
    ExpectMarksMatchPositions(rows);

    // Rows 1 (free) and 2 (listed) stay as they are; row 4 joins.
    p.UpdatePrimalBounds(m + 1, TvoBndRa, 0, 3, TvoBndRa, 1, 3, true, true);
    ASSERT_EQ(rows.size_, 4);
    EXPECT_EQ(rows.items_[3], 4);
    EXPECT_FALSE(rows.IsInVec(1));
    ExpectMarksMatchPositions(rows);

    // A removal moves the last entry into the gap; an emptied list takes the rows afresh.
    rows.RemoveIdx(0);
    EXPECT_FALSE(rows.IsInVec(0));
    ExpectMarksMatchPositions(rows);
    rows.Clear();
    p.UpdatePrimalBounds(m + 0, TvoBndRa, 0, 4, TvoBndRa, 1, 4, true, true);
    std::vector<int> again = Listed(rows);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (std::vector<int>{0, 2, 3}));
    ExpectMarksMatchPositions(rows);
    EXPECT_FALSE(rows.IsInVec(4));

    // The sums moved with the bounds: row 3 (3 x0) from x0's lower bound 1, row 0 from its upper 4.
    EXPECT_EQ(p.minActFin_[3], 3);
    EXPECT_EQ(p.maxActFin_[0], 4);
}

TEST(DomainPropTest, UpdateEdges) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    // Row 0: 2x0 + 1x1 <= 100; row 1 free with 2x0. x0 Up 5 with objective 4.
    q.BuildTyped({{TvoBndUp, 0, 100, 0}, {TvoBndFr, 0, 0, 0}}, {{TvoBndUp, 0, 5, 4}, {TvoBndRa, 0, 1, 0}},
                 {{2, 1}, {2, 0}}, {TvoVarTypeCont, TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    const int m = 2;
    EXPECT_EQ(p.minActInf_[0], 1);
    p.UpdatePrimalBounds(m + 0, TvoBndUp, 0, 5, TvoBndRa, 1, 5, true, true);
    EXPECT_EQ(p.minActInf_[0], 0);
    EXPECT_EQ(p.minActFin_[0], 2);
    EXPECT_EQ(p.maxActFin_[0], 11);

    p.chgCols_.Clear();
    p.UpdatePrimalBounds(m + 0, TvoBndRa, 1, 5, TvoBndFx, 3, 3, true, true);
    EXPECT_EQ(p.fixedAct_[0], 6);
    EXPECT_EQ(p.fixedAct_[1], 6);
    EXPECT_EQ(p.objConstFixed_, 12);
    EXPECT_EQ(p.colLen_[0], 0);
    EXPECT_FALSE(p.chgCols_.IsInVec(0));
    EXPECT_EQ(p.minActFin_[0], 0);
    EXPECT_EQ(p.maxActFin_[0], 1);
    p.work_ = 0;
    p.UpdatePrimalBounds(m + 0, TvoBndFx, 3, 3, TvoBndFx, 4, 4, true, true);
    EXPECT_EQ(p.fixedAct_[1], 8);
    EXPECT_EQ(p.objConstFixed_, 16);
    EXPECT_EQ(p.maxActFin_[0], 1);
    EXPECT_EQ(p.work_, 6);  // both sides walk the full column, then the refix does
    p.UpdatePrimalBounds(m + 0, TvoBndFx, 4, 4, TvoBndRa, 1, 5, true, true);
    EXPECT_EQ(p.fixedAct_[0], 0);
    EXPECT_EQ(p.objConstFixed_, 0);
    EXPECT_EQ(p.minActFin_[0], 2);
    EXPECT_EQ(p.maxActFin_[0], 11);
    EXPECT_EQ(p.objMinFin_, 4);

    // Continuous to integer with an integral coefficient: gcd from nothing to 2, back: stale.
    p.CalcPrimalI(0);  // fixing left the gcd stale; rebuild it (no integer column: 0)
    EXPECT_EQ(p.rowGcd_[0], 0);
    p.UpdatePrimalTypes(m + 0, TvoVarTypeCont, TvoVarTypeInt, true);
    EXPECT_EQ(p.rowGcd_[0], 2);
    p.UpdatePrimalTypes(m + 0, TvoVarTypeInt, TvoVarTypeCont, true);
    EXPECT_EQ(p.rowGcd_[0], -1);
    EXPECT_EQ(p.savedVarsTypes_.Get(0), TvoVarTypeCont);
    for (int bad : {-1, m + 2}) {
        EXPECT_EQ(test::ExcCodeOf([&] { p.UpdatePrimalTypes(bad, 0, 1, true); }), TvoRetPosBug);
        EXPECT_EQ(
            test::ExcCodeOf([&] { p.UpdatePrimalBounds(bad, TvoBndLo, 0, 0, TvoBndLo, 1, 0, true, true); }),
            TvoRetPosBug);
    }
}

TEST(DomainPropTest, AcceptanceTestOfCandidateBounds) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({}, {{TvoBndRa, 0, 10, 0}}, {}, {TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    const int item = 0;  // column 0 (m = 0)
    const char cont = TvoVarTypeCont;
    EXPECT_FALSE(p.DoTightVarLoBound(item, cont, TvoBndRa, 0, 10, 0.1));
    EXPECT_TRUE(p.DoTightVarLoBound(item, cont, TvoBndRa, 0, 10, 0.3));
    EXPECT_FALSE(p.DoTightVarLoBound(item, cont, TvoBndRa, 100, 110, 101.5));
    EXPECT_TRUE(p.DoTightVarLoBound(item, cont, TvoBndRa, 100, 110, 102.5));
    EXPECT_TRUE(p.DoTightVarLoBound(item, cont, TvoBndRa, 0, 10, 10 - 5e-7));

    double colLo = 3.0, colUp = 8.0;
    p.SetTightRefs(nullptr, nullptr, &colUp, &colLo);
    EXPECT_FALSE(p.DoTightVarLoBound(item, cont, TvoBndRa, 0, 10, 3.0000005));
    EXPECT_TRUE(p.DoTightVarLoBound(item, cont, TvoBndRa, 0, 10, 3.1));
    colLo = DBL_MAX;
    EXPECT_TRUE(p.DoTightVarLoBound(item, cont, TvoBndRa, 0, 10, 0.01));

    p.SetTightRefs(nullptr, nullptr, nullptr, nullptr);
    p.SetAcceptAnyTight(true);
    for (char t : {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeBin}) {
        EXPECT_TRUE(p.DoTightVarLoBound(item, t, TvoBndRa, 0, 10, 2e-6));
        EXPECT_FALSE(p.DoTightVarLoBound(item, t, TvoBndRa, 0, 10, 5e-7));
        EXPECT_TRUE(p.DoTightVarLoBound(item, t, TvoBndUp, 0, 10, -50));
        EXPECT_TRUE(p.DoTightVarUpBound(item, t, TvoBndRa, 0, 10, 10 - 2e-6));
        EXPECT_FALSE(p.DoTightVarUpBound(item, t, TvoBndRa, 0, 10, 10 - 5e-7));
    }
}

TEST(DomainPropTest, CurrentValueOverloadsRecalcAndSavedChangeLists) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({{TvoBndUp, 0, 10, 0}, {TvoBndLo, 1, 0, 0}}, {{TvoBndRa, 0, 3, 1}, {TvoBndRa, 0, 3, 0}},
                 {{1, 1}, {1, -1}}, {TvoVarTypeCont, TvoVarTypeCont});
    DomainPropagation& p = q.MakeInit();
    const int m = 2;
    p.UpdatePrimalBounds(m + 1, TvoBndRa, 1, 8, true, true);
    EXPECT_EQ(p.maxActFin_[0], 11);
    EXPECT_EQ(p.minActFin_[1], -8);
    p.UpdatePrimalTypes(m + 0, TvoVarTypeInt, true);
    EXPECT_EQ(p.vars_.GetTypes()[0], TvoVarTypeInt);
    EXPECT_EQ(test::ExcCodeOf([&] { p.UpdatePrimalBounds(m + 2, TvoBndLo, 0, 0, true, true); }),
              TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { p.UpdatePrimalTypes(-1, TvoVarTypeInt, true); }), TvoRetPosBug);

    p.chgRows_.Clear();
    p.chgCols_.Clear();
    p.chgCols_.AddIdx(1);
    p.SaveChangeLists();
    p.chgCols_.Clear();
    p.chgRows_.AddIdx(0);
    p.RestoreChangeLists();
    EXPECT_TRUE(Listed(p.chgRows_).empty());
    EXPECT_EQ(Listed(p.chgCols_), std::vector<int>{1});

    p.maxActFin_[0] = 99;
    p.ReCalcAllSums();
    ExpectMatches(p, RecountOf({{1, 1}, {1, -1}}, p.cons_, p.vars_, 0), {}, q.rows, q.cols, true);
    EXPECT_EQ(Listed(p.chgCols_), (std::vector<int>{1, 0}));
}

TEST(DomainPropTest, OutOfMemoryInConstructionOrInitLeavesNothingBehind) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({{TvoBndUp, 0, 4, 0}, {TvoBndFx, 1, 1, 0}, {TvoBndFr, 0, 0, 0}},
                 {{TvoBndRa, 0, 3, 1}, {TvoBndLo, 0, 0, 2}, {TvoBndFx, 1, 1, 0}},
                 {{1, 2, 0}, {0, 3, 1}, {1, 0, 1}}, {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeBin});
    // Warm the pools: their blocks stay with the memory manager once taken, so pool bytes (not
    // the in-use flag, which mark arrays keep set) tell whether every pooled list came back.
    q.MakeInit();
    q.prop.reset();
    const MemStats& stats = q.tools.GetMem()->GetMemAlloc().GetStats();
    const MemStatTypes kinds[] = {MemStatRowColData, MemStatMipTreeWorkers, MemStatStaticMemoryPools};
    std::vector<int64_t> before;
    for (MemStatTypes kind : kinds) before.push_back(stats.GetCurBytes(kind));
    struct Disarm {
        ~Disarm() { FailCountedAllocation(0); }
    } disarm;
    for (long long k = 1;; ++k) {
        SCOPED_TRACE(k);
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] { q.MakeInit(); }, 0);
        const bool failed = CountedAllocations() >= k;
        FailCountedAllocation(0);
        EXPECT_EQ(code, failed ? TvoRetSpace : 0);
        q.prop.reset();
        for (std::size_t t = 0; t < before.size(); ++t)
            EXPECT_EQ(stats.GetCurBytes(kinds[t]), before[t]) << t;
        if (!failed || HasFailure()) {
            EXPECT_GT(k, 1);
            break;
        }
    }
}

TEST(DomainPropTest, FixingsReachBothLogicStoresOnlyWithCoverPropagation) {
    std::unique_ptr<PropProblem> qp(new PropProblem);
    PropProblem& q = *qp;
    q.BuildTyped({{TvoBndUp, 0, 1, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                 {{1, 1, 1}}, {TvoVarTypeBin, TvoVarTypeBin, TvoVarTypeInt});
    DomainPropagation& p = q.MakeInit();
    const int m = 1;
    Logics first(&q.tools, 1, 3), second(&q.tools, 1, 3);
    const std::vector<Lit> lits = {{m + 0, 0}, {m + 1, 0}, {m + 2, 0}};
    for (Logics* s : {&first, &second}) ASSERT_TRUE(Add(q.tools, s->GetCoverGraph(), lits, 1));
    const Cover* c1 = Find(q.tools, first.GetCoverGraph(), lits);
    const Cover* c2 = Find(q.tools, second.GetCoverGraph(), lits);
    auto counts = [](const Cover* c) { return std::make_pair(c->GetNumAtZero(), c->GetNumAtOne()); };
    auto fix = [&](int item, char key, double v) {
        p.UpdatePrimalBounds(item, key, v, key == TvoBndFx ? v : 1, true, true);
    };

    // Off: nothing reaches the stores.
    p.SetLogics(&first, true);
    p.SetLogics(&second, false);
    fix(m + 0, TvoBndFx, 0);
    EXPECT_EQ(counts(c1), std::make_pair(0, 0));
    fix(m + 0, TvoBndRa, 0);

    p.SetDoCoverPropagation(true);
    fix(m + 0, TvoBndFx, 0);
    EXPECT_EQ(counts(c1), std::make_pair(1, 0));
    EXPECT_EQ(counts(c2), std::make_pair(1, 0));
    // Refixed elsewhere: the old fixing leaves, the new one enters; the same value again is no news.
    fix(m + 0, TvoBndFx, 1);
    EXPECT_EQ(counts(c1), std::make_pair(0, 1));
    fix(m + 0, TvoBndFx, 1);
    EXPECT_EQ(counts(c2), std::make_pair(0, 1));
    // A bound change that keeps the column free, and a fixed non-binary, tell nothing.
    fix(m + 1, TvoBndRa, 0);
    fix(m + 2, TvoBndFx, 0);
    EXPECT_EQ(counts(c1), std::make_pair(0, 1));
    fix(m + 0, TvoBndRa, 0);
    EXPECT_EQ(counts(c1), std::make_pair(0, 0));
    EXPECT_EQ(counts(c2), std::make_pair(0, 0));
    // A missing store is passed over.
    p.SetLogics(nullptr, true);
    fix(m + 1, TvoBndFx, 0);
    EXPECT_EQ(counts(c1), std::make_pair(0, 0));
    EXPECT_EQ(counts(c2), std::make_pair(1, 0));
}

}  // namespace
}  // namespace tvo

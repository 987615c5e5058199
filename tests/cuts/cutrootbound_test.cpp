// At the root of each small MIPLIB model: the cuts of the coefficient, implied bound, Gomory,
// CG/MIR, knapsack cover and flow cover rounds, separated at the solved LP relaxation and added as
// rows, give an LP bound between the plain LP bound and the known optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cuts/cutround.h"
#include "cuts/cutworkerfixture.h"
#include "cuts/flow.h"
#include "cuts/gomory.h"
#include "cuts/knapsack.h"
#include "cuts/mir.h"
#include "support/datafiles.h"
#include "tarvo.h"

namespace tvo {
namespace {

// The model's LP relaxation value, solved as an LP.
double RelaxationBound(TvoModel model) {
    // Both settings stay on the model, so a later call on the same model with cut rows added is
    // again solved as an LP without presolve, and the two values compare like with like. The value
    // comes back in the model's own objective sense. The checks are EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntPresolve, TvoPreOff), TvoRetOk);
    EXPECT_EQ(TvoOptimize(model), TvoRetOk);
    double obj = 0;
    EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), TvoRetOk);
    return obj;
}

// A worker at the root of the model (a maximisation turned into the minimisation of the negated
// objective) with its node LP solved: the LP point, basis factor and fractional list are its own.
void FillWorker(CutWorkerFixture& w, TvoModel model) {
    // The sizes come from the worker, so it must have been made with the model's own row and
    // column counts; every buffer below is sized by them.
    const int m = w.numCons, n = w.numVars;
    std::vector<TvoVarType> types(n);
    std::vector<TvoBoundKey> keys(n), rowKeys(m);
    std::vector<double> lo(n), up(n), obj(n), rowLo(m), rowUp(m);
    int sense = 0;
    ASSERT_EQ(TvoGetIntParam(model, TvoPrmIntObjSense, &sense), TvoRetOk);
    ASSERT_EQ(TvoGetTypeVars(model, types.data()), TvoRetOk);
    ASSERT_EQ(TvoGetKeyVars(model, keys.data()), TvoRetOk);
    ASSERT_EQ(TvoGetLoVars(model, lo.data()), TvoRetOk);
    ASSERT_EQ(TvoGetUpVars(model, up.data()), TvoRetOk);
    ASSERT_EQ(TvoGetObjVars(model, obj.data()), TvoRetOk);
    ASSERT_EQ(TvoGetKeyCons(model, rowKeys.data()), TvoRetOk);
    ASSERT_EQ(TvoGetLoCons(model, rowLo.data()), TvoRetOk);
    ASSERT_EQ(TvoGetUpCons(model, rowUp.data()), TvoRetOk);
    for (int j = 0; j < n; ++j) {
        w.SetVar(j, static_cast<char>(types[j]), static_cast<char>(keys[j]), lo[j], up[j]);
        // Maximising 3x becomes minimising -3x, so the node LP is a minimisation whatever the
        // model's sense is.
        w.SetObj(j, sense == TvoObjSenseMin ? obj[j] : -obj[j]);
    }
    // One row has at most n entries, so these buffers serve every row; only the first nz entries
    // belong to the current row, the rest may be left over from an earlier one.
    std::vector<int> idx(n);
    std::vector<double> val(n);
    for (int i = 0; i < m; ++i) {
        int nz = 0;
        ASSERT_EQ(TvoGetAConsI(model, i, &nz, idx.data(), val.data()), TvoRetOk);
        w.SetCons(i, static_cast<char>(rowKeys[i]), rowLo[i], rowUp[i],
                  std::vector<int>(idx.begin(), idx.begin() + nz),
                  std::vector<double>(val.begin(), val.begin() + nz));
    }
    // The matrices are built from the rows set so far, so this follows the last SetCons. It comes
    // before the node LP solve and the two extractions, which are handed lpByCol and matByRow.
    w.BuildMatrices();
    ASSERT_TRUE(w.SolveNodeLp());
    // The logics are part of the data the cut rounds read, so both extractions have to run before
    // the first round. They work on the global rows and bounds, not on the LP point.
    w.logics.ExtractImpliedBounds(w.tools, m, n, w.globalCons, w.globalVars, w.lpByCol, w.matByRow, 1e-6,
                                  nullptr);
    w.logics.ExtractVariableBounds(w.tools, m, n, w.globalCons, w.globalVars, w.lpByCol, w.matByRow, 1e-6,
                                   nullptr);
}

TEST(CutRootBound, CutsKeepTheLpBoundBetweenRelaxationAndOptimum) {
    // Models whose file is absent are dropped here, and with none left the test skips, since the
    // counts checked at the end would otherwise fail for lack of data.
    std::vector<datatest::KnownLp> mips;
    for (const datatest::KnownLp& k : datatest::KnownOptima("mip"))
        if (!datatest::ExistingDataFile(k.file).empty()) mips.push_back(k);
    if (mips.empty()) GTEST_SKIP() << "no MIP models with known optima under the data folder";
    int modelsWithCuts = 0;
    std::map<int, int> familyCuts;
    for (const datatest::KnownLp& mip : mips) {
        SCOPED_TRACE(mip.file);
        TvoEnv env = nullptr;
        TvoModel model = nullptr;
        ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
        ASSERT_EQ(TvoMakeModel(env, &model), TvoRetOk);
        ASSERT_EQ(TvoReadProblem(model, datatest::DataPath(mip.file).c_str()), TvoRetOk);
        int sense = 0;
        ASSERT_EQ(TvoGetIntParam(model, TvoPrmIntObjSense, &sense), TvoRetOk);
        // Taken before the cuts go in, because they are added as rows to this same model.
        const double lpBound = RelaxationBound(model);
        int m = 0, n = 0;
        ASSERT_EQ(TvoGetCons(model, &m), TvoRetOk);
        ASSERT_EQ(TvoGetVars(model, &n), TvoRetOk);
        int added = 0;
        {
            // The six rounds share one worker, and its node LP is not solved again between the
            // calls, so the pools gather the cuts of every family before any is added to the
            // model.
            CutWorkerFixture w(m, n);
            FillWorker(w, model);
            int cuts = 0, bounds = 0;
            Coeff(w.worker, 0, 5, 1000, cuts, bounds);
            Implied(w.worker, 0, 5, 1000, cuts, bounds);
            Gomory(w.worker, 0, 5, 1000, cuts, bounds);
            CgMir(w.worker, 0, 5, 1000, cuts, bounds);
            KnapSack(w.worker, 0, 5, 1000, cuts, bounds);
            Flow(w.worker, 0, 5, 1000, cuts, bounds);
            // Counted over all models and judged only after the loop, since a single model need
            // not give a cut of each family.
            for (const auto& a : w.Appended()) ++familyCuts[a.method];
            const std::vector<CutWorkerFixture::PoolCut> all = w.AllCuts();
            for (const auto& c : all) {
                ASSERT_EQ(TvoAddCon(model, static_cast<TvoBoundKey>(c.key), c.lo, c.up,
                                    static_cast<int>(c.idx.size()), c.idx.data(), c.val.data()),
                          TvoRetOk);
                ++added;
            }
        }
        if (added > 0) {
            ++modelsWithCuts;
            const double cutBound = RelaxationBound(model);
            // For a minimisation with relaxation 4000 and optimum 5000, the bound with cuts must
            // be at most 5000.005 and at least 4000 - 0.000004. A valid cut keeps the optimal
            // solution, so the bound cannot pass the optimum, and extra rows cannot loosen the
            // relaxation. For a maximisation both comparisons turn round.
            const double scale = std::fmax(1.0, std::fabs(mip.optimum));
            if (sense == TvoObjSenseMin) {
                EXPECT_LE(cutBound, mip.optimum + 1e-6 * scale) << added << " cuts";
                EXPECT_GE(cutBound, lpBound - 1e-9 * std::fmax(1.0, std::fabs(lpBound))) << added << " cuts";
            } else {
                EXPECT_GE(cutBound, mip.optimum - 1e-6 * scale) << added << " cuts";
                EXPECT_LE(cutBound, lpBound + 1e-9 * std::fmax(1.0, std::fabs(lpBound))) << added << " cuts";
            }
        }
        ASSERT_EQ(TvoFreeModel(env, &model), TvoRetOk);
        ASSERT_EQ(TvoFreeEnv(&env), TvoRetOk);
    }
    // Without this check, a run in which no round produced a cut would pass with no bound
    // compared.
    EXPECT_GT(modelsWithCuts, 0) << "no model gave a cut";
    // Each tableau, aggregation and flow family separates somewhere in the set.
    for (CutMethod m : {CutMethodGomory, CutMethodMir, CutMethodFlow})
        EXPECT_GT(familyCuts[m], 0) << "family " << m;
}

// The cuts of the Gomory, CG/MIR and flow rounds on one worker filled from the model.
std::vector<CutWorkerFixture::PoolCut> TableauRoundCuts(TvoModel model, int m, int n, int rounds) {
    // A new worker for each call, so no pool or counter carries over from an earlier call with the
    // same model.
    CutWorkerFixture w(m, n);
    FillWorker(w, model);
    // The pass number goes to each round, while the worker and its pools are kept, so later passes
    // run with the earlier cuts already stored. The node LP is not solved again here between
    // passes.
    for (int pass = 0; pass < rounds; ++pass) {
        int cuts = 0, bounds = 0;
        Gomory(w.worker, pass, 5, 1000, cuts, bounds);
        CgMir(w.worker, pass, 5, 1000, cuts, bounds);
        Flow(w.worker, pass, 5, 1000, cuts, bounds);
    }
    return w.AllCuts();
}

// A model read, for the tests on one model.
struct SolvedModel {
    // The model is only read, not optimized; the tests solve its relaxation inside a worker. The
    // handles already hold null when this body runs, through their member initializers.
    explicit SolvedModel(const std::string& file) {
        EXPECT_EQ(TvoMakeEnv(&env), TvoRetOk);
        EXPECT_EQ(TvoMakeModel(env, &model), TvoRetOk);
        EXPECT_EQ(TvoReadProblem(model, file.c_str()), TvoRetOk);
        EXPECT_EQ(TvoGetCons(model, &m), TvoRetOk);
        EXPECT_EQ(TvoGetVars(model, &n), TvoRetOk);
    }
    // The model goes before the environment it was made in. As a destructor this also runs when an
    // ASSERT or a skip leaves the test early.
    ~SolvedModel() {
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    int m = 0, n = 0;
};

TEST(CutRootBound, SameNodeLpAndSeedGiveTheSameCuts) {
    const std::string file = datatest::ExistingDataFile("mip/p0201.mps.gz");
    if (file.empty()) GTEST_SKIP() << "mip/p0201.mps.gz missing";
    SolvedModel s(file);
    const auto first = TableauRoundCuts(s.model, s.m, s.n, 3);
    const auto second = TableauRoundCuts(s.model, s.m, s.n, 3);
    // An empty result would make the comparison pass without comparing anything, and the size
    // check below keeps second[c] in range.
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    for (size_t c = 0; c < first.size(); ++c) {
        EXPECT_EQ(first[c].key, second[c].key);
        // Sides and coefficients are compared exactly, without a tolerance: the second run has to
        // repeat the same arithmetic and store the cuts in the same order.
        EXPECT_EQ(first[c].up, second[c].up);
        EXPECT_EQ(first[c].idx, second[c].idx);
        EXPECT_EQ(first[c].val, second[c].val);
    }
}

TEST(CutRootBound, BudgetBindsTheGomoryRoundButNotTheCgMirRound) {
    const std::string file = datatest::ExistingDataFile("mip/p0201.mps.gz");
    if (file.empty()) GTEST_SKIP() << "mip/p0201.mps.gz missing";
    SolvedModel s(file);
    for (const int budget : {1, 1000}) {
        SCOPED_TRACE(budget);
        CutWorkerFixture w(s.m, s.n);
        FillWorker(w, s.model);
        int cuts = 0, bounds = 0;
        Gomory(w.worker, 0, 5, budget, cuts, bounds);
        // The worker is new and the counter started at 0, so the count Gomory reports must equal
        // the number of cuts appended. The larger budget then shows that the model has at least
        // two cuts to give, so the limit of 1 really binds.
        EXPECT_EQ(static_cast<size_t>(cuts), w.Appended().size());
        if (budget == 1)
            EXPECT_LE(cuts, 1);
        else
            EXPECT_GE(cuts, 2);
        const size_t before = w.Appended().size();
        // Arbitrary nonzero marks: if CgMir reset or raised either counter, the checks after the
        // call would see it. It must still append two or more cuts when the budget is 1.
        cuts = 5;
        bounds = 6;
        CgMir(w.worker, 0, 5, budget, cuts, bounds);
        EXPECT_EQ(cuts, 5);
        EXPECT_EQ(bounds, 6);
        EXPECT_GE(w.Appended().size(), before + 2);
    }
}

// A small mixed-integer problem: rows lo_i <= A x <= up_i with 0 feasible, integer columns on
// [0, 2] (or binary) and continuous columns on [0, 4].
struct SmallMip {
    // Columns 0 to 3 are the integer ones and 4 and 5 the continuous ones. SmallMipModel and the
    // enumeration in the test rely on that split, so changing the counts means changing them too.
    int m = 0, n = 0;
    std::vector<TvoVarType> types;
    std::vector<double> colUp;
    std::vector<std::vector<double>> a;
    // A lower side of -1e30 marks a row without one.
    std::vector<double> rowLo, rowUp;
    std::vector<double> obj;
};

SmallMip RandomSmallMip(std::mt19937& rng) {
    std::uniform_int_distribution<int> coef(-4, 6);
    std::uniform_int_distribution<int> side(1, 9);
    std::uniform_real_distribution<double> unit(0, 1);
    SmallMip p;
    p.m = 3;
    p.n = 6;
    for (int j = 0; j < p.n; ++j) {
        const bool integer = j < 4;
        // The random draw happens only for integer columns, so changing this condition shifts
        // every later draw and with it all the problems of the seed.
        const bool binary = integer && unit(rng) < 0.5;
        p.types.push_back(binary ? TvoVarTypeBin : (integer ? TvoVarTypeInt : TvoVarTypeCont));
        p.colUp.push_back(binary ? 1 : (integer ? 2 : 4));
        p.obj.push_back(side(rng) - (j >= 4 ? 3 : 0));
    }
    p.a.assign(p.m, std::vector<double>(p.n, 0));
    for (int i = 0; i < p.m; ++i) {
        for (int j = 0; j < p.n; ++j) p.a[i][j] = unit(rng) < 0.7 ? coef(rng) : 0;
        p.rowLo.push_back(unit(rng) < 0.3 ? -side(rng) : -1e30);
        // The upper side lies between 1 + 0.5 = 1.5 and 9 + 4.5 = 13.5, and a lower side is at
        // most -1, so the zero point satisfies every row.
        p.rowUp.push_back(side(rng) + 0.5 * side(rng));
    }
    return p;
}

// Makes the problem (or, with fixed integers, the continuous rest maximizing obj) as a model.
TvoModel SmallMipModel(TvoEnv env, const SmallMip& p, const std::vector<double>* fixedInts,
                       const std::vector<double>& obj, bool maximize) {
    TvoModel model = nullptr;
    EXPECT_EQ(TvoMakeModel(env, &model), TvoRetOk);
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntLogLevel, 0), TvoRetOk);
    if (maximize) {
        EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    }
    // Columns are added with no entries, as the rows do not exist yet; the coefficients arrive
    // with the rows below.
    const int noIdx[1] = {0};
    const double noVal[1] = {0};
    for (int j = 0; j < p.n; ++j) {
        const bool fixed = fixedInts != nullptr && j < 4;
        const double v = fixed ? (*fixedInts)[j] : 0;
        // A fixed column keeps its objective coefficient, so the optimum covers the whole
        // expression: for 2x + y with x fixed at 1 it is 2 plus the largest y.
        EXPECT_EQ(TvoAddVar(model, obj[j], fixed ? TvoBndFx : TvoBndRa, fixed ? v : 0, fixed ? v : p.colUp[j],
                            0, noIdx, noVal),
                  TvoRetOk);
    }
    if (fixedInts == nullptr) {
        EXPECT_EQ(TvoSetTypeVars(model, p.types.data()), TvoRetOk);
    }
    std::vector<int> idx(p.n);
    for (int j = 0; j < p.n; ++j) idx[j] = j;
    for (int i = 0; i < p.m; ++i) {
        // A row with the -1e30 marker gets an upper side only; any other row becomes a range.
        const TvoBoundKey key = p.rowLo[i] > -1e30 ? TvoBndRa : TvoBndUp;
        EXPECT_EQ(TvoAddCon(model, key, p.rowLo[i], p.rowUp[i], p.n, idx.data(), p.a[i].data()), TvoRetOk);
    }
    return model;
}

TEST(CutRootBound, TableauAggregationAndFlowCutsHoldAtEveryFeasiblePoint) {
    std::mt19937 rng(20262);
    int checked = 0;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const SmallMip p = RandomSmallMip(rng);
        TvoEnv env = nullptr;
        ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
        TvoModel model = SmallMipModel(env, p, nullptr, p.obj, true);
        // Called for its effect on the model, whose solution status is read next; the value itself
        // is not needed.
        RelaxationBound(model);
        TvoSolStatus status = TvoSolStatUnk;
        ASSERT_EQ(TvoGetSolStatus(model, &status), TvoRetOk);
        std::vector<CutWorkerFixture::PoolCut> cuts;
        if (status == TvoSolStatOpt) {
            cuts = TableauRoundCuts(model, p.m, p.n, 2);
        }
        ASSERT_EQ(TvoFreeModel(env, &model), TvoRetOk);
        for (const auto& c : cuts) {
            std::vector<double> dense(p.n, 0.0);
            // Adding instead of assigning sums the entries should a column occur twice in a cut.
            for (size_t e = 0; e < c.idx.size(); ++e) dense[c.idx[e]] += c.val[e];
            // Every integer assignment: the largest cut activity over the continuous rest.
            std::vector<double> ints(4, 0);
            // The code is read as four base-3 digits, lowest first, which gives 3^4 = 81
            // assignments. Code 47 gives 2, 0, 2, 1 for columns 0 to 3. An assignment with a 2 on
            // a binary column is skipped.
            for (int code = 0; code < 81; ++code) {
                bool inRange = true;
                for (int k = 0, rest = code; k < 4; ++k, rest /= 3) {
                    ints[k] = rest % 3;
                    inRange = inRange && ints[k] <= p.colUp[k];
                }
                if (!inRange) continue;
                // The cut's coefficients are the objective, so the optimum is the largest activity
                // the cut can reach with these integers. If it stays within the upper side, so
                // does every feasible point with the same integers.
                TvoModel rest = SmallMipModel(env, p, &ints, dense, true);
                ASSERT_EQ(TvoOptimize(rest), TvoRetOk);
                ASSERT_EQ(TvoGetSolStatus(rest, &status), TvoRetOk);
                // Some assignments break a row whatever the continuous columns do; they hold no
                // feasible point and so say nothing about the cut.
                if (status == TvoSolStatOpt) {
                    double best = 0;
                    ASSERT_EQ(TvoGetDbInfo(rest, TvoInfoDbPrimObj, &best), TvoRetOk);
                    if (c.key == TvoBndUp || c.key == TvoBndRa || c.key == TvoBndFx) {
                        EXPECT_LE(best, c.up + 1e-6 * std::fmax(1.0, std::fabs(c.up)))
                            << "assignment " << code;
                    }
                    ++checked;
                }
                ASSERT_EQ(TvoFreeModel(env, &rest), TvoRetOk);
            }
        }
        ASSERT_EQ(TvoFreeEnv(&env), TvoRetOk);
    }
    // Cuts may be missing in some trials, so this makes sure that enough pairs of cut and
    // assignment were reached for the test to mean something.
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace tvo

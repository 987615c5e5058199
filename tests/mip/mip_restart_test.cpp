// The restart problem built from a finished driver (cutoff row, converted pool, objective units)
// and the status keys a restart solution gets back in the presolved problem.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mip/mipdriverfixture.h"
#include "mip/mipsolvefixture.h"
#include "model/model.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Each case builds a small binary problem, puts by hand into the driver and the pool what a run
// would have left there, and has SetUpRestart turn that state into a restart model. The checks
// then read that model back through its getters. Incumbent, pooled points, root cuts and fixed
// bounds must all be set before SetUpRestart. Driver values relate to user values by the scale and
// the constant: a driver objective of 9 is 9 / 2 = 4.5 for the user, of which 3 / 2 = 1.5 is the
// constant. The last test calls the key conversion directly, with no model.
constexpr int kCols = 100;
constexpr double kScale = 2.0;
constexpr double kConst = 3.0;

// One row sum x <= 50 over 100 binary columns; the first `nonZero` columns cost 2 (the first one
// `first` when given). The driver's objective scale is 2 and its constant 3.
struct RestartProblem : public MipSolveProblem {
    explicit RestartProblem(int nonZero, double first = 2.0)
        : hotPool(&tools), poolA(tools, 1, kCols), poolB(tools, 2, kCols) {
        std::vector<LpItem> colItems;
        for (int j = 0; j < kCols; ++j)
            colItems.push_back({TvoBndRa, 0, 1, j < nonZero ? (j == 0 ? first : 2.0) : 0.0});
        Build({{TvoBndUp, 0, 50, 0}}, colItems, {std::vector<double>(kCols, 1.0)});
        SetTypes(std::vector<char>(kCols, TvoVarTypeBin));
        mip = MakeMip();
        tree = std::make_unique<Tree>(tools, nullptr, poolA, poolB);
        driver = std::make_unique<BranchCut>(tools, tools, m, n, intParams, kConst, dbParams, cons, vars,
                                             cols, rows, history, sol, pool, hotPool, *tree, poolA, poolB,
                                             intInfo, dbInfo, 0, nullptr, nullptr, nullptr, nullptr);
        driver->StatSetDb(BranchCutStatDbObjScale, kScale);
    }
    // The driver clears its tree when it goes, so it is released while the tree still exists, and
    // the tree goes before the cut pools it was built over.
    ~RestartProblem() {
        driver.reset();
        tree.reset();
    }
    // A run that found an incumbent of internal objective u.
    void Found(double u) {
        // Count and incumbent value are set together, since a pooled point alone does not make a
        // run with an incumbent: without this call the restart gets no cutoff row and an empty
        // pool.
        BranchCutTestPeer::SetInt(*driver, BranchCutStatIntNumSol, 1);
        driver->StatSetDb(BranchCutStatDbIncumbent, u);
    }
    // The point with the first `ones` columns at 1, keys as given for the first two columns.
    void Pool(int ones, char key0 = TvoStaSb, char key1 = TvoStaSb) {
        Sol<double> s(&tools);
        s.ExpandCons(m);
        s.ExpandVars(n);
        for (int j = 0; j < n; ++j) {
            s.ModifyXx()[j] = j < ones ? 1.0 : 0.0;
            s.ModifyKx()[j] = j < ones ? TvoStaUp : TvoStaLo;
        }
        // Overwrites what the loop chose for columns 0 and 1; their values stay, so a key may
        // disagree with its value on purpose, such as the lower key at value 1.
        s.ModifyKx()[0] = key0;
        s.ModifyKx()[1] = key1;
        // The coefficients of the row are all 1, so its activity is the number of ones; it has to
        // stay at or below 50 for the point to satisfy the row.
        s.ModifyXs()[0] = ones;
        s.ModifyKs()[0] = TvoStaBa;
        s.SetDefined();
        ASSERT_TRUE(pool.Add(s, cons, vars, 0.0, 0, 0, SolFoundDiving, false));
    }
    // Dereferences the Mip's restart model, so it may be called only after SetUpRestart.
    Model& Restart() { return *MipTestPeer::RestartModel(*mip); }
    int Rows() {
        int r = 0;
        Restart().GetCons(&r);
        return r;
    }

    SolutionPool hotPool;
    CutPool poolA;
    CutPool poolB;
    std::unique_ptr<Mip> mip;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<BranchCut> driver;
};

TEST(MipRestartTest, CutoffRowOnlyForASparseObjectiveWithoutTinyCoefficients) {
    struct Case {
        int nonZero;
        double first;
        bool row;
    };
    // The pairs lie on either side of two limits. Of 100 columns, 15 with a cost give a row and 16
    // do not. A first cost of 2e-5 is 1e-5 after division by the scale and prevents the row, while
    // 2.2e-5 becomes 1.1e-5 and lets it through.
    for (const Case& c :
         {Case{15, 2.0, true}, Case{16, 2.0, false}, Case{15, 2e-5, false}, Case{15, 2.2e-5, true}}) {
        RestartProblem p(c.nonZero, c.first);
        p.Found(13.0);
        p.mip->SetUpRestart(*p.driver);
        ASSERT_EQ(p.Rows(), c.row ? 2 : 1) << c.nonZero << " " << c.first;
        if (!c.row) continue;
        TvoBoundKey key = TvoBndFr;
        double lo = 0.0;
        double up = 0.0;
        p.Restart().GetKeyConsI(1, &key);
        p.Restart().GetLoConsI(1, &lo);
        p.Restart().GetUpConsI(1, &up);
        EXPECT_EQ(key, TvoBndUp);
        EXPECT_EQ(lo, -1e30);
        // The constant is taken off before the scale is divided out: (13 - 3) / 2 = 5. The other
        // order would give 3.5.
        EXPECT_DOUBLE_EQ(up, (13.0 - kConst) / kScale);
        int nz = 0;
        std::vector<int> idx(kCols + 1);
        std::vector<double> val(kCols + 1);
        p.Restart().GetAConsI(1, &nz, idx.data(), val.data());
        EXPECT_EQ(nz, c.nonZero);
        // Entry 1 is compared because the first column's cost changes from case to case.
        EXPECT_DOUBLE_EQ(val[1], 2.0 / kScale);
    }
}

TEST(MipRestartTest, WithoutAnIncumbentNoCutoffRowAndAnEmptyPool) {
    RestartProblem p(5);
    p.Pool(2);
    p.mip->SetUpRestart(*p.driver);
    EXPECT_EQ(p.Rows(), 1);
    // Starts at -1 so that a getter that wrote nothing could not pass for an empty pool.
    int size = -1;
    p.Restart().GetSolPoolSize(&size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(p.Restart().GetRestarts(), 1);
}

TEST(MipRestartTest, PooledSolutionsConvertedIntoTheRestartProblem) {
    RestartProblem p(5);
    // Columns 0 and 1 fixed at 1 by the run.
    RowColData& v = p.driver->GetVarsCopy();
    for (int j : {0, 1}) {
        // The bounds are held both in separate arrays and in the elements, so both are changed
        // alike. The upper bound is 1 already, so key and lower bound are enough to fix the
        // column.
        v.GetKeysRW()[j] = TvoBndFx;
        v.GetLosRW()[j] = 1.0;
        v.GetElemsRW()[j].key = TvoBndFx;
        v.GetElemsRW()[j].lo = 1.0;
    }
    // Both columns are fixed, but only the first, with the lower key, should come back as fixed; a
    // basic key has to survive the fixing.
    p.Pool(3, TvoStaLo, TvoStaBa);
    // The driver value is 2 * 6 + 3 = 15, which puts the cutoff at 6 in user units, well above the
    // pooled point's 3.
    p.Found(kScale * 6.0 + kConst);
    p.mip->SetRestartCount(1);
    p.mip->SetUpRestart(*p.driver);
    ASSERT_EQ(p.Rows(), 2);
    EXPECT_EQ(p.Restart().GetRestarts(), 2);
    int size = 0;
    p.Restart().GetSolPoolSize(&size);
    ASSERT_EQ(size, 1);
    // Selects the pooled solution that the solution getters below read.
    p.Restart().SetSolPoolPtr(0);
    std::vector<TvoStatusKey> keys(kCols + 1);
    p.Restart().GetSolKeyPrimVars(keys.data());
    EXPECT_EQ(keys[0], TvoStaFx) << "fixed in the run";
    EXPECT_EQ(keys[1], TvoStaBa) << "basic stays basic";
    EXPECT_EQ(keys[2], TvoStaUp);
    std::vector<double> act(3);
    std::vector<TvoStatusKey> rowKeys(3);
    p.Restart().GetSolPrimCons(act.data());
    p.Restart().GetSolKeyPrimCons(rowKeys.data());
    // Three ones at cost 2 make 6 in the driver, and 6 / 2 = 3. That is strictly below the cutoff
    // of 6, so the row's key is not one of a bound.
    EXPECT_DOUBLE_EQ(act[1], 3.0) << "the objective without its constant, in the user's units";
    EXPECT_EQ(rowKeys[1], TvoStaSb);
    double obj = 0.0;
    p.Restart().GetSolPoolObj(0, &obj);
    // The pool's objective includes the constant, unlike the row activity: 3 + 1.5 = 4.5.
    EXPECT_DOUBLE_EQ(obj, 3.0 + kConst / kScale);
}

TEST(MipRestartTest, DriverObjectiveIsAsBefore) {
    RestartProblem p(15, 3.0);
    // A copy is needed, because GetObj points into the driver's own data and would show any change
    // on both sides of the comparison.
    const std::vector<double> before(p.driver->GetVarsCopy().GetObj(),
                                     p.driver->GetVarsCopy().GetObj() + kCols);
    p.Found(20.0);
    p.Pool(1);
    p.mip->SetUpRestart(*p.driver);
    const double* after = p.driver->GetVarsCopy().GetObj();
    const RowColElem* elems = p.driver->GetVarsCopy().GetElems();
    for (int j = 0; j < kCols; ++j) {
        EXPECT_DOUBLE_EQ(after[j], before[static_cast<std::size_t>(j)]) << j;
        EXPECT_DOUBLE_EQ(elems[j].c, before[static_cast<std::size_t>(j)]) << j;
        // EXPECT_DOUBLE_EQ accepts values a few representable steps apart, so a zero cost is also
        // compared exactly.
        if (before[static_cast<std::size_t>(j)] == 0.0) {
            EXPECT_EQ(after[j], 0.0) << j;
        }
    }
    int nv = 0;
    p.Restart().GetVars(&nv);
    std::vector<double> obj(static_cast<std::size_t>(nv) + 1);
    p.Restart().GetObjVars(obj.data());
    EXPECT_DOUBLE_EQ(obj[0], 3.0 / kScale);
    EXPECT_DOUBLE_EQ(obj[1], 2.0 / kScale);
}

// Root cuts x2 - x3 >= 0 (id 7, second pool) and x0 + x1 <= 1 (id 11, first pool).
void StoreRootCuts(RestartProblem& p) {
    const int idxA[2] = {0, 1};
    const double valA[2] = {1.0, 1.0};
    const int idxB[2] = {2, 3};
    const double valB[2] = {1.0, -1.0};
    ASSERT_TRUE(
        p.poolA.Append(CutMethodGomory, TvoBndUp, 0.0, 1.0, 2, idxA, valA, 11, true, 1e-16, 1e-8, 1e-6));
    ASSERT_TRUE(p.poolB.Append(CutMethodMir, TvoBndLo, 0.0, 0.0, 2, idxB, valB, 7, true, 1e-16, 1e-8, 1e-6));
    // Id 11 is registered ahead of id 7, so rows in id order cannot be a mere echo of the order of
    // insertion.
    BranchCutTestPeer::AddRootCut(*p.driver, 11, true);
    BranchCutTestPeer::AddRootCut(*p.driver, 7, false);
}

TEST(MipRestartTest, RootCutsBecomeRowsInIdOrderAndConvertedSolutionsCarryTheirActivities) {
    // Twenty columns with a cost are too many for a cutoff row, even though an incumbent is set
    // below; the rows after the first are then the cuts alone.
    RestartProblem p(20);
    StoreRootCuts(p);
    p.Pool(3);
    p.Found(10.0);
    p.mip->SetUpRestart(*p.driver);
    ASSERT_EQ(p.Rows(), 3) << "the row, two cuts, no cutoff row for a dense objective";
    struct Row {
        TvoBoundKey key;
        double lo;
        double up;
        std::vector<double> coef;
    };
    const Row want[] = {{TvoBndLo, 0.0, 0.0, {0, 0, 1, -1}}, {TvoBndUp, 0.0, 1.0, {1, 1, 0, 0}}};
    for (int r = 0; r < 2; ++r) {
        TvoBoundKey key = TvoBndFr;
        p.Restart().GetKeyConsI(1 + r, &key);
        EXPECT_EQ(key, want[r].key) << r;
        double bound = 0.0;
        // Only the bound that the key makes effective is read and compared.
        if (key == TvoBndLo) {
            p.Restart().GetLoConsI(1 + r, &bound);
            EXPECT_EQ(bound, want[r].lo);
        } else {
            p.Restart().GetUpConsI(1 + r, &bound);
            EXPECT_EQ(bound, want[r].up);
        }
        int nz = 0;
        std::vector<int> idx(kCols + 1);
        std::vector<double> val(kCols + 1);
        p.Restart().GetAConsI(1 + r, &nz, idx.data(), val.data());
        // Spreading the entries over a dense vector makes the comparison independent of their
        // order; the index check keeps the writes inside its four places.
        std::vector<double> dense(4, 0.0);
        for (int k = 0; k < nz; ++k) {
            ASSERT_LT(idx[static_cast<std::size_t>(k)], 4);
            dense[static_cast<std::size_t>(idx[static_cast<std::size_t>(k)])] =
                val[static_cast<std::size_t>(k)];
        }
        EXPECT_EQ(dense, want[r].coef) << r;
    }
    p.Restart().SetSolPoolPtr(0);
    std::vector<double> act(4);
    std::vector<TvoStatusKey> keys(4);
    p.Restart().GetSolPrimCons(act.data());
    p.Restart().GetSolKeyPrimCons(keys.data());
    EXPECT_EQ(act[1], 1.0) << "x2 - x3 at (1, 1, 1, 0, ...)";
    // The pooled point breaks the cut x0 + x1 <= 1 and is still carried over, with its real
    // activity of 2.
    EXPECT_EQ(act[2], 2.0) << "x0 + x1";
    EXPECT_EQ(keys[1], TvoStaSb);
    EXPECT_EQ(keys[2], TvoStaSb);
}

TEST(MipRestartTest, ColumnKeysBackInThePresolvedProblem) {
    struct Case {
        char key;
        char boundKey;
        double x;
        char want;
    };
    const double tol = 1e-6;
    // With bounds 0 and 10, the value decides wherever a nonbasic key no longer fits: a fixed key
    // on a ranged column becomes lower at 0, upper at 10 and TvoStaSb at 4. A bound counts only if
    // the bound key has it, so a free column at 0 gets TvoStaSb although 0 is passed as its lower
    // bound. TvoStaBa and TvoStaUn pass through unchanged.
    const Case cases[] = {
        {TvoStaFx, TvoBndRa, 0.0, TvoStaLo},  {TvoStaFx, TvoBndRa, 10.0, TvoStaUp},
        {TvoStaFx, TvoBndRa, 4.0, TvoStaSb},  {TvoStaFx, TvoBndFx, 4.0, TvoStaFx},
        {TvoStaLo, TvoBndRa, 0.0, TvoStaLo},  {TvoStaLo, TvoBndRa, 3.0, TvoStaSb},
        {TvoStaLo, TvoBndUp, 10.0, TvoStaUp}, {TvoStaLo, TvoBndFr, 0.0, TvoStaSb},
        {TvoStaUp, TvoBndLo, 0.0, TvoStaLo},  {TvoStaUp, TvoBndRa, 10.0, TvoStaUp},
        {TvoStaBa, TvoBndRa, 4.0, TvoStaBa},  {TvoStaUn, TvoBndRa, 4.0, TvoStaUn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MipTestPeer::RestartColumnKey(c.key, c.boundKey, c.x, 0.0, 10.0, tol), c.want)
            << int(c.key) << " " << int(c.boundKey) << " " << c.x;
}

}  // namespace
}  // namespace tvo

// LpTransform dualization: the decision, the dual's tables and matrix, the restore, and the
// translation of the dual's solution.
#include <gtest/gtest.h>

#include <string>

#include "lptestproblem.h"

namespace tvo {
namespace {

const double kInf = 1e30;

LpItem Lo(double l, double c = 0.0) {
    return {TvoBndLo, l, kInf, c};
}
LpItem Up(double u, double c = 0.0) {
    return {TvoBndUp, -kInf, u, c};
}
LpItem Ra(double l, double u, double c = 0.0) {
    return {TvoBndRa, l, u, c};
}
LpItem Fx(double v, double c = 0.0) {
    return {TvoBndFx, v, v, c};
}
LpItem Fr(double c = 0.0) {
    return {TvoBndFr, -kInf, kInf, c};
}

void CaptureLine(TvoStream stream, const wchar_t* text, void* handle) {
    if (stream == TvoStrInfo) *static_cast<std::wstring*>(handle) += text;
}

TEST(LpDualizeDecision, RowsMustOutnumberColumnsUnlessTheDualIsAsked) {
    struct Case {
        int m;
        int n;
        TvoSimProb prob;
        bool startSolution;
        bool expected;
    };
    const Case cases[] = {
        {13, 10, TvoSimProbFree, false, false},  // 13 is not more than 1.3 * 10
        {14, 10, TvoSimProbFree, false, true},  {14, 10, TvoSimProbFree, true, false},
        {30, 10, TvoSimProbPrim, false, false}, {2, 10, TvoSimProbDual, false, true},
        {30, 10, TvoSimProbDual, true, false},
    };
    for (const Case& c : cases) {
        LpTestProblem p;
        std::vector<LpItem> rows(static_cast<std::size_t>(c.m), Lo(1.0));
        rows[0] = Ra(0.0, 1.0);
        std::vector<LpItem> cols(static_cast<std::size_t>(c.n), Ra(0.0, 1.0));
        p.Build(rows, cols, Dense());
        p.intParams.GetElem(TvoPrmIntSimProb).Get(1) = c.prob;
        if (c.startSolution) p.sol.SetDefined();
        std::unique_ptr<LpTransform> t = p.Make();
        EXPECT_EQ(c.expected, t->DoDualize()) << c.m << "x" << c.n << " prob " << c.prob;
        int dualCons = 0, dualVars = 0, ranged = 0, boxed = 0;
        t->DualSize(dualCons, dualVars, ranged, boxed);
        EXPECT_EQ(c.n, dualCons);
        EXPECT_EQ(c.m + 1 + c.n, dualVars);
        EXPECT_EQ(1, ranged);
        EXPECT_EQ(c.n, boxed);
    }
}

// Rows Lo, Up, Ra, Fx, Fr over columns Lo, Ra, Up, Fx, Fr.
class LpDualizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        given_ = {{1, 2, 0, 1, 1}, {0, 1, -1, 2, 0}, {3, 0, 1, 0, 2}, {1, 1, 1, 1, 1}, {0, 4, 0, 0, -2}};
        p_.Build({Lo(2), Up(5), Ra(-1, 4), Fx(3), Fr()}, {Lo(1, 2), Ra(-2, 3, -1), Up(4, 5), Fx(2, 1), Fr(3)},
                 given_);
        p_.objConst = 1.5;
        p_.TolPrim() = 2e-6;
        p_.TolDual() = 3e-7;
        p_.tools.SetCallbackW(&CaptureLine, &info_);
    }
    void TearDown() override { p_.tools.SetCallbackW(nullptr, nullptr); }

    LpTestProblem p_;
    Dense given_;
    std::wstring info_;
};

TEST_F(LpDualizeTest, BuildsTheDualTablesAndMatrix) {
    std::unique_ptr<LpTransform> t = p_.Make();
    t->Dualize();
    EXPECT_NE(std::wstring::npos, info_.find(L"Building the dual problem"));
    ASSERT_EQ(5, t->GetNumCons());
    ASSERT_EQ(7, t->GetNumVars());  // 5 rows, one ranged row, one boxed column

    // Base values 1, -2, 4, 2, 0 give shift_i = -sum_j a_ij b_j.
    const double b[5] = {1, -2, 4, 2, 0};
    double shift[5];
    for (int i = 0; i < 5; ++i) {
        shift[i] = 0;
        for (int j = 0; j < 5; ++j) shift[i] -= given_[i][j] * b[j];
    }
    EXPECT_DOUBLE_EQ(-1.5 - (2 * 1 + -1 * -2 + 5 * 4 + 1 * 2), t->GetObjConst());

    const RowColData& dc = *t->GetVarsData();
    const struct {
        TvoBoundKey key;
        double lo, up, cost;
    } cols[7] = {
        {TvoBndLo, 0, kInf, -(2 + shift[0])},
        {TvoBndUp, -kInf, 0, -(5 + shift[1])},
        {TvoBndLo, 0, kInf, -(-1 + shift[2])},
        {TvoBndFr, -kInf, kInf, -(3 + shift[3])},
        {TvoBndFx, 0, 0, 0},
        {TvoBndUp, -kInf, 0, -(4 + shift[2])},
        {TvoBndUp, -kInf, 0, -(3 - -2)},
    };
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(cols[k].key, dc.GetKeys()[k]) << k;
        EXPECT_EQ(cols[k].lo, dc.GetLos()[k]) << k;
        EXPECT_EQ(cols[k].up, dc.GetUps()[k]) << k;
        EXPECT_DOUBLE_EQ(cols[k].cost, dc.GetObj()[k]) << k;
        EXPECT_EQ(cols[k].key, dc.GetElems()[k].key) << k;
        EXPECT_EQ(cols[k].cost, dc.GetElems()[k].c) << k;
    }
    const RowColData& dr = *t->GetConsData();
    const LpItem rows[5] = {Up(2), Up(-1), Lo(5), Fr(), {TvoBndFx, 3, 3, 0}};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(rows[j].key, dr.GetKeys()[j]) << j;
        EXPECT_EQ(rows[j].lo, dr.GetLos()[j]) << j;
        EXPECT_EQ(rows[j].up, dr.GetUps()[j]) << j;
        EXPECT_EQ(0.0, dr.GetObj()[j]) << j;
    }

    // Dual column k is extended row k: the given rows, a copy of the ranged row, a unit row.
    Dense extended = given_;
    extended.push_back(given_[2]);
    extended.push_back({0, 1, 0, 0, 0});
    EXPECT_TRUE(t->GetMatrixCols()->IsColOrder());
    EXPECT_EQ(Transposed(extended), DenseOf(*t->GetMatrixCols()));
    EXPECT_EQ(extended, DenseOf(*t->GetMatrixRows()));
    EXPECT_EQ(5, t->GetSol()->GetNumCons());
    EXPECT_EQ(7, t->GetSolQuad()->GetNumVars());
    EXPECT_FALSE(t->GetSol()->IsDefined());

    EXPECT_EQ(1, p_.intInfo.Item(TvoInfoIntIsDualized).Value());
    EXPECT_EQ(1, p_.intInfo.Item(TvoInfoIntWasDualized).Value());
    EXPECT_EQ(3e-7, p_.TolPrim());
    EXPECT_EQ(2e-6, p_.TolDual());
    EXPECT_EQ(5u, p_.tools.GetMem()->GetSize(0));
    EXPECT_EQ(7u, p_.tools.GetMem()->GetSize(1));

    t->UndoDualize();
    EXPECT_EQ(given_, DenseOf(p_.cols));
    EXPECT_TRUE(p_.cols.IsColOrder());
    EXPECT_EQ(Transposed(given_), DenseOf(p_.rows));
    EXPECT_EQ(2e-6, p_.TolPrim());
    EXPECT_EQ(3e-7, p_.TolDual());
    EXPECT_EQ(0, p_.intInfo.Item(TvoInfoIntIsDualized).Value());
    EXPECT_EQ(1, p_.intInfo.Item(TvoInfoIntWasDualized).Value());
    EXPECT_EQ(nullptr, t->GetConsData());
    EXPECT_EQ(nullptr, t->GetSol());
    EXPECT_EQ(&p_.cols, t->GetMatrixCols());
    EXPECT_EQ(5u, p_.tools.GetMem()->GetSize(0));

    // A second undo changes nothing.
    t->UndoDualize();
    EXPECT_EQ(2e-6, p_.TolPrim());
    EXPECT_EQ(given_, DenseOf(p_.cols));
}

TEST_F(LpDualizeTest, DestroyingADualizedTransformRestoresTheGivenProblem) {
    const MemStats& stats = p_.tools.GetMem()->GetMemAlloc().GetStats();
    const std::int64_t tables = stats.GetCurAllocs(MemStatRowColData);
    const std::int64_t sols = stats.GetCurAllocs(MemStatSolutions);
    {
        std::unique_ptr<LpTransform> t = p_.Make();
        t->Dualize();
    }
    EXPECT_EQ(given_, DenseOf(p_.cols));
    EXPECT_EQ(Transposed(given_), DenseOf(p_.rows));
    EXPECT_EQ(2e-6, p_.TolPrim());
    EXPECT_EQ(3e-7, p_.TolDual());
    EXPECT_EQ(0, p_.intInfo.Item(TvoInfoIntIsDualized).Value());
    EXPECT_EQ(tables, stats.GetCurAllocs(MemStatRowColData));
    EXPECT_EQ(sols, stats.GetCurAllocs(MemStatSolutions));
}

TEST(LpDualizeMatrix, WithoutRangedRowsOrBoxedColumnsTheDualMatrixIsTheTranspose) {
    LpTestProblem p;
    const Dense a = {{1, 0, 2}, {0, -3, 0}, {4, 5, 6.5}, {0, 0, 1e-3}};
    p.Build({Lo(1), Up(2), Fx(0), Fr()}, {Lo(0, 1), Up(0, 1), Fr(1)}, a);
    std::unique_ptr<LpTransform> t = p.Make();
    t->Dualize();
    EXPECT_EQ(4, t->GetNumVars());
    EXPECT_EQ(Transposed(a), DenseOf(*t->GetMatrixCols()));
    EXPECT_EQ(0.0, t->GetObjConst());  // every base value is 0
    t->UndoDualize();
    EXPECT_EQ(a, DenseOf(p.cols));
}

// min -x1 - x2 with 1 <= x1 + x2 <= 3, 0 <= x1 <= 2, x2 >= 0 has optimum -3; the dual point
// (0, -1, 0) is optimal for the dual, whose value must be +3.
TEST(LpDualizeMatrix, DualOptimumIsTheNegatedGivenOptimum) {
    LpTestProblem p;
    p.Build({Ra(1, 3)}, {Ra(0, 2, -1), Lo(0, -1)}, {{1, 1}});
    std::unique_ptr<LpTransform> t = p.Make();
    t->Dualize();
    const double y[3] = {0, -1, 0};
    double value = t->GetObjConst();
    for (int k = 0; k < 3; ++k) value += t->GetVarsData()->GetObj()[k] * y[k];
    EXPECT_DOUBLE_EQ(3.0, value);
    // Dual feasibility of that point: every dual row's activity within its bounds.
    const Dense d = DenseOf(*t->GetMatrixCols());
    for (int j = 0; j < 2; ++j) {
        double act = 0;
        for (int k = 0; k < 3; ++k) act += d[j][k] * y[k];
        EXPECT_LE(act, t->GetConsData()->GetUps()[j] + 1e-12);
    }
}

// Rows: 0 free, 1 ranged [1, 6]; columns: 0 fixed at 2, 1 boxed [0, 4], 2 lower bound 1.
// Dual columns: 0 (row 0), 1 (row 1), 2 (upper side of row 1), 3 (upper bound of column 1).
class LpUndoDualizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        p_.Build({Fr(), Ra(1, 6)}, {Fx(2, 3), Ra(0, 4, -1), Lo(1, 2)}, {{1, 1, 0}, {0, 2, 1}});
        t_ = p_.Make();
        t_->Dualize();
        dual_ = t_->GetSol();
    }
    void SetCol(int k, TvoStatusKey key, double value, double rc) {
        dual_->ModifyKx()[k] = static_cast<char>(key);
        dual_->ModifyXx()[k] = value;
        dual_->ModifyRc()[k] = rc;
    }
    void SetRow(int j, TvoStatusKey key, double act, double pi) {
        dual_->ModifyKs()[j] = static_cast<char>(key);
        dual_->ModifyXs()[j] = act;
        dual_->ModifyDualCons()[j] = pi;
    }

    LpTestProblem p_;
    std::unique_ptr<LpTransform> t_;
    Sol<double>* dual_ = nullptr;
};

TEST_F(LpUndoDualizeTest, BasicDualItemsGiveBoundsAndTheRestFillsTheBasisHead) {
    SetCol(0, TvoStaBa, 0.25, 0);  // free row 0: super-basic at 0
    SetCol(1, TvoStaLo, 0, 0.5);   // ranged row 1 not basic ...
    SetCol(2, TvoStaBa, -1.5, 0);  // ... but its upper side is: row 1 at its upper bound
    SetCol(3, TvoStaUp, 0, -3.0);  // column 1: w = -3 + 4 = 1
    SetRow(0, TvoStaBa, 2.5, 0);   // fixed column 0 with basic dual row: at its upper bound
    SetRow(1, TvoStaUp, 0, 7);     // column 1 basic with value w
    SetRow(2, TvoStaBa, 1.25, 0);  // column 2 at its lower bound
    dual_->SetSolStatus(TvoSolStatPrimInf);
    t_->UndoDualize();

    const Sol<double>& s = p_.sol;
    EXPECT_EQ(TvoSolStatDualInf, s.GetSolStatus());
    EXPECT_EQ(TvoStaSb, s.GetKs()[0]);
    EXPECT_EQ(0.0, s.GetXs()[0]);
    EXPECT_EQ(0.25, s.GetDualCons()[0]);
    EXPECT_EQ(0.25, s.GetY()[0]);
    EXPECT_EQ(TvoStaUp, s.GetKs()[1]);
    EXPECT_EQ(6.0, s.GetXs()[1]);
    EXPECT_EQ(-1.5, s.GetDualCons()[1]);
    EXPECT_EQ(TvoStaUp, s.GetKx()[0]);
    EXPECT_EQ(2.0, s.GetXx()[0]);
    EXPECT_DOUBLE_EQ(3 - 2.5, s.GetRc()[0]);
    EXPECT_EQ(TvoStaBa, s.GetKx()[1]);
    EXPECT_EQ(1.0, s.GetXx()[1]);
    EXPECT_EQ(0.0, s.GetRc()[1]);
    EXPECT_EQ(TvoStaLo, s.GetKx()[2]);
    EXPECT_EQ(1.0, s.GetXx()[2]);
    EXPECT_DOUBLE_EQ(2 - 1.25, s.GetRc()[2]);
    // Column 1 (index m + 1) is the only basic item; the other position holds m + n.
    EXPECT_EQ(3, s.GetBasisHead()[0]);
    EXPECT_EQ(1.0, s.GetXb()[0]);
    EXPECT_EQ(5, s.GetBasisHead()[1]);
}

TEST_F(LpUndoDualizeTest, NonBasicDualItemsGiveBasicGivenItems) {
    SetCol(0, TvoStaFx, 0, 0.75);  // free row 0: activity is the reduced cost
    SetCol(1, TvoStaLo, 0, 0.5);   // ranged row 1: activity d + l
    SetCol(2, TvoStaUp, 0, 0);
    SetCol(3, TvoStaBa, 0, -3.8);  // column 1: w = 0.2 from its lower bound 0
    SetRow(0, TvoStaUp, 0, 1.5);   // column 0 basic: value 2 - 1.5
    SetRow(1, TvoStaUp, 0, 0);
    SetRow(2, TvoStaUp, 0, -2);  // column 2 basic: value 1 + 2 (beyond the two positions)
    dual_->SetSolStatus(TvoSolStatDualInf);
    p_.TolDual() = 0.25;  // the restored primal tolerance
    t_->UndoDualize();

    const Sol<double>& s = p_.sol;
    EXPECT_EQ(TvoSolStatPrimInf, s.GetSolStatus());
    EXPECT_EQ(TvoStaBa, s.GetKs()[0]);
    EXPECT_EQ(0.75, s.GetXs()[0]);
    EXPECT_EQ(0.0, s.GetDualCons()[0]);
    EXPECT_EQ(TvoStaBa, s.GetKs()[1]);
    EXPECT_EQ(1.5, s.GetXs()[1]);
    EXPECT_EQ(TvoStaLo, s.GetKx()[1]);  // |0.2 - 0| < 0.25
    EXPECT_EQ(0.0, s.GetXx()[1]);
    EXPECT_EQ(TvoStaBa, s.GetKx()[0]);
    EXPECT_EQ(0.5, s.GetXx()[0]);
    EXPECT_EQ(TvoStaBa, s.GetKx()[2]);
    EXPECT_EQ(3.0, s.GetXx()[2]);
    // At most m entries: rows 0 and 1 were met first.
    EXPECT_EQ(0, s.GetBasisHead()[0]);
    EXPECT_EQ(1, s.GetBasisHead()[1]);
    EXPECT_EQ(0.75, s.GetXb()[0]);
    EXPECT_EQ(1.5, s.GetXb()[1]);
}

TEST_F(LpUndoDualizeTest, BoxedColumnExactlyTolPrimFromItsLowerBoundIsAtItsUpperBound) {
    SetCol(3, TvoStaBa, 0, -3.75);  // w = 0.25
    p_.TolDual() = 0.25;
    t_->UndoDualize();
    EXPECT_EQ(TvoStaUp, p_.sol.GetKx()[1]);
    EXPECT_EQ(4.0, p_.sol.GetXx()[1]);
}

TEST_F(LpUndoDualizeTest, StatusTranslation) {
    const TvoSolStatus cases[][2] = {
        {TvoSolStatPrimFeas, TvoSolStatDualFeas},
        {TvoSolStatDualFeas, TvoSolStatPrimFeas},
        {TvoSolStatUnk, TvoSolStatUnk},
    };
    for (const auto& c : cases) {
        LpTestProblem p;
        p.Build({Lo(1)}, {Lo(0, 1)}, {{1}});
        std::unique_ptr<LpTransform> t = p.Make();
        t->Dualize();
        t->GetSol()->SetSolStatus(c[0]);
        t->UndoDualize();
        EXPECT_EQ(c[1], p.sol.GetSolStatus()) << c[0];
        EXPECT_FALSE(t->NeedExtraSolve());
    }
}

// min x s.t. x >= 1 (row), x >= 0: the dual's optimum maps to an accurate solution; a wrong dual
// point with an optimal status is flagged for a clean-up solve.
TEST(LpUndoDualizeQuality, OptimalDualIsTestedOnTheGivenProblem) {
    for (double y : {1.0, 0.5}) {
        LpTestProblem p;
        p.Build({Lo(1)}, {Lo(0, 1)}, {{1}});
        std::unique_ptr<LpTransform> t = p.Make();
        t->Dualize();
        Sol<double>& d = *t->GetSol();
        d.ModifyKx()[0] = TvoStaBa;  // dual column of the row: value y
        d.ModifyXx()[0] = y;
        d.ModifyKs()[0] = TvoStaUp;  // dual row of x at its bound c = 1
        d.ModifyXs()[0] = y;
        d.ModifyDualCons()[0] = -1.0;
        d.SetSolStatus(TvoSolStatOpt);
        t->UndoDualize();
        EXPECT_EQ(TvoSolStatOpt, p.sol.GetSolStatus());
        EXPECT_EQ(1.0, p.sol.GetXx()[0]);
        EXPECT_EQ(1.0, p.sol.GetXs()[0]);
        EXPECT_EQ(y != 1.0, t->NeedExtraSolve()) << y;
    }
}

}  // namespace
}  // namespace tvo

// Analyses of the model and its solution: bound statistics, matrix pattern, solution statistics
// and the quality report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_testutil.h"

namespace tvo {
namespace {

// Checks the printed analyses of a model by searching the log and by looking at the model's inner
// data afterwards. Tests that need content call Build, which enters a small problem and writes its
// solution by hand; the others run on the empty model. Reports are compared line by line or by
// fragments, and TrimRight removes the padding blanks that some lines carry; a line of blanks
// becomes empty because npos + 1 is 0. Several tests take copies of duals and objective around a
// report, since a report must leave the model as it found it.
std::wstring TrimRight(std::wstring s) {
    s.erase(s.find_last_not_of(L' ') + 1);
    return s;
}

// Two variables and one constraint x0 + 2 x1 <= 4, objective 3 x0 + 5 x1 + 7, and a defined
// solution x = (2, 1) with dual -1.5 and reduced costs 0.5, -0.25.
class AnalysisTest : public ModelTest {
protected:
    void Build() {
        ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
        const int idx[2] = {0, 1};
        const double val[2] = {1.0, 2.0};
        ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 4.0, 2, idx, val), TvoRetOk);
        const double obj[2] = {3.0, 5.0};
        ASSERT_EQ(TvoSetObjVars(model_, obj), TvoRetOk);
        ASSERT_EQ(TvoSetObjFix(model_, 7.0), TvoRetOk);
        const double up[2] = {10.0, 10.0};
        const TvoBoundKey keys[2] = {TvoBndRa, TvoBndRa};
        ASSERT_EQ(TvoSetKeyVars(model_, keys), TvoRetOk);
        ASSERT_EQ(TvoSetUpVars(model_, up), TvoRetOk);
        Sol<double>& sol = ModelPeer::GetSol(M());
        sol.ModifyKs()[0] = static_cast<char>(TvoStaUp);
        // The slack value fits the variables: 2 + 2 * 1 = 4, so the constraint sits at its upper
        // bound.
        sol.ModifyXs()[0] = 4.0;
        sol.ModifyY()[0] = -1.5;
        // The dual is stored in two arrays, and Duals reads both, so a sign flipped in just one of
        // them would show.
        sol.ModifyDualCons()[0] = -1.5;
        sol.ModifyKx()[0] = static_cast<char>(TvoStaBa);
        sol.ModifyKx()[1] = static_cast<char>(TvoStaBa);
        sol.ModifyXx()[0] = 2.0;
        sol.ModifyXx()[1] = 1.0;
        // Marks rather than the values of an optimum: with the dual -1.5 the reduced cost of x0
        // would be 3 + 1.5 = 4.5. Nonzero values matter here, because a lost negation of 0 would
        // go unnoticed.
        sol.ModifyRc()[0] = 0.5;
        sol.ModifyRc()[1] = -0.25;
    }
    std::vector<double> Duals() {
        Sol<double>& sol = ModelPeer::GetSol(M());
        return {sol.GetY()[0], sol.GetDualCons()[0], sol.GetRc()[0], sol.GetRc()[1]};
    }
    // Takes in the objective entry of the constraint and the fixed term besides the two variable
    // costs, so that all four are compared after a report.
    std::vector<double> Objective() {
        const RowColData& vars = ModelPeer::VarsData(M());
        const RowColData& cons = ModelPeer::ConsData(M());
        return {vars.GetObj()[0], vars.GetObj()[1], cons.GetObj()[0], ModelPeer::ObjFix(M())};
    }
};

TEST_F(AnalysisTest, UndefinedSolutionHasNoReport) {
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    const std::vector<std::wstring> lines = Lines(log_);
    // The third line is the empty piece after the final line break.
    ASSERT_EQ(lines.size(), 3u) << log_;
    EXPECT_EQ(lines[0], L"<Info> Quality LP sol : ");
    EXPECT_EQ(TrimRight(lines[1]), L"<Info>  Undefined solution");
    EXPECT_EQ(lines[2], L"");
}

TEST_F(AnalysisTest, MaximizationReportsTheHostsSignAndRestoresEverything) {
    Build();
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    const std::wstring minReport = log_;
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    // The copies are taken after the switch to maximization and before the report, so they hold
    // the stored values that the report has to leave in place.
    const std::vector<double> duals = Duals();
    const std::vector<double> objective = Objective();
    log_.clear();
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Duals(), duals);
    EXPECT_EQ(Objective(), objective);
    // The primal objective 3*2 + 5*1 + 7 = 18 keeps its sign in both senses.
    EXPECT_NE(minReport.find(L"1.8000000e+01"), std::wstring::npos) << minReport;
    EXPECT_NE(log_.find(L"1.8000000e+01"), std::wstring::npos) << log_;
    EXPECT_NE(log_.find(L" Dual solution"), std::wstring::npos);
    // A refused stream negates nothing either.
    EXPECT_EQ(TvoPrintSolQuality(model_, TvoStrAll), TvoRetPosBug);
    // The refused call must leave the signs alone; undoing a negation that was never made would
    // flip them.
    EXPECT_EQ(Duals(), duals);
    EXPECT_EQ(Objective(), objective);
    // The refusal has not emptied the model either.
    EXPECT_EQ(ModelPeer::NumVars(M()), 2);
}

// The basis {x1} is the 1x1 matrix (2): largest reciprocal pivot 0.5 (raised to 1) times the
// largest entry 2.
TEST_F(AnalysisTest, DefinedLpSolutionReportsItsBasisCondition) {
    Build();
    Sol<double>& sol = ModelPeer::GetSol(M());
    // Build marks both variables basic, but one constraint needs a basis of one. With x0 at its
    // lower bound 0, x1 = 2 keeps the constraint at 0 + 2 * 2 = 4.
    sol.ModifyKx()[0] = static_cast<char>(TvoStaLo);
    sol.ModifyXx()[0] = 0.0;
    sol.ModifyXx()[1] = 2.0;
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    const std::wstring label = L"<Info> Basis Condition Number : ";
    const std::size_t at = log_.find(label);
    ASSERT_NE(at, std::wstring::npos) << log_;
    // The number is read from just behind the label; stod stops at the first character that does
    // not belong to it. The expected value is 1 * 2 = 2.
    EXPECT_DOUBLE_EQ(std::stod(log_.substr(at + label.size())), 2.0) << log_;
}

TEST_F(AnalysisTest, QualityLeavesMatricesInTheFormItRead) {
    Build();
    ASSERT_EQ(TvoPrintACons(model_, TvoStrInfo), TvoRetOk);
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    // After both prints the matrix is still stored by columns, and its transpose has the swapped
    // size, 2 by 1 for one constraint and two variables.
    EXPECT_TRUE(ModelPeer::A(M()).IsColOrder());
    Matrix& at = ModelPeer::AT(M());
    EXPECT_EQ(at.GetCons(), 2);
    EXPECT_EQ(at.GetVars(), 1);
}

// A mixed-integer model solved as an LP gets the LP report; the statistics still call it a MIP.
TEST_F(AnalysisTest, MipHeadingsFollowTheSolveMode) {
    Build();
    // Written straight into the table; one integer variable is enough to turn the report into a
    // MIP report, which has no dual part.
    ModelPeer::VarsData(M()).GetTypesRW()[0] = static_cast<char>(TvoVarTypeInt);
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Lines(log_)[0], L"<Info> Quality MIP sol : ");
    EXPECT_EQ(log_.find(L" Dual solution"), std::wstring::npos);

    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    log_.clear();
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Lines(log_)[0], L"<Info> Quality LP sol : ");
    EXPECT_NE(log_.find(L" Dual solution"), std::wstring::npos);
    log_.clear();
    ASSERT_EQ(TvoPrintSolInfo(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Lines(log_)[0], L"<Info> Analyze MIP sol : ");
}

TEST_F(AnalysisTest, MipReportCountsSetInfeasibility) {
    Build();
    const int idx[2] = {0, 1};
    const double weights[2] = {1.0, 2.0};
    // The set alone makes the model a MIP, without an integer variable. In the solution (2, 1)
    // both members are nonzero.
    ASSERT_EQ(TvoAddSos(model_, 2, 1, idx, weights), TvoRetOk);
    ASSERT_EQ(TvoPrintSolQuality(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Lines(log_)[0], L"<Info> Quality MIP sol : ");
    EXPECT_NE(log_.find(L" Num Infeasible SOS sets"), std::wstring::npos) << log_;
}

TEST_F(AnalysisTest, BoundStatisticsHeadings) {
    ASSERT_EQ(TvoPrintConsInfo(model_, TvoStrInfo), TvoRetOk);
    std::vector<std::wstring> lines = Lines(log_);
    EXPECT_EQ(lines[0], L"<Info> Analyze slack variable : ");
    EXPECT_EQ(TrimRight(lines[1]), L"<Info>  Stats bounds       :");
    EXPECT_EQ(lines.back(), L"");
    log_.clear();
    ASSERT_EQ(TvoPrintVarsInfo(model_, TvoStrInfo), TvoRetOk);
    lines = Lines(log_);
    EXPECT_EQ(lines[0], L"<Info> Analyze variable : ");
    // The variable report ends on the fixed term of the objective, which is 0 in the empty model,
    // with no empty line behind it as in the constraint report.
    EXPECT_EQ(lines.back(), L"<Info>  --C fix            :         0.0000000e+00");
}

TEST_F(AnalysisTest, SolutionStatisticsOfTheStoredSolution) {
    ASSERT_EQ(TvoPrintSolInfo(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Lines(log_)[0], L"<Info> Analyze LP sol : ");
    // The heading appears twice even though the model has neither constraints nor variables.
    EXPECT_EQ(Count(L" Stats solution : "), 2);
}

TEST_F(AnalysisTest, PatternOfTheEmptyMatrix) {
    ASSERT_EQ(TvoPrintAInfo(model_, TvoStrInfo), TvoRetOk);
    const std::vector<std::wstring> expected = {
        L"<Info> Column-wise non zero pattern : ", L"<Info>  Total non-zeros     : 0",
        L"<Info> Row-wise non zero pattern : ", L"<Info>  Total non-zeros     : 0"};
    // Compares the whole log, so an additional line would fail the test too.
    EXPECT_EQ(Lines(log_), expected);
}

TEST_F(AnalysisTest, RefusedStreamsKeepTheModel) {
    Build();
    for (int debug = 0; debug <= 1; ++debug) {
        SetDebug(debug);
        log_.clear();
        // Three kinds of bad stream give three codes: the value for all streams is refused as
        // such, -1 lies below the range and the end marker above it.
        EXPECT_EQ(TvoPrintConsInfo(model_, TvoStrAll), TvoRetPosBug);
        EXPECT_EQ(TvoPrintVarsInfo(model_, static_cast<TvoStream>(-1)), TvoRetIndexSmall);
        EXPECT_EQ(TvoPrintSolInfo(model_, TvoStrEnd), TvoRetIndexLarge);
        EXPECT_EQ(TvoPrintAInfo(model_, TvoStrAll), TvoRetPosBug);
        EXPECT_EQ(log_.find(L"Analyze"), std::wstring::npos);
        EXPECT_EQ(ModelPeer::NumCons(M()), 1);
        // The model must survive a refused stream with debug mode on as well as off.
        EXPECT_FALSE(ModelPeer::Cleared(M()));
    }
}

}  // namespace
}  // namespace tvo

// TvoOptimize on small linear programs through the LP frame: objective sense, precision, the
// frame's log lines and the parameter tables after limits and exceptions.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "optimize_testutil.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {
namespace {

// The tests solve the small program of BuildSmallLp through Optimize() and then check two things:
// the answer, and that the model, its parameters and its log level read as the host left them. The
// helpers read the shared model_ and log_. Since log_ gathers text over all runs of a test, a test
// that optimizes twice clears it before it expects exactly one line of a kind from the later run.
class OptimizeLpTest : public OptimizeTest {
protected:
    // The field after "Optimizer Time  : " up to the end of its line, for every such line.
    std::vector<std::wstring> TimeFields() const {
        std::vector<std::wstring> fields;
        const std::wstring label = L"Optimizer Time  : ";
        // The search resumes one character past the last hit, so the same label is not found twice
        // and the loop ends.
        for (std::size_t at = log_.find(label); at != std::wstring::npos; at = log_.find(label, at + 1)) {
            const std::size_t from = at + label.size();
            // On a last line without a newline, find gives npos; the count is then larger than the
            // rest of the log and substr stops at its end.
            fields.push_back(log_.substr(from, log_.find(L'\n', from) - from));
        }
        return fields;
    }
    // Left-justified in 12 columns, fixed-point with 3 decimals.
    static bool IsTimeField(const std::wstring& f) {
        // The padding counts: "0.012" must come with seven blanks behind it, while a number of 12
        // characters such as "12345678.901" fills the field and has none.
        if (f.size() != 12) return false;
        const std::size_t end = f.find(L' ');
        const std::wstring number = f.substr(0, end);
        // After the first blank only blanks may follow. A leading blank leaves number empty, which
        // the search for the dot then rejects.
        if (end != std::wstring::npos && f.find_first_not_of(L' ', end) != std::wstring::npos) return false;
        const std::size_t dot = number.find(L'.');
        // For "0.012" the size is 5 and the dot is at 1, so 5 - 1 - 1 = 3 decimals. A dot at 0
        // means that the digit before it is absent.
        if (dot == std::wstring::npos || number.size() - dot - 1 != 3 || dot == 0) return false;
        // Turns away a sign or an exponent, which the checks above let through.
        return number.find_first_not_of(L"0123456789.") == std::wstring::npos;
    }
    void ExpectOneTimeLine() {
        const std::vector<std::wstring> fields = TimeFields();
        // Must be fatal, since the next line reads fields[0]. It leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_TRUE(IsTimeField(fields[0])) << "[" << std::string(fields[0].begin(), fields[0].end()) << "]";
    }
    void ExpectSolution(double x, double y) {
        // No expected point has a negative entry, so values left unwritten cannot pass.
        double values[2] = {-1.0, -1.0};
        ASSERT_EQ(TvoGetSolPrimVars(model_, values), TvoRetOk);
        EXPECT_NEAR(values[0], x, 1e-9);
        EXPECT_NEAR(values[1], y, 1e-9);
    }
    void ExpectHostObjective() {
        double obj[2] = {0.0, 0.0};
        double fix = 0.0;
        ASSERT_EQ(TvoGetObjVars(model_, obj), TvoRetOk);
        ASSERT_EQ(TvoGetObjFix(model_, &fix), TvoRetOk);
        // Compared exactly, without a tolerance: a change of sign that is undone gives back the
        // same double.
        EXPECT_EQ(obj[0], 3.0);
        EXPECT_EQ(obj[1], 2.0);
        EXPECT_EQ(fix, 5.0);
    }
};

TEST_F(OptimizeLpTest, MaximizationEndsInTheHostsSense) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_EQ(Count(L"Solving LP problem as a maximization problem."), 1);
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    // At (3, 1) the objective is 3*3 + 2*1 + 5 = 16, reported in the host's sense with the fixed
    // term included.
    EXPECT_NEAR(Objective(), 16.0, 1e-9);
    ExpectSolution(3.0, 1.0);
    ExpectHostObjective();
    ExpectOneTimeLine();
    // Every information item reads, 0 where the run wrote nothing.
    double mipTime = -1.0;
    ASSERT_EQ(TvoGetDbInfo(model_, TvoInfoDbMipTime, &mipTime), TvoRetOk);
    EXPECT_EQ(mipTime, 0.0);

    // A second run warm-starts from the host-sense solution and finds the same.
    log_.clear();
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_NEAR(Objective(), 16.0, 1e-9);
    ExpectSolution(3.0, 1.0);
    ExpectHostObjective();
}

TEST_F(OptimizeLpTest, IgnoredSenseIsSolvedAsMinimization) {
    BuildSmallLp();
    // Outside the range a host may set (0, 1); written into the table directly.
    ModelPeer::PrmInt(M()).GetElem(TvoPrmIntObjSense).Get(ParamCur) = TvoObjSenseIgnore;
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_EQ(Count(L"Solving LP problem as a minimization problem."), 1);
    EXPECT_FALSE(Has(L"maximization"));
    // As a minimization the program ends at (0, 0), where only the fixed term 5 is left; maximized
    // it would give 16.
    EXPECT_NEAR(Objective(), 5.0, 1e-9);
    ExpectSolution(0.0, 0.0);
    ExpectHostObjective();
    ExpectOneTimeLine();
}

TEST_F(OptimizeLpTest, TimeLineIsWrittenWithoutModuleMessages) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 2), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_FALSE(Has(L"Starting optimizer"));
    EXPECT_FALSE(Has(L"Completed optimizer"));
    ExpectOneTimeLine();
    // The log level is the host's again after the frame.
    EXPECT_EQ(ModelPeer::GetTools(M()).GetLogLevel(), 2);
}

TEST_F(OptimizeLpTest, QuadPrecisionSolvesWithoutSwitching) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimQuadPrecision, 1), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_FALSE(Has(L"Improving numerical precision"));
    EXPECT_NEAR(Objective(), 16.0, 1e-9);
    ExpectSolution(3.0, 1.0);
    ExpectHostObjective();
}

TEST_F(OptimizeLpTest, ParametersAreTheHostsAfterALimit) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    // The two time limits differ widely, so that the value in force during the run tells which of
    // them was taken.
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbMipTimeLimit, 1e30), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbOptTimeLimit, 100.0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimMaxIter, 0), TvoRetOk);
    double seen = 0.0;
    onLog = [&] {
        // Samples the table from inside the run, once the frame has logged its opening line. The
        // test for 0.0 keeps the first value seen, as later log calls come here too.
        if (seen == 0.0 && Has(L"Solving LP problem as"))
            seen = ModelPeer::PrmDb(M()).GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur);
    };
    // Not fatal, so that the hook, which refers to the local variable seen, is taken off even when
    // the code differs.
    EXPECT_EQ(Optimize(), TvoRetSimIterLimit);
    onLog = nullptr;
    // During the run the MIP time limit holds the tighter optimizer limit, 100 instead of 1e30;
    // afterwards the table must show 1e30 again.
    EXPECT_EQ(seen, 100.0);
    EXPECT_EQ(DbParam(TvoPrmDbMipTimeLimit), 1e30);
    EXPECT_EQ(IntParam(TvoPrmIntSimMaxIter), 0);
    ExpectHostObjective();
    int size = 0;
    // The size information is there although the run ended at a limit.
    ASSERT_EQ(TvoGetIntInfo(model_, TvoInfoIntSizeVars, &size), TvoRetOk);
    EXPECT_EQ(size, 2);
}

// Counts the call before it throws, so that the test can tell a callback that failed from one that
// was not reached. The exception is a standard one and carries no library code.
int ThrowingCallback(TvoWhere, void*, void* user) {
    ++*static_cast<int*>(user);
    throw std::runtime_error("host callback failed");
}

TEST_F(OptimizeLpTest, ParametersAndObjectiveAreTheHostsAfterAnException) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbMipTimeLimit, 1e30), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbOptTimeLimit, 100.0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 10), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimLogLevel, 10), TvoRetOk);
    int calls = 0;
    ModelPeer::SetCallback(M(), &ThrowingCallback, &calls);
    const int code = Optimize();
    ASSERT_GT(calls, 0) << "the simplex never reached its callback";
    // An exception without a library code reaches the host as TvoRetPosBug, not as a C++
    // exception.
    EXPECT_EQ(code, TvoRetPosBug);
    EXPECT_EQ(DbParam(TvoPrmDbMipTimeLimit), 1e30);
    EXPECT_EQ(DbParam(TvoPrmDbOptTimeLimit), 100.0);
    EXPECT_EQ(IntParam(TvoPrmIntSimLogLevel), 10);
    ExpectOneTimeLine();
    EXPECT_EQ(ModelPeer::GetTools(M()).GetLogLevel(), 10);
}

// Unlike ThrowingCallback, raises the library's own exception, whose code Optimize() hands on to
// the host.
int StoppingCallback(TvoWhere, void*, void* user) {
    ++*static_cast<int*>(user);
    ::tvo::ExcRaise(TvoRetTimeLimit, __FILE__, __PRETTY_FUNCTION__, __LINE__);
}

// A failure that does not clear the model: what the frame changed is back as the host had it.
TEST_F(OptimizeLpTest, MaximizationIsUndoneWhenAFailurePassesThrough) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    // The counts below are for the failing run alone; the complete run before it wrote the same
    // lines.
    log_.clear();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 10), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimLogLevel, 10), TvoRetOk);
    // A fresh start, so that the simplex iterates and reaches its callback.
    ModelPeer::GetSol(M()).Undefine();
    int calls = 0;
    ModelPeer::SetCallback(M(), &StoppingCallback, &calls);
    const int code = Optimize();
    ASSERT_GT(calls, 0) << "the simplex never reached its callback";
    EXPECT_EQ(code, TvoRetTimeLimit);
    ExpectHostObjective();
    EXPECT_EQ(Count(L"Solving LP problem as a maximization problem."), 1);
    ExpectOneTimeLine();
    EXPECT_EQ(ModelPeer::GetTools(M()).GetLogLevel(), 10);
    // The next run starts from no negated leftovers.
    ModelPeer::SetCallback(M(), nullptr, nullptr);
    ASSERT_EQ(Optimize(), TvoRetOk);
    // Had the objective stayed negated, this run would maximize -3x - 2y - 5 and end at (0, 0)
    // instead of (3, 1).
    EXPECT_NEAR(Objective(), 16.0, 1e-9);
    ExpectSolution(3.0, 1.0);
}

// Debug mode checks the bounds before and the sizes after a successful run.
TEST_F(OptimizeLpTest, DebugModeRunPassesItsChecks) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 1), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_NEAR(Objective(), 16.0, 1e-9);
}

TEST_F(OptimizeLpTest, ModelWithoutVariablesIsSolved) {
    // A row without entries has activity 0, which meets the upper bound 4, so the model is
    // feasible and its objective is the fixed term alone.
    ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 4.0, 0, kNoIdx, kNoVal), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(model_, 2.5), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_NEAR(Objective(), 2.5, 1e-12);
    ExpectOneTimeLine();
}

TEST_F(OptimizeLpTest, MixedIntegerSolvedAsLpKeepsItsTypes) {
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(TvoSetTypeVarsI(model_, 1, TvoVarTypeInt), TvoRetOk);
    // The relaxation's optimum (3, 1) happens to be integral; y's bound 0.5 would not be.
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_NEAR(Objective(), 16.0, 1e-9);
    // Starts from a type that neither variable has, so that entries left unwritten fail below.
    TvoVarType types[2] = {TvoVarTypeBin, TvoVarTypeBin};
    ASSERT_EQ(TvoGetTypeVars(model_, types), TvoRetOk);
    // Only variable 1 was made integer; solving the relaxation must neither drop that type nor
    // spread it to variable 0.
    EXPECT_EQ(types[0], TvoVarTypeCont);
    EXPECT_EQ(types[1], TvoVarTypeInt);
}

}  // namespace
}  // namespace tvo

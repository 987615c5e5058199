// Infinite values where a solve needs finite ones, read from LP and MPS text or set through the
// interface, and a coefficient so near the largest double that the long double clean-up's answer
// does not fit a double: optimize ends with a verdict or the documented code, never with an
// internal error, and keeps the model as read, so that a second optimize answers the same. Each
// case runs with presolve on and off (the faults lay on both roads).
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "optimize/optimize_testutil.h"
#include "support/datafiles.h"

namespace tvo {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNotChecked = std::numeric_limits<double>::quiet_NaN();

enum class Source { Lp, Mps, DataFile, Api };

struct Case {
    const char* name;
    Source source;
    const char* text;                    // LP or MPS text, or the data file's path in the shared data folder
    std::function<void(TvoModel)> edit;  // Api: applied to min x + 2y s.t. c1: x + y >= 1 (optimum 1)
    int code;
    TvoSolStatus status;
    double objective;       // kNotChecked: not compared
    const wchar_t* line;    // a line of the log, or null
    bool numericalAllowed;  // TvoRetNumerical may stand for the verdict (data near the double's end)
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Sets key and both bounds of variable (or constraint) i.
void Bounds(TvoModel m, bool var, int i, TvoBoundKey key, double lo, double up) {
    ASSERT_EQ(var ? TvoSetKeyVarsI(m, i, key) : TvoSetKeyConsI(m, i, key), TvoRetOk);
    ASSERT_EQ(var ? TvoSetLoVarsI(m, i, lo) : TvoSetLoConsI(m, i, lo), TvoRetOk);
    ASSERT_EQ(var ? TvoSetUpVarsI(m, i, up) : TvoSetUpConsI(m, i, up), TvoRetOk);
}

// The library's answer to one optimize.
struct Answer {
    int code = -1;
    TvoSolStatus status = TvoSolStatUnk;
    double objective = 0.0;
};

class InfiniteValuesTest : public OptimizeTest, public ::testing::WithParamInterface<Case> {
protected:
    // False when the case's data file is not in the shared data folder.
    bool Load(const Case& c) {
        switch (c.source) {
            case Source::Lp:
            case Source::Mps: {
                const TvoProblemFormat format =
                    c.source == Source::Lp ? TvoProblemFormatLp : TvoProblemFormatMps;
                EXPECT_EQ(
                    TvoReadStringProblem(model_, c.text, TvoCompressionTypeNone, TvoEncodingTypeNone, format),
                    TvoRetOk);
                return true;
            }
            case Source::DataFile: {
                const std::string path = datatest::ExistingDataFile(c.text);
                if (path.empty()) return false;
                EXPECT_EQ(TvoReadProblem(model_, path.c_str()), TvoRetOk);
                return true;
            }
            case Source::Api: {
                const int idx[] = {0, 1};
                const double obj[] = {1.0, 2.0};
                const double row[] = {1.0, 1.0};
                EXPECT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
                EXPECT_EQ(TvoSetObjVars(model_, obj), TvoRetOk);
                EXPECT_EQ(TvoAddCon(model_, TvoBndLo, 1.0, 0.0, 2, idx, row), TvoRetOk);
                c.edit(model_);
                return true;
            }
        }
        return false;
    }

    Answer Solve() {
        Answer a;
        a.code = Optimize();
        EXPECT_EQ(TvoGetSolStatus(model_, &a.status), TvoRetOk);
        if (a.code == TvoRetOk && a.status == TvoSolStatOpt) {
            EXPECT_EQ(TvoGetDbInfo(model_, TvoInfoDbPrimObj, &a.objective), TvoRetOk);
        }
        return a;
    }

    int Count(int (*get)(TvoModel, int*)) {
        int n = -1;
        EXPECT_EQ(get(model_, &n), TvoRetOk);
        return n;
    }
};

TEST_P(InfiniteValuesTest, VerdictOrDocumentedCodeAndTheModelKept) {
    const Case& c = GetParam();
    for (const int presolve : {static_cast<int>(TvoPreFree), static_cast<int>(TvoPreOff)}) {
        SCOPED_TRACE(presolve == TvoPreOff ? "presolve off" : "presolve on");
        TvoFreeModel(nullptr, &model_);
        log_.clear();
        SetUp();
        if (!Load(c)) GTEST_SKIP() << c.text << " is not in the shared data folder";
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntPresolve, presolve), TvoRetOk);
        const int cons = Count(TvoGetCons);
        const int vars = Count(TvoGetVars);
        ASSERT_GT(vars, 0);

        const Answer first = Solve();
        EXPECT_NE(first.code, TvoRetPosBug) << std::string(log_.begin(), log_.end());
        if (c.numericalAllowed && first.code == TvoRetNumerical) {
            // The documented refusal of data the solver cannot carry through.
        } else {
            EXPECT_EQ(first.code, c.code);
            EXPECT_EQ(first.status, c.status);
            if (!std::isnan(c.objective)) {
                EXPECT_NEAR(first.objective, c.objective, 1e-9);
            }
        }
        if (c.line != nullptr) {
            EXPECT_TRUE(Has(c.line)) << std::string(log_.begin(), log_.end());
        }

        // Kept as read, and answered alike.
        EXPECT_EQ(Count(TvoGetCons), cons);
        EXPECT_EQ(Count(TvoGetVars), vars);
        const Answer second = Solve();
        EXPECT_EQ(second.code, first.code);
        EXPECT_EQ(second.status, first.status);
        EXPECT_NEAR(second.objective, first.objective, 1e-9);
        EXPECT_EQ(Count(TvoGetCons), cons);
    }
}

// min x + 2y s.t. c1: x + y >= 1, then the named bound or side.
const char kMpsHead[] =
    "NAME inf\nROWS\n N obj\n G c1\n L c2\nCOLUMNS\n x obj 1 c1 1\n x c2 1\n y obj 2 c1 1\n y c2 1\n";

std::string Mps(const char* rhs, const char* bounds) {
    return std::string(kMpsHead) + "RHS\n rhs c1 1\n" + rhs + (bounds[0] != '\0' ? "BOUNDS\n" : "") + bounds +
           "ENDATA\n";
}

const std::string kColumnAtInfinity = Mps(" rhs c2 10\n", " LO bnd x inf\n UP bnd x inf\n");
const std::string kLRowAtMinusInfinity = Mps(" rhs c2 -inf\n", "");
const std::string kGRowAtInfinity = Mps(" rhs c2 10\n rhs c1 inf\n", "");
const std::string kFreeSidesAtInfinity = Mps(" rhs c2 inf\n", " LO bnd x -inf\n UP bnd y inf\n");

// min -0.6 w s.t. r1: 1e308 u + v = 0, r2: -t + w = 0, r3: -v + 0.109 t <= 0, all >= 0: u, v, t
// and w are 0, the optimum is 0. The long double clean-up takes a reduced cost beyond the largest
// double here.
const char kCoefficientNearDoubleMax[] =
    "NAME near\nROWS\n E r1\n E r2\n L r3\n N obj\nCOLUMNS\n    u  r1  1e308\n    v  r3  -1\n    v  r1  1\n"
    "    t  r3  0.109\n    t  r2  -1\n    w  r2  1\n    w  obj  -0.6\nRHS\nENDATA\n";

const Case kCases[] = {
    {"MpsColumnFixedAtInfinity", Source::Mps, kColumnAtInfinity.c_str(), nullptr, TvoRetOk, TvoSolStatPrimInf,
     kNotChecked, L"Variable 0 (x) has lower bound inf, no finite value reaches it", false},
    {"MpsLRowAtMinusInfinity", Source::Mps, kLRowAtMinusInfinity.c_str(), nullptr, TvoRetOk,
     TvoSolStatPrimInf, kNotChecked, L"Constraint 1 (c2) has upper bound -inf, no finite value reaches it",
     false},
    {"MpsGRowAtInfinity", Source::Mps, kGRowAtInfinity.c_str(), nullptr, TvoRetOk, TvoSolStatPrimInf,
     kNotChecked, L"Constraint 0 (c1) has lower bound inf", false},
    // The LP reader's infinity is 1e50.
    {"LpUpperBoundAtMinusInfinity", Source::Lp,
     "Minimize\n obj: x + 2 y\nSubject To\n c1: x + y >= 1\nBounds\n x <= -inf\nEnd\n", nullptr, TvoRetOk,
     TvoSolStatPrimInf, kNotChecked, L"Variable 0 (x) has upper bound -1.0000000e+50", false},
    {"LpRowAtInfinity", Source::Lp, "Minimize\n obj: x + 2 y\nSubject To\n c1: x + y >= +inf\nEnd\n", nullptr,
     TvoRetOk, TvoSolStatPrimInf, kNotChecked, L"Constraint 0 (c1) has lower bound 1.0000000e+50", false},
    {"ApiVariableFixedAtMinusInfinity", Source::Api, "",
     [](TvoModel m) { Bounds(m, true, 0, TvoBndFx, -kInf, -kInf); }, TvoRetOk, TvoSolStatPrimInf, kNotChecked,
     L"Variable 0 has lower bound -inf", false},
    {"ApiVariableRangedAtInfinity", Source::Api, "",
     [](TvoModel m) { Bounds(m, true, 1, TvoBndRa, kInf, kInf); }, TvoRetOk, TvoSolStatPrimInf, kNotChecked,
     L"Variable 1 has lower bound inf", false},
    {"ApiConstraintFixedAtInfinity", Source::Api, "",
     [](TvoModel m) { Bounds(m, false, 0, TvoBndFx, kInf, kInf); }, TvoRetOk, TvoSolStatPrimInf, kNotChecked,
     L"Constraint 0 has lower bound inf", false},
    {"ApiConstraintFixedOverTheWholeLine", Source::Api, "",
     [](TvoModel m) { Bounds(m, false, 0, TvoBndFx, -kInf, kInf); }, TvoRetOk, TvoSolStatPrimInf, kNotChecked,
     L"Constraint 0 has lower bound -inf", false},
    // Infinities on the side that bounds nothing: solved as without them.
    {"MpsFreeSidesAtInfinity", Source::Mps, kFreeSidesAtInfinity.c_str(), nullptr, TvoRetOk, TvoSolStatOpt,
     1.0, nullptr, false},
    {"ApiRangeOverTheWholeLine", Source::Api, "",
     [](TvoModel m) { Bounds(m, true, 0, TvoBndRa, -kInf, kInf); }, TvoRetOk, TvoSolStatOpt, 1.0, nullptr,
     false},
    // A network (the column has -1 in a and 1 in b): the network simplex, which runs before
    // presolve, takes the lower bound -inf as none. min -2x s.t. -x <= 5, x <= 3: x = 3.
    {"MpsNetworkArcWithLowerBoundAtMinusInfinity", Source::Mps,
     "NAME net\nROWS\n N obj\n L a\n L b\nCOLUMNS\n    x  obj  -2  a  -1\n    x  b  1\nRHS\n    rhs  a  5  b "
     " 3\n"
     "BOUNDS\n LO bnd x -inf\nENDATA\n",
     nullptr, TvoRetOk, TvoSolStatOpt, -6.0, L"Solving LP problem as a network problem", false},
    // Coefficients are refused as not finite.
    {"MpsInfiniteObjective", Source::Mps,
     "NAME o\nROWS\n N obj\n G c1\nCOLUMNS\n x obj inf c1 1\nRHS\n rhs c1 1\nENDATA\n", nullptr, TvoRetNan,
     TvoSolStatUnk, kNotChecked, L"has an objective coefficient that is not a finite number", false},
    {"MpsInfiniteCoefficient", Source::Mps,
     "NAME a\nROWS\n N obj\n G c1\nCOLUMNS\n x obj 1 c1 -inf\nRHS\n rhs c1 1\nENDATA\n", nullptr, TvoRetNan,
     TvoSolStatUnk, kNotChecked, L"has a coefficient that is not a finite number", false},
    {"ApiInfiniteCoefficient", Source::Api, "",
     [](TvoModel m) { ASSERT_EQ(TvoSetAIJ(m, 0, 1, -kInf), TvoRetOk); }, TvoRetNan, TvoSolStatUnk,
     kNotChecked, L"Variable 1 has a coefficient that is not a finite number", false},
    {"MpsCoefficientNearDoubleMax", Source::Mps, kCoefficientNearDoubleMax, nullptr, TvoRetOk, TvoSolStatOpt,
     0.0, nullptr, true},
    // min 1e308 x - 1e308 y s.t. x - y = 0, x + y <= 4: both terms overflow the double range at
    // x = y = 2, the objective 0 does not.
    {"MpsObjectiveTermsBeyondDoubleRange", Source::Mps,
     "NAME ovf\nROWS\n N obj\n E a\n L b\nCOLUMNS\n    x  obj  1e308  a  1\n    x  b  1\n"
     "    y  obj  -1e308  a  -1\n    y  b  1\nRHS\n    rhs  b  4\nENDATA\n",
     nullptr, TvoRetOk, TvoSolStatOpt, 0.0, nullptr, false},
    // The collection's models of these faults (afiro with the value put in).
    {"FaultFileInfBound", Source::DataFile, "faults/inf_bound.mps", nullptr, TvoRetOk, TvoSolStatPrimInf,
     kNotChecked, L"Variable 0 (X01) has lower bound inf", false},
    {"FaultFileInfRhs", Source::DataFile, "faults/inf_rhs.mps", nullptr, TvoRetOk, TvoSolStatPrimInf,
     kNotChecked, L"(X51) has upper bound -inf", false},
    {"FaultFileInfUpper", Source::DataFile, "faults/inf_upper.lp", nullptr, TvoRetOk, TvoSolStatPrimInf,
     kNotChecked, L"Variable 0 (x) has upper bound -1.0000000e+50", false},
    {"FaultFileCoefficient1e308", Source::DataFile, "faults/obj_1e308.mps", nullptr, TvoRetOk, TvoSolStatOpt,
     0.0, nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, InfiniteValuesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace tvo

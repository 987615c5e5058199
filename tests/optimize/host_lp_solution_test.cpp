// A host's view of an LP solve: the model is read, solved and read back through the public header
// alone, and the optimality conditions are checked from the data the getters hand out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/datafiles.h"
#include "tarvo.h"

namespace {

using tvo::datatest::kDataDir;
using tvo::datatest::KnownLp;
using tvo::datatest::KnownLps;

const double kTol = 1e-6;

bool HasLower(TvoBoundKey key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
bool HasUpper(TvoBoundKey key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

// Frees the model and its environment however the test leaves.
struct HostSession {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    ~HostSession() {
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
};

// The problem as the getters report it; the matrix both by constraint and by variable.
struct HostLp {
    int m = 0;
    int n = 0;
    int sense = TvoObjSenseMin;
    double objFix = 0.0;
    std::vector<double> obj;
    std::vector<TvoBoundKey> conKey, varKey;
    std::vector<double> conLo, conUp, varLo, varUp;
    std::vector<int> rowBegin, rowIdx, colBegin, colIdx;
    std::vector<double> rowVal, colVal;

    // Effective bounds: a side the key does not have is infinite; a fixed item sits at its lower bound.
    double Lower(TvoBoundKey key, double lo) const {
        return HasLower(key) ? lo : -std::numeric_limits<double>::infinity();
    }
    double Upper(TvoBoundKey key, double lo, double up) const {
        if (key == TvoBndFx) return lo;
        return HasUpper(key) ? up : std::numeric_limits<double>::infinity();
    }
};

struct HostSol {
    TvoSolStatus status = TvoSolStatUnk;
    double primObj = 0.0;
    std::vector<double> xs, ys, xx, rc;
    std::vector<TvoStatusKey> ks, kx;
};

void ReadProblemBack(TvoModel model, HostLp& lp) {
    ASSERT_EQ(TvoGetCons(model, &lp.m), TvoRetOk);
    ASSERT_EQ(TvoGetVars(model, &lp.n), TvoRetOk);
    ASSERT_EQ(TvoGetIntParam(model, TvoPrmIntObjSense, &lp.sense), TvoRetOk);
    ASSERT_EQ(TvoGetObjFix(model, &lp.objFix), TvoRetOk);
    const size_t m = static_cast<size_t>(lp.m), n = static_cast<size_t>(lp.n);
    lp.obj.resize(n);
    lp.conKey.resize(m);
    lp.conLo.resize(m);
    lp.conUp.resize(m);
    lp.varKey.resize(n);
    lp.varLo.resize(n);
    lp.varUp.resize(n);
    ASSERT_EQ(TvoGetObjVars(model, lp.obj.data()), TvoRetOk);
    ASSERT_EQ(TvoGetKeyCons(model, lp.conKey.data()), TvoRetOk);
    ASSERT_EQ(TvoGetLoCons(model, lp.conLo.data()), TvoRetOk);
    ASSERT_EQ(TvoGetUpCons(model, lp.conUp.data()), TvoRetOk);
    ASSERT_EQ(TvoGetKeyVars(model, lp.varKey.data()), TvoRetOk);
    ASSERT_EQ(TvoGetLoVars(model, lp.varLo.data()), TvoRetOk);
    ASSERT_EQ(TvoGetUpVars(model, lp.varUp.data()), TvoRetOk);

    int nz = 0;
    ASSERT_EQ(TvoGetANz(model, &nz), TvoRetOk);
    int rowNz = 0, colNz = 0;
    ASSERT_EQ(TvoGetANzConsFromTo(model, 0, lp.m, &rowNz), TvoRetOk);
    ASSERT_EQ(TvoGetANzVarsFromTo(model, 0, lp.n, &colNz), TvoRetOk);
    ASSERT_EQ(rowNz, nz);
    ASSERT_EQ(colNz, nz);
    const size_t size = static_cast<size_t>(nz) + 1;
    lp.rowBegin.assign(m + 1, 0);
    lp.rowIdx.assign(size, -1);
    lp.rowVal.assign(size, 0.0);
    lp.colBegin.assign(n + 1, 0);
    lp.colIdx.assign(size, -1);
    lp.colVal.assign(size, 0.0);
    ASSERT_EQ(TvoGetAConsFromTo(model, 0, lp.m, lp.rowBegin.data(), lp.rowIdx.data(), lp.rowVal.data()),
              TvoRetOk);
    ASSERT_EQ(TvoGetAVarsFromTo(model, 0, lp.n, lp.colBegin.data(), lp.colIdx.data(), lp.colVal.data()),
              TvoRetOk);
    ASSERT_EQ(lp.rowBegin[m], nz);
    ASSERT_EQ(lp.colBegin[n], nz);
    for (int k = 0; k < nz; ++k) {
        ASSERT_TRUE(lp.rowIdx[k] >= 0 && lp.rowIdx[k] < lp.n) << "row entry " << k;
        ASSERT_TRUE(lp.colIdx[k] >= 0 && lp.colIdx[k] < lp.m) << "column entry " << k;
    }
}

void ReadSolutionBack(TvoModel model, const HostLp& lp, HostSol& sol) {
    ASSERT_EQ(TvoGetSolStatus(model, &sol.status), TvoRetOk);
    ASSERT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &sol.primObj), TvoRetOk);
    const size_t m = static_cast<size_t>(lp.m), n = static_cast<size_t>(lp.n);
    sol.xs.assign(m, 0.0);
    sol.ys.assign(m, 0.0);
    sol.ks.assign(m, TvoStaUn);
    sol.xx.assign(n, 0.0);
    sol.rc.assign(n, 0.0);
    sol.kx.assign(n, TvoStaUn);
    ASSERT_EQ(TvoGetSolPrimCons(model, sol.xs.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolKeyPrimCons(model, sol.ks.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolDualCons(model, sol.ys.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolPrimVars(model, sol.xx.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolKeyPrimVars(model, sol.kx.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolDualVars(model, sol.rc.data()), TvoRetOk);
}

// Keeps the worst item of one condition, measured as violation over its own tolerance, so a
// failing model reports one line per condition instead of one per item.
class Worst {
public:
    explicit Worst(const char* what) : what_(what) {}
    void Note(int item, double violation, double tol) {
        if (!(violation <= tol)) {
            ++count_;
            const double ratio =
                std::isnan(violation) ? std::numeric_limits<double>::infinity() : violation / tol;
            if (ratio > ratio_) {
                ratio_ = ratio;
                item_ = item;
                violation_ = violation;
                tol_ = tol;
            }
        }
    }
    void Expect() const {
        EXPECT_EQ(count_, 0) << what_ << ": " << count_ << " items fail; worst item " << item_ << " by "
                             << violation_ << " (tolerance " << tol_ << ")";
    }

private:
    const char* what_;
    int count_ = 0;
    int item_ = -1;
    double ratio_ = 0.0;
    double violation_ = 0.0;
    double tol_ = 0.0;
};

// Distance of v outside [lo, up]; 0 inside.
double Outside(double v, double lo, double up) {
    return std::max({0.0, lo - v, v - up});
}

// The checks shared by both kinds of items, given the item's effective bounds, primal value,
// status key, dual value (reduced cost, or constraint dual) and the tolerances of both sides.
// sense is +1 for a minimization and -1 for a maximization: a dual pushing against a lower bound
// is then nonpositive instead of nonnegative.
struct ItemChecks {
    Worst bound{"within bounds"};
    Worst keyLo{"key Lo at its lower bound"};
    Worst keyUp{"key Up at its upper bound"};
    Worst keyFx{"key Fx at both bounds"};
    Worst keyBasic{"key Ba or Sb has a zero dual"};
    Worst keyKnown{"key set"};
    Worst dualLo{"dual sign at lower bound"};
    Worst dualUp{"dual sign at upper bound"};
    Worst slackness{"dual zero off its bounds"};

    // pscale: the size of the item's primal value (1 for a variable, the largest term of its
    // activity for a constraint); the primal tolerance is kTol times it or the bound's size.
    void Note(int k, double lo, double up, double x, TvoStatusKey key, double dual, double sense,
              double pscale, double tolD) {
        const double tolLo = kTol * std::max(pscale, std::isfinite(lo) ? std::fabs(lo) : 0.0);
        const double tolUp = kTol * std::max(pscale, std::isfinite(up) ? std::fabs(up) : 0.0);
        bound.Note(k, Outside(x, lo, up), x < lo ? tolLo : tolUp);
        const double sd = sense * dual;
        switch (key) {
            case TvoStaLo:
                keyLo.Note(k, std::isfinite(lo) ? std::fabs(x - lo) : std::numeric_limits<double>::infinity(),
                           tolLo);
                dualLo.Note(k, -sd, tolD);
                break;
            case TvoStaUp:
                keyUp.Note(k, std::isfinite(up) ? std::fabs(x - up) : std::numeric_limits<double>::infinity(),
                           tolUp);
                dualUp.Note(k, sd, tolD);
                break;
            case TvoStaFx: {
                const double off = std::max(std::fabs(x - lo), std::fabs(x - up));
                keyFx.Note(k, std::isfinite(off) ? off : std::numeric_limits<double>::infinity(),
                           std::max(tolLo, tolUp));
                break;
            }
            case TvoStaBa:
            case TvoStaSb:
                keyBasic.Note(k, std::fabs(dual), tolD);
                break;
            default:
                keyKnown.Note(k, 1.0, 0.0);
                break;
        }
        // Complementary slackness from the values alone: off its lower bound the dual may not push
        // up, off its upper bound it may not push down.
        const bool offLo = !std::isfinite(lo) || x > lo + tolLo;
        const bool offUp = !std::isfinite(up) || x < up - tolUp;
        if (offLo) slackness.Note(k, sd, tolD);
        if (offUp) slackness.Note(k, -sd, tolD);
    }

    void Expect() const {
        for (const Worst* w :
             {&bound, &keyLo, &keyUp, &keyFx, &keyBasic, &keyKnown, &dualLo, &dualUp, &slackness})
            w->Expect();
    }
};

// Checks the solution against the problem: activities, bounds, objective, reduced costs
// d = c - A'y, dual signs, complementary slackness, keys against values and the basis size.
void CheckOptimality(const HostLp& lp, const HostSol& sol) {
    const double sense = lp.sense == TvoObjSenseMax ? -1.0 : 1.0;

    // Row activities from the rows, A'y from the columns.
    Worst activity("reported constraint value equals A x");
    std::vector<double> rowScale(static_cast<size_t>(lp.m), 1.0);
    for (int i = 0; i < lp.m; ++i) {
        double r = 0.0;
        for (int k = lp.rowBegin[i]; k < lp.rowBegin[i + 1]; ++k) {
            const double t = lp.rowVal[k] * sol.xx[lp.rowIdx[k]];
            r += t;
            rowScale[i] = std::max(rowScale[i], std::fabs(t));
        }
        activity.Note(i, std::fabs(r - sol.xs[i]), kTol * rowScale[i]);
    }
    activity.Expect();

    Worst reducedCost("reported reduced cost equals c - A'y");
    std::vector<double> colScale(static_cast<size_t>(lp.n), 1.0);
    ItemChecks vars;
    for (int j = 0; j < lp.n; ++j) {
        double d = lp.obj[j];
        colScale[j] = std::max(1.0, std::fabs(lp.obj[j]));
        for (int k = lp.colBegin[j]; k < lp.colBegin[j + 1]; ++k) {
            const double t = lp.colVal[k] * sol.ys[lp.colIdx[k]];
            d -= t;
            colScale[j] = std::max(colScale[j], std::fabs(t));
        }
        reducedCost.Note(j, std::fabs(d - sol.rc[j]), kTol * colScale[j]);
        const TvoBoundKey key = lp.varKey[j];
        vars.Note(j, lp.Lower(key, lp.varLo[j]), lp.Upper(key, lp.varLo[j], lp.varUp[j]), sol.xx[j],
                  sol.kx[j], sol.rc[j], sense, 1.0, kTol * colScale[j]);
    }
    reducedCost.Expect();
    {
        SCOPED_TRACE("variables");
        vars.Expect();
    }

    // A constraint's dual is scaled by its row's size: its units are those of c over those of A.
    ItemChecks cons;
    for (int i = 0; i < lp.m; ++i) {
        double rowMax = 0.0;
        for (int k = lp.rowBegin[i]; k < lp.rowBegin[i + 1]; ++k)
            rowMax = std::max(rowMax, std::fabs(lp.rowVal[k]));
        const TvoBoundKey key = lp.conKey[i];
        const double tolD = kTol * std::max(1.0, rowMax == 0.0 ? 1.0 : 1.0 / rowMax);
        cons.Note(i, lp.Lower(key, lp.conLo[i]), lp.Upper(key, lp.conLo[i], lp.conUp[i]), sol.xs[i],
                  sol.ks[i], sol.ys[i], sense, rowScale[i], tolD);
    }
    {
        SCOPED_TRACE("constraints");
        cons.Expect();
    }

    double cx = lp.objFix, cxScale = std::max(1.0, std::fabs(lp.objFix));
    for (int j = 0; j < lp.n; ++j) {
        cx += lp.obj[j] * sol.xx[j];
        cxScale = std::max(cxScale, std::fabs(lp.obj[j] * sol.xx[j]));
    }
    EXPECT_LE(std::fabs(cx - sol.primObj), kTol * cxScale)
        << "c x + constant " << cx << ", reported " << sol.primObj;

    // A simplex solution has exactly one basic item per constraint.
    const long basic = std::count(sol.ks.begin(), sol.ks.end(), TvoStaBa) +
                       std::count(sol.kx.begin(), sol.kx.end(), TvoStaBa);
    EXPECT_EQ(basic, lp.m) << "basic items";
}

// ---- the sign convention pinned on a small LP built through the same interface ----

// min -x0 - x1 + x2 - x3 + 2 x4 + 3
//   r0: x0 + 2 x1 <= 4     r1: 3 x0 + x1 <= 6     r2: x0 + x1 + x2 >= 0.5     r3: x4 >= 1
//   0 <= x0 <= 10, 0 <= x1 <= 1.5, 0 <= x2 <= 5, 0 <= x3 <= 2, x4 free
// Optimum x = (1.6, 1.2, 0, 2, 1), objective 0.2; duals y = (-0.4, -0.2, 0, 2), d = (0, 0, 1, -1, 0).
void BuildSmallLp(TvoModel model, int sense) {
    const TvoBoundKey conKeys[] = {TvoBndUp, TvoBndUp, TvoBndLo, TvoBndLo};
    const double conLo[] = {0.0, 0.0, 0.5, 1.0};
    const double conUp[] = {4.0, 6.0, 0.0, 0.0};
    const int rowBegin[] = {0, 2, 4, 7, 8};
    const int rowIdx[] = {0, 1, 0, 1, 0, 1, 2, 4};
    const double rowVal[] = {1, 2, 3, 1, 1, 1, 1, 1};
    const double obj[] = {-1, -1, 1, -1, 2};
    const TvoBoundKey varKeys[] = {TvoBndRa, TvoBndRa, TvoBndRa, TvoBndRa, TvoBndFr};
    const double varLo[] = {0, 0, 0, 0, 0};
    const double varUp[] = {10, 1.5, 5, 2, 0};
    const double s = sense == TvoObjSenseMax ? -1.0 : 1.0;
    ASSERT_EQ(TvoAddEmptyVars(model, 5), TvoRetOk);
    for (int j = 0; j < 5; ++j) {
        ASSERT_EQ(TvoSetObjVarsI(model, j, s * obj[j]), TvoRetOk);
        ASSERT_EQ(TvoSetKeyVarsI(model, j, varKeys[j]), TvoRetOk);
        ASSERT_EQ(TvoSetLoVarsI(model, j, varLo[j]), TvoRetOk);
        ASSERT_EQ(TvoSetUpVarsI(model, j, varUp[j]), TvoRetOk);
    }
    ASSERT_EQ(TvoAddConsEx(model, 4, conKeys, conLo, conUp, rowBegin, rowIdx, rowVal), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(model, s * 3.0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntObjSense, sense), TvoRetOk);
}

TEST(HostLpSignConventionTest, SmallLpReadsBackTheTextbookConvention) {
    for (int sense : {int(TvoObjSenseMin), int(TvoObjSenseMax)}) {
        SCOPED_TRACE(sense == TvoObjSenseMax ? "maximize" : "minimize");
        HostSession s;
        ASSERT_EQ(TvoMakeEnv(&s.env), TvoRetOk);
        ASSERT_EQ(TvoMakeModel(s.env, &s.model), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, 0), TvoRetOk);
        BuildSmallLp(s.model, sense);
        ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
        HostLp lp;
        HostSol sol;
        ReadProblemBack(s.model, lp);
        ReadSolutionBack(s.model, lp, sol);
        ASSERT_EQ(sol.status, TvoSolStatOpt);

        // Maximizing the negated problem: same point, objective, duals and reduced costs negated.
        const double sg = sense == TvoObjSenseMax ? -1.0 : 1.0;
        EXPECT_NEAR(sol.primObj, sg * 0.2, 1e-9);
        const double x[] = {1.6, 1.2, 0, 2, 1}, d[] = {0, 0, 1, -1, 0};
        const double r[] = {4, 6, 2.8, 1}, y[] = {-0.4, -0.2, 0, 2};
        const TvoStatusKey kx[] = {TvoStaBa, TvoStaBa, TvoStaLo, TvoStaUp, TvoStaBa};
        const TvoStatusKey ks[] = {TvoStaUp, TvoStaUp, TvoStaBa, TvoStaLo};
        for (int j = 0; j < 5; ++j) {
            EXPECT_NEAR(sol.xx[j], x[j], 1e-9) << "x" << j;
            EXPECT_NEAR(sol.rc[j], sg * d[j], 1e-9) << "d" << j;
            EXPECT_EQ(sol.kx[j], kx[j]) << "key of x" << j;
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(sol.xs[i], r[i], 1e-9) << "r" << i;
            EXPECT_NEAR(sol.ys[i], sg * y[i], 1e-9) << "y" << i;
            EXPECT_EQ(sol.ks[i], ks[i]) << "key of r" << i;
        }
        CheckOptimality(lp, sol);
    }
}

// ---- every LP of the shared data folder with a known optimum ----

// Every file at presolve off, the default level and the full level: each answer is checked against
// the known optimum and the conditions on the problem as given.
class HostLpSolutionTest : public ::testing::TestWithParam<std::tuple<KnownLp, int>> {};

TEST_P(HostLpSolutionTest, OptimalSolutionMeetsTheConditions) {
    const KnownLp& known = std::get<0>(GetParam());
    const int level = std::get<1>(GetParam());
    const std::string path = kDataDir + "/" + known.file;
    if (!std::ifstream(path).good()) GTEST_SKIP() << "file not present";

    HostSession s;
    ASSERT_EQ(TvoMakeEnv(&s.env), TvoRetOk);
    ASSERT_EQ(TvoMakeModel(s.env, &s.model), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, 0), TvoRetOk);
    ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(s.model, TvoPrmDbOptTimeLimit, 120.0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntPresolve, level), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);

    HostLp lp;
    HostSol sol;
    ReadProblemBack(s.model, lp);
    ReadSolutionBack(s.model, lp, sol);
    ASSERT_EQ(sol.status, TvoSolStatOpt);
    EXPECT_LE(std::fabs(sol.primObj - known.optimum), kTol * std::max(1.0, std::fabs(known.optimum)))
        << "objective " << sol.primObj << ", known " << known.optimum;
    CheckOptimality(lp, sol);
}

std::string FileTestName(const ::testing::TestParamInfo<std::tuple<KnownLp, int>>& info) {
    std::string name = std::get<0>(info.param).file.substr(3);
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name + "_presolve" + std::to_string(std::get<1>(info.param));
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HostLpSolutionTest);
INSTANTIATE_TEST_SUITE_P(Lp, HostLpSolutionTest,
                         ::testing::Combine(::testing::ValuesIn(KnownLps()),
                                            ::testing::Values(TvoPreOff, TvoPreFree, TvoPreFull)),
                         FileTestName);

}  // namespace

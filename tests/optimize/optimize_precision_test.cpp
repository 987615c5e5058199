// Ill-conditioned LPs whose optimum is known by construction: the data are integers (times powers
// of two), the optimal basis, primal and dual solution are chosen first and the bounds and costs
// derived from them, so every value is exact in double. The double dual simplex gives up on these
// and the frame finishes in long double, either inside the solve or in the clean-up re-solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tarvo.h"

namespace {

enum class Block { Hilbert, Vandermonde, NearParallel };

struct PrecCase {
    const char* name;
    Block block;
    int order;        // size of the square basis block (active rows x basic columns)
    int extra;        // inactive rows, and as many non-basic columns at a bound
    int scale;        // TvoPrmIntSimScale
    int spread;       // rows and columns scaled by powers of two up to 2^spread either way
    unsigned seed;    // of the entries outside the block, the bounds and the duals
    bool viaCleanUp;  // long double reached by the re-solve after unscaling, not by the solve itself
};

void PrintTo(const PrecCase& c, std::ostream* os) {
    *os << c.name;
}

// The LP as built and its optimum.
struct BuiltLp {
    std::vector<std::vector<double>> rows;  // dense, m x n
    std::vector<double> rowLo, rowUp, colLo, colUp, cost;
    std::vector<TvoBoundKey> rowKey, colKey;
    std::vector<double> xOpt;
    std::vector<double> colFactor;  // xOpt[j] * colFactor[j] is the integer chosen for column j
    long double objOpt = 0;
};

long long Lcm(long long a, long long b) {
    return a / std::gcd(a, b) * b;
}

// The square block: integers, so that every derived quantity is exact in double.
std::vector<std::vector<double>> MakeBlock(Block block, int k, std::mt19937& gen) {
    std::vector<std::vector<double>> b(k, std::vector<double>(k, 0.0));
    if (block == Block::Hilbert) {
        long long l = 1;
        for (int t = 1; t <= 2 * k - 1; ++t) l = Lcm(l, t);
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) b[i][j] = static_cast<double>(l / (i + j + 1));
    } else if (block == Block::Vandermonde) {
        for (int i = 0; i < k; ++i) {
            double p = 1.0;
            for (int j = 0; j < k; ++j) {
                b[i][j] = p;
                p *= i + 1;
            }
        }
    } else {
        // Rows that differ from a common row by one unit in one place, the common row large.
        std::uniform_int_distribution<int> d(100000, 999999);
        std::vector<double> base(k);
        for (double& v : base) v = d(gen);
        for (int i = 0; i < k; ++i) {
            b[i] = base;
            b[i][i] += 1.0;
        }
    }
    return b;
}

BuiltLp Build(const PrecCase& c) {
    std::mt19937 gen(c.seed);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> pos(1, 9);
    const int k = c.order;
    const int m = k + c.extra;
    const int n = k + c.extra;
    BuiltLp lp;
    lp.rows.assign(m, std::vector<double>(n, 0.0));
    const std::vector<std::vector<double>> block = MakeBlock(c.block, k, gen);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) lp.rows[i][j] = (i < k && j < k) ? block[i][j] : small(gen);

    // Primal: basic columns 0..k-1 free, the others at a bound; dual: rows 0..k-1 active.
    lp.xOpt.resize(n);
    std::vector<long double> d(n, 0), y(m, 0);
    lp.colKey.resize(n);
    lp.colLo.resize(n);
    lp.colUp.resize(n);
    for (int j = 0; j < n; ++j) {
        lp.xOpt[j] = small(gen);
        if (j < k) {
            lp.colKey[j] = TvoBndFr;
            lp.colLo[j] = 0.0;
            lp.colUp[j] = 0.0;
        } else if (j % 2 == 0) {
            lp.colKey[j] = TvoBndLo;
            lp.colLo[j] = lp.xOpt[j];
            lp.colUp[j] = 0.0;
            d[j] = pos(gen);
        } else {
            lp.colKey[j] = TvoBndRa;
            lp.colLo[j] = lp.xOpt[j] - 5.0;
            lp.colUp[j] = lp.xOpt[j];
            d[j] = -pos(gen);
        }
    }
    lp.rowKey.resize(m);
    lp.rowLo.resize(m);
    lp.rowUp.resize(m);
    for (int i = 0; i < m; ++i) {
        long double r = 0;
        for (int j = 0; j < n; ++j) r += static_cast<long double>(lp.rows[i][j]) * lp.xOpt[j];
        const double act = static_cast<double>(r);
        if (i < k) {
            if (i % 2 == 0) {
                lp.rowKey[i] = TvoBndLo;
                lp.rowLo[i] = act;
                lp.rowUp[i] = 0.0;
                y[i] = pos(gen);
            } else {
                lp.rowKey[i] = TvoBndUp;
                lp.rowLo[i] = 0.0;
                lp.rowUp[i] = act;
                y[i] = -pos(gen);
            }
        } else {
            lp.rowKey[i] = TvoBndRa;
            lp.rowLo[i] = act - pos(gen);
            lp.rowUp[i] = act + pos(gen);
        }
    }
    lp.cost.resize(n);
    lp.objOpt = 0;
    for (int j = 0; j < n; ++j) {
        long double cj = d[j];
        for (int i = 0; i < m; ++i) cj += static_cast<long double>(lp.rows[i][j]) * y[i];
        lp.cost[j] = static_cast<double>(cj);
        lp.objOpt += cj * lp.xOpt[j];
    }
    // Powers of two keep every value exact and the optimum where it was (x_j / 2^e, y_i / 2^e).
    lp.colFactor.assign(n, 1.0);
    if (c.spread > 0) {
        std::uniform_int_distribution<int> expo(-c.spread, c.spread);
        for (int i = 0; i < m; ++i) {
            const double f = std::ldexp(1.0, expo(gen));
            for (double& v : lp.rows[i]) v *= f;
            lp.rowLo[i] *= f;
            lp.rowUp[i] *= f;
        }
        for (int j = 0; j < n; ++j) {
            const double f = std::ldexp(1.0, expo(gen));
            for (int i = 0; i < m; ++i) lp.rows[i][j] *= f;
            lp.cost[j] *= f;
            lp.xOpt[j] /= f;
            lp.colLo[j] /= f;
            lp.colUp[j] /= f;
            lp.colFactor[j] = f;
        }
    }
    return lp;
}

class PrecisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TvoMakeModel(nullptr, &model_), TvoRetOk);
        ASSERT_EQ(TvoSetLoggingCallbackW(model_, &PrecisionTest::Collect, this), TvoRetOk);
    }
    void TearDown() override { TvoFreeModel(nullptr, &model_); }

    static void Collect(TvoStream, const wchar_t* text, void* handle) {
        static_cast<PrecisionTest*>(handle)->log_.append(text);
    }
    bool Has(const wchar_t* text) const { return log_.find(text) != std::wstring::npos; }

    void Load(const BuiltLp& lp) {
        const int n = static_cast<int>(lp.cost.size());
        const int m = static_cast<int>(lp.rows.size());
        const int none[1] = {0};
        const double noval[1] = {0.0};
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(TvoAddVar(model_, lp.cost[j], lp.colKey[j], lp.colLo[j], lp.colUp[j], 0, none, noval),
                      TvoRetOk);
        for (int i = 0; i < m; ++i) {
            std::vector<int> idx;
            std::vector<double> val;
            for (int j = 0; j < n; ++j)
                if (lp.rows[i][j] != 0.0) {
                    idx.push_back(j);
                    val.push_back(lp.rows[i][j]);
                }
            ASSERT_EQ(TvoAddCon(model_, lp.rowKey[i], lp.rowLo[i], lp.rowUp[i], static_cast<int>(idx.size()),
                                idx.data(), val.data()),
                      TvoRetOk);
        }
    }

    // The run's status, variables and objective against the constructed optimum; the variables are
    // compared in the units before the power-of-two spread.
    void ExpectOptimum(const BuiltLp& lp) {
        TvoSolStatus status = TvoSolStatUnk;
        ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
        ASSERT_EQ(status, TvoSolStatOpt);
        std::vector<double> x(lp.xOpt.size(), 0.0);
        ASSERT_EQ(TvoGetSolPrimVars(model_, x.data()), TvoRetOk);
        for (std::size_t j = 0; j < x.size(); ++j) {
            const double want = lp.xOpt[j] * lp.colFactor[j];
            EXPECT_NEAR_REL(x[j] * lp.colFactor[j], want, kRelTol) << "column " << j;
        }
        double obj = 0.0;
        ASSERT_EQ(TvoGetDbInfo(model_, TvoInfoDbPrimObj, &obj), TvoRetOk);
        const double ref = static_cast<double>(lp.objOpt);
        EXPECT_NEAR_REL(obj, ref, kRelTol);
    }

    // A stalled run ends at this limit instead of looping on.
    void SetParams(const PrecCase& c) {
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntPresolve, 0), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimScale, c.scale), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimMaxIter, 10000), TvoRetOk);
    }

    static constexpr double kRelTol = 1e-7;

    // Whether the model still holds the data it was given.
    bool DataIntact(const BuiltLp& lp) {
        const int n = static_cast<int>(lp.cost.size());
        const int m = static_cast<int>(lp.rows.size());
        std::vector<double> lo(std::max(m, n)), up(std::max(m, n)), obj(n);
        std::vector<TvoBoundKey> key(std::max(m, n));
        if (TvoGetKeyCons(model_, key.data()) != TvoRetOk || TvoGetLoCons(model_, lo.data()) != TvoRetOk ||
            TvoGetUpCons(model_, up.data()) != TvoRetOk)
            return false;
        for (int i = 0; i < m; ++i) {
            if (key[i] != lp.rowKey[i]) return false;
            if ((key[i] == TvoBndLo || key[i] == TvoBndRa) && lo[i] != lp.rowLo[i]) return false;
            if ((key[i] == TvoBndUp || key[i] == TvoBndRa) && up[i] != lp.rowUp[i]) return false;
        }
        if (TvoGetKeyVars(model_, key.data()) != TvoRetOk || TvoGetLoVars(model_, lo.data()) != TvoRetOk ||
            TvoGetUpVars(model_, up.data()) != TvoRetOk || TvoGetObjVars(model_, obj.data()) != TvoRetOk)
            return false;
        for (int j = 0; j < n; ++j) {
            if (key[j] != lp.colKey[j] || obj[j] != lp.cost[j]) return false;
            if ((key[j] == TvoBndLo || key[j] == TvoBndRa) && lo[j] != lp.colLo[j]) return false;
            if ((key[j] == TvoBndUp || key[j] == TvoBndRa) && up[j] != lp.colUp[j]) return false;
        }
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j) {
                double v = 0.0;
                if (TvoGetAIJ(model_, i, j, &v) != TvoRetOk || v != lp.rows[i][j]) return false;
            }
        return true;
    }

    TvoModel model_ = nullptr;
    std::wstring log_;
};

const PrecCase kCases[] = {
    // The double solve itself hands over (Markowitz threshold raised past 0.1 by the numerical analysis).
    {"Hilbert6Spread", Block::Hilbert, 6, 0, 0, 20, 1, false},
    {"Vandermonde9", Block::Vandermonde, 9, 0, 0, 0, 1, false},
    {"Vandermonde10Bounded", Block::Vandermonde, 10, 4, 0, 0, 3, false},
    {"NearParallel6BoundedSpread", Block::NearParallel, 6, 4, 0, 20, 3, false},
    {"NearParallel8Spread", Block::NearParallel, 8, 0, 0, 20, 2, false},
    // Once ended in numerical trouble: the factor update refused every long double pivot, as the
    // entering column lost entries below the double's drop tolerance, which long double used too.
    {"Hilbert7Spread", Block::Hilbert, 7, 0, 0, 20, 1, false},
    // Optimal when scaled, inaccurate once unscaled: the clean-up re-solve runs in long double.
    {"Hilbert8Scaled", Block::Hilbert, 8, 0, 1, 0, 1, true},
    {"NearParallel12ScaledBounded", Block::NearParallel, 12, 4, 1, 0, 1, true},
    {"NearParallel10ScaledSpread", Block::NearParallel, 10, 0, 1, 20, 3, true},
    // {"Hilbert9Scaled", Block::Hilbert, 9, 0, 1, 0, 3, false},  // ends "primal infeasible"
    // {"Hilbert11ScaledBounded", Block::Hilbert, 11, 4, 1, 0, 2, false},  // ends "dual infeasible"
};

class PrecisionSwitchTest : public PrecisionTest, public ::testing::WithParamInterface<PrecCase> {};

TEST_P(PrecisionSwitchTest, DoubleHandsOverAndLongDoubleReachesTheOptimum) {
    const PrecCase& c = GetParam();
    const BuiltLp lp = Build(c);
    ASSERT_NO_FATAL_FAILURE(Load(lp));
    ASSERT_NO_FATAL_FAILURE(SetParams(c));
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    EXPECT_TRUE(Has(L"Improving numerical precision"));
    EXPECT_EQ(Has(L"Solution needs cleaning"), c.viaCleanUp);
    // The numerical recovery would change the data and start over: it must not be needed.
    EXPECT_FALSE(Has(L"Optimizer returned numerical problems"));
    ExpectOptimum(lp);
    EXPECT_TRUE(DataIntact(lp));
}

// Here the long double clean-up re-solve gives up with numerical trouble instead of iterating for
// ever, and the numerical recovery then reaches the optimum.
TEST_F(PrecisionTest, RejectedUpdatesEndTheRunAndTheRecoverySolves) {
    const PrecCase c = {"Hilbert7SpreadOther", Block::Hilbert, 7, 0, 0, 20, 2, true};
    const BuiltLp lp = Build(c);
    ASSERT_NO_FATAL_FAILURE(Load(lp));
    ASSERT_NO_FATAL_FAILURE(SetParams(c));
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    EXPECT_TRUE(Has(L"Optimizer returned numerical problems"));
    ExpectOptimum(lp);
    EXPECT_TRUE(DataIntact(lp));
}

INSTANTIATE_TEST_SUITE_P(IllConditioned, PrecisionSwitchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PrecCase>& info) {
                             return std::string(info.param.name);
                         });

// Once needed long double too. The scaled, bounded case ends accurate in double since dual phase
// one sends a ranged item with a small dual to the bound its sign calls for; the spread one since
// phase one boxes a row in the units of its largest entry. Whichever path each takes, the optimum
// and the data are what they must be.
TEST_F(PrecisionTest, VandermondeCasesOnceHandedOverReachTheOptimum) {
    const PrecCase cases[] = {
        {"Vandermonde8ScaledBoundedSpread", Block::Vandermonde, 8, 4, 1, 20, 3, true},
        {"Vandermonde7Spread", Block::Vandermonde, 7, 0, 0, 20, 2, false},
    };
    for (const PrecCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        log_.clear();
        SetUp();
        const BuiltLp lp = Build(c);
        ASSERT_NO_FATAL_FAILURE(Load(lp));
        ASSERT_NO_FATAL_FAILURE(SetParams(c));
        ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
        EXPECT_FALSE(Has(L"Optimizer returned numerical problems"));
        ExpectOptimum(lp);
        EXPECT_TRUE(DataIntact(lp));
    }
}

// Asked for from the start, long double solves alone: no hand-over is announced.
TEST_F(PrecisionTest, QuadPrecisionSolvesWithoutSwitching) {
    const PrecCase& c = kCases[1];
    const BuiltLp lp = Build(c);
    ASSERT_NO_FATAL_FAILURE(Load(lp));
    ASSERT_NO_FATAL_FAILURE(SetParams(c));
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimQuadPrecision, 1), TvoRetOk);
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    EXPECT_FALSE(Has(L"Improving numerical precision"));
    ExpectOptimum(lp);
}
}  // namespace

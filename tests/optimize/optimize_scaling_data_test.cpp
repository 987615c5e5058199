// A solve with scaling on leaves the model's data as it was, bit for bit: matrix (both orders),
// bounds and costs of Netlib models whose scale factors do not round-trip by division. Skipped
// when the shared data folder is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interface/handles.h"
#include "model/model.h"
#include "optimize_testutil.h"
#include "read/mps_datafiles.h"
#include "read/mpshelper.h"
#include "support/datafiles.h"
#include "tarvo.h"

namespace tvo {
namespace {

using datatest::kDataDir;
using mpstest::ReadGzipText;

// Takes a snapshot of a model with DataOf, solves with scaling on and compares a second snapshot
// with the first. Scaling a value and undoing it can miss the original by one bit: in double
// arithmetic 1.0 / 49 * 49 is just below 1. The snapshots therefore hold doubles as their 64-bit
// patterns, which makes == mean equal bits; 0.0 and -0.0 differ here, though they compare equal as
// doubles.
std::uint64_t Bits(double x) {
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

typedef std::vector<std::vector<std::pair<int, std::uint64_t>>> Vectors;

// Every vector's entries as (index, value bits), sorted by index: the order inside a vector is
// not part of the model's data.
Vectors VectorsOf(int num, const std::vector<long long>& begin, const std::vector<int>& idx,
                  const std::vector<double>& val) {
    Vectors out(static_cast<std::size_t>(num));
    for (int v = 0; v < num; ++v) {
        // Vector v occupies positions begin[v] to begin[v + 1] - 1, so begin must hold num + 1
        // offsets; idx and val may be longer than the last offset.
        for (long long k = begin[v]; k < begin[v + 1]; ++k) out[v].emplace_back(idx[k], Bits(val[k]));
        std::sort(out[v].begin(), out[v].end());
    }
    return out;
}

std::vector<std::uint64_t> BitsOf(const std::vector<double>& values) {
    std::vector<std::uint64_t> out;
    for (double x : values) out.push_back(Bits(x));
    return out;
}

// One snapshot. The matrix is kept by columns and by rows because each order is read through its
// own call, and a change may show in only one.
struct ModelData {
    Vectors cols, rows;
    std::vector<std::uint64_t> obj, consObj, loCons, upCons, loVars, upVars;
    std::vector<TvoBoundKey> keyCons, keyVars;
    std::uint64_t objFix = 0;
};

ModelData DataOf(TvoModel handle) {
    int m = 0, n = 0;
    EXPECT_EQ(TvoGetCons(handle, &m), TvoRetOk);
    EXPECT_EQ(TvoGetVars(handle, &n), TvoRetOk);
    long long nz = 0;
    EXPECT_EQ(TvoGetANz64(handle, &nz), TvoRetOk);
    const std::size_t entries = static_cast<std::size_t>(std::max(1LL, nz));
    // One offset buffer serves both reads, hence the larger dimension plus the closing offset: 3
    // rows and 5 columns need 6.
    std::vector<long long> begin(static_cast<std::size_t>(std::max(m, n)) + 1);
    std::vector<int> idx(entries);
    std::vector<double> val(entries);
    ModelData d;
    EXPECT_EQ(TvoGetAVarsFromTo64(handle, 0, n, begin.data(), idx.data(), val.data()), TvoRetOk);
    d.cols = VectorsOf(n, begin, idx, val);
    EXPECT_EQ(TvoGetAConsFromTo64(handle, 0, m, begin.data(), idx.data(), val.data()), TvoRetOk);
    d.rows = VectorsOf(m, begin, idx, val);
    // One spare zeroed entry keeps the arrays from being empty in a model without rows or columns;
    // it is compared along with the rest.
    std::vector<double> cons(static_cast<std::size_t>(m) + 1), vars(static_cast<std::size_t>(n) + 1);
    EXPECT_EQ(TvoGetObjVars(handle, vars.data()), TvoRetOk);
    d.obj = BitsOf(vars);
    EXPECT_EQ(TvoGetLoVars(handle, vars.data()), TvoRetOk);
    d.loVars = BitsOf(vars);
    EXPECT_EQ(TvoGetUpVars(handle, vars.data()), TvoRetOk);
    d.upVars = BitsOf(vars);
    EXPECT_EQ(TvoGetLoCons(handle, cons.data()), TvoRetOk);
    d.loCons = BitsOf(cons);
    EXPECT_EQ(TvoGetUpCons(handle, cons.data()), TvoRetOk);
    d.upCons = BitsOf(cons);
    d.keyCons.resize(static_cast<std::size_t>(m) + 1);
    d.keyVars.resize(static_cast<std::size_t>(n) + 1);
    EXPECT_EQ(TvoGetKeyCons(handle, d.keyCons.data()), TvoRetOk);
    EXPECT_EQ(TvoGetKeyVars(handle, d.keyVars.data()), TvoRetOk);
    double objFix = 0.0;
    EXPECT_EQ(TvoGetObjFix(handle, &objFix), TvoRetOk);
    d.objFix = Bits(objFix);
    // Row costs have no getter of their own; the scaling changes them too.
    const RowColData& consData = ModelPeer::ConsData(*ModelOf(handle));
    for (int i = 0; i < consData.n_; ++i) d.consObj.push_back(Bits(consData.GetObj()[i]));
    return d;
}

// Counts vectors, not entries: a column with three altered values adds 1, and so does one that
// gained or lost an entry. A different number of vectors gives -1, which fails the comparison with
// 0 as well.
int ChangedVectors(const Vectors& a, const Vectors& b) {
    if (a.size() != b.size()) return -1;
    int changed = 0;
    for (std::size_t v = 0; v < a.size(); ++v) changed += a[v] != b[v];
    return changed;
}

struct Setting {
    const char* name;
    int simProb;
};

class OptimizeScalingDataTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OptimizeScalingDataTest, ModelDataIsUnchangedAfterAScaledSolve) {
    const std::wstring text = ReadGzipText(kDataDir + "/lp/" + GetParam() + ".mps.gz");
    if (text.empty()) GTEST_SKIP() << "no shared data folder";
    const Setting settings[] = {{"primal", TvoSimProbPrim}, {"dualized", TvoSimProbDual}};
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        TvoModel handle = nullptr;
        // Each setting reads the text into a new model, so the second solve cannot inherit data or
        // a solution from the first.
        ASSERT_EQ(TvoMakeModel(nullptr, &handle), TvoRetOk);
        Model& m = *ModelOf(handle);
        ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntLogLevel, 0), TvoRetOk);
        std::wistringstream in(text);
        MpsHelper mps(m, MpsModelTools(m), in);
        ReadMpsFile(m, mps, MpsModelTools(m), in, false, true);
        ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntSimScale, 1), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(handle, TvoPrmIntSimProb, s.simProb), TvoRetOk);
        // Taken after loading and after the parameters are set, so that only the solve lies
        // between the two snapshots.
        const ModelData before = DataOf(handle);
        // A wrong code does not end the test here; the data is still compared after it.
        EXPECT_EQ(TvoOptimize(handle), TvoRetOk);
        const ModelData after = DataOf(handle);
        EXPECT_EQ(0, ChangedVectors(before.cols, after.cols)) << "columns with changed entries";
        EXPECT_EQ(0, ChangedVectors(before.rows, after.rows)) << "rows with changed entries";
        // EXPECT_TRUE on == names the array that differs without printing its contents.
        EXPECT_TRUE(before.obj == after.obj) << "objective";
        EXPECT_TRUE(before.consObj == after.consObj) << "row costs";
        EXPECT_TRUE(before.loVars == after.loVars) << "variable lower bounds";
        EXPECT_TRUE(before.upVars == after.upVars) << "variable upper bounds";
        EXPECT_TRUE(before.loCons == after.loCons) << "constraint lower bounds";
        EXPECT_TRUE(before.upCons == after.upCons) << "constraint upper bounds";
        EXPECT_TRUE(before.keyCons == after.keyCons) << "constraint keys";
        EXPECT_TRUE(before.keyVars == after.keyVars) << "variable keys";
        EXPECT_EQ(before.objFix, after.objFix) << "objective constant";
        TvoFreeModel(nullptr, &handle);
    }
}

// Two models with two settings each make four solves.
INSTANTIATE_TEST_SUITE_P(Netlib, OptimizeScalingDataTest, ::testing::Values("capri", "bore3d"));

}  // namespace
}  // namespace tvo

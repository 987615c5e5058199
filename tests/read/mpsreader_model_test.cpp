// The MPS reader and writer over the library's Model: the real problem files (skipped when the
// shared data folder is absent) and a maximization with special ordered sets.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "read/mps_datafiles.h"
#include "read/mps_fakemodel.h"
#include "read/mpshelper.h"
#include "write/mpswriter.h"

namespace tvo {
namespace mpstest {
namespace {

// Builds the helper over the same stream the reader consumes, and turns an Exc thrown during the
// read into its code, so a test can compare one integer: 0 for a finished read, otherwise the
// failure code. An exception of another type passes through to gtest.
int ReadInto(Model& m, std::wistream& in) {
    MpsHelper mps(m, MpsModelTools(m), in);
    try {
        ReadMpsFile(m, mps, MpsModelTools(m), in, false, true);
    } catch (const Exc& e) {
        return e.code_;
    }
    return 0;
}

int ReadInto(Model& m, const std::wstring& text) {
    std::wistringstream in(text);
    return ReadInto(m, in);
}

// The same rows and columns with the same effective data, within the 16 digits of the text.
void ExpectSameModel(Model& a, Model& b) {
    // The tolerance is relative with a floor: at 1e6 two values may differ by 1e-8, below
    // magnitude 1 by 1e-14. The equality test comes first because two equal infinities would give
    // inf - inf, a NaN that compares false.
    auto close = [](double x, double y) {
        return x == y || std::fabs(x - y) <= 1e-14 * std::max({1.0, std::fabs(x), std::fabs(y)});
    };
    int m1 = 0, m2 = 0, n1 = 0, n2 = 0;
    long long z1 = 0, z2 = 0;
    a.GetCons(&m1);
    b.GetCons(&m2);
    a.GetVars(&n1);
    b.GetVars(&n2);
    a.GetANz64(&z1);
    b.GetANz64(&z2);
    // The counts must agree before the loops start, since they index both models with the counts
    // of a. A failing ASSERT here leaves this helper, not the calling test.
    ASSERT_EQ(m1, m2);
    ASSERT_EQ(n1, n2);
    ASSERT_EQ(z1, z2);
    for (int i = 0; i < m1; ++i) {
        TvoBoundKey k1, k2;
        double l1, l2, u1, u2;
        a.GetKeyConsI(i, &k1);
        b.GetKeyConsI(i, &k2);
        ASSERT_EQ(k1, k2) << i;
        a.GetLoConsI(i, &l1);
        b.GetLoConsI(i, &l2);
        a.GetUpConsI(i, &u1);
        b.GetUpConsI(i, &u2);
        // A side is compared where the key gives it a meaning. For an upper-bounded row the two
        // lower values may differ without failing.
        if (k1 == TvoBndLo || k1 == TvoBndRa || k1 == TvoBndFx) {
            EXPECT_PRED2(close, l1, l2) << i;
        }
        if (k1 == TvoBndUp || k1 == TvoBndRa || k1 == TvoBndFx) {
            EXPECT_PRED2(close, u1, u2) << i;
        }
    }
    // One element more than the rows, so data() points at real storage even for a model without
    // rows.
    std::vector<int> i1(m1 + 1), i2(m1 + 1);
    std::vector<double> v1(m1 + 1), v2(m1 + 1);
    for (int j = 0; j < n1; ++j) {
        TvoBoundKey k1, k2;
        TvoVarType t1, t2;
        double c1, c2;
        a.GetKeyVarsI(j, &k1);
        b.GetKeyVarsI(j, &k2);
        a.GetTypeVarsI(j, &t1);
        b.GetTypeVarsI(j, &t2);
        a.GetObjVarsI(j, &c1);
        b.GetObjVarsI(j, &c2);
        ASSERT_EQ(k1, k2) << j;
        ASSERT_EQ(t1, t2) << j;
        EXPECT_PRED2(close, c1, c2) << j;
        int nz1 = 0, nz2 = 0;
        a.GetAVarsI(j, &nz1, i1.data(), v1.data());
        b.GetAVarsI(j, &nz2, i2.data(), v2.data());
        ASSERT_EQ(nz1, nz2) << j;
        // Entries are compared by position, so both models must return a column's entries in the
        // same order.
        for (int e = 0; e < nz1; ++e) {
            EXPECT_EQ(i1[e], i2[e]) << j;
            EXPECT_PRED2(close, v1[e], v2[e]) << j;
        }
    }
    double f1 = 0, f2 = 0;
    a.GetObjFix(&f1);
    b.GetObjFix(&f2);
    EXPECT_PRED2(close, f1, f2);
}

TEST(MpsModelTest, RealFilesReadWithTheirCountsAndComeBackThroughTheWriter) {
    const std::vector<std::string> files = SharedMpsFiles();
    if (files.empty()) GTEST_SKIP() << "no shared MPS files";
    for (const std::string& path : files) {
        // Names the file in failures raised below, including those inside ExpectSameModel.
        SCOPED_TRACE(path);
        const std::wstring text = ReadGzipText(path);
        Model model(nullptr);
        LogCapture capture(MpsModelTools(model));
        ASSERT_EQ(ReadInto(model, text), 0);
        const MpsCounts c = CountMps(text);
        int rows = 0, cols = 0;
        long long nz = 0;
        model.GetCons(&rows);
        model.GetVars(&cols);
        model.GetANz64(&nz);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(cols, c.cols);
        EXPECT_EQ(nz, c.nz);
        std::wostringstream written;
        std::wostream& out = written;  // the writer is instantiated for the plain wide stream
        WriteMpsFile(model, MpsModelTools(model), out, true);
        Model back(nullptr);
        // Attached before the read, so that the check for an empty warning list covers the whole
        // of it.
        LogCapture backCapture(MpsModelTools(back));
        ASSERT_EQ(ReadInto(back, written.str()), 0);
        EXPECT_EQ(backCapture.Lines(TvoStrWarning), std::vector<std::wstring>{});
        ExpectSameModel(model, back);
    }
}

// Sends a model through a real file on disk, where the test above goes through a string.
TEST(MpsModelTest, MaximizationAndSetsComeBackThroughAFile) {
    const std::wstring text =
        L"NAME\nOBJSENSE\n    MAX\nROWS\n N  objective\n L  r\nCOLUMNS\n x r 1 objective 1\n y r 1\n"
        L" z objective 2\nRHS\n r 4\nBOUNDS\n UP B x 3\nSOS\n S2 SOS\n s1 x 1\n s1 y 2\n S1 SOS\n s2 z "
        L"1\nENDATA\n";
    Model model(nullptr);
    LogCapture capture(MpsModelTools(model));
    ASSERT_EQ(ReadInto(model, text), 0);
    const boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("mps-%%%%-%%%%.mps");
    {
        // The inner scope closes the stream, which flushes the text to disk before the file is
        // opened for reading.
        boost::filesystem::wofstream out(path);
        WriteMpsFile(model, MpsModelTools(model), out, true);
    }
    Model back(nullptr);
    LogCapture backCapture(MpsModelTools(back));
    {
        // This stream has to be closed before the remove below, because some platforms refuse to
        // delete an open file.
        std::wifstream in(path.string());
        ASSERT_EQ(ReadInto(back, in), 0);
    }
    boost::filesystem::remove(path);
    // ExpectSameModel looks at neither the objective sense nor the sets, so both are checked here
    // by hand.
    int sense = 0;
    back.GetIntParam(TvoPrmIntObjSense, &sense);
    EXPECT_EQ(sense, TvoObjSenseMax);
    int sets = 0;
    back.GetSos(&sets);
    ASSERT_EQ(sets, 2);
    // Room for two members, the size of the larger set in the text.
    int nz = 0, type = 0, idx[2] = {0, 0};
    double weights[2] = {0, 0};
    back.GetSosI(0, &nz, &type, idx, weights);
    EXPECT_EQ(type, 2);
    ASSERT_EQ(nz, 2);
    // Members are column indices in the order of the COLUMNS section: x is 0, y is 1 and z is 2.
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 1);
    EXPECT_EQ(weights[0], 1.0);
    EXPECT_EQ(weights[1], 2.0);
    back.GetSosI(1, &nz, &type, idx, weights);
    EXPECT_EQ(type, 1);
    ASSERT_EQ(nz, 1);
    EXPECT_EQ(idx[0], 2);
    ExpectSameModel(model, back);
}

}  // namespace
}  // namespace mpstest
}  // namespace tvo

// Real problems of the shared data folder (skipped when it is absent): read as MPS, written as LP,
// read and written again, they stay the same model.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "read/lpfakemodel.h"
#include "read/lpreader.h"
#include "read/mpshelper.h"
#include "write/lpmodelsnapshot.h"
#include "write/lptestmodels.h"
#include "write/lpwriter.h"

namespace tvo {
namespace {

// Gives an empty list when no data folder is configured, and the test then skips. A missing
// subfolder is passed over.
std::vector<std::string> SharedProblemFiles() {
    std::vector<std::string> files;
#ifdef TVO_SHARED_DATA_DIR
    for (const char* sub : {"/lp", "/mip"}) {
        const boost::filesystem::path dir = boost::filesystem::path(TVO_SHARED_DATA_DIR) / sub;
        boost::system::error_code ec;
        if (!boost::filesystem::is_directory(dir, ec)) continue;
        // The error code overloads keep file system errors from throwing; an error ends the
        // listing of this folder.
        for (boost::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().string();
            // The suffix has seven characters, and the length test keeps the unsigned subtraction
            // from wrapping on shorter names.
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".mps.gz") == 0) files.push_back(name);
        }
    }
#endif
    // Directory order is unspecified; sorting makes runs visit the files in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

// The decompressed file, one wide character per byte (the files are ASCII).
std::wstring GunzipText(const std::string& path) {
    std::wstring text;
    gzFile f = gzopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty text, which the test reports as a failure.
    if (f == nullptr) return text;
    std::vector<char> buf(1 << 16);
    int n = 0;
    while ((n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()))) > 0) {
        // Going through unsigned char keeps a byte above 127 from becoming a negative value before
        // it is widened.
        for (int k = 0; k < n; ++k) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(buf[k])));
    }
    gzclose(f);
    return text;
}

class LpDataFilesTest : public ::testing::Test {
protected:
    std::wstring WriteLp(Model& model) {
        // Seventeen significant digits identify a double uniquely, so coefficients can be compared
        // after reading without a tolerance for lost digits.
        model.SetIntParam(TvoPrmIntLpWritePrecision, 17);
        model.SetIntParam(TvoPrmIntLpWriteFreeCons, 1);
        std::wostringstream out;
        std::wostream& plain = out;
        WriteLpFile(model, ctx_.tools, plain, false);
        return out.str();
    }
    void ReadLp(Model& model, const std::wstring& text) {
        std::wistringstream in(text);
        ReadLpFile(model, ctx_.tools, in, false, true);
    }

    // Shared by the reads and writes of a test, so its log grows until it is cleared.
    LpCapturedContext ctx_;
};

// Goes from MPS to a model, to LP text, to a second model, to LP text again and to a third model,
// comparing neighbours in that chain.
TEST_F(LpDataFilesTest, MpsModelsSurviveLpWriteAndRead) {
    const std::vector<std::string> files = SharedProblemFiles();
    if (files.empty()) GTEST_SKIP() << "no shared problem files";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::wstring mpsText = GunzipText(path);
        ASSERT_FALSE(mpsText.empty());
        Model source(nullptr);
        {
            std::wistringstream in(mpsText);
            MpsHelper mps(source, ctx_.tools, in);
            ASSERT_EQ(LpCodeOf([&] { ReadMpsFile(source, mps, ctx_.tools, in, false, true); }), 0)
                << ctx_.log;
        }
        int sets = 0;
        source.GetSos(&sets);
        if (sets > 0) continue;  // special ordered sets have no LP form

        // The search for the generic names message must see only what this write logs, not
        // messages from reading or from earlier files.
        ctx_.log.clear();
        const std::wstring first = WriteLp(source);
        // When the writer falls back to generic names, the names cannot match the source and are
        // left out of the first comparison.
        const bool names = ctx_.log.find(L"Reverting to generic names") == std::wstring::npos;
        Model once(nullptr);
        ASSERT_EQ(LpCodeOf([&] { ReadLp(once, first); }), 0) << ctx_.log;

        // An integer variable confined to [0, 1] reads back as binary.
        LpFakeModel expected = LpSnapshotOf(source);
        // The expectation is adjusted, not the model read back, so the comparison stays strict for
        // the other variables.
        for (LpFakeItem& v : expected.vars) {
            if (v.type == TvoVarTypeInt && v.key == TvoBndRa && v.lo == 0.0 && v.up == 1.0)
                v.type = TvoVarTypeBin;
        }
        ExpectSameModel(expected, LpSnapshotOf(once), names);

        Model twice(nullptr);
        const std::wstring second = WriteLp(once);
        ASSERT_EQ(LpCodeOf([&] { ReadLp(twice, second); }), 0) << ctx_.log;
        // No adjustment is needed in the second round: the first read has already turned such
        // variables into binaries, and its names came from LP text, so they are compared too.
        ExpectSameModel(LpSnapshotOf(once), LpSnapshotOf(twice), true);
        // Differences found by the comparison may not end the test by themselves, so the loop
        // stops at the first file that fails.
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace tvo

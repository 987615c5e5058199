// MPS reader on the real problem files of the shared data folder (skipped when it is absent).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read/mps_datafiles.h"
#include "read/mps_testutil.h"

namespace tvo {
namespace mpstest {
namespace {

// Reads the shared problem files through the fixture and holds the row, column and nonzero counts
// of the model against CountMps, which counts from the same text without the model.
class MpsFilesTest : public MpsReadTest {};

TEST_F(MpsFilesTest, EveryFileReadsWithTheCountsOfAnIndependentCount) {
    const std::vector<std::string> files = SharedMpsFiles();
    if (files.empty()) GTEST_SKIP() << "no shared MPS files";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::wstring text = ReadGzipText(path);
        ASSERT_FALSE(text.empty());
        // Not quiet, because the summary line is checked below. A failed file ends the whole test
        // here.
        ASSERT_EQ(Read(text, false), 0);
        EXPECT_EQ(Errors(), std::vector<std::wstring>{});
        const MpsCounts expected = CountMps(text);
        long long nz = 0;
        for (const FakeItem& v : M().Vars()) nz += static_cast<long long>(v.entries.size());
        EXPECT_EQ(static_cast<int>(M().Cons().size()), expected.rows);
        EXPECT_EQ(static_cast<int>(M().Vars().size()), expected.cols);
        EXPECT_EQ(nz, expected.nz);
        const std::wstring summary = L"Reading MPS file " + std::to_wstring(expected.rows) + L" cons " +
                                     std::to_wstring(expected.cols) + L" vars " +
                                     std::to_wstring(expected.nz) + L" non zeroes";
        // The summary is the first info line; further ones, such as that for SOS sets, may follow.
        EXPECT_EQ(Infos().at(0), summary);
    }
}

}  // namespace
}  // namespace mpstest
}  // namespace tvo

// Writing the real problem files of the shared data folder and reading them back (skipped when
// the folder is absent).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "read/mps_datafiles.h"
#include "read/mps_testutil.h"
#include "write/mps_compare.h"
#include "write/mpswriter.ipp"

namespace tvo {
namespace mpstest {
namespace {

class MpsWriteFilesTest : public MpsReadTest {};

TEST_F(MpsWriteFilesTest, EveryFileComesBackThroughTheWriter) {
    const std::vector<std::string> files = SharedMpsFiles();
    if (files.empty()) GTEST_SKIP() << "no shared MPS files";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        ASSERT_EQ(Read(ReadGzipText(path)), 0);
        std::unique_ptr<TestModel> original = std::move(model_);
        std::wostringstream out;
        WriteMpsFile(*original, tools_, out, true);
        ASSERT_EQ(Read(out.str()), 0);
        EXPECT_EQ(Errors(), std::vector<std::wstring>{});
        EXPECT_EQ(Warnings(), std::vector<std::wstring>{});
        ExpectSameModel(*original, M(), false);
    }
}

}  // namespace
}  // namespace mpstest
}  // namespace tvo

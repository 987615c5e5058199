// Files that once ended in undefined behaviour or an unbounded reservation: empty files of every
// text kind, a network that claims more arcs than it holds, and reads after name lookups.
#include <gtest/gtest.h>

#include <string>

#include "memmanager/memman.h"
#include "read/fileio_testutil.h"
#include "read/problemfile.h"
#include "read/solfile.h"
#include "tools/tools.h"

namespace tvo {
namespace {

using namespace fileiotest;

void WriteGzip(const std::string& path, const std::string& bytes) {
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(f);
}

class ProblemFileBadInputTest : public FileIoTest {
protected:
    int Read(const std::string& name) {
        return CodeOf([&] { ReadProblemFile(model_, model_.GetTools(), WPath(name).c_str(), false); });
    }
    int ReadString(const std::wstring& text, TvoProblemFormat f) {
        return CodeOf([&] {
            ReadProblemString(model_, model_.GetTools(), text.c_str(), TvoCompressionTypeNone,
                              TvoEncodingTypeNone, f, false);
        });
    }
    long long PeakBytes() {
        return model_.GetTools().GetMem()->GetMemAlloc().GetStats().GetMaxBytes(MemStatTotal);
    }
};

// An empty file is read as the empty text it holds (a memory map of nothing is never made).
TEST_F(ProblemFileBadInputTest, EmptyFilesReadAsEmptyTexts) {
    const struct {
        const char* name;
        TvoProblemFormat format;
    } problems[] = {{"empty.lp", TvoProblemFormatLp}, {"empty.mps", TvoProblemFormatMps}};
    for (const auto& c : problems) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path(c.name), "");
        EXPECT_EQ(Read(c.name), ReadString(L"", c.format));
    }
    WriteBytes(Path("empty.sol"), "");
    const int fromFile = CodeOf(
        [&] { ReadSolutionFile(model_, model_.GetTools(), WPath("empty.sol").c_str(), true, nullptr); });
    const int fromText = CodeOf([&] {
        ReadSolutionString(model_, model_.GetTools(), L"", TvoCompressionTypeNone, TvoEncodingTypeNone, true);
    });
    EXPECT_EQ(fromFile, fromText);
    EXPECT_NE(fromFile, TvoRetPosBug);
}

TEST_F(ProblemFileBadInputTest, NetworkClaimingMoreArcsThanItHoldsFailsAtOnce) {
    const std::string text = "p min 2 2147483647\n";
    WriteBytes(Path("huge.net"), text);
    EXPECT_EQ(Read("huge.net"), TvoRetReadNetFile);
    EXPECT_TRUE(Has(L"The arc count in the problem declaration is more than the file can hold : 2147483647"))
        << log_;
    EXPECT_LT(PeakBytes(), 100LL << 20);
    // Compressed, the size is known only as the lines arrive: the same answer, after the read.
    WriteGzip(Path("huge.net.gz"), text);
    log_.clear();
    EXPECT_EQ(Read("huge.net.gz"), TvoRetReadNetFile);
    EXPECT_TRUE(Has(L"The arc count in the problem declaration is more than the file can hold : 2147483647"))
        << log_;
    EXPECT_LT(PeakBytes(), 100LL << 20);
    // A file that holds its arcs still reads, whatever its spacing.
    WriteBytes(Path("ok.net"), "p sp 3 2\nn 1 s\nn 3 t\na1 2 1\na 2 3 1");
    EXPECT_EQ(Read("ok.net"), TvoRetOk);
    int n = 0;
    model_.GetVars(&n);
    EXPECT_EQ(n, 2);
}

// A file reads the same whether or not the model looked names up before (which switches its
// name tables to the mode that refuses a name given twice).
TEST_F(ProblemFileBadInputTest, ReadDoesNotDependOnEarlierNameLookups) {
    const std::wstring twice = L"Minimize\n obj: x + y\nSubject To\n c1: x + y >= 1\n c1: x - y <= 3\nEnd\n";
    WriteBytes(Path("twice.lp"), std::string(twice.begin(), twice.end()));
    const int fresh = Read("twice.lp");
    ASSERT_EQ(ReadString(L"Minimize\n obj: x\nSubject To\n c1: x >= 1\nEnd\n", TvoProblemFormatLp), TvoRetOk);
    int idx = -2;
    ASSERT_EQ(CodeOf([&] { model_.GetIdxNameConsW(L"c1", &idx); }), TvoRetOk);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(Read("twice.lp"), fresh);
}

}  // namespace
}  // namespace tvo

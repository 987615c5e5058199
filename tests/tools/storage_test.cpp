/*
 * Checks DiscStorage, which gathers elements in memory and writes them bucket by bucket to text
 * files named bucket-N.txt, and the bucket type itself. The file names are relative, so the
 * fixture gives each test its own working directory. A test typically fills the store, closes it
 * and compares the captured output and the files, reading a bucket back through Boost's text
 * archive. Close matters because it writes the bucket still being filled.
 */
#include "tools/storage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/vector.hpp>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// Gives the tests read access to the arrays inside a bucket. It stands outside the unnamed
// namespace below, since a friend declaration elsewhere could not name a class in there.
class DiscStorageBucketPeer {
public:
    static const auto& Var(const DiscStorageBucket& b) { return b.var_; }
    static const auto& Key(const DiscStorageBucket& b) { return b.key_; }
    static const auto& Sta(const DiscStorageBucket& b) { return b.sta_; }
    static const auto& Begin(const DiscStorageBucket& b) { return b.begin_; }
    static const auto& Ind(const DiscStorageBucket& b) { return b.ind_; }
    static const auto& Val(const DiscStorageBucket& b) { return b.val_; }
};

namespace {

// Runs each test in a fresh temporary working directory, removed afterwards.
class DiscStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/tvo-storage-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        // Leaves the directory before it is removed; later tests would otherwise start in one that
        // no longer exists.
        ASSERT_EQ(chdir(oldDir_.c_str()), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    static bool Exists(const std::string& name) {
        struct stat st;
        // lstat looks at the name itself, so a link counts as existing even when its target does
        // not.
        return lstat(name.c_str(), &st) == 0;
    }

    // Fills arc-like elements first..last-1: tail, head with -1, +1.
    static void FillArcs(DiscStorage& store, int first, int last) {
        for (int k = first; k < last; ++k) {
            int ind[2] = {k % 7, k % 5};
            double val[2] = {-1.0, 1.0};
            store.FillToBucket(k, static_cast<char>(TvoBndRa), 0.5 * k, 0.0, 10.0 + k,
                               static_cast<char>(TvoStaUn), 2, ind, val);
        }
    }

    static void LoadBucket(const std::string& name, DiscStorageBucket& bucket) {
        std::ifstream in(name);
        // A failed ASSERT returns from this helper only, so callers check the element count
        // afterwards.
        ASSERT_TRUE(in.good()) << name;
        boost::archive::text_iarchive archive(in);
        archive >> bucket;
    }

    Tools tools_{nullptr};
    std::string oldDir_;
    std::string dir_;
};

TEST_F(DiscStorageTest, WritesFullBucketWhenNextElementArrivesAndLastAtClose) {
    DiscStorage store(&tools_, 10000, 3, 2);
    ::testing::internal::CaptureStdout();
    // The bucket takes 10000 elements. Filling it exactly writes nothing; element 10000, the first
    // of the next bucket, triggers the write.
    FillArcs(store, 0, 10000);
    EXPECT_FALSE(Exists("bucket-0.txt"));
    FillArcs(store, 10000, 10001);
    EXPECT_TRUE(Exists("bucket-0.txt"));
    FillArcs(store, 10001, 20000);
    EXPECT_FALSE(Exists("bucket-1.txt"));
    FillArcs(store, 20000, 20001);
    EXPECT_TRUE(Exists("bucket-1.txt"));
    FillArcs(store, 20001, 25000);
    EXPECT_FALSE(Exists("bucket-2.txt"));
    store.Close();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Write : bucket-0.txt\nWrite : bucket-1.txt\nWrite : bucket-2.txt\n");

    ASSERT_EQ(store.GetNumBuckets(), 3);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(store.GetBucket(b).GetNum(), 0);
        EXPECT_EQ(store.GetBucket(b).GetMaxSize(), 0);
        // A written bucket is empty again, but its begin array keeps the one leading entry.
        EXPECT_EQ(DiscStorageBucketPeer::Begin(store.GetBucket(b)).size(), 1u);
    }

    // The last file holds elements 20,000 .. 24,999 in fill order.
    DiscStorageBucket last(&tools_);
    LoadBucket("bucket-2.txt", last);
    ASSERT_EQ(last.GetNum(), 5000);
    EXPECT_EQ(last.GetMaxSize(), 10000);
    const auto& var = DiscStorageBucketPeer::Var(last);
    const auto& begin = DiscStorageBucketPeer::Begin(last);
    ASSERT_EQ(var.size(), 5000u);
    ASSERT_EQ(begin.size(), 5001u);
    EXPECT_EQ(var[0], 20000);
    EXPECT_EQ(var[4999], 24999);
    EXPECT_EQ(begin[0], 0);
    // Each of the 5000 elements has two nonzeros, so the closing entry is 10000.
    EXPECT_EQ(begin[5000], 10000);
    EXPECT_EQ(DiscStorageBucketPeer::Key(last)[0], static_cast<char>(TvoBndRa));
    EXPECT_EQ(DiscStorageBucketPeer::Sta(last)[0], static_cast<char>(TvoStaUn));
    // Position 2 is the tail of the second element, 20001, since the first one fills positions 0
    // and 1.
    EXPECT_EQ(DiscStorageBucketPeer::Ind(last)[2], 20001 % 7);
    EXPECT_EQ(DiscStorageBucketPeer::Val(last)[2], -1.0);
    EXPECT_EQ(DiscStorageBucketPeer::Val(last)[3], 1.0);
}

TEST_F(DiscStorageTest, ExactlyOneFullBucketIsWrittenOnlyAtClose) {
    DiscStorage store(&tools_, 10000, 1, 2);
    ::testing::internal::CaptureStdout();
    FillArcs(store, 0, 10000);
    EXPECT_FALSE(Exists("bucket-0.txt"));
    store.Close();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Write : bucket-0.txt\n");
    DiscStorageBucket b(&tools_);
    LoadBucket("bucket-0.txt", b);
    EXPECT_EQ(b.GetNum(), 10000);
    EXPECT_FALSE(Exists("bucket-1.txt"));
}

TEST_F(DiscStorageTest, CloseWithoutElementsWritesNothing) {
    DiscStorage store(&tools_, 10, 1, 2);
    ::testing::internal::CaptureStdout();
    store.Close();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Exists("bucket-0.txt"));
}

TEST_F(DiscStorageTest, ElementWithoutNonZerosRepeatsLastBegin) {
    DiscStorageBucket b(&tools_);
    b.SetMaxSize(4, 2);
    int ind[2] = {3, 4};
    double val[2] = {-1.0, 1.0};
    b.Fill(0, 2, 1.0, 0.0, 1.0, 5, 2, ind, val);
    // An element with no nonzeros may pass null arrays. The begin array becomes 0, 2, 2, 4, and
    // element k owns the positions from begin[k] up to but not including begin[k + 1].
    b.Fill(1, 2, 1.0, 0.0, 1.0, 5, 0, nullptr, nullptr);
    b.Fill(2, 2, 1.0, 0.0, 1.0, 5, 2, ind, val);
    const auto& begin = DiscStorageBucketPeer::Begin(b);
    ASSERT_EQ(begin.size(), 4u);
    EXPECT_EQ(begin[1], 2);
    EXPECT_EQ(begin[2], 2);
    EXPECT_EQ(begin[3], 4);

    DiscStorageBucket copy(b);
    EXPECT_EQ(copy.GetNum(), 3);
    EXPECT_EQ(DiscStorageBucketPeer::Ind(copy), DiscStorageBucketPeer::Ind(b));
    // Clearing the source must leave the copy's three elements alone, so the two cannot share
    // arrays.
    b.Clear();
    EXPECT_EQ(b.GetNum(), 0);
    EXPECT_EQ(copy.GetNum(), 3);
}

TEST_F(DiscStorageTest, BucketArraysAreChargedAndReleased) {
    const MemStats& stats = tools_.GetMem()->GetMemAlloc().GetStats();
    // The current figures serve as a baseline, since tools_ may already have memory charged to
    // these kinds.
    const int64_t matrix0 = stats.GetCurBytes(MemStatMatrix);
    const int64_t rowcol0 = stats.GetCurBytes(MemStatRowColData);
    {
        // The inner block destroys the store before the last two checks, which compare with the
        // baseline.
        DiscStorage store(&tools_, 100, 1, 2);
        ::testing::internal::CaptureStdout();
        FillArcs(store, 0, 50);
        EXPECT_GT(stats.GetCurBytes(MemStatMatrix), matrix0);
        EXPECT_GT(stats.GetCurBytes(MemStatRowColData), rowcol0);
        store.Close();
        ::testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(stats.GetCurBytes(MemStatMatrix), matrix0);
    EXPECT_EQ(stats.GetCurBytes(MemStatRowColData), rowcol0);
}

TEST_F(DiscStorageTest, ExistingFileIsReplacedAndLinksAreNotFollowed) {
    {
        std::ofstream victim("victim.txt");
        victim << "keep";
    }
    ASSERT_EQ(symlink("victim.txt", "bucket-0.txt"), 0);
    DiscStorage store(&tools_, 10, 1, 2);
    ::testing::internal::CaptureStdout();
    FillArcs(store, 0, 3);
    store.Close();
    ::testing::internal::GetCapturedStdout();
    std::ifstream victim("victim.txt");
    std::string text;
    victim >> text;
    EXPECT_EQ(text, "keep");
    struct stat st;
    // stat would follow a link and report victim.txt as a regular file; lstat shows that
    // bucket-0.txt itself is one now.
    ASSERT_EQ(lstat("bucket-0.txt", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    DiscStorageBucket b(&tools_);
    LoadBucket("bucket-0.txt", b);
    EXPECT_EQ(b.GetNum(), 3);
}

TEST_F(DiscStorageTest, UnwritableBucketFileGivesWriteError) {
    ASSERT_EQ(mkdir("bucket-0.txt", 0700), 0);  // a directory cannot be replaced by the file
    DiscStorage store(&tools_, 10, 1, 2);
    ::testing::internal::CaptureStdout();
    // Three elements do not fill a bucket of 10, so the write, and with it the failure, comes in
    // Close inside the try block.
    FillArcs(store, 0, 3);
    try {
        store.Close();
        ADD_FAILURE() << "no failure";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetWriteNetFile);
    }
    ::testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace tvo

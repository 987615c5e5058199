// Out of memory at every counted allocation: making a model, reading afiro and solving it. Each
// failing call answers 2 and leaves nothing behind: the failed model (cleared by the failure)
// holds as much memory as a cleared model that never failed, a later read and solve work, and the
// sanitizer build's leak check finds nothing at the end.
#include <filesystem>
#include <string>

#include "optimize/outofmemory_walk.h"

namespace tvo {
namespace {

const double kAfiroOptimum = -4.6475314286e+02;

std::string AfiroPath() {
    const std::string path = std::string(TVO_EXAMPLE_MODELS_DIR) + "/afiro.mps";
    return std::filesystem::exists(path) ? path : std::string();
}

TEST(OutOfMemoryWalk, MakeModel) {
    TvoModel model = nullptr;
    const long long total = WalkAllocations([&] { return TvoMakeModel(nullptr, &model); },
                                            [&](long long k, int code, bool failed) {
                                                EXPECT_EQ(code, failed ? TvoRetSpace : TvoRetOk)
                                                    << "allocation " << k;
                                                EXPECT_EQ(model == nullptr, failed) << "allocation " << k;
                                                TvoFreeModel(nullptr, &model);
                                            });
    EXPECT_GT(total, 0);
}

class OutOfMemoryAfiroTest : public OptimizeTest {
protected:
    void SetUp() override {
        // afiro ships with the repository: a missing file is a broken path, not a reason to skip.
        afiro_ = AfiroPath();
        ASSERT_FALSE(afiro_.empty()) << "examples/models/afiro.mps not found";
        OptimizeTest::SetUp();
        // The reference: the memory a model keeps once afiro was solved and the model cleared.
        ReadAfiro();
        ASSERT_EQ(Optimize(), TvoRetOk);
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        cleared_ = StateOf(model_);
    }
    void ReadAfiro() { ASSERT_EQ(TvoReadProblem(model_, afiro_.c_str()), TvoRetOk); }
    // After a failure the model is cleared already; a clear of a model that did not fail makes
    // both comparable.
    void ExpectBackToCleared(long long k) {
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        const MemState now = StateOf(model_);
        EXPECT_TRUE(now == cleared_) << "allocation " << k << ": " << now.allocs << " blocks, " << now.bytes
                                     << " bytes, cleared model " << cleared_.allocs << ", " << cleared_.bytes;
    }
    void ExpectAfiroSolves(long long k) {
        ReadAfiro();
        ASSERT_EQ(Optimize(), TvoRetOk) << "allocation " << k;
        EXPECT_NEAR(Objective(), kAfiroOptimum, 1e-6) << "allocation " << k;
    }

    std::string afiro_;
    MemState cleared_{0, 0};
};

TEST_F(OutOfMemoryAfiroTest, ReadProblem) {
    const long long total = WalkAllocations([&] { return TvoReadProblem(model_, afiro_.c_str()); },
                                            [&](long long k, int code, bool failed) {
                                                EXPECT_EQ(code, failed ? TvoRetSpace : TvoRetOk)
                                                    << "allocation " << k;
                                                ExpectBackToCleared(k);
                                            });
    EXPECT_GT(total, 0);
    ExpectAfiroSolves(total);
}

TEST_F(OutOfMemoryAfiroTest, Optimize) {
    ReadAfiro();
    const long long total = WalkAllocations([&] { return Optimize(); },
                                            [&](long long k, int code, bool failed) {
                                                if (failed) {
                                                    EXPECT_EQ(code, TvoRetSpace) << "allocation " << k;
                                                } else {
                                                    EXPECT_EQ(code, TvoRetOk) << "allocation " << k;
                                                    EXPECT_NEAR(Objective(), kAfiroOptimum, 1e-6);
                                                }
                                                ExpectBackToCleared(k);
                                                ExpectAfiroSolves(k);
                                                // The next run starts from afiro as read, unsolved.
                                                ReadAfiro();
                                            });
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace tvo

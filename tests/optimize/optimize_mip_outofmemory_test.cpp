// Out of memory at counted allocations of MIP solves, the library's own and those through the
// global operator new (its standard containers and strings): every failing solve answers 2 (never
// 33), leaves the model cleared with as much memory as a cleared model that never failed, and the
// next read and solve in the same process reach the optimum. A small MIP is failed at every
// allocation (every 7th in the sanitizer build); p0033 with a restart and the nested heuristics'
// sub-MIPs at a sample of them (TVO_OOM_MIP_STRIDE=1 in the environment walks every one, which
// takes long: bench/run_oom_sweep.sh). The sanitizer build's leak check then finds no block left
// once the environment is freed.
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "heuristic/heurtools_contextwatch.h"
#include "mip/branchcut.h"
#include "mip/mip_searchhook.h"
#include "optimize/outofmemory_walk.h"
#include "support/datafiles.h"

// While set, the walk's counted allocations also take in every allocation through the global
// operator new, so that the library's standard containers and strings fail as well; the failing
// allocation being one of these is noted.
std::atomic<bool> gCountSystemAllocations{false};
std::atomic<bool> gSystemAllocationFailed{false};

// The replacements pair malloc with free whatever the compiler sees of the call sites. The address
// sanitizer keeps its own operator new, which it matches against its delete: there the walk fails
// the library's own allocations only.
#ifndef __SANITIZE_ADDRESS__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (gCountSystemAllocations.load(std::memory_order_relaxed) &&
        tvo::detail::allocFailureArmed.load(std::memory_order_relaxed) && tvo::detail::CountAllocation()) {
        gSystemAllocationFailed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace tvo {
namespace {

struct CountSystemAllocations {
    CountSystemAllocations() { gCountSystemAllocations = true; }
    ~CountSystemAllocations() { gCountSystemAllocations = false; }
};

// A MIP with a known optimum, and the parameters its solve runs with.
struct MipCase {
    const char* file;  // relative to the data folder; null for text
    double optimum;
    std::vector<std::pair<TvoParamInt, int>> params;
    const char* text = nullptr;  // an LP text, written to a file of the test's own
};

// The nested heuristics, each of which solves a sub-MIP of its own.
const std::vector<std::pair<TvoParamInt, int>> kNestedHeuristics = {
    {TvoPrmIntMipRootHeuristicRins, 1}, {TvoPrmIntMipLocalNodeHeuristicRins, 1},
    {TvoPrmIntMipRootHeuristicRens, 1}, {TvoPrmIntMipLocalNodeHeuristicRens, 1},
    {TvoPrmIntMipRootHeuristicSins, 1}, {TvoPrmIntMipLocalNodeHeuristicSins, 1}};

// Every allocation of a solve: a knapsack whose relaxation is fractional (-22 at x3 = 1/2), so the
// search runs its root with cuts and heuristics; optimum -21 at x2 = x3 = x4 = 1.
const MipCase kSmallMip = {nullptr, -21.0, {}, R"(minimize
 obj: - 8 x1 - 11 x2 - 6 x3 - 4 x4
subject to
 c1: 5 x1 + 7 x2 + 4 x3 + 3 x4 <= 14
binaries
 x1 x2 x3 x4
end
)"};
// Restarts and sub-MIPs: p0033 with the nested heuristics on.
const MipCase kNestedMip = {"mip/p0033.mps.gz", 3089.0, kNestedHeuristics};

// The sanitizer build runs a solve some forty times slower: there the knapsack is failed at every
// 7th allocation (the plain build fails every one) and p0033 at fewer points, spread the same way.
#ifdef __SANITIZE_ADDRESS__
constexpr long long kSmallStride = 7;
constexpr long long kNestedSamples = 10;
#else
constexpr long long kSmallStride = 1;
constexpr long long kNestedSamples = 40;
#endif

// A whole number from the environment, or fallback when it is not set.
long long EnvNumber(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoll(text) : fallback;
}

// What the complete solve ran: branch-and-cut runs of the outer solve (more than one after a
// restart) and sub-MIP environments that ran a nested solve.
struct SolveShape {
    int outerRuns = 0;
    int nestedSolves = 0;
};
SolveShape* gShape = nullptr;

void CountingSearch(BranchCut& driver) {
    driver.BranchAndCut();
    if (driver.StatGetInt(BranchCutStatIntSubMipLevel, false) == 0) ++gShape->outerRuns;
}

void CountNestedSolve(Tools&, bool nestedBuilt, void*) {
    if (nestedBuilt) ++gShape->nestedSolves;
}

struct ShapeWatch {
    explicit ShapeWatch(SolveShape& shape) {
        gShape = &shape;
        SetMipSearch(&CountingSearch);
        SetSubMipContextWatch(CountNestedSolve, nullptr);
    }
    ~ShapeWatch() {
        SetSubMipContextWatch(nullptr, nullptr);
        SetMipSearch(nullptr);
        gShape = nullptr;
    }
};

bool ThreadsPluginMapped() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* seen) {
            if (info->dlpi_name != nullptr &&
                std::string(info->dlpi_name).find("libtarvo43_threads") != std::string::npos)
                *static_cast<bool*>(seen) = true;
            return 0;
        },
        &found);
    return found;
}

class OutOfMemoryMipTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TvoMakeEnv(&env_), TvoRetOk);
        ASSERT_EQ(TvoMakeModel(env_, &model_), TvoRetOk);
        TvoSetLoggingToConsole(model_, TvoOff);
    }
    void TearDown() override {
        TvoFreeModel(env_, &model_);
        TvoFreeEnv(&env_);
        if (mip_ != nullptr && mip_->text != nullptr) std::remove(path_.c_str());
    }

    // False (skipping the test) when the file is not in the data folder.
    bool Load(const MipCase& mip) {
        mip_ = &mip;
        if (mip.text != nullptr) {
            path_ = ::testing::TempDir() + "oom_mip_" + std::to_string(getpid()) + ".lp";
            std::ofstream(path_) << mip.text;
        } else {
            path_ = datatest::ExistingDataFile(mip.file);
            if (path_.empty()) return false;
        }
        Read();
        // The reference: the memory a model keeps once the model was solved and cleared.
        EXPECT_EQ(TvoOptimize(model_), TvoRetOk);
        ExpectOptimum(0);
        EXPECT_EQ(TvoClear(model_), TvoRetOk);
        cleared_ = StateOf(model_);
        Read();
        return true;
    }
    void Read() {
        ASSERT_EQ(TvoReadProblem(model_, path_.c_str()), TvoRetOk);
        for (const auto& [param, value] : mip_->params)
            ASSERT_EQ(TvoSetIntParam(model_, param, value), TvoRetOk);
    }
    void ExpectOptimum(long long k) {
        double best = 0.0;
        ASSERT_EQ(TvoGetSolPoolObj(model_, 0, &best), TvoRetOk) << "allocation " << k;
        EXPECT_NEAR(best, mip_->optimum, 1e-6 * std::fabs(mip_->optimum)) << "allocation " << k;
    }

    // The solve with the k-th allocation failing: 0 with the optimum when the failure was not
    // met, else 2 with the model cleared, holding what a cleared model holds, and the model read
    // again solves to its optimum. The model is read again for the next run.
    void CheckRun(long long k, int code, bool failed) {
        // A standard library that has a way without the memory takes it: a log stream drops its
        // line, a sort works without its buffer; so does the library where it has one (a freed
        // block that finds no room on its shelf goes back to the allocator). The solve then ends
        // as if nothing had failed.
        const bool libraryAbsorbed = TakeAbsorbedAllocationFailure();
        const bool absorbed =
            failed && code == TvoRetOk && (gSystemAllocationFailed.exchange(false) || libraryAbsorbed);
        gSystemAllocationFailed = false;
        if (!failed || absorbed) {
            ASSERT_EQ(code, TvoRetOk) << "allocation " << k;
            ExpectOptimum(k);
            ASSERT_EQ(TvoClear(model_), TvoRetOk);
            ExpectClearedMemory(k);
            Read();
            return;
        }
        EXPECT_EQ(code, TvoRetSpace) << "allocation " << k;
        int rows = -1, cols = -1;
        EXPECT_EQ(TvoGetCons(model_, &rows), TvoRetOk);
        EXPECT_EQ(TvoGetVars(model_, &cols), TvoRetOk);
        EXPECT_EQ(rows + cols, 0) << "allocation " << k << ": the model was not cleared";
        ExpectClearedMemory(k);
        Read();
        ASSERT_EQ(TvoOptimize(model_), TvoRetOk) << "the solve after allocation " << k;
        ExpectOptimum(k);
        Read();
    }
    void ExpectClearedMemory(long long k) {
        const MemState now = StateOf(model_);
        EXPECT_TRUE(now == cleared_) << "allocation " << k << ": " << now.allocs << " blocks, " << now.bytes
                                     << " bytes, cleared model " << cleared_.allocs << ", " << cleared_.bytes;
        for (int c = MemStatMipTree; c <= MemStatMipBranchCut; ++c) {
            const MemState mip = StateOf(model_, static_cast<MemStatTypes>(c));
            EXPECT_TRUE(mip == (MemState{0, 0}))
                << "allocation " << k << ": class " << c << " holds " << mip.allocs << " blocks";
        }
    }
    // Fails the solve at every stride-th allocation from first on. TVO_OOM_MIP_STRIDE and
    // TVO_OOM_MIP_FIRST override both (a reported allocation is then run alone with a stride
    // beyond the solve's count).
    long long Walk(long long stride, long long first = 1) {
        stride = std::max(1LL, EnvNumber("TVO_OOM_MIP_STRIDE", stride));
        first = std::max(1LL, EnvNumber("TVO_OOM_MIP_FIRST", first));
        long long runs = 0;
        const long long total = WalkAllocations([&] { return TvoOptimize(model_); },
                                                [&](long long k, int code, bool failed) {
                                                    runs += failed ? 1 : 0;
                                                    CheckRun(k, code, failed);
                                                },
                                                stride, first);
        std::printf("%s: %lld allocations, %lld solves failed at one of them\n",
                    mip_->text ? "the knapsack" : mip_->file, total, runs);
        return total;
    }
    // How many counted allocations the solve of the model as read takes; read again after.
    long long CountSolve() {
        DisarmAllocationFailure disarm;
        FailCountedAllocation(std::numeric_limits<long long>::max());
        EXPECT_EQ(TvoOptimize(model_), TvoRetOk);
        const long long total = CountedAllocations();
        FailCountedAllocation(0);
        Read();
        return total;
    }

    TvoEnv env_ = nullptr;
    TvoModel model_ = nullptr;
    const MipCase* mip_ = nullptr;
    std::string path_;
    MemState cleared_{0, 0};
};

TEST_F(OutOfMemoryMipTest, EveryAllocationOfASmallSolve) {
    ASSERT_TRUE(Load(kSmallMip));
    const CountSystemAllocations system;
    EXPECT_GT(Walk(kSmallStride), 0);
}

TEST_F(OutOfMemoryMipTest, SampleOfASolveWithRestartAndSubMips) {
    if (!Load(kNestedMip)) GTEST_SKIP() << kNestedMip.file << " is not in the shared data folder";
    // The sample means something only when the complete solve restarts and nests.
    SolveShape shape;
    long long total = 0;
    {
        const ShapeWatch watch(shape);
        const CountSystemAllocations system;
        total = CountSolve();
    }
    EXPECT_GE(shape.outerRuns, 2);
    EXPECT_GT(shape.nestedSolves, 0);
    // An odd stride and start, so that the sample does not keep to one phase of a loop's blocks.
    const CountSystemAllocations system;
    Walk(total / kNestedSamples | 1, 7);
}

// One worker runs on the calling thread: a MIP solve needs no thread pool, so nothing opens the
// worker-thread plug-in.
TEST_F(OutOfMemoryMipTest, SolveOpensNoWorkerThreadPlugin) {
    ASSERT_TRUE(Load(kSmallMip));
    EXPECT_FALSE(ThreadsPluginMapped());
}

}  // namespace
}  // namespace tvo

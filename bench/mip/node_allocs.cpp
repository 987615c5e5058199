// Heap allocations per node of the branch-and-cut search: each model is solved twice through the
// exported interface, to a node limit of N and of 2N, and every heap allocation of the process
// during each solve is counted (malloc, calloc, realloc and the aligned forms, which the C++
// allocation functions end in). The difference between the two solves over the difference of
// their node counts is what a node costs in allocations once the root, the restart and the set-up
// are behind: the steady state of the node loop, sub-MIPs of the heuristics included.
//
// The sub-MIP heuristics (RINS, RENS) are searches of their own: their allocations are also shown
// apart, as the set-up and hand-back around each nested search and as the nested searches
// themselves, so that what is left in the columns "outer" is the outer node sequence's own. The
// last columns give the later sub-MIP runs and what one costs in set-up and, among the runs whose
// filter let the nested search start, in that search.
//
// Usage: node_allocs [--nodes N] [--param Name=value ...] [file.mps[.gz] ...]
//        (default N = 2000 and the models bell5 and vpm2 of ../shared/data/mip)
//
// A measurement, not a test: it prints one line per model and checks nothing.
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "heuristic/heurtools_phase.h"
#include "tarvo.h"

// glibc's own entry points, which the counting versions below forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
// Allocations by the calling thread's sub-MIP phase: none (the outer search), set-up, nested.
std::atomic<long long> gAllocs[3] = {0, 0, 0};

void Count() {
    gAllocs[static_cast<int>(tvo::CurrentSubMipPhase())].fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

struct Counts {
    long long outer = 0;
    long long setUp = 0;
    long long nested = 0;
    long long runs = 0;        // sub-MIP runs entered
    long long nestedRuns = 0;  // those that reached their nested search
    long long All() const { return outer + setUp + nested; }
};

Counts Now() {
    Counts c;
    c.outer = gAllocs[static_cast<int>(tvo::SubMipPhase::None)].load();
    c.setUp = gAllocs[static_cast<int>(tvo::SubMipPhase::SetUp)].load();
    c.nested = gAllocs[static_cast<int>(tvo::SubMipPhase::Nested)].load();
    c.runs = tvo::SubMipRuns();
    c.nestedRuns = tvo::SubMipNestedRuns();
    return c;
}

Counts Less(const Counts& a, const Counts& b) {
    return {a.outer - b.outer, a.setUp - b.setUp, a.nested - b.nested, a.runs - b.runs,
            a.nestedRuns - b.nestedRuns};
}

struct Run {
    bool ok = false;
    long long nodes = 0;
    Counts allocs;
};

bool SetParam(TvoModel model, const std::string& setting) {
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = setting.substr(0, eq);
    const char* value = setting.c_str() + eq + 1;
    char* rest = nullptr;
    // Names of double parameters carry "Db"; every other one is an integer parameter.
    if (name.find("PrmDb") != std::string::npos) {
        const double v = std::strtod(value, &rest);
        return rest != value && *rest == '\0' && TvoSetDbParamString(model, v, name.c_str()) == TvoRetOk;
    }
    const long v = std::strtol(value, &rest, 10);
    return rest != value && *rest == '\0' && v >= INT_MIN && v <= INT_MAX &&
           TvoSetIntParamString(model, static_cast<int>(v), name.c_str()) == TvoRetOk;
}

Run Solve(TvoEnv env, const std::string& file, int maxNodes, const std::vector<std::string>& params) {
    Run run;
    TvoModel model = nullptr;
    if (TvoMakeModel(env, &model) != TvoRetOk) return run;
    TvoSetLoggingToConsole(model, TvoOff);
    bool ok = TvoSetIntParam(model, TvoPrmIntMipMaxNodes, maxNodes) == TvoRetOk;
    for (const std::string& p : params) ok = ok && SetParam(model, p);
    if (ok && TvoReadProblem(model, file.c_str()) == TvoRetOk) {
        const Counts before = Now();
        const int rc = TvoOptimize(model);
        run.allocs = Less(Now(), before);
        run.ok = (rc == TvoRetOk || rc == TvoRetMaxNodes || rc == TvoRetMipGap) &&
                 TvoGetIntInfo64(model, TvoInfoIntMipNodesSolved, &run.nodes) == TvoRetOk;
    }
    TvoFreeModel(env, &model);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int nodes = 2000;
    std::vector<std::string> params;
    std::vector<std::string> files;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--nodes" && k + 1 < argc) {
            nodes = std::atoi(argv[++k]);
        } else if (arg == "--param" && k + 1 < argc) {
            params.push_back(argv[++k]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: node_allocs [--nodes N] [--param Name=value ...] [files]\n");
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (nodes < 1) nodes = 1;
    if (files.empty())
        for (const char* name : {"bell5", "vpm2"})
            files.push_back(std::string(TVO_BENCH_DATA_DIR) + "/mip/" + name + ".mps.gz");

    TvoEnv env = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk) {
        std::fprintf(stderr, "could not make an environment\n");
        return 1;
    }
    std::printf("%-8s %6s %9s %6s %9s | %-28s | %s\n", "", "", "", "", "", "   allocations per later node",
                "later sub-MIP runs");
    std::printf("%-8s %6s %9s %6s %9s | %6s %6s %7s %7s | %5s %8s %8s\n", "model", "nodes", "allocs", "nodes",
                "allocs", "all", "outer", "set-up", "nested", "runs", "set-up", "nested");
    int failed = 0;
    for (const std::string& file : files) {
        const Run first = Solve(env, file, nodes, params);
        const Run second = Solve(env, file, 2 * nodes, params);
        std::string name = file.substr(file.find_last_of('/') + 1);
        name = name.substr(0, name.find('.'));
        if (!first.ok || !second.ok) {
            std::printf("%-8s failed\n", name.c_str());
            ++failed;
            continue;
        }
        std::printf("%-8s %6lld %9lld %6lld %9lld |", name.c_str(), first.nodes, first.allocs.All(),
                    second.nodes, second.allocs.All());
        const long long more = second.nodes - first.nodes;
        const Counts later = Less(second.allocs, first.allocs);
        if (more > 0) {
            const auto per = [more](long long x) {
                return static_cast<double>(x) / static_cast<double>(more);
            };
            std::printf(" %6.1f %6.1f %7.1f %7.1f |", per(later.All()), per(later.outer), per(later.setUp),
                        per(later.nested));
        } else {
            std::printf(" %6s %6s %7s %7s |", "-", "-", "-", "-");
        }
        // Set-up is paid by every run, the nested search only by a run whose filter let it start.
        const auto per = [](long long x, long long n) {
            return n > 0 ? std::to_string(std::lround(static_cast<double>(x) / static_cast<double>(n))) : "-";
        };
        std::printf(" %5lld %8s %8s\n", later.runs, per(later.setUp, later.runs).c_str(),
                    per(later.nested, later.nestedRuns).c_str());
    }
    TvoFreeEnv(&env);
    return failed == 0 ? 0 : 1;
}

// Heap allocations per node of the branch-and-cut search: each model is solved twice through the
// exported interface, to a node limit of N and of 2N, and every heap allocation of the process
// during each solve is counted (malloc, calloc, realloc and the aligned forms, which the C++
// allocation functions end in). The difference between the two solves over the difference of
// their node counts is what a node costs in allocations once the root, the restart and the set-up
// are behind: the steady state of the node loop, sub-MIPs of the heuristics included.
//
// The sub-MIP heuristics (RINS, RENS) are searches of their own: their allocations are also shown
// apart, as the set-up and hand-back around each nested search and as the nested searches
// themselves. The outer search's own, and the nested searches', are split once more: "node" is the
// node sequence proper (a node's processing from its set-up to the branching decision, the
// sub-MIPs it runs aside), "tree" what lies around it: the node records, the children and the
// queue, which grow while the open nodes grow, and the driver's own work between nodes. The last
// columns give the later sub-MIP runs and what one costs in set-up and, among the runs whose
// filter let the nested search start, in that search.
//
// With --sites K every allocation's call stack is recorded too, and the K stacks whose count grows
// most from the first solve to the second are listed with their count per later node, their part
// and their frames (named by addr2line, so a build with debug information names them best): the
// allocation sites that remain per node.
//
// Usage: node_allocs [--nodes N] [--sites K] [--param Name=value ...] [file.mps[.gz] ...]
//        (default N = 2000 and the models bell5 and vpm2 of ../shared/data/mip)
//
// A measurement, not a test: it prints one line per model and checks nothing.
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "heuristic/heurtools_phase.h"
#include "tarvo.h"
#include "tree/nodesequence_phase.h"

// glibc's own entry points, which the counting versions below forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
// The parts an allocation is counted in, by the calling thread's sub-MIP phase and, in the outer
// and nested searches, whether the thread is in a node sequence.
enum Bucket { OuterNode, OuterTree, SetUp, NestedNode, NestedTree, kBuckets };
std::atomic<long long> gAllocs[kBuckets] = {0, 0, 0, 0, 0};

Bucket CurrentBucket() {
    switch (tvo::CurrentSubMipPhase()) {
        case tvo::SubMipPhase::SetUp:
            return SetUp;
        case tvo::SubMipPhase::Nested:
            return tvo::InNodeSequence() ? NestedNode : NestedTree;
        case tvo::SubMipPhase::None:
            break;
    }
    return tvo::InNodeSequence() ? OuterNode : OuterTree;
}

// The call-stack record of --sites: one slot per distinct stack and part, with its count in each
// of the two solves. The table comes from glibc directly, so that it counts nowhere.
constexpr int kDepth = 16;  // frames kept per stack
constexpr int kSkip = 3;    // Record, Count and the allocation function itself
constexpr std::size_t kSlots = 1 << 16;
struct Site {
    std::size_t hash;
    void* frames[kDepth];
    int depth;
    int part;
    long long count[2];
};
Site* gSites = nullptr;
std::atomic<int> gRecordSolve{-1};  // the solve (0 or 1) whose stacks are recorded, -1: none
std::atomic_flag gSitesLock = ATOMIC_FLAG_INIT;
std::atomic<long long> gSitesLost{0};  // stacks that found the table full
// Set while the hook itself runs: the unwinder allocates on its first use.
thread_local bool tInHook = false;

__attribute__((noinline)) void Record(int part, int solve) {
    void* frames[kDepth + kSkip];
    const int n = backtrace(frames, kDepth + kSkip) - kSkip;
    if (n <= 0) return;
    std::size_t hash = static_cast<std::size_t>(part) + 1;
    for (int k = 0; k < n; ++k)
        hash = (hash ^ reinterpret_cast<std::size_t>(frames[kSkip + k])) * 1099511628211ULL;
    while (gSitesLock.test_and_set(std::memory_order_acquire)) {
    }
    std::size_t slot = hash & (kSlots - 1);
    for (std::size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) & (kSlots - 1)) {
        Site& s = gSites[slot];
        if (s.depth == 0) {
            s.hash = hash;
            s.depth = n;
            s.part = part;
            std::memcpy(s.frames, frames + kSkip, static_cast<std::size_t>(n) * sizeof(void*));
        } else if (s.hash != hash || s.depth != n || s.part != part ||
                   std::memcmp(s.frames, frames + kSkip, static_cast<std::size_t>(n) * sizeof(void*)) != 0) {
            continue;
        }
        ++s.count[solve];
        gSitesLock.clear(std::memory_order_release);
        return;
    }
    gSitesLock.clear(std::memory_order_release);
    gSitesLost.fetch_add(1, std::memory_order_relaxed);
}

__attribute__((noinline)) void Count() {
    if (tInHook) return;
    const int part = CurrentBucket();
    gAllocs[part].fetch_add(1, std::memory_order_relaxed);
    // Read once: the main thread may end the recording while another thread allocates.
    const int solve = gRecordSolve.load(std::memory_order_relaxed);
    if (solve < 0) return;
    tInHook = true;
    Record(part, solve);
    tInHook = false;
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
    long long part[kBuckets] = {0, 0, 0, 0, 0};
    long long runs = 0;        // sub-MIP runs entered
    long long nestedRuns = 0;  // those that reached their nested search
    long long All() const {
        long long all = 0;
        for (long long p : part) all += p;
        return all;
    }
    long long Nested() const { return part[NestedNode] + part[NestedTree]; }
};

Counts Now() {
    Counts c;
    for (int p = 0; p < kBuckets; ++p) c.part[p] = gAllocs[p].load();
    c.runs = tvo::SubMipRuns();
    c.nestedRuns = tvo::SubMipNestedRuns();
    return c;
}

Counts Less(const Counts& a, const Counts& b) {
    Counts c;
    for (int p = 0; p < kBuckets; ++p) c.part[p] = a.part[p] - b.part[p];
    c.runs = a.runs - b.runs;
    c.nestedRuns = a.nestedRuns - b.nestedRuns;
    return c;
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

// The frames of one return address as addr2line names them, innermost first: "function (file:line)".
using Frames = std::vector<std::string>;

// Names every address through addr2line, one run per object file; an address it cannot place keeps
// its object and offset.
std::map<void*, Frames> NameAddresses(const std::vector<void*>& addresses) {
    std::map<std::string, std::vector<std::pair<void*, std::size_t>>> byObject;
    std::map<void*, Frames> names;
    for (void* a : addresses) {
        Dl_info info{};
        if (dladdr(a, &info) == 0 || info.dli_fname == nullptr) {
            names[a] = {"?"};
            continue;
        }
        // A return address points behind its call; one byte back lies in the call itself.
        const std::size_t offset =
            reinterpret_cast<std::size_t>(a) - 1 - reinterpret_cast<std::size_t>(info.dli_fbase);
        byObject[info.dli_fname].push_back({a, offset});
        char text[64];
        std::snprintf(text, sizeof text, "+0x%zx", offset);
        names[a] = {std::string(info.dli_fname) + text};
    }
    for (const auto& [object, list] : byObject) {
        std::string command = "addr2line -a -f -C -i -p -e '" + object + "'";
        for (const auto& entry : list) {
            char hex[32];
            std::snprintf(hex, sizeof hex, " 0x%zx", entry.second);
            command += hex;
        }
        FILE* in = popen(command.c_str(), "r");
        if (in == nullptr) continue;
        std::vector<Frames> read;
        std::string line;
        for (int c = std::fgetc(in);; c = std::fgetc(in)) {
            if (c != EOF && c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            if (!line.empty()) {
                const bool inlined = line.rfind(" (inlined by) ", 0) == 0;
                std::string frame = inlined ? line.substr(14) : line.substr(line.find(": ") + 2);
                // Only the file's own name: the folders make the lines long.
                const std::size_t at = frame.rfind(" at ");
                const std::size_t slash = frame.rfind('/');
                if (at != std::string::npos)
                    frame = frame.substr(0, at) + " (" +
                            frame.substr(slash != std::string::npos && slash > at ? slash + 1 : at + 4) + ")";
                if (inlined && !read.empty())
                    read.back().push_back(frame);
                else
                    read.push_back({frame});
            }
            line.clear();
            if (c == EOF) break;
        }
        pclose(in);
        for (std::size_t k = 0; k < list.size() && k < read.size(); ++k) names[list[k].first] = read[k];
    }
    return names;
}

// Whether a frame is the allocator's machinery rather than the site that asked for memory.
bool IsMachinery(const std::string& frame) {
    for (const char* part :
         {"(memalloc.h", "(memstl.h", "(memstl_pool.h", "(mempool.cpp", "(new_allocator.h", "(alloc_traits.h",
          "(stl_vector.h", "(vector.tcc", "(allocator.h", "operator new", "(stl_uninitialized.h",
          "(basic_string", "(hashtable", "(stl_construct.h"})
        if (frame.find(part) != std::string::npos) return true;
    return false;
}

const char* BucketName(int part) {
    static const char* const kNames[kBuckets] = {"outer node", "outer tree", "set-up", "nested node",
                                                 "nested tree"};
    return part >= 0 && part < kBuckets ? kNames[part] : "?";
}

// A frame without its parameter list, so that lines stay short: "tvo::Tree::AddNode (tree_nodes.cpp:93)".
std::string Short(const std::string& frame) {
    const std::size_t file = frame.rfind(" (");
    std::string name = frame.substr(0, file);
    // The parameter list is the last parenthesised group that is not part of a lambda's name.
    int depth = 0;
    for (std::size_t k = name.size(); k-- > 0;) {
        if (name[k] == ')') ++depth;
        if (name[k] == '(' && --depth == 0 && name.compare(k, 8, "(lambda(") != 0 &&
            name.compare(k, 10, "(anonymous") != 0) {
            // Keep what follows the parameters' close (" const", "::{lambda...}::operator()").
            std::size_t close = k;
            for (int d = 0; close < name.size(); ++close) {
                if (name[close] == '(') ++d;
                if (name[close] == ')' && --d == 0) break;
            }
            name = name.substr(0, k) + name.substr(close + 1);
            break;
        }
    }
    return name + (file != std::string::npos ? frame.substr(file) : "");
}

// The sites whose count grew most from the first solve to the second, per later node. A site is
// its part and its innermost frames past the allocator's own; stacks that differ only further out
// are one site.
void PrintSites(int top, long long moreNodes) {
    constexpr int kShown = 5;
    std::vector<const Site*> grown;
    for (std::size_t k = 0; k < kSlots; ++k)
        if (gSites[k].depth > 0 && gSites[k].count[1] != gSites[k].count[0]) grown.push_back(&gSites[k]);
    std::vector<void*> addresses;
    for (const Site* site : grown)
        addresses.insert(addresses.end(), site->frames, site->frames + site->depth);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::map<void*, Frames> names = NameAddresses(addresses);
    std::map<std::pair<int, std::string>, long long> sites;
    for (const Site* site : grown) {
        std::string key;
        int shown = 0;
        for (int k = 0; k < site->depth && shown < kShown; ++k)
            for (const std::string& frame : names.at(site->frames[k])) {
                if ((shown == 0 && IsMachinery(frame)) || shown == kShown) continue;
                key += (shown++ == 0 ? "" : "\n                              < ") + Short(frame);
            }
        sites[{site->part, key}] += site->count[1] - site->count[0];
    }
    std::vector<std::pair<long long, const std::pair<int, std::string>*>> order;
    for (const auto& [key, count] : sites)
        if (count > 0) order.push_back({count, &key});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (order.size() > static_cast<std::size_t>(top)) order.resize(static_cast<std::size_t>(top));
    for (const auto& [count, key] : order)
        std::printf("  %7.3f %-11s %s\n",
                    static_cast<double>(count) / static_cast<double>(std::max(moreNodes, 1LL)),
                    BucketName(key->first), key->second.c_str());
    if (gSitesLost.load() > 0)
        std::printf("  (%lld allocations found the stack table full)\n", gSitesLost.load());
}

Run Solve(TvoEnv env, const std::string& file, int maxNodes, const std::vector<std::string>& params,
          int recordAs) {
    Run run;
    TvoModel model = nullptr;
    if (TvoMakeModel(env, &model) != TvoRetOk) return run;
    TvoSetLoggingToConsole(model, TvoOff);
    bool ok = TvoSetIntParam(model, TvoPrmIntMipMaxNodes, maxNodes) == TvoRetOk;
    for (const std::string& p : params) ok = ok && SetParam(model, p);
    if (ok && TvoReadProblem(model, file.c_str()) == TvoRetOk) {
        const Counts before = Now();
        if (gSites != nullptr) gRecordSolve.store(recordAs);
        const int rc = TvoOptimize(model);
        gRecordSolve.store(-1);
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
    int sites = 0;
    std::vector<std::string> params;
    std::vector<std::string> files;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--nodes" && k + 1 < argc) {
            nodes = std::atoi(argv[++k]);
        } else if (arg == "--sites" && k + 1 < argc) {
            sites = std::atoi(argv[++k]);
        } else if (arg == "--param" && k + 1 < argc) {
            params.push_back(argv[++k]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "usage: node_allocs [--nodes N] [--sites K] [--param Name=value ...] [files]\n");
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (nodes < 1) nodes = 1;
    if (files.empty())
        for (const char* name : {"bell5", "vpm2"})
            files.push_back(std::string(TVO_BENCH_DATA_DIR) + "/mip/" + name + ".mps.gz");

    if (sites > 0) {
        gSites = static_cast<Site*>(__libc_calloc(kSlots, sizeof(Site)));
        if (gSites == nullptr) {
            std::fprintf(stderr, "no room for the stack table\n");
            return 1;
        }
        // The unwinder's first use loads what it needs; none of that is a site of the solver.
        tInHook = true;
        void* frame[1];
        backtrace(frame, 1);
        tInHook = false;
    }
    TvoEnv env = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk) {
        std::fprintf(stderr, "could not make an environment\n");
        return 1;
    }
    std::printf("%-8s %6s %9s %6s %9s | %-46s | %s\n", "", "", "", "", "", "      allocations per later node",
                "later sub-MIP runs");
    std::printf("%-8s %6s %9s %6s %9s | %6s | %-13s | %6s | %-13s |\n", "", "", "", "", "", "", "    outer",
                "", "   nested");
    std::printf("%-8s %6s %9s %6s %9s | %6s | %6s %6s | %6s | %6s %6s | %5s %8s %8s\n", "model", "nodes",
                "allocs", "nodes", "allocs", "all", "node", "tree", "set-up", "node", "tree", "runs",
                "set-up", "nested");
    int failed = 0;
    for (const std::string& file : files) {
        if (gSites != nullptr) std::memset(static_cast<void*>(gSites), 0, kSlots * sizeof(Site));
        const Run first = Solve(env, file, nodes, params, 0);
        const Run second = Solve(env, file, 2 * nodes, params, 1);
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
            std::printf(" %6.1f | %6.1f %6.1f | %6.1f | %6.1f %6.1f |", per(later.All()),
                        per(later.part[OuterNode]), per(later.part[OuterTree]), per(later.part[SetUp]),
                        per(later.part[NestedNode]), per(later.part[NestedTree]));
        } else {
            std::printf(" %6s | %6s %6s | %6s | %6s %6s |", "-", "-", "-", "-", "-", "-");
        }
        // Set-up is paid by every run, the nested search only by a run whose filter let it start.
        const auto per = [](long long x, long long n) {
            return n > 0 ? std::to_string(std::lround(static_cast<double>(x) / static_cast<double>(n))) : "-";
        };
        std::printf(" %5lld %8s %8s\n", later.runs, per(later.part[SetUp], later.runs).c_str(),
                    per(later.Nested(), later.nestedRuns).c_str());
        if (gSites != nullptr) PrintSites(sites, more);
    }
    TvoFreeEnv(&env);
    if (gSites != nullptr) __libc_free(gSites);
    return failed == 0 ? 0 : 1;
}

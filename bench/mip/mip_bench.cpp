// MIP benchmark: solves a list of mixed-integer programs through the exported interface, as a host
// would, checks each objective against the known optima, and solves the same files with cbc in the
// same run; one line per model, then the shifted geometric means (shift 1 s) and their ratio.
//
// Usage: mip_bench [--no-cbc] [--no-areas] [--tmlim S] [--maxnodes N] [file.mps[.gz] ...]
//        (default: every problem under ../shared/data/mip)
//
//   --no-cbc    only this library
//   --no-areas  no sampling of where our solve spends its time
//   --tmlim S   time limit per model and solver in seconds (default 60); a run that reaches it
//               counts with the limit as its time
//   --maxnodes N  node limit for both solvers (TvoPrmIntMipMaxNodes, cbc -maxNodes); a run that
//               stops on it counts with its own time
//
// Columns, ours: the return code's meaning ("opt" for 0, else the code's name), the objective, its
// relative error against known_optima.csv ("-" without an entry) and its check, the nodes solved,
// the final relative gap in percent, the solve time and the nodes per second. cbc (Debian coinor-cbc, "cbc
// file -sec S -solve -quit" on a decompressed copy): its result line, its objective, its relative error,
// nodes, whole-process wall time and nodes per second over that time. "ratio" is our time over cbc's, both
// shifted by 1 s; the summary's ratio is that of the two shifted geometric means as printed. A measurement,
// not a test: every objective is checked (relative 1e-6) and a miss is listed as "WRONG".
//
// Root cuts, one line per model after the table: the bound of the first root LP before and after
// its cuts, the gap to the known optimum closed by them in percent, the cut passes with cuts
// added, the cuts by family (ours from the log's root summary, cbc's from its generator lines), and
// cbc's "At root node ... cuts changed objective from A to B in N passes".
//
// Where our time goes, one line per model at the end: the root time (from the optimize call to
// the log's last root summary, "Completed solving the root relaxation", so a restart's root counts
// as root; "-" when no root ended), the tree's nodes per second (nodes over the time after the
// root; "-" without a root end or beyond the root node), the CPU time of the solve (user and
// system, every thread: on a loaded machine the wall times above may be much longer), the CPU
// samples taken (one per millisecond of CPU time asked for; the kernel's tick may allow fewer,
// about 250 a second on a 250 Hz kernel) and the five largest areas of the samples in percent,
// each with its largest function's percent (area_sampler.h gives the rule that groups functions
// into areas).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../benchcommon.h"
#include "area_sampler.h"
#include "tarvo.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchcommon::Decompressed;
using benchcommon::ReadKnownOptima;
using benchcommon::Seconds;

const double kShift = 1.0;
// The enumeration group of the return codes, for their names.
const int kGroupReturn = 1005;
const double kTolRel = 1e-6;

// Runs argv without a shell, its output into outFile, killed after killAfter seconds; the wall
// time, or a negative value when it could not run or did not exit by itself.
double RunTimed(const std::vector<std::string>& args, const fs::path& outFile, double killAfter) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1.0;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Seconds(start) > killAfter) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1.0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? Seconds(start) : -1.0;
}

double RelError(double value, double known) {
    return std::fabs(value - known) / std::max(1.0, std::fabs(known));
}

// The cuts of the first root: bounds before and after them, passes that added cuts, cuts by family.
struct RootCuts {
    bool seen = false;
    double before = 0.0, after = 0.0;
    int passes = 0;
    std::string families;
};

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t-");
    const size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The gap between before and the optimum closed at after, in percent ("-" without an optimum).
std::string GapClosed(const RootCuts& r, const std::map<std::string, double>& optima,
                      const std::string& key) {
    const auto known = optima.find(key);
    if (!r.seen || known == optima.end() || std::fabs(known->second - r.before) < 1e-9) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 100.0 * (r.after - r.before) / (known->second - r.before));
    return text;
}

// Our first root from the log: "Root Initial bound : A", "Root final bound : B", the family lines
// " -Gomory cuts : n" up to "Completed solving the root relaxation", and the root table's rows
// whose first column (cuts added) is positive.
RootCuts ParseOurRoot(const std::string& log) {
    RootCuts r;
    std::istringstream in(log);
    std::string line;
    bool table = false;
    while (std::getline(in, line)) {
        if (line.find("Completed solving the root relaxation") != std::string::npos) break;
        const size_t colon = line.rfind(':');
        if (line.find("Relaxation     Integer") != std::string::npos) {
            table = true;
        } else if (line.find("Root Initial bound") != std::string::npos) {
            table = false;
            r.before = std::atof(line.c_str() + colon + 1);
        } else if (line.find("Root final bound") != std::string::npos) {
            r.after = std::atof(line.c_str() + colon + 1);
            r.seen = true;
        } else if (r.seen && line.find(" -") != std::string::npos &&
                   line.find(" cuts ") != std::string::npos && colon != std::string::npos) {
            const size_t dash = line.find(" -");
            std::string name = Trimmed(line.substr(dash + 2, colon - dash - 2));
            name = name.substr(0, name.find(" cuts"));
            r.families += name + " " + Trimmed(line.substr(colon + 1)) + ", ";
        } else if (table) {
            const size_t tag = line.find('>');
            std::istringstream row(line.substr(tag == std::string::npos ? 0 : tag + 1));
            long long added = 0;
            if (row >> added && added > 0) ++r.passes;
        }
    }
    if (r.families.size() > 2) r.families.resize(r.families.size() - 2);
    return r;
}

// One line of the root cut table.
std::string RootLine(const std::string& name, const RootCuts& r, const std::string& closed) {
    char head[128];
    std::snprintf(head, sizeof head, "%-14s | %12.6g %12.6g %6s %4d  ", name.c_str(), r.before, r.after,
                  closed.c_str(), r.passes);
    return head + r.families;
}

// The log of one solve, with the time its last root summary arrived.
struct LogCapture {
    std::string text;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double rootEnd = -1.0;  // seconds after start; negative until a root ends
};

const char kRootEnd[] = "Completed solving the root relaxation";

void CollectLog(TvoStream, const char* text, void* handle) {
    auto* log = static_cast<LogCapture*>(handle);
    const std::size_t before = log->text.size();
    log->text.append(text);
    // The marker may have been split between two pieces of text.
    const std::size_t from = before >= sizeof kRootEnd ? before - sizeof kRootEnd : 0;
    if (log->text.find(kRootEnd, from) != std::string::npos) log->rootEnd = Seconds(log->start);
}

struct Outcome {
    std::string status = "error";
    bool hasObj = false;
    double obj = 0.0;
    long long nodes = -1;
    double gap = -1.0;
    double time = -1.0;
    bool finished = false;   // proved optimal (or the gap asked for) within the limit
    bool nodeLimit = false;  // stopped on the node limit asked for
    RootCuts root;
    double rootTime = -1.0;   // ours: when the last root ended, negative without one
    double cpuTime = -1.0;    // ours: CPU seconds of the process during the solve
    std::size_t samples = 0;  // ours: CPU samples taken during the solve
    std::string areas;        // ours: the five largest areas
    double NodesPerSecond() const {
        return nodes > 0 && time > 0.0 ? static_cast<double>(nodes) / time : 0.0;
    }
    // Nodes over the time after the root; negative without a root end or nodes beyond the root.
    double TreeNodesPerSecond() const {
        const double tree = time - rootTime;
        return rootTime >= 0.0 && nodes > 1 && tree > 0.0 ? static_cast<double>(nodes) / tree : -1.0;
    }
    // The time the summary counts: a run stopped on the time limit counts the limit.
    double CountedTime(double tmlim) const { return finished || nodeLimit ? time : std::max(time, tmlim); }
};

// One line of where our time went.
std::string TimeLine(const std::string& name, const Outcome& out) {
    char root[32] = "-", rate[32] = "-", head[160];
    if (out.rootTime >= 0.0) std::snprintf(root, sizeof root, "%.2f", out.rootTime);
    if (out.TreeNodesPerSecond() >= 0.0) std::snprintf(rate, sizeof rate, "%.1f", out.TreeNodesPerSecond());
    std::snprintf(head, sizeof head, "%-14s | %8s %10s %8.2f %8zu  ", name.c_str(), root, rate, out.cpuTime,
                  out.samples);
    return head + out.areas;
}

// User and system time of the process (every thread) so far.
double CpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

std::string CodeName(TvoModel model, int code) {
    if (code == TvoRetOk) return "opt";
    char name[256] = {0};
    if (TvoIntEnumToString(model, kGroupReturn, code, name) == TvoRetOk && name[0] != '\0') {
        std::string s = name;
        if (s.rfind("TvoRet", 0) == 0) s = s.substr(6);
        return s;
    }
    return "code " + std::to_string(code);
}

Outcome SolveWithLibrary(TvoEnv env, const fs::path& file, double tmlim, int maxNodes, bool sample) {
    Outcome out;
    TvoModel model = nullptr;
    if (TvoMakeModel(env, &model) != TvoRetOk) return out;
    TvoSetLoggingToConsole(model, TvoOff);
    LogCapture log;
    TvoSetLoggingCallback(model, CollectLog, &log);
    TvoSetDbParam(model, TvoPrmDbOptTimeLimit, tmlim);
    TvoSetDbParam(model, TvoPrmDbMipTimeLimit, tmlim);
    if (maxNodes > 0) TvoSetIntParam(model, TvoPrmIntMipMaxNodes, maxNodes);
    int rc = TvoReadProblem(model, file.c_str());
    // Room for a sample per millisecond of CPU time over twice the limit (threads may add up).
    const double room = std::max(60.0, 2.0 * tmlim) * 1000.0;
    sample = sample && areasampler::Start(static_cast<std::size_t>(room));
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    log.start = start;
    log.rootEnd = -1.0;
    if (rc == TvoRetOk) rc = TvoOptimize(model);
    out.time = Seconds(start);
    out.cpuTime = CpuSeconds() - cpuStart;
    if (sample) {
        areasampler::Stop();
        out.samples = areasampler::Taken();
        out.areas = areasampler::Summary(areasampler::Areas(), 5);
    }
    out.rootTime = log.rootEnd;
    out.status = CodeName(model, rc);
    TvoSolStatus status = TvoSolStatUnk;
    if (TvoGetSolStatus(model, &status) == TvoRetOk &&
        (status == TvoSolStatOpt || status == TvoSolStatIntFeas || status == TvoSolStatPrimFeas)) {
        out.hasObj = TvoGetDbInfo(model, TvoInfoDbPrimObj, &out.obj) == TvoRetOk;
    }
    TvoGetIntInfo64(model, TvoInfoIntMipNodesSolved, &out.nodes);
    TvoGetDbInfo(model, TvoInfoDbMipGapRel, &out.gap);
    out.finished = rc == TvoRetOk || rc == TvoRetMipGap;
    out.nodeLimit = rc == TvoRetMaxNodes;
    TvoFreeModel(env, &model);
    out.root = ParseOurRoot(log.text);
    return out;
}

// cbc prints "Result - Optimal solution found", "Objective value: V" and "Enumerated nodes: N".
Outcome RunCbc(const std::string& cbc, const fs::path& model, const fs::path& outFile, double tmlim,
               int maxNodes) {
    Outcome out;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", tmlim);
    std::vector<std::string> args = {cbc, model.string(), "-sec", limit};
    if (maxNodes > 0) {
        args.push_back("-maxNodes");
        args.push_back(std::to_string(maxNodes));
    }
    args.push_back("-solve");
    args.push_back("-quit");
    out.time = RunTimed(args, outFile, 3.0 * tmlim + 10.0);
    if (out.time < 0.0) return out;
    std::ifstream in(outFile);
    std::string line;
    bool listing = false;  // within the generator lines of the first root
    while (std::getline(in, line)) {
        if (line.rfind("Result - ", 0) == 0) {
            out.status = line.substr(9);
            out.finished = line.find("Optimal solution found") != std::string::npos;
            if (out.finished) out.status = "opt";
            if (line.find("Stopped on time") != std::string::npos) out.status = "TimeLimit";
            if (line.find("Stopped on node limit") != std::string::npos) {
                out.status = "MaxNodes";
                out.nodeLimit = true;
            }
        }
        if (line.rfind("Objective value:", 0) == 0) {
            out.obj = std::atof(line.c_str() + 16);
            out.hasObj = true;
        }
        if (line.rfind("Enumerated nodes:", 0) == 0) out.nodes = std::atoll(line.c_str() + 17);
        // "Cbc0013I At root node, 34 cuts changed objective from A to B in N passes", then one
        // "Cut generator k (Name) - n row cuts ..." line per generator; the first root only.
        const size_t at = line.find("At root node,");
        const size_t from = line.find("objective from ");
        if (at != std::string::npos && from != std::string::npos && !out.root.seen) {
            std::istringstream words(line.substr(from + 15));
            std::string to, in;
            words >> out.root.before >> to >> out.root.after >> in >> out.root.passes;
            out.root.seen = listing = true;
        } else if (listing && line.find("Cut generator") != std::string::npos) {
            const size_t open = line.find('('), close = line.find(')');
            const size_t dash = line.find(" - ", close);
            const long long n = dash == std::string::npos ? 0 : std::atoll(line.c_str() + dash + 3);
            if (open != std::string::npos && close != std::string::npos && n > 0)
                out.root.families += line.substr(open + 1, close - open - 1) + " " + std::to_string(n) + ", ";
        } else {
            listing = false;
        }
    }
    if (out.root.families.size() > 2) out.root.families.resize(out.root.families.size() - 2);
    return out;
}

double ShiftedGeoMean(const std::vector<double>& times) {
    return benchcommon::ShiftedGeoMean(times, kShift);
}

// "ok", "WRONG" or "-" (no known optimum or no objective).
std::string Check(const Outcome& out, const std::map<std::string, double>& optima, const std::string& key,
                  std::string* error) {
    const auto known = optima.find(key);
    if (known == optima.end() || !out.hasObj) {
        *error = "-";
        return "-";
    }
    char text[32];
    const double e = RelError(out.obj, known->second);
    std::snprintf(text, sizeof text, "%.1e", e);
    *error = text;
    // A run stopped on a limit may hold a worse point; only a finished one must match.
    if (e <= kTolRel) return "ok";
    return out.finished ? "WRONG" : "limit";
}

}  // namespace

int main(int argc, char** argv) {
    bool useCbc = true;
    bool sample = true;
    double tmlim = 60.0;
    int maxNodes = 0;
    std::vector<fs::path> files;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--no-cbc") {
            useCbc = false;
        } else if (arg == "--no-areas") {
            sample = false;
        } else if (arg == "--tmlim" && k + 1 < argc) {
            tmlim = std::atof(argv[++k]);
        } else if (arg == "--maxnodes" && k + 1 < argc) {
            maxNodes = std::atoi(argv[++k]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(
                stderr,
                "usage: mip_bench [--no-cbc] [--no-areas] [--tmlim S] [--maxnodes N] [file.mps[.gz] ...]\n");
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    const fs::path data = TVO_BENCH_DATA_DIR;
    if (files.empty()) {
        for (const auto& e : fs::directory_iterator(data / "mip"))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    const std::map<std::string, double> optima = ReadKnownOptima(data / "known_optima.csv");
    const std::string cbc = useCbc && access("/usr/bin/cbc", X_OK) == 0 ? "/usr/bin/cbc" : "";
    const fs::path work = fs::temp_directory_path() / ("mip_bench." + std::to_string(getpid()));
    fs::create_directories(work);

    TvoEnv env = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk) return 1;
    std::printf("%-14s | %-10s %16s %8s %5s %9s %8s %8s %8s | %-10s %16s %8s %8s %8s %8s | %6s\n", "model",
                "ours", "objective", "relerr", "check", "nodes", "gap %", "time s", "nodes/s", "cbc",
                "objective", "relerr", "nodes", "time s", "nodes/s", "ratio");
    std::vector<double> ourTimes, cbcTimes;
    std::vector<std::string> rootLines, timeLines;
    int wrong = 0;
    for (const fs::path& file : files) {
        // The optima are filed under the data folder (mip/, mip-bench/) and the file name.
        const std::string key = file.parent_path().filename().string() + "/" + file.filename().string();
        const Outcome ours = SolveWithLibrary(env, file, tmlim, maxNodes, sample);
        std::string ourErr;
        const std::string ourCheck = Check(ours, optima, key, &ourErr);
        if (ourCheck == "WRONG") ++wrong;
        const double ourTime = ours.CountedTime(tmlim);
        ourTimes.push_back(ourTime);
        std::string name = file.filename().string();
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".mps.gz") == 0) name.resize(name.size() - 7);
        std::printf("%-14s | %-10s %16.9g %8s %5s %9lld %8.3g %8.2f %8.0f |", name.c_str(),
                    ours.status.c_str(), ours.hasObj ? ours.obj : 0.0, ourErr.c_str(), ourCheck.c_str(),
                    ours.nodes, ours.gap < 1e300 ? ours.gap : -1.0, ours.time, ours.NodesPerSecond());
        rootLines.push_back(RootLine(name, ours.root, GapClosed(ours.root, optima, key)));
        timeLines.push_back(TimeLine(name, ours));
        if (!cbc.empty()) {
            const Outcome theirs = RunCbc(cbc, Decompressed(file, work), work / "cbc.out", tmlim, maxNodes);
            rootLines.push_back(RootLine("  cbc", theirs.root, GapClosed(theirs.root, optima, key)));
            std::string cbcErr;
            Check(theirs, optima, key, &cbcErr);
            const double cbcTime = theirs.CountedTime(tmlim);
            cbcTimes.push_back(cbcTime);
            std::printf(" %-10s %16.9g %8s %8lld %8.2f %8.0f | %6.2f\n", theirs.status.c_str(),
                        theirs.hasObj ? theirs.obj : 0.0, cbcErr.c_str(), theirs.nodes, theirs.time,
                        theirs.NodesPerSecond(), benchcommon::ShiftedRatio(ourTime, cbcTime, kShift));
        } else {
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    TvoFreeEnv(&env);
    fs::remove_all(work);

    const double ourMean = ShiftedGeoMean(ourTimes);
    std::printf("\nshifted geometric mean of the solve times (shift %.0f s, a limit run counts %.0f s):\n",
                kShift, tmlim);
    std::printf("  ours %.3f s", ourMean);
    if (!cbcTimes.empty()) {
        const double cbcMean = ShiftedGeoMean(cbcTimes);
        std::printf(", cbc %.3f s, ratio ours/cbc %.2f", cbcMean, benchcommon::PlainRatio(ourMean, cbcMean));
    }
    std::printf("\n%d wrong objective(s)\n", wrong);
    std::printf("\nroot cuts (first root LP; closed = %% of the gap to the known optimum):\n");
    std::printf("%-14s | %12s %12s %6s %4s  %s\n", "model", "before", "after", "closed", "pass",
                "cuts by family");
    for (const std::string& line : rootLines) std::printf("%s\n", line.c_str());
    std::printf(
        "\nwhere our time goes (root = until the last root summary; tree nodes/s = nodes over the time "
        "after it;\nareas in %% of the CPU samples, each with its largest function):\n");
    std::printf("%-14s | %8s %10s %8s %8s  %s\n", "model", "root s", "tree n/s", "cpu s", "samples",
                "five largest areas");
    for (const std::string& line : timeLines) std::printf("%s\n", line.c_str());
    return wrong == 0 ? 0 : 1;
}

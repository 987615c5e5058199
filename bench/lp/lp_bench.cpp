// LP benchmark: solves a list of models through the exported interface, as a host would, checks
// each objective against the known optima and prints one line per model, then a summary with the
// shifted geometric means (shift 0.01 s) and their ratios to clp's.
//
// Usage: lp_bench [--no-others] [--quad] [--repeat N] [--record FILE] [--tmlim S] [--host PATH]
//                 [file.mps[.gz] | file.lp | file.net ...]
//        (default: every problem under ../shared/data/lp and ../shared/data/net)
//
//   --no-others  only this library (no clp, no glpsol)
//   --quad       solve every model a second time in long double and compare it too
//   --repeat N   time every run N times and keep the fastest (the machine is shared)
//   --record F   the file of the previous run's iterations and objectives (default
//                lp_bench.record beside this program); rewritten at the end
//   --tmlim S    glpsol's time limit in seconds (default 60): it has no network simplex
//   --host PATH  the command-line host to time (default: the one built beside this program), so
//                a kept copy of an older build can be measured in the same sitting
//
// Columns, ours: status, relative error against known_optima.csv ("-" without an entry), simplex
// iterations, read time and solve time in this process, the solve time per iteration, the wall
// time of the command-line host as a separate process on a decompressed copy (start-up, reading,
// solving), and whether iterations and objective (to the last digit) equal the recorded run's.
// For a network file, "dual s" is the solve time of the library's own dual simplex on it.
// Presolve (LPs only): the rows, columns and non-zeros of the presolved problem as the log reports
// them ("-" when presolve decided the problem or did not run), and "off s", the solve time of a
// second run with presolve off; the summary gives the shifted geometric means of the solve times
// with presolve off and on and their ratio.
// clp (Debian coinor-clp, "clp file -dualsimplex"): its iterations, the read and solve times it
// prints, its time per iteration (of a second run with "-presolve off", to compare the simplex
// alone) and its whole-process wall time; networks are given to it as an
// MPS copy this library writes. glpsol (glpk-utils): its whole-process wall time; networks through
// --mincost. "ratio" is our whole-process time over clp's, both shifted by 0.01 s.
#include <fcntl.h>
#include <spawn.h>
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
#include <vector>

#include "../benchcommon.h"
#include "tarvo.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchcommon::Decompressed;
using benchcommon::ReadKnownOptima;
using benchcommon::Seconds;

const double kShift = 0.01;
const double kTolRel = 1e-6;

// The path of the program given on the PATH, or empty.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::string();
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        fs::path candidate = fs::path(dir) / program;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::string();
}

// Runs argv without a shell, its output into outFile (or discarded); the wall time, or a negative
// value on failure.
double RunTimed(const std::vector<std::string>& args, const fs::path& outFile) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = outFile.empty() ? std::string("/dev/null") : outFile.string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1.0;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return Seconds(start);
}

bool IsNetwork(const fs::path& file) {
    std::string name = file.filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
    const std::string ext = fs::path(name).extension().string();
    return ext == ".net" || ext == ".min" || ext == ".max";
}

const char* StatusName(TvoSolStatus status) {
    switch (status) {
        case TvoSolStatOpt:
            return "optimal";
        case TvoSolStatPrimInf:
            return "infeasible";
        case TvoSolStatDualInf:
            return "unbounded";
        case TvoSolStatPrimFeas:
            return "primfeas";
        case TvoSolStatDualFeas:
            return "dualfeas";
        default:
            return "unknown";
    }
}

struct Outcome {
    std::string status = "error";
    double obj = 0.0;
    long long iters = 0;
    double readTime = 0.0;
    double solveTime = 0.0;
    bool solved = false;
    long long preRows = -1, preCols = -1, preNz = -1;  // as the presolve line reports them
};

// Reads the sizes off the line "Presolved problem has R constraints C variables and N non zeroes".
void CatchPresolvedSizes(TvoStream, const char* text, void* handle) {
    Outcome& out = *static_cast<Outcome*>(handle);
    const char* at = std::strstr(text, "Presolved problem has ");
    long long r = 0, c = 0, nz = 0;
    if (at != nullptr &&
        std::sscanf(at, "Presolved problem has %lld constraints %lld variables and %lld non zeroes", &r, &c,
                    &nz) == 3) {
        out.preRows = r;
        out.preCols = c;
        out.preNz = nz;
    }
}

// One read and solve in this process; quad asks for long double, dual for the dual simplex on a
// network. The times are the fastest of repeat runs.
Outcome SolveWithLibrary(TvoEnv env, const fs::path& file, bool quad, bool dual, int repeat,
                         bool presolve = true) {
    Outcome best;
    for (int r = 0; r < repeat; ++r) {
        Outcome out;
        TvoModel model = nullptr;
        if (TvoMakeModel(env, &model) != TvoRetOk) return out;
        TvoSetLoggingToConsole(model, TvoOff);
        TvoSetLoggingCallback(model, &CatchPresolvedSizes, &out);
        if (!presolve) TvoSetIntParam(model, TvoPrmIntPresolve, TvoPreOff);
        if (quad) TvoSetIntParam(model, TvoPrmIntSimQuadPrecision, 1);
        if (dual) TvoSetIntParam(model, TvoPrmIntSimUseNetwork, 0);
        auto start = std::chrono::steady_clock::now();
        int rc = TvoReadProblem(model, file.c_str());
        out.readTime = Seconds(start);
        start = std::chrono::steady_clock::now();
        if (rc == TvoRetOk) rc = TvoOptimize(model);
        out.solveTime = Seconds(start);
        TvoSolStatus status = TvoSolStatUnk;
        if (rc == TvoRetOk && TvoGetSolStatus(model, &status) == TvoRetOk) {
            out.status = StatusName(status);
            TvoGetDbInfo(model, TvoInfoDbPrimObj, &out.obj);
            TvoGetIntInfo64(model, TvoInfoIntSimIter, &out.iters);
            // The network simplex counts its pivots as primal simplex iterations only.
            if (out.iters == 0) TvoGetIntInfo64(model, TvoInfoIntSimPrimIter, &out.iters);
            out.solved = status == TvoSolStatOpt;
        } else {
            out.status = "code " + std::to_string(rc);
        }
        TvoFreeModel(env, &model);
        if (r == 0) {
            best = out;
        } else {
            best.readTime = std::min(best.readTime, out.readTime);
            best.solveTime = std::min(best.solveTime, out.solveTime);
        }
    }
    return best;
}

// An MPS copy of a model this library reads (for a solver without a network reader).
fs::path WriteMpsCopy(TvoEnv env, const fs::path& file, const fs::path& dir) {
    TvoModel model = nullptr;
    if (TvoMakeModel(env, &model) != TvoRetOk) return fs::path();
    TvoSetLoggingToConsole(model, TvoOff);
    fs::path out = dir / (file.filename().string() + ".mps");
    const bool ok =
        TvoReadProblem(model, file.c_str()) == TvoRetOk && TvoWriteProblem(model, out.c_str()) == TvoRetOk;
    TvoFreeModel(env, &model);
    return ok ? out : fs::path();
}

double ShiftedGeoMean(const std::vector<double>& times) {
    return benchcommon::ShiftedGeoMean(times, kShift);
}

// The fastest whole-process wall time of repeat runs, negative on a failure.
double RunRepeated(const std::vector<std::string>& args, const fs::path& outFile, int repeat) {
    double best = -1.0;
    for (int r = 0; r < repeat; ++r) {
        const double t = RunTimed(args, outFile);
        if (t < 0.0) return -1.0;
        best = best < 0.0 ? t : std::min(best, t);
    }
    return best;
}

struct ClpOutcome {
    double wall = -1.0;
    double readTime = -1.0;
    double solveTime = -1.0;
    long long iters = -1;
    long long cols = -1;
};

// clp prints "Problem P has R rows, C columns ...", "Model was imported from F in T seconds" and
// "Optimal objective V - N iterations time T".
ClpOutcome RunClp(const std::string& clp, const fs::path& model, const fs::path& outFile, int repeat,
                  bool presolve) {
    ClpOutcome out;
    std::vector<std::string> args{clp, model.string(), "-dualsimplex"};
    if (!presolve) args.insert(args.begin() + 2, {"-presolve", "off"});
    out.wall = RunRepeated(args, outFile, repeat);
    if (out.wall < 0.0) return out;
    std::ifstream in(outFile);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find(" rows, ");
        if (line.rfind("Problem ", 0) == 0 && at != std::string::npos)
            out.cols = std::atoll(line.c_str() + at + 7);
        at = line.find("was imported from");
        if (at != std::string::npos) {
            size_t in_ = line.rfind(" in ");
            if (in_ != std::string::npos) out.readTime = std::atof(line.c_str() + in_ + 4);
        }
        if (line.rfind("Optimal objective", 0) == 0) {
            at = line.find(" - ");
            if (at != std::string::npos) out.iters = std::atoll(line.c_str() + at + 3);
            at = line.find("time ");
            if (at != std::string::npos) out.solveTime = std::atof(line.c_str() + at + 5);
        }
    }
    return out;
}

// The previous run's record: model -> "iterations objective" per precision.
std::map<std::string, std::string> ReadRecord(const fs::path& file) {
    std::map<std::string, std::string> record;
    std::ifstream in(file);
    std::string key, value;
    while (in >> key && std::getline(in, value)) record[key] = value;
    return record;
}

std::string RecordValue(const Outcome& out) {
    char text[64];
    std::snprintf(text, sizeof text, " %lld %.17g", out.iters, out.obj);
    return text;
}

struct Means {
    std::vector<double> read, solve, proc, perIter;
};

void PrintTimeCell(double t) {
    if (t < 0.0)
        std::printf(" %8s", "-");
    else
        std::printf(" %8.3f", t);
}

}  // namespace

int main(int argc, char** argv) {
    bool useOthers = true, quad = false;
    int repeat = 1;
    double tmlim = 60.0;
    fs::path recordFile = fs::path(argv[0]).parent_path() / "lp_bench.record";
    std::vector<fs::path> files;
    std::string host = TVO_BENCH_HOST;
    const fs::path data(TVO_BENCH_DATA_DIR);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--no-others") {
            useOthers = false;
        } else if (arg == "--quad") {
            quad = true;
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--record" && i + 1 < argc) {
            recordFile = argv[++i];
        } else if (arg == "--tmlim" && i + 1 < argc) {
            tmlim = std::atof(argv[++i]);
        } else if (arg == "--host" && i + 1 < argc) {
            host = argv[++i];
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        for (const char* sub : {"lp", "net"}) {
            if (!fs::is_directory(data / sub)) continue;
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(data / sub)) found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        }
        if (files.empty()) {
            std::fprintf(stderr, "lp_bench: no models given and none under %s\n", data.c_str());
            return 2;
        }
    }
    const std::map<std::string, double> optima = ReadKnownOptima(data / "known_optima.csv");
    const std::map<std::string, std::string> previous = ReadRecord(recordFile);
    std::map<std::string, std::string> record = previous;

    std::string clp, glpsol;
    if (useOthers) {
        clp = FindOnPath("clp");
        glpsol = FindOnPath("glpsol");
    }
    fs::path tmp = fs::temp_directory_path() / ("lp_bench." + std::to_string(getpid()));
    fs::create_directories(tmp);
    const fs::path clpOut = tmp / "clp.out";

    TvoEnv env = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk) {
        std::fprintf(stderr, "lp_bench: cannot make an environment\n");
        return 2;
    }

    std::printf("%-20s %-8s %8s %7s %8s %8s %8s %8s %8s %5s %7s %7s %8s %8s", "model", "status", "rel.err",
                "iters", "read s", "solve s", "us/iter", "proc s", "dual s", "same", "pre.m", "pre.n",
                "pre.nz", "off s");
    if (quad) std::printf(" %7s %8s %5s", "q.iters", "q.solve", "same");
    if (!clp.empty())
        std::printf(" | %-5s %7s %8s %8s %8s %8s %6s", "clp", "iters", "read s", "solve s", "us/iter",
                    "proc s", "ratio");
    if (!glpsol.empty()) std::printf(" | %8s", "glpsol s");
    std::printf("\n");

    int solved = 0, wrong = 0, changed = 0, compared = 0;
    Means oursLp, clpLp, oursNet, clpNet;
    std::vector<double> allProc, netSolve, netDual, presolveOn, presolveOff;
    std::string widest;
    double widestOurs = -1.0, widestClp = -1.0;
    long long widestCols = -1;
    for (const fs::path& file : files) {
        const bool network = IsNetwork(file);
        Outcome out = SolveWithLibrary(env, file, false, false, repeat);
        Outcome dual;
        if (network) dual = SolveWithLibrary(env, file, false, true, repeat);
        Outcome q;
        if (quad) q = SolveWithLibrary(env, file, true, false, 1);
        Outcome off;
        if (!network) off = SolveWithLibrary(env, file, false, false, repeat, false);
        std::string key = file.parent_path().filename().string() + "/" + file.filename().string();
        auto known = optima.find(key);
        std::string relErr = "-";
        bool right = out.solved;
        if (out.solved && known != optima.end()) {
            const double err = std::fabs(out.obj - known->second) / std::max(1.0, std::fabs(known->second));
            char text[32];
            std::snprintf(text, sizeof text, "%.1e", err);
            relErr = text;
            right = err <= kTolRel;
        }
        if (quad && q.solved && known != optima.end() &&
            std::fabs(q.obj - known->second) / std::max(1.0, std::fabs(known->second)) > kTolRel)
            right = false;
        right ? ++solved : ++wrong;

        // Same iterations and objective as the recorded run (per precision).
        auto same = [&](const std::string& recKey, const Outcome& o) {
            const std::string now = RecordValue(o);
            auto was = previous.find(recKey);
            record[recKey] = now;
            if (was == previous.end()) return std::string("new");
            ++compared;
            if (was->second == now) return std::string("yes");
            ++changed;
            return std::string("NO");
        };
        const std::string sameD = same(key, out);
        const std::string sameQ = quad ? same(key + "#quad", q) : std::string();
        if (network) same(key + "#dual", dual);

        fs::path input = Decompressed(file, tmp);
        const double proc = input.empty() ? -1.0 : RunRepeated({host, input.string()}, fs::path(), repeat);
        const double perIter = out.iters > 0 ? 1e6 * out.solveTime / static_cast<double>(out.iters) : -1.0;

        std::string name = file.filename().string();
        std::printf("%-20s %-8s %8s %7lld %8.4f %8.3f %8.1f", name.c_str(), out.status.c_str(),
                    relErr.c_str(), out.iters, out.readTime, out.solveTime, perIter);
        PrintTimeCell(proc);
        PrintTimeCell(network ? dual.solveTime : -1.0);
        std::printf(" %5s", sameD.c_str());
        if (out.preRows >= 0)
            std::printf(" %7lld %7lld %8lld", out.preRows, out.preCols, out.preNz);
        else
            std::printf(" %7s %7s %8s", "-", "-", "-");
        if (network) {
            std::printf(" %8s", "-");
        } else {
            std::printf(" %8.3f", off.solveTime);
            if (right && off.solved) {
                presolveOn.push_back(out.solveTime);
                presolveOff.push_back(off.solveTime);
            }
        }
        if (quad) std::printf(" %7lld %8.3f %5s", q.iters, q.solveTime, sameQ.c_str());

        ClpOutcome c;
        if (!clp.empty()) {
            fs::path clpInput = network ? WriteMpsCopy(env, file, tmp) : input;
            ClpOutcome raw;  // without presolve, for the time per iteration
            if (!clpInput.empty()) {
                c = RunClp(clp, clpInput, clpOut, repeat, true);
                raw = RunClp(clp, clpInput, clpOut, repeat, false);
            }
            if (network && !clpInput.empty()) fs::remove(clpInput);
            if (c.wall < 0.0) {
                std::printf(" | %-5s %7s %8s %8s %8s %8s %6s", "fail", "-", "-", "-", "-", "-", "-");
            } else {
                const double clpPerIter =
                    c.iters > 0 ? 1e6 * c.solveTime / static_cast<double>(c.iters) : -1.0;
                std::printf(" | %-5s %7lld", "", c.iters);
                PrintTimeCell(c.readTime);
                PrintTimeCell(c.solveTime);
                std::printf(" %8.1f", clpPerIter);
                PrintTimeCell(c.wall);
                std::printf(" %6.2f", proc >= 0.0 ? benchcommon::ShiftedRatio(proc, c.wall, kShift) : 0.0);
                if (right && proc >= 0.0) {
                    Means& ours = network ? oursNet : oursLp;
                    Means& theirs = network ? clpNet : clpLp;
                    ours.read.push_back(out.readTime);
                    ours.solve.push_back(out.solveTime);
                    ours.proc.push_back(proc);
                    theirs.read.push_back(std::max(0.0, c.readTime));
                    theirs.solve.push_back(std::max(0.0, c.solveTime));
                    theirs.proc.push_back(c.wall);
                }
                // The widest LP (most columns), for the time per iteration.
                if (!network && out.iters > 0 && raw.iters > 0) {
                    if (c.cols > widestCols) {
                        widestCols = c.cols;
                        widest = name;
                        widestOurs = perIter;
                        widestClp = clpPerIter;
                    }
                }
            }
        }
        if (!glpsol.empty()) {
            std::vector<std::string> args{glpsol, "--tmlim", std::to_string(static_cast<int>(tmlim))};
            if (network)
                args.insert(args.end(), {"--mincost", input.string()});
            else
                args.insert(args.end(), {file.extension() == ".lp" ? "--lp" : "--mps", input.string()});
            const double t = input.empty() ? -1.0 : RunRepeated(args, fs::path(), 1);
            if (t < 0.0)
                std::printf(" | %8s", "failed");
            else
                std::printf(" | %8.3f", t);
        }
        if (proc >= 0.0) allProc.push_back(proc);
        if (network) {
            netSolve.push_back(out.solveTime);
            netDual.push_back(dual.solveTime);
        }
        if (input != file) fs::remove(input);
        std::printf("\n");
        std::fflush(stdout);
    }
    TvoFreeEnv(&env);
    fs::remove_all(tmp);

    std::printf(
        "\nsolved %d of %zu to 1e-6 relative (%d wrong or unsolved); whole-process shifted geometric mean "
        "%.4f s\n",
        solved, files.size(), wrong, ShiftedGeoMean(allProc));
    if (compared > 0)
        std::printf("against the recorded run (%s): %d of %d runs with the same iterations and objective%s\n",
                    recordFile.c_str(), compared - changed, compared, changed ? " -- RESULTS CHANGED" : "");
    auto summary = [](const char* what, const Means& ours, const Means& theirs) {
        if (ours.proc.empty()) return;
        std::printf("%s, %zu models, shifted geometric means ours / clp -dualsimplex (ratio):\n", what,
                    ours.proc.size());
        const std::pair<const char*, const std::vector<double>*> rows[] = {
            {"read", &ours.read}, {"solve", &ours.solve}, {"whole process", &ours.proc}};
        const std::vector<double>* their[] = {&theirs.read, &theirs.solve, &theirs.proc};
        for (int r = 0; r < 3; ++r) {
            const double a = ShiftedGeoMean(*rows[r].second), b = ShiftedGeoMean(*their[r]);
            std::printf("  %-14s %8.4f s / %8.4f s  (%.2f)\n", rows[r].first, a, b,
                        benchcommon::PlainRatio(a, b));
        }
    };
    summary("LP", oursLp, clpLp);
    summary("networks", oursNet, clpNet);
    if (!widest.empty())
        std::printf("widest LP %s: %.1f us per iteration, clp without presolve %.1f us (ratio %.2f)\n",
                    widest.c_str(), widestOurs, widestClp, benchcommon::PlainRatio(widestOurs, widestClp));
    if (!presolveOn.empty()) {
        const double on = ShiftedGeoMean(presolveOn), without = ShiftedGeoMean(presolveOff);
        std::printf(
            "presolve, %zu LPs, shifted geometric means of the solve time off / on: %.4f s / %.4f s "
            "(ratio %.2f)\n",
            presolveOn.size(), without, on, benchcommon::PlainRatio(without, on));
    }
    if (!netSolve.empty())
        std::printf(
            "networks: network simplex / own dual simplex, shifted geometric mean of solve times %.2f\n",
            ShiftedGeoMean(netSolve) / std::max(1e-12, ShiftedGeoMean(netDual)));

    std::ofstream rec(recordFile);
    for (const auto& [k, v] : record) rec << k << v << '\n';
    return wrong == 0 ? 0 : 1;
}

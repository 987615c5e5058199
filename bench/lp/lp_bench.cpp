// LP benchmark: solves a list of models through the exported interface, as a host would, checks
// each objective against the known optima and prints one line per model, then a summary with the
// shifted geometric mean of the solve times (shift 0.01 s).
//
// Usage: lp_bench [--no-others] [file.mps[.gz] | file.lp | file.net ...]
//        (default: every problem under ../shared/data/lp)
//
// Columns: status, objective, relative error against known_optima.csv ("-" when the file has no
// entry), simplex iterations, the optimizer time the library reports, and the wall time of reading
// plus solving in this process. When clp or glpsol is on the PATH (Debian packages coinor-clp and
// glpk-utils), each model is also solved by it, as a separate process on a decompressed copy, and
// its wall time is printed with the ratio of our wall time to it (both shifted by 0.01 s). Both
// wall times include reading the model; theirs also includes process start-up. The summary ratio
// is our shifted geometric mean over theirs, over the models both solved.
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
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tarvo.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const double kShift = 0.01;
const double kTolRel = 1e-6;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// file (relative to the data folder, e.g. "lp/afiro.mps.gz") -> optimal objective.
std::map<std::string, double> ReadKnownOptima(const fs::path& csv) {
    std::map<std::string, double> optima;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, kind, value;
        if (std::getline(fields, file, ',') && std::getline(fields, kind, ',') &&
            std::getline(fields, value, ',')) {
            try {
                optima[file] = std::stod(value);
            } catch (const std::exception&) {
                // An entry without a number (e.g. infeasible) is skipped.
            }
        }
    }
    return optima;
}

// The directory of the program given on the PATH, or empty.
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

// Runs argv without a shell, its output discarded; the wall time, or a negative value on failure.
double RunTimed(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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

// A decompressed copy of a gzip file in dir (other solvers may be built without zlib).
fs::path Decompressed(const fs::path& file, const fs::path& dir) {
    std::string name = file.filename().string();
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".gz") != 0) return file;
    fs::path out = dir / name.substr(0, name.size() - 3);
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) return fs::path();
    std::ofstream dst(out, std::ios::binary);
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) dst.write(buffer, n);
    gzclose(in);
    return n < 0 ? fs::path() : out;
}

struct Outcome {
    std::string status = "error";
    double obj = 0.0;
    long long iters = 0;
    double libTime = 0.0;
    double wallTime = 0.0;
    bool solved = false;
};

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

Outcome SolveWithLibrary(TvoEnv env, const fs::path& file) {
    Outcome out;
    TvoModel model = nullptr;
    if (TvoMakeModel(env, &model) != TvoRetOk) return out;
    TvoSetLoggingToConsole(model, TvoOff);
    const auto start = std::chrono::steady_clock::now();
    int rc = TvoReadProblem(model, file.c_str());
    if (rc == TvoRetOk) rc = TvoOptimize(model);
    out.wallTime = Seconds(start);
    TvoSolStatus status = TvoSolStatUnk;
    if (rc == TvoRetOk && TvoGetSolStatus(model, &status) == TvoRetOk) {
        out.status = StatusName(status);
        TvoGetDbInfo(model, TvoInfoDbPrimObj, &out.obj);
        TvoGetIntInfo64(model, TvoInfoIntSimIter, &out.iters);
        TvoGetDbInfo(model, TvoInfoDbOptTime, &out.libTime);
        out.solved = status == TvoSolStatOpt;
    } else {
        out.status = "code " + std::to_string(rc);
    }
    TvoFreeModel(env, &model);
    return out;
}

double ShiftedGeoMean(const std::vector<double>& times) {
    if (times.empty()) return 0.0;
    double logSum = 0.0;
    for (double t : times) logSum += std::log(t + kShift);
    return std::exp(logSum / static_cast<double>(times.size())) - kShift;
}

struct Other {
    std::string name;
    std::string path;
    std::vector<double> ours;    // our wall times on the models it solved
    std::vector<double> theirs;  // its wall times on them
};

std::vector<std::string> OtherCommand(const Other& other, const fs::path& model) {
    const std::string ext = model.extension().string();
    if (ext == ".net" || ext == ".min" || ext == ".max") return {};  // networks: ours only
    if (other.name == "clp") return {other.path, model.string(), "-dualsimplex"};
    // glpsol
    if (ext == ".lp") return {other.path, "--lp", model.string()};
    return {other.path, "--mps", model.string()};
}

}  // namespace

int main(int argc, char** argv) {
    bool useOthers = true;
    std::vector<fs::path> files;
    const fs::path data(TVO_BENCH_DATA_DIR);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--no-others") {
            useOthers = false;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        if (!fs::is_directory(data / "lp")) {
            std::fprintf(stderr, "lp_bench: no models given and %s does not exist\n", (data / "lp").c_str());
            return 2;
        }
        for (const auto& entry : fs::directory_iterator(data / "lp")) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    }
    const std::map<std::string, double> optima = ReadKnownOptima(data / "known_optima.csv");

    std::vector<Other> others;
    if (useOthers) {
        for (const char* name : {"clp", "glpsol"}) {
            std::string path = FindOnPath(name);
            if (!path.empty()) others.push_back(Other{name, path, {}, {}});
        }
    }
    fs::path tmp = fs::temp_directory_path() / ("lp_bench." + std::to_string(getpid()));
    fs::create_directories(tmp);

    TvoEnv env = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk) {
        std::fprintf(stderr, "lp_bench: cannot make an environment\n");
        return 2;
    }

    std::printf("%-18s %-11s %17s %9s %8s %9s %9s", "model", "status", "objective", "rel.err", "iters",
                "lib s", "wall s");
    for (const Other& o : others) std::printf(" %9s %7s", (o.name + " s").c_str(), "ratio");
    std::printf("\n");

    int solved = 0, wrong = 0;
    std::vector<double> times;
    for (const fs::path& file : files) {
        Outcome out = SolveWithLibrary(env, file);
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
        if (right) {
            ++solved;
        } else {
            ++wrong;
        }
        times.push_back(out.wallTime);
        std::string name = file.filename().string();
        std::printf("%-18s %-11s %17.10e %9s %8lld %9.3f %9.3f", name.c_str(), out.status.c_str(), out.obj,
                    relErr.c_str(), out.iters, out.libTime, out.wallTime);
        for (Other& o : others) {
            if (OtherCommand(o, file).empty()) {
                std::printf(" %9s %7s", "-", "-");
                continue;
            }
            fs::path input = Decompressed(file, tmp);
            const double t = input.empty() ? -1.0 : RunTimed(OtherCommand(o, input));
            if (t < 0.0) {
                std::printf(" %9s %7s", "failed", "-");
            } else {
                std::printf(" %9.3f %7.2f", t, (out.wallTime + kShift) / (t + kShift));
                if (right) {
                    o.ours.push_back(out.wallTime);
                    o.theirs.push_back(t);
                }
            }
            if (input != file) fs::remove(input);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    TvoFreeEnv(&env);
    fs::remove_all(tmp);

    std::printf("\nsolved %d of %zu to 1e-6 relative (%d wrong or unsolved); shifted geometric mean %.4f s\n",
                solved, files.size(), wrong, ShiftedGeoMean(times));
    for (const Other& o : others) {
        const double ours = ShiftedGeoMean(o.ours), theirs = ShiftedGeoMean(o.theirs);
        std::printf("against %s on %zu models: ours %.4f s, %s %.4f s, ratio %.2f\n", o.name.c_str(),
                    o.ours.size(), ours, o.name.c_str(), theirs, theirs > 0.0 ? ours / theirs : 0.0);
    }
    if (others.empty() && useOthers) std::printf("(clp and glpsol not on the PATH: no comparison)\n");
    return wrong == 0 ? 0 : 1;
}

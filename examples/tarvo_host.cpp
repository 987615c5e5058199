// Command-line host of libtarvo43, written against the exported interface only.
//
// Reads the problem file (.lp, .mps or .net, each optionally .gz), solves it (a solution read with
// --readsol is the start point) and prints the solution status, the objective, the time and the
// iterations; on request it writes the model in another format and the solution file. Parameters
// are set by name before the model is read. Every file named on the command line is checked before
// the model is read, so a mistyped output path is reported before a long solve and the other
// outputs are still written. See Usage() for the flags and the exit codes.
//
// The host is written against the exported interface, with one exception: the meaning texts of
// the return codes, which the interface does not hand out, come from the library's own
// return-code table, compiled into the host.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "interface/retcodes.h"
#include "tarvo.h"

namespace {

// Exit codes: success, a failure the library reported, a command line that cannot be run.
const int kExitOk = 0;
const int kExitLibrary = 1;
const int kExitUsage = 2;

struct Options {
    const char* model = nullptr;
    const char* readSol = nullptr;
    const char* debugSol = nullptr;
    const char* writeModel = nullptr;
    const char* writeSol = nullptr;
    bool solve = true;
    bool help = false;
    bool version = false;
    std::vector<std::string> params;
};

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: tarvo_host [options] <model file>\n"
                 "\n"
                 "Reads an LP, MPS or network file (.lp, .mps, .net, optionally followed by .gz), solves\n"
                 "it and prints the solution status (its name and what it means, e.g. \"TvoSolStatIntFeas\n"
                 "(integer feasible, stopped at the time limit)\") and the objective; for a mixed-integer\n"
                 "program also the best bound, the gap in percent and the node count; then the simplex\n"
                 "iterations and the time of the solve.\n"
                 "\n"
                 "options:\n"
                 "  --param Name=Value   set a parameter by its name, e.g. TvoPrmIntLogLevel=0 (repeatable)\n"
                 "  --readsol FILE       read a solution file (.sol) as the start point\n"
                 "  --debugsol FILE      read a known solution (.sol) of a MIP; the search reports on the\n"
                 "                       debug stream (and stops) where a change cuts it off\n"
                 "  --write FILE         write the model after the solve; the format follows the extension\n"
                 "                       (.lp, .mps, optionally followed by .gz)\n"
                 "  --sol FILE           write the solution file (.sol, optionally .sol.gz) after the solve\n"
                 "                       (none with --no-solve)\n"
                 "  --no-solve           read (and with --write convert) the model without solving it\n"
                 "  --version            print the library's version and exit\n"
                 "  --help               print this text and exit\n"
                 "\n"
                 "exit codes:\n"
                 "  0  success (a solve that stopped on a limit still prints its status and succeeds)\n"
                 "  1  a file could not be read or written, or the library reported an error (reading,\n"
                 "     solving or writing)\n"
                 "  2  usage error: unknown option, missing value, unknown parameter or bad value\n"
                 "\n"
                 "Every file is checked before the model is read: an input that cannot be read ends the\n"
                 "run; an output that cannot be written is reported at once, the solve goes on, the\n"
                 "other outputs are written and the exit code is 1. Each failure is one line on standard\n"
                 "error: the file, what was being done and why (the system's reason, or the meaning of\n"
                 "the library's return code).\n"
                 "\n"
                 "The library's log goes to standard output. Above TvoPrmIntLogLevel's default 5, e.g.\n"
                 "--param TvoPrmIntLogLevel=6, the host also prints the model's statistics (bounds and\n"
                 "coefficient ranges of the constraints and variables, the non-zero pattern) before the\n"
                 "solve, and the library's full error report with its back-trace after a failed call.\n");
}

// Names the fault in one line, then the usage.
bool UsageError(const std::string& what) {
    std::fprintf(stderr, "tarvo_host: %s\n", what.c_str());
    Usage(stderr);
    return false;
}

bool ParseArgs(int argc, char** argv, Options& opt) {
    struct ValueFlag {
        const char* name;
        const char** target;
    };
    const ValueFlag valueFlags[] = {{"--readsol", &opt.readSol},
                                    {"--debugsol", &opt.debugSol},
                                    {"--write", &opt.writeModel},
                                    {"--sol", &opt.writeSol}};
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--help" || arg == "-h") {
            opt.help = true;
            return true;
        }
        if (arg == "--version") {
            opt.version = true;
            return true;
        }
        if (arg == "--no-solve") {
            opt.solve = false;
            continue;
        }
        bool matched = false;
        for (const ValueFlag& flag : valueFlags) {
            if (arg != flag.name) continue;
            if (k + 1 >= argc) return UsageError("option " + arg + " needs a value");
            *flag.target = argv[++k];
            matched = true;
        }
        if (matched) continue;
        if (arg == "--param") {
            if (k + 1 >= argc) return UsageError("option --param needs a value");
            opt.params.push_back(argv[++k]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else if (opt.model == nullptr) {
            opt.model = argv[k];
        } else {
            return UsageError("more than one model file: " + arg);
        }
    }
    if (opt.model == nullptr) return UsageError("no model file given");
    return true;
}

// Enumeration groups of TvoIntEnumToString.
const int kGroupReturn = 1005;
const int kGroupSolStatus = 1011;

// The name of an enumeration value, empty when the library has none.
std::string EnumName(TvoModel model, int group, int value) {
    int len = 0;
    if (TvoGetMaxEnumNameLength(model, &len) != TvoRetOk || len < 0) return std::string();
    std::vector<char> name(static_cast<std::size_t>(len) + 1, '\0');
    if (TvoIntEnumToString(model, group, value, name.data()) != TvoRetOk) return std::string();
    return name.data();
}

// The library's log, passed on to standard output. A failed call ends with the library's error
// report (the code, its name and description, then the back-trace); the host names the failure in
// its own one-line error instead, so the report is passed on only at a log level above the
// default. Everything else on the error stream, such as a reader naming the faulty line, is
// passed on at every level. The library logs on the thread of the call; the lock keeps the filter
// whole should that ever change.
struct LogFilter {
    std::mutex lock;
    bool showReport = false;
    bool inReport = false;      // dropping the rest of a report
    bool blankPending = false;  // an empty error line held back: a report opens with one
    bool probing = false;       // reading an item that may be unset: its warning is held back
    bool warned = false;        // a warning came while probing
};
LogFilter gLogFilter;

void PassBlank(LogFilter& filter) {
    if (filter.blankPending) std::fputs("\n", stdout);
    filter.blankPending = false;
}

void LogToStdout(TvoStream stream, const char* text, void* handle) {
    LogFilter& filter = *static_cast<LogFilter*>(handle);
    const std::lock_guard<std::mutex> hold(filter.lock);
    if (filter.probing && stream == TvoStrWarning) {
        filter.warned = true;
        return;
    }
    if (stream == TvoStrError && !filter.showReport) {
        if (filter.inReport) return;
        if (std::strcmp(text, "\n") == 0) {
            PassBlank(filter);
            filter.blankPending = true;
            return;
        }
        if (std::strstr(text, "Tarvo returned : ") != nullptr) {
            filter.inReport = true;
            filter.blankPending = false;
            return;
        }
    } else {
        filter.inReport = false;
    }
    PassBlank(filter);
    std::fputs(text, stdout);
}

// A call has returned: its report, if any, is over.
void EndOfCall() {
    const std::lock_guard<std::mutex> hold(gLogFilter.lock);
    gLogFilter.inReport = false;
    PassBlank(gLogFilter);
}

// The meaning of a return code in one line, from the library's return-code table.
std::string Meaning(int code) {
    std::string text;
    for (const wchar_t* c = tvo::RetCodeDescription(code); *c != L'\0'; ++c) text += static_cast<char>(*c);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// One error line on standard error: the file, what was being done, why.
void FileError(const char* file, const std::string& what, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "tarvo_host: %s: %s: %s\n", file, what.c_str(), why.c_str());
}

// The files of the command line: which extensions the library takes for each (each optionally
// followed by .gz) and whether it is read or written.
struct FileRole {
    const char* action;  // what the check finds in the way of, e.g. "cannot read the problem"
    const char* step;    // the library call's step, e.g. "reading the problem"
    bool write;
    std::vector<std::string> extensions;
};
const FileRole kReadProblem{"cannot read the problem", "reading the problem", false, {".lp", ".mps", ".net"}};
const FileRole kReadSolution{"cannot read the solution", "reading the solution", false, {".sol"}};
const FileRole kReadDebugSolution{
    "cannot read the debug solution", "reading the debug solution", false, {".sol"}};
const FileRole kWriteProblem{"cannot write the problem", "writing the problem", true, {".lp", ".mps"}};
const FileRole kWriteSolution{"cannot write the solution", "writing the solution", true, {".sol"}};

// The extension as the library tells it: from the last point of the last path component, after a
// final .gz is taken off.
std::string Extension(const std::string& path) {
    auto last = [](const std::string& p) {
        const std::string name = p.substr(p.find_last_of('/') + 1);
        const std::size_t dot = name.find_last_of('.');
        return name == "." || name == ".." || dot == std::string::npos ? std::string() : name.substr(dot);
    };
    const std::string ext = last(path);
    return ext == ".gz" ? last(path.substr(0, path.size() - 3)) : ext;
}

// The system's reason why the file cannot be read, or written into, as an errno value; 0 when
// nothing is in the way. Nothing is created or changed.
int FileObstacle(const char* path, bool write) {
    struct stat st{};
    if (stat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        // Non-blocking: a pipe without its other end opens at once (or fails) instead of waiting.
        const int fd = open(path, (write ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return errno;
        close(fd);
        return 0;
    }
    if (!write || errno != ENOENT) return errno;
    // A new file: its folder must exist and take new entries.
    const std::string name = path;
    const std::size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    if (stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// True when the file has an extension of its role and can be read or written; otherwise names it,
// the step and the reason in one error line.
bool CheckFile(const char* path, const FileRole& role) {
    const std::string ext = Extension(path);
    bool known = false;
    std::string list;
    for (std::size_t k = 0; k < role.extensions.size(); ++k) {
        known = known || ext == role.extensions[k];
        list += (k == 0 ? "" : k + 1 == role.extensions.size() ? " or " : ", ") + role.extensions[k];
    }
    const int obstacle = FileObstacle(path, role.write);
    if (obstacle != 0) {
        FileError(path, role.action, std::strerror(obstacle));
        return false;
    }
    if (!known) {
        FileError(path, role.action,
                  (ext.empty() ? std::string("no extension") : "unsupported extension " + ext) +
                      " (expected " + list + ", optionally followed by .gz)");
        return false;
    }
    return true;
}

// True when the call succeeded; otherwise names the file, the step and the meaning of the return
// code in one line. A file that could not be found or opened is named with the system's reason,
// when there is one by now.
bool Check(TvoModel model, int rc, const char* file, const char* step, bool write = false) {
    EndOfCall();
    if (rc == TvoRetOk) return true;
    std::string why = Meaning(rc);
    const int obstacle = rc == TvoRetNoFile || rc == TvoRetOpenFile ? FileObstacle(file, write) : 0;
    if (obstacle != 0) why = std::strerror(obstacle);
    FileError(file, std::string(step) + " failed",
              why + " (code " + std::to_string(rc) + " " + EnumName(model, kGroupReturn, rc) + ")");
    return false;
}

// How a solve that ended on a limit or an interrupt stopped; null for any other code. Its status
// and best point are still reported.
const char* StopPhrase(int rc) {
    switch (rc) {
        case TvoRetTimeLimit:
            return "stopped at the time limit";
        case TvoRetObjLimit:
            return "stopped at the objective limit";
        case TvoRetUserTerm:
            return "stopped by the user";
        case TvoRetSimIterLimit:
            return "stopped at the simplex iteration limit";
        case TvoRetMaxNodes:
            return "stopped at the node limit";
        case TvoRetMipGap:
            return "stopped at the gap limit";
        case TvoRetMipMaxNumSol:
            return "stopped at the solution limit";
        case TvoRetInterrupted:
            return "interrupted";
        default:
            return nullptr;
    }
}

// The solution status in a few words, for a reader who does not know the enumeration.
const char* StatusPhrase(TvoSolStatus status) {
    switch (status) {
        case TvoSolStatOpt:
            return "optimal";
        case TvoSolStatPrimFeas:
            return "primal feasible";
        case TvoSolStatDualFeas:
            return "dual feasible";
        case TvoSolStatPrimInf:
            return "primal infeasible";
        case TvoSolStatDualInf:
            return "dual infeasible";
        case TvoSolStatIntFeas:
            return "integer feasible";
        case TvoSolStatIntInf:
            return "integer infeasible";
        case TvoSolStatIntUnBndInf:
            return "integer infeasible or unbounded";
        default:
            return "unknown";
    }
}

// The solution status with its phrase (and how the solve stopped, when it stopped early), for a
// solution with values the objective, for a MIP the bound, the gap and the nodes; then the simplex
// iterations and the seconds of the solve.
bool PrintResult(TvoModel model, const char* file, const char* stop, double seconds) {
    TvoSolStatus status = TvoSolStatUnk;
    if (!Check(model, TvoGetSolStatus(model, &status), file, "reading the solution status")) return false;
    std::printf("Solution status : %s (%s%s%s)\n", EnumName(model, kGroupSolStatus, status).c_str(),
                StatusPhrase(status), stop != nullptr ? ", " : "", stop != nullptr ? stop : "");
    if (status == TvoSolStatOpt || status == TvoSolStatPrimFeas || status == TvoSolStatIntFeas) {
        double obj = 0.0;
        if (!Check(model, TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), file, "reading the objective"))
            return false;
        // Adding 0.0 prints a zero objective of a maximization as 0, not -0.
        std::printf("Objective       : %.10g\n", obj + 0.0);
    }
    TvoProType type = TvoProTypeLp;
    if (!Check(model, TvoGetProbType(model, &type), file, "reading the problem type")) return false;
    const bool mip = type == TvoProTypeMip;
    if (mip) {
        double bound = 0.0;
        double gap = 0.0;
        long long nodes = 0;
        if (!Check(model, TvoGetDbInfo(model, TvoInfoDbMipBoundLP, &bound), file, "reading the best bound") ||
            !Check(model, TvoGetDbInfo(model, TvoInfoDbMipGapRel, &gap), file, "reading the gap") ||
            !Check(model, TvoGetIntInfo64(model, TvoInfoIntMipNodesSolved, &nodes), file,
                   "reading the node count"))
            return false;
        // A search that proved nothing (an integer infeasible program) leaves the bound at the
        // largest doubles: no bound to show.
        if (std::fabs(bound) < 1e300)
            std::printf("Best bound      : %.10g\n", bound + 0.0);
        else
            std::printf("Best bound      : none\n");
        // Without an incumbent the gap is open: the largest double stands for it.
        if (gap < 1e300)
            std::printf("Gap             : %.4g %%\n", gap);
        else
            std::printf("Gap             : none\n");
        std::printf("Nodes           : %lld\n", nodes);
    }
    // The network simplex counts no simplex iterations: the item stays unset, and the library
    // warns when it is read.
    long long iterations = 0;
    {
        const std::lock_guard<std::mutex> hold(gLogFilter.lock);
        gLogFilter.probing = true;
        gLogFilter.warned = false;
    }
    const int rc = TvoGetIntInfo64(model, mip ? TvoInfoIntMipSimIter : TvoInfoIntSimIter, &iterations);
    bool unset = false;
    {
        const std::lock_guard<std::mutex> hold(gLogFilter.lock);
        gLogFilter.probing = false;
        unset = gLogFilter.warned;
    }
    if (!Check(model, rc, file, "reading the iteration count")) return false;
    if (unset)
        std::printf("Iterations      : not counted (network simplex)\n");
    else
        std::printf("Iterations      : %lld\n", iterations);
    std::printf("Solve time      : %.3f s\n", seconds);
    return true;
}

// True when name is one of the parameters of the given kind (integer or double).
bool IsParamName(TvoModel model, const std::string& name, bool isDouble) {
    int len = 0;
    const int rc =
        isDouble ? TvoGetMaxDbParamNameLength(model, &len) : TvoGetMaxIntParamNameLength(model, &len);
    if (rc != TvoRetOk || len < 0) return false;
    std::vector<char> buf(static_cast<std::size_t>(len) + 1, '\0');
    const int end = isDouble ? static_cast<int>(TvoPrmDbEnd) : static_cast<int>(TvoPrmIntEnd);
    for (int p = 0; p < end; ++p) {
        const int got = isDouble ? TvoGetDbParamName(model, static_cast<TvoParamDb>(p), buf.data())
                                 : TvoGetIntParamName(model, static_cast<TvoParamInt>(p), buf.data());
        if (got == TvoRetOk && name == buf.data()) return true;
    }
    return false;
}

// "Name=Value": the name must be a parameter of the library and the value a whole number of the
// parameter's type; nothing is read as 0 by default. Returns the exit code.
int SetParam(TvoModel model, const char* file, const std::string& setting) {
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos) {
        UsageError("parameter setting " + setting + " is not Name=Value");
        return kExitUsage;
    }
    const std::string name = setting.substr(0, eq);
    const char* value = setting.c_str() + eq + 1;
    const bool isDouble = name.compare(0, 8, "TvoPrmDb") == 0;
    if (!IsParamName(model, name, isDouble)) {
        UsageError("unknown parameter " + name);
        return kExitUsage;
    }
    char* rest = nullptr;
    errno = 0;
    int rc = TvoRetOk;
    if (isDouble) {
        const double v = std::strtod(value, &rest);
        if (rest == value || *rest != '\0' || errno == ERANGE || std::isnan(v)) {
            UsageError("parameter " + name + " needs a number, not '" + value + "'");
            return kExitUsage;
        }
        rc = TvoSetDbParamString(model, v, name.c_str());
    } else {
        const long v = std::strtol(value, &rest, 10);
        if (rest == value || *rest != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
            UsageError("parameter " + name + " needs an integer, not '" + value + "'");
            return kExitUsage;
        }
        rc = TvoSetIntParamString(model, static_cast<int>(v), name.c_str());
    }
    return Check(model, rc, file, ("setting " + setting).c_str()) ? kExitOk : kExitLibrary;
}

// The model's statistics, for a log level above the default.
bool PrintStatistics(TvoModel model, const char* file) {
    return Check(model, TvoPrintConsInfo(model, TvoStrInfo), file, "printing the constraints") &&
           Check(model, TvoPrintVarsInfo(model, TvoStrInfo), file, "printing the variables") &&
           Check(model, TvoPrintAInfo(model, TvoStrInfo), file, "printing the matrix");
}

int Run(TvoModel model, const Options& opt) {
    const char* file = opt.model;
    int defaultLevel = 0;
    if (!Check(model, TvoGetIntParam(model, TvoPrmIntLogLevel, &defaultLevel), file, "reading the log level"))
        return kExitLibrary;
    for (const std::string& p : opt.params) {
        const int code = SetParam(model, file, p);
        if (code != kExitOk) return code;
    }
    int level = 0;
    if (!Check(model, TvoGetIntParam(model, TvoPrmIntLogLevel, &level), file, "reading the log level"))
        return kExitLibrary;
    {
        const std::lock_guard<std::mutex> hold(gLogFilter.lock);
        gLogFilter.showReport = level > defaultLevel;
    }
    // Every file before the model is read: an input that cannot be read ends the run, an output
    // that cannot be written is reported now and left out after the solve.
    if (!CheckFile(opt.model, kReadProblem) ||
        (opt.readSol != nullptr && !CheckFile(opt.readSol, kReadSolution)) ||
        (opt.debugSol != nullptr && !CheckFile(opt.debugSol, kReadDebugSolution)))
        return kExitLibrary;
    const bool writeModel = opt.writeModel != nullptr && CheckFile(opt.writeModel, kWriteProblem);
    const bool writeSol = opt.solve && opt.writeSol != nullptr && CheckFile(opt.writeSol, kWriteSolution);
    int status =
        (opt.writeModel != nullptr && !writeModel) || (opt.solve && opt.writeSol != nullptr && !writeSol)
            ? kExitLibrary
            : kExitOk;

    if (!Check(model, TvoReadProblem(model, file), file, kReadProblem.step)) return kExitLibrary;
    if (level > defaultLevel && !PrintStatistics(model, file)) return kExitLibrary;
    if (opt.readSol != nullptr &&
        !Check(model, TvoReadSolution(model, opt.readSol), opt.readSol, kReadSolution.step))
        return kExitLibrary;
    if (opt.debugSol != nullptr &&
        !Check(model, TvoReadMipDebugSol(model, opt.debugSol), opt.debugSol, kReadDebugSolution.step))
        return kExitLibrary;

    int rc = TvoRetOk;
    double seconds = 0.0;
    if (opt.solve) {
        const auto start = std::chrono::steady_clock::now();
        rc = TvoOptimize(model);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EndOfCall();
    }
    const char* stop = StopPhrase(rc);
    const bool solved = opt.solve && (stop != nullptr || Check(model, rc, file, "optimizing"));
    if (opt.solve && !solved) status = kExitLibrary;

    // Each output on its own: a failure of one leaves the others written. The model is written
    // even after a failed solve; a solution only after a solve that left one.
    if (writeModel &&
        !Check(model, TvoWriteProblem(model, opt.writeModel), opt.writeModel, kWriteProblem.step, true))
        status = kExitLibrary;
    if (writeSol && solved &&
        !Check(model, TvoWriteSolution(model, opt.writeSol), opt.writeSol, kWriteSolution.step, true))
        status = kExitLibrary;

    // The result comes last, after the writers' log lines.
    if (solved) {
        if (stop != nullptr) std::printf("Stopped early   : %s\n", EnumName(model, kGroupReturn, rc).c_str());
        if (!PrintResult(model, file, stop, seconds)) status = kExitLibrary;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, opt)) return kExitUsage;
    if (opt.help) {
        Usage(stdout);
        return kExitOk;
    }
    if (opt.version) {
        int major = 0, minor = 0, build = 0;
        TvoGetTarvoVersion(&major, &minor, &build);
        std::printf("%d.%d.%d\n", major, minor, build);
        return kExitOk;
    }
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk || TvoMakeModel(env, &model) != TvoRetOk ||
        TvoSetLoggingCallback(model, LogToStdout, &gLogFilter) != TvoRetOk) {
        std::fprintf(stderr, "tarvo_host: could not create the environment and the model\n");
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
        return kExitLibrary;
    }
    const int status = Run(model, opt);
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return status;
}

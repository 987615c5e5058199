// Command-line host of libtarvo43, written against the exported interface only.
//
// Reads the problem file (.lp, .mps or .net, each optionally .gz), prints the model's statistics
// through the library's log, solves it (a solution read with --readsol is the start point) and
// prints the solution status and objective; on request it writes the model in another format and
// the solution file. Parameters are set by name before the model is read. See Usage() for the
// flags and the exit codes.
//
// The host is written against the exported interface, with one exception: the meaning texts of
// the return codes, which the interface does not hand out, come from the library's own
// return-code table, compiled into the host.
#include <cerrno>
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
                 "Reads an LP, MPS or network file (optionally .gz), solves it and prints the solution\n"
                 "status (its name and what it means, e.g. \"TvoSolStatIntFeas (integer feasible,\n"
                 "stopped at the time limit)\") and the objective; for a mixed-integer program also\n"
                 "the best bound, the gap in percent and the node count.\n"
                 "\n"
                 "options:\n"
                 "  --param Name=Value   set a parameter by its name, e.g. TvoPrmIntLogLevel=0 (repeatable)\n"
                 "  --readsol FILE       read a solution file as the start point\n"
                 "  --debugsol FILE      read a known solution of a MIP; the search reports on the debug\n"
                 "                       stream (and stops) where a change cuts it off\n"
                 "  --write FILE         write the model; the format follows the extension (.lp, .mps)\n"
                 "  --sol FILE           write the solution file after the solve\n"
                 "  --no-solve           read (and with --write convert) the model without solving it\n"
                 "  --version            print the library's version and exit\n"
                 "  --help               print this text and exit\n"
                 "\n"
                 "exit codes:\n"
                 "  0  success (a solve that stopped on a limit still prints its status and succeeds)\n"
                 "  1  the library reported an error (reading, solving or writing)\n"
                 "  2  usage error: unknown option, missing value, unknown parameter or bad value\n"
                 "\n"
                 "The library's log goes to standard output. A library error is named in one line on\n"
                 "standard error: the file, the step and the meaning of the return code. The library's\n"
                 "full error report with its back-trace is shown only when TvoPrmIntLogLevel is above\n"
                 "its default 5, e.g. --param TvoPrmIntLogLevel=6.\n");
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

// The model file, named in every error line.
const char* gModelFile = "";

// The library's log, passed on to standard output. A failed call ends with the library's error
// report (the code, its name and description, then the back-trace); the host names the failure in
// its own one-line error instead, so the report is passed on only at a log level above the
// default. Everything else on the error stream, such as a reader naming the faulty line, is
// passed on at every level. Worker threads of a solve may log at the same time, hence the lock.
struct LogFilter {
    std::mutex lock;
    bool showReport = false;
    bool inReport = false;      // dropping the rest of a report
    bool blankPending = false;  // an empty error line held back: a report opens with one
};
LogFilter gLogFilter;

void PassBlank(LogFilter& filter) {
    if (filter.blankPending) std::fputs("\n", stdout);
    filter.blankPending = false;
}

void LogToStdout(TvoStream stream, const char* text, void* handle) {
    LogFilter& filter = *static_cast<LogFilter*>(handle);
    const std::lock_guard<std::mutex> hold(filter.lock);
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

// True when the call succeeded; otherwise names the file, the step and the meaning of the return
// code in one line.
bool Check(TvoModel model, int rc, const char* step) {
    EndOfCall();
    if (rc == TvoRetOk) return true;
    std::fflush(stdout);
    std::fprintf(stderr, "tarvo_host: %s: %s failed: %s (code %d %s)\n", gModelFile, step,
                 Meaning(rc).c_str(), rc, EnumName(model, kGroupReturn, rc).c_str());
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

// The solution status with its phrase (and how the solve stopped, when it stopped early) and, for
// a solution with values, the objective.
bool PrintResult(TvoModel model, const char* stop) {
    TvoSolStatus status = TvoSolStatUnk;
    if (!Check(model, TvoGetSolStatus(model, &status), "reading the solution status")) return false;
    std::printf("Solution status : %s (%s%s%s)\n", EnumName(model, kGroupSolStatus, status).c_str(),
                StatusPhrase(status), stop != nullptr ? ", " : "", stop != nullptr ? stop : "");
    if (status == TvoSolStatOpt || status == TvoSolStatPrimFeas || status == TvoSolStatIntFeas) {
        double obj = 0.0;
        if (!Check(model, TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), "reading the objective")) return false;
        // Adding 0.0 prints a zero objective of a maximization as 0, not -0.
        std::printf("Objective       : %.10g\n", obj + 0.0);
    }
    TvoProType type = TvoProTypeLp;
    if (!Check(model, TvoGetProbType(model, &type), "reading the problem type")) return false;
    if (type == TvoProTypeMip) {
        double bound = 0.0;
        double gap = 0.0;
        long long nodes = 0;
        if (!Check(model, TvoGetDbInfo(model, TvoInfoDbMipBoundLP, &bound), "reading the best bound") ||
            !Check(model, TvoGetDbInfo(model, TvoInfoDbMipGapRel, &gap), "reading the gap") ||
            !Check(model, TvoGetIntInfo64(model, TvoInfoIntMipNodesSolved, &nodes), "reading the node count"))
            return false;
        std::printf("Best bound      : %.10g\n", bound + 0.0);
        // Without an incumbent the gap is open: the largest double stands for it.
        if (gap < 1e300)
            std::printf("Gap             : %.4g %%\n", gap);
        else
            std::printf("Gap             : none\n");
        std::printf("Nodes           : %lld\n", nodes);
    }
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
int SetParam(TvoModel model, const std::string& setting) {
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
    return Check(model, rc, ("setting " + setting).c_str()) ? kExitOk : kExitLibrary;
}

int Run(TvoModel model, const Options& opt) {
    int defaultLevel = 0;
    if (!Check(model, TvoGetIntParam(model, TvoPrmIntLogLevel, &defaultLevel), "reading the log level"))
        return kExitLibrary;
    for (const std::string& p : opt.params) {
        const int code = SetParam(model, p);
        if (code != kExitOk) return code;
    }
    int level = 0;
    if (!Check(model, TvoGetIntParam(model, TvoPrmIntLogLevel, &level), "reading the log level"))
        return kExitLibrary;
    {
        const std::lock_guard<std::mutex> hold(gLogFilter.lock);
        gLogFilter.showReport = level > defaultLevel;
    }
    if (!Check(model, TvoReadProblem(model, opt.model), "reading the problem")) return kExitLibrary;
    if (!Check(model, TvoPrintConsInfo(model, TvoStrInfo), "printing the constraints") ||
        !Check(model, TvoPrintVarsInfo(model, TvoStrInfo), "printing the variables") ||
        !Check(model, TvoPrintAInfo(model, TvoStrInfo), "printing the matrix"))
        return kExitLibrary;
    if (opt.readSol != nullptr && !Check(model, TvoReadSolution(model, opt.readSol), "reading the solution"))
        return kExitLibrary;
    if (opt.debugSol != nullptr &&
        !Check(model, TvoReadMipDebugSol(model, opt.debugSol), "reading the debug solution"))
        return kExitLibrary;

    if (opt.solve) {
        const int rc = TvoOptimize(model);
        EndOfCall();
        const char* stop = StopPhrase(rc);
        if (stop != nullptr)
            std::printf("Stopped early   : %s\n", EnumName(model, kGroupReturn, rc).c_str());
        else if (!Check(model, rc, "optimizing"))
            return kExitLibrary;
        if (!PrintResult(model, stop)) return kExitLibrary;
    }

    if (opt.writeModel != nullptr &&
        !Check(model, TvoWriteProblem(model, opt.writeModel), "writing the problem"))
        return kExitLibrary;
    if (opt.solve && opt.writeSol != nullptr &&
        !Check(model, TvoWriteSolution(model, opt.writeSol), "writing the solution"))
        return kExitLibrary;
    return kExitOk;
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
    gModelFile = opt.model;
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

// Command-line host of libtarvo43, written against the exported interface only:
//
//   tarvo_host <model file> [--param Name=Value]... [--readsol in.sol] [--write out.lp] [--sol out.sol]
//
// Reads the problem file (.lp, .mps or .net, each optionally .gz), prints the model's statistics
// through the library's log, solves it (a solution read with --readsol is the start point) and
// prints the solution status and objective; on request it writes the model in another format and
// the solution file. Parameters are set by name before the model is read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tarvo.h"

namespace {

struct Options {
    const char* model = nullptr;
    const char* readSol = nullptr;
    const char* writeModel = nullptr;
    const char* writeSol = nullptr;
    std::vector<std::string> params;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: tarvo_host <model file> [--param Name=Value]... [--readsol in.sol] [--write out.lp]"
                 " [--sol out.sol]\n");
}

bool ParseArgs(int argc, char** argv, Options& opt) {
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        const bool hasValue = k + 1 < argc;
        if (std::strcmp(arg, "--param") == 0 && hasValue) {
            opt.params.push_back(argv[++k]);
        } else if (std::strcmp(arg, "--readsol") == 0 && hasValue) {
            opt.readSol = argv[++k];
        } else if (std::strcmp(arg, "--write") == 0 && hasValue) {
            opt.writeModel = argv[++k];
        } else if (std::strcmp(arg, "--sol") == 0 && hasValue) {
            opt.writeSol = argv[++k];
        } else if (arg[0] != '-' && opt.model == nullptr) {
            opt.model = arg;
        } else {
            return false;
        }
    }
    return opt.model != nullptr;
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

// True when the call succeeded; otherwise names the step and the return code.
bool Check(TvoModel model, int rc, const char* step) {
    if (rc == TvoRetOk) return true;
    std::fprintf(stderr, "tarvo_host: %s failed with code %d %s\n", step, rc,
                 EnumName(model, kGroupReturn, rc).c_str());
    return false;
}

// The solution status and, for a solution with values, the objective.
bool PrintResult(TvoModel model) {
    TvoSolStatus status = TvoSolStatUnk;
    if (!Check(model, TvoGetSolStatus(model, &status), "reading the solution status")) return false;
    std::printf("Solution status : %s\n", EnumName(model, kGroupSolStatus, status).c_str());
    if (status == TvoSolStatOpt || status == TvoSolStatPrimFeas || status == TvoSolStatIntFeas) {
        double obj = 0.0;
        if (!Check(model, TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), "reading the objective")) return false;
        // Adding 0.0 prints a zero objective of a maximization as 0, not -0.
        std::printf("Objective       : %.10g\n", obj + 0.0);
    }
    return true;
}

// "Name=Value": a double parameter when the name says so, else an integer one.
int SetParam(TvoModel model, const std::string& setting) {
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos) return TvoRetUserError;
    const std::string name = setting.substr(0, eq);
    const char* value = setting.c_str() + eq + 1;
    if (name.compare(0, 8, "TvoPrmDb") == 0)
        return TvoSetDbParamString(model, std::strtod(value, nullptr), name.c_str());
    return TvoSetIntParamString(model, std::atoi(value), name.c_str());
}

int Run(TvoModel model, const Options& opt) {
    for (const std::string& p : opt.params)
        if (!Check(model, SetParam(model, p), ("setting " + p).c_str())) return 1;
    if (!Check(model, TvoReadProblem(model, opt.model), "reading the problem")) return 1;
    if (!Check(model, TvoPrintConsInfo(model, TvoStrInfo), "printing the constraints") ||
        !Check(model, TvoPrintVarsInfo(model, TvoStrInfo), "printing the variables") ||
        !Check(model, TvoPrintAInfo(model, TvoStrInfo), "printing the matrix"))
        return 1;
    if (opt.readSol != nullptr && !Check(model, TvoReadSolution(model, opt.readSol), "reading the solution"))
        return 1;

    if (!Check(model, TvoOptimize(model), "optimizing") || !PrintResult(model)) return 1;

    if (opt.writeModel != nullptr &&
        !Check(model, TvoWriteProblem(model, opt.writeModel), "writing the problem"))
        return 1;
    if (opt.writeSol != nullptr &&
        !Check(model, TvoWriteSolution(model, opt.writeSol), "writing the solution"))
        return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        Usage();
        return 2;
    }
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk || TvoMakeModel(env, &model) != TvoRetOk) {
        std::fprintf(stderr, "tarvo_host: could not create the environment and the model\n");
        TvoFreeEnv(&env);
        return 1;
    }
    const int status = Run(model, opt);
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return status;
}

// Reading benchmark: reads each problem file many times in this process and prints the fastest
// read, with a fingerprint of the model read (names, keys, bounds, types, objective and matrix,
// every number by its bits) so that two builds can be shown to read the same model. With --clp,
// the read time that clp prints for the same file (clp run alone, at most 20 times): its fastest
// and its median. Times in ms; a benchmark, not a test.
//
// Usage: read_bench [--repeat N] [--clp] [file.mps[.gz] | file.lp | file.net ...]
//        (default: every problem under ../shared/data/lp, decompressed first)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "../benchcommon.h"
#include "tarvo.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// FNV-1a over bytes.
struct Fingerprint {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(const std::vector<wchar_t>& s) { Bytes(s.data(), std::wcslen(s.data()) * sizeof(wchar_t) + 4); }
};

std::uint64_t ModelFingerprint(TvoModel model) {
    Fingerprint f;
    int m = 0, n = 0;
    TvoGetCons(model, &m);
    TvoGetVars(model, &n);
    f.Value(m);
    f.Value(n);
    std::vector<wchar_t> name;
    int len = 0;
    TvoGetNameProbLengthW(model, &len);
    name.assign(static_cast<std::size_t>(len) + 1, 0);
    TvoGetNameProbW(model, name.data());
    f.Text(name);
    TvoGetObjNameLengthW(model, &len);
    name.assign(static_cast<std::size_t>(len) + 1, 0);
    TvoGetObjNameW(model, name.data());
    f.Text(name);
    double fix = 0.0;
    TvoGetObjFix(model, &fix);
    f.Value(fix);
    for (int i = 0; i < m; ++i) {
        TvoGetNameLengthConsIW(model, i, &len);
        name.assign(static_cast<std::size_t>(len) + 1, 0);
        TvoGetNameConsIW(model, i, name.data());
        f.Text(name);
        TvoBoundKey key = TvoBndFr;
        double lo = 0.0, up = 0.0;
        TvoGetKeyConsI(model, i, &key);
        TvoGetLoConsI(model, i, &lo);
        TvoGetUpConsI(model, i, &up);
        f.Value(key);
        f.Value(lo);
        f.Value(up);
    }
    std::vector<int> idx(static_cast<std::size_t>(m) + 1);
    std::vector<double> val(static_cast<std::size_t>(m) + 1);
    for (int j = 0; j < n; ++j) {
        TvoGetNameLengthVarsIW(model, j, &len);
        name.assign(static_cast<std::size_t>(len) + 1, 0);
        TvoGetNameVarsIW(model, j, name.data());
        f.Text(name);
        TvoBoundKey key = TvoBndFr;
        TvoVarType type = TvoVarTypeCont;
        double lo = 0.0, up = 0.0, obj = 0.0;
        TvoGetKeyVarsI(model, j, &key);
        TvoGetLoVarsI(model, j, &lo);
        TvoGetUpVarsI(model, j, &up);
        TvoGetTypeVarsI(model, j, &type);
        TvoGetObjVarsI(model, j, &obj);
        f.Value(key);
        f.Value(lo);
        f.Value(up);
        f.Value(type);
        f.Value(obj);
        int nz = 0;
        TvoGetANzVarsI(model, j, &nz);
        if (static_cast<std::size_t>(nz) > idx.size()) {
            idx.resize(static_cast<std::size_t>(nz));
            val.resize(static_cast<std::size_t>(nz));
        }
        TvoGetAVarsI(model, j, &nz, idx.data(), val.data());
        f.Value(nz);
        f.Bytes(idx.data(), static_cast<std::size_t>(nz) * sizeof(int));
        f.Bytes(val.data(), static_cast<std::size_t>(nz) * sizeof(double));
    }
    return f.h;
}

// The read times clp prints ("Model was imported from F in T seconds") over repeat runs, sorted;
// empty when clp is missing or prints none. clp only reads: no solve is asked for.
std::vector<double> ClpReadTimes(const fs::path& file, int repeat) {
    std::vector<double> times;
    const std::string command = "clp '" + file.string() + "' -quit 2>&1";
    for (int r = 0; r < repeat; ++r) {
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) break;
        char line[4096];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            if (std::strstr(line, "was imported from") == nullptr) continue;
            const std::string text = line;
            const std::size_t at = text.rfind(" in ");
            if (at == std::string::npos) continue;
            times.push_back(std::atof(text.c_str() + at + 4));
        }
        pclose(pipe);
    }
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 40;
    bool clp = false;
    std::vector<fs::path> files;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--repeat" && k + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++k]));
        } else if (a == "--clp") {
            clp = true;
        } else {
            files.emplace_back(a);
        }
    }
    if (files.empty()) {
        for (const auto& e : fs::directory_iterator(fs::path(TVO_BENCH_DATA_DIR) / "lp"))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
    }
    const fs::path dir = fs::temp_directory_path() / ("tvo_read_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TvoEnv env = nullptr;
    if (TvoMakeEnv(&env) != TvoRetOk) return 1;
    std::printf("%-16s %10s %10s %10s %10s  %s\n", "model", "best ms", "median ms", "clp best", "clp median",
                "fingerprint");
    for (const fs::path& original : files) {
        const fs::path file = benchcommon::Decompressed(original, dir);
        if (file.empty()) continue;
        std::vector<double> times;
        std::uint64_t print = 0;
        int rc = TvoRetOk;
        for (int r = 0; r < repeat && rc == TvoRetOk; ++r) {
            TvoModel model = nullptr;
            if (TvoMakeModel(env, &model) != TvoRetOk) return 1;
            TvoSetLoggingToConsole(model, TvoOff);
            const auto start = std::chrono::steady_clock::now();
            rc = TvoReadProblem(model, file.c_str());
            times.push_back(benchcommon::Seconds(start) * 1e3);
            if (r == 0 && rc == TvoRetOk) print = ModelFingerprint(model);
            TvoFreeModel(env, &model);
        }
        std::sort(times.begin(), times.end());
        // Its clock now and then prints 0 for a read of milliseconds: its fastest is the fastest
        // time above 0.
        const std::vector<double> clpTimes =
            clp ? ClpReadTimes(file, std::min(repeat, 20)) : std::vector<double>();
        const auto clpFastest = std::upper_bound(clpTimes.begin(), clpTimes.end(), 0.0);
        const double clpBest = clpFastest != clpTimes.end() ? *clpFastest * 1e3 : -1.0;
        const double clpMedian = clpTimes.empty() ? -1.0 : clpTimes[clpTimes.size() / 2] * 1e3;
        std::string shown = file.filename().string();
        if (rc != TvoRetOk) shown += " (code " + std::to_string(rc) + ")";
        std::printf("%-16s %10.3f %10.3f %10.3f %10.3f  %016llx\n", shown.c_str(), times.front(),
                    times[times.size() / 2], clpBest, clpMedian, static_cast<unsigned long long>(print));
        std::fflush(stdout);
    }
    TvoFreeEnv(&env);
    fs::remove_all(dir);
    return 0;
}

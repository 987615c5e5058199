// Factorization benchmark: factorizes bases of real problems and prints time and fill-in, then
// times forward solves of columns of the matrix, backward solves of unit rows, and up to 100
// simplex-like basis changes (entering a random structural column, leaving at the largest entry
// of its forward solve, which saves the spike for the update). Without a ratio test the bases soon
// grow ill-conditioned: the changes stop at the first update result other than 0 or 4 ("last").
//
// Usage: lu_bench [file.mps[.gz] ...]   (default: every problem under ../shared/data/lp)
//
// Two bases per problem: a crash basis (all slacks, then each structural column replaces the
// slack of a still-slack row where the column has a large entry) and a random basis of full rank
// (random structural columns, the singular positions repaired with slacks as the simplex does).
// The matrix is read by a minimal MPS reader of its own (rows and columns only).
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "simplex/lu/lu.h"
#include "tools/exc.h"
#include "tools/excinfo.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {

template <class LuReal>
struct LuTestPeer {
    static long long LNz(Lu<LuReal>& lu) { return lu.l_.nz_; }
    static long long UNz(Lu<LuReal>& lu) { return lu.u_.row_.nz_ - lu.dim_; }
    static long long BasisNz(Lu<LuReal>& lu) { return lu.basisnz_; }
    static int NumSing(Lu<LuReal>& lu) { return lu.numsing_; }
    static const IdxPair<int>* Sing(Lu<LuReal>& lu) { return lu.sing_; }
};

}  // namespace tvo

namespace {

struct Problem {
    std::string name;
    int m = 0;
    std::vector<std::vector<std::pair<int, double>>> cols;
};

// Field k (1-based columns from, to) of a fixed-format MPS line, trimmed.
std::string Field(const std::string& line, size_t from, size_t to) {
    if (line.size() < from) return std::string();
    std::string f = line.substr(from - 1, to - from + 1);
    const size_t b = f.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    const size_t e = f.find_last_not_of(" \t\r\n");
    return f.substr(b, e - b + 1);
}

// Fixed-format MPS (names may hold blanks): rows and columns only.
bool ReadMps(const std::string& path, Problem& p) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::map<std::string, int> rows;
    std::map<std::string, int> colIndex;
    std::string section;
    char buf[4096];
    while (gzgets(f, buf, sizeof buf) != nullptr) {
        const std::string line(buf);
        if (line.empty() || line[0] == '*' || line[0] == '\n') continue;
        if (line[0] != ' ' && line[0] != '\t') {
            section = Field(line, 1, 14);
            section = section.substr(0, section.find(' '));
            continue;
        }
        if (section == "ROWS") {
            const std::string type = Field(line, 2, 3);
            const std::string name = Field(line, 5, 12);
            if (type != "N") rows[name] = p.m++;
        } else if (section == "COLUMNS") {
            if (line.find("MARKER") != std::string::npos) continue;
            const std::string col = Field(line, 5, 12);
            auto it = colIndex.find(col);
            if (it == colIndex.end()) {
                it = colIndex.emplace(col, static_cast<int>(p.cols.size())).first;
                p.cols.emplace_back();
            }
            const std::pair<std::string, std::string> entries[] = {
                {Field(line, 15, 22), Field(line, 25, 36)}, {Field(line, 40, 47), Field(line, 50, 61)}};
            for (const auto& e : entries) {
                if (e.first.empty()) continue;
                auto r = rows.find(e.first);
                const double val = std::stod(e.second);
                if (r != rows.end() && val != 0.0) p.cols[it->second].push_back({r->second, val});
            }
        }
    }
    gzclose(f);
    return p.m > 0;
}

struct Result {
    int status = -1;
    double ms = 0;
    long long basisNz = 0, lNz = 0, uNz = 0;
};

Result Run(tvo::Lu<double>& lu, std::vector<int> basis, int repeats) {
    typedef tvo::LuTestPeer<double> P;
    Result r;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < repeats; ++k) {
        std::vector<int> b = basis;
        r.status = lu.Factorize(b.data(), false);
    }
    const auto end = std::chrono::steady_clock::now();
    r.ms = std::chrono::duration<double, std::milli>(end - start).count() / repeats;
    r.basisNz = P::BasisNz(lu);
    r.lNz = P::LNz(lu);
    r.uNz = P::UNz(lu);
    return r;
}

// Repairs a basis with slacks until it factorizes, as the simplex does; returns the repaired
// basis in the order it was given to the successful call.
std::vector<int> Repair(tvo::Lu<double>& lu, std::vector<int> basis) {
    typedef tvo::LuTestPeer<double> P;
    for (int round = 0; round < 50; ++round) {
        std::vector<int> given = basis;
        if (lu.Factorize(basis.data(), false) == 0) return given;
        for (int k = 0; k < P::NumSing(lu); ++k) basis[P::Sing(lu)[k].val] = P::Sing(lu)[k].idx;
    }
    return basis;
}

std::vector<int> CrashBasis(const Problem& p) {
    const int m = p.m;
    std::vector<int> basis(m);
    std::vector<bool> slack(m, true);
    for (int i = 0; i < m; ++i) basis[i] = i;
    for (size_t c = 0; c < p.cols.size(); ++c) {
        double big = 0;
        for (const auto& e : p.cols[c]) big = std::max(big, std::fabs(e.second));
        for (const auto& e : p.cols[c]) {
            if (slack[e.first] && std::fabs(e.second) >= 0.1 * big) {
                slack[e.first] = false;
                basis[e.first] = m + static_cast<int>(c);
                break;
            }
        }
    }
    return basis;
}

std::vector<int> RandomBasis(const Problem& p, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<int> vars;
    for (size_t c = 0; c < p.cols.size(); ++c) vars.push_back(p.m + static_cast<int>(c));
    for (int i = 0; i < p.m; ++i) vars.push_back(i);
    std::shuffle(vars.begin(), vars.begin() + static_cast<long>(p.cols.size()), gen);
    vars.resize(p.m);
    return vars;
}

struct SolveTimes {
    double ftranUs = 0, btranUs = 0, updateUs = 0;
    int updates = 0, lastResult = 0;
};

// Solves and updates on the factor as Run left it (basis as returned by the factorization).
SolveTimes TimeSolvesAndUpdates(tvo::Lu<double>& lu, tvo::Tools& tools, const Problem& p,
                                std::vector<int> basis) {
    typedef std::chrono::steady_clock Clock;
    SolveTimes t;
    const int m = p.m;
    const int n = static_cast<int>(p.cols.size());
    if (lu.Factorize(basis.data(), false) != 0 || n == 0) return t;
    std::mt19937 gen(11);
    tvo::SparseVector<double, true> in(&tools, m, 0), out(&tools, m, 0), spike(&tools, m, 0);
    auto column = [&](int c) {
        in.size_ = 0;
        for (const auto& e : p.cols[c]) in.AddIdx(e.first, e.second);
    };
    const int solves = std::min(m, 200);
    double ftran = 0, btran = 0;
    for (int k = 0; k < solves; ++k) {
        column(static_cast<int>(gen() % n));
        auto a = Clock::now();
        lu.FtranAuto(in, out, tvo::FtranXb, 1e-12, nullptr, true);
        auto b = Clock::now();
        in.size_ = 0;
        in.AddIdx(static_cast<int>(gen() % m), 1.0);
        lu.BtranAuto(in, out, tvo::BtranInvRow, 1e-12, true);
        auto c = Clock::now();
        ftran += std::chrono::duration<double, std::micro>(b - a).count();
        btran += std::chrono::duration<double, std::micro>(c - b).count();
    }
    t.ftranUs = ftran / solves;
    t.btranUs = btran / solves;
    std::vector<char> basic(m + n, 0);
    for (int v : basis) basic[v] = 1;
    double update = 0;
    for (int tries = 0; tries < 400 && t.updates < 100; ++tries) {
        const int q = m + static_cast<int>(gen() % n);
        if (basic[q]) continue;
        column(q - m);
        lu.FtranAuto(in, out, tvo::FtranUpCol, 1e-12, &spike, true);
        int best = -1;
        for (int k = 0; k < out.size_; ++k)
            if (best < 0 || std::fabs(out.items_[k].val) > std::fabs(out.items_[best].val)) best = k;
        if (best < 0 || std::fabs(out.items_[best].val) < 1e-3) continue;
        const int pos = out.items_[best].idx;
        auto a = Clock::now();
        t.lastResult = lu.Update(pos, q, out.items_[best].val, spike, 1e-12);
        update += std::chrono::duration<double, std::micro>(Clock::now() - a).count();
        if (t.lastResult != 0 && t.lastResult != 4) break;
        basic[basis[pos]] = 0;
        basic[q] = 1;
        basis[pos] = q;
        ++t.updates;
    }
    t.updateUs = t.updates > 0 ? update / t.updates : 0;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int k = 1; k < argc; ++k) files.push_back(argv[k]);
    if (files.empty()) {
        const std::filesystem::path dir = std::filesystem::path(TVO_BENCH_DATA_DIR) / "lp";
        if (!std::filesystem::exists(dir)) {
            std::printf("no data under %s\n", dir.string().c_str());
            return 0;
        }
        for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
    }
    std::printf("%-12s %6s %6s %-7s %3s %9s %9s %9s %7s %9s %9s %9s %9s %4s %4s\n", "problem", "m", "n",
                "basis", "res", "B nz", "L nz", "U nz", "fill", "ms", "ftran us", "btran us", "upd us", "upd",
                "last");
    for (const std::string& file : files) {
        Problem p;
        p.name = std::filesystem::path(file).filename().string();
        p.name = p.name.substr(0, p.name.find('.'));
        if (!ReadMps(file, p)) continue;
        try {
            tvo::Tools tools(nullptr);
            tools.GetMem()->SetSize(p.m, p.cols.size(), p.m + p.cols.size());
            tvo::Matrix a(tools, tvo::MemStatMatrix);
            a.ApiAppendEmptyCons(p.m);
            std::vector<long long> starts(1, 0);
            std::vector<int> idx;
            std::vector<double> val;
            for (const auto& c : p.cols) {
                for (const auto& e : c) {
                    idx.push_back(e.first);
                    val.push_back(e.second);
                }
                starts.push_back(static_cast<long long>(idx.size()));
            }
            a.ApiAppendVars(static_cast<int>(p.cols.size()), starts.data(), idx.data(), val.data());
            tvo::Lu<double> lu(&tools, &a);
            lu.SetDim(p.m);
            const std::pair<const char*, std::vector<int>> bases[] = {
                {"crash", Repair(lu, CrashBasis(p))},
                {"random", Repair(lu, RandomBasis(p, 7))},
            };
            for (const auto& b : bases) {
                const Result r = Run(lu, b.second, 5);
                const double fill = r.basisNz > 0 ? static_cast<double>(r.lNz + r.uNz + p.m) / r.basisNz : 0;
                const SolveTimes st = TimeSolvesAndUpdates(lu, tools, p, b.second);
                std::printf(
                    "%-12s %6d %6zu %-7s %3d %9lld %9lld %9lld %7.2f %9.3f %9.2f %9.2f %9.2f %4d %4d\n",
                    p.name.c_str(), p.m, p.cols.size(), b.first, r.status, r.basisNz, r.lNz, r.uNz, fill,
                    r.ms, st.ftranUs, st.btranUs, st.updateUs, st.updates, st.lastResult);
            }
        } catch (const tvo::Exc& e) {
            std::printf("%-12s failed with code %d\n", p.name.c_str(), e.code_);
        }
    }
    return 0;
}

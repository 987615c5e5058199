// A sweep of generated MIPs: each seed's program (the generator of the tests' random-MIP check) is
// written as free MPS, solved by cbc and, where its integer points are few enough, by enumeration;
// this library then solves the file under the default setting and with each of presolve, cuts,
// restarts, node presolve and node probing switched off. Every disagreement is printed with its
// file, which stays in the folder for reproduction (the others are removed unless --keep).
//
// Usage: random_mip_sweep [--first S] [--count N] [--dir D] [--large] [--wide | --flow | --packing]
//                         [--no-cbc] [--keep] [--gap G] [--tmlim S]
//   --first S   first seed (default 1)
//   --count N   number of seeds (default 2000)
//   --dir D     folder of the MPS files (default random_mip_sweep in the current folder)
//   --large     bigger programs (up to 14 integer and 8 continuous columns, 12 rows, wide ranges):
//               cbc alone is the reference
//   --wide      the wide kind (integer ranges in -1000..1000 and free ones, big-M rows, entries
//               from 1e-3 to 1e5 in one row, objective values near 1e6-1e7): at the suite's size
//               the reference is the tests' branch and bound over the dense reference simplex,
//               checked against cbc; with --large at about 45 columns and 40 rows, cbc alone
//   --flow      fixed-charge networks (arc flows switched by binaries, big-M's and modules of
//               capacity, node balances, budget knapsacks), up to 20 nodes and 60 arcs, with
//               --large 40 and 140: cbc alone is the reference
//   --packing   binaries in set packing, covering and partitioning rows and knapsacks (some
//               equalities), a few general integers and continuous columns in linking rows, up to
//               30 integer columns and 16 rows, with --large 75 and 40: cbc alone is the reference
//   --no-cbc    enumeration (or the branch and bound) alone is the reference
//   --keep      keep every file, not only the disagreeing ones
//   --gap G     TvoPrmDbMipTolRelGap for this library's solves (default: the library's default)
//   --tmlim S   TvoPrmDbOptTimeLimit for this library's solves (default none); a run that stops at
//               it without a point, or with an incumbent no better than the reference's optimum,
//               is counted as open, not as a disagreement
// An optimum below the reference's whose point holds an integer column off its integer (inside
// TvoPrmDbMipTolInt) is solved again with that tolerance at 1e-9; where that solve gets the
// reference's answer, the first one is counted apart as "within the integrality tolerance": on a
// big-M row an integer column 1e-7 from its integer frees M * 1e-7 of the row, which the
// tolerance allows, and the reference holds its integers exact.
// A point that meets the reference's objective but misses a row by more than the check's 1e-5 is
// counted apart as "within the row tolerance" where every miss is within 1e-6 of max(1, |side|)
// (integrality and the objective within 1e-6 too): the library's final check of a point allows
// that much, as presolve divides rows by their entries and works to its feasibility tolerance in
// the divided units.
// The six settings are also held against each other: a claim of optimality that another setting's
// point beats (every row met, every integer column integral to 1e-9) by more than 1e-6 relative is
// counted apart as "beaten by another setting's point", as the reference may share the worse
// answer (cbc without its preprocessing misses some optima of the wide kind).
// A measurement, not a test: it exits 0 whatever it finds.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "optimize/random_mip.h"

namespace {

namespace fs = std::filesystem;

// The integrality tolerance of the second solve of an optimum below the reference's.
constexpr double kExactIntegral = 1e-9;
// The miss of a side, in units of max(1, |side|), that the library's final check of a point
// allows (its default feasibility tolerance).
constexpr double kRowTolerance = 1e-6;
using tvo::randommip::Answer;
using tvo::randommip::Verdict;

// cbc's verdict: an optimum, or "no optimum" for a program it calls infeasible or unbounded (its
// presolve tells the two apart unreliably: "Problem is infeasible" for unbounded programs,
// "Linear relaxation unbounded" for integer infeasible ones), or none.
struct CbcAnswer {
    bool known = false;
    bool optimal = false;
    double obj = 0.0;
};

CbcAnswer RunCbc(const fs::path& mps) {
    CbcAnswer out;
    // Its integer preprocessing is off: on about 1 in 300 of these programs it changed the
    // optimum (659.25 for -29.25 on seed 5520); without it cbc agrees with the enumeration.
    const std::string command = "timeout 120 cbc '" + mps.string() + "' -preprocess off -solve -quit 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::string text;
    char chunk[4096];
    for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, got);
    pclose(pipe);
    if (text.find("Result - Optimal solution found") != std::string::npos) {
        const std::size_t at = text.find("Objective value:");
        if (at == std::string::npos) return out;
        out.known = out.optimal = true;
        out.obj = std::atof(text.c_str() + at + 16);
        return out;
    }
    for (const char* none : {"Result - Problem proven infeasible", "Result - Linear relaxation unbounded",
                             "Result - Linear relaxation infeasible", "Problem is infeasible",
                             "Problem is unbounded", "says infeasible or unbounded"})
        if (text.find(none) != std::string::npos) out.known = true;
    return out;
}

// The disagreement of an outcome with cbc's answer alone: a program without optimum may be either
// infeasible or unbounded.
std::string DisagreementWithCbc(const CbcAnswer& cbc, const tvo::randommip::SolveOutcome& got) {
    if (cbc.optimal) return tvo::randommip::Disagreement({Verdict::Optimal, cbc.obj}, got);
    const std::string diff = tvo::randommip::Disagreement({Verdict::Infeasible, 0.0}, got);
    if (diff.empty() || tvo::randommip::Disagreement({Verdict::Unbounded, 0.0}, got).empty()) return "";
    return "expected infeasible or unbounded;" + diff.substr(diff.find(';') + 1);
}

bool SameAnswer(const Answer& a, const Answer& b) {
    if (a.verdict != b.verdict) return false;
    return a.verdict != Verdict::Optimal || std::abs(a.obj - b.obj) <= 1e-6 * std::abs(a.obj) + 1e-6;
}

bool CbcAgrees(const Answer& reference, const CbcAnswer& cbc) {
    return cbc.optimal ? SameAnswer(reference, {Verdict::Optimal, cbc.obj})
                       : reference.verdict != Verdict::Optimal;
}

std::string Describe(const Answer& a) {
    std::string s = tvo::randommip::VerdictName(a.verdict);
    if (a.verdict == Verdict::Optimal) s += " " + std::to_string(a.obj);
    return s;
}

// Prints each setting's claim of optimality that another setting's point beats, and counts it in
// beaten; true when there was one. The programs minimize.
bool ReportBeatenClaims(const fs::path& file, const tvo::randommip::SolveOutcome (&outcomes)[6],
                        long (&beaten)[6]) {
    int best = -1;
    for (int s = 0; s < 6; ++s) {
        const tvo::randommip::SolveOutcome& o = outcomes[s];
        const bool point = o.status == TvoSolStatOpt || o.status == TvoSolStatIntFeas;
        if (point && o.violation <= 1e-5 && o.integralityGap <= kExactIntegral &&
            (best < 0 || o.obj < outcomes[best].obj))
            best = s;
    }
    if (best < 0) return false;
    const double bestObj = outcomes[best].obj;
    bool any = false;
    for (int s = 0; s < 6; ++s) {
        const tvo::randommip::SolveOutcome& o = outcomes[s];
        if (o.status != TvoSolStatOpt || !(o.obj > bestObj + 1e-6 * std::abs(bestObj) + 1e-6)) continue;
        std::printf("%s (%s): beaten by another setting's point: optimal %.10g, the point of %s %.10g\n",
                    file.c_str(), tvo::randommip::kSettings[s].name, o.obj,
                    tvo::randommip::kSettings[best].name, bestObj);
        ++beaten[s];
        any = true;
    }
    return any;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t first = 1;
    long count = 2000;
    fs::path dir = "random_mip_sweep";
    bool large = false, wide = false, flow = false, packing = false, useCbc = true, keep = false;
    double gap = -1, tmlim = -1;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--first" && k + 1 < argc) {
            first = std::strtoull(argv[++k], nullptr, 10);
        } else if (arg == "--count" && k + 1 < argc) {
            count = std::strtol(argv[++k], nullptr, 10);
        } else if (arg == "--dir" && k + 1 < argc) {
            dir = argv[++k];
        } else if (arg == "--large") {
            large = true;
        } else if (arg == "--wide") {
            wide = true;
        } else if (arg == "--flow") {
            flow = true;
        } else if (arg == "--packing") {
            packing = true;
        } else if (arg == "--gap" && k + 1 < argc) {
            gap = std::strtod(argv[++k], nullptr);
        } else if (arg == "--tmlim" && k + 1 < argc) {
            tmlim = std::strtod(argv[++k], nullptr);
        } else if (arg == "--no-cbc") {
            useCbc = false;
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr,
                         "usage: random_mip_sweep [--first S] [--count N] [--dir D] [--large] "
                         "[--wide | --flow | --packing] [--no-cbc] [--keep] [--gap G] [--tmlim S]\n");
            return 2;
        }
    }
    if (wide + flow + packing > 1) {
        std::fprintf(stderr, "random_mip_sweep: --wide, --flow and --packing are different kinds\n");
        return 2;
    }
    // Only the first two kinds at their small size have a reference of their own.
    const bool cbcAlone = large || flow || packing;
    if (cbcAlone && !useCbc) {
        std::fprintf(stderr, "random_mip_sweep: --large, --flow and --packing need cbc as the reference\n");
        return 2;
    }
    fs::create_directories(dir);
    tvo::randommip::RandomMipShape shape;
    if (large) shape = {14, 8, 12, 1L << 40};
    if (wide) shape = large ? tvo::randommip::LargeWideShape() : tvo::randommip::SmallWideShape();
    if (flow) shape = tvo::randommip::FlowShape(large);
    if (packing) shape = tvo::randommip::PackingShape(large);
    long verdicts[3] = {0, 0, 0}, disagreements[6] = {0, 0, 0, 0, 0, 0}, open[6] = {0, 0, 0, 0, 0, 0};
    long withinIntTol[6] = {0, 0, 0, 0, 0, 0}, withinRowTol[6] = {0, 0, 0, 0, 0, 0};
    long beaten[6] = {0, 0, 0, 0, 0, 0};
    long refDisagreements = 0, unknown = 0;
    for (long k = 0; k < count; ++k) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(k);
        const tvo::randommip::RandomMip mip = tvo::randommip::GenerateRandomMip(seed, shape);
        const fs::path file = dir / ("rmip_" + std::to_string(seed) + ".mps");
        std::ofstream(file) << tvo::randommip::ToMps(mip, "rmip_" + std::to_string(seed));
        bool keepFile = keep;
        bool enumerated = false;
        Answer reference;
        if (!cbcAlone && !wide) {
            reference = tvo::randommip::SolveByEnumeration(mip);
            enumerated = true;
        } else if (!cbcAlone) {
            enumerated = tvo::randommip::SolveByBranchAndBound(mip, 20000, reference);
            if (!enumerated) std::printf("%s: the branch and bound gave no answer\n", file.c_str());
        }
        CbcAnswer cbc;
        if (useCbc) {
            cbc = RunCbc(file);
            if (!cbc.known) {
                std::printf("%s: cbc gave no verdict\n", file.c_str());
            } else if (enumerated && !CbcAgrees(reference, cbc)) {
                std::printf("%s: references differ: %s %s, cbc %s\n", file.c_str(),
                            wide ? "branch and bound" : "enumeration", Describe(reference).c_str(),
                            cbc.optimal ? Describe({Verdict::Optimal, cbc.obj}).c_str() : "without optimum");
                ++refDisagreements;
                keepFile = true;
            }
        }
        if (!enumerated && !cbc.known) {
            ++unknown;
            continue;
        }
        ++verdicts[enumerated ? static_cast<int>(reference.verdict) : (cbc.optimal ? 0 : 1)];
        tvo::randommip::SolveOutcome outcomes[6];
        for (int s = 0; s < 6; ++s) {
            const tvo::randommip::Setting& setting = tvo::randommip::kSettings[s];
            const tvo::randommip::SolveOutcome got =
                tvo::randommip::SolveWithSetting(mip, setting, file.string(), gap, tmlim);
            outcomes[s] = got;
            const std::string diff =
                enumerated ? tvo::randommip::Disagreement(reference, got) : DisagreementWithCbc(cbc, got);
            if (diff.empty()) continue;
            const bool hasOptimum = enumerated ? reference.verdict == Verdict::Optimal : cbc.optimal;
            const double optimum = enumerated ? reference.obj : cbc.obj;
            if (got.rc == TvoRetTimeLimit &&
                (got.status == TvoSolStatUnk ||
                 (hasOptimum && got.status == TvoSolStatIntFeas && got.violation <= 1e-5 &&
                  got.obj >= optimum - 1e-6 * std::abs(optimum) - 1e-6))) {
                std::printf("%s (%s): open at the limit, %s\n", file.c_str(), setting.name, diff.c_str());
                ++open[s];
                continue;
            }
            if (hasOptimum && got.status == TvoSolStatOpt && got.integralityGap > kExactIntegral &&
                got.obj < optimum - 1e-6 * std::abs(optimum) - 1e-6) {
                const tvo::randommip::SolveOutcome exact =
                    tvo::randommip::SolveWithSetting(mip, setting, file.string(), gap, tmlim, kExactIntegral);
                const std::string exactDiff = enumerated ? tvo::randommip::Disagreement(reference, exact)
                                                         : DisagreementWithCbc(cbc, exact);
                if (exactDiff.empty()) {
                    std::printf(
                        "%s (%s): within the integrality tolerance (an integer column %.3g from its "
                        "integer), %s; with TvoPrmDbMipTolInt=%g the reference's answer\n",
                        file.c_str(), setting.name, got.integralityGap, diff.c_str(), kExactIntegral);
                    ++withinIntTol[s];
                    keepFile = true;
                    continue;
                }
            }
            if (got.violation > 0 && got.violationBySide <= kRowTolerance) {
                tvo::randommip::SolveOutcome asIfMet = got;
                asIfMet.violation = 0;
                const std::string metDiff = enumerated ? tvo::randommip::Disagreement(reference, asIfMet)
                                                       : DisagreementWithCbc(cbc, asIfMet);
                if (metDiff.empty()) {
                    std::printf(
                        "%s (%s): within the row tolerance (a side missed by %.3g of max(1, |side|)), %s\n",
                        file.c_str(), setting.name, got.violationBySide, diff.c_str());
                    ++withinRowTol[s];
                    keepFile = true;
                    continue;
                }
            }
            std::printf("%s (%s): %s\n", file.c_str(), setting.name, diff.c_str());
            ++disagreements[s];
            keepFile = true;
        }
        if (ReportBeatenClaims(file, outcomes, beaten)) keepFile = true;
        if (!keepFile) fs::remove(file);
        if ((k + 1) % 500 == 0) std::fflush(stdout);
    }
    std::printf("%ld programs from seed %llu: %ld optimal, %ld %s, %ld unbounded, %ld without a reference",
                count, static_cast<unsigned long long>(first), verdicts[0], verdicts[1],
                cbcAlone ? "without optimum" : "infeasible", verdicts[2], unknown);
    if (!cbcAlone && useCbc)
        std::printf(", %ld where cbc and %s differ", refDisagreements,
                    wide ? "the branch and bound" : "enumeration");
    std::printf("\ndisagreements:");
    for (int s = 0; s < 6; ++s)
        std::printf(" %s %ld%s", tvo::randommip::kSettings[s].name, disagreements[s], s < 5 ? "," : "\n");
    std::printf("within the integrality tolerance:");
    for (int s = 0; s < 6; ++s)
        std::printf(" %s %ld%s", tvo::randommip::kSettings[s].name, withinIntTol[s], s < 5 ? "," : "\n");
    std::printf("within the row tolerance:");
    for (int s = 0; s < 6; ++s)
        std::printf(" %s %ld%s", tvo::randommip::kSettings[s].name, withinRowTol[s], s < 5 ? "," : "\n");
    std::printf("beaten by another setting's point:");
    for (int s = 0; s < 6; ++s)
        std::printf(" %s %ld%s", tvo::randommip::kSettings[s].name, beaten[s], s < 5 ? "," : "\n");
    if (tmlim > 0) {
        std::printf("open at the limit:");
        for (int s = 0; s < 6; ++s)
            std::printf(" %s %ld%s", tvo::randommip::kSettings[s].name, open[s], s < 5 ? "," : "\n");
    }
    return 0;
}

// Small random mixed-integer programs for checking the MIP solver against an answer found without
// it: a seeded generator (the same seed gives the same program on every platform), a reference
// that enumerates every integer point and solves the continuous part of each with the dense
// reference simplex, a writer of the program as free MPS, and the solve of a program through the
// public interface under one of the parameter settings the check sweeps.
#ifndef TVO_TESTS_OPTIMIZE_RANDOM_MIP_H
#define TVO_TESTS_OPTIMIZE_RANDOM_MIP_H

#include <cstdint>
#include <string>
#include <vector>

#include "simplex/dense_reference_lp.h"
#include "tarvo.h"

namespace tvo {
namespace randommip {

constexpr double kInf = 1e30;

// min c^T x subject to rowLo <= A x <= rowUp, colLo <= x <= colUp, x_j integer where isInt[j]: the
// dense reference's LP with integer columns. Bounds at or beyond kInf in magnitude are infinite;
// rowLo == rowUp is an equality. The programs have no row costs and no objective constant.
struct RandomMip : refsolver::DenseLp {
    std::uint64_t seed = 0;
    std::vector<bool> isInt;
};

// Sizes of the generated programs; the integer columns' ranges are cut until the number of integer
// points is at most maxPoints. A wide program instead has integer and continuous ranges anywhere in
// -1000..1000 or none (each free column then held by a row |x| <= R, so that no wide program is
// unbounded), rows with entries from 1e-3 to 1e5 side by side, up to maxBigM big-M rows
// x <= M y on binaries y of their own (M from 1e4 to 1e6) and objective values near 1e6-1e7;
// maxPoints is not used. The two kinds draw from the same seed independently.
//
// Two structured kinds draw from the seed independently of both, and are written with every
// column bounded or held by a row. A fixed-charge network (structure FixedChargeFlow) has up to
// maxNodes nodes and maxArcs arcs: continuous arc flows, each switched by a binary (x <= u y, u
// from 10 to 1e4; an arc without capacity by a big-M) or a general integer of modules 0..3 (x <=
// u z), or unswitched; node balances are equalities (a few ranges), fixed costs from 1e3 to 1e5
// and flow costs from 1e-2 to 10, and a budget knapsack over the switches now and then. A packing
// program (structure Packing) has up to maxInts integer columns, mostly binaries, and maxConts
// continuous ones: set packing, covering and partitioning rows over binaries and their
// complements, knapsack rows with integer weights (some equalities, some with a general integer),
// and linking rows with the continuous columns, under a drawn objective sense (a program drawn to
// maximise profits is kept a minimisation of their negation, since cbc's MPS reader ignores the
// file's objective sense). The programs have their rows met by a drawn point unless a side was
// shifted afterwards, so some are infeasible.
enum class Structure { None, FixedChargeFlow, Packing };

struct RandomMipShape {
    int maxInts = 10;
    int maxConts = 4;
    int maxRows = 8;
    long maxPoints = 2000;
    bool wide = false;
    int maxBigM = 0;
    Structure structure = Structure::None;
    int maxNodes = 0;
    int maxArcs = 0;
};

// The wide kind at the size the test suite's reference solves quickly, and at about the size of
// the programs it was drawn after (for the sweep against cbc).
RandomMipShape SmallWideShape();
RandomMipShape LargeWideShape();

// The structured kinds at a size cbc solves in a second or two, and larger.
RandomMipShape FlowShape(bool large);
RandomMipShape PackingShape(bool large);

RandomMip GenerateRandomMip(std::uint64_t seed, const RandomMipShape& shape);

enum class Verdict { Optimal, Infeasible, Unbounded };
const char* VerdictName(Verdict v);

struct Answer {
    Verdict verdict = Verdict::Infeasible;
    double obj = 0.0;
    // For an infeasible program: its LP relaxation is dual infeasible (has a direction of
    // unbounded descent), the case in which "infeasible or unbounded" (TvoSolStatIntUnBndInf) is
    // what a presolve proves and a true verdict too.
    bool dualInfeasible = false;
};

// The answer found by enumerating the integer points (the program must be small enough).
Answer SolveByEnumeration(const RandomMip& mip);

// The answer found by a plain depth-first branch and bound over the dense reference simplex, for
// programs too wide to enumerate whose relaxation is bounded at every node (the wide ones): a node
// is dropped only when its bound is not below the incumbent (1e-9 relative), and each integral
// point's objective is that of the continuous part's LP with the integer columns fixed at it.
// False, with the answer unset, when the relaxation of some node is unbounded, more than maxNodes
// nodes would be needed or the reference simplex meets a basis it finds singular.
bool SolveByBranchAndBound(const RandomMip& mip, long maxNodes, Answer& answer);

// The program as free MPS text.
std::string ToMps(const RandomMip& mip, const std::string& name);

// A parameter setting of the sweep: param < 0 is the default setting.
struct Setting {
    const char* name;
    int param;
    int value;
};
extern const Setting kSettings[6];

struct SolveOutcome {
    int rc = -1;
    TvoSolStatus status = TvoSolStatUnk;
    double obj = 0.0;
    // The worst violation of bounds, rows and integrality by the returned point, and the gap
    // between its objective and the reported one (only for a point with a solution status that
    // claims one).
    double violation = 0.0;
    // The same with rows and bounds measured as the library's own check of a final point does: a
    // miss in units of max(1, |side|).
    double violationBySide = 0.0;
    // The largest distance of an integer column of the returned point from its nearest integer.
    double integralityGap = 0.0;
};

// Loads the program into a fresh model (or reads it from mpsFile when one is named), applies the
// setting, optimizes and reads the outcome back; the point is checked against mip. relGap and
// timeLimit, where positive, set TvoPrmDbMipTolRelGap and TvoPrmDbOptTimeLimit, and intTol
// TvoPrmDbMipTolInt.
SolveOutcome SolveWithSetting(const RandomMip& mip, const Setting& setting, const std::string& mpsFile = "",
                              double relGap = -1, double timeLimit = -1, double intTol = -1);

// Empty when the outcome agrees with the answer, else a line saying how they differ.
std::string Disagreement(const Answer& expected, const SolveOutcome& got);

}  // namespace randommip
}  // namespace tvo

#endif  // TVO_TESTS_OPTIMIZE_RANDOM_MIP_H

// Random small MIPs solved through the public interface under the default setting and with each of
// presolve, cuts, restarts, node presolve and node probing switched off, checked against the
// answer found by enumerating the integer points (an LP of the continuous part at each), and wide
// ones (integer ranges across -1000..1000 and free integers, big-M rows, entries from 1e-3 to 1e5
// in one row, objective values near 1e6-1e7) checked against a plain branch and bound over the
// dense reference simplex.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "optimize/random_mip.h"
#include "support/denselpsolve.h"

namespace {

using tvo::randommip::Answer;
using tvo::randommip::Disagreement;
using tvo::randommip::GenerateRandomMip;
using tvo::randommip::kInf;
using tvo::randommip::kSettings;
using tvo::randommip::RandomMip;
using tvo::randommip::RandomMipShape;
using tvo::randommip::Setting;
using tvo::randommip::SmallWideShape;
using tvo::randommip::SolveByBranchAndBound;
using tvo::randommip::SolveByEnumeration;
using tvo::randommip::SolveWithSetting;
using tvo::randommip::ToMps;
using tvo::randommip::Verdict;

constexpr std::uint64_t kFirstSeed = 1;
constexpr int kModels = 400;
// Seeds of the wider sweep whose programs once got a wrong answer: a presolve that counted a
// fixed column twice in the row activity bounds and dropped a needed row (1558, 1763), and one
// that squeezed a continuous column into a noisy near-fixed range and then called the program
// infeasible (3174), and a dual bound derivation that read a column's own bound back and called a
// bounded program unbounded (4970), and a conversion to integer that rounded a scaled column's
// range to one value and left the fixed column in its rows, an internal error (300879; 5861 showed
// the same in the checked build's work-state check, after a chain of row doubletons had offered a
// column it had just fixed to the aggregation), and restarts whose nested search proved the
// incumbent optimal, reported as integer feasible (300362; 665 and 2181 with node presolve off,
// where the nested presolve had cut the incumbent off). Seed 10111 got its optimum from a point
// beyond a column's bound: the split of two merged parallel columns put one at its bound and left
// the other to carry the rest regardless of its own bounds. Seed 11787 was called infeasible: the
// fractional tightening probed a column fixed since its LP value was read and set an upper bound
// below the fixing, and 313035 (node presolve off) as infeasible or unbounded: a restart's presolve
// that cut the incumbent off could not tell the two apart, though the first run's bound was finite,
// and 310796 (presolve off) as infeasible: a cut round that both added cuts and tightened a bound
// reported only the cuts, and the node took its stale integral LP point for a refused solution
// (311264 the same, ending at its optimum with the gap open). In 333181 and 333421 (node presolve
// off) a restart's pooled solutions, keyed at bounds its presolve had since moved past their
// values, passed the hot-start check and became the incumbent: a point off the rows answered as
// optimal. In 333060 (presolve off) a column fixed by the node's propagation left the node LP, and
// the node's integral point kept the column's value from before the fixing: the solution check
// refused that point, the node closed on it all the same, and the optimum's subtree went with it.
// Seed 325352 was called infeasible by presolve: a row forcing only within the tolerance fixed a
// near-fixed column at the far end of its slack, and another row with a larger entry in that
// column was left violated. Seeds 330051 and 336582 were called infeasible by presolve: a column
// found integer kept a fractional bound, and coefficient strengthening moved a row's side by that
// bound as if the column could reach it. In 338871 (node presolve off) a restart's presolve turned
// an integer column of two values into a shifted binary and kept a variable bound the tree had put
// on a row of that column: the row's activity had moved, the bound had not, and its cut took the
// optimum. Seed 369302 was called infeasible by presolve: a row doubleton closed the kept column's
// range to the eliminated column's loosened bounds divided through and fixed it at one end, and
// the kept column's folded entry magnified that width past the tolerance in another row. Seed
// 458336 was called infeasible by presolve: a MIP row whose activity bounds closed it to within
// the tolerance became an equality at its smallest activity, the very forcing the forcing test had
// just refused, and the columns it held at their bounds left another row violated. In 472211
// (cuts off) a restart's presolve substituted a column out of a row and scaled the row down by the
// grown entry: its search took an LP point within the tolerance of the scaled row, which missed the
// row as given by that factor more, and the point came back as optimal. In 500628 (node presolve
// off) such a point, off a column the presolve had scaled up, came back with no solution at all:
// the solve of its continuous part found the optimum, but the keys written after it had made the
// record's status unknown and the mended point was dropped. In 505972 the presolve's scaling took
// a column's cost below the dual tolerance while widening its range: the LP priced the column at
// nothing, its bound rose above the optimum, and a worse point came back as optimal. Seed 700285
// was called infeasible by presolve: the stuffing of a row of singleton columns fixed the cheaper
// column at its lower bound but counted it at its upper bound, and the row then seemed to leave
// the next column less than its lower bound. Seed 785537, whose only integer column is fixed and
// whose rows leave one feasible point, was called infeasible by the root's propagation: a row
// whose smallest activity came within the tolerance of its upper side fixed its two columns at the
// ends of their narrow ranges, though its slack left one of them room across nearly all of its
// range, and a row with a larger entry in that column was then violated beyond the tolerance. In
// 804231 presolve dropped a side of a row its activity bounds fell short of by less than the
// tolerance: the search's point took that shortfall, which the row's scaling made 187 times more
// in the row as given, and the optimum's bound fell below it by more than the gap tolerance. 877645
// stopped with numerical trouble after a restart at its optimum: the root's reduced-cost fixing
// re-solved its LP from a basis taken with a cut row, which had become singular in all but name
// without it, and the second, careful solve began from that same basis. In 1040991 a row
// doubleton closed the kept column's range between the eliminated column's exact bound and its
// own, loosened by the bound reduction, and fixed it at its own end: the folded cost moved the
// objective by 1.35e-6, and presolve's proven optimum lay that far below the optimum. In 766488
// (node presolve off) a restart's presolve dropped a column's lower bound 0 that its rows implied
// only to -3.6e-7, within the tolerance: the column, cost 9, then went to -3.6e-7 and the bound
// fell below the optimum by more than the gap tolerance. 11193 (presolve off) stopped with
// numerical trouble at its root: the root LP's integral optimum, taken within the simplex's
// tolerances, missed a row by 2.3e-6 through a continuous column 3.9e-7 past its bound, and the
// refused point ended the search; the node LP is now solved again on tighter tolerances first.
constexpr std::uint64_t kFoundBySweep[] = {
    1558,   1763,   3174,   4970,   300362, 300879, 5861,   665,     2181,   10111,  11787,  313035,
    310796, 311264, 333181, 333421, 333060, 325352, 330051, 336582,  338871, 369302, 444957, 458336,
    472211, 500628, 505972, 700285, 785537, 804231, 877645, 1040991, 766488, 11193};

// Seeds of the sweep's larger shape, too large to enumerate, whose programs once got a wrong
// answer, with their optima (confirmed by another solver and by a run without presolve): a row
// doubleton that fixed the kept column at the noisy end of a near-fixed range carried over from
// the eliminated column, leaving a row off by more than the tolerance (200703), and the search's
// propagation that took a quotient far below one for the whole number 0 and made a continuous
// column integer (201238), and a probing heuristic that probed an item an earlier probe had just
// fixed, read the crossed bounds as an infeasible side and fixed the item off its feasible values
// (201370; a false optimum in 200311 and 200732), and a restart's presolve that fixed a column
// and moved its share into the row sides but kept the search's implications on those rows' old
// activities, from which an invalid cut followed (200250), and a strong-branching trial whose
// restore put a continuous column's bounds back before its type, so the trial's implied integer
// type rounded the restored bound and cut the optimum off (202676). In 200710, 201050, 202531 and
// 202699 a restart's nested search, run under the cutoff of the incumbent, proved nothing better
// exists, but its own pool held only a worse copy of that incumbent, and the answer came back as
// merely integer feasible. 400829 was called infeasible: a cut round's bound tightening was
// hidden behind its new cuts, and the node judged an LP point outside its tightened domain.
// 404907 got 7 for 24: the knapsack cover substituted a variable bound on a binary fixed earlier
// in the round at the node LP's stale value of the binary, and fixed columns off the optimum.
// 407650 was called infeasible by presolve: a singleton row closed a column's range to within the
// tolerance and the column was fixed at its other, slack-carrying bound; a later singleton with a
// small entry magnified the move into crossing bounds.
// 436607 was called infeasible without presolve: the Gomory cuts' standard form dropped a
// continuous column held fixed by its variable bound on a binary fixed earlier in the round, but
// moved it into the side at the bound's value at the node LP's stale point, and the rounded cuts
// then cut the optimum off. 611530 got a worse optimum: presolve made a continuous column integer
// through a row and column scaled by 32000, finer than the LP and cut noise on its large values
// could hold, and a rounded cut took the optimum. 621089 was called infeasible by presolve: the
// duplicate singletons' stuffing derived an upper bound below zero for an unbounded column that a
// cheaper fill had left no room, where the column belonged at its lower bound.
struct LargeSeed {
    std::uint64_t seed;
    double optimum;
};
constexpr LargeSeed kLargeFoundBySweep[] = {
    {200250, -16.5575},     {200311, -33.015},      {200703, -46.125},     {200732, -33.25},
    {201238, -58.13302778}, {201370, -24.5},        {202676, -84.3422619}, {200710, -1.602142857},
    {201050, -7.361111111}, {202531, -71.00065894}, {202699, 26.33357931}, {400829, 19},
    {404907, 24},           {407650, -8.375},       {419411, -61.5},       {421899, 1.511904762},
    {436607, 63},           {611530, -72.07825},    {621089, -46.6275},
};

// Seeds of the sweep's large wide shape whose programs once got a false optimum (or a false
// verdict) under the wide programs' gap, with cbc's optima. Most came from node LPs solved on rows
// of activity near 1e7-1e8: an optimum with reduced costs of the wrong sign inside the dual
// tolerance lies above points of the node LP by far more than the gap, and its objective as the
// node's bound, its cut-off, its reduced-cost strengthening or its closing on an integral point
// took the optimum with it (282, 286, 306, 5018, 5028, 7039; 212 from a point accepted after
// twenty refused optimality tests, whose primal objective lay above its dual one). 132: a root cut
// turned into a row at the restart kept near-integral entries (-3.0000000017 beside -19) and the
// node propagation rounded the row's side onto the integers. 196: a row propagation fixed a
// continuous column of a big entry at the end of a range narrower than the fixing tolerance, past
// what its other rows allow, and the program was called infeasible. 351, 7037: found with the
// others, right once those were mended. 8029: the root LP's integral optimum kept a binary of a
// big-M row 3e-10 from its integer, so the row missed its side by 2e-5 and the point was refused;
// the search ended in numerical trouble instead of taking the rounded point, which meets the row.
// 7024: the node propagation freed a singleton row whose continuous column kept a bound 2.4e-7
// past the row's (within the column tolerance), so under the entry of 8391 the node LP's integral
// optimum missed the row by 2e-3 and was refused; two such nodes ended the search in numerical
// trouble. 8035: an integral node LP optimum missed a row of terms near 7.6e7 by 1.2e-6, a
// relative 1.6e-14, and was refused likewise (this library's optimum there, -1025544.2993, meets
// every row to 1.2e-7 and lies inside the gap of cbc's). 12008: the dual simplex ended a node LP
// on the cut-off with its cost shifts still in, and the shifted costs' value lay above the true
// costs' one by about 1e2. 11031, 12022, 13017 (node presolve off) ended in numerical trouble: a
// node LP failed every re-solve twice. The long double runs dropped solve entries below the
// double's 1e-12, so under basis entries near 1e8 the factor update refused the same pivot after
// every fresh factorization; and a row whose only way to its bound was an entry of 1.8e-10 on a
// row slack of range 5e7, below the pivot tolerance, proved no infeasibility and found no pivot.
// 18011 (presolve off): the dual simplex took a node LP's basic value
// from its pivot row, whose entries below the drop tolerance against row activities near 2e9 were
// lost, and accepted the point after its failed optimality tests; its rows missed their columns by
// 11.7 on terms near 6e7, the integral optimum was refused twice and the search ended in numerical
// trouble without a solution. 19016 (presolve off): a strong-branching trial warm-started on a
// big-M program reached the cut-off on basic values 1e9 off its rows and duals off its basis, and
// was closed on that value, 1e3 above the trial LP's optimum. 16302: a false optimum at the root
// under five settings, right since the cut-off is proven that way. 24069 (node probing off): a
// node LP's pivot row held an entry of 8e-12 on a row at its lower side 1.9e5 without an upper
// one; the long double run neither pivoted on it nor took the row as a proof of infeasibility,
// though the row's columns hold its activity below 2.2e5, and the search ended in numerical
// trouble. 36092 (presolve off): a node LP's integral point was solved again on the scaled LP,
// whose pivot row's bound terms near 5e9 cancelled to 1.9e-6, two units in their last place; the
// dual simplex took that as a proof of infeasibility, the node was put back and met it again, and
// the search ended in numerical trouble. 42071 (default, node probing off): reduced-cost
// strengthening raised a continuous column's lower bound to within 6e-7 of its upper one, inside
// the fixing tolerance, and fixed the column there, not at the upper bound the node LP held it at;
// its entry of 4.8e4 against one of 1.5e-2 in a row then moved another column's bound by 0.58, off
// the optimum, and a point 292 worse came back as optimal. 62232 (presolve off): a node LP ended
// "optimal" with a row dual of -7.7e-10 on a row whose activity could move by 5.2e10, 39.7 short
// of its proven bound; the solve again on a dual tolerance tightened to 1e-9 took the same dual,
// and the node closed on its integral point, 39.7 worse than the optimum, as optimal. 41048
// (presolve off), 53071 (node presolve off) and 62658 (node probing off): small-pivot retries that
// failed in earlier solves had raised the pivot tolerance from 1e-9 to near 8e-7 for the rest of
// the search; at one node the only way to the LP's verdict went through an entry below it (in
// 53071 a row logical's -6.6e-11 on a range of 1.8e7, in an infeasible node LP), every solve and
// solve again failed, twice, and the search ended in numerical trouble. 63838 (cuts off): a node
// LP's integral point, accepted by the pool, stood above a bound short of the cut-off; its solve
// again on the scaled LP ended infeasible, a verdict not read of a solve again, so the node was
// given up as numerical, came back to the same point, and the search ended in numerical trouble.
// 65292 (five settings): at a node with every integer fixed a wrong-signed dual of 4.9e-11, below
// the least dual the solve again of an unproven optimum then refused (2e-10), left the bound 3.6
// short; the node closed on its LP point and a point 1.9 worse came back as optimal. 65467 (node
// presolve off): a node LP infeasible by far more than any tolerance took its dual simplex to duals
// near 1e14, whose dual residual of one unit in the last place (1.5e-5) failed every ratio test's
// quality check; every solve and solve again ended in numerical trouble, twice. 67088 (presolve
// off): a node LP infeasible by far more than any tolerance kept failing its optimality tests on a
// basis whose row logical missed its row (near 1e9) by 1.4e14 through every refactoring; the
// twentieth failure took that point as optimal, its solve again ran into the iteration cap, and the
// search ended in numerical trouble. 68158 (presolve off): node presolve rounded a cut's side, 1e-8
// below the optimum's activity on the lattice of step 0.008 its entries make, a whole step down,
// and a point 3.9 worse came back as optimal. 68134 (default, restarts off, node probing off): an
// aggregated row's entry -1.0000003 on a binary, taken as -1 by the MIR rounding within its
// tolerance, left the cut 3.3e-7 too strong; its scaling and propagation made x <= 27 of an integer
// column that an optimum held at 28, and a point 6.7 worse came back as optimal. 68922 (node presolve
// off): the root LP, solved again after the reduced-cost fixings, ended integral at a point whose
// wrong-signed duals let a better one lie 1.8 below it; the root closed on that point as optimal.
constexpr LargeSeed kLargeWideFoundBySweep[] = {
    {132, -627885.687395705},   {196, 443093.6982},        {212, -278040.52531945},
    {282, -1780865.659},        {286, -97206.00422154},    {306, 364409.5317399999},
    {351, -254938.8914},        {5018, -343900.8796},      {5028, -452768.33704511},
    {7024, -203784.2551},       {7037, 464642.2046},       {7039, -5044553.92203619},
    {8029, -3708066.269},       {8035, -1025544.123},      {12008, -487911.99449686},
    {11031, -697464.64674586},  {12022, -144489.491838},   {13017, 92364.36603152},
    {18011, -2802186.91251276}, {19016, -437417.20264741}, {16302, -4328105.72588633},
    {24069, -933780.15703238},  {36092, -383214.2576273},  {42071, -1366296.05506328},
    {62232, -3515283.309},      {41048, 388540.53928763},  {53071, -1208880.045},
    {62658, -455993.2631},      {63838, -982692.8294},     {65292, -615403.0177},
    {65467, -1628217.151},      {67088, -1200089.716},     {68158, -2454452.037},
    {68134, -235550.0923},      {68922, -1000467.084},
};

// Seeds of the sweep's large flow shape whose programs once got a false optimum (presolve off),
// with cbc's optima. 41560: a variable bound's share left a binary's entry 8e-7 below -2 in an
// aggregated row; the strengthened CG rounding took it as -2, and its cut cut off the optimum by
// 1.4e-3. 40877: the same with an entry of -7.5e-7 taken as 0 while another binary's entry lay
// 7.5e-7 above f0 = 1.6e-3, and the cut x <= 0 (of the valid x <= y) took the optimum with it.
// 48027: after the restart the root aggregated the strengthened CG row -0.4999988 y0 - 7.9e-7 y1
// - 2.1e-8 y2 - 8.9e-7 y3 + ... <= -0.5 on binaries, which the optimum met at y = 1 only through
// the three entries within the integrality tolerance of 0; taken as 0, they left the cut -0.5 y0
// + ... <= -1, and a point 1851 worse came back as optimal.
constexpr LargeSeed kLargeFlowFoundBySweep[] = {
    {40877, 117557.24557},
    {41560, 453145.27079},
    {48027, 560249.52265},
};

struct Case {
    RandomMip mip;
    Answer answer;
};

// The programs and their answers, made once for all settings.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = [] {
        std::vector<std::uint64_t> seeds(std::begin(kFoundBySweep), std::end(kFoundBySweep));
        for (int k = 0; k < kModels; ++k) seeds.push_back(kFirstSeed + static_cast<std::uint64_t>(k));
        std::vector<Case> all;
        for (std::uint64_t seed : seeds) {
            Case c;
            c.mip = GenerateRandomMip(seed, RandomMipShape());
            c.answer = SolveByEnumeration(c.mip);
            all.push_back(c);
        }
        return all;
    }();
    return cases;
}

constexpr std::uint64_t kFirstWideSeed = 1;
constexpr int kWideModels = 150;
// The reference's node budget: the few programs that need more (equality rows of whole entries
// over wide ranges, which a search without cuts splits slowly) are left out of the check.
constexpr long kWideNodes = 3000;
// The relative gap the wide programs were first solved under (the parameter is in percent).
constexpr double kWideRelGap = 1e-6;

// The wide programs the reference answers within its budget, with their answers. Seed 112 got a
// worse optimum under five of the six settings: presolve's objective factor took the cost of a
// column already in no row below the dual tolerance, and the empty-column step fixed it at the
// wrong end of its range.
const std::vector<Case>& WideCases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        for (int k = 0; k < kWideModels; ++k) {
            Case c;
            c.mip = GenerateRandomMip(kFirstWideSeed + static_cast<std::uint64_t>(k), SmallWideShape());
            if (SolveByBranchAndBound(c.mip, kWideNodes, c.answer)) all.push_back(c);
        }
        return all;
    }();
    return cases;
}

// A hand-made program: min obj x over rows lo <= A x <= up.
RandomMip Tiny(std::vector<std::vector<double>> a, std::vector<double> rowLo, std::vector<double> rowUp,
               std::vector<double> obj, std::vector<double> colLo, std::vector<double> colUp,
               std::vector<bool> isInt) {
    RandomMip mip;
    static_cast<tvo::refsolver::DenseLp&>(mip) = tvo::denselp::Make(
        std::move(a), std::move(rowLo), std::move(rowUp), std::move(obj), std::move(colLo), std::move(colUp));
    mip.isInt = std::move(isInt);
    return mip;
}

TEST(RandomMipReferenceTest, HandMadeProgramsGetTheirKnownAnswers) {
    struct Known {
        const char* what;
        RandomMip mip;
        Verdict verdict;
        double obj;
    };
    const Known known[] = {
        // max x + y with 2x + 2y <= 7, x integer in 0..3, y >= 0: the LP optimum 3.5 is reached by
        // x = 3, y = 0.5 and by x = 0, y = 3.5.
        {"mixed", Tiny({{2, 2}}, {-kInf}, {7}, {-1, -1}, {0, 0}, {3, kInf}, {true, false}), Verdict::Optimal,
         -3.5},
        // min -x with 2x = y + 1, y in [0, 0.5], x integer in 0..4: x = 0.5..0.75 only.
        {"no integer point", Tiny({{2, -1}}, {1}, {1}, {-1, 0}, {0, 0}, {4, 0.5}, {true, false}),
         Verdict::Infeasible, 0},
        // min x - y with y - x <= 1.5 and y free: y = x + 1.5, objective -1.5 at every x.
        {"free column bounded by a row",
         Tiny({{-1, 1}}, {-kInf}, {1.5}, {1, -1}, {-2, -kInf}, {2, kInf}, {true, false}), Verdict::Optimal,
         -1.5},
        // min -y with x + y >= 1: y grows without limit.
        {"unbounded", Tiny({{1, 1}}, {1}, {kInf}, {0, -1}, {0, 0}, {1, kInf}, {true, false}),
         Verdict::Unbounded, 0},
        // 3x + 6y = 4 over integers has no solution.
        {"pure integer", Tiny({{3, 6}}, {4}, {4}, {1, 1}, {-3, -3}, {3, 3}, {true, true}),
         Verdict::Infeasible, 0},
        // min -y with 2x = 1, x integer in 0..3, y >= 0 in no row: no integer point, and the
        // relaxation descends along y without limit.
        {"infeasible with a ray", Tiny({{2, 0}}, {1}, {1}, {0, -1}, {0, 0}, {3, kInf}, {true, false}),
         Verdict::Infeasible, 0},
    };
    for (const Known& k : known) {
        const Answer a = SolveByEnumeration(k.mip);
        EXPECT_EQ(a.verdict, k.verdict) << k.what;
        EXPECT_EQ(a.dualInfeasible, std::string(k.what) == "infeasible with a ray") << k.what;
        if (k.verdict == Verdict::Optimal) {
            EXPECT_NEAR(a.obj, k.obj, 1e-9) << k.what;
        }
        // The library agrees on the hand-made ones too.
        EXPECT_EQ(Disagreement(a, SolveWithSetting(k.mip, kSettings[0])), "") << k.what;
    }
}

TEST(RandomMipReferenceTest, TheGeneratedProgramsShowEveryVerdict) {
    bool seen[3] = {false, false, false};
    for (const Case& c : Cases()) seen[static_cast<int>(c.answer.verdict)] = true;
    EXPECT_TRUE(seen[static_cast<int>(Verdict::Optimal)]);
    EXPECT_TRUE(seen[static_cast<int>(Verdict::Infeasible)]);
    EXPECT_TRUE(seen[static_cast<int>(Verdict::Unbounded)]);
}

// Seed 10064 under the tight gap (presolve off): after the restart a worker's solution made the
// root LP integral in the reduced-cost fixing, that LP point entered the pool first, and the
// worker's point, the same within the pool's tolerance but 5e-8 better, was refused as its
// duplicate: the search ended on an objective its pool no longer held, reported integer feasible.
TEST(RandomMipReferenceTest, ABetterPointIsNotLostToTheIntegralRootLpAsItsDuplicate) {
    const RandomMip mip = GenerateRandomMip(10064, RandomMipShape());
    const Answer answer = SolveByEnumeration(mip);
    const std::string name = "rmip_10064";
    const std::string file = ::testing::TempDir() + name + "_" + std::to_string(getpid()) + ".mps";
    std::ofstream(file) << ToMps(mip, name);
    for (const Setting& setting : kSettings)
        EXPECT_EQ(Disagreement(answer, SolveWithSetting(mip, setting, file, kWideRelGap)), "")
            << setting.name;
    std::remove(file.c_str());
}

TEST(RandomMipLargeShapeTest, SeedsFoundBySweepGetTheirKnownOptima) {
    const RandomMipShape large{14, 8, 12, 1L << 40};
    for (const LargeSeed& s : kLargeFoundBySweep) {
        const RandomMip mip = GenerateRandomMip(s.seed, large);
        // Read from its MPS text as the sweep does: the reader's problem can take another path
        // through the search than the loaded one, and one of these faults shows only so.
        const std::string name = "rmip_" + std::to_string(s.seed);
        // The process id keeps two test runs on one machine (plain and sanitized) apart.
        const std::string file = ::testing::TempDir() + name + "_" + std::to_string(getpid()) + ".mps";
        std::ofstream(file) << ToMps(mip, name);
        for (const Setting& setting : kSettings)
            EXPECT_EQ(
                Disagreement({Verdict::Optimal, s.optimum, false}, SolveWithSetting(mip, setting, file)), "")
                << "seed " << s.seed << ", " << setting.name;
        std::remove(file.c_str());
    }
}

// Seed 12008 of the large wide shape with node presolve off, held to its gap (the table above
// allows more): a node LP's integral optimum lay 0.755 above the bound its wrong-signed duals
// prove, on a row of activity near 9.4e7, and the node closed on the point; the optimum, 0.22
// better at the same integers, went with it, and a worse point came back as optimal.
TEST(RandomMipLargeWideShapeTest, AnIntegralNodeLpPointClosesItsNodeOnlyOnItsProvenBound) {
    const double optimum = -487911.99449686;
    const RandomMip mip = GenerateRandomMip(12008, tvo::randommip::LargeWideShape());
    const std::string file = ::testing::TempDir() + "rmip_12008_close_" + std::to_string(getpid()) + ".mps";
    std::ofstream(file) << ToMps(mip, "rmip_12008");
    const Setting& nodePresolveOff = kSettings[4];
    ASSERT_EQ(nodePresolveOff.param, TvoPrmIntMipLocalNodePresolve);
    const tvo::randommip::SolveOutcome got = SolveWithSetting(mip, nodePresolveOff, file, kWideRelGap);
    std::remove(file.c_str());
    EXPECT_EQ(Disagreement({Verdict::Optimal, optimum, false}, got), "");
    // The gap parameter is in percent.
    EXPECT_NEAR(got.obj, optimum, kWideRelGap / 100.0 * std::fabs(optimum));
}

// The branch and bound, the wide programs' reference, gives the enumeration's answer wherever it
// gives one on the enumerated programs (it declines those with an unbounded relaxation).
TEST(RandomMipReferenceTest, TheBranchAndBoundAgreesWithTheEnumeration) {
    int answered = 0;
    for (const Case& c : Cases()) {
        Answer got;
        if (!SolveByBranchAndBound(c.mip, 100000, got)) continue;
        ++answered;
        EXPECT_EQ(got.verdict, c.answer.verdict) << "seed " << c.mip.seed;
        if (got.verdict == Verdict::Optimal && c.answer.verdict == Verdict::Optimal) {
            EXPECT_NEAR(got.obj, c.answer.obj, 1e-9 * std::max(1.0, std::fabs(c.answer.obj)))
                << "seed " << c.mip.seed;
        }
    }
    EXPECT_GT(answered, static_cast<int>(Cases().size()) / 2);
}

// The wide programs have what they are drawn for: free integer columns and ranges far from zero,
// big-M rows on binaries, rows whose entries span many orders of magnitude, large optima, and
// infeasible ones among them; and the reference answers nearly all of them.
TEST(RandomMipWideShapeTest, TheProgramsHaveTheirShape) {
    int freeInts = 0, farRanges = 0, bigM = 0, mixedRows = 0, largeOptima = 0, infeasible = 0;
    for (const Case& c : WideCases()) {
        const RandomMip& mip = c.mip;
        for (int j = 0; j < mip.n; ++j) {
            if (!mip.isInt[j]) continue;
            if (mip.colLo[j] <= -kInf && mip.colUp[j] >= kInf) ++freeInts;
            if (std::fabs(mip.colLo[j]) >= 500 || std::fabs(mip.colUp[j]) >= 500) ++farRanges;
        }
        for (const std::vector<double>& row : mip.a) {
            double lo = kInf, hi = 0;
            for (double v : row)
                if (v != 0) {
                    lo = std::min(lo, std::fabs(v));
                    hi = std::max(hi, std::fabs(v));
                }
            if (hi >= 1e4 && std::count_if(row.begin(), row.end(), [](double v) { return v != 0; }) == 2 &&
                std::count(row.begin(), row.end(), 1.0) == 1)
                ++bigM;
            if (hi >= 1e6 * lo) ++mixedRows;
        }
        if (c.answer.verdict == Verdict::Optimal && std::fabs(c.answer.obj) >= 1e6) ++largeOptima;
        if (c.answer.verdict == Verdict::Infeasible) ++infeasible;
    }
    EXPECT_GE(WideCases().size(), kWideModels * 9 / 10);
    EXPECT_GT(freeInts, 0);
    EXPECT_GT(farRanges, 0);
    EXPECT_GT(bigM, 0);
    EXPECT_GT(mixedRows, 0);
    EXPECT_GT(largeOptima, 0);
    EXPECT_GT(infeasible, 0);
}

TEST(RandomMipReferenceTest, TheSameSeedGivesTheSameProgram) {
    const std::tuple<const char*, RandomMipShape> shapes[] = {
        {"small", RandomMipShape()},
        {"flow", tvo::randommip::FlowShape(false)},
        {"packing", tvo::randommip::PackingShape(false)}};
    for (const auto& [name, shape] : shapes) {
        SCOPED_TRACE(name);
        const RandomMip a = GenerateRandomMip(77, shape);
        const RandomMip b = GenerateRandomMip(77, shape);
        EXPECT_EQ(a.a, b.a);
        EXPECT_EQ(a.c, b.c);
        EXPECT_EQ(a.rowLo, b.rowLo);
        EXPECT_EQ(a.rowUp, b.rowUp);
        EXPECT_EQ(a.colLo, b.colLo);
        EXPECT_EQ(a.colUp, b.colUp);
        EXPECT_EQ(a.isInt, b.isInt);
    }
}

}  // namespace

namespace tvo {
namespace randommip {
// Failure lines name the setting instead of dumping its bytes.
void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.name;
}
}  // namespace randommip
}  // namespace tvo

namespace {

class RandomMipSettingTest : public ::testing::TestWithParam<Setting> {};

// One failure lists every disagreeing seed, each reproducible on its own with the sweep tool.
TEST_P(RandomMipSettingTest, EveryProgramGetsTheEnumeratedAnswer) {
    std::string report;
    for (const Case& c : Cases()) {
        const std::string diff = Disagreement(c.answer, SolveWithSetting(c.mip, GetParam()));
        if (!diff.empty()) report += "seed " + std::to_string(c.mip.seed) + ": " + diff + "\n";
    }
    if (!report.empty()) ADD_FAILURE() << GetParam().name << " disagrees with the enumeration:\n" << report;
}

std::string SettingName(const ::testing::TestParamInfo<Setting>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (*p != ' ') name += *p;
    return name;
}

// The wide programs under the relative gap their kind was first solved with.
TEST_P(RandomMipSettingTest, EveryWideProgramGetsTheReferenceAnswer) {
    std::string report;
    for (const Case& c : WideCases()) {
        const std::string diff = Disagreement(c.answer, SolveWithSetting(c.mip, GetParam(), "", kWideRelGap));
        if (!diff.empty()) report += "wide seed " + std::to_string(c.mip.seed) + ": " + diff + "\n";
    }
    if (!report.empty())
        ADD_FAILURE() << GetParam().name << " disagrees with the branch and bound:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Settings, RandomMipSettingTest, ::testing::ValuesIn(kSettings), SettingName);

// The large wide and flow seeds, one seed and setting per test: some take 200,000 nodes under one
// setting, and apart they run in parallel and each within the sanitized build's time limit.
void ExpectKnownOptimum(const RandomMipShape& shape, const char* shapeName, const Setting& setting,
                        const LargeSeed& s, double intTol = -1) {
    const RandomMip mip = GenerateRandomMip(s.seed, shape);
    const std::string name = "rmip_" + std::to_string(s.seed);
    // The shape, the setting and the process id keep parallel tests and test runs apart.
    const std::string file = ::testing::TempDir() + name + "_" + shapeName + "_" + SettingName({setting, 0}) +
                             "_" + std::to_string(getpid()) + ".mps";
    std::ofstream(file) << ToMps(mip, name);
    EXPECT_EQ(Disagreement({Verdict::Optimal, s.optimum, false},
                           SolveWithSetting(mip, setting, file, kWideRelGap, -1, intTol)),
              "")
        << shapeName << " seed " << s.seed << ", " << setting.name;
    std::remove(file.c_str());
}

// Seeds of the small wide shape beyond the enumerated ones whose programs once got a false optimum,
// with the optima cbc and the branch and bound agree on, solved with integers held to 1e-9: at the
// default tolerance a search without presolve may take an integer column 1e-7 off its integer on
// a big-M row, which frees a better point. In 55345 presolve had reduced a row side from terms of
// 5e8 and left it 3e-7 short of the optimum's activity, within the tolerance; the bound reduction
// then rounded an integer column's candidate, 7.4e-6 above -239 over an entry of 0.04, up to
// -238 by a tolerance in the column's units, and a point 7070 worse came back as optimal. In 66470
// and 69274 (node presolve off) a node LP took an integer column 9e-7 past a bound (a fixed one
// under an entry of 620, one under an entry of 2.1e5), and only so met its rows; the solution check
// refused the point at this integrality tolerance, the solve again on tightened tolerances found
// the node infeasible, that verdict was not read, and the search ended in numerical trouble.
constexpr LargeSeed kWideFoundBySweep[] = {
    {55345, -414660.0628}, {66470, -94172.49632}, {69274, -172731.1928}};
constexpr double kExactIntegral = 1e-9;

TEST_P(RandomMipSettingTest, WideSeedsFoundBySweepGetTheirKnownOptima) {
    for (const LargeSeed& s : kWideFoundBySweep)
        ExpectKnownOptimum(SmallWideShape(), "smallwide", GetParam(), s, kExactIntegral);
}

class RandomMipLargeWideSeedsTest : public ::testing::TestWithParam<std::tuple<Setting, LargeSeed>> {};

TEST_P(RandomMipLargeWideSeedsTest, SeedFoundBySweepGetsItsKnownOptimum) {
    ExpectKnownOptimum(tvo::randommip::LargeWideShape(), "wide", std::get<0>(GetParam()),
                       std::get<1>(GetParam()));
}

class RandomMipLargeFlowSeedsTest : public ::testing::TestWithParam<std::tuple<Setting, LargeSeed>> {};

TEST_P(RandomMipLargeFlowSeedsTest, SeedFoundBySweepGetsItsKnownOptimum) {
    ExpectKnownOptimum(tvo::randommip::FlowShape(true), "flow", std::get<0>(GetParam()),
                       std::get<1>(GetParam()));
}

std::string SettingAndSeedName(const ::testing::TestParamInfo<std::tuple<Setting, LargeSeed>>& info) {
    return SettingName({std::get<0>(info.param), 0}) + "_" + std::to_string(std::get<1>(info.param).seed);
}

INSTANTIATE_TEST_SUITE_P(Settings, RandomMipLargeWideSeedsTest,
                         ::testing::Combine(::testing::ValuesIn(kSettings),
                                            ::testing::ValuesIn(kLargeWideFoundBySweep)),
                         SettingAndSeedName);
INSTANTIATE_TEST_SUITE_P(Settings, RandomMipLargeFlowSeedsTest,
                         ::testing::Combine(::testing::ValuesIn(kSettings),
                                            ::testing::ValuesIn(kLargeFlowFoundBySweep)),
                         SettingAndSeedName);

}  // namespace

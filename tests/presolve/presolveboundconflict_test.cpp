// Crossing bounds: the verdict, the certificate in the carried solution and the logged line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presolvefixture.h"

namespace tvo {
namespace {

// These tests call two reporting routines of InternPresolve directly with bounds that already
// cross, then read the result back from the carried solution. The singleton-row routine turns a
// row entry and a column bound into a Farkas-style ray and sets the presolve status itself. The
// column routine checks one column, writes the ray and a log line, and leaves the status alone.
// The solution is filled with values the routines must overwrite, so a certificate that was only
// partly written shows up.
class BoundConflictTest : public PresolveFixture {
protected:
    // Two rows, three columns; row 1 is the singleton row a·x1 with the given bounds.
    InternPresolve& Setup(TvoBoundKey rowKey, double rowLo, double rowUp, double coef) {
        Build({{TvoBndUp, 0, 4, 0}, {rowKey, rowLo, rowUp, 0}},
              {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 3, 0}, {TvoBndLo, 0, 0, 0}}, {{1, 1, 1}, {0, coef, 0}});
        return Make();
    }
    static std::vector<double> Of(const double* v, int k) { return std::vector<double>(v, v + k); }
};

TEST_F(BoundConflictTest, SingletonRowCertificateFollowsTheEntrySign) {
    struct Case {
        TvoBoundKey key;
        double lo, up, coef;
        bool mip;
        std::vector<double> cons1, cons2;
    };
    // The ray must cancel on x1, that is coef * (cons1 - cons2) + (vars1 - vars2) = 0. The first
    // case gives 2 * (0 - 0.5) + (0 + 1) = 0 and the second -2 * (0.5 - 0) + (0 + 1) = 0, so the
    // sign of the entry decides which constraint ray takes 1/|coef|.
    const std::vector<Case> cases = {
        {TvoBndLo, 10, 0, 2.0, false, {0, 0}, {0, 0.5}},    // 2x >= 10, x <= 3
        {TvoBndUp, 0, -10, -2.0, false, {0, 0.5}, {0, 0}},  // -2x <= -10
        {TvoBndLo, 10, 0, 2.0, true, {0, 0}, {0, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coef);
        PresolveProblem pr;
        InternPresolve& p = [&]() -> InternPresolve& {
            pr.Build({{TvoBndUp, 0, 4, 0}, {c.key, c.lo, c.up, 0}},
                     {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 3, 0}, {TvoBndLo, 0, 0, 0}},
                     {{1, 1, 1}, {0, c.coef, 0}});
            return pr.Make();
        }();
        p.isMip_ = c.mip;
        // A head entry of 2 differs from the expected {0, 1}, so the check at the end only passes
        // if the call rewrites the basis head.
        pr.sol.ModifyBasisHead()[0] = 2;
        // 5.0 is the bound the row implies on x1 (10 / 2 or -10 / -2), and 3.0 is the upper bound
        // of x1 that it crosses.
        p.PresolveDoInfeasibleBoundsSingletonVar(1, 1, true, true, 5.0, 3.0, c.coef);
        // Only the presolve status tells a MIP from an LP; the solution status below is primal
        // infeasible in both cases.
        EXPECT_EQ(p.status_, c.mip ? TvoSolStatIntInf : TvoSolStatPrimInf);
        EXPECT_FALSE(p.IsUndecided());
        const Sol<double>& s = pr.sol;
        EXPECT_EQ(s.GetSolStatus(), TvoSolStatPrimInf);
        EXPECT_EQ(Of(s.GetRayCons1(), 2), c.cons1);
        EXPECT_EQ(Of(s.GetRayCons2(), 2), c.cons2);
        EXPECT_EQ(Of(s.GetRayVars1(), 3), std::vector<double>({0, 0, 0}));
        EXPECT_EQ(Of(s.GetRayVars2(), 3), std::vector<double>({0, -1, 0}));
        EXPECT_EQ(std::vector<int>(s.GetBasisHead(), s.GetBasisHead() + 2), std::vector<int>({0, 1}));
    }
}

TEST_F(BoundConflictTest, SingletonRowFromAnUpperSideAndWithoutAFiniteSide) {
    InternPresolve& p = Setup(TvoBndLo, 10, 0, 2.0);
    // Only an upper bound finite: y = 1/coef lands in rayCons1, r = 1 in rayVars1.
    p.PresolveDoInfeasibleBoundsSingletonVar(1, 1, false, true, 5.0, 3.0, 2.0);
    EXPECT_DOUBLE_EQ(sol.GetRayCons1()[1], 0.5);
    EXPECT_DOUBLE_EQ(sol.GetRayVars1()[1], -1.0);
    // With neither side flagged as finite there is no bound to build a ray from, and the call must
    // raise an error instead of writing one.
    EXPECT_EQ(RaisedCode([&] { p.PresolveDoInfeasibleBoundsSingletonVar(1, 1, false, false, 5, 3, 2); }),
              TvoRetPosBug);
}

TEST_F(BoundConflictTest, CrossedRangeColumnIsReportedWithItsLine) {
    struct Case {
        TvoBoundKey key;
        double lo, up;
        int logLevel;
        bool conflict;
    };
    const std::vector<Case> cases = {
        {TvoBndRa, 5, 3, 1, true},
        {TvoBndRa, 5, 3, 0, true},
        {TvoBndLo, 5, 3, 1, false},         // a stale upper bound of a Lo column is no conflict
        {TvoBndRa, 3 + 1e-9, 3, 1, false},  // within the primal tolerance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLevel);
        PresolveProblem pr;
        // Row 1 is crossed ([2, 1]) in each case, so the cases without a conflict also show that
        // the decision rests on column 3 alone.
        pr.Build({{TvoBndUp, 0, 4, 0}, {TvoBndRa, 2, 1, 0}},
                 {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 3, 0}, {TvoBndRa, 0, 1, 0}, {c.key, c.lo, c.up, 0}},
                 {{1, 1, 1, 1}, {0, 2, 0, 0}});
        pr.intParams.GetElem(TvoPrmIntLogLevel).Get(ParamCur) = c.logLevel;
        InternPresolve& p = pr.Make();
        // Nonzero values make both outcomes visible: a conflict must clear them, while a call that
        // finds none must leave them as they are.
        for (int j = 0; j < 4; ++j) pr.sol.ModifyXx()[j] = 1.0;
        pr.sol.ModifyXs()[0] = 2.0;
        p.PresolveDoInfeasibleBoundVarI(3);
        EXPECT_EQ(p.status_, TvoSolStatUnk);  // the verdict stays the caller's
        const std::wstring line =
            L"Primal infeasible due to bound conflict found i.e variable 3 has a larger lower bound than "
            L"upper.";
        // The log level governs the line only. The second case runs at level 0 and still has to
        // pass the certificate checks below.
        EXPECT_EQ(pr.logText.find(line) != std::wstring::npos, c.conflict && c.logLevel > 0) << pr.logText;
        if (!c.conflict) {
            EXPECT_DOUBLE_EQ(pr.sol.GetXx()[3], 1.0);
            EXPECT_NE(pr.sol.GetSolStatus(), TvoSolStatPrimInf);
            continue;
        }
        const Sol<double>& s = pr.sol;
        EXPECT_EQ(s.GetSolStatus(), TvoSolStatPrimInf);
        EXPECT_EQ(Of(s.GetXx(), 4), std::vector<double>(4, 0.0));
        EXPECT_EQ(Of(s.GetXs(), 2), std::vector<double>(2, 0.0));
        EXPECT_EQ(std::string(s.GetKs(), 2), std::string(2, static_cast<char>(TvoStaBa)));
        EXPECT_EQ(std::string(s.GetKx(), 4), std::string(4, static_cast<char>(TvoStaUn)));
        // Every crossed range is marked on both rays: row 1 ([2, 1]) and column 3.
        EXPECT_EQ(Of(s.GetRayCons1(), 2), std::vector<double>({0, 1}));
        EXPECT_EQ(Of(s.GetRayCons2(), 2), std::vector<double>({0, 1}));
        EXPECT_EQ(Of(s.GetRayVars1(), 4), std::vector<double>({0, 0, 0, 1}));
        EXPECT_EQ(Of(s.GetRayVars2(), 4), std::vector<double>({0, 0, 0, 1}));
    }
}

}  // namespace
}  // namespace tvo

// The SOS reformulation of MipTransform and its undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "transform/lptestproblem.h"
#include "transform/miptransform.h"

namespace tvo {
namespace {

// Builds small problems with SOS sets, runs Reformulate() on them and compares the appended rows,
// columns, bounds and branch weights with values worked out by hand or by enumeration. Each test
// fills a MipProblem through BuildMip() and then calls Make(). The transform changes the problem's
// own matrices, bounds, solution and pool in place, so the checks read the problem object
// afterwards. Log level and initial branch weights have to be set before Reformulate(). The random
// test judges the result with a brute-force oracle, and the undo tests check that the original
// sizes and values come back.
struct SosSet {
    int type;
    std::vector<int> members;
    std::vector<double> weights;
};

// Appends rather than assigns, so one string gathers all messages of a problem. The handle must be
// the std::wstring given at registration.
void CaptureText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// The set matrix, its types and the pool are handed to the transform by address, and they are
// declared before it so that they are destroyed after it. Keep that order when adding members.
class MipProblem : public LpTestProblem {
public:
    MipProblem() {
        tools.SetConsole(false);
        // The registered handle is the address of logText, so an instance must stay where it was
        // constructed.
        tools.SetCallbackW(&CaptureText, &logText);
    }

    // Columns without rows, with types; then the sets.
    void BuildMip(const std::vector<LpItem>& rowItems, const std::vector<LpItem>& colItems,
                  const std::vector<TvoVarType>& types, const Dense& a, const std::vector<SosSet>& sets) {
        Build(rowItems, colItems, a);
        for (int j = 0; j < n; ++j) vars.GetTypesRW()[j] = static_cast<char>(types[j]);
        // The set matrix has one row per set and one column per problem column. The columns must
        // exist before a row can refer to them, and their number must equal n, or Reformulate()
        // throws TvoRetPosBug.
        sos.ApiAppendEmptyVars(n);
        for (const SosSet& s : sets) {
            // Weights are stored as the coefficients of the set's row: members {0, 1, 2} with
            // weights {3, 7, 9} give (3, 7, 9, 0) when n is 4. sosTypes runs parallel to these
            // rows.
            sos.ApiAppendCon(static_cast<int>(s.members.size()), s.members.data(), s.weights.data());
            sosTypes.push_back(s.type);
        }
        numSos = static_cast<int>(sets.size());
    }

    MipTransform& Make() {
        // Without sets the matrix argument is null, while the type vector is passed either way. A
        // second call destroys the earlier transform, so references returned before it dangle.
        transform.reset(new MipTransform(tools, m, n, intParams, dbParams, objConst, cons, vars, cols, rows,
                                         numSos, &sosTypes, numSos > 0 ? &sos : nullptr, &sol, &pool_,
                                         &intInfo, &dbInfo, nullptr));
        return *transform;
    }

    // Returns a reference into the current parameter values, so a test sets the level by assigning
    // to the call. The tests do this before Make().
    int& MipLogLevel() { return intParams.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur); }

    Matrix sos{tools, MemStatMatrix};
    TvoVector<int> sosTypes{MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatOther)};
    int numSos = 0;
    SolutionPool pool_{&tools};
    std::unique_ptr<MipTransform> transform;
    std::wstring logText;
};

const LpItem kBin{TvoBndRa, 0.0, 1.0, 0.0};
// The key TvoBndFx matters, not just the equal bounds: such a member stands in the set row itself,
// while a TvoBndRa member with bounds [0, 0] still gets an indicator column.
const LpItem kFixedZero{TvoBndFx, 0.0, 0.0, 0.0};
// Bounds of this size count as infinite: a member whose upper bound is kInf is linked with the
// big-M value 1e6 instead of its bound.
constexpr double kInf = 1e30;

// Rows from first on of the dense matrix.
Dense RowsFrom(const Dense& a, int first) {
    // first must not exceed the number of rows; if equal, the result is empty.
    return Dense(a.begin() + first, a.end());
}

// rows holds the transpose of cols, which is why both must report column order. A row appended to
// one copy has to appear as a column of the other.
void ExpectConsistent(MipProblem& p, MipTransform& t) {
    EXPECT_TRUE(p.cols.IsColOrder());
    EXPECT_TRUE(p.rows.IsColOrder());
    EXPECT_EQ(p.cols.GetCons(), t.GetNumCons());
    EXPECT_EQ(p.cols.GetVars(), t.GetNumVars());
    EXPECT_EQ(DenseOf(p.rows), Transposed(DenseOf(p.cols)));
}

TEST(MipTransformTest, BinarySetsBecomePackingRowsAndKeepTheirColumns) {
    MipProblem p;
    p.BuildMip({{TvoBndUp, -kInf, 4.0, 0.0}}, {kBin, kFixedZero, kBin, kBin},
               {TvoVarTypeBin, TvoVarTypeCont, TvoVarTypeBin, TvoVarTypeBin}, {{1.0, 1.0, 1.0, 1.0}},
               {{1, {0, 1, 2}, {3.0, 7.0, 9.0}}, {1, {2, 3}, {0.5, 2.0}}});
    MipTransform& t = p.Make();
    // Starting at -1 shows that all three outputs are written, since two of them are expected to
    // be 0.
    int r = -1, c = -1;
    long long nz = -1;
    t.RequireSosSets(r, c, nz);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(c, 0);
    // The count stays 0 although the two set rows hold 3 + 2 entries, so entries placed in
    // existing columns are not part of it.
    EXPECT_EQ(nz, 0);
    t.Reformulate();
    ASSERT_EQ(t.GetNumCons(), 3);
    ASSERT_EQ(t.GetNumVars(), 4);
    // Each member enters with coefficient 1 whatever its weight, and the row bound of 1 lets at
    // most one binary be set. Column 1, fixed at zero, cannot use up that bound, so it needs no
    // indicator.
    EXPECT_EQ(RowsFrom(DenseOf(p.cols), 1), (Dense{{1, 1, 1, 0}, {0, 0, 1, 1}}));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(p.cons.GetKeys()[i], TvoBndUp);
        EXPECT_EQ(p.cons.GetUps()[i], 1.0);
        EXPECT_EQ(p.cons.GetLos()[i], -1e30);
    }
    ExpectConsistent(p, t);
    EXPECT_EQ(p.sol.GetNumCons(), 3);
}

TEST(MipTransformTest, WithoutSetsNothingChangesAndTheUndoRestoresBranchWeights) {
    MipProblem p;
    p.BuildMip({{TvoBndUp, -kInf, 4.0, 0.0}}, {kBin, {TvoBndRa, 0, 4, 0}}, {TvoVarTypeBin, TvoVarTypeCont},
               {{1.0, 2.0}}, {});
    // A high log level makes the empty log below meaningful: silence then comes from having no
    // sets, not from the level.
    p.MipLogLevel() = 10;
    p.vars.GetBranchWeightsRW()[1] = 4.5;
    MipTransform& t = p.Make();
    t.Reformulate();
    EXPECT_EQ(t.GetNumCons(), 1);
    EXPECT_EQ(t.GetNumVars(), 2);
    EXPECT_EQ(p.cons.n_, 1);
    EXPECT_TRUE(p.logText.empty());
    // Both weights are overwritten after Reformulate(), so the undo can only bring them back from
    // a copy taken earlier. The row weight was never set by the test and must return to 1.0.
    p.vars.GetBranchWeightsRW()[1] = 9.0;
    p.cons.GetBranchWeightsRW()[0] = 2.0;
    t.UndoReformulate();
    EXPECT_EQ(p.vars.GetBranchWeights()[1], 4.5);
    EXPECT_EQ(p.cons.GetBranchWeights()[0], 1.0);
    EXPECT_EQ(DenseOf(p.cols), (Dense{{1.0, 2.0}}));
}

// One continuous member x (column 0) beside a binary b (column 1) in one type-1 set.
struct LinkCase {
    LpItem x;
    Dense linkRows;  // over x, b, z
};

TEST(MipTransformTest, LinkRowsUseTheMemberBoundOrBigM) {
    // A side gets a link row only if x can be nonzero in that direction. For [-3, 5] these are x -
    // 5z <= 0 and -x - 3z <= 0. An infinite side uses 1e6, while the finite 50000 is used as it
    // is. With bounds [2, infinity) only the upper side is linked, and z = 0 would contradict x >=
    // 2, so z must be 1.
    const std::vector<LinkCase> cases = {
        {{TvoBndRa, 0.0, 4.0, 0}, {{1, 0, -4}}},
        {{TvoBndRa, -3.0, 5.0, 0}, {{1, 0, -5}, {-1, 0, -3}}},
        {{TvoBndRa, 0.0, 50000.0, 0}, {{1, 0, -50000}}},
        {{TvoBndLo, 0.0, kInf, 0}, {{1, 0, -1e6}}},
        {{TvoBndFr, -kInf, kInf, 0}, {{1, 0, -1e6}, {-1, 0, -1e6}}},
        {{TvoBndUp, -kInf, -2.0, 0}, {{-1, 0, -1e6}}},
        {{TvoBndLo, 2.0, kInf, 0}, {{1, 0, -1e6}}},
        {{TvoBndFx, 3.0, 3.0, 0}, {{1, 0, -3}}},
        {{TvoBndRa, 0.0, 0.0, 0}, {}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        MipProblem p;
        p.BuildMip({}, {cases[k].x, kBin}, {TvoVarTypeCont, TvoVarTypeBin}, {}, {{1, {0, 1}, {1.0, 2.0}}});
        MipTransform& t = p.Make();
        int r = 0, c = 0;
        long long nz = 0;
        t.RequireSosSets(r, c, nz);
        t.Reformulate();
        const int links = static_cast<int>(cases[k].linkRows.size());
        EXPECT_EQ(r, 1 + links);
        // One indicator is created even in the last case, where bounds [0, 0] leave nothing to
        // link.
        EXPECT_EQ(c, 1);
        ASSERT_EQ(t.GetNumCons(), r);
        ASSERT_EQ(t.GetNumVars(), 2 + c);
        const Dense a = DenseOf(p.cols);
        // The continuous x is absent from the set row and is represented by z in column 2, while
        // the binary b stands for itself.
        EXPECT_EQ(a[0], (std::vector<double>{0, 1, 1}));
        EXPECT_EQ(RowsFrom(a, 1), cases[k].linkRows);
        for (int i = 1; i < r; ++i) {
            EXPECT_EQ(p.cons.GetKeys()[i], TvoBndUp);
            EXPECT_EQ(p.cons.GetUps()[i], 0.0);
        }
        EXPECT_EQ(p.vars.GetTypes()[2], TvoVarTypeBin);
        EXPECT_EQ(p.vars.GetKeys()[2], TvoBndRa);
        EXPECT_EQ(p.vars.GetLos()[2], 0.0);
        EXPECT_EQ(p.vars.GetUps()[2], 1.0);
        ExpectConsistent(p, t);
    }
}

TEST(MipTransformTest, SetRowsComeFirstThenTheLinkRows) {
    MipProblem p;
    const LpItem x{TvoBndRa, -1.0, 2.0, 0};
    p.BuildMip({{TvoBndUp, -kInf, 9.0, 0}, {TvoBndUp, -kInf, 9.0, 0}}, {x, x, x},
               {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeCont}, {{1, 1, 1}, {1, 0, 1}},
               {{1, {0, 1}, {1, 2}}, {1, {2}, {1}}});
    p.MipLogLevel() = 4;
    MipTransform& t = p.Make();
    t.Reformulate();
    const Dense a = DenseOf(p.cols);
    // Two given rows, two set rows and two link rows for each of the three members, whose range
    // [-1, 2] reaches both sides of zero. The set with the single member 2 still gets its row and
    // indicator.
    ASSERT_EQ(t.GetNumCons(), 2 + 2 + 6);
    EXPECT_EQ(a[2], (std::vector<double>{0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(a[3], (std::vector<double>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(a[4], (std::vector<double>{1, 0, 0, -2, 0, 0}));
    EXPECT_EQ(a[5], (std::vector<double>{-1, 0, 0, -1, 0, 0}));
    // Last link row: the lower side of column 2 with its indicator in column 5, so -x - z <= 0, or
    // x >= -z.
    EXPECT_EQ(a[9], (std::vector<double>{0, 0, -1, 0, 0, -1}));
    EXPECT_NE(p.logText.find(L"MIP reformulator added 8 constraints and 3 variables due to 2 SOS sets"),
              std::wstring::npos)
        << p.logText;
}

TEST(MipTransformTest, SharedMemberGetsOneIndicatorAndAveragedBranchWeights) {
    // The two levels lie on either side of the threshold: the summary is expected at 4 and must be
    // absent at 3.
    for (int logLevel : {3, 4}) {
        MipProblem p;
        p.BuildMip({}, {{TvoBndRa, -3.0, 5.0, 0}, kBin, {TvoBndRa, 0.0, 1.0, 0}},
                   {TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeCont}, {},
                   {{1, {0, 1}, {2.0, 4.0}}, {1, {0, 1, 2}, {0.5, 8.0, 3.0}}, {1, {0, 1}, {5.0, 10.0}}});
        p.vars.GetBranchWeightsRW()[1] = 3.0;
        p.MipLogLevel() = logLevel;
        MipTransform& t = p.Make();
        t.Reformulate();
        // Column 0 occurs in three sets but gets a single indicator. Column 2 gets one despite its
        // range [0, 1], because its type is continuous.
        ASSERT_EQ(t.GetNumVars(), 5);  // indicators of columns 0 and 2
        ASSERT_EQ(t.GetNumCons(), 3 + 3);
        const Dense a = DenseOf(p.cols);
        EXPECT_EQ(RowsFrom(a, 3), (Dense{{1, 0, 0, -5, 0}, {-1, 0, 0, -3, 0}, {0, 0, 1, 0, -1}}));
        // Per occurrence W / max(w, 1) with W = max(1, largest weight of the set).
        const double indicator = (4.0 / 2.0 + 8.0 / 1.0 + 10.0 / 5.0) / 3.0;
        const double binary = (4.0 / 4.0 + 8.0 / 8.0 + 10.0 / 10.0) / 3.0;
        // The largest weights are 4, 8 and 10, so column 0 with 2, 0.5 and 5 yields 2, 8 and 2.
        // Their average 4 gives 0.25 + 0.75 * 4 = 3.25. The weight 0.5 is raised to 1 before
        // dividing.
        EXPECT_DOUBLE_EQ(p.vars.GetBranchWeights()[3], 0.25 + 0.75 * indicator);
        // A binary has no separate indicator, so its own weight 3 is averaged with the set value
        // 1, giving 2. This changes a given column, which the undo has to reverse.
        EXPECT_DOUBLE_EQ(p.vars.GetBranchWeights()[1], (3.0 + binary) * 0.5);
        EXPECT_DOUBLE_EQ(p.vars.GetBranchWeights()[4], 0.25 + 0.75 * (8.0 / 3.0));
        EXPECT_EQ(p.vars.GetBranchWeights()[0], 1.0);
        const bool logged =
            p.logText.find(L"MIP reformulator added 6 constraints and 2 variables due to 3 SOS sets") !=
            std::wstring::npos;
        EXPECT_EQ(logged, logLevel >= 4) << p.logText;
        t.UndoReformulate();
        EXPECT_EQ(p.vars.GetBranchWeights()[1], 3.0);
        EXPECT_EQ(p.vars.GetBranchWeights()[0], 1.0);
    }
}

TEST(MipTransformTest, TypeTwoSetsGetSegmentBinaries) {
    MipProblem p;
    const LpItem x{TvoBndRa, 0.0, 3.0, 0};
    // Members in storage order 0, 1, 2 with weights 3, 1, 2: weight order 1, 2, 0.
    p.BuildMip({}, {x, x, x}, {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeCont}, {},
               {{2, {0, 1, 2}, {3, 1, 2}}});
    MipTransform& t = p.Make();
    int r = 0, c = 0;
    long long nz = 0;
    t.RequireSosSets(r, c, nz);
    t.Reformulate();
    // One set row, three link rows and four adjacency rows. The columns are three indicators and
    // two segments, one for each pair of neighbours in weight order.
    EXPECT_EQ(r, 1 + 3 + 4);
    EXPECT_EQ(c, 3 + 2);
    ASSERT_EQ(t.GetNumCons(), r);
    ASSERT_EQ(t.GetNumVars(), 3 + c);
    EXPECT_EQ(p.cons.GetUps()[0], 2.0);
    EXPECT_EQ(p.cons.GetUps()[4], 1.0);
    const Dense a = DenseOf(p.cols);
    // At most one segment may be chosen, and an indicator needs a segment touching its member.
    // Column 6 joins members 1 and 2, column 7 joins 2 and 0. Members 1 and 0 together would need
    // both segments, which the first of these rows forbids.
    EXPECT_EQ(RowsFrom(a, 4), (Dense{{0, 0, 0, 0, 0, 0, 1, 1},
                                     {0, 0, 0, 0, 1, 0, -1, 0},
                                     {0, 0, 0, 0, 0, 1, -1, -1},
                                     {0, 0, 0, 1, 0, 0, 0, -1}}));
    EXPECT_EQ(p.vars.GetBranchWeights()[6], 1.0);
    EXPECT_EQ(p.vars.GetTypes()[7], TvoVarTypeBin);
    ExpectConsistent(p, t);
}

// Whether x meets the sets: at most one nonzero per type-1 set, at most two per type-2 set, and
// two only when adjacent in weight order (ties in storage order).
bool MeetsSets(const std::vector<int>& x, const std::vector<SosSet>& sets) {
    for (const SosSet& s : sets) {
        std::vector<int> order(s.members.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return s.weights[a] < s.weights[b]; });
        // Holds positions in weight order, not column numbers, in ascending order. With weights
        // {3, 1, 2} the order is 1, 2, 0, so x = (1, 1, 0) gives positions 0 and 2, which are not
        // adjacent, and a type-2 set rejects it.
        std::vector<int> nonzero;
        for (std::size_t p = 0; p < order.size(); ++p)
            if (x[s.members[order[p]]] != 0) nonzero.push_back(static_cast<int>(p));
        if (s.type == 1 && nonzero.size() > 1) return false;
        if (s.type == 2 && (nonzero.size() > 2 || (nonzero.size() == 2 && nonzero[1] != nonzero[0] + 1)))
            return false;
    }
    return true;
}

// Whether binaries exist for the appended columns such that every row holds at x.
bool HasBinaries(const std::vector<int>& x, const Dense& a, const RowColData& cons, int n, int added) {
    std::vector<double> v(x.begin(), x.end());
    v.resize(static_cast<std::size_t>(n + added), 0.0);
    for (long long mask = 0; mask < (1LL << added); ++mask) {
        for (int k = 0; k < added; ++k) v[n + k] = static_cast<double>((mask >> k) & 1);
        bool ok = true;
        for (std::size_t i = 0; i < a.size() && ok; ++i) {
            double act = 0.0;
            for (std::size_t j = 0; j < v.size(); ++j) act += a[i][j] * v[j];
            // The slack absorbs rounding only; the enumerated points are integers.
            ok = act <= cons.GetUps()[i] + 1e-9;
        }
        if (ok) return true;
    }
    return false;
}

TEST(MipTransformTest, ReformulationAdmitsExactlyThePointsTheSetsAllow) {
    // The fixed seed makes runs repeatable with one standard library, but distributions and
    // shuffle may draw differently in another. The checks therefore must not rely on what a
    // certain trial contains.
    std::mt19937 rng(4511);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const int n = 5;
        std::vector<LpItem> items;
        std::vector<TvoVarType> types;
        std::vector<int> lo(n), up(n);
        for (int j = 0; j < n; ++j) {
            lo[j] = pick(-3, 1);
            // A range spans at most three values, which limits the enumeration to 3^5 = 243 points
            // per trial.
            up[j] = std::min(3, lo[j] + pick(0, 2));
            switch (pick(0, 5)) {
                case 0:
                    items.push_back(kBin), types.push_back(TvoVarTypeBin), lo[j] = 0, up[j] = 1;
                    break;
                case 1:
                    items.push_back(kFixedZero), types.push_back(TvoVarTypeInt), lo[j] = up[j] = 0;
                    break;
                case 2:  // enumerated within [lo, up] but unbounded above
                    items.push_back({TvoBndLo, double(lo[j]), kInf, 0}), types.push_back(TvoVarTypeInt);
                    break;
                case 3:
                    items.push_back({TvoBndUp, -kInf, double(up[j]), 0}), types.push_back(TvoVarTypeInt);
                    break;
                case 4:
                    items.push_back({TvoBndFr, -kInf, kInf, 0}), types.push_back(TvoVarTypeCont);
                    break;
                default:
                    items.push_back({TvoBndRa, double(lo[j]), double(up[j]), 0}),
                        types.push_back(TvoVarTypeInt);
            }
        }
        std::vector<SosSet> sets;
        const int numSets = pick(1, 2);
        for (int s = 0; s < numSets; ++s) {
            std::vector<int> all(n);
            std::iota(all.begin(), all.end(), 0);
            std::shuffle(all.begin(), all.end(), rng);
            SosSet set{pick(1, 2), {}, {}};
            set.members.assign(all.begin(), all.begin() + pick(2, 5));
            // Five members draw from four weights, so such a set has at least one tie and
            // exercises the storage-order rule.
            for (std::size_t k = 0; k < set.members.size(); ++k) set.weights.push_back(double(pick(1, 4)));
            sets.push_back(set);
        }
        MipProblem p;
        p.BuildMip({}, items, types, {}, sets);
        MipTransform& t = p.Make();
        t.Reformulate();
        const Dense a = DenseOf(p.cols);
        const int added = t.GetNumVars() - n;
        // Two sets of five members need at most 5 shared indicators and 4 + 4 segments, 13 in all.
        // The limit keeps the search at no more than 16384 assignments per point.
        ASSERT_LE(added, 14);
        std::vector<int> x(lo);
        int checked = 0;
        while (true) {
            // Equality checks both directions: no allowed point may be cut off, and no forbidden
            // point may find fitting binaries.
            ASSERT_EQ(HasBinaries(x, a, p.cons, n, added), MeetsSets(x, sets));
            ++checked;
            // Advances x like an odometer: columns at their upper value fall back to lo and carry
            // to the next. With ranges [0, 1] and [2, 3], (1, 2) becomes (0, 3). A carry past the
            // last column ends the loop.
            int j = 0;
            while (j < n && x[j] == up[j]) x[j] = lo[j], ++j;
            if (j == n) break;
            ++x[j];
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(MipTransformTest, UndoCutsProblemSolutionAndPoolBack) {
    MipProblem p;
    // x0 in [-3, 5] needs two link rows, x1 in [0, 4] one: 2 set rows + 3 link rows, 2 indicators.
    const Dense given = {{1, 2, 0, 1}, {0, 1, 1, 0}, {3, 0, 0, 1}};
    p.BuildMip({{TvoBndUp, -kInf, 9, 0}, {TvoBndLo, 1, kInf, 0}, {TvoBndRa, 0, 5, 0}},
               {{TvoBndRa, -3, 5, 1}, {TvoBndRa, 0, 4, 2}, kBin, kBin},
               {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeBin}, given,
               {{1, {0, 1}, {1, 2}}, {2, {1, 2}, {1, 2}}});
    p.vars.GetBranchWeightsRW()[2] = 7.0;
    p.cons.GetBranchWeightsRW()[1] = 2.5;
    p.pool_.SetMaxSol(5);
    // The solutions are stored before Reformulate(), so the pool entries must grow along with the
    // problem.
    for (int k = 0; k < 2; ++k) {
        p.sol.ModifyXx()[0] = k;
        p.pool_.Add(p.sol, p.cons, p.vars, 0.0, k, k, SolFoundNodeLp, false);
    }
    ASSERT_EQ(p.pool_.GetSize(), 2);
    MipTransform& t = p.Make();
    t.Reformulate();
    ASSERT_EQ(t.GetNumCons(), 8);
    // No segment columns appear: the type-2 set has only two members, which are always adjacent,
    // so its row alone is enough.
    ASSERT_EQ(t.GetNumVars(), 6);
    // A fatal assertion in here leaves only the lambda, not the test. The values differ by index,
    // array and solution, so a shifted or mixed-up entry would show after the cut.
    auto fill = [](Sol<double>& s, double base) {
        ASSERT_EQ(s.GetNumCons(), 8);
        ASSERT_EQ(s.GetNumVars(), 6);
        for (int i = 0; i < 8; ++i) {
            s.ModifyXs()[i] = base + i;
            s.ModifyY()[i] = base - i;
            s.ModifyKs()[i] = static_cast<char>(i % 3);
        }
        for (int j = 0; j < 6; ++j) {
            s.ModifyXx()[j] = base + 10 * j;
            s.ModifyRc()[j] = base - 10 * j;
            s.ModifyKx()[j] = static_cast<char>(j % 4);
        }
    };
    fill(p.sol, 100.0);
    for (int k = 0; k < 2; ++k) fill(p.pool_.GetSolution(k), 200.0 + k);
    t.UndoReformulate();
    t.UndoReformulate();  // a repeated undo changes nothing
    auto check = [](const Sol<double>& s, double base) {
        ASSERT_EQ(s.GetNumCons(), 3);
        ASSERT_EQ(s.GetNumVars(), 4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.GetXs()[i], base + i);
            EXPECT_EQ(s.GetY()[i], base - i);
            EXPECT_EQ(s.GetKs()[i], i % 3);
        }
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(s.GetXx()[j], base + 10 * j);
            EXPECT_EQ(s.GetRc()[j], base - 10 * j);
            EXPECT_EQ(s.GetKx()[j], j % 4);
        }
    };
    // Only the leading 3 rows and 4 columns may survive, with the values written at the larger
    // size, not those from before Reformulate().
    check(p.sol, 100.0);
    for (int k = 0; k < 2; ++k) check(p.pool_.GetSolution(k), 200.0 + k);
    EXPECT_EQ(t.GetNumCons(), 3);
    EXPECT_EQ(t.GetNumVars(), 4);
    EXPECT_EQ(p.cons.n_, 3);
    EXPECT_EQ(p.vars.n_, 4);
    EXPECT_EQ(DenseOf(p.cols), given);
    ExpectConsistent(p, t);
    EXPECT_EQ(p.vars.GetBranchWeights()[2], 7.0);
    EXPECT_EQ(p.vars.GetBranchWeights()[1], 1.0);
    EXPECT_EQ(p.cons.GetBranchWeights()[1], 2.5);
}

TEST(MipTransformTest, InconsistentSetMatrixIsAnInternalErrorBeforeAnyChange) {
    MipProblem p;
    p.BuildMip({}, {{TvoBndRa, 0, 4, 0}, kBin}, {TvoVarTypeCont, TvoVarTypeBin}, {}, {{1, {0, 1}, {1, 2}}});
    p.sos.ApiAppendEmptyVars(1);  // one column more than the problem
    MipTransform& t = p.Make();
    try {
        t.Reformulate();
        // FAIL() returns from the test instead of throwing, so the handler below does not swallow
        // it.
        FAIL() << "no exception";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    // The sizes must still be those given, so the column check has to come before anything is
    // appended.
    EXPECT_EQ(t.GetNumCons(), 0);
    EXPECT_EQ(p.vars.n_, 2);
    EXPECT_EQ(p.cols.GetVars(), 2);
}

}  // namespace
}  // namespace tvo

// The screening of rows for the logic extraction: which of the four rule lists a row enters, by
// the types, keys and bounds of its terms, against the rules' own definitions; and the count of a
// row's unit binary terms that passes over rows before their full reading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "logic_testutil.h"
#include "mip/logicrows.h"

namespace tvo {
namespace {

struct Term {
    TvoVarType type;
    TvoBoundKey key;
    double lo, up, coef;
};

Term Bin01(double coef = 1.0) {
    return {TvoVarTypeBin, TvoBndRa, 0.0, 1.0, coef};
}

// Expected lists of a row, one bit per rule.
// Adds a row of key rowKey and bounds [lo, up] over fresh variables of the given terms; returns
// the row's index.
int AddTermRow(RowProblem& p, const std::vector<Term>& termList, TvoBoundKey rowKey, double lo, double up) {
    std::vector<std::pair<int, double>> terms;
    for (const Term& t : termList) terms.emplace_back(p.AddVar(t.type, t.key, t.lo, t.up), t.coef);
    return p.AddRow(rowKey, lo, up, terms);
}

constexpr unsigned kV = 1u << ScreenedRows::kVarBound;
constexpr unsigned kF = 1u << ScreenedRows::kForcing;
constexpr unsigned kD = 1u << ScreenedRows::kDominant;
constexpr unsigned kC = 1u << ScreenedRows::kClique;

Term Int(double lo, double up) {
    return {TvoVarTypeInt, TvoBndRa, lo, up, 1.0};
}
Term Cont(TvoBoundKey key, double lo, double up) {
    return {TvoVarTypeCont, key, lo, up, 2.0};
}

struct ScreenCase {
    const char* name;
    std::vector<Term> terms;
    TvoBoundKey rowKey;
    unsigned lists;
};

// Variable bounds: exactly two free terms, not both continuous. Forcing: two or more free terms,
// none whose value can cross 0, one of them binary. Dominant: two or more free terms, all binary.
// Cliques: two or more unfixed binaries, whatever their coefficients.
const ScreenCase kCases[] = {
    {"IntegerAndContinuous", {Int(0, 5), Cont(TvoBndRa, 0, 1)}, TvoBndUp, kV},
    {"TwoContinuous", {Cont(TvoBndRa, 0, 5), Cont(TvoBndRa, 0, 1)}, TvoBndUp, 0},
    {"SemiContinuousIsNotDiscrete",
     {{TvoVarTypeSemiCont, TvoBndRa, 0, 5, 1}, Cont(TvoBndRa, 0, 1)},
     TvoBndUp,
     0},
    {"SemiIntegerIsDiscrete", {{TvoVarTypeSemiInt, TvoBndRa, 0, 5, 1}, Cont(TvoBndRa, 0, 1)}, TvoBndUp, kV},
    {"TwoBinaries", {Bin01(), Bin01()}, TvoBndUp, kV | kF | kD | kC},
    {"ThreeBinaries", {Bin01(), Bin01(), Bin01(-1.0)}, TvoBndLo, kF | kD | kC},
    {"BinaryAndIntegerFromZero", {Bin01(), Int(0, 5)}, TvoBndUp, kV | kF},
    // Bounds [1, 5] put no bound at 0: the value counts as one that may cross it.
    {"BinaryAndIntegerFromOne", {Bin01(), Int(1, 5)}, TvoBndUp, kV},
    {"BinaryAndContinuousUpToZero", {Bin01(), Cont(TvoBndRa, -1, 0)}, TvoBndUp, kV | kF},
    {"BinaryAndContinuousBelowZero", {Bin01(), Cont(TvoBndUp, 0, 0)}, TvoBndUp, kV | kF},
    {"BinaryAndContinuousAboveZero", {Bin01(), Cont(TvoBndLo, 0, 0)}, TvoBndUp, kV | kF},
    {"BinaryAndFreeContinuous", {Bin01(), Cont(TvoBndFr, 0, 0)}, TvoBndUp, kV},
    {"BinaryAndContinuousAboveOne", {Bin01(), Cont(TvoBndLo, 1, 0)}, TvoBndUp, kV},
    // An upper-bounded term's stored lower value is not a bound: 0 there must not count.
    {"BinaryAndContinuousBelowThree", {Bin01(), Cont(TvoBndUp, 0, 3)}, TvoBndUp, kV},
    {"FixedBinaryIsNotFree", {Bin01(), {TvoVarTypeBin, TvoBndFx, 1, 1, 1}}, TvoBndUp, 0},
    {"NegligibleBinaryStillCountsForCliques", {Bin01(), Bin01(1e-12)}, TvoBndUp, kC},
    {"FreeRowIsSkipped", {Bin01(), Bin01()}, TvoBndFr, 0},
};

TEST(LogicRowsScreen, ListsFollowTheTermsOfEachRow) {
    LogicContext ctx(32, 64);
    RowProblem p(ctx.tools);
    std::vector<int> rowOf;
    for (const ScreenCase& c : kCases) rowOf.push_back(AddTermRow(p, c.terms, c.rowKey, 0.0, 1.0));
    p.Finish();
    ScreenedRows screened(MemStl<int>(&ctx.tools.GetMem()->GetMemAlloc(), kLogicStat));
    const LogicRows rows(p.NumCons() + p.NumVars(), p.NumCons(), p.NumVars(), p.cons, p.vars, p.rows);
    rows.Screen(1e-9, screened);
    ASSERT_EQ(screened.numCons, p.NumCons());
    // The lists read as the extraction reads them.
    const LogicRows read(p.NumCons() + p.NumVars(), p.NumCons(), p.NumVars(), p.cons, p.vars, p.rows,
                         &screened);

    auto listed = [&](ScreenedRows::Rule rule, int row) {
        const RuleRows list = read.Rows(rule);
        for (int k = 0; k < list.count; ++k)
            if (list[k] == row) return true;
        return false;
    };
    for (std::size_t c = 0; c < rowOf.size(); ++c) {
        SCOPED_TRACE(kCases[c].name);
        const int row = rowOf[c];
        for (int r = 0; r < ScreenedRows::kNumRules; ++r)
            EXPECT_EQ(listed(static_cast<ScreenedRows::Rule>(r), row), (kCases[c].lists & (1u << r)) != 0)
                << "list " << r;
    }
    // Each list holds its rows once, in row order.
    for (int r = 0; r < ScreenedRows::kNumRules; ++r) {
        const RuleRows list = read.Rows(static_cast<ScreenedRows::Rule>(r));
        for (int k = 1; k < list.count; ++k) EXPECT_LT(list[k - 1], list[k]) << "list " << r;
    }
}

struct UnitCase {
    const char* name;
    std::vector<Term> terms;
    bool read;    // ReadUnitRow's answer (false: the row is abandoned)
    int members;  // unit binary terms of the whole row after the scaling
    bool mayTwo;  // the screening's answer: not told to have fewer than two
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The row (<= 1) is scaled by its first free binary entry above the tolerance.
const UnitCase kUnitCases[] = {
    {"TwoUnits", {Bin01(), Bin01(-1.0)}, true, 2, true},
    {"ScaledByTheFirstBinary", {Bin01(2.0), Bin01(-2.0), Bin01(2.0), Bin01(4.0)}, true, 3, true},
    {"FixedBinaryGivesNoScale", {{TvoVarTypeBin, TvoBndFx, 1, 1, 5}, Bin01(3.0), Bin01(3.0)}, true, 2, true},
    {"NegligibleBinaryGivesNoScale", {Bin01(1e-12), Bin01(4.0), Bin01(4.0)}, true, 2, true},
    {"NonUnitWeights", {Bin01(1.0), Bin01(2.0), Bin01(3.0)}, true, 1, false},
    {"IntegerIsNoMember", {Int(0, 1), Bin01(), Int(0, 5)}, true, 1, false},
    {"NaNWeightIsMoved", {Bin01(), Bin01(kNaN), Bin01()}, true, 2, true},
    {"NaNWeightsAreNoMembers", {Bin01(), Bin01(kNaN), Bin01(kNaN)}, true, 1, false},
    // A term without the bound the upper side needs abandons the row before its last members.
    {"AbandonedBeforeLaterMembers", {Bin01(), Cont(TvoBndFr, 0, 0), Bin01(), Bin01()}, false, 3, true},
    {"OnlyFixedTerms",
     {{TvoVarTypeBin, TvoBndFx, 0, 0, 1}, {TvoVarTypeBin, TvoBndFx, 1, 1, 1}},
     true,
     0,
     false},
    // A binary entry before the scale's one leaves the screening untold, as does a reading that
    // breaks off once every list is decided.
    {"NegligibleBinaryBeforeOneMember", {Bin01(1e-12), Bin01(4.0), Bin01(3.0)}, true, 1, true},
    {"ReadingBrokenOffBeforeOneMember",
     {Bin01(1.0), Cont(TvoBndFr, 0, 0), Bin01(2.0), Bin01(3.0)},
     false,
     1,
     true},
};

TEST(LogicRowsUnitRow, CountOfMembersAnswersAsTheFullReading) {
    LogicContext ctx(32, 64);
    RowProblem p(ctx.tools);
    std::vector<int> rowOf;
    for (const UnitCase& c : kUnitCases) rowOf.push_back(AddTermRow(p, c.terms, TvoBndUp, 0.0, 1.0));
    p.Finish();
    const LogicRows rows(p.NumCons() + p.NumVars(), p.NumCons(), p.NumVars(), p.cons, p.vars, p.rows);
    const double tol = 1e-9;
    TvoVector<int> members(MemStl<int>(&ctx.tools.GetMem()->GetMemAlloc(), kLogicStat));
    TvoVector<int> dirs(MemStl<int>(&ctx.tools.GetMem()->GetMemAlloc(), kLogicStat));
    for (std::size_t c = 0; c < rowOf.size(); ++c) {
        SCOPED_TRACE(kUnitCases[c].name);
        const int row = rowOf[c];
        members.clear();
        dirs.clear();
        UnitRow unit;
        EXPECT_EQ(rows.ReadUnitRow(row, tol, unit, members, dirs), kUnitCases[c].read);
        if (kUnitCases[c].read) {
            EXPECT_EQ(static_cast<int>(members.size()), kUnitCases[c].members);
        }
        for (int need = 1; need <= 4; ++need)
            EXPECT_EQ(rows.HasUnitBinaries(row, tol, need), kUnitCases[c].members >= need) << "need " << need;
    }
    ScreenedRows screened(MemStl<int>(&ctx.tools.GetMem()->GetMemAlloc(), kLogicStat));
    rows.Screen(tol, screened);
    const LogicRows read(p.NumCons() + p.NumVars(), p.NumCons(), p.NumVars(), p.cons, p.vars, p.rows,
                         &screened);
    for (std::size_t c = 0; c < rowOf.size(); ++c) {
        SCOPED_TRACE(kUnitCases[c].name);
        EXPECT_EQ(read.MayHaveTwoUnits(rowOf[c]), kUnitCases[c].mayTwo);
        // What the screening told, or the count where it could not, answers as the full reading.
        EXPECT_EQ(read.HasTwoUnitBinaries(rowOf[c], tol), kUnitCases[c].members >= 2);
        EXPECT_TRUE(rows.MayHaveTwoUnits(rowOf[c])) << "without screened rows every row may";
    }
}

struct ForcingCase {
    const char* name;
    TvoBoundKey rowKey;
    std::vector<Term> terms;
    bool mayPivot;  // a usable side has exactly one free term of its sign, or the reading broke off
};

// A term's sign for the forcing rule is its coefficient's, flipped for a variable kept at or
// below 0.
const ForcingCase kForcingCases[] = {
    {"LowerSideWithOnePositive", TvoBndLo, {Bin01(1.0), Bin01(-1.0), Bin01(-1.0)}, true},
    {"LowerSideWithTwoPositives", TvoBndLo, {Bin01(1.0), Bin01(1.0), Bin01(-1.0)}, false},
    {"EqualityWithOneNegative", TvoBndFx, {Bin01(1.0), Bin01(1.0), Bin01(-1.0)}, true},
    {"BelowZeroTermIsFlippedToNegative", TvoBndUp, {Bin01(1.0), {TvoVarTypeCont, TvoBndUp, 0, 0, 2.0}}, true},
    {"BelowZeroTermIsFlippedToPositive",
     TvoBndUp,
     {Bin01(1.0), Bin01(1.0), {TvoVarTypeCont, TvoBndUp, 0, 0, -2.0}},
     false},
    {"NaNCountsAsNegative", TvoBndUp, {Bin01(kNaN), Bin01(1.0), Bin01(1.0)}, true},
    {"UpperSideWithoutNegatives", TvoBndUp, {Bin01(1.0), Bin01(1.0)}, false},
    {"FixedAndNegligibleTermsDoNotCount",
     TvoBndUp,
     {Bin01(1.0), Bin01(1.0), {TvoVarTypeBin, TvoBndFx, 1, 1, -1}, Bin01(-1e-12)},
     false},
    {"ReadingBrokenOff", TvoBndUp, {Bin01(1.0), Cont(TvoBndFr, 0, 0), Bin01(1.0), Bin01(1.0)}, true},
};

TEST(LogicRowsScreen, ForcingPivotIsToldFromTheSignsOfTheFreeTerms) {
    LogicContext ctx(32, 64);
    RowProblem p(ctx.tools);
    std::vector<int> rowOf;
    for (const ForcingCase& c : kForcingCases) rowOf.push_back(AddTermRow(p, c.terms, c.rowKey, 0.0, 0.0));
    p.Finish();
    const LogicRows rows(p.NumCons() + p.NumVars(), p.NumCons(), p.NumVars(), p.cons, p.vars, p.rows);
    ScreenedRows screened(MemStl<int>(&ctx.tools.GetMem()->GetMemAlloc(), kLogicStat));
    rows.Screen(1e-9, screened);
    const LogicRows read(p.NumCons() + p.NumVars(), p.NumCons(), p.NumVars(), p.cons, p.vars, p.rows,
                         &screened);
    for (std::size_t c = 0; c < rowOf.size(); ++c) {
        SCOPED_TRACE(kForcingCases[c].name);
        EXPECT_EQ(read.MayHaveForcingPivot(rowOf[c]), kForcingCases[c].mayPivot);
        EXPECT_TRUE(rows.MayHaveForcingPivot(rowOf[c])) << "without screened rows every row may";
    }
}

}  // namespace
}  // namespace tvo

/*
 * Pins down the parameter tables slot by slot and the text they print. Two hand-written reference
 * tables repeat name, kind, default and bounds, so a change to a parameter has to be made there
 * too. A slot holds four values, picked by a selector, and a kind that is either a plain number or
 * the index of an enumeration group; that kind decides whether printing shows digits or member
 * names. The print tests catch the output of a real log through a callback and compare whole
 * lines, so spacing and line order are part of the contract.
 */
#include "tools/param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "interface/enums.h"
#include "logging/log.h"
#include "tools/exc.h"

namespace tvo {
namespace {

constexpr double kDmax = std::numeric_limits<double>::max();

// Expected contents of one integer slot. The group is given by name rather than by index, so the
// rows don't depend on how the groups are numbered.
struct IntRow {
    int slot;
    const wchar_t* name;
    const wchar_t* kindGroup;  // null: a plain number
    int def, min, max;
};

// Has no group field, because each double parameter in the table below is a plain number.
struct DbRow {
    int slot;
    const wchar_t* name;
    double def, min, max;
};

// The reference tables, row by row.
const IntRow kIntRows[] = {
    {0, L"TvoPrmIntOptimizer", L"TvoOptimizer", 0, 0, 2},
    {1, L"TvoPrmIntPresolve", L"TvoPresolve", 1, 0, 5},
    {2, L"TvoPrmIntPresolveHotstart", L"TvoPresolve", 1, 0, 5},
    {3, L"TvoPrmIntPresolveCompress", L"TvoPresolveCompress", 0, 0, 2},
    {4, L"TvoPrmIntPresolveCompressHotstart", L"TvoPresolveCompress", 0, 0, 2},
    {5, L"TvoPrmIntSimPrimPrice", L"TvoSimPrice", 0, 0, 3},
    {6, L"TvoPrmIntSimDualPrice", L"TvoSimPrice", 0, 0, 3},
    {7, L"TvoPrmIntSimPrimPriceHotstart", L"TvoSimPrice", 0, 0, 3},
    {8, L"TvoPrmIntSimDualPriceHotstart", L"TvoSimPrice", 0, 0, 3},
    {9, L"TvoPrmIntLogLevel", nullptr, 5, 0, 10},
    {10, L"TvoPrmIntSimLogLevel", nullptr, 5, 0, 10},
    {11, L"TvoPrmIntSimQuadPrecision", L"TvoOnOff", 0, 0, 1},
    {12, L"TvoPrmIntSimPerturbLevel", nullptr, 50, 0, 100},
    {13, L"TvoPrmIntSimShifting", L"TvoOnOff", 1, 0, 1},
    {14, L"TvoPrmIntSimWarmStart", L"TvoOnOff", 1, 0, 1},
    {15, L"TvoPrmIntSimProb", L"TvoSimProb", 0, 0, 2},
    {16, L"TvoPrmIntPrimCrash", L"TvoOnOff", 1, 0, 1},
    {17, L"TvoPrmIntDualCrash", L"TvoOnOff", 1, 0, 1},
    {18, L"TvoPrmIntSimScale", L"TvoOnOff", 1, 0, 1},
    {19, L"TvoPrmIntSimScaleHotstart", L"TvoOnOff", 1, 0, 1},
    {20, L"TvoPrmIntObjSense", L"TvoObjSense", 0, 0, 1},
    {21, L"TvoPrmIntUnused", L"TvoOnOff", 1, 0, 1},
    {22, L"TvoPrmIntMpsWriteNames", L"TvoOnOff", 0, 0, 1},
    {23, L"TvoPrmIntDebug", L"TvoOnOff", 0, 0, 1},
    {24, L"TvoPrmIntInternal1", L"TvoOnOff", 1, 0, 1},
    {25, L"TvoPrmIntInternal2", L"TvoOnOff", 1, 0, 1},
    {26, L"TvoPrmIntInternal3", L"TvoOnOff", 1, 0, 1},
    {27, L"TvoPrmIntLogPrefix", L"TvoOnOff", 0, 0, 1},
    {28, L"TvoPrmIntLogNoModuleMessage", L"TvoOnOff", 0, 0, 1},
    {29, L"TvoPrmIntSimMaxIter", nullptr, 2147483647, 0, 2147483647},
    {30, L"TvoPrmIntUpdateSolQuality", L"TvoOnOff", 1, 0, 1},
    {31, L"TvoPrmIntSimObjCutNoSol", L"TvoOnOff", 0, 0, 1},
    {32, L"TvoPrmIntLpWriteNames", L"TvoOnOff", 0, 0, 1},
    {33, L"TvoPrmIntLpWriteNumOnLine", nullptr, 5, 1, 20},
    {34, L"TvoPrmIntLpWritePrecision", nullptr, 4, 2, 20},
    {35, L"TvoPrmIntLpWriteFreeCons", L"TvoOnOff", 0, 0, 1},
    {36, L"TvoPrmIntMpsWriteFreeCons", L"TvoOnOff", 0, 0, 1},
    {37, L"TvoPrmIntLpReadFreeCons", L"TvoOnOff", 0, 0, 1},
    {38, L"TvoPrmIntMpsReadFreeCons", L"TvoOnOff", 0, 0, 1},
    {39, L"TvoPrmIntLpWriteVarOrder", L"TvoOnOff", 1, 0, 1},
    {40, L"TvoPrmIntNumThreads", nullptr, 1, 0, 2147483647},
    {41, L"TvoPrmIntMipMaxNodes", nullptr, 2147483647, 0, 2147483647},
    {42, L"TvoPrmIntMipMaxSol", nullptr, 10, 1, 2147483647},
    {43, L"TvoPrmIntMipCuts", L"TvoMipCuts", 4, 0, 4},
    {44, L"TvoPrmIntMipMIRCuts", L"TvoMipCuts", 4, 0, 4},
    {45, L"TvoPrmIntMipGomoryCuts", L"TvoMipCuts", 4, 0, 4},
    {46, L"TvoPrmIntMipFlowCoverCuts", L"TvoMipCuts", 4, 0, 4},
    {47, L"TvoPrmIntMipCliqueCuts", L"TvoMipCuts", 4, 0, 4},
    {48, L"TvoPrmIntMipImpliedBoundCuts", L"TvoMipCuts", 4, 0, 4},
    {49, L"TvoPrmIntMipZeroHalfCuts", L"TvoMipCuts", 4, 0, 4},
    {50, L"TvoPrmIntMipNodeSelect", L"TvoMipNode", 0, 0, 5},
    {51, L"TvoPrmIntMipBranchSelect", L"TvoMipBranch", 0, 0, 5},
    {52, L"TvoPrmIntMipNodeChildSelect", L"TvoMipNodeChild", 0, 0, 3},
    {53, L"TvoPrmIntMipSolveAsLP", L"TvoOnOff", 0, 0, 1},
    {54, L"TvoPrmIntMipLocalNodePresolve", nullptr, 10, 0, 10},
    {55, L"TvoPrmIntMipLocalNodeHeuristic", L"TvoHeuristic", 1, 0, 3},
    {56, L"TvoPrmIntMipLocalNodeHeuristicPump", L"TvoHeuristic", 1, 0, 3},
    {57, L"TvoPrmIntMipLocalNodeCuts", nullptr, 10, 0, 10},
    {58, L"TvoPrmIntMipReducedCostStrengthRoot", L"TvoOnOff", 1, 0, 1},
    {59, L"TvoPrmIntMipReducedCostStrengthNode", L"TvoOnOff", 1, 0, 1},
    {60, L"TvoPrmIntSimUseQuadInf", L"TvoOnOff", 1, 0, 1},
    {61, L"TvoPrmIntMipLogLevel", nullptr, 5, 0, 10},
    {62, L"TvoPrmIntMipNodeSelectLogLevel", nullptr, 0, 0, 10},
    {63, L"TvoPrmIntMipBranchSelectLogLevel", nullptr, 0, 0, 10},
    {64, L"TvoPrmIntMipIntSolLogLevel", nullptr, 0, 0, 10},
    {65, L"TvoPrmIntSimSolveUnscaled", L"TvoOnOff", 1, 0, 1},
    {66, L"TvoPrmIntMipFeasFocus", L"TvoOnOff", 0, 0, 1},
    {67, L"TvoPrmIntMipSubMippingLevel", nullptr, 1, 0, 10},
    {68, L"TvoPrmIntMipSolStopNum", nullptr, 2147483647, 1, 2147483647},
    {69, L"TvoPrmIntMipDoTiming", L"TvoOnOff", 0, 0, 1},
    {70, L"TvoPrmIntMipStallLimit", nullptr, 2147483647, 1, 2147483647},
    {71, L"TvoPrmIntMipPresolveRootProbing", L"TvoOnOff", 1, 0, 1},
    {72, L"TvoPrmIntMipLocalNodeProbing", L"TvoOnOff", 1, 0, 1},
    {73, L"TvoPrmIntMipRootHeuristicRens", L"TvoHeuristic", 1, 0, 3},
    {74, L"TvoPrmIntMipLocalNodeHeuristicRens", L"TvoHeuristic", 1, 0, 3},
    {75, L"TvoPrmIntMipRootHeuristicRins", L"TvoHeuristic", 1, 0, 3},
    {76, L"TvoPrmIntMipLocalNodeHeuristicRins", L"TvoHeuristic", 1, 0, 3},
    {77, L"TvoPrmIntMipRootHeuristicSins", L"TvoHeuristic", 1, 0, 3},
    {78, L"TvoPrmIntMipLocalNodeHeuristicSins", L"TvoHeuristic", 1, 0, 3},
    {79, L"TvoPrmIntMipRootHeuristicDiving", L"TvoHeuristic", 1, 0, 3},
    {80, L"TvoPrmIntMipLocalNodeHeuristicDiving", L"TvoHeuristic", 1, 0, 3},
    {81, L"TvoPrmIntMipAdvancedPseudoCost", L"TvoOnOff", 1, 0, 1},
    {82, L"TvoPrmIntMipMaxSimIter", nullptr, 2147483647, 0, 2147483647},
    {83, L"TvoPrmIntRandomSeed", nullptr, 1234, 1, 2147483647},
    {84, L"TvoPrmIntMipStrongInit", L"TvoOnOff", 1, 0, 1},
    {85, L"TvoPrmIntMipGomoryFractionalCuts", L"TvoMipCuts", 4, 0, 4},
    {86, L"TvoPrmIntMipKnapsackCoverCuts", L"TvoMipCuts", 4, 0, 4},
    {87, L"TvoPrmIntMipCutsUseLexDual", L"TvoOnOff", 1, 0, 1},
    {88, L"TvoPrmIntMipCutsInLpPrRound", nullptr, 500, 1, 2147483647},
    {89, L"TvoPrmIntMipRootHeuristicSwop", L"TvoHeuristic", 1, 0, 3},
    {90, L"TvoPrmIntMipNodeHeuristicSwop", L"TvoHeuristic", 1, 0, 3},
    {91, L"TvoPrmIntMipRootHeuristicEasy", L"TvoHeuristic", 1, 0, 3},
    {92, L"TvoPrmIntMipNodeHeuristicEasy", L"TvoHeuristic", 1, 0, 3},
    {93, L"TvoPrmIntMipTwoMIRCuts", L"TvoMipCuts", 4, 0, 4},
    {94, L"TvoPrmIntMipMaxRestarts", nullptr, 1, 0, 10},
    {95, L"TvoPrmIntMipUseReformulation", L"TvoOnOff", 1, 0, 1},
    {96, L"TvoPrmIntSolWriteNames", L"TvoOnOff", 0, 0, 1},
    {97, L"TvoPrmIntCloudModelMethod", L"TvoCloudModelMethod", 2, 1, 2},
    {98, L"TvoPrmIntCloudUseHTTPGzip", L"TvoOnOff", 0, 0, 1},
    {99, L"TvoPrmIntCloudUseHTTPS", L"TvoOnOff", 0, 0, 1},
    {100, L"TvoPrmIntCloudAgentSelect", L"TvoCloudAgentSelectMethod", 3, 1, 3},
    {101, L"TvoPrmIntCloudAgentSelectNum", nullptr, 1, 1, 10},
    {102, L"TvoPrmIntMipDeterministic", L"TvoOnOff", 1, 0, 1},
    {103, L"TvoPrmIntMipParallelRootSolve", L"TvoOnOff", 1, 0, 1},
    {104, L"TvoPrmIntMipMaxVariability", L"TvoOnOff", 0, 0, 1},
    {105, L"TvoPrmIntMipHotstart", L"TvoOnOff", 1, 0, 1},
    {106, L"TvoPrmIntMipHotstartRins", L"TvoOnOff", 1, 0, 1},
    {107, L"TvoPrmIntBndOptLevel", L"TvoBndOptLevel", 1, 0, 3},
    {108, L"TvoPrmIntBndOptMip", L"TvoOnOff", 1, 0, 1},
    {109, L"TvoPrmIntBndOptMaxNz", nullptr, 2147483647, 0, 2147483647},
    {110, L"TvoPrmIntBndOptMaxIter", nullptr, 2147483647, 0, 2147483647},
    {111, L"TvoPrmIntBndOptMaxNodes", nullptr, 2147483647, 0, 2147483647},
    {112, L"TvoPrmIntSimUseNetwork", L"TvoOnOff", 1, 0, 1},
    {113, L"TvoPrmIntSimUseNetworkHotstart", L"TvoOnOff", 0, 0, 1},
    {114, L"TvoPrmIntUseCtrlC", L"TvoOnOff", 1, 0, 1},
    {115, L"TvoPrmIntMipRootHeuristicGreedy", L"TvoHeuristic", 1, 0, 3},
    {116, L"TvoPrmIntMipLocalNodeHeuristicLocalGreedy", L"TvoHeuristic", 1, 0, 3},
    {117, L"TvoPrmIntMipRootHeuristicLocalSearch", L"TvoHeuristic", 1, 0, 3},
    {118, L"TvoPrmIntMipLocalNodeHeuristicLocalSearch", L"TvoHeuristic", 1, 0, 3},
    {119, L"TvoPrmIntMipCoeffCuts", L"TvoMipCuts", 4, 0, 4},
    {120, L"TvoPrmIntWriteNameMaxLength", nullptr, 255, 0, 2147483647},
    {121, L"TvoPrmIntMipRootNodeHeuristicPump", L"TvoHeuristic", 1, 0, 3},
    {122, L"TvoPrmIntMipDantzigCuts", L"TvoMipCuts", 4, 0, 4},
    {123, L"TvoPrmIntMipBranchOnCliques", L"TvoOnOff", 0, 0, 1},
};

// Slot 12 has no row: it belongs to no parameter and stays a zero filler, which the double table
// test checks separately.
const DbRow kDbRows[] = {
    {0, L"TvoPrmDbSimTolPrim", 1e-6, 1e-10, 1e-4},
    {1, L"TvoPrmDbSimTolDual", 1e-6, 1e-10, 1e-4},
    {2, L"TvoPrmDbSimTolPivot", 1e-9, 1e-12, 1e-5},
    {3, L"TvoPrmDbSimTolMarko", 0.008, 1e-4, 0.9},
    {4, L"TvoPrmDbSimTimeLimit", kDmax, 0, kDmax},
    {5, L"TvoPrmDbSimObjUpCut", kDmax, -kDmax, kDmax},
    {6, L"TvoPrmDbSimObjLoCut", -kDmax, -kDmax, kDmax},
    {7, L"TvoPrmDbWrnLargeA", 1e8, 0, kDmax},
    {8, L"TvoPrmDbWrnSmallA", 1e8, 0, kDmax},
    {9, L"TvoPrmDbWrnLargeC", 1e8, 0, kDmax},
    {10, L"TvoPrmDbWrnLargeLo", 1e8, 0, kDmax},
    {11, L"TvoPrmDbWrnLargeUp", 1e8, 0, kDmax},
    {13, L"TvoPrmDbOptTimeLimit", kDmax, 0, kDmax},
    {14, L"TvoPrmDbOptSolveZero", 1e-12, 0, 1e-8},
    {15, L"TvoPrmDbMipTolRelGap", 1e-4, 1e-16, kDmax},
    {16, L"TvoPrmDbMipTolAbsGap", 1e-10, 0, kDmax},
    {17, L"TvoPrmDbMipTolInt", 1e-6, 1e-9, 0.01},
    {18, L"TvoPrmDbMipTimeLimit", kDmax, 0, kDmax},
    {19, L"TvoPrmDbMipObjUpCut", kDmax, -kDmax, kDmax},
    {20, L"TvoPrmDbMipObjLoCut", -kDmax, -kDmax, kDmax},
    {21, L"TvoPrmDbMipCutOff", kDmax, -kDmax, kDmax},
    {22, L"TvoPrmDbMipCutMaxAdd", 0.5, 0, 10},
    {23, L"TvoPrmDbMipBigM", 1e6, 0, 1e8},
};

// Checks a slot that SetUpParams leaves without a parameter: kind number and zero for each of the
// four values. The loop relies on the selectors running without a gap from ParamDef to ParamMax.
template <class T>
void ExpectFiller(const ParamElem<T>& e) {
    EXPECT_EQ(e.GetKind(), ParamKindNumber);
    for (int f = ParamDef; f <= ParamMax; ++f) EXPECT_EQ(e.Get(f), T(0));
}

TEST(ParamTable, IntegerTableMatchesReferenceRowByRow) {
    Param<int> p;
    p.SetUpParams();
    // The 124 parameters take slots 0 to 123, and one filler slot follows at 124.
    ASSERT_EQ(p.Size(), 125u);
    EXPECT_EQ(p.GetGroup(), EnumIdxTvoParamInt);
    // Guards the reference itself. The loop below visits just the rows that exist, so a deleted
    // row would otherwise go unnoticed.
    ASSERT_EQ(sizeof(kIntRows) / sizeof(kIntRows[0]), 124u);
    for (const IntRow& r : kIntRows) {
        // Adds the slot number to each failure message inside the loop, which the checks
        // themselves don't print.
        SCOPED_TRACE(r.slot);
        // Ties the slot to its enumerator: the name is looked up by value, so an inserted or moved
        // enumerator shows up here even when the numbers still match.
        EXPECT_STREQ(EnumMemberName(EnumIdxTvoParamInt, r.slot), r.name);
        const ParamElem<int>& e = p.GetElem(r.slot);
        if (r.kindGroup == nullptr) {
            EXPECT_EQ(e.GetKind(), ParamKindNumber);
        } else {
            // The kind is used as an array index on the next line, so a negative one has to end
            // the test first.
            ASSERT_GE(e.GetKind(), 0);
            EXPECT_STREQ(EnumGroupNames[e.GetKind()], r.kindGroup);
        }
        EXPECT_EQ(e.Get(ParamDef), r.def);
        // After the set-up the current value equals the default, so a fresh table has nothing to
        // report as changed.
        EXPECT_EQ(e.Get(ParamCur), r.def);
        EXPECT_EQ(e.Get(ParamMin), r.min);
        EXPECT_EQ(e.Get(ParamMax), r.max);
    }
    ExpectFiller(p.GetElem(124));
}

TEST(ParamTable, DoubleTableMatchesReferenceRowByRow) {
    Param<double> p;
    p.SetUpParams();
    ASSERT_EQ(p.Size(), 24u);
    EXPECT_EQ(p.GetGroup(), EnumIdxTvoParamDb);
    // One row fewer than slots, because of the gap at 12.
    ASSERT_EQ(sizeof(kDbRows) / sizeof(kDbRows[0]), 23u);
    for (const DbRow& r : kDbRows) {
        SCOPED_TRACE(r.slot);
        EXPECT_STREQ(EnumMemberName(EnumIdxTvoParamDb, r.slot), r.name);
        const ParamElem<double>& e = p.GetElem(r.slot);
        EXPECT_EQ(e.GetKind(), ParamKindNumber);
        // Exact comparison is fine, as the values are stored constants and not results of
        // arithmetic.
        EXPECT_EQ(e.Get(ParamDef), r.def);
        EXPECT_EQ(e.Get(ParamCur), r.def);
        EXPECT_EQ(e.Get(ParamMin), r.min);
        EXPECT_EQ(e.Get(ParamMax), r.max);
    }
    ExpectFiller(p.GetElem(12));
    // Reads the slot through its enumerator instead of a row number. The default is 1e8, the same
    // as for the large-value warnings around it.
    EXPECT_EQ(p.GetElem(TvoPrmDbWrnSmallA).Get(ParamDef), 1e8);
}

// Independent of the rows above: defaults lie within their bounds, and every value an enumeration
// slot can take names a member of its group.
TEST(ParamTable, DefaultsWithinBoundsAndEnumerationValuesAreMembers) {
    Param<int> p;
    p.SetUpParams();
    // Stops before the filler slot 124, which is no parameter.
    for (std::size_t i = 0; i < 124; ++i) {
        const ParamElem<int>& e = p.GetElem(i);
        EXPECT_LE(e.Get(ParamMin), e.Get(ParamDef)) << i;
        EXPECT_LE(e.Get(ParamDef), e.Get(ParamMax)) << i;
        // Plain numbers have no member names. Some of them also reach up to 2147483647, where ++v
        // would overflow before the loop could end.
        if (e.GetKind() <= 0) continue;
        // An unknown member yields an empty name. A slot with the range 1 to 2, such as
        // TvoPrmIntCloudModelMethod, is tried with 1 and 2 and must get a name for both.
        for (int v = e.Get(ParamMin); v <= e.Get(ParamMax); ++v)
            EXPECT_STRNE(EnumMemberName(e.GetKind(), v), L"") << i;
    }
    Param<double> d;
    d.SetUpParams();
    // Takes in all 24 slots; the filler passes because its three values are 0.
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_LE(d.GetElem(i).Get(ParamMin), d.GetElem(i).Get(ParamDef)) << i;
        EXPECT_LE(d.GetElem(i).Get(ParamDef), d.GetElem(i).Get(ParamMax)) << i;
    }
}

TEST(ParamTable, SelectorsAndUnknownSelectorGivesDefault) {
    Param<int> p;
    p.SetUpParams();
    ParamElem<int>& e = p.GetElem(TvoPrmIntLpWriteNumOnLine);  // 5 in [1, 20]
    // Makes the four values differ (5, 7, 1, 20), so each selector can be told apart by its
    // result.
    e.Get(ParamCur) = 7;
    EXPECT_EQ(e.Get(0), 5);
    EXPECT_EQ(e.Get(1), 7);
    EXPECT_EQ(e.Get(2), 1);
    EXPECT_EQ(e.Get(3), 20);
    // A selector outside 0 to 3 falls back to the default instead of failing, above the range as
    // well as below it.
    EXPECT_EQ(e.Get(4), 5);
    EXPECT_EQ(e.Get(-1), 5);
    e.Get(4) = 6;  // writes the default
    // The write went through the returned reference, so the fallback hands out the stored default
    // and not a copy of it.
    EXPECT_EQ(e.Get(ParamDef), 6);
}

TEST(ParamTable, SetUpKeepsOrCutsExistingSlots) {
    Param<double> p;
    p.SetUpParams();
    p.GetElem(12).Get(ParamCur) = 3.5;  // never written by the set-up
    p.GetElem(0).Get(ParamCur) = 1e-5;
    // A second set-up writes the known parameters again but doesn't clear the table first. Slot 0
    // returns from 1e-5 to its default 1e-6, while the filler slot keeps its 3.5.
    p.SetUpParams();
    EXPECT_EQ(p.GetElem(12).Get(ParamCur), 3.5);
    EXPECT_EQ(p.GetElem(0).Get(ParamCur), 1e-6);
}

TEST(ParamTable, ResetMakeDefaultCopySwap) {
    Param<int> a;
    a.SetUpParams();
    a.GetElem(TvoPrmIntLogLevel).Get(ParamCur) = 2;
    // Turns the current 2 into the new default, replacing the 5 from the set-up. The reset after
    // the change to 8 therefore goes back to 2.
    a.MakeCurrentDefault();
    EXPECT_EQ(a.GetElem(TvoPrmIntLogLevel).Get(ParamDef), 2);
    a.GetElem(TvoPrmIntLogLevel).Get(ParamCur) = 8;
    a.ResetToDefault();
    EXPECT_EQ(a.GetElem(TvoPrmIntLogLevel).Get(ParamCur), 2);

    // CopyValues takes the four values and keeps this table's kinds.
    Param<int> b;
    b.SetUpParams();
    // The arguments after the kind are default 9, minimum 8 and maximum 10. They differ from the
    // values in the other table, so each copied value can be recognised.
    b.SetElem(TvoPrmIntOptimizer, ParamKindNumber, 9, 8, 10);
    // Lies above the maximum of 10. Writing through Get does no range check, and the copy below
    // must carry the 11 over unchanged.
    b.GetElem(TvoPrmIntOptimizer).Get(ParamCur) = 11;
    a.CopyValues(b);
    const ParamElem<int>& e = a.GetElem(TvoPrmIntOptimizer);
    // The source slot was made a plain number, yet the target still has its enumeration kind.
    EXPECT_EQ(e.GetKind(), EnumIdxTvoOptimizer);
    EXPECT_EQ(e.Get(ParamDef), 9);
    EXPECT_EQ(e.Get(ParamCur), 11);
    EXPECT_EQ(e.Get(ParamMin), 8);
    EXPECT_EQ(e.Get(ParamMax), 10);
    // The copy covers the other slots too: the default of 2 made earlier is overwritten by the 5
    // of the source.
    EXPECT_EQ(a.GetElem(TvoPrmIntLogLevel).Get(ParamDef), 5);

    // A swap with itself must not lose the slots or their values.
    a.Swap(a);
    EXPECT_EQ(a.Size(), 125u);
    EXPECT_EQ(a.GetElem(TvoPrmIntOptimizer).Get(ParamCur), 11);
    Param<int> empty;
    // The empty table never ran its set-up, so size, group and values can come just from the swap,
    // and the other side is left empty.
    empty.Swap(a);
    EXPECT_EQ(a.Size(), 0u);
    EXPECT_EQ(empty.Size(), 125u);
    EXPECT_EQ(empty.GetGroup(), EnumIdxTvoParamInt);
    EXPECT_EQ(empty.GetElem(TvoPrmIntOptimizer).Get(ParamCur), 11);

    // A copy stands on its own with the same size and values, without needing a set-up.
    Param<int> copy(empty);
    EXPECT_EQ(copy.Size(), 125u);
    EXPECT_EQ(copy.GetElem(TvoPrmIntOptimizer).Get(ParamCur), 11);
}

// Collects every delivered chunk of a log without a prefix.
class ParamPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the prefix the collected text is exactly what the tables print, so the lines can
        // be compared as a whole.
        log_.SetPrefix(false);
        // The fixture passes itself as user data, which is how the static callback finds the
        // object to fill.
        log_.SetCallbackW(&ParamPrint::Collect, this);
    }
    static void Collect(TvoStream s, const wchar_t* text, void* self) {
        auto* me = static_cast<ParamPrint*>(self);
        // Chunks are joined in the order of arrival, because one printed line may come in several
        // pieces. Splitting into lines is left to Lines.
        me->text_ += text;
        me->streams_.push_back(s);
    }
    // Splits the collected text at newlines and drops them, so two terminated lines give two
    // entries.
    std::vector<std::wstring> Lines() const {
        std::vector<std::wstring> lines;
        std::wstring cur;
        for (wchar_t c : text_) {
            if (c == L'\n') {
                lines.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        // Text after the last newline would be missing from the result, so an unterminated line is
        // reported here as a failure.
        EXPECT_TRUE(cur.empty());
        return lines;
    }
    Log log_;
    std::wstring text_;
    // Gets one entry per chunk, not per line, and isn't emptied when a test clears text_.
    std::vector<TvoStream> streams_;
};

// Labels in front of the printed values. The blanks count, since the tests compare complete lines;
// the name label also serves to find where a block starts.
const std::wstring kName = L"         Parameter name     : ";
// Printed for enumeration kinds, where it names the group. Plain numbers skip this line, so their
// blocks have five lines instead of six.
const std::wstring kPossible = L"          --Possible values : ";
const std::wstring kDefault = L"          --Default value   : ";
const std::wstring kCurrent = L"          --Current value   : ";
const std::wstring kMinimum = L"          --Minimum value   : ";
const std::wstring kMaximum = L"          --Maximum value   : ";

TEST_F(ParamPrint, EnumerationKindPrintsMemberNames) {
    Param<int> p;
    p.SetUpParams();
    p.PrintParam(TvoStrInfo, log_, 0);
    // The stored numbers are turned into member names: default and minimum 0 become TvoOptFree and
    // maximum 2 becomes TvoOptDual.
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{kName + L"TvoPrmIntOptimizer", kPossible + L"TvoOptimizer",
                                                  kDefault + L"TvoOptFree", kCurrent + L"TvoOptFree",
                                                  kMinimum + L"TvoOptFree", kMaximum + L"TvoOptDual"}));
    // Every chunk must arrive on the stream given to PrintParam. This has to run before the next
    // print, which uses another stream and adds to the same list.
    for (TvoStream s : streams_) EXPECT_EQ(s, TvoStrInfo);
    // The callback appends, so the text has to be cleared before the next print or Lines would
    // return both blocks.
    text_.clear();
    p.PrintParam(TvoStrLog, log_, TvoPrmIntBndOptLevel);
    EXPECT_EQ(Lines(),
              (std::vector<std::wstring>{kName + L"TvoPrmIntBndOptLevel", kPossible + L"TvoBndOptLevel",
                                         kDefault + L"TvoBndOptModerate", kCurrent + L"TvoBndOptModerate",
                                         kMinimum + L"TvoBndOptMinimum", kMaximum + L"TvoBndOptMaximum"}));
    text_.clear();
    // The values of this group start at 1. Minimum 1 and maximum 2 must give its two members,
    // which shows that names are looked up by value and not by position.
    p.PrintParam(TvoStrLog, log_, TvoPrmIntCloudModelMethod);
    const std::vector<std::wstring> cloud = Lines();
    // An assertion rather than an expectation, because the next lines index up to 5.
    ASSERT_EQ(cloud.size(), 6u);
    EXPECT_EQ(cloud[4], kMinimum + L"TvoCloudMethodKeepModel");
    EXPECT_EQ(cloud[5], kMaximum + L"TvoCloudMethodNewModel");
}

TEST_F(ParamPrint, NumbersAndOnOffPrintValues) {
    Param<int> p;
    p.SetUpParams();
    p.PrintParam(TvoStrInfo, log_, TvoPrmIntLogLevel);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{kName + L"TvoPrmIntLogLevel", kDefault + L"5",
                                                  kCurrent + L"5", kMinimum + L"0", kMaximum + L"10"}));
    text_.clear();
    // Its kind is an enumeration, but on/off values are printed as digits and without the line of
    // possible values, which leaves five lines.
    p.PrintParam(TvoStrInfo, log_, TvoPrmIntDebug);  // TvoOnOff prints as a number
    EXPECT_EQ(Lines().size(), 5u);
    text_.clear();
    // The filler slot prints like any other. Its number is that of the end marker of the
    // enumeration, so it has a name even though it is no parameter.
    p.PrintParam(TvoStrInfo, log_, 124);
    EXPECT_EQ(Lines()[0], kName + L"TvoPrmIntEnd");
}

TEST_F(ParamPrint, DoublesUseTheLogNumberFormat) {
    Param<double> p;
    p.SetUpParams();
    p.PrintParam(TvoStrInfo, log_, TvoPrmDbOptTimeLimit);
    // The log writes doubles with seven decimals and an exponent, so the largest double appears as
    // 1.7976931e+308. A limit that is switched off by default is printed as this number and not as
    // a word.
    EXPECT_EQ(Lines(),
              (std::vector<std::wstring>{kName + L"TvoPrmDbOptTimeLimit", kDefault + L"1.7976931e+308",
                                         kCurrent + L"1.7976931e+308", kMinimum + L"0.0000000e+00",
                                         kMaximum + L"1.7976931e+308"}));
    text_.clear();
    p.PrintParam(TvoStrInfo, log_, TvoPrmDbSimTolPrim);
    EXPECT_EQ(Lines()[1], kDefault + L"1.0000000e-06");
    text_.clear();
    // No enumerator has the value 12, so the name is empty and the line ends after its label. The
    // block keeps its five lines, which the line arithmetic in PrintAllWritesEverySlot depends on.
    p.PrintParam(TvoStrInfo, log_, 12);
    EXPECT_EQ(Lines(),
              (std::vector<std::wstring>{kName, kDefault + L"0.0000000e+00", kCurrent + L"0.0000000e+00",
                                         kMinimum + L"0.0000000e+00", kMaximum + L"0.0000000e+00"}));
}

TEST_F(ParamPrint, PrintAllWritesEverySlot) {
    Param<double> d;
    d.SetUpParams();
    d.PrintAll(TvoStrInfo, log_);
    const std::vector<std::wstring> lines = Lines();
    ASSERT_EQ(lines.size(), 24u * 5u);
    EXPECT_EQ(lines[12 * 5], kName);
    EXPECT_EQ(lines[13 * 5], kName + L"TvoPrmDbOptTimeLimit");
    text_.clear();
    Param<int> p;
    p.SetUpParams();
    p.PrintAll(TvoStrInfo, log_);
    int blocks = 0;
    // Blocks of the integer table have five or six lines, so positions can't be computed. Counting
    // the lines that start with the name label gives one per slot, the filler included; the
    // comparison adds 1 or 0.
    for (const std::wstring& l : Lines()) blocks += l.compare(0, kName.size(), kName) == 0;
    EXPECT_EQ(blocks, 125);
}

TEST_F(ParamPrint, NonDefaultListsOnlyChangedSlots) {
    Param<int> p;
    p.SetUpParams();
    Param<double> d;
    d.SetUpParams();
    p.PrintNonDefault(TvoStrInfo, log_);
    d.PrintNonDefault(TvoStrInfo, log_);
    // In fresh tables current and default are equal everywhere, and not even a heading may be
    // printed.
    EXPECT_TRUE(text_.empty());

    p.GetElem(TvoPrmIntLogLevel).Get(ParamCur) = 7;
    // NaN is unequal to everything, so it counts as changed from the default 1e6. A test by size
    // of the difference would miss it.
    d.GetElem(TvoPrmDbMipBigM).Get(ParamCur) = std::nan("");
    p.PrintNonDefault(TvoStrInfo, log_);
    d.PrintNonDefault(TvoStrInfo, log_);
    const std::vector<std::wstring> lines = Lines();
    // One changed slot in each table makes two blocks of five lines. The integer block comes first
    // because it was printed first into the shared log.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], kName + L"TvoPrmIntLogLevel");
    // In a number block the current value is the third line, after the name and the default.
    EXPECT_EQ(lines[2], kCurrent + L"7");
    EXPECT_EQ(lines[5], kName + L"TvoPrmDbMipBigM");

    text_.clear();
    // With 7 as the new default the slot no longer differs, so the integer table is silent again
    // although its value is not the one from the set-up.
    p.MakeCurrentDefault();
    p.PrintNonDefault(TvoStrInfo, log_);
    EXPECT_TRUE(text_.empty());
}

TEST_F(ParamPrint, RefusedStreamWritesNothing) {
    Param<int> p;
    p.SetUpParams();
    try {
        // TvoStrAll is refused as a target with an exception. It has to come before the first
        // chunk is delivered, since the collected text must still be empty afterwards.
        p.PrintParam(TvoStrAll, log_, 0);
        FAIL() << "no exception";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    EXPECT_TRUE(text_.empty());
}

}  // namespace
}  // namespace tvo

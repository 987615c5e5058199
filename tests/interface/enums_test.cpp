/*
 * Checks the enum name and value tables, which are parallel arrays indexed first by group and then
 * by member. A null entry ends the list of groups, and a negative value ends the members of one
 * group. The first two tests pin down those endings and the shape of each list, which the loops in
 * the helpers and the other tests depend on. The rest check member counts, unique names and the
 * look-ups in both directions, with EnumMemberName going from value to name and the local
 * ValueOfName going back.
 */
#include "interface/enums.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

namespace tvo {
namespace {

// The count includes the Begin and End markers where a group has them, and equals the index of the
// terminating negative value.
int MemberCount(int g) {
    int n = 0;
    while (EnumMemberValues[g][n] >= 0) ++n;
    return n;
}

bool EndsWith(const std::wstring& s, const std::wstring& suffix) {
    // The size test must come first: for a shorter string the unsigned subtraction would wrap and
    // compare would throw.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Looks a member up by its whole name over all groups, as the name-to-value services do.
int ValueOfName(const std::wstring& name) {
    // The comparison is exact, including case, and the first match wins, which is unambiguous only
    // because names are unique over all groups. Member values are not negative, so -1 can stand
    // for "not found".
    for (int g = 0; EnumMemberNames[g] != nullptr; ++g)
        for (int k = 0; EnumMemberValues[g][k] >= 0; ++k)
            if (name == EnumMemberNames[g][k]) return EnumMemberValues[g][k];
    return -1;
}

TEST(EnumTables, GroupListIsTerminatedAndNamed) {
    // These are assertions because ValueOfName walks the groups until it meets the null entry.
    ASSERT_EQ(EnumGroupNames[EnumGroupCount], nullptr);
    ASSERT_EQ(EnumMemberNames[EnumGroupCount], nullptr);
    ASSERT_EQ(EnumMemberValues[EnumGroupCount], nullptr);
    EXPECT_STREQ(EnumGroupNames[0], L"TvoOnOff");
    EXPECT_STREQ(EnumGroupNames[6], L"TvoParamInt");
    EXPECT_STREQ(EnumGroupNames[12], L"TvoOptimizer");
    EXPECT_STREQ(EnumGroupNames[33], L"TvoBndOptLevel");
    EXPECT_EQ(EnumIdxTvoInfoDb, 19);
    for (int g = 0; g < EnumGroupCount; ++g) {
        ASSERT_NE(EnumGroupNames[g], nullptr);
        const int n = MemberCount(g);
        EXPECT_STREQ(EnumMemberNames[g][n], L"") << "group " << g;  // names end with an empty name
    }
}

TEST(EnumTables, ListShapeBeginEndAndOrder) {
    for (int g = 0; g < EnumGroupCount; ++g) {
        SCOPED_TRACE(g);
        const int n = MemberCount(g);
        // The checks below read entries 1 and n - 2, so a shorter list must stop the test here.
        ASSERT_GE(n, 2);
        const std::wstring first = EnumMemberNames[g][0];
        const std::wstring last = EnumMemberNames[g][n - 1];
        // Groups 0 to 26 open with a Begin marker that shares the value 0 with the first real
        // member. Later groups open with a real member, at 1 except in group 33, whose
        // TvoBndOptMinimum is 0.
        if (g <= 26) {
            EXPECT_TRUE(EndsWith(first, L"Begin"));
            EXPECT_EQ(EnumMemberValues[g][0], 0);
            EXPECT_EQ(EnumMemberValues[g][1], 0);
        } else {
            EXPECT_FALSE(EndsWith(first, L"Begin"));
            EXPECT_EQ(EnumMemberValues[g][0], g == 33 ? 0 : 1);
        }
        // This group has no End marker, so its last entry is a real member.
        if (g == EnumIdxTvoObjSense) {
            EXPECT_EQ(last, L"TvoObjSenseIgnore");
        } else {
            EXPECT_TRUE(EndsWith(last, L"End"));
            // End is one above the highest member value, which differs from the member count when
            // values are left out.
            EXPECT_EQ(EnumMemberValues[g][n - 1], EnumMemberValues[g][n - 2] + 1);
        }
        for (int k = 1; k < n; ++k) {
            EXPECT_GE(EnumMemberValues[g][k], 0);
            // Values never decrease; only Begin and its follower share one.
            if (k >= 2 || g > 26) {
                EXPECT_LT(EnumMemberValues[g][k - 1], EnumMemberValues[g][k]) << k;
            }
        }
    }
}

TEST(EnumTables, LargeGroupsHaveAllTheirMembers) {
    // Begin + members + End.
    EXPECT_EQ(MemberCount(EnumIdxTvoParamInt), 1 + 124 + 1);
    EXPECT_EQ(MemberCount(EnumIdxTvoParamDb), 1 + 23 + 1);
    // The values run from 0 to 111 with 98 unused, which makes 111 members although TvoInfoIntEnd
    // is 112.
    EXPECT_EQ(MemberCount(EnumIdxTvoInfoInt), 1 + 111 + 1);
    EXPECT_EQ(MemberCount(EnumIdxTvoInfoDb), 1 + 41 + 1);
    EXPECT_EQ(MemberCount(EnumIdxTvoWhere), 1 + 40 + 1);
    EXPECT_EQ(MemberCount(EnumIdxTvoWarning), 1 + 11 + 1);
}

TEST(EnumTables, NamesAreUniqueAndLongestHas41Characters) {
    // One set serves all groups, so a name repeated in another group fails too.
    std::set<std::wstring> seen;
    std::size_t longest = 0;
    std::set<std::wstring> longestNames;
    for (int g = 0; g < EnumGroupCount; ++g)
        for (int k = 0; EnumMemberValues[g][k] >= 0; ++k) {
            const std::wstring name = EnumMemberNames[g][k];
            EXPECT_TRUE(seen.insert(name).second) << "duplicate name";
            EXPECT_EQ(name.compare(0, 3, L"Tvo"), 0);
            // A longer name empties the set before the equality test below adds it, so the set
            // ends up with every name that ties for the longest.
            if (name.size() > longest) {
                longest = name.size();
                longestNames.clear();
            }
            if (name.size() == longest) longestNames.insert(name);
        }
    // The length leaves out the terminating null, so a buffer for any of these names needs 42 wide
    // characters.
    EXPECT_EQ(longest, 41u);
    EXPECT_EQ(longestNames, (std::set<std::wstring>{L"TvoPrmIntMipLocalNodeHeuristicLocalSearch",
                                                    L"TvoPrmIntMipLocalNodeHeuristicLocalGreedy"}));
}

// Every member that is not a Begin marker is found by its value, and its name gives the value back.
TEST(EnumTables, EveryMemberRoundTripsBetweenNameAndValue) {
    for (int g = 0; g < EnumGroupCount; ++g)
        for (int k = (g <= 26 ? 1 : 0); EnumMemberValues[g][k] >= 0; ++k) {
            const int value = EnumMemberValues[g][k];
            EXPECT_STREQ(EnumMemberName(g, value), EnumMemberNames[g][k]);
            EXPECT_EQ(ValueOfName(EnumMemberNames[g][k]), value);
        }
}

TEST(EnumTables, MemberNameLookUp) {
    struct Case {
        int group;
        int value;
        const wchar_t* name;
    };
    // Unused values inside a list, values outside it and group indices out of range must all give
    // an empty string. A null pointer would fail, since EXPECT_STREQ treats null and empty as
    // different.
    const Case cases[] = {
        {EnumIdxTvoStatusKey, 3, L"TvoStaSb"},
        {EnumIdxTvoReturn, 0, L"TvoRetOk"},
        {EnumIdxTvoReturn, 54, L"TvoRetEnd"},
        {EnumIdxTvoOnOff, 2, L"TvoOnOffEnd"},
        {EnumIdxTvoObjSense, 2, L"TvoObjSenseIgnore"},
        {EnumIdxTvoObjSense, 3, L""},
        {EnumIdxTvoBndOptLevel, 0, L"TvoBndOptMinimum"},
        {EnumIdxTvoProblemFormat, 0, L""},
        {EnumIdxTvoProblemFormat, 1, L"TvoProblemFormatLp"},
        {EnumIdxTvoParamDb, 12, L""},
        {EnumIdxTvoParamDb, 13, L"TvoPrmDbOptTimeLimit"},
        {EnumIdxTvoInfoInt, 98, L""},
        {EnumIdxTvoInfoInt, 99, L"TvoInfoIntMipNodeCutGomoryFractional"},
        {EnumIdxTvoParamInt, 124, L"TvoPrmIntEnd"},
        {EnumIdxTvoWhere, 35, L"TvoWhereOptMipNodeOptStart"},
        {EnumIdxTvoStream, -1, L""},
        {-1, 0, L""},
        {EnumGroupCount, 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(EnumMemberName(c.group, c.value), c.name) << c.group << " " << c.value;
}

// Begin markers can be found by name though not by value. Values are unique only within a group,
// as the two parameters at 23 show, and neither a name in the wrong case nor a group's own name
// matches a member.
TEST(EnumTables, ValuesComeFromThePublicHeader) {
    EXPECT_EQ(ValueOfName(L"TvoRetBegin"), 0);
    EXPECT_EQ(ValueOfName(L"TvoRetUtf8Conversion"), TvoRetUtf8Conversion);
    EXPECT_EQ(ValueOfName(L"TvoPrmIntDebug"), 23);
    EXPECT_EQ(ValueOfName(L"TvoPrmDbMipBigM"), 23);
    EXPECT_EQ(ValueOfName(L"TvoInfoIntEnd"), 112);
    EXPECT_EQ(ValueOfName(L"TvoInfoDbEnd"), 41);
    EXPECT_EQ(ValueOfName(L"TvoCloudAgentSelectMethodEnd"), 4);
    EXPECT_EQ(ValueOfName(L"tvoStaSb"), -1);
    EXPECT_EQ(ValueOfName(L"TvoStatusKey"), -1);
}

}  // namespace
}  // namespace tvo

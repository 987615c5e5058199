// Enumeration names and values through the model.
#include <cstring>
#include <cwchar>
#include <string>

#include "interface/enums.h"
#include "model_testutil.h"

namespace tvo {
namespace {

// Checks the translation between enumeration member names and integer values, in both directions
// and through the narrow and wide calls. Two tests use fixed tables of chosen names, values and
// gaps, and a third walks EnumMemberNames and EnumMemberValues and sends each name through both
// directions. An unknown name or value is no error here: the call returns TvoRetOk and answers -1
// or an empty string. Ill-formed UTF-8 and null pointers do give error codes.
class EnumsTest : public ModelTest {};

TEST_F(EnumsTest, NameToValue) {
    // The lookup is exact: a changed case, a space at either end or a missing last letter gives
    // -1. Two names may share a value, as TvoRetOk and TvoRetBegin share 0.
    const struct {
        const wchar_t* name;
        int value;
    } cases[] = {
        {L"TvoStaSb", 3},
        {L"TvoRetOk", 0},
        {L"TvoRetBegin", 0},
        {L"TvoRetEnd", 54},
        {L"TvoWhereOptMipNodeOptStart", 35},
        {L"TvoPrmIntDebug", 23},
        {L"TvoObjSenseIgnore", 2},
        {L"tvoStaSb", -1},
        {L" TvoStaSb", -1},
        {L"TvoStaSb ", -1},
        {L"TvoStaS", -1},
        {L"", -1},
        {L"TvoStatusKey", -1},
    };
    for (const auto& c : cases) {
        // -99 differs from the -1 of an unknown name, so a call that returns TvoRetOk without
        // writing its result fails the check.
        int value = -99;
        EXPECT_EQ(TvoStringEnumToIntW(model_, c.name, &value), TvoRetOk);
        EXPECT_EQ(value, c.value) << std::string(c.name, c.name + std::wcslen(c.name));
    }
}

TEST_F(EnumsTest, ValueToName) {
    const struct {
        int group;
        int value;
        const wchar_t* name;
    } cases[] = {
        {1004, 3, L"TvoStaSb"},
        {1005, 0, L"TvoRetOk"},
        {1005, 54, L"TvoRetEnd"},
        {1001, 2, L"TvoOnOffEnd"},
        {1014, 2, L"TvoObjSenseIgnore"},
        {1014, 3, L""},
        {1034, 0, L"TvoBndOptMinimum"},
        {1028, 0, L""},
        {1028, 1, L"TvoProblemFormatLp"},
        {1008, 12, L""},
        {1019, 98, L""},
        {1019, 99, L"TvoInfoIntMipNodeCutGomoryFractional"},
        {0, 0, L""},
        {1000, 0, L""},
        {1035, 0, L""},
        {1005, -1, L""},
    };
    for (const auto& c : cases) {
        wchar_t wide[42];
        char narrow[42];
        // 42 characters hold the longest name, 41, and its terminator. The x filling makes the
        // empty-name cases pass only if the call really writes a terminator at the front.
        std::wmemset(wide, L'x', 42);
        std::memset(narrow, 'x', 42);
        EXPECT_EQ(TvoIntEnumToStringW(model_, c.group, c.value, wide), TvoRetOk);
        EXPECT_EQ(TvoIntEnumToString(model_, c.group, c.value, narrow), TvoRetOk);
        EXPECT_EQ(std::wstring(wide), c.name) << c.group << " " << c.value;
        EXPECT_EQ(std::string(narrow), std::string(c.name, c.name + std::wcslen(c.name)));
    }
}

TEST_F(EnumsTest, EveryMemberButBeginRoundTrips) {
    int longest = 0;
    ASSERT_EQ(TvoGetMaxEnumNameLength(model_, &longest), TvoRetOk);
    EXPECT_EQ(longest, 41);
    int members = 0;
    for (int g = 0; g < EnumGroupCount; ++g) {
        // A negative value ends the list of a group.
        for (int k = 0; EnumMemberValues[g][k] >= 0; ++k) {
            const std::wstring wname = EnumMemberNames[g][k];
            // A leading Begin member shares its value with another name, so it cannot come back: 0
            // in group 1005 reads TvoRetOk, not TvoRetBegin.
            if (k == 0 && wname.size() > 5 && wname.compare(wname.size() - 5, 5, L"Begin") == 0) continue;
            const std::string name(wname.begin(), wname.end());
            char back[42];
            int value = -1;
            ASSERT_EQ(TvoIntEnumToString(model_, EnumGroupNumberBase + g, EnumMemberValues[g][k], back),
                      TvoRetOk);
            EXPECT_EQ(std::string(back), name);
            ASSERT_EQ(TvoStringEnumToInt(model_, name.c_str(), &value), TvoRetOk);
            EXPECT_EQ(value, EnumMemberValues[g][k]) << name;
            ++members;
        }
    }
    // Without this bound, empty tables would let the loops pass having checked nothing.
    EXPECT_GT(members, 500);
}

TEST_F(EnumsTest, LongAndInvalidUtf8Names) {
    int value = 5;
    // The byte FF cannot occur in UTF-8, so the conversion fails before any lookup and value keeps
    // its 5.
    EXPECT_EQ(TvoStringEnumToInt(model_, "Tvo\xFF", &value), TvoRetUtf8Conversion);
    EXPECT_EQ(value, 5);
    // Far longer than any member name: no fixed buffer limits it, and it names nothing.
    const std::string longName = "TvoStaSb" + std::string(5000, 'b');
    EXPECT_EQ(TvoStringEnumToInt(model_, longName.c_str(), &value), TvoRetOk);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(TvoStringEnumToInt(model_, "TvoStaSb", &value), TvoRetOk);
    EXPECT_EQ(value, 3);
}

TEST_F(EnumsTest, NullPointersAreRefusedInEveryMode) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        int value = 0;
        EXPECT_EQ(TvoStringEnumToIntW(model_, nullptr, &value), TvoRetNullPtr);
        EXPECT_EQ(TvoStringEnumToInt(model_, "TvoOn", nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoIntEnumToStringW(model_, 1001, 1, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoIntEnumToString(model_, 1001, 1, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoGetMaxEnumNameLength(model_, nullptr), TvoRetNullPtr);
    }
}

}  // namespace
}  // namespace tvo

/*
 * Expands the X-macro lists of the enumeration groups into constant name and value arrays, one
 * pair per group, collects their addresses in tables indexed by group, and walks a pair in step to
 * turn a value into its member name.
 */
#include "interface/enums.h"

#include <cwchar>

namespace tvo {

namespace {

#define TVO_WIDEN_LITERAL(s) L##s
#define TVO_WIDEN(s) TVO_WIDEN_LITERAL(s)
#define TVO_MEMBER_NAME(member) TVO_WIDEN(#member),
#define TVO_MEMBER_VALUE(member) static_cast<int>(member),

// One name table and one value table per group.
#define TVO_GROUP_TABLES(index, number, name)                                             \
    static_assert((number) == EnumGroupNumberBase + (index), "group number of " #name);   \
    const wchar_t* const kNames##name[] = {TVO_ENUM_MEMBERS_##name(TVO_MEMBER_NAME) L""}; \
    const int kValues##name[] = {TVO_ENUM_MEMBERS_##name(TVO_MEMBER_VALUE) - 1};
// Each member expands with a trailing comma, so the closing L"" and -1 end both arrays at the same
// position; a negative member value would end the scan early.
TVO_ENUM_GROUPS(TVO_GROUP_TABLES)
#undef TVO_GROUP_TABLES

bool IsBeginMember(const wchar_t* name) {
    static const wchar_t kBegin[] = L"Begin";
    const std::size_t len = std::wcslen(name);
    const std::size_t suffix = sizeof(kBegin) / sizeof(kBegin[0]) - 1;
    // The length test must come first, or a short name would be read before its start; for 11
    // characters the compare begins at offset 6.
    return len >= suffix && std::wcscmp(name + len - suffix, kBegin) == 0;
}

}  // namespace

#define TVO_GROUP_NAME(index, number, name) TVO_WIDEN(#name),
const wchar_t* const EnumGroupNames[EnumGroupCount + 1] = {TVO_ENUM_GROUPS(TVO_GROUP_NAME) nullptr};
#undef TVO_GROUP_NAME

#define TVO_GROUP_NAME_TABLE(index, number, name) kNames##name,
const wchar_t* const* const EnumMemberNames[EnumGroupCount + 1] = {
    TVO_ENUM_GROUPS(TVO_GROUP_NAME_TABLE) nullptr};
#undef TVO_GROUP_NAME_TABLE

#define TVO_GROUP_VALUE_TABLE(index, number, name) kValues##name,
const int* const EnumMemberValues[EnumGroupCount + 1] = {TVO_ENUM_GROUPS(TVO_GROUP_VALUE_TABLE) nullptr};
#undef TVO_GROUP_VALUE_TABLE

const wchar_t* EnumMemberName(int groupIndex, int value) {
    // Index 34 is refused too, since it holds the null end entry.
    if (groupIndex < 0 || groupIndex >= EnumGroupCount) return L"";
    const wchar_t* const* names = EnumMemberNames[groupIndex];
    const int* values = EnumMemberValues[groupIndex];
    // An empty group has L"" here, so k stays 0 and meets -1 at once.
    int k = IsBeginMember(names[0]) ? 1 : 0;
    for (; values[k] >= 0; ++k) {
        if (values[k] == value) return names[k];
    }
    return L"";
}

}  // namespace tvo

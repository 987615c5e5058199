// Enumeration names and values: the interface's 34 groups turned into names and back.
#include <cwchar>

#include "interface/enums.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"
#include "tools/utf.h"

namespace tvo {

namespace {

// The member of the group with this number whose value is given, or the empty name.
const wchar_t* MemberName(int group, int value) {
    // Group numbers start at EnumGroupNumberBase, table indices at 0: the base itself gives index
    // 0, while base + EnumGroupCount gives EnumGroupCount and falls out of range. The range test
    // has to come before the lookup, and a group outside it yields the empty name instead of an
    // error.
    const int index = group - EnumGroupNumberBase;
    return index >= 0 && index < EnumGroupCount ? EnumMemberName(index, value) : L"";
}

}  // namespace

// The length excludes the terminating NUL, so a buffer for IntEnumToStringW needs one character
// more than the value returned here.
void Model::GetMaxEnumNameLength(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            std::size_t longest = 0;
            for (int g = 0; EnumMemberNames[g] != nullptr; ++g) {
                const wchar_t* const* names = EnumMemberNames[g];
                // Names and values are parallel tables. A negative value ends each group and a
                // null pointer ends the list of groups, so no member can have a negative value.
                for (int k = 0; EnumMemberValues[g][k] >= 0; ++k) {
                    const std::size_t n = std::wcslen(names[k]);
                    if (n > longest) longest = n;
                }
            }
            *len = static_cast<int>(longest);
        });
}

// A name that matches no member is no error: the value stays at -1, which no member can have.
void Model::StringEnumToIntW(const wchar_t* name, int* value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(value);
        },
        [&] {
            *value = -1;
            // Exact, case-sensitive comparison of whole names; names are unique over all groups.
            for (int g = 0; EnumMemberNames[g] != nullptr; ++g) {
                const wchar_t* const* names = EnumMemberNames[g];
                const int* values = EnumMemberValues[g];
                for (int k = 0; values[k] >= 0; ++k) {
                    if (std::wcscmp(names[k], name) == 0) {
                        *value = values[k];
                        return;
                    }
                }
            }
        });
}

void Model::StringEnumToInt(const char* name, int* value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(value);
        },
        [&] { StringEnumToIntW(Utf8ToWideBuf(name), value); });
}

// No buffer size is passed in, so the caller must provide room for the longest name and its NUL.
// An unknown group writes an empty string.
void Model::IntEnumToStringW(int group, int value, wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] { std::wcscpy(name, MemberName(group, value)); });
}

void Model::IntEnumToString(int group, int value, char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] {
            // The name is looked up once for its length, to size the wide buffer, and again by the
            // call that fills it.
            wchar_t* wide = WideBuf(std::wcslen(MemberName(group, value)));
            IntEnumToStringW(group, value, wide);
            std::uint64_t len = 0;
            TvoToUtf8(wide, std::wcslen(wide), name, len);
        });
}

}  // namespace tvo

// Run-time name and value tables of the 34 interface enumeration groups.
//
// Built from the X-macro lists of enumgroups.def, with the values taken from the enumerators of
// tarvo.h, so names and values have a single source. Constant data shared by every model and
// thread.
#ifndef TVO_INTERFACE_ENUMS_H
#define TVO_INTERFACE_ENUMS_H

#include "interface/enumgroups.def"
#include "tarvo.h"

namespace tvo {

// Group indices (0 to 33), the numbering the library uses inside; a parameter's kind is one.
enum EnumGroupIndex : int {
#define TVO_ENUM_GROUP_INDEX(index, number, name) EnumIdx##name = index,
    TVO_ENUM_GROUPS(TVO_ENUM_GROUP_INDEX)
#undef TVO_ENUM_GROUP_INDEX
        EnumGroupCount = 34
};

// The interface's group numbers are the indices shifted by this.
constexpr int EnumGroupNumberBase = 1001;

// The 34 group names in index order, then a null entry.
extern const wchar_t* const EnumGroupNames[EnumGroupCount + 1];

// Per group the member names in list order, ended by an empty name; then a null entry.
extern const wchar_t* const* const EnumMemberNames[EnumGroupCount + 1];

// Per group the member values, parallel to the names, ended by -1; then a null entry.
extern const int* const EnumMemberValues[EnumGroupCount + 1];

// Name of the first member of group `groupIndex` whose value is `value`, passing over the group's
// opening Begin member (the closing End member counts); the empty name when no member has it.
// The group index must lie in 0 to 33.
const wchar_t* EnumMemberName(int groupIndex, int value);

}  // namespace tvo

#endif  // TVO_INTERFACE_ENUMS_H

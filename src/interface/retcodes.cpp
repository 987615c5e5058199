#include "interface/retcodes.h"

#include "interface/retcodes.def"
#include "tarvo.h"

namespace tvo {

namespace {

struct RetCodeEntry {
    int value;
    const wchar_t* name;
    const wchar_t* description;
};

#define TVO_RETCODE_ENTRY(name, description) {name, L"" #name, description},
const RetCodeEntry kRetCodes[] = {TVO_RETURN_CODES(TVO_RETCODE_ENTRY)};
#undef TVO_RETCODE_ENTRY

// TvoRetBegin (the first entry) shares its value with TvoRetOk and TvoRetEnd lies past the last
// code: neither names a code.
const RetCodeEntry* FindRetCode(int code) {
    if (code < TvoRetOk || code >= TvoRetEnd) return nullptr;
    for (const RetCodeEntry& entry : kRetCodes) {
        if (&entry == &kRetCodes[0]) continue;
        if (entry.value == code) return &entry;
    }
    return nullptr;
}

}  // namespace

const wchar_t* RetCodeName(int code) {
    const RetCodeEntry* entry = FindRetCode(code);
    return entry != nullptr ? entry->name : L"";
}

const wchar_t* RetCodeDescription(int code) {
    const RetCodeEntry* entry = FindRetCode(code);
    return entry != nullptr ? entry->description : L"";
}

}  // namespace tvo

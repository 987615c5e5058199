// Names and description texts of the return codes.
#ifndef TVO_INTERFACE_RETCODES_H
#define TVO_INTERFACE_RETCODES_H

namespace tvo {

// The name (for example L"TvoRetSpace") and the description of return code `code`: those of the
// member with that value, TvoRetOk for 0. Codes outside 0 to 53, and values no member has, give the
// empty text.
const wchar_t* RetCodeName(int code);
const wchar_t* RetCodeDescription(int code);

}  // namespace tvo

#endif  // TVO_INTERFACE_RETCODES_H

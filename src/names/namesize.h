// Length of a name in wide characters or in UTF-8 bytes, shared by both name storages.
#ifndef TVO_NAMES_NAMESIZE_H
#define TVO_NAMES_NAMESIZE_H

#include <cstddef>
#include <string>
#include <vector>

namespace tvo {

// The buffer grows to the 4 bytes per character plus terminator that the strict conversion
// needs, so no name is too long for it. A length above the int range raises code 33; a name
// that has no UTF-8 form raises code 34.
int NameSize(const std::wstring& name, bool utf8, std::vector<char>& buf);
// The same for the length characters at name.
int NameSize(const wchar_t* name, std::size_t length, bool utf8, std::vector<char>& buf);

}  // namespace tvo

#endif

/*
 * Measures a name in wide characters or, by converting it into a reusable buffer, in UTF-8 bytes.
 */
#include "names/namesize.h"

#include <cstdint>

#include <boost/numeric/conversion/cast.hpp>

#include "tools/exc.h"
#include "tools/utf.h"

namespace tvo {

int NameSize(const std::wstring& name, bool utf8, std::vector<char>& buf) {
    return NameSize(name.data(), name.size(), utf8, buf);
}

int NameSize(const wchar_t* name, std::size_t length, bool utf8, std::vector<char>& buf) {
    TVO_TRY {
        if (!utf8 || length == 0) {
            return boost::numeric_cast<int>(length);
        }
        const std::size_t need = 4 * length + 1;
        if (buf.size() < need) {
            // A name of 3 characters asks for 4 * 3 + 1 = 13 bytes; a buffer already that large is
            // kept.
            buf.resize(need);
        }
        std::uint64_t written = 0;
        TvoToUtf8(name, length, buf.data(), written);
        return boost::numeric_cast<int>(written);
    }
    TVO_CATCH
}

}  // namespace tvo

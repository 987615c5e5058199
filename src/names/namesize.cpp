#include "names/namesize.h"

#include <cstdint>

#include <boost/numeric/conversion/cast.hpp>

#include "tools/exc.h"
#include "tools/utf.h"

namespace tvo {

int NameSize(const std::wstring& name, bool utf8, std::vector<char>& buf) {
    TVO_TRY {
        if (!utf8 || name.empty()) {
            return boost::numeric_cast<int>(name.size());
        }
        const std::size_t need = 4 * name.size() + 1;
        if (buf.size() < need) {
            buf.resize(need);
        }
        std::uint64_t written = 0;
        TvoToUtf8(name.data(), name.size(), buf.data(), written);
        return boost::numeric_cast<int>(written);
    }
    TVO_CATCH
}

}  // namespace tvo

// Methods of the search whose bodies are still being written. Each reports an internal error if
// reached, so that the library links and a search that gets here fails loudly instead of silently.
#include "mip/mip.h"
#include "tools/exc.h"

namespace tvo {

void Mip::Optimize() {
    TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo

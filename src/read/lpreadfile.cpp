// The LP reader over the library's Model.
#include "model/model.h"
#include "read/lpreader.h"
#include "read/lpreadtarget.h"
#include "tools/exc.h"

namespace tvo {

void ReadLpFile(Model& model, Log& log, std::wistream& in, bool unused, bool quiet) {
    TVO_TRY {
        LpReadTargetOf<Model> target(model);
        ReadLpText(target, model.GetTools(), log, in, unused, quiet);
    }
    TVO_CATCH
}

}  // namespace tvo

// The crossed-bounds test of the optimize entry: an item whose lower bound lies above its upper
// bound by more than the primal tolerance makes the problem infeasible before any solve, so no
// solver ever sees (or reports an optimum for) an empty box.
#include <ostream>

#include "model/model.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

bool Model::OptimizeFindCrossedBound() {
    TVO_TRY {
        const double tol = prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        auto find = [&](const RowColData& data, int count, const Names& names, const wchar_t* label) {
            const char* keys = data.GetKeys();
            const double* los = data.GetLos();
            const double* ups = data.GetUps();
            for (int i = 0; i < count; ++i) {
                // Only a key that makes both bounds active can cross them.
                if (!HasLoBound(keys[i]) || !HasUpBound(keys[i]) || !(los[i] - ups[i] > tol)) continue;
                std::wostream& os = tools_.Logs(TvoStrInfo, LogSrcGeneral, false);
                os << label << i;
                const wchar_t* name = i < names.GetSize() ? names.GetName(i) : nullptr;
                if (name != nullptr && name[0] != L'\0') os << L" (" << name << L")";
                os << L" has lower bound " << los[i] << L" above its upper bound " << ups[i]
                   << L": the problem is primal infeasible" << std::endl;
                return true;
            }
            return false;
        };
        return find(consdata_, numcons_, consnames_, L"Constraint ") ||
               find(varsdata_, numvars_, varsnames_, L"Variable ");
    }
    TVO_CATCH
}

}  // namespace tvo

// The empty-box test of the optimize entry: an item whose lower bound lies above its upper bound by
// more than the primal tolerance, or whose active bound lies at infinity on the side no finite
// value reaches (a lower bound at or above 1e30, an upper bound at or below -1e30, either bound of
// a fixed item at or beyond +-1e30), makes the problem infeasible before any solve, so no solver
// ever sees (or reports an optimum for) an empty box, nor computes with an infinite bound it would
// have to meet.
#include <ostream>

#include "model/model.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// Magnitudes from here on are infinite, as the readers and the debug bound check take them.
constexpr double kInfinity = 1e30;

}  // namespace

bool Model::OptimizeFindCrossedBound() {
    TVO_TRY {
        const double tol = prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        auto find = [&](const RowColData& data, int count, const Names& names, const wchar_t* label) {
            const char* keys = data.GetKeys();
            const double* los = data.GetLos();
            const double* ups = data.GetUps();
            for (int i = 0; i < count; ++i) {
                const bool hasLo = HasLoBound(keys[i]);
                const bool hasUp = HasUpBound(keys[i]);
                // Only a key that makes both bounds active can cross them.
                const bool crossed = hasLo && hasUp && los[i] - ups[i] > tol;
                // A fixed item is to equal each of its bounds: one at infinity on either side is
                // out of reach.
                const bool fixed = keys[i] == TvoBndFx;
                const bool loAtInfinity = hasLo && (los[i] >= kInfinity || (fixed && los[i] <= -kInfinity));
                const bool upAtInfinity = hasUp && (ups[i] <= -kInfinity || (fixed && ups[i] >= kInfinity));
                if (!crossed && !loAtInfinity && !upAtInfinity) continue;
                std::wostream& os = tools_.Logs(TvoStrInfo, LogSrcGeneral, false);
                os << label << i;
                const wchar_t* name = i < names.GetSize() ? names.GetName(i) : nullptr;
                if (name != nullptr && name[0] != L'\0') os << L" (" << name << L")";
                if (loAtInfinity)
                    os << L" has lower bound " << los[i] << L", no finite value reaches it";
                else if (upAtInfinity)
                    os << L" has upper bound " << ups[i] << L", no finite value reaches it";
                else
                    os << L" has lower bound " << los[i] << L" above its upper bound " << ups[i];
                os << L": the problem is primal infeasible" << std::endl;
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

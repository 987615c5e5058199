// Information items: single integer and double figures of the model's runs.
#include <climits>
#include <cstdint>
#include <ostream>

#include "interface/enums.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

// Reading an item marks it set, so an unset item is reported once until the table is reset.

void Model::GetIntInfo64(TvoInfoInt item, long long* value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(value);
            TvoDebugI(item, 0, TvoInfoIntEnd);
        },
        [&] {
            if (!infoint_.IsSet(item)) {
                tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Accessing unset TvoInfoInt : " << EnumMemberName(EnumIdxTvoInfoInt, item)
                    << std::endl;
            }
            *value = infoint_.Item(item).Value();
        });
}

void Model::GetIntInfo(TvoInfoInt item, int* value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(value);
            TvoDebugI(item, 0, TvoInfoIntEnd);
        },
        [&] {
            long long wide = 0;
            GetIntInfo64(item, &wide);
            // Values too large for 32 bits saturate; others keep their low 32 bits.
            *value = wide > INT_MAX ? INT_MAX : static_cast<int>(static_cast<std::uint32_t>(wide));
        });
}

void Model::GetDbInfo(TvoInfoDb item, double* value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(value);
            TvoDebugI(item, 0, TvoInfoDbEnd);
        },
        [&] {
            if (!infodb_.IsSet(item)) {
                tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Accessing unset TvoInfoDb : " << EnumMemberName(EnumIdxTvoInfoDb, item) << std::endl;
            }
            *value = infodb_.Item(item).Value();
        });
}

}  // namespace tvo

// The node LP's sides widened for one solve and put back as they were.
#include "tree/nodelpretry.h"

#include <cmath>

#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

WidenedSides::WidenedSides(RowColData& data, int count, const char* types, double widen, double intWiden)
    : data_(data), kept_(MemStl<Kept>(&data.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)) {
    const char* keys = data.GetKeys();
    kept_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char key = keys[i];
        if (!HasLoBound(key) && !HasUpBound(key)) continue;
        const double lo = data.GetLos()[i];
        const double up = data.GetUps()[i];
        kept_.push_back({i, key, lo, up});
        // An integer item's value lies within the integrality tolerance of an integer: past an
        // integral side by at most that, past another side by as much as a continuous item.
        const bool integer = types != nullptr && IsIntegerType(types[i]);
        auto by = [&](double side) { return integer && side == std::floor(side) ? intWiden : widen; };
        if (key == TvoBndFx) data.SetKeyI(i, TvoBndRa);
        if (HasLoBound(key)) data.SetLoI(i, lo - by(lo));
        if (HasUpBound(key)) data.SetUpI(i, up + by(up));
    }
}

WidenedSides::~WidenedSides() {
    for (const Kept& k : kept_) {
        data_.SetKeyI(k.item, k.key);
        data_.SetLoI(k.item, k.lo);
        data_.SetUpI(k.item, k.up);
    }
}

}  // namespace tvo

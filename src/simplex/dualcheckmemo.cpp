// DualCheckMemo: the last dual solution check's figures, kept with their inputs.
#include "simplex/dualcheckmemo.h"

#include <cstring>

namespace tvo {

// Serials grow by one from 0, so the first run gets 1 and the number of any earlier run stops
// matching in Find and Store at once.
long long DualCheckMemo::Begin() {
    valid_ = false;
    return ++serial_;
}

bool DualCheckMemo::Find(long long run, const Span* spans, int count, Figures& figures) const {
    // Zero needs its own test: until the first Begin serial_ is 0 too, and the comparison alone
    // would accept it.
    if (!valid_ || run == 0 || run != serial_ || count < 0 ||
        static_cast<std::size_t>(count) != sizes_.size())
        return false;
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
        const std::size_t size = sizes_[static_cast<std::size_t>(k)];
        if (spans[k].bytes != size || (size > 0 && spans[k].data == nullptr)) return false;
        if (size > 0 && std::memcmp(bytes_.data() + at, spans[k].data, size) != 0) return false;
        at += size;
    }
    figures = figures_;
    return true;
}

void DualCheckMemo::Store(long long run, const Span* spans, int count, const Figures& figures) {
    // Validity goes first, so an early return or a throwing resize cannot leave a half-written
    // copy that Find would accept. A span of zero bytes may have null data; one with bytes may
    // not.
    valid_ = false;
    if (run == 0 || run != serial_ || count < 0) return;
    std::size_t total = 0;
    for (int k = 0; k < count; ++k) {
        if (spans[k].bytes > 0 && spans[k].data == nullptr) return;
        total += spans[k].bytes;
    }
    bytes_.resize(total);
    sizes_.resize(static_cast<std::size_t>(count));
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
        const std::size_t size = spans[k].bytes;
        sizes_[static_cast<std::size_t>(k)] = size;
        if (size > 0) std::memcpy(bytes_.data() + at, spans[k].data, size);
        at += size;
    }
    figures_ = figures;
    valid_ = true;
}

}  // namespace tvo

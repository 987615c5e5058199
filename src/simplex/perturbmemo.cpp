// PerturbMemo: the perturbation's answers about the costs, kept with their inputs.
#include "simplex/perturbmemo.h"

#include <cstring>

namespace tvo {

namespace {

// Bitwise equality of n doubles: a cost that turned from 0 into -0 counts as changed.
bool SameBits(const std::vector<double>& kept, const double* values, int n) {
    return n == 0 || std::memcmp(kept.data(), values, static_cast<std::size_t>(n) * sizeof(double)) == 0;
}

}  // namespace

bool PerturbMemo::Matches(int n, const double* cost, const double* scale) const {
    if (!valid_ || n < 0 || static_cast<std::size_t>(n) != cost_.size()) return false;
    if ((scale != nullptr) != scaled_) return false;
    if (n > 0 && cost == nullptr) return false;
    if (!SameBits(cost_, cost, n)) return false;
    return scale == nullptr || SameBits(scale_, scale, n);
}

void PerturbMemo::Store(int n, const double* cost, const double* scale, double avg, int manyDistinct) {
    valid_ = false;
    const std::size_t count = static_cast<std::size_t>(n > 0 ? n : 0);
    cost_.assign(cost, cost + (cost != nullptr ? count : 0));
    if (cost_.size() != count) return;
    scaled_ = scale != nullptr;
    if (scaled_)
        scale_.assign(scale, scale + count);
    else
        scale_.clear();
    avg_ = avg;
    manyDistinct_ = manyDistinct;
    valid_ = true;
}

void PerturbMemo::Clear() {
    valid_ = false;
    manyDistinct_ = -1;
}

}  // namespace tvo

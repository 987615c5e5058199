// Visiting a list in shuffled contiguous blocks.
#include "mip/shuffledblockiterator.h"

#include <utility>

#include "tools/tools.h"

namespace tvo {

void ShuffledBlockIterator::Start(const int* begin, int n) {
    items_ = n;
    begin_ = begin;
    end_ = begin + n;
    blocks_ = 0;
    // The division truncates: 49 items give size 0 and so 49 one-item blocks, while 120 items give
    // size 2 and 50 blocks.
    const int size = static_cast<int>(n / 50.0);
    if (size == 0) {
        // Fewer items than blocks: one item each.
        for (int k = 0; k < n; ++k) {
            starts_[k] = begin + k;
            ends_[k] = begin + k + 1;
        }
        blocks_ = n;
    } else {
        const int* p = begin;
        while (p < end_ && blocks_ < kMaxBlocks) {
            starts_[blocks_] = p;
            p += size;
            ends_[blocks_] = p;
            ++blocks_;
        }
        // Takes in the remainder: with 120 items the 50 blocks of 2 end at item 100, so the last
        // one grows to 22.
        ends_[blocks_ - 1] = end_;
    }
    for (int k = 0; k < blocks_; ++k) {
        const int x = tools_->Uniform(blocks_);
        const int y = tools_->Uniform(blocks_);
        // Both arrays swap the same pair, which keeps each start with its own end.
        std::swap(starts_[x], starts_[y]);
        std::swap(ends_[x], ends_[y]);
    }
    block_ = 0;
    pos_ = blocks_ > 0 ? starts_[0] : end_;
}

bool ShuffledBlockIterator::Next(int& item) {
    if (blocks_ == 0) return false;
    // At the end pos_ stays put, so further calls keep returning false.
    while (pos_ >= ends_[block_]) {
        if (block_ + 1 >= blocks_) return false;
        ++block_;
        pos_ = starts_[block_];
    }
    item = *pos_++;
    return true;
}

}  // namespace tvo

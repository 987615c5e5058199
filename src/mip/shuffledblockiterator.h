// Visits a list of ints in at most 50 contiguous blocks taken in a random order, so that a
// bounded sample spreads over the whole list at the cost of a few draws.
#ifndef TVO_MIP_SHUFFLEDBLOCKITERATOR_H
#define TVO_MIP_SHUFFLEDBLOCKITERATOR_H

#include "tools/assertion.h"

namespace tvo {

class Tools;

class ShuffledBlockIterator {
public:
    static constexpr int kMaxBlocks = 50;

    explicit ShuffledBlockIterator(Tools* tools) : tools_(tools) {}
    // Not copied: the block arrays are only partly set.
    ShuffledBlockIterator(const ShuffledBlockIterator&) = delete;
    ShuffledBlockIterator& operator=(const ShuffledBlockIterator&) = delete;

    // Splits [begin, begin + n) into blocks and shuffles their order: two draws of
    // Tools::Uniform per block.
    void Start(const int* begin, int n);
    // The next item, false when the list is exhausted.
    bool Next(int& item);

    int GetBlockCount() const { return blocks_; }
    // Only the blocks of the last Start are set.
    int GetBlockSize(int b) const {
        TVO_DEBUG_ASSERT(b >= 0 && b < blocks_);
        return static_cast<int>(ends_[b] - starts_[b]);
    }

private:
    Tools* tools_;
    int items_ = 0;
    int blocks_ = 0;
    int block_ = 0;
    // Only the first blocks_ entries are read, and Start writes them: the rest stay unset, which
    // spares the rounding probes, which build an iterator at every step, zeroing both arrays.
    const int* starts_[kMaxBlocks];
    const int* ends_[kMaxBlocks];
    const int* begin_ = nullptr;
    const int* end_ = nullptr;
    const int* pos_ = nullptr;
};

}  // namespace tvo

#endif  // TVO_MIP_SHUFFLEDBLOCKITERATOR_H

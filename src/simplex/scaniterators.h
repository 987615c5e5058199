// Walks over a contiguous list of (index, value) entries, in stored order or in a randomised
// order of chunks. The three iterators are interchangeable as the `iteratortype` of the code that
// scans a sparse vector:
//
//   FastIterator               positions 0, 1, ..., c - 1
//   ForwardRandomIterator<N>   N chunks of consecutive positions from the front (the last chunk
//                              takes the left-over entries), in random chunk order, each upwards
//   ReverseRandomIterator<N>   N chunks counted from the end (the first chunk of the list takes
//                              the left-over entries), in random chunk order, each downwards
//
// With fewer entries than N every entry is a chunk of its own. Building a random iterator over
// K chunks draws exactly 2K values from the context's generator (K pairwise exchanges), so equal
// seeds visit the entries in equal order. No heap allocation: the chunk table lives inside the
// iterator. The list must not change while the iterator is in use. SkipDraws(c, tools) makes the
// draws that building an iterator over c entries makes, without the chunk table: for a scan that
// turns out not to be needed.
#ifndef TVO_SIMPLEX_SCANITERATORS_H
#define TVO_SIMPLEX_SCANITERATORS_H

#include <utility>

#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

template <class Entry>
class FastIterator {
public:
    FastIterator(const Entry* first, int count, Tools* /*tools*/) : pos_(first), end_(first + count) {}
    static void SkipDraws(int /*count*/, Tools* /*tools*/) {}

    const Entry& Current() const { return *pos_; }
    void Next() { ++pos_; }
    bool IsEnd() const { return pos_ == end_; }

private:
    const Entry* pos_;
    const Entry* end_;
};

namespace scaniter {

// One chunk in visiting order: its first position and the position one step past its last.
struct Chunk {
    int first;
    int stop;
};

// K exchanges of two slots drawn uniformly, a first and then b.
inline void ShuffleChunks(Chunk* slots, int k, Tools* tools) {
    tools->GetGenerator().BelowPairs(k, k, [slots](int a, int b) {
        if (a != b) std::swap(slots[a], slots[b]);
    });
}

// The draws of ShuffleChunks over k chunks, without the exchanges.
inline void SkipShuffle(int k, Tools* tools) {
    tools->GetGenerator().SkipPairs(k);
}

// Chunks of a random iterator over count entries: N, or one per entry when there are fewer.
template <int N>
inline int ChunkCount(int count) {
    return count / N >= 1 ? N : count;
}

}  // namespace scaniter

template <class Entry, int N>
class ForwardRandomIterator {
    static_assert(N >= 1, "at least one chunk");

public:
    ForwardRandomIterator(const Entry* first, int count, Tools* tools)
        : list_(first), k_(0), slot_(0), pos_(0) {
        const int w = count / N;
        if (w >= 1) {
            k_ = N;
            for (int k = 0; k < N; ++k) {
                slots_[k].first = k * w;
                slots_[k].stop = k == N - 1 ? count : (k + 1) * w;
            }
        } else {
            k_ = count;
            for (int k = 0; k < count; ++k) {
                slots_[k].first = k;
                slots_[k].stop = k + 1;
            }
        }
        scaniter::ShuffleChunks(slots_, k_, tools);
        if (k_ > 0) pos_ = slots_[0].first;
    }
    static void SkipDraws(int count, Tools* tools) {
        scaniter::SkipShuffle(scaniter::ChunkCount<N>(count), tools);
    }

    const Entry& Current() const { return list_[pos_]; }
    void Next() {
        if (++pos_ == slots_[slot_].stop && ++slot_ < k_) pos_ = slots_[slot_].first;
    }
    bool IsEnd() const { return slot_ >= k_; }

private:
    const Entry* list_;
    scaniter::Chunk slots_[N];
    int k_;
    int slot_;
    int pos_;
};

template <class Entry, int N>
class ReverseRandomIterator {
    static_assert(N >= 1, "at least one chunk");

public:
    ReverseRandomIterator(const Entry* first, int count, Tools* tools)
        : list_(first), k_(0), slot_(0), pos_(0) {
        const int w = count / N;
        if (w >= 1) {
            k_ = N;
            for (int k = 0; k < N; ++k) {
                slots_[k].first = count - 1 - k * w;
                slots_[k].stop = k == N - 1 ? -1 : count - (k + 1) * w - 1;
            }
        } else {
            k_ = count;
            for (int k = 0; k < count; ++k) {
                slots_[k].first = k;
                slots_[k].stop = k - 1;
            }
        }
        scaniter::ShuffleChunks(slots_, k_, tools);
        if (k_ > 0) pos_ = slots_[0].first;
    }
    static void SkipDraws(int count, Tools* tools) {
        scaniter::SkipShuffle(scaniter::ChunkCount<N>(count), tools);
    }

    const Entry& Current() const { return list_[pos_]; }
    void Next() {
        if (--pos_ == slots_[slot_].stop && ++slot_ < k_) pos_ = slots_[slot_].first;
    }
    bool IsEnd() const { return slot_ >= k_; }

private:
    const Entry* list_;
    scaniter::Chunk slots_[N];
    int k_;
    int slot_;
    int pos_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_SCANITERATORS_H

// Scan iterators: chunk layout, visiting every entry once, the number and order of draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "env/env.h"
#include "simplex/scaniterators.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {
namespace {

typedef IdxPair<double> Entry;

// Entry i carries i as its index, so the indices read while scanning are the stored positions
// themselves.
std::vector<Entry> MakeList(int c) {
    std::vector<Entry> list(c);
    for (int i = 0; i < c; ++i) list[i] = Entry{i, static_cast<double>(i)};
    return list;
}

// Visiting order as positions.
template <class It>
std::vector<int> Visit(const std::vector<Entry>& list, Tools& tools) {
    // The random iterators draw from the generator of tools, so the visiting order depends on the
    // seed set before this call.
    It it(list.data(), static_cast<int>(list.size()), &tools);
    std::vector<int> order;
    for (; !it.IsEnd(); it.Next()) order.push_back(it.Current().idx);
    return order;
}

// Number of generator draws consumed by f.
template <class F>
int DrawsOf(Tools& tools, F f) {
    // The draws are not counted directly. The value that follows f is looked up in the sequence
    // restarted from the same seed, and the number of values before it is the count: 0 if f drew
    // nothing, -1 if no match turns up within 100000 values. f must not reseed, and the generator
    // is left reseeded and advanced for the caller.
    tools.SetSeed(77);
    f();
    const double next = tools.GetGenerator()();
    tools.SetSeed(77);
    for (int k = 0; k < 100000; ++k)
        if (tools.GetGenerator()() == next) return k;
    return -1;
}

TEST(ScanIterators, FastIteratorVisitsInStoredOrder) {
    Env env;
    Tools tools(&env);
    for (int c : {0, 1, 7}) {
        const std::vector<Entry> list = MakeList(c);
        std::vector<int> want(c);
        for (int i = 0; i < c; ++i) want[i] = i;
        EXPECT_EQ(Visit<FastIterator<Entry>>(list, tools), want);
        EXPECT_EQ(DrawsOf(tools, [&] { Visit<FastIterator<Entry>>(list, tools); }), 0);
    }
}

// The visiting order a random iterator must give for the given chunks (in table order): the
// chunks exchanged pairwise by K pairs of draws, then read one after the other.
std::vector<int> ShuffledOrder(std::vector<std::vector<int>> chunks, Tools& tools) {
    const int k = static_cast<int>(chunks.size());
    for (int t = 0; t < k; ++t) {
        // Two separate statements fix which draw comes first. When a equals b the swap changes
        // nothing, yet both draws are spent, so k chunks always cost 2k draws. With four chunks,
        // the pair (0, 3) exchanges the first and the last.
        const int a = tools.Uniform(k);
        const int b = tools.Uniform(k);
        std::swap(chunks[a], chunks[b]);
    }
    std::vector<int> order;
    for (const auto& ch : chunks) order.insert(order.end(), ch.begin(), ch.end());
    return order;
}

TEST(ScanIterators, TenEntriesInFourChunks) {
    Env env;
    Tools tools(&env);
    const std::vector<Entry> list = MakeList(10);
    for (unsigned seed : {1u, 2u, 3u, 42u}) {
        tools.SetSeed(seed);
        // Chunk width is 10 / 4 = 2, and the remainder of 2 goes to the last chunk, which gets 4
        // entries. The seed is set again before the iterator runs because working out the expected
        // order uses up the same draws.
        const std::vector<int> fwd = ShuffledOrder({{0, 1}, {2, 3}, {4, 5}, {6, 7, 8, 9}}, tools);
        tools.SetSeed(seed);
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((Visit<ForwardRandomIterator<Entry, 4>>(list, tools)), fwd);
        tools.SetSeed(seed);
        // The reverse scan cuts its chunks from the end of the list, so the long chunk covers the
        // lowest positions, 3 down to 0.
        const std::vector<int> rev = ShuffledOrder({{9, 8}, {7, 6}, {5, 4}, {3, 2, 1, 0}}, tools);
        tools.SetSeed(seed);
        EXPECT_EQ((Visit<ReverseRandomIterator<Entry, 4>>(list, tools)), rev);
    }
}

TEST(ScanIterators, FewerEntriesThanChunksAndExactMultiples) {
    Env env;
    Tools tools(&env);
    tools.SetSeed(99);
    // With 3 entries and up to 10 chunks there are three chunks of one entry, and the draws range
    // over 3, not 10. The same expected order serves both directions: here the reverse iterator's
    // chunk table also starts at position 0.
    const std::vector<int> single = ShuffledOrder({{0}, {1}, {2}}, tools);
    tools.SetSeed(99);
    EXPECT_EQ((Visit<ForwardRandomIterator<Entry, 10>>(MakeList(3), tools)), single);
    tools.SetSeed(99);
    EXPECT_EQ((Visit<ReverseRandomIterator<Entry, 10>>(MakeList(3), tools)), single);
    // c = N * w: N chunks of exactly w entries.
    tools.SetSeed(7);
    const std::vector<int> fwd = ShuffledOrder({{0, 1, 2}, {3, 4, 5}}, tools);
    tools.SetSeed(7);
    EXPECT_EQ((Visit<ForwardRandomIterator<Entry, 2>>(MakeList(6), tools)), fwd);
    tools.SetSeed(7);
    const std::vector<int> rev = ShuffledOrder({{5, 4, 3}, {2, 1, 0}}, tools);
    tools.SetSeed(7);
    EXPECT_EQ((Visit<ReverseRandomIterator<Entry, 2>>(MakeList(6), tools)), rev);
}

template <int N>
void CheckEveryEntryOnce(Tools& tools) {
    // The counts lie below, at and just above N, where the layout changes from single-entry chunks
    // to N chunks with a remainder in the last.
    for (int c : {0, 1, 2, N - 1, N, N + 1, 2 * N, 3 * N + 2, 1000}) {
        if (c < 0) continue;
        const std::vector<Entry> list = MakeList(c);
        for (int dir = 0; dir < 2; ++dir) {
            std::vector<int> order = dir == 0 ? Visit<ForwardRandomIterator<Entry, N>>(list, tools)
                                              : Visit<ReverseRandomIterator<Entry, N>>(list, tools);
            // Sorting drops the order but keeps duplicates, so a skipped or repeated entry still
            // makes the comparison with 0 .. c-1 fail.
            std::sort(order.begin(), order.end());
            std::vector<int> want(c);
            for (int i = 0; i < c; ++i) want[i] = i;
            EXPECT_EQ(order, want) << "c " << c << " N " << N << " dir " << dir;
            // There are min(c, N) chunks with two draws each: c = 7 and N = 4 give 8 draws, c = 3
            // and N = 10 give 6, an empty list gives none.
            const int k = c >= N ? N : c;
            const int draws =
                dir == 0 ? DrawsOf(tools, [&] { Visit<ForwardRandomIterator<Entry, N>>(list, tools); })
                         : DrawsOf(tools, [&] { Visit<ReverseRandomIterator<Entry, N>>(list, tools); });
            EXPECT_EQ(draws, 2 * k) << "c " << c << " N " << N;
        }
    }
}

// Skipping leaves the generator where building the iterator over the same count leaves it.
template <class It>
void CheckSkipMatchesBuild(Tools& tools, int c) {
    const std::vector<Entry> list = MakeList(c);
    tools.SetSeed(5);
    // Only the construction is measured, the list is not walked. Equal next values then show that
    // SkipDraws spent as many draws as the constructor.
    It built(list.data(), c, &tools);
    const double afterBuild = tools.GetGenerator()();
    tools.SetSeed(5);
    It::SkipDraws(c, &tools);
    EXPECT_EQ(tools.GetGenerator()(), afterBuild) << "c " << c;
}

TEST(ScanIterators, SkippedDrawsEndWhereBuildingEnds) {
    Env env;
    Tools tools(&env);
    for (int c : {0, 1, 3, 4, 5, 9, 10, 11, 49, 50, 199, 200, 201, 5000}) {
        CheckSkipMatchesBuild<FastIterator<Entry>>(tools, c);
        CheckSkipMatchesBuild<ForwardRandomIterator<Entry, 4>>(tools, c);
        CheckSkipMatchesBuild<ReverseRandomIterator<Entry, 4>>(tools, c);
        CheckSkipMatchesBuild<ForwardRandomIterator<Entry, 10>>(tools, c);
        CheckSkipMatchesBuild<ReverseRandomIterator<Entry, 50>>(tools, c);
        CheckSkipMatchesBuild<ForwardRandomIterator<Entry, 200>>(tools, c);
        CheckSkipMatchesBuild<ReverseRandomIterator<Entry, 200>>(tools, c);
    }
}

TEST(ScanIterators, EveryEntryOnceWithTwoDrawsPerChunk) {
    Env env;
    Tools tools(&env);
    CheckEveryEntryOnce<2>(tools);
    CheckEveryEntryOnce<4>(tools);
    CheckEveryEntryOnce<8>(tools);
    CheckEveryEntryOnce<10>(tools);
    CheckEveryEntryOnce<50>(tools);
    CheckEveryEntryOnce<200>(tools);
}

}  // namespace
}  // namespace tvo

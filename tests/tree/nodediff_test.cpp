// Node difference record: merging repeated bound changes, the packed status keys, the cut
// containers and their failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tools/tools.h"
#include "tree/nodediff.h"

namespace tvo {
namespace {

// A context whose pooled row and column work vectors cover indices below 30.
struct DiffTools {
    DiffTools() : tools(nullptr) { tools.GetMem()->SetSize(30, 30, 60); }
    // Declare this before any record that points to it, so that the records are destroyed first.
    Tools tools;
};

// Appends a change of index i whose values all derive from tag, so a merged change shows where
// each of its columns came from.
void AppendTagged(BoundDiff& b, int i, double tag) {
    // Tag 32, for example, gives old key 2, new key 3 and the values 32.1 to 32.5 in the order old
    // lower, new lower, old upper, new upper, x. The remainder keeps both keys within 0 to 4.
    b.Append(i, static_cast<char>(static_cast<int>(tag) % 5),
             static_cast<char>((static_cast<int>(tag) + 1) % 5), tag + 0.1, tag + 0.2, tag + 0.3, tag + 0.4,
             tag + 0.5);
}

TEST(BoundDiffCompress, FewChangesTakeNoWorkVectors) {
    // Pools of length 0: taking a work set, or checking an index against it, would refuse.
    Tools bare(nullptr);
    BoundDiff b(&bare);
    // An empty record and then a single change: neither can contain a repeat, so Compress must
    // return before it touches the pools.
    b.Compress(true, 10);
    AppendTagged(b, 5, 1);
    b.Compress(false, 10);
    EXPECT_EQ(b.GetNum(), 1);
    EXPECT_EQ(b.GetIdx()[0], 5);
}

TEST(BoundDiffShelves, AFreedLargeBlockWaitsForTheNextRecordOfItsLength) {
    Tools tools(nullptr);
    MemAlloc& alloc = tools.GetMem()->GetMemAlloc();
    const MemStats& stats = alloc.GetStats();
    // The allocation count before any record exists; the end of the test must come back to it.
    const int64_t before = stats.GetCurAllocs(MemStatMipTreeNodeDiffBound);
    ColumnShelves shelves(alloc, 100);
    // Twenty changes: the record's one block is beyond the allocator's pooled sizes.
    constexpr int kChanges = 20;
    int64_t held = 0;
    for (int round = 0; round < 2; ++round) {
        {
            // The inner block ends the record's life in each round, which is what puts its memory
            // on the shelf.
            BoundDiff b(&tools, &shelves);
            // Reserving room for all changes at once gives a single block, hence the one extra
            // allocation checked at the end.
            b.Reserve(kChanges);
            for (int i = 0; i < kChanges; ++i) AppendTagged(b, i, i);
            // In the second round this shows that the record took the kept block, because the
            // shelf held one just before.
            EXPECT_EQ(shelves.doubles.GetNumKept(), 0u);
            EXPECT_EQ(b.GetNewUp()[kChanges - 1], kChanges - 1 + 0.4);
        }
        // Destroying the record moved its block to the shelf instead of giving it back to the
        // allocator.
        EXPECT_EQ(shelves.doubles.GetNumKept(), 1u);
        // The kept block stays counted; the second record took it instead of a new one.
        if (round == 0) held = stats.GetCurAllocs(MemStatMipTreeNodeDiffBound);
        EXPECT_EQ(stats.GetCurAllocs(MemStatMipTreeNodeDiffBound), held);
    }
    EXPECT_EQ(held, before + 1);
    // Only this returns the kept block and brings the count down again.
    shelves.Release();
    EXPECT_EQ(stats.GetCurAllocs(MemStatMipTreeNodeDiffBound), before);
}

// Out of memory while growing, by one change or by a reservation: the record keeps its changes,
// its values and its room; grown, every column keeps what it held.
TEST(BoundDiffGrowth, FailedGrowthLeavesTheRecordAsItWas) {
    DiffTools t;
    BoundDiff b(&t.tools);
    for (int i = 0; i < 4; ++i) AppendTagged(b, i, 10 * i);
    // The record must be exactly full, otherwise the next append would not need to grow and the
    // forced failure would miss it.
    ASSERT_EQ(b.GetIdx().capacity(), 4u);
    // Reads every column of all four changes, since a growth that moved only some columns before
    // failing would leave them out of step.
    const auto expectKept = [&b] {
        ASSERT_EQ(b.GetNum(), 4);
        for (int i = 0; i < 4; ++i) {
            const double tag = 10 * i;
            EXPECT_EQ(b.GetIdx()[i], i);
            EXPECT_EQ(b.GetOldKey()[i], (10 * i) % 5);
            EXPECT_EQ(b.GetNewKey()[i], (10 * i + 1) % 5);
            EXPECT_EQ(std::vector<double>(
                          {b.GetOldLo()[i], b.GetNewLo()[i], b.GetOldUp()[i], b.GetNewUp()[i], b.GetX()[i]}),
                      (std::vector<double>{tag + 0.1, tag + 0.2, tag + 0.3, tag + 0.4, tag + 0.5}))
                << "change " << i;
        }
    };
    // The two ways to grow: a fifth change beyond the room for four, and an explicit reservation.
    const std::function<void()> grows[] = {[&] { AppendTagged(b, 9, 90); }, [&] { b.Reserve(10); }};
    for (const auto& grow : grows) {
        // The failure is armed right before the growth and switched off right after it, so no
        // other allocation is hit.
        FailCountedAllocation(1);
        EXPECT_EQ(test::ExcCodeOf(grow), TvoRetSpace);
        FailCountedAllocation(0);
        EXPECT_EQ(b.GetIdx().capacity(), 4u);
        expectKept();
    }
    b.Reserve(10);
    // Reserve counts the room on top of the present changes: 4 + 10 = 14.
    EXPECT_EQ(b.GetNewKey().capacity(), 14u);
    expectKept();
}

TEST(BoundDiffCompress, DistinctIndicesStayAsTheyAreCapacityIncluded) {
    // In any order, increasing ones included.
    for (const std::vector<int>& order : {std::vector<int>{7, 4, 9}, std::vector<int>{4, 7, 9}}) {
        DiffTools t;
        BoundDiff b(&t.tools);
        for (std::size_t k = 0; k < order.size(); ++k) AppendTagged(b, order[k], static_cast<double>(k + 1));
        // Capacities are noted before the call, since merging nothing must not reallocate either.
        const size_t cap = b.GetIdx().capacity();
        const size_t xcap = b.GetX().capacity();
        b.Compress(true, 30);
        EXPECT_EQ(b.GetNum(), 3);
        EXPECT_EQ(std::vector<int>(b.GetIdx().begin(), b.GetIdx().end()), order);
        EXPECT_EQ(b.GetIdx().capacity(), cap);
        EXPECT_EQ(b.GetX().capacity(), xcap);
    }
}

TEST(BoundDiffCompress, RepeatInOtherwiseIncreasingIndicesIsMerged) {
    DiffTools t;
    BoundDiff b(&t.tools);
    AppendTagged(b, 2, 1);
    AppendTagged(b, 5, 2);
    // The repeat sits next to its twin, so the indices never decrease. A check for order that
    // accepted equal neighbours would miss it.
    AppendTagged(b, 5, 3);
    b.Compress(false, 30);
    ASSERT_EQ(b.GetNum(), 2);
    EXPECT_EQ(std::vector<int>(b.GetIdx().begin(), b.GetIdx().end()), (std::vector<int>{2, 5}));
    EXPECT_EQ(b.GetOldLo()[1], 2.1);  // the first change's old values, the last one's new values
    EXPECT_EQ(b.GetNewLo()[1], 3.2);
}

TEST(BoundDiffCompress, RepeatedIndexTakesFirstOldAndLastNewValues) {
    DiffTools t;
    BoundDiff b(&t.tools);
    AppendTagged(b, 3, 10);
    AppendTagged(b, 5, 20);
    // Tag 32 rather than 30, because 30 gives the same keys as 10 and the new key could not be
    // told apart from the first change's.
    AppendTagged(b, 3, 32);
    b.Compress(false, 30);
    ASSERT_EQ(b.GetNum(), 2);
    // All eight columns must be cut together, as one position describes one change across them.
    for (auto size : {b.GetIdx().size(), b.GetOldKey().size(), b.GetNewKey().size(), b.GetOldLo().size(),
                      b.GetNewLo().size(), b.GetOldUp().size(), b.GetNewUp().size(), b.GetX().size()})
        EXPECT_EQ(size, 2u);
    // The merged change stays where its index first appeared, so 3 remains ahead of 5.
    EXPECT_EQ(b.GetIdx()[0], 3);
    EXPECT_EQ(b.GetOldKey()[0], 10 % 5);
    EXPECT_EQ(b.GetNewKey()[0], 33 % 5);
    EXPECT_EQ(b.GetOldLo()[0], 10.1);
    EXPECT_EQ(b.GetNewLo()[0], 32.2);
    EXPECT_EQ(b.GetOldUp()[0], 10.3);
    EXPECT_EQ(b.GetNewUp()[0], 32.4);
    // The x value comes from the first change, like the old bounds.
    EXPECT_EQ(b.GetX()[0], 10.5);
    EXPECT_EQ(b.GetIdx()[1], 5);
    EXPECT_EQ(b.GetNewLo()[1], 20.2);
}

TEST(BoundDiffCompress, RaisedAndLoweredBackStaysAsOneChange) {
    DiffTools t;
    BoundDiff b(&t.tools);
    b.Append(2, TvoBndRa, TvoBndRa, 0.0, 1.0, 5.0, 5.0, 0.5);
    // This undoes the first change, so the merged entry goes from 0 to 0. It is kept rather than
    // dropped.
    b.Append(2, TvoBndRa, TvoBndRa, 1.0, 0.0, 5.0, 5.0, 0.7);
    b.Compress(true, 30);
    ASSERT_EQ(b.GetNum(), 1);
    EXPECT_EQ(b.GetOldLo()[0], b.GetNewLo()[0]);
    EXPECT_EQ(b.GetOldUp()[0], b.GetNewUp()[0]);
    EXPECT_EQ(b.GetX()[0], 0.5);
}

// Capacity shrinks to exactly the length only when the list lost more than 5 %.
TEST(BoundDiffCompress, ShrinksOnlyBeyondFivePercent) {
    struct Case {
        int changes;
        int distinct;
        bool shrinks;
    };
    // From 20 to 19 loses exactly 5 % and keeps the room. From 20 to 18 loses 10 %, and from 19 to
    // 18 about 5.3 %, so both shrink.
    for (const Case& k : {Case{20, 19, false}, Case{20, 18, true}, Case{19, 18, true}}) {
        SCOPED_TRACE(k.changes * 100 + k.distinct);
        DiffTools t;
        BoundDiff b(&t.tools);
        // Changes past the distinct ones all repeat index 0, so exactly changes minus distinct
        // entries are merged away.
        for (int i = 0; i < k.changes; ++i) AppendTagged(b, i < k.distinct ? i : 0, i);
        auto capacities = [&b] {
            return std::vector<size_t>{b.GetIdx().capacity(),    b.GetOldKey().capacity(),
                                       b.GetNewKey().capacity(), b.GetOldLo().capacity(),
                                       b.GetNewLo().capacity(),  b.GetOldUp().capacity(),
                                       b.GetNewUp().capacity(),  b.GetX().capacity()};
        };
        const std::vector<size_t> before = capacities();
        b.Compress(true, 30);
        ASSERT_EQ(b.GetNum(), k.distinct);
        EXPECT_EQ(capacities(), k.shrinks ? std::vector<size_t>(8, static_cast<size_t>(k.distinct)) : before);
    }
}

TEST(BoundDiffCompress, IndexOutsideTheWorkVectorsIsRefusedWithNothingChanged) {
    DiffTools t;
    // The pools cover 0 to 29, so these are the nearest bad values on either side.
    for (int bad : {30, -1}) {
        BoundDiff b(&t.tools);
        AppendTagged(b, 1, 1);
        AppendTagged(b, 1, 2);
        // The bad index follows a repeat that could be merged. The count staying at 3 shows that
        // nothing was merged before the refusal.
        AppendTagged(b, bad, 3);
        EXPECT_EQ(test::ExcCodeOf([&] { b.Compress(true, 30); }), TvoRetPosBug);
        EXPECT_EQ(b.GetNum(), 3);
        EXPECT_EQ(b.GetIdx()[2], bad);
    }
    // An index inside the pools but not below the part's dimension is refused too.
    BoundDiff b(&t.tools);
    // Index 6 fits the pools of 30 but not the dimension 5 passed to Compress.
    AppendTagged(b, 6, 1);
    AppendTagged(b, 6, 2);
    EXPECT_EQ(test::ExcCodeOf([&] { b.Compress(false, 5); }), TvoRetPosBug);
    EXPECT_EQ(b.GetNum(), 2);
}

TEST(NodeDiffRecord, CompressLeavesTypesAndClearGivesStorageBack) {
    DiffTools t;
    NodeDiff d(&t.tools, 5, 5);
    EXPECT_FALSE(d.HasBndChanges());
    // Two type changes of the same variable, then two bound changes of another: only the bound
    // changes are merged, so 2 and 1 remain.
    d.AddChangesTypeVars(1, TvoVarTypeCont, TvoVarTypeInt);
    d.AddChangesTypeVars(1, TvoVarTypeInt, TvoVarTypeBin);
    d.AddChangesBndVars(2, TvoBndRa, TvoBndFx, 0, 1, 1, 1, 1);
    d.AddChangesBndVars(2, TvoBndFx, TvoBndRa, 1, 0, 1, 1, 1);
    d.AddWeights(3, 0.5);
    EXPECT_TRUE(d.HasBndChanges());
    d.Compress(5, 5);
    EXPECT_EQ(d.GetTypeVars().GetNum(), 2);
    EXPECT_EQ(d.GetBndVars().GetNum(), 1);
    // The weight columns end with room for exactly their one entry.
    EXPECT_EQ(d.GetSolDiff().GetWtIdx().capacity(), 1u);
    EXPECT_EQ(d.GetSolDiff().GetWtDelta().capacity(), 1u);

    BoundDiff b(&t.tools);
    AppendTagged(b, 1, 1);
    b.Clear();
    EXPECT_EQ(b.GetNum(), 0);
    // A capacity of 0 means that the storage itself was given up, not just the length reset.
    EXPECT_EQ(b.GetIdx().capacity(), 0u);
    EXPECT_EQ(b.GetX().capacity(), 0u);
}

// Reads the packed words directly, without the record's own decoding. Bits count from the low end:
// bit 35 is bit 3 of word 1.
bool SlotBit(const SolDiff& s, int bit) {
    return (s.GetKeyWords()[bit / 32] >> (bit % 32)) & 1u;
}

TEST(SolDiffKeys, BitsGrowSixPerChangeAndStayZeroAboveTheCount) {
    DiffTools t;
    NodeDiff d(&t.tools, 3, 3);
    const SolDiff& s = d.GetSolDiff();
    // TvoStaUn is packed as three one bits, so every used bit is set and any bit above the count
    // would stand out.
    for (int k = 0; k < 3; ++k) d.AddChangesStatKey(k, TvoStaUn, TvoStaUn);
    EXPECT_EQ(s.GetKeyBitCount(), 18u);
    EXPECT_EQ(s.GetKeyWords().size(), 1u);
    // Two keys of 3 bits per change make 18 bits for three changes; the upper 14 bits of the word
    // must be zero.
    EXPECT_EQ(s.GetKeyWords()[0] >> 18, 0u);
    for (int k = 3; k < 6; ++k) d.AddChangesStatKey(k, TvoStaUn, TvoStaUn);
    EXPECT_EQ(s.GetKeyBitCount(), 36u);
    ASSERT_EQ(s.GetKeyWords().size(), 2u);
    EXPECT_EQ(s.GetKeyWords()[1] >> 4, 0u);
    // Six changes take 36 bits, so 4 spill into the second word, all ones.
    EXPECT_EQ(s.GetKeyWords()[1], 0xFu);
}

TEST(SolDiffKeys, FixedCodeTableAndStraddlingSlot) {
    DiffTools t;
    NodeDiff d(&t.tools, 3, 3);
    d.AddChangesStatKey(4, TvoStaBa, TvoStaUn);
    const SolDiff& s = d.GetSolDiff();
    // Lowest bit first, TvoStaBa is stored as 1 and TvoStaUn as 7. The packed code is therefore
    // not simply the key's own value, which stays below 6.
    EXPECT_EQ(std::vector<bool>({SlotBit(s, 0), SlotBit(s, 1), SlotBit(s, 2)}), (std::vector<bool>{1, 0, 0}));
    EXPECT_EQ(std::vector<bool>({SlotBit(s, 3), SlotBit(s, 4), SlotBit(s, 5)}), (std::vector<bool>{1, 1, 1}));
    EXPECT_EQ(s.GetFullSolKeys(0), TvoStaBa);
    EXPECT_EQ(s.GetFullSolKeys(1), TvoStaUn);
    // Five more changes bring the record to 12 slots, so slot 10 has a neighbour on both sides.
    for (int k = 1; k < 6; ++k) d.AddChangesStatKey(k, TvoStaLo, TvoStaLo);
    // Slot 10 holds bits 30 to 32, across the word boundary.
    SolDiff& w = d.GetSolDiffRW();
    for (char key = TvoStaLo; key <= TvoStaUn; ++key) {
        // Each write replaces the previous key, so old bits on both sides of the word boundary
        // have to be cleared without touching slots 9 and 11.
        w.SetFullSolKeys(10, key);
        EXPECT_EQ(w.GetFullSolKeys(10), key);
        EXPECT_EQ(w.GetFullSolKeys(9), TvoStaLo);
        EXPECT_EQ(w.GetFullSolKeys(11), TvoStaLo);
    }
}

// Sixteen changes fill three words exactly: slots 10 and 21 cross a word boundary (at bits 30 and
// 31 of their first word), slot 31 ends a word. Every slot keeps its own key among its neighbours.
TEST(SolDiffKeys, EverySlotOfThreeWordsReadsBackItsKey) {
    DiffTools t;
    NodeDiff d(&t.tools, 20, 20);
    // 16 changes of 6 bits give 96 bits, exactly three words of 32.
    for (int k = 0; k < 16; ++k) d.AddChangesStatKey(k, TvoStaLo, TvoStaLo);
    SolDiff& w = d.GetSolDiffRW();
    ASSERT_EQ(w.GetKeyBitCount(), 96u);
    ASSERT_EQ(w.GetKeyWords().size(), 3u);
    // Neighbouring slots get different keys, and over the six shifts each slot takes every key
    // from 0 to 5.
    const auto keyOf = [](int slot, int shift) { return static_cast<char>((slot + shift) % 6); };
    for (int shift = 0; shift < 6; ++shift) {
        // All slots are written before any is read, so a write that damages an earlier slot is
        // noticed.
        for (int slot = 0; slot < 32; ++slot) w.SetFullSolKeys(slot, keyOf(slot, shift));
        for (int slot = 0; slot < 32; ++slot)
            EXPECT_EQ(w.GetFullSolKeys(slot), keyOf(slot, shift)) << "slot " << slot << " shift " << shift;
    }
}

TEST(SolDiffKeys, BadKeysAndSlotsAreRefusedWithNothingChanged) {
    DiffTools t;
    NodeDiff d(&t.tools, 3, 3);
    d.AddChangesStatKey(1, TvoStaSb, TvoStaFx);
    const SolDiff& s = d.GetSolDiff();
    // A copy of the words, to compare with after the refused calls.
    const std::vector<std::uint32_t> words(s.GetKeyWords().begin(), s.GetKeyWords().end());
    // Valid keys are 0 to 5; these are the nearest values outside.
    for (char bad : {char(6), char(-1)}) {
        // The bad key is tried as new and as old key. Both must be checked before anything is
        // appended, or the index list and the bits would no longer match.
        EXPECT_EQ(test::ExcCodeOf([&] { d.AddChangesStatKey(2, TvoStaLo, bad); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { d.AddChangesStatKey(2, bad, TvoStaLo); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { d.GetSolDiffRW().SetFullSolKeys(0, bad); }), TvoRetPosBug);
    }
    // Slots 0 and 1 exist; slot 2 lies beyond the bit count.
    EXPECT_EQ(test::ExcCodeOf([&] { d.GetSolDiffRW().SetFullSolKeys(2, TvoStaLo); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { s.GetFullSolKeys(2); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { s.GetFullSolKeys(-1); }), TvoRetPosBug);
    EXPECT_EQ(s.GetKeyIdx().size(), 1u);
    EXPECT_EQ(s.GetKeyBitCount(), 6u);
    EXPECT_EQ(std::vector<std::uint32_t>(s.GetKeyWords().begin(), s.GetKeyWords().end()), words);
    EXPECT_EQ(s.GetFullSolKeys(0), TvoStaSb);
    EXPECT_EQ(s.GetFullSolKeys(1), TvoStaFx);
}

TEST(NodeDiffRecord, CutContainersAndPoolsExistOnlyOnceUsed) {
    DiffTools t;
    NodeDiff d(&t.tools, 3, 4);
    // The getters raise while their container does not exist; they do not create it.
    EXPECT_EQ(test::ExcCodeOf([&] { d.GetCutOrderVec(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { d.GetCutActivateVec(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { d.GetCutPool(); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { d.GetCutPoolUser(); }), TvoRetPosBug);

    d.AddChangesCutActivate(0, 11);
    d.AddChangesCutInActivate(0, 12);
    d.AddChangesCutActivate(4, 13);
    const auto& acts = d.GetCutActivateVec();
    ASSERT_EQ(acts.size(), 3u);
    // The first number holds the given index plus one, and its sign tells activation from
    // inactivation. The shift is needed because 0 has no sign: 0 becomes 1 or -1, and 4 becomes 5.
    EXPECT_EQ(acts[0].first, 1);
    EXPECT_EQ(acts[1].first, -1);
    EXPECT_EQ(acts[2].first, 5);
    EXPECT_EQ(acts[2].second, 13u);

    const int ind[] = {3};
    const double val[] = {2.0};
    // These values are answered with false and must not create a pool as a side effect.
    for (int valid : {0, 1, 4}) {
        EXPECT_FALSE(d.CutsAppend(8, 4, TreeWorkerCutMethodValid(valid), CutMethodMir, 5, 0, 1, TvoBndUp, 1,
                                  ind, val));
        EXPECT_FALSE(d.HasCutPool());
        EXPECT_FALSE(d.HasCutPoolUser());
    }
    // A local cut is accepted and creates only its own pool; the user pool waits for a user cut.
    // Index 3 is the last valid one among four variables.
    EXPECT_TRUE(
        d.CutsAppend(8, 4, TreeWorkerCutMethodValidLocal, CutMethodMir, 5, 0, 1, TvoBndUp, 1, ind, val));
    EXPECT_TRUE(d.HasCutPool());
    EXPECT_FALSE(d.HasCutPoolUser());
    EXPECT_EQ(d.GetCutPool().GetCutId(0), 5u);
    // A refused cut (index beyond the variables) leaves the created pool in place, empty.
    const int badInd[] = {4};
    EXPECT_EQ(test::ExcCodeOf([&] {
                  d.CutsAppend(8, 4, TreeWorkerCutMethodValidLocalUser, CutMethodUser, 6, 0, 1, TvoBndUp, 1,
                               badInd, val);
              }),
              TvoRetPosBug);
    // Asserted, because the next line would raise if the pool did not exist.
    ASSERT_TRUE(d.HasCutPoolUser());
    EXPECT_EQ(d.GetCutPoolUser().GetNumCuts(), 0);
}

}  // namespace
}  // namespace tvo

// Node difference, solution part: dual-weight changes and status-key changes packed three bits a
// key, and the trimming of its columns.
#include <type_traits>

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/nodediff.h"

namespace tvo {

namespace {

// Status key (TvoStaLo .. TvoStaUn) to its 3-bit code; the codes are not the key values.
constexpr unsigned kKeyCode[6] = {2, 4, 1, 3, 6, 7};
// Code to status key; -1 for the unused codes 0 and 5.
constexpr int kCodeKey[8] = {-1, 2, 0, 3, 1, -1, 4, 5};
constexpr int kBitsPerChange = 6;

template <class T>
TvoVector<T> SolColumn(Tools* tools, MemStatTypes stat) {
    return TvoVector<T>(MemStl<T>(&tools->GetMem()->GetMemAlloc(), stat));
}

template <class V>
void ShrinkToLength(V& v) {
    if (v.capacity() > v.size()) V(v.begin(), v.end(), v.get_allocator()).swap(v);
}

}  // namespace

SolDiff::SolDiff(Tools* tools, int ncons, int nvars, ColumnShelves* shelves)
    : tools_(tools),
      ncons_(ncons),
      nvars_(nvars),
      wtIdx_(ShelfStl<int>(&tools->GetMem()->GetMemAlloc(), MemStatMipTreeNodeDiffWei, shelves)),
      wtDelta_(ShelfStl<double>(&tools->GetMem()->GetMemAlloc(), MemStatMipTreeNodeDiffWei, shelves)),
      keyIdx_(SolColumn<int>(tools, MemStatMipTreeNodeDiffSol)),
      keyWords_(SolColumn<std::uint32_t>(tools, MemStatMipTreeNodeDiffSol)),
      keyBitCount_(0) {}

void SolDiff::AddWeight(int idx, double delta) {
    TVO_TRY {
        // Room in both columns first, so that they never differ in length.
        if (wtDelta_.capacity() == wtDelta_.size()) wtDelta_.reserve(2 * wtDelta_.size() + 1);
        wtIdx_.push_back(idx);
        wtDelta_.push_back(delta);
    }
    TVO_CATCH
}

void SolDiff::AddStatKey(int idx, char oldKey, char newKey) {
    if (oldKey < 0 || oldKey > 5 || newKey < 0 || newKey > 5) TVO_THROW(TvoRetPosBug);
    TVO_TRY {
        const std::uint64_t bits = keyBitCount_ + kBitsPerChange;
        const size_t words = static_cast<size_t>((bits + 31) / 32);
        // Allocate before changing anything: a failure leaves the record as it was.
        if (keyIdx_.capacity() == keyIdx_.size()) keyIdx_.reserve(2 * keyIdx_.size() + 1);
        if (keyWords_.capacity() < words) keyWords_.reserve(2 * words);
        keyIdx_.push_back(idx);
        keyWords_.resize(words, 0u);
        keyBitCount_ = bits;
        if (bits % 32 != 0) keyWords_.back() &= (std::uint32_t{1} << (bits % 32)) - 1u;
        const int k = static_cast<int>(keyIdx_.size()) - 1;
        SetFullSolKeys(2 * k, oldKey);
        SetFullSolKeys(2 * k + 1, newKey);
    }
    TVO_CATCH
}

void SolDiff::ReserveWeights(long long more) {
    TVO_TRY {
        if (more <= 0) return;
        const size_t need = wtIdx_.size() + static_cast<size_t>(more);
        if (wtIdx_.capacity() < need) wtIdx_.reserve(need);
        if (wtDelta_.capacity() < need) wtDelta_.reserve(need);
    }
    TVO_CATCH
}

void SolDiff::ReserveStatKeys(long long more) {
    TVO_TRY {
        if (more <= 0) return;
        const size_t need = keyIdx_.size() + static_cast<size_t>(more);
        const std::uint64_t bits = keyBitCount_ + static_cast<std::uint64_t>(more) * kBitsPerChange;
        const size_t words = static_cast<size_t>((bits + 31) / 32);
        if (keyIdx_.capacity() < need) keyIdx_.reserve(need);
        if (keyWords_.capacity() < words) keyWords_.reserve(words);
    }
    TVO_CATCH
}

void SolDiff::CheckSlot(int slot) const {
    if (slot < 0 || 3 * static_cast<std::uint64_t>(slot) + 3 > keyBitCount_) TVO_THROW(TvoRetPosBug);
}

void SolDiff::SetFullSolKeys(int slot, char key) {
    if (key < 0 || key > 5) TVO_THROW(TvoRetPosBug);
    CheckSlot(slot);
    const unsigned code = kKeyCode[static_cast<int>(key)];
    for (int b = 0; b < 3; ++b) {
        // A slot may straddle two words.
        const std::uint64_t bit = 3 * static_cast<std::uint64_t>(slot) + b;
        const std::uint32_t mask = std::uint32_t{1} << (bit % 32);
        std::uint32_t& word = keyWords_[bit / 32];
        if ((code >> b) & 1u)
            word |= mask;
        else
            word &= ~mask;
    }
}

char SolDiff::GetFullSolKeys(int slot) const {
    CheckSlot(slot);
    // The three bits in one read: a slot that straddles two words takes the next one as well,
    // which the bit count then guarantees.
    const std::uint64_t bit = 3 * static_cast<std::uint64_t>(slot);
    const size_t w = static_cast<size_t>(bit / 32);
    const unsigned shift = static_cast<unsigned>(bit % 32);
    std::uint64_t window = keyWords_[w];
    if (shift > 29) window |= static_cast<std::uint64_t>(keyWords_[w + 1]) << 32;
    const unsigned code = static_cast<unsigned>((window >> shift) & 7u);
    if (kCodeKey[code] < 0) TVO_THROW(TvoRetPosBug);
    return static_cast<char>(kCodeKey[code]);
}

void SolDiff::Compress() {
    TVO_TRY {
        ShrinkToLength(wtIdx_);
        ShrinkToLength(wtDelta_);
        ShrinkToLength(keyIdx_);
    }
    TVO_CATCH
}

}  // namespace tvo

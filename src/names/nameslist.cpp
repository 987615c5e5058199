/*
 * Stores item names as offset and length into one shared block of characters, reached from an item
 * number through positions_. A name no longer than the old one is written in place, a longer one
 * is appended, and unused_ counts the characters left behind until PackTexts copies the live texts
 * into a new block. Changes to the items keep positions_[records_[k].idx_] equal to k. Offsets
 * survive a move of the block, but pointers from GetName do not.
 */
#include "names/nameslist.h"

#include <algorithm>
#include <cwchar>
#include <functional>

#include "memmanager/memman.h"
#include "names/namesize.h"
#include "solution/solhelpers.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Only positions_ uses this allocator; records_ and text_ use the standard one.
MemStl<int> NamesAlloc(Tools& owner) {
    return MemStl<int>(&owner.GetMem()->GetMemAlloc(), MemStatNames);
}

}  // namespace

NamesList::NamesList(Tools& owner) : owner_(&owner), positions_(NamesAlloc(owner)), count_(0) {}

NamesList::NamesList(const NamesList& src)
    : owner_(src.owner_),
      positions_(src.positions_),
      records_(src.records_),
      text_(src.text_),
      unused_(src.unused_),
      count_(src.count_) {}

// The iterator range copies the positions into memory of the new context. The offsets need no
// change, and unused_ goes along because the dead characters are copied too.
NamesList::NamesList(Tools& owner, const NamesList& src)
    : owner_(&owner),
      positions_(src.positions_.begin(), src.positions_.end(), NamesAlloc(owner)),
      records_(src.records_),
      text_(src.text_),
      unused_(src.unused_),
      count_(src.count_) {}

NamesList::~NamesList() = default;

void NamesList::CheckIdx(int i) const {
    if (i < 0 || i >= count_) {
        TVO_THROW(TvoRetPosBug);
    }
}

void NamesList::HintSize(int n) {
    TVO_TRY {
        if (n < count_) {
            return;
        }
        records_.reserve(static_cast<std::size_t>(n));
        positions_.reserve(static_cast<std::size_t>(n));
    }
    TVO_CATCH
}

void NamesList::HintText(std::size_t total) {
    TVO_TRY {
        const std::size_t need = text_.size() + total;
        if (need > text_.capacity()) text_.reserve(need);
    }
    TVO_CATCH
}

void NamesList::ReserveText(std::size_t more) {
    const std::size_t need = text_.size() + more;
    if (need <= text_.capacity()) return;
    // Geometric, so that names added one by one cost amortised constant time. The first block
    // has room for every item's name of about the first one's length: the names of a table
    // usually come all at once, and room not yet written costs no memory pages.
    std::size_t room = std::max(need, 2 * text_.capacity());
    // With 1000 items and a first name of 9 characters, more is 10 and the block gets 1000 * (10 +
    // 8) = 18000 characters. The bound of 256 keeps one long first name from being multiplied by
    // the item count.
    if (text_.capacity() == 0 && more <= 256)
        room = std::max(room, static_cast<std::size_t>(count_) * (more + 8));
    text_.reserve(room);
}

std::vector<wchar_t> NamesList::PackTexts(std::vector<Record>& records) const {
    std::size_t live = 0;
    for (const Record& rec : records)
        if (rec.length_ > 0) live += rec.length_ + 1;
    std::vector<wchar_t> packed;
    // This allocation precedes the first change to a record, so a failure leaves the offsets valid
    // for the old block. Texts "ab" and "xyz" need 3 + 4 = 7 characters and get the offsets 0 and
    // 3.
    packed.reserve(live);
    for (Record& rec : records) {
        if (rec.length_ == 0) continue;
        const wchar_t* from = text_.data() + rec.start_;
        rec.start_ = packed.size();
        packed.insert(packed.end(), from, from + rec.length_ + 1);
    }
    return packed;
}

void NamesList::CompactText() {
    std::vector<wchar_t> packed = PackTexts(records_);
    text_.swap(packed);
    unused_ = 0;
}

void NamesList::AddEmpty(int n) {
    TVO_TRY {
        if (n < 0) {
            TVO_THROW(TvoRetPosBug);
        }
        const std::size_t newCount = static_cast<std::size_t>(count_) + static_cast<std::size_t>(n);
        records_.resize(newCount);
        positions_.resize(newCount);
        for (int k = count_; k < count_ + n; ++k) {
            records_[k] = Record{0, 0, k};
            positions_[k] = k;
        }
        count_ += n;
    }
    TVO_CATCH
}

void NamesList::AddName(const wchar_t* name) {
    TVO_TRY {
        if (name == nullptr) {
            TVO_THROW(TvoRetPosBug);
        }
        // Room first, so a failure leaves the list as it was.
        const std::size_t newCount = static_cast<std::size_t>(count_) + 1;
        SolReserveGrowth(records_, newCount);
        SolReserveGrowth(positions_, newCount);
        records_.resize(newCount, Record{0, 0, count_});
        positions_.resize(newCount, count_);
        ++count_;
        try {
            // The item is counted already, as ChangeName checks the number against count_. An
            // empty name passes and leaves the item unnamed.
            ChangeName(count_ - 1, name);
        } catch (...) {
            --count_;
            records_.pop_back();
            positions_.pop_back();
            throw;
        }
    }
    TVO_CATCH
}

// A null or empty name makes the item unnamed; a longer name goes to the end of the block. The
// caller may pass a pointer that GetName returned, so its offset is taken before ReserveText and
// turned back into a pointer afterwards. std::less gives a defined order even for pointers into
// unrelated memory.
void NamesList::ChangeName(int i, const wchar_t* name) {
    TVO_TRY {
        CheckIdx(i);
        Record& rec = records_[positions_[i]];
        const std::size_t length = name == nullptr ? 0 : std::wcslen(name);
        const std::size_t old = rec.length_;
        if (length == 0) {
            if (old > 0) unused_ += old + 1;
            rec.length_ = 0;
            return;
        }
        if (length <= old) {
            // In place: the name may be the record's own text or a part of it.
            std::wmemmove(text_.data() + rec.start_, name, length);
            text_[rec.start_ + length] = L'\0';
            // Cutting "abcdef" to "abc" leaves 6 - 3 = 3 characters unused, as the closing one is
            // still needed. If the name later outgrows "abc", the remaining 3 + 1 are added.
            unused_ += old - length;
            rec.length_ = length;
            return;
        }
        // The name may lie in the block, which the reservation can move.
        const wchar_t* base = text_.data();
        const bool inside = !text_.empty() && std::less_equal<const wchar_t*>()(base, name) &&
                            std::less<const wchar_t*>()(name, base + text_.size());
        const std::size_t offset = inside ? static_cast<std::size_t>(name - base) : 0;
        ReserveText(length + 1);
        const wchar_t* from = inside ? text_.data() + offset : name;
        const std::size_t start = text_.size();
        text_.insert(text_.end(), from, from + length + 1);
        if (old > 0) unused_ += old + 1;
        rec.start_ = start;
        rec.length_ = length;
        // Names changed over and over leave unused characters behind: they go once they are
        // the larger part of the block.
        if (unused_ > 4096 && unused_ > text_.size() / 2) CompactText();
    }
    TVO_CATCH
}

void NamesList::CopyNameText(int i, std::wstring& text) const {
    TVO_TRY {
        CheckIdx(i);
        const Record& rec = records_[positions_[i]];
        text.assign(text_.data() + rec.start_, rec.length_);
    }
    TVO_CATCH
}

const wchar_t* NamesList::GetName(int i) const {
    TVO_TRY {
        CheckIdx(i);
        const Record& rec = records_[positions_[i]];
        return rec.length_ == 0 ? nullptr : text_.data() + rec.start_;
    }
    TVO_CATCH
}

int NamesList::GetNameSize(int i, bool utf8) {
    TVO_TRY {
        CheckIdx(i);
        const Record& rec = records_[positions_[i]];
        return NameSize(text_.data() + rec.start_, rec.length_, utf8, utf8Buf_);
    }
    TVO_CATCH
}

// Removes the last num items: 3 of 10 becomes Del(7). A num below zero or above the count makes
// Del raise TvoRetPosBug.
void NamesList::Delete(int num) {
    TVO_TRY {
        Del(count_ - num);
    }
    TVO_CATCH
}

// Keeps items 0 to n-1. The new records and texts are complete before a member changes, and
// shrinking positions_ allocates nothing, so a failed allocation leaves the list as it was.
void NamesList::Del(int n) {
    TVO_TRY {
        if (n < 0 || n > count_) {
            TVO_THROW(TvoRetPosBug);
        }
        if (n == count_) {
            return;
        }
        // Rebuilt at exactly n records and their texts, so the removed names' storage goes at once.
        std::vector<Record> kept;
        kept.reserve(static_cast<std::size_t>(n));
        for (int slot = 0; slot < count_; ++slot)
            if (records_[slot].idx_ < n) kept.push_back(records_[slot]);
        std::vector<wchar_t> keptText = PackTexts(kept);
        positions_.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            positions_[kept[k].idx_] = k;
        }
        records_.swap(kept);
        text_.swap(keptText);
        unused_ = 0;
        count_ = n;
    }
    TVO_CATCH
}

// The item at to is kept: with 6 items, 1 and 3 remove items 1 and 2, and items 3, 4, 5 become 1,
// 2, 3. The block is packed last, when records_ holds just the remaining items, and without the
// floor of 4096 that ChangeName has.
void NamesList::DeleteFromTo(int from, int to) {
    TVO_TRY {
        if (from < 0 || from > count_ || to < 0 || to > count_) {
            TVO_THROW(TvoRetPosBug);
        }
        if (to <= from) {
            return;
        }
        const int d = to - from;
        int k = 0;
        for (int slot = 0; slot < count_; ++slot) {
            Record rec = records_[slot];
            if (rec.idx_ >= from && rec.idx_ < to) {
                if (rec.length_ > 0) unused_ += rec.length_ + 1;
                continue;
            }
            if (rec.idx_ >= to) {
                rec.idx_ -= d;
            }
            // k never passes slot, so this overwrites only records that have been read.
            records_[k] = rec;
            positions_[rec.idx_] = k;
            ++k;
        }
        count_ -= d;
        positions_.resize(static_cast<std::size_t>(count_));
        records_.resize(static_cast<std::size_t>(count_));
        if (unused_ > text_.size() / 2) CompactText();
    }
    TVO_CATCH
}

// Swapping with fresh vectors gives the memory back, which clear() would keep.
void NamesList::Clear() {
    TVO_TRY {
        PosVector freshPositions(NamesAlloc(*owner_));
        std::vector<Record> freshRecords;
        std::vector<wchar_t> freshText;
        positions_.swap(freshPositions);
        records_.swap(freshRecords);
        text_.swap(freshText);
        unused_ = 0;
        count_ = 0;
    }
    TVO_CATCH
}

}  // namespace tvo

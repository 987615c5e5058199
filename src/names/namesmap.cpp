/*
 * Keeps each name twice, as a string in names_ and in a record that an intrusive hash index links
 * by address. Linked records must therefore not move or be destroyed: ReserveHashSet empties the
 * index before it makes room and links the records again, and deletions unlink the tail first,
 * then shorten the arrays and rebuild the records of items that moved up. Unnamed items have a
 * record but are never linked. Unlinking searches by the text in names_, so both copies must agree
 * until it is done.
 */
#include "names/namesmap.h"

#include <algorithm>
#include <cstdint>

#include "memmanager/memman.h"
#include "names/namesize.h"
#include "names/nametext.h"
#include "tools/exc.h"
#include "tools/helperarray.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// One below the largest 32-bit int. DeleteIdx resets the stamps on reaching it, so its increment
// cannot overflow.
constexpr int kMarkStampLimit = 2147483646;

template <class T>
MemStl<T> NamesAlloc(Tools& owner) {
    return MemStl<T>(&owner.GetMem()->GetMemAlloc(), MemStatNames);
}

// trunc(1.2 n), as the growth rule of the index computes it.
int Grown(int n) {
    // 100 gives 120, but 4 gives 4, as 4.8 is cut off; for n of zero or more the result is never
    // below n.
    return static_cast<int>(static_cast<double>(n) * 1.2);
}

}  // namespace

std::size_t NameHash(const wchar_t* name) {
    std::uint64_t h = 0;
    for (const wchar_t* p = name; *p != L'\0'; ++p) {
        // The character is sign-extended to 64 bits, and the unsigned sum wraps around. From h =
        // 0, 'A' (65) gives 0 ^ (0 + 0 + 65 + 2654435769) = 2654435834.
        const std::uint64_t c =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(*p)));
        h ^= 130 * h + (h >> 2) + c + 2654435769u;
    }
    return static_cast<std::size_t>(h);
}

bool NamesElemEqual::operator()(const NamesElem& a, const NamesElem& b) const {
    return SameNameText(a.name_.c_str(), b.name_.c_str());
}

bool NamesElemEqual::operator()(const wchar_t* a, const NamesElem& b) const {
    return SameNameText(a, b.name_.c_str());
}

// insert_check finds the place and insert_commit links there, which holds only while the index
// does not change in between. A duplicate raises TvoRetNameDup before the link is made, so callers
// can simply restore their strings. The name must be set beforehand, and the record must stay at
// its address afterwards.
bool InsertHashSetOptimized(NamesElem& elem, NamesIndex& index, Tools& owner) {
    TVO_TRY {
        NamesIndex::insert_commit_data commit;
        // One hash and one walk serve both the duplicate test and the link.
        const bool fresh =
            index.insert_check(elem.name_.c_str(), NamesElemHash(), NamesElemEqual(), commit).second;
        if (!fresh) {
            owner.GetLog().Logs(TvoStrError, LogSrcGeneral, false)
                << L"Tarvo found a duplicate name : " << elem.name_ << std::endl;
            TVO_THROW(TvoRetNameDup);
        }
        index.insert_commit(elem, commit);
        return true;
    }
    TVO_CATCH
}

NamesMap::NamesMap(Tools& owner)
    : owner_(&owner),
      names_(NamesAlloc<std::wstring>(owner)),
      buckets_(1, Bucket(), NamesAlloc<Bucket>(owner)),
      index_(NamesIndex::bucket_traits(buckets_.data(), buckets_.size())),
      records_(NamesAlloc<NamesElem>(owner)),
      count_(0),
      marks_(NamesAlloc<int>(owner)),
      markStamp_(0) {}

NamesMap::~NamesMap() {
    try {
        Clear();
    } catch (...) {
        // Clearing to zero items allocates nothing; if it still failed, unlink what is left so
        // the records can be destroyed safely.
        index_.clear();
    }
}

void NamesMap::CheckIdx(int i) const {
    if (i < 0 || i >= count_) {
        TVO_THROW(TvoRetPosBug);
    }
}

const NamesElem* NamesMap::Find(const wchar_t* name) const {
    if (index_.empty()) {
        return nullptr;
    }
    NamesIndex::const_iterator it = index_.find(name, NamesElemHash(), NamesElemEqual());
    return it == index_.end() ? nullptr : &*it;
}

// Finds the record by the text in names_[i], so it has to run before that string changes. An
// unnamed item is not in the index and would raise TvoRetPosBug.
void NamesMap::UnlinkItem(int i) {
    TVO_TRY {
        const NamesElem* found = Find(names_[i].c_str());
        if (found == nullptr) {
            TVO_THROW(TvoRetPosBug);
        }
        index_.erase(index_.iterator_to(*found));
    }
    TVO_CATCH
}

// Unlinks the named items first .. count-1.
void NamesMap::UnlinkFrom(int first) {
    TVO_TRY {
        for (int i = first; i < count_; ++i) {
            if (!names_[i].empty()) {
                UnlinkItem(i);
            }
        }
    }
    TVO_CATCH
}

// Appends records first .. count-1 from the name strings, within the record capacity.
void NamesMap::RebuildFrom(int first) {
    TVO_TRY {
        TVO_ASSERT(records_.size() == static_cast<std::size_t>(first));
        TVO_ASSERT(records_.capacity() >= static_cast<std::size_t>(count_));
        for (int i = first; i < count_; ++i) {
            // The asserted capacity matters here: a reallocation would move records that are
            // already linked.
            records_.emplace_back();
            NamesElem& rec = records_.back();
            rec.name_ = names_[i];
            rec.idx_ = i;
            if (!rec.name_.empty()) {
                InsertHashSetOptimized(rec, index_, *owner_);
            }
        }
    }
    TVO_CATCH
}

// records_ is left out, since its remaining records may be linked and trimming could move them;
// Clear trims it after emptying the index.
void NamesMap::TrimStorage() {
    TVO_TRY {
        TrimVectorCapacity(names_, count_, 1.2, 1.05);
        TrimVectorCapacity(marks_, count_, 1.2, 1.05, 0);
    }
    TVO_CATCH
}

// Returns at once while records and buckets suffice. Adding item 101 to a table with room for 100
// records and 100 buckets asks for trunc(121.2) = 121 of both, so the next 20 additions need no
// relinking.
void NamesMap::ReserveHashSet(int n) {
    TVO_TRY {
        if (n < 0) {
            TVO_THROW(TvoRetPosBug);
        }
        const std::size_t want = static_cast<std::size_t>(n);
        if (want <= records_.capacity() && want <= buckets_.size()) {
            return;
        }
        index_.clear();
        if (buckets_.size() < want) {
            const int grown = Grown(n);
            BucketVector fresh(grown > 0 ? static_cast<std::size_t>(grown) : 1, Bucket(),
                               buckets_.get_allocator());
            index_.rehash(NamesIndex::bucket_traits(fresh.data(), fresh.size()));
            // Swapping vectors leaves their elements in place, so the index stays valid on the new
            // array; the old one goes at the end of this block, when nothing refers to it.
            buckets_.swap(fresh);
        }
        records_.reserve(records_.empty() ? want : static_cast<std::size_t>(Grown(n)));
        for (NamesElem& rec : records_) {
            if (!rec.name_.empty()) {
                InsertHashSetOptimized(rec, index_, *owner_);
            }
        }
    }
    TVO_CATCH
}

void NamesMap::HintSize(int n) {
    TVO_TRY {
        if (n < count_) {
            TVO_THROW(TvoRetPosBug);
        }
        ReserveVectorCapacity(names_, n);
        marks_.reserve(static_cast<std::size_t>(n));
    }
    TVO_CATCH
}

// ReserveHashSet runs before records_ grows, so the resize stays within capacity and moves no
// linked record.
void NamesMap::AddEmpty(int n) {
    TVO_TRY {
        if (n < 0) {
            TVO_THROW(TvoRetPosBug);
        }
        const int newCount = count_ + n;
        names_.resize(static_cast<std::size_t>(newCount));
        marks_.resize(static_cast<std::size_t>(newCount));
        ReserveHashSet(newCount);
        records_.resize(static_cast<std::size_t>(newCount));
        for (int i = count_; i < newCount; ++i) {
            marks_[i] = 0;
            records_[i].idx_ = i;
        }
        count_ = newCount;
    }
    TVO_CATCH
}

// A duplicate shows only once the string and the record are in place, so the handler takes them
// off again. count_ goes up last and never covers a half-added item.
void NamesMap::AddName(const wchar_t* name) {
    TVO_TRY {
        if (name == nullptr) {
            TVO_THROW(TvoRetPosBug);
        }
        names_.emplace_back(name);
        try {
            marks_.push_back(0);
            ReserveHashSet(count_ + 1);
            records_.emplace_back();
            NamesElem& rec = records_.back();
            rec.name_ = names_.back();
            rec.idx_ = count_;
            if (!rec.name_.empty()) {
                InsertHashSetOptimized(rec, index_, *owner_);
            }
        } catch (...) {
            // Leave no partly appended item behind: the new record was not linked.
            if (records_.size() > static_cast<std::size_t>(count_)) {
                records_.pop_back();
            }
            if (marks_.size() > static_cast<std::size_t>(count_)) {
                marks_.pop_back();
            }
            names_.pop_back();
            throw;
        }
        ++count_;
    }
    TVO_CATCH
}

void NamesMap::ChangeName(int i, const wchar_t* name) {
    TVO_TRY {
        CheckIdx(i);
        // Both copies are made before anything changes; afterwards they hold the old name.
        std::wstring oldName(name == nullptr ? L"" : name);
        std::wstring oldRecName(oldName);
        if (!names_[i].empty()) {
            // The old name leaves the index while names_[i] still holds it. This also lets an item
            // be given its current name again without counting as a duplicate.
            UnlinkItem(i);
        }
        names_[i].swap(oldName);
        records_[i].name_.swap(oldRecName);
        if (names_[i].empty()) {
            return;
        }
        try {
            InsertHashSetOptimized(records_[i], index_, *owner_);
        } catch (...) {
            // Refused: the item takes its old name back, which is free again in the index.
            names_[i].swap(oldName);
            records_[i].name_.swap(oldRecName);
            if (!names_[i].empty()) {
                InsertHashSetOptimized(records_[i], index_, *owner_);
            }
            throw;
        }
    }
    TVO_CATCH
}

// Swapping the text in makes one copy instead of the two of ChangeName. On success text comes back
// empty, on a duplicate with its content restored. The item must be unnamed.
void NamesMap::TakeName(int i, std::wstring& text) {
    TVO_TRY {
        CheckIdx(i);
        if (!names_[i].empty()) {
            TVO_THROW(TvoRetPosBug);
        }
        if (text.empty()) {
            return;
        }
        std::wstring recName(text);
        names_[i].swap(text);
        records_[i].name_.swap(recName);
        try {
            InsertHashSetOptimized(records_[i], index_, *owner_);
        } catch (...) {
            names_[i].swap(text);
            records_[i].name_.swap(recName);
            throw;
        }
    }
    TVO_CATCH
}

const wchar_t* NamesMap::GetName(int i) const {
    TVO_TRY {
        CheckIdx(i);
        return names_[i].empty() ? nullptr : names_[i].c_str();
    }
    TVO_CATCH
}

// Exchanges the string in names_ alone; the record and the index keep their text, and GetIdx goes
// on answering by it.
void NamesMap::SwapNameText(int i, std::wstring& text) {
    TVO_TRY {
        CheckIdx(i);
        names_[i].swap(text);
    }
    TVO_CATCH
}

int NamesMap::GetNameSize(int i, bool utf8) {
    TVO_TRY {
        CheckIdx(i);
        return NameSize(names_[i], utf8, utf8Buf_);
    }
    TVO_CATCH
}

int NamesMap::GetIdx(const wchar_t* name) const {
    TVO_TRY {
        if (name == nullptr) {
            TVO_THROW(TvoRetPosBug);
        }
        if (*name == L'\0') {
            return -1;
        }
        const NamesElem* found = Find(name);
        if (found == nullptr) {
            return -1;
        }
        if (found->idx_ < 0 || found->idx_ >= count_) {
            TVO_THROW(TvoRetPosBug);
        }
        return found->idx_;
    }
    TVO_CATCH
}

void NamesMap::Delete(int num) {
    TVO_TRY {
        Del(count_ - num);
    }
    TVO_CATCH
}

// Unlinking comes first, as it needs the old count_ and strings, and a linked record must not be
// destroyed. Items 0 to k-1 keep their records and links.
void NamesMap::Del(int k) {
    TVO_TRY {
        if (k < 0 || k > count_) {
            TVO_THROW(TvoRetPosBug);
        }
        if (k == count_) {
            return;
        }
        UnlinkFrom(k);
        names_.resize(static_cast<std::size_t>(k));
        records_.resize(static_cast<std::size_t>(k));
        count_ = k;
        marks_.resize(static_cast<std::size_t>(count_));
        TrimStorage();
    }
    TVO_CATCH
}

// With 6 items, 1 and 3 remove items 1 and 2. Items 1 to 5 are unlinked, the strings move up, and
// records 1 to 3 are built anew with their new numbers; item 0 is untouched.
void NamesMap::DeleteFromTo(int from, int to) {
    TVO_TRY {
        if (from < 0 || from > count_ || to < 0 || to > count_) {
            TVO_THROW(TvoRetPosBug);
        }
        if (to <= from) {
            return;
        }
        UnlinkFrom(from);
        names_.erase(names_.begin() + from, names_.begin() + to);
        records_.resize(static_cast<std::size_t>(from));
        count_ -= to - from;
        marks_.resize(static_cast<std::size_t>(count_));
        RebuildFrom(from);
        TrimStorage();
    }
    TVO_CATCH
}

// The numbers are checked before the first unlink, so a bad one leaves the names as they were. A
// new stamp per call outdates old marks without clearing them, and a number listed twice counts
// once. An n of zero or less deletes nothing.
void NamesMap::DeleteIdx(int n, const int* idx) {
    TVO_TRY {
        if (n > 0 && idx == nullptr) {
            TVO_THROW(TvoRetPosBug);
        }
        if (markStamp_ >= kMarkStampLimit) {
            std::fill(marks_.begin(), marks_.end(), 0);
            markStamp_ = 0;
        }
        ++markStamp_;
        int first = count_;
        int removed = 0;
        for (int k = 0; k < n; ++k) {
            const int i = idx[k];
            if (i < 0 || i >= count_) {
                TVO_THROW(TvoRetPosBug);
            }
            first = std::min(first, i);
            if (marks_[i] != markStamp_) {
                marks_[i] = markStamp_;
                ++removed;
            }
        }
        UnlinkFrom(first);
        if (removed > 0) {
            int passed = 0;
            for (int i = first; i < count_; ++i) {
                // For 6 items and the list 4, 1, 4, first is 1 and removed is 2: items 2, 3 and 5
                // move to 1, 2 and 3, and the removed strings end up in the last two places, which
                // the resize cuts off.
                if (marks_[i] == markStamp_) {
                    ++passed;
                } else if (passed > 0) {
                    names_[i - passed].swap(names_[i]);
                }
            }
            count_ -= removed;
            names_.resize(static_cast<std::size_t>(count_));
            marks_.resize(static_cast<std::size_t>(count_));
        }
        records_.resize(static_cast<std::size_t>(first));
        RebuildFrom(first);
        TrimStorage();
    }
    TVO_CATCH
}

// The index is emptied before the records go, since they must not be destroyed while linked.
// buckets_ keeps its size for the next filling.
void NamesMap::Clear() {
    TVO_TRY {
        names_.clear();
        index_.clear();
        records_.clear();
        count_ = 0;
        marks_.clear();
        markStamp_ = 0;
        TrimVectorCapacity(names_, 0, 1.2, 1.05);
        TrimVectorCapacity(records_, 0, 1.2, 1.05, NamesElem());
        TrimVectorCapacity(marks_, 0, 1.2, 1.05, 0);
    }
    TVO_CATCH
}

}  // namespace tvo

// The cover store: adding with duplicate, dominance and prefix checks, deleting, lookup by hash,
// appending another store and clearing.
#include <algorithm>
#include <new>

#include "memmanager/memman.h"
#include "mip/coverheap.h"
#include "mip/covers.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Room for one more entry without a later failure, with the usual doubling.
template <class V>
void MakeRoomForOne(V& v) {
    // An empty vector gets room for 4 and a full one of 4 gets room for 8, so the next push_back
    // does not allocate.
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(4, 2 * v.size()));
}

}  // namespace

// A stored cover is reached by its slot in covers_, by its hash through hashIndex_, and from one
// list per literal: posLists_ for plain, negLists_ for complemented ones. These must agree, so
// adding and deleting change them together. Deleting leaves a null slot, which walks over covers_
// have to skip. A negative dimension gives a graph without indices.
CoverGraph::CoverGraph(Tools* tools, int dimension)
    : tools_(tools),
      dimension_(dimension < 0 ? 0 : dimension),
      numCovers_(0),
      nextId_(0),
      covers_(Alloc()),
      posLists_(Alloc()),
      negLists_(Alloc()),
      posSorted_(Alloc()),
      negSorted_(Alloc()),
      filled_(tools, dimension_),
      hashIndex_(Alloc()),
      fixList_(Alloc()),
      infList_(Alloc()),
      infeasible_(false),
      spare_(Alloc()),
      pending_(Alloc()),
      applying_(Alloc()),
      shrunk_(Alloc()),
      shrunkDrops_(Alloc()),
      drops_(Alloc()),
      newHashes_(Alloc()),
      seenItems_(Alloc()),
      seenTaken_(Alloc()),
      shrunkOf_(Alloc()),
      tentative_(Alloc()),
      replay_(Alloc()),
      netFix_(Alloc()) {
    TVO_TRY {
        posLists_.assign(static_cast<std::size_t>(dimension_), CoverList(Alloc()));
        negLists_.assign(static_cast<std::size_t>(dimension_), CoverList(Alloc()));
        posSorted_.assign(static_cast<std::size_t>(dimension_), 0);
        negSorted_.assign(static_cast<std::size_t>(dimension_), 0);
    }
    TVO_CATCH
}

// The graph owns both the stored covers and the spare ones that Clear set aside; a cover is in one
// of the two, never both.
CoverGraph::~CoverGraph() {
    for (Cover* c : covers_)
        if (c != nullptr) FreeCover(c);
    for (Cover* c : spare_) FreeCover(c);
}

MemStl<char> CoverGraph::Alloc() const {
    return MemStl<char>(&tools_->GetMem()->GetMemAlloc(), kLogicStat);
}

void CoverGraph::CheckIndex(int idx) const {
    if (idx < 0 || idx >= dimension_) TVO_THROW(TvoRetPosBug);
}

CoverGraph::CoverList& CoverGraph::GetComplementedList(int idx) {
    Settle();
    CheckIndex(idx);
    return negLists_[idx];
}

// Sorts only when the flag says the order was lost. Ascending ids are what the walks in
// HasStrongerCover and GetImpliedBound rely on to meet a common cover. Null entries are refused
// first because the comparison dereferences both sides.
void CoverGraph::SortList(int idx, bool complemented) {
    char& sorted = SortedFlag(idx, complemented);
    if (sorted) return;
    CoverList& list = List(idx, complemented);
    for (const Cover* c : list)
        if (c == nullptr) TVO_THROW(TvoRetPosBug);
    std::sort(list.begin(), list.end(),
              [](const Cover* a, const Cover* b) { return a->GetId() < b->GetId(); });
    sorted = 1;
}

// Copies literals, counts and hash but leaves the id at kNoId until AddCover has stored the cover.
// Every field copied here overwrites what a spare cover still holds from its earlier use.
Cover* CoverGraph::NewCover(const Cover& c) {
    TVO_TRY {
        // A kept cover takes the literals into its lists' storage; a failure leaves it spare.
        const bool reuse = !spare_.empty();
        Cover* s = nullptr;
        if (reuse) {
            // Only looked at here and popped after the copies succeed, so a throwing copy leaves
            // spare_ as the owner.
            s = spare_.back();
        } else {
            MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
            void* raw = alloc.AllocCWay<Cover>(1, __FILE__, __LINE__, kLogicStat);
            s = new (raw) Cover(tools_, dimension_);
        }
        try {
            s->members_ = c.members_;
            s->directions_ = c.directions_;
        } catch (...) {
            // A fresh cover has no other owner yet, while a reused one is still in spare_ and must
            // not be freed.
            if (!reuse) FreeCover(s);
            throw;
        }
        if (reuse) spare_.pop_back();
        s->length_ = c.length_;
        s->numPositive_ = c.numPositive_;
        s->hash_ = c.hash_;
        s->row_ = c.row_;
        s->rhs_ = c.rhs_;
        s->numAtOne_ = c.numAtOne_;
        s->numAtZero_ = c.numAtZero_;
        s->id_ = Cover::kNoId;
        return s;
    }
    TVO_CATCH
}

// The cover was built by placement new in allocator memory, so it is destroyed by hand and then
// handed back. Lists and slots still naming it must be cleared by the caller.
void CoverGraph::FreeCover(Cover* c) {
    c->~Cover();
    tools_->GetMem()->GetMemAlloc().DeAllocCWay(c, __FILE__, __LINE__, kLogicStat);
}

// Turns a slot into its cover and throws if the slot is out of range, emptied, or holds another
// hash. A stored cover whose literals change must therefore have its entry in hashIndex_ moved as
// well.
Cover* CoverGraph::SlotCover(std::int64_t slot, std::uint64_t hash) const {
    if (slot < 0 || slot >= static_cast<std::int64_t>(covers_.size())) TVO_THROW(TvoRetPosBug);
    Cover* s = covers_[static_cast<std::size_t>(slot)];
    if (s == nullptr || s->hash_ != hash) TVO_THROW(TvoRetPosBug);
    return s;
}

// A violated cover is entered in infList_ alone, even if it also counts as tight, hence the erase
// after the insert.
void CoverGraph::EnterSets(const Cover& c) {
    if (c.IsTight()) fixList_.insert(c.hash_);
    if (c.IsViolated()) {
        infList_.insert(c.hash_);
        fixList_.erase(c.hash_);
    }
}

// With equal literals the smaller rhs_ is the stronger: a stored rhs_ of 1 answers true for a new
// 1 or 2, but false for a new 0. Only hashes are compared here.
bool CoverGraph::HasStrongerDuplicate(const Cover& c) {
    TVO_TRY {
        Settle();
        auto it = hashIndex_.find(c.hash_);
        if (it == hashIndex_.end()) return false;
        return SlotCover(it->second, c.hash_)->rhs_ <= c.rhs_;
    }
    TVO_CATCH
}

// Looks for a stored cover that holds all literals of c with an rhs_ no larger, which then implies
// c. The literals' sorted lists are walked together, with one heap giving the smallest current
// cover and the other the largest. For lists with ids {1, 4} and {2, 4} the cursors stand at 1 and
// 2, then 4 and 2, then 4 and 4, a common cover.
bool CoverGraph::HasStrongerCover(const Cover& c) {
    TVO_TRY {
        Settle();
        for (int k = 0; k < c.length_; ++k) {
            const int m = c.members_[k];
            CheckIndex(m);
            const bool complemented = c.directions_[k];
            // A literal that is in no stored cover rules out a common one.
            if (List(m, complemented).empty()) return false;
            SortList(m, complemented);
        }
        MemManager* mem = tools_->GetMem();
        if (c.length_ < 2 || static_cast<unsigned long>(c.length_) > mem->GetSize(2)) return false;

        CoverMinHeap low(tools_, false, 2);
        CoverMaxHeap high(tools_, true, 2);
        low.Init();
        high.Init();
        SmartPtrPool<int> cursor(tools_, 2, __FILE__, __LINE__);
        int* pos = cursor.GetPtr();
        for (int k = 0; k < c.length_; ++k) {
            pos[k] = 0;
            Cover* first = List(c.members_[k], c.directions_[k])[0];
            low.Update(k, first);
            high.Update(k, first);
        }
        for (;;) {
            int k;
            void* lo;
            void* hi;
            low.Top(k, lo);
            high.Top(k, hi);
            const Cover* s = static_cast<const Cover*>(lo);
            // Smallest equal to largest means every list stands at the same cover, so it contains
            // all literals of c. If its rhs_ is too large, the walk simply goes on past it.
            if (lo == hi && s->rhs_ <= c.rhs_) return true;
            // Every list standing at the smallest cover moves on.
            for (low.Top(k, lo); lo == s; low.Top(k, lo)) {
                const CoverList& list = List(c.members_[k], c.directions_[k]);
                // Once one list is used up, no further cover can be common to all.
                if (++pos[k] >= static_cast<int>(list.size())) return false;
                // Both heaps must follow the cursor, or the test for a common cover would compare
                // stale entries.
                low.Update(k, list[pos[k]]);
                high.Update(k, list[pos[k]]);
            }
        }
    }
    TVO_CATCH
}

// Returns true when c was stored or tightened an equal cover, false when it has fewer than two
// members, is already implied, or collides with another cover's hash. The refusals come first, so
// whatever hashIndex_ still finds below has a larger rhs_ than c.
bool CoverGraph::AddCover(const Cover& c) {
    TVO_TRY {
        Settle();
        if (c.length_ < 2) return false;
        if (HasStrongerDuplicate(c)) return false;
        if (HasStrongerCover(c)) return false;

        auto it = hashIndex_.find(c.hash_);
        if (it != hashIndex_.end()) {
            Cover* s = SlotCover(it->second, c.hash_);
            // Another literal list under the same hash is refused: a collision may drop a cover,
            // never weaken or strengthen another one.
            if (!s->SameLiterals(c)) return false;
            // This can only tighten: a stored rhs_ of 2 becomes 1, for example. Slot, id and list
            // entries stay valid because the literals are the same.
            s->rhs_ = c.rhs_;
            s->row_ = c.row_;
            EnterSets(*s);
            return true;
        }

        Cover* s = NewCover(c);
        try {
            // Every allocation happens before the first change, so a failure leaves the graph as it was.
            MakeRoomForOne(covers_);
            for (int k = 0; k < c.length_; ++k) {
                CheckIndex(c.members_[k]);
                MakeRoomForOne(List(c.members_[k], c.directions_[k]));
            }
            filled_.Ready();
            const std::int64_t slot = static_cast<std::int64_t>(covers_.size());
            // The slot named here is filled only by the later push_back, so nothing may be added
            // to covers_ in between.
            auto entry = hashIndex_.emplace(s->hash_, slot).first;
            try {
                EnterSets(*s);
            } catch (...) {
                // Erasing an absent key does nothing, so the undo need not know how far EnterSets
                // came.
                fixList_.erase(s->hash_);
                infList_.erase(s->hash_);
                hashIndex_.erase(entry);
                throw;
            }
        } catch (...) {
            FreeCover(s);
            throw;
        }
        s->id_ = nextId_;
        covers_.push_back(s);
        for (int k = 0; k < s->length_; ++k) {
            const bool complemented = s->directions_[k];
            List(s->members_[k], complemented).push_back(s);
            SortedFlag(s->members_[k], complemented) = 0;
            // Clear empties only the lists of indices noted here, so a push without its note would
            // leave pointers behind after a clear.
            filled_.Note(s->members_[k]);
        }
        ++numCovers_;
        ++nextId_;
        PrunePrefixes(*s);
        return true;
    }
    TVO_CATCH
}

// Since members are sorted and the hash is folded in order, the running seed is at each step the
// hash of a shorter cover. A new cover of five members looks up its first three and its first
// four, and deletes what is stored under those hashes.
void CoverGraph::PrunePrefixes(const Cover& added) {
    TVO_TRY {
        std::uint64_t seed = 0;
        for (int k = 0; k + 1 < added.length_; ++k) {
            seed = CoverHashStep(seed, added.members_[k], added.directions_[k] ? 1 : 0);
            if (k < 2) continue;
            auto it = hashIndex_.find(seed);
            if (it == hashIndex_.end()) continue;
            Cover* prefix = SlotCover(it->second, seed);
            // Only a hash collision could name the new cover itself; it stays.
            if (prefix == &added) continue;
            // Arguments: no list is skipped, the hash entry goes too, and the slot is looked up.
            // The iterator is not used after this call, which erases its entry.
            DelCover(*prefix, -1, true, -1);
        }
    }
    TVO_CATCH
}

// Fills the gap with the last entry, which avoids shifting the list but breaks its id order, hence
// the cleared flag. Stopping at the first match is enough, as a cover has each index once.
void CoverGraph::RemoveEntry(int idx, bool complemented, const Cover* c) {
    CoverList& list = List(idx, complemented);
    for (std::size_t p = 0; p < list.size(); ++p) {
        if (list[p] != c) continue;
        list[p] = list.back();
        list.pop_back();
        break;
    }
    SortedFlag(idx, complemented) = 0;
}

// Frees the stored cover that has c's hash. c may be that cover itself, so the hash is copied
// first and c must not be used after the call. With a slot given, the entry in hashIndex_ stays
// whatever eraseHash says, and is left to the caller. An unknown hash returns quietly.
void CoverGraph::DelCover(const Cover& c, int skipIdx, bool eraseHash, std::int64_t slot) {
    TVO_TRY {
        Settle();
        const std::uint64_t hash = c.hash_;
        fixList_.erase(hash);
        infList_.erase(hash);
        bool looked = false;
        if (slot < 0) {
            auto it = hashIndex_.find(hash);
            if (it == hashIndex_.end()) return;
            slot = it->second;
            if (slot < 0) return;
            looked = true;
        }
        Cover* s = SlotCover(slot, hash);
        for (int k = 0; k < c.length_; ++k) {
            const int m = c.members_[k];
            CheckIndex(m);
            const bool complemented = c.directions_[k];
            if (m == skipIdx) {
                // The list of skipIdx keeps its pointer to the cover freed below, so a caller that
                // names an index must clear that list itself, as DelVarEntries does.
                SortedFlag(m, complemented) = 0;
                continue;
            }
            RemoveEntry(m, complemented, s);
        }
        if (eraseHash && looked) hashIndex_.erase(hash);
        --numCovers_;
        covers_[static_cast<std::size_t>(slot)] = nullptr;
        s->Reset();
        FreeCover(s);
    }
    TVO_CATCH
}

// Returns null for an unknown hash. The graph keeps ownership, and the pointer is good only until
// the cover is deleted or the graph cleared.
Cover* CoverGraph::FindCoverByHashRW(std::uint64_t hash) {
    TVO_TRY {
        Settle();
        auto it = hashIndex_.find(hash);
        if (it == hashIndex_.end()) return nullptr;
        return SlotCover(it->second, hash);
    }
    TVO_CATCH
}

// Empties both lists of one index but leaves the covers and their members alone. A negative item
// does nothing.
void CoverGraph::DelVarEntries(int item) {
    TVO_TRY {
        Settle();
        if (item < 0) return;
        CheckIndex(item);
        for (bool complemented : {false, true}) {
            // Swapping with a temporary also releases the list's storage, which clear would keep.
            CoverList(Alloc()).swap(List(item, complemented));
            SortedFlag(item, complemented) = 0;
        }
    }
    TVO_CATCH
}

// Expects n members followed by their n directions. Images {5, 2, 5} with directions {1, 0, 0}
// become a plain 2 and a complemented 5; the second 5 is dropped. Duplicates have to go before
// Init, which throws on them. A cover left with one member is refused by AddCover.
void CoverGraph::AppendMapped(const Cover& old, Cover& scratch, const int* members, int n, int row) {
    TVO_TRY {
        Cover::PairVec pairs{MemStl<std::pair<int, int>>(Alloc())};
        pairs.reserve(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) pairs.emplace_back(members[k], members[n + k]);
        // Two members mapped to one image keep the first: the cover without the other still holds.
        std::stable_sort(
            pairs.begin(), pairs.end(),
            [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
        pairs.erase(std::unique(pairs.begin(), pairs.end(),
                                [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                                    // Only the index is compared, so two images that differ in
                                    // direction still count as duplicates.
                                    return a.first == b.first;
                                }),
                    pairs.end());
        const int kept = static_cast<int>(pairs.size());
        TvoVector<int> mapped{MemStl<int>(Alloc())};
        mapped.resize(2 * static_cast<std::size_t>(kept));
        for (int k = 0; k < kept; ++k) {
            mapped[k] = pairs[k].first;
            mapped[kept + k] = pairs[k].second;
        }
        scratch.Reset();
        scratch.Init(std::move(pairs), kept, mapped.data(), mapped.data() + kept, old.rhs_, row);
        scratch.numAtOne_ = old.numAtOne_;
        scratch.numAtZero_ = old.numAtZero_;
        AddCover(scratch);
    }
    TVO_CATCH
}

void CoverGraph::Append(CoverGraph& other, const int* indexMap, const int* rowMap) {
    TVO_TRY {
        Settle();
        other.Settle();
        const std::size_t slots = other.covers_.size();
        if (indexMap == nullptr) {
            // Without a map the indices are taken as they are and must fit this graph's dimension.
            for (std::size_t p = 0; p < slots; ++p)
                if (other.covers_[p] != nullptr) AddCover(*other.covers_[p]);
            return;
        }
        Cover scratch(tools_, dimension_);
        // Members in the first half, their directions in the second.
        TvoVector<int> work{MemStl<int>(Alloc())};
        for (std::size_t p = 0; p < slots; ++p) {
            const Cover* old = other.covers_[p];
            if (old == nullptr) continue;
            work.clear();
            std::size_t kept = 0;
            work.resize(2 * static_cast<std::size_t>(old->length_));
            for (int k = 0; k < old->length_; ++k) {
                const int m = indexMap[old->members_[k]];
                // Dropping a member is sound: if at most rhs_ of all members are at zero, the same
                // holds for those left.
                if (m < 0 || m >= dimension_) continue;
                work[kept] = m;
                work[old->length_ + kept] = old->directions_[k] ? 1 : 0;
                ++kept;
            }
            if (kept == 0) continue;
            // Directions follow their members in the second half.
            std::copy(work.begin() + old->length_, work.begin() + old->length_ + kept, work.begin() + kept);
            int row = old->row_;
            // Without a row map the row number is kept; a row mapped to a negative number becomes
            // -1, no row.
            if (row >= 0 && rowMap != nullptr) row = rowMap[row];
            if (row < 0) row = -1;
            AppendMapped(*old, scratch, work.data(), static_cast<int>(kept), row);
        }
    }
    TVO_CATCH
}

// Here indices are rows first, then columns. Without a map a row member keeps its index if this
// graph has that row, and a column moves with the row count: from 3 rows to 5, member 4 (column 1)
// becomes 4 - 3 + 5 = 6. The image is computed in long long so that the shift cannot overflow.
void CoverGraph::Append(CoverGraph& other, int nCons, int nVars, int otherNCons, int otherNVars,
                        const int* indexMap, const int* rowMap) {
    (void)otherNVars;
    TVO_TRY {
        Settle();
        other.Settle();
        const long long space = static_cast<long long>(nCons) + nVars;
        Cover scratch(tools_, dimension_);
        TvoVector<int> work{MemStl<int>(Alloc())};
        const std::size_t slots = other.covers_.size();
        for (std::size_t p = 0; p < slots; ++p) {
            const Cover* old = other.covers_[p];
            if (old == nullptr) continue;
            work.clear();
            work.resize(2 * static_cast<std::size_t>(old->length_));
            std::size_t kept = 0;
            for (int k = 0; k < old->length_; ++k) {
                const int m = old->members_[k];
                long long image;
                if (indexMap != nullptr)
                    image = indexMap[m];
                else if (m < otherNCons)
                    image = m < nCons ? m : -1;
                else
                    image = static_cast<long long>(m) - otherNCons + nCons;
                if (image < 0 || image >= space) continue;
                work[kept] = static_cast<int>(image);
                work[old->length_ + kept] = old->directions_[k] ? 1 : 0;
                ++kept;
            }
            if (kept == 0) continue;
            // Closes the gap that dropped members left: with length 4 and three kept, the
            // directions move from 4..6 to 3..5, where AppendMapped reads them.
            std::copy(work.begin() + old->length_, work.begin() + old->length_ + kept, work.begin() + kept);
            int row = old->row_;
            if (row >= 0) {
                if (rowMap != nullptr)
                    row = rowMap[row] < nCons ? rowMap[row] : -1;
                else
                    row = row < otherNCons && row < nCons ? row : -1;
            }
            AppendMapped(*old, scratch, work.data(), static_cast<int>(kept), row);
        }
    }
    TVO_CATCH
}

// Empties the graph and sets its covers aside in spare_, where NewCover takes them with their
// storage. Ids start again at 0.
void CoverGraph::Clear() {
    TVO_TRY {
        Settle();
        std::size_t live = 0;
        for (const Cover* c : covers_)
            if (c != nullptr) ++live;
        if (spare_.capacity() < spare_.size() + live) {
            try {
                // Reserved before any cover moves, so the push_back below cannot fail halfway.
                spare_.reserve(spare_.size() + live);
            } catch (const std::bad_alloc&) {
                // Without room to keep them the covers are freed below.
            }
        }
        for (Cover*& c : covers_) {
            if (c == nullptr) continue;
            Cover* s = c;
            // The slot gives the cover up before spare_ takes it, so the destructor cannot meet it
            // twice.
            c = nullptr;
            if (spare_.size() < spare_.capacity())
                spare_.push_back(s);
            else
                FreeCover(s);
        }
        // Only a stored cover puts entries in the lists, and it notes its members: every other
        // index's lists are empty already. A sorted flag elsewhere can only stand on an empty
        // list, and the push that fills a list zeroes its flag first, so it is never read. The
        // lists and the slot table keep their storage for the next fill.
        numCovers_ = 0;
        nextId_ = 0;
        infeasible_ = false;
        hashIndex_.clear();
        covers_.clear();
        fixList_.clear();
        infList_.clear();
        for (int i : filled_.Items()) {
            posLists_[i].clear();
            negLists_[i].clear();
            posSorted_[i] = 0;
            negSorted_[i] = 0;
        }
        filled_.Reset();
    }
    TVO_CATCH
}

}  // namespace tvo

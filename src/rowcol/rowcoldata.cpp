// The row and column table: life cycle, editing, key lists, statistics, printing.
#include "rowcol/rowcoldata.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <utility>

#include "interface/enums.h"
#include "memmanager/memman.h"
#include "names/names.h"
#include "rowcol/rowcolprint.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tools/trim.h"
#include "vector/sparsevector.h"

namespace tvo {

using rowcol::HasLower;
using rowcol::HasUpper;
using rowcol::PrintLine;

namespace {

// The largest value a 32-bit int holds. DeleteIdx raises its stamp first and compares afterwards,
// so the counter restarts at 1 before another increment could overflow it.
constexpr int kMarkStampMax = 2147483647;
// Starting minimum of a statistics pair: a smaller absolute value replaces it, and PrintPair takes
// a pair still holding it as one that received no value.
constexpr double kNoMin = std::numeric_limits<double>::max();

// Contents of src into dst's own storage: dst keeps its allocator whatever src's is, and its
// room when that fits src; only room well beyond src's length goes back. Over elements of the
// same count the copy is one block move; growing constructs the new elements one by one.
template <class T>
void AssignContents(std::vector<T, MemStl<T>>& dst, const std::vector<T, MemStl<T>>& src) {
    if (dst.size() == src.size())
        std::copy(src.begin(), src.end(), dst.begin());
    else
        dst.assign(src.begin(), src.end());
    TrimVectorCapacity(dst, static_cast<int>(dst.size()), 1.2, 1.05, T());
}

// Count slot of a bound key, or -1 for a value that is no key.
int KeySlot(int key) {
    switch (key) {
        case TvoBndFx:
            return RowColData::CountFx;
        case TvoBndFr:
            return RowColData::CountFr;
        case TvoBndLo:
            return RowColData::CountLo;
        case TvoBndUp:
            return RowColData::CountUp;
        case TvoBndRa:
            return RowColData::CountRa;
        default:
            // SetUpKeyList skips an item with slot -1, so such an item appears in no key group and
            // the group counts can add up to less than n_.
            return -1;
    }
}

// Count slot of a type, or -1 for the semi types (counted by key only).
int TypeSlot(int type) {
    switch (type) {
        case TvoVarTypeCont:
            return RowColData::CountCont;
        case TvoVarTypeBin:
            return RowColData::CountBin;
        case TvoVarTypeInt:
            return RowColData::CountInt;
        default:
            return -1;
    }
}

// Folds |v| into a (smallest, largest) pair. Zeros are left out, since one zero would pin the
// minimum at 0 and hide the smallest real magnitude. From the start values, feeding 0.5, -4 and 0
// gives the pair (0.5, 4).
void AddToPair(double* pair, double v) {
    const double a = std::fabs(v);
    if (a == 0.0) {
        return;
    }
    if (a < pair[0]) {
        pair[0] = a;
    }
    // A separate test, not an else branch: the first nonzero value has to become both the minimum
    // and the maximum.
    if (a > pair[1]) {
        pair[1] = a;
    }
}

void PrintPair(Log& log, TvoStream s, const double* pair, bool cost) {
    const wchar_t* minLabel = cost ? L"   --Min |c|        : " : L"   --Min |bound|    : ";
    const wchar_t* maxLabel = cost ? L"   --Max |c|        : " : L"   --Max |bound|    : ";
    // An untouched pair is still (kNoMin, 0), which means every value fed to it was zero or none
    // was fed; the text replaces numbers that would be meaningless.
    if (pair[1] > 0.0 && pair[0] < kNoMin) {
        PrintLine(log, s) << std::setw(30) << minLabel << pair[0] << std::endl;
        PrintLine(log, s) << std::setw(30) << maxLabel << pair[1] << std::endl;
    } else {
        PrintLine(log, s) << std::setw(30) << minLabel << L"All zero" << std::endl;
        PrintLine(log, s) << std::setw(30) << maxLabel << L"All zero" << std::endl;
    }
}

}  // namespace

// Reads tools_ and stat_, so both members must stay declared ahead of the vectors in the class:
// members are initialised in declaration order, and the constructor calls this for every vector.
template <class T>
MemStl<T> RowColData::Alloc() const {
    return MemStl<T>(&tools_->GetMem()->GetMemAlloc(), stat_);
}

RowColData::RowColData(Tools& tools, MemStatTypes stat)
    : tools_(&tools),
      stat_(stat),
      n_(0),
      types_(Alloc<char>()),
      keys_(Alloc<char>()),
      obj_(Alloc<double>()),
      los_(Alloc<double>()),
      ups_(Alloc<double>()),
      weights_(Alloc<double>()),
      marks_(Alloc<int>()),
      markStamp_(0),
      elems_(Alloc<RowColElem>()),
      keyListsValid_(false),
      statsValid_(false),
      objNonzeroKnown_(false),
      objNonzero_(false),
      objGeneration_(NextGeneration()),
      keyList_(Alloc<int>()),
      counts_(),
      stats_() {}

// Copies the derived data together with its validity flags, so a source with ready key lists
// yields a copy with ready key lists. The deletion marks start afresh at zero, because stamps mean
// something only next to the counter of their own table. The copy draws its own cost generation
// although its costs are equal, since numbers of different tables must differ; the kept nonzero
// answer can be carried over because it depends on the values alone.
RowColData::RowColData(const RowColData& src)
    : tools_(src.tools_),
      stat_(src.stat_),
      n_(src.n_),
      types_(src.types_),
      keys_(src.keys_),
      obj_(src.obj_),
      los_(src.los_),
      ups_(src.ups_),
      weights_(src.weights_),
      marks_(static_cast<std::size_t>(src.n_), 0, src.marks_.get_allocator()),
      markStamp_(0),
      elems_(src.elems_),
      keyListsValid_(src.keyListsValid_),
      statsValid_(src.statsValid_),
      objNonzeroKnown_(src.objNonzeroKnown_),
      objNonzero_(src.objNonzero_),
      objGeneration_(NextGeneration()),
      keyList_(src.keyList_) {
    // Plain arrays, copied in the body. When the source's flags are false these numbers may be
    // outdated, but the flags copied above make the readers rebuild them first.
    std::copy(src.counts_, src.counts_ + CountSlots, counts_);
    std::copy(src.stats_, src.stats_ + 2 * StatPairs, stats_);
}

// Unlike the copy constructor, this leaves the key lists and statistics marked stale: keyList_ is
// copied, but counts_ and stats_ are not. AssignWithDerived adds them. This table keeps its own
// context, statistic class and allocators.
RowColData& RowColData::operator=(const RowColData& src) {
    TVO_TRY {
        if (&src == this) {
            return *this;
        }
        // The storage stays for the copy: a node's start data takes one at every node. The
        // arrays keep their lengths until each is overwritten, so arrays of the source's length
        // take a block copy; a failed copy leaves the table empty.
        n_ = 0;
        markStamp_ = 0;
        InvalidateDerived();
        ObjChanged();
        try {
            AssignContents(types_, src.types_);
            AssignContents(keys_, src.keys_);
            AssignContents(obj_, src.obj_);
            AssignContents(los_, src.los_);
            AssignContents(ups_, src.ups_);
            AssignContents(weights_, src.weights_);
            AssignContents(elems_, src.elems_);
            AssignContents(keyList_, src.keyList_);
            // Zero marks go with the markStamp_ of 0 set above: the first DeleteIdx works with
            // stamp 1, which no entry holds yet.
            marks_.assign(static_cast<std::size_t>(src.n_), 0);
            TrimVectorCapacity(marks_, src.n_, 1.2, 1.05, 0);
        } catch (...) {
            // The arrays may have different lengths at this point, and GetSize reads keys_ while
            // other users read n_; emptying them all brings the two back to the same answer.
            // Passing false skips the trim, so the cleanup only clears vectors and asks for no
            // memory.
            Clear(false);
            throw;
        }
        n_ = src.n_;
        return *this;
    }
    TVO_CATCH
}

RowColData::~RowColData() = default;

// Crosses the contents through two staged tables. With X here on context A and Y in other on
// context B, mine becomes Y on A and theirs X on B; each side then trades storage with the stage
// of its own context. The price is a full copy of both tables. Both sides end up with the
// generations of the stages, so a number read from either table before the exchange no longer
// matches.
void RowColData::Swap(RowColData& other) {
    TVO_TRY {
        if (&other == this) {
            return;
        }
        // Both copies are made before anything changes; the exchanges cannot fail.
        RowColData mine(*tools_, stat_);
        mine.AssignWithDerived(other);
        RowColData theirs(*other.tools_, other.stat_);
        theirs.AssignWithDerived(*this);
        SwapSameContext(mine);
        other.SwapSameContext(theirs);
    }
    TVO_CATCH
}

// The flags can be set only after the assignment, which clears them. Counts and statistics are
// copied whatever the flags say, because readers check the flags before using them. The kept
// answer of HasNonzeroObj is not carried, so the next call scans the costs once.
void RowColData::AssignWithDerived(const RowColData& src) {
    TVO_TRY {
        if (&src == this) return;
        *this = src;
        keyListsValid_ = src.keyListsValid_;
        statsValid_ = src.statsValid_;
        std::copy(src.counts_, src.counts_ + CountSlots, counts_);
        std::copy(src.stats_, src.stats_ + 2 * StatPairs, stats_);
    }
    TVO_CATCH
}

// Exchanges storage, not items, so the time does not depend on the table size, and a pointer taken
// earlier from an accessor follows its array into the other table. A new data member must be
// exchanged here too, or the two tables would end up half swapped.
void RowColData::SwapSameContext(RowColData& other) noexcept {
    // Equal allocators: the vectors exchange their storage without moving it between contexts.
    TVO_ASSERT_NOTHROW(tools_ == other.tools_ && stat_ == other.stat_);
    types_.swap(other.types_);
    keys_.swap(other.keys_);
    obj_.swap(other.obj_);
    los_.swap(other.los_);
    ups_.swap(other.ups_);
    weights_.swap(other.weights_);
    marks_.swap(other.marks_);
    elems_.swap(other.elems_);
    keyList_.swap(other.keyList_);
    std::swap(n_, other.n_);
    std::swap(markStamp_, other.markStamp_);
    std::swap(keyListsValid_, other.keyListsValid_);
    std::swap(statsValid_, other.statsValid_);
    std::swap(objNonzeroKnown_, other.objNonzeroKnown_);
    std::swap(objNonzero_, other.objNonzero_);
    // The generation travels with the costs it describes, so a caller comparing numbers on one
    // table sees that its costs were replaced.
    std::swap(objGeneration_, other.objGeneration_);
    std::swap_ranges(counts_, counts_ + CountSlots, other.counts_);
    std::swap_ranges(stats_, stats_ + 2 * StatPairs, other.stats_);
}

// The stamp may restart at 0 only because marks_ is emptied as well; marks left behind could match
// a later stamp and make DeleteIdx treat items as already listed. n_ is zeroed first because
// TrimCapacity measures the arrays against it.
void RowColData::Clear(bool trim) {
    n_ = 0;
    markStamp_ = 0;
    InvalidateDerived();
    ObjChanged();
    types_.clear();
    keys_.clear();
    obj_.clear();
    los_.clear();
    ups_.clear();
    weights_.clear();
    marks_.clear();
    elems_.clear();
    keyList_.clear();
    if (trim) {
        TrimCapacity();
    }
}

// Measures each array against n_, so a caller that shrinks the table must lower n_ before calling,
// as Delete and DeleteFromTo do. keyList_ is measured against 2 * n_ because it has one half for
// the key groups and one for the type groups.
void RowColData::TrimCapacity() {
    TVO_TRY {
        TrimVectorCapacity(types_, n_, 1.2, 1.05, char(0));
        TrimVectorCapacity(keys_, n_, 1.2, 1.05, char(0));
        TrimVectorCapacity(obj_, n_, 1.2, 1.05, 0.0);
        TrimVectorCapacity(los_, n_, 1.2, 1.05, 0.0);
        TrimVectorCapacity(ups_, n_, 1.2, 1.05, 0.0);
        TrimVectorCapacity(weights_, n_, 1.2, 1.05, 0.0);
        TrimVectorCapacity(keyList_, 2 * n_, 1.2, 1.05, 0);
        TrimVectorCapacity(marks_, n_, 1.2, 1.05, 0);
        TrimVectorCapacity(elems_, n_, 1.2, 1.05, RowColElem());
    }
    TVO_CATCH
}

// Makes room for m items without adding any: n_ and the contents stay. Room may mean new storage,
// so pointers taken from the accessors must be read again. keyList_ is left out, since
// SetUpKeyList sizes it when it is needed.
void RowColData::HintSize(int m) {
    TVO_TRY {
        if (m <= n_) {
            return;
        }
        const std::size_t cap = static_cast<std::size_t>(m);
        types_.reserve(cap);
        keys_.reserve(cap);
        obj_.reserve(cap);
        los_.reserve(cap);
        ups_.reserve(cap);
        weights_.reserve(cap);
        elems_.reserve(cap);
        marks_.reserve(cap);
    }
    TVO_CATCH
}

// Every per-item array to m entries; new entries are default items.
void RowColData::ResizeItems(int m) {
    const std::size_t size = static_cast<std::size_t>(m);
    ObjChanged();
    types_.resize(size, static_cast<char>(TvoVarTypeCont));
    keys_.resize(size, static_cast<char>(TvoBndLo));
    obj_.resize(size, 0.0);
    los_.resize(size, 0.0);
    ups_.resize(size, 0.0);
    weights_.resize(size, 1.0);
    marks_.resize(size, 0);
    // The record has to repeat the defaults given to the arrays above, because the statistics are
    // computed from the records and the key lists from the arrays.
    elems_.resize(size, RowColElem{static_cast<char>(TvoBndLo), 0.0, 0.0, 0.0});
}

void RowColData::Expand(int k) {
    TVO_TRY {
        TVO_ASSERT(k >= 0);
        ResizeItems(n_ + k);
        n_ += k;
        InvalidateDerived();
    }
    TVO_CATCH
}

// Grows by default items first, then overwrites them. The source arrays must not be this table's
// own: the resize can move the storage and leave such pointers dangling. keys is required for k >
// 0; a null types means continuous, a null obj means cost 0 and null weights mean 1. n_ is raised
// only after all the new items are written.
void RowColData::Expand(int k, const TvoVarType* types, const TvoBoundKey* keys, const double* obj,
                        const double* lo, const double* up, const double* weights) {
    TVO_TRY {
        TVO_ASSERT(k >= 0);
        TVO_ASSERT(k == 0 || keys != nullptr);
        if (lo == nullptr || up == nullptr) {
            // Only binaries, whose bounds are fixed, may come without bounds.
            for (int t = 0; t < k; ++t) {
                TVO_ASSERT(types != nullptr && types[t] == TvoVarTypeBin);
            }
        }
        ResizeItems(n_ + k);
        for (int t = 0; t < k; ++t) {
            const int i = n_ + t;
            const char type =
                types != nullptr ? static_cast<char>(types[t]) : static_cast<char>(TvoVarTypeCont);
            const char key = static_cast<char>(keys[t]);
            double l = 0.0;
            double u = 1.0;
            // A binary keeps the bounds 0 and 1 set above, even when lo and up are given. All
            // others read both arrays, which the check at the top has ensured are there.
            if (types == nullptr || type != TvoVarTypeBin) {
                l = lo[t];
                u = up[t];
            }
            const double c = obj != nullptr ? obj[t] : 0.0;
            types_[i] = type;
            keys_[i] = key;
            obj_[i] = c;
            los_[i] = l;
            ups_[i] = u;
            weights_[i] = weights != nullptr ? weights[t] : 1.0;
            marks_[i] = 0;
            elems_[i] = RowColElem{key, c, l, u};
        }
        n_ += k;
        InvalidateDerived();
    }
    TVO_CATCH
}

void RowColData::Delete(int num) {
    TVO_TRY {
        DeleteKeepingStorage(num);
        TrimCapacity();
    }
    TVO_CATCH
}

// Accepts num from 0 to n_, the latter emptying the table. Even num 0 renews the cost generation
// and marks the derived data stale.
void RowColData::DeleteKeepingStorage(int num) {
    TVO_TRY {
        TVO_ASSERT(num >= 0 && num <= n_);
        n_ -= num;
        ResizeItems(n_);
        InvalidateDerived();
    }
    TVO_CATCH
}

// Removes the half-open range from..to. With 5 items, from 1 and to 3 remove items 1 and 2, and
// the old items 3 and 4 become 1 and 2.
void RowColData::DeleteFromTo(int from, int to) {
    TVO_TRY {
        if (to <= from) {
            // An empty or reversed range returns before the range check, so it changes nothing and
            // its indices are not tested.
            return;
        }
        TVO_ASSERT(from >= 0 && to <= n_);
        types_.erase(types_.begin() + from, types_.begin() + to);
        keys_.erase(keys_.begin() + from, keys_.begin() + to);
        obj_.erase(obj_.begin() + from, obj_.begin() + to);
        los_.erase(los_.begin() + from, los_.begin() + to);
        ups_.erase(ups_.begin() + from, ups_.begin() + to);
        weights_.erase(weights_.begin() + from, weights_.begin() + to);
        marks_.erase(marks_.begin() + from, marks_.begin() + to);
        elems_.erase(elems_.begin() + from, elems_.begin() + to);
        ObjChanged();
        n_ -= to - from;
        InvalidateDerived();
        TrimCapacity();
    }
    TVO_CATCH
}

// Leaves marks_ alone on purpose: DeleteIdx still needs the mark of each original position while
// it moves items.
void RowColData::MoveItem(int from, int to) {
    // Its only caller ends in a resize, which renews the cost generation once for every move.
    types_[to] = types_[from];
    keys_[to] = keys_[from];
    obj_[to] = obj_[from];
    los_[to] = los_[from];
    ups_[to] = ups_[from];
    weights_[to] = weights_[from];
    elems_[to] = elems_[from];
}

// Marks the listed items, then closes the gaps in one pass, keeping the order of the survivors.
// The list may be unsorted and may repeat indices. With 6 items and the list 4, 1, 4, count is 2
// and first is 1; items 2 and 3 move to 1 and 2, item 5 moves to 3, and the last two places are
// cut off, leaving the old 0, 2, 3, 5.
void RowColData::DeleteIdx(int num, const int* idx) {
    TVO_TRY {
        TVO_ASSERT(num <= 0 || idx != nullptr);
        ++markStamp_;
        if (markStamp_ >= kMarkStampMax) {
            // Once the counter restarts, stamps from earlier calls could equal a new one, so all
            // marks are wiped first. Between restarts no wipe is needed, since raising the stamp
            // outdates every older mark.
            std::fill(marks_.begin(), marks_.end(), 0);
            markStamp_ = 1;
        }
        int count = 0;
        int first = n_;
        for (int k = 0; k < num; ++k) {
            const int v = idx[k];
            TVO_ASSERT(v >= 0 && v < n_);
            // Counts a repeated index once; counting it twice would make the final Delete cut off
            // survivors.
            if (marks_[v] != markStamp_) {
                marks_[v] = markStamp_;
                ++count;
                // Items before the smallest listed index keep their places, so the closing pass
                // can start there.
                first = std::min(first, v);
            }
        }
        if (count == 0) {
            return;
        }
        int shift = 0;
        for (int j = first; j < n_; ++j) {
            if (marks_[j] == markStamp_) {
                ++shift;
            } else {
                // The item at first is marked, so shift is at least 1 here and the target lies
                // before j, on a place already dealt with. Going upwards therefore overwrites no
                // item that is still to be moved.
                MoveItem(j, j - shift);
            }
        }
        Delete(count);
    }
    TVO_CATCH
}

void RowColData::NegateObj() {
    for (int i = 0; i < n_; ++i) {
        // Subtracting from 0.0 turns a zero cost into +0.0, where a unary minus would give -0.0.
        obj_[i] = 0.0 - obj_[i];
        elems_[i].c = 0.0 - elems_[i].c;
    }
    statsValid_ = false;
    ObjChanged();
}

// A counting sort done twice over the same items, by key into the first half of keyList_ and by
// type into the second. Any counts left from earlier are reset first, since the first loop adds to
// them.
void RowColData::SetUpKeyList() {
    TVO_TRY {
        std::fill(counts_, counts_ + CountSlots, 0);
        keyList_.resize(2 * static_cast<std::size_t>(n_), 0);
        TrimVectorCapacity(keyList_, 2 * n_, 1.2, 1.05, 0);
        if (n_ > 0) {
            for (int i = 0; i < n_; ++i) {
                const int ks = KeySlot(keys_[i]);
                if (ks >= 0) {
                    ++counts_[ks];
                }
                const int ts = TypeSlot(types_[i]);
                if (ts >= 0) {
                    ++counts_[ts];
                }
            }
            // Write positions: key groups from 0, type groups from n, each in slot order.
            int pos[CountSlots];
            // For the keys Lo, Fx, Lo the counts are Fx 1 and Lo 2, so Fx starts at 0 and Lo at 1,
            // and the key half becomes 1, 0, 2.
            int start = 0;
            for (int g = CountFx; g <= CountRa; ++g) {
                pos[g] = start;
                start += counts_[g];
            }
            // The type half begins at n_ even when some items had no key slot, so its start does
            // not depend on the key counts.
            start = n_;
            for (int g = CountCont; g <= CountInt; ++g) {
                pos[g] = start;
                start += counts_[g];
            }
            for (int i = 0; i < n_; ++i) {
                const int ks = KeySlot(keys_[i]);
                if (ks >= 0) {
                    // Items are visited in ascending order, so each group lists its indices in
                    // ascending order as well.
                    keyList_[pos[ks]++] = i;
                }
                const int ts = TypeSlot(types_[i]);
                if (ts >= 0) {
                    // Semi types have no slot, so the type half may not fill up; entries past its
                    // last group carry no meaning.
                    keyList_[pos[ts]++] = i;
                }
            }
        }
        keyListsValid_ = true;
    }
    TVO_CATCH
}

// Works on the item records, where key, cost and bounds lie together, while SetUpKeyList reads the
// arrays. Code writing through the RW accessors must therefore update both for the two results to
// agree.
void RowColData::SetUpStats() {
    for (int p = 0; p < StatPairs; ++p) {
        stats_[2 * p] = kNoMin;
        stats_[2 * p + 1] = 0.0;
    }
    for (int i = 0; i < n_; ++i) {
        const RowColElem& e = elems_[i];
        switch (e.key) {
            case TvoBndFx:
                AddToPair(&stats_[2 * StatFxC], e.c);
                // A fixed item contributes its lower bound only, and a free one contributes no
                // bound at all.
                AddToPair(&stats_[2 * StatFxBnd], e.lo);
                break;
            case TvoBndFr:
                AddToPair(&stats_[2 * StatFrC], e.c);
                break;
            case TvoBndLo:
                AddToPair(&stats_[2 * StatLoC], e.c);
                AddToPair(&stats_[2 * StatLoBnd], e.lo);
                break;
            case TvoBndUp:
                AddToPair(&stats_[2 * StatUpC], e.c);
                AddToPair(&stats_[2 * StatUpBnd], e.up);
                break;
            case TvoBndRa:
                AddToPair(&stats_[2 * StatRaC], e.c);
                // Both bounds go into the same pair: a range from -2 to 10 gives smallest 2 and
                // largest 10.
                AddToPair(&stats_[2 * StatRaBnd], e.lo);
                AddToPair(&stats_[2 * StatRaBnd], e.up);
                break;
            default:
                break;
        }
    }
    statsValid_ = true;
}

// Builds the key lists when they are stale, which is why it is not const; further calls read the
// kept counts until a key, type or bound may have changed. A semi type gives 0, as those have no
// count of their own.
int RowColData::GetTypeSize(TvoVarType t) {
    TVO_TRY {
        if (!keyListsValid_) {
            SetUpKeyList();
        }
        switch (t) {
            case TvoVarTypeCont:
                return counts_[CountCont];
            case TvoVarTypeInt:
                return counts_[CountInt];
            case TvoVarTypeBin:
                return counts_[CountBin];
            default:
                return 0;
        }
    }
    TVO_CATCH
}

bool RowColData::IsMIP() {
    TVO_TRY {
        if (!keyListsValid_) {
            SetUpKeyList();
        }
        return GetTypeSize(TvoVarTypeBin) > 0 || GetTypeSize(TvoVarTypeInt) > 0;
    }
    TVO_CATCH
}

namespace {

// Empties an index list the way its owners do: the stamps of its entries go stale.
void ClearIntVector(IntVector& v) {
    // An empty list has no stamps to outdate, so its marker stays. Otherwise the marker is
    // advanced by one more than the number of entries, since AppendIntVector used one stamp per
    // entry.
    if (v.size_ > 0 && v.mark_ != nullptr) {
        v.mark_->IncMarker(v.size_ + 1);
        v.nextmarker_ = v.mark_->marker_;
    }
    v.size_ = 0;
}

// Stamps rise by one per entry: in a list just emptied, the item at position p holds the starting
// stamp plus p. Neither mark_ nor the room in items_ is checked, so the list must come with marks
// covering i and with a free place.
void AppendIntVector(IntVector& v, int i) {
    v.mark_->GetMarks()[i] = v.nextmarker_;
    v.items_[v.size_] = i;
    ++v.size_;
    ++v.nextmarker_;
}

}  // namespace

// Empties the three lists, then fills each in ascending item order. Each list needs room for as
// many items as may fall to it, up to n_. Semi-integers join the integers and semi-continuous
// items the continuous ones, although TypeSlot gives them no count.
void RowColData::SplitUnfixedByType(IntVector& bins, IntVector& ints, IntVector& conts) const {
    ClearIntVector(bins);
    ClearIntVector(ints);
    ClearIntVector(conts);
    for (int i = 0; i < n_; ++i) {
        if (keys_[i] == TvoBndFx) {
            continue;
        }
        switch (types_[i]) {
            case TvoVarTypeBin:
                AppendIntVector(bins, i);
                break;
            case TvoVarTypeInt:
            case TvoVarTypeSemiInt:
                AppendIntVector(ints, i);
                break;
            case TvoVarTypeCont:
            case TvoVarTypeSemiCont:
                AppendIntVector(conts, i);
                break;
            default:
                break;
        }
    }
}

void RowColData::DisplayStats(TvoStream s) {
    TVO_TRY {
        if (!keyListsValid_) {
            SetUpKeyList();
        }
        if (!statsValid_) {
            SetUpStats();
        }
        Log& log = tools_->GetLog();
        std::wostream& os = log.GetStream(s);
        os << std::setprecision(5) << std::scientific << std::left;
        PrintLine(log, s) << std::setw(30) << L" Stats bounds       : " << std::endl;
        PrintLine(log, s) << std::setw(30) << L" --Total size       : " << n_ << std::endl;
        struct KeyBlock {
            const wchar_t* label;
            int slot;
            int costPair;
            int boundPair;  // -1: the group has no bound pair
        };
        const KeyBlock blocks[] = {
            {L" --Fixed            : ", CountFx, StatFxC, StatFxBnd},
            {L" --Free             : ", CountFr, StatFrC, -1},
            {L" --Lower            : ", CountLo, StatLoC, StatLoBnd},
            {L" --Upper            : ", CountUp, StatUpC, StatUpBnd},
            {L" --Ranged           : ", CountRa, StatRaC, StatRaBnd},
        };
        for (const KeyBlock& b : blocks) {
            // setw applies to the next output only, so the label is padded and the count after it
            // is not.
            PrintLine(log, s) << std::setw(30) << b.label << counts_[b.slot] << std::endl;
            // An empty group has only untouched pairs, which would print as all zero and suggest
            // items that are not there.
            if (counts_[b.slot] != 0) {
                PrintPair(log, s, &stats_[2 * b.costPair], true);
                if (b.boundPair >= 0) {
                    PrintPair(log, s, &stats_[2 * b.boundPair], false);
                }
            }
        }
        PrintLine(log, s) << std::setw(30) << L" --General Integers : " << counts_[CountInt] << std::endl;
        PrintLine(log, s) << std::setw(30) << L" --Binaries         : " << counts_[CountBin] << std::endl;
        os << std::endl;
    }
    TVO_CATCH
}

// i must be a valid item index, as the arrays are read without a check. names may be null, which
// drops the name line; a null name for the item prints as unset.
void RowColData::DisplayI(TvoStream s, int i, const wchar_t* label, Names* names) const {
    TVO_TRY {
        Log& log = tools_->GetLog();
        std::wostream& os = log.GetStream(s);
        os << std::setprecision(5) << std::scientific << std::left;
        PrintLine(log, s) << L" " << std::setw(29) << label << L" : " << i << std::endl;
        if (names != nullptr) {
            const wchar_t* name = names->GetName(i);
            if (name != nullptr) {
                PrintLine(log, s) << std::setw(30) << L" --name " << L" : " << std::setw(30) << name
                                  << std::endl;
            } else {
                PrintLine(log, s) << std::setw(30) << L" --name " << L" : unset" << std::endl;
            }
        }
        const int type = types_[i];
        const int key = keys_[i];
        PrintLine(log, s) << std::setw(30) << L" --Type          " << L" : " << std::setw(30)
                          << EnumMemberName(EnumIdxTvoVarType, type) << std::endl;
        PrintLine(log, s) << std::setw(30) << L" --Key           " << L" : " << std::setw(30)
                          << EnumMemberName(EnumIdxTvoBoundKey, key) << std::endl;
        PrintLine(log, s) << std::setw(30) << L" --C             " << L" : " << std::setw(30) << obj_[i]
                          << std::endl;
        if (HasLower(key)) {
            // Printed only when the key has a lower bound; otherwise the stored number plays no
            // part and would mislead.
            PrintLine(log, s) << std::setw(30) << L" --Lo            " << L" : " << std::setw(30) << los_[i]
                              << std::endl;
        }
        if (HasUpper(key)) {
            PrintLine(log, s) << std::setw(30) << L" --Up            " << L" : " << std::setw(30) << ups_[i]
                              << std::endl;
        }
        if (type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt) {
            // Continuous and semi-continuous items also store a weight, but it is left out here.
            PrintLine(log, s) << std::setw(30) << L" --Branch weight " << L" : " << std::setw(30)
                              << weights_[i] << std::endl;
        }
    }
    TVO_CATCH
}

// Prints items in index order with the same label for each; an empty table prints nothing.
void RowColData::Display(TvoStream s, const wchar_t* label, Names* names) const {
    for (int i = 0; i < n_; ++i) {
        DisplayI(s, i, label, names);
    }
}

}  // namespace tvo

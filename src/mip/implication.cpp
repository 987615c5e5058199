// The variable-bound store and the implication store of the MIP logic store.
#include "mip/implication.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

template <class T>
MemStl<T> LogicAlloc(Tools* tools) {
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), kLogicStat);
}

// Gives a list's storage back: clear() would keep the capacity.
template <class T>
void Release(TvoVector<T>& v) {
    // The temporary takes the old buffer in the swap and frees it at the end of the statement. It
    // is built from v's own allocator because the swap needs equal allocators.
    TvoVector<T>(v.get_allocator()).swap(v);
}

// Room for one more entry with the usual doubling: growing by exactly one would move the whole
// list at every insertion. Taken first, so that running out of memory leaves parallel lists
// parallel.
template <class T>
void MakeRoomForOne(TvoVector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(4, 2 * v.size()));
}

// idx must be sorted upwards. For {2, 5, 5, 9}, k = 5 gives 1, k = 6 gives 3 and k = 10 gives 4,
// the size, which callers must rule out before reading.
int LowerBound(const TvoVector<int>& idx, int k) {
    return static_cast<int>(std::lower_bound(idx.begin(), idx.end(), k) - idx.begin());
}

// Translation of an index of a store over otherNCons constraints into this store's space
// (nCons constraints, n indices): constraints stay, variables move, anything without a place
// (also a negative map value) becomes n.
struct SpaceMap {
    int nCons, n, otherNCons;
    const int* map;
    int operator()(int x) const {
        if (map != nullptr) {
            const int y = map[x];
            return y < 0 || y >= n ? n : y;
        }
        if (x < otherNCons) return x < nCons ? x : n;
        // A variable moves by the difference of the constraint counts: with otherNCons 3 and nCons
        // 5, x = 4 becomes 6. The sum is formed in long long so that it cannot overflow before the
        // range test.
        const long long y = static_cast<long long>(x) - otherNCons + nCons;
        return y < 0 || y >= n ? n : static_cast<int>(y);
    }
};

}  // namespace

FilledItems::FilledItems(Tools* tools, int size)
    : size_(static_cast<std::size_t>(std::max(size, 0))),
      items_(LogicAlloc<int>(tools)),
      listed_(LogicAlloc<char>(tools)) {}

// Both tables are obtained before either is kept, so a refusal leaves them unsized.
void FilledItems::Size() {
    TvoVector<int> items(items_.get_allocator());
    items.reserve(size_);
    TvoVector<char> listed(size_, 0, listed_.get_allocator());
    items_.swap(items);
    listed_.swap(listed);
}

// --- VariableBoundsElem ---------------------------------------------------------------------

VariableBoundsElem::VariableBoundsElem(Tools* tools)
    : num_(0),
      idx_(LogicAlloc<int>(tools)),
      coef_(LogicAlloc<double>(tools)),
      constant_(LogicAlloc<double>(tools)) {}

// The result may belong to an index larger than k, so a caller must still compare idx_[p] with k.
// When k has two entries this finds the first, the non-negative one.
int VariableBoundsElem::Find(int k) const {
    const int p = LowerBound(idx_, k);
    return p < num_ ? p : -1;
}

// p must be the place that keeps idx_ sorted, with k's non-negative entry before its negative one.
// All three lists have room before the first is written, so a failed allocation leaves the entries
// and num_ as they were.
void VariableBoundsElem::Insert(int p, int k, double a, double b) {
    MakeRoomForOne(idx_);
    MakeRoomForOne(coef_);
    MakeRoomForOne(constant_);
    if (static_cast<std::size_t>(p) == idx_.size()) {
        // A new last index, as most are: an append moves nothing.
        idx_.push_back(k);
        coef_.push_back(a);
        constant_.push_back(b);
    } else {
        idx_.insert(idx_.begin() + p, k);
        coef_.insert(coef_.begin() + p, a);
        constant_.insert(constant_.begin() + p, b);
    }
    ++num_;
}

void VariableBoundsElem::Erase(int p) {
    idx_.erase(idx_.begin() + p);
    coef_.erase(coef_.begin() + p);
    constant_.erase(constant_.begin() + p);
    --num_;
}

// Finds the entry of k with a's sign class, then inserts or compares. Returns true when the list
// changed and false when the held relation is at least as strong; a zero coefficient counts as
// non-negative.
bool VariableBoundsElem::Add(char kind, int k, double a, double b) {
    TVO_TRY {
        // Extraction offers the partners mostly in increasing order: a new last index needs no
        // search.
        if (num_ == 0 || idx_[static_cast<std::size_t>(num_ - 1)] < k) {
            Insert(num_, k, a, b);
            return true;
        }
        // Past the test above some stored index is at least k, so the search finds a place.
        int p = Find(k);
        if (idx_[p] != k) {
            Insert(p, k, a, b);
            return true;
        }
        const bool newNegative = a < 0;
        if (newNegative != (coef_[p] < 0)) {
            // p is the first entry of k, so a negative coefficient here means that k has no
            // non-negative entry; the new one goes in front to keep the sign order.
            if (coef_[p] < 0) {
                Insert(p, k, a, b);
                return true;
            }
            const int q = p + 1;
            if (q == num_ || idx_[q] != k) {
                Insert(q, k, a, b);
                return true;
            }
            if (!(coef_[q] < 0)) TVO_THROW(TvoRetPosBug);
            p = q;
        }
        // Each relation judged at x_k = 0 and x_k = 1: its weaker end decides.
        const double o = coef_[p];
        const double t = constant_[p];
        const bool stronger = kind == 1 ? b + std::min(a, 0.0) < t + std::min(o, 0.0)
                                        : b + std::max(a, 0.0) > t + std::max(o, 0.0);
        if (!stronger) return false;
        coef_[p] = a;
        constant_[p] = b;
        return true;
    }
    TVO_CATCH
}

void VariableBoundsElem::Clear() {
    num_ = 0;
    Release(idx_);
    Release(coef_);
    Release(constant_);
}

void VariableBoundsElem::Empty() {
    num_ = 0;
    idx_.clear();
    coef_.clear();
    constant_.clear();
}

// --- VariableBounds -------------------------------------------------------------------------

VariableBounds::VariableBounds(Tools* tools, char kind, int size)
    : kind_(kind),
      size_(size),
      numBounds_(0),
      elems_(static_cast<std::size_t>(std::max(size, 0)), VariableBoundsElem(tools),
             LogicAlloc<VariableBoundsElem>(tools)),
      filled_(tools, size) {}

void VariableBounds::CheckIndex(int j) const {
    if (j < 0 || j >= size_) TVO_THROW(TvoRetPosBug);
}

// Entries added through this reference reach neither numBounds_ nor filled_; the store's own Add
// keeps both in step.
VariableBoundsElem& VariableBounds::GetVariableBounds(int j) {
    TVO_TRY {
        CheckIndex(j);
        return elems_[j];
    }
    TVO_CATCH
}

const VariableBoundsElem& VariableBounds::GetVariableBounds(int j) const {
    TVO_TRY {
        CheckIndex(j);
        return elems_[j];
    }
    TVO_CATCH
}

// j is noted before its list changes, so that Clear can find the list. The list's length is taken
// out of numBounds_ and put back afterwards: an insertion counts one more, a replacement none, and
// a failed insertion restores the old total.
bool VariableBounds::Add(int j, int k, double a, double b) {
    TVO_TRY {
        CheckIndex(j);
        CheckIndex(k);
        VariableBoundsElem& e = elems_[j];
        filled_.Note(j);
        numBounds_ -= e.num_;
        bool changed = false;
        try {
            changed = e.Add(kind_, k, a, b);
        } catch (...) {
            numBounds_ += e.num_;
            throw;
        }
        numBounds_ += e.num_;
        return changed;
    }
    TVO_CATCH
}

// k needs no range check, since an index that is not held returns false whatever its value. With
// entries of both signs, a second call removes the negative one.
bool VariableBounds::Del(int j, int k) {
    TVO_TRY {
        CheckIndex(j);
        VariableBoundsElem& e = elems_[j];
        const int p = e.Find(k);
        if (p < 0 || e.idx_[p] != k) return false;
        e.Erase(p);
        --numBounds_;
        return true;
    }
    TVO_CATCH
}

// The length is read before Clear sets it to zero. j stays noted in filled_, so the store's next
// Clear still visits it.
void VariableBounds::Del(int j) {
    TVO_TRY {
        CheckIndex(j);
        numBounds_ -= elems_[j].num_;
        elems_[j].Clear();
    }
    TVO_CATCH
}

// Uses the elements' Empty, not their Clear, so the lists keep their capacity. filled_ is reset
// last because the loop reads its items.
void VariableBounds::Clear() {
    numBounds_ = 0;
    for (int j : filled_.Items()) elems_[j].Empty();
    filled_.Reset();
}

// Each relation taken over goes through Add, so where both stores hold a partner with the same
// sign class the stronger one stays, and entries already here win ties.
void VariableBounds::Append(const VariableBounds& other, const int* map) {
    TVO_TRY {
        if (other.numBounds_ <= 0 || other.elems_.empty()) return;
        // Without a map every index keeps its own list, so the order of the visit does not
        // matter and only the written indices are read; a map may send two indices to one.
        if (map == nullptr) {
            for (int i : other.filled_.Items()) {
                const VariableBoundsElem& e = other.elems_[i];
                if (i >= size_) continue;
                for (int p = 0; p < e.num_; ++p)
                    if (e.idx_[p] < size_) Add(i, e.idx_[p], e.coef_[p], e.constant_[p]);
            }
            return;
        }
        for (int i = 0; i < other.size_; ++i) {
            // Indices are visited in rising order here: when the map sends two lists to one index,
            // a tie goes to the relation added first, and this must not depend on the order in
            // which other was written.
            const VariableBoundsElem& e = other.elems_[i];
            for (int p = 0; p < e.num_; ++p) {
                const int j = map != nullptr ? map[i] : i;
                const int k = map != nullptr ? map[e.idx_[p]] : e.idx_[p];
                if (j < 0 || j >= size_ || k < 0 || k >= size_) continue;
                Add(j, k, e.coef_[p], e.constant_[p]);
            }
        }
    }
    TVO_CATCH
}

void VariableBounds::Append(const VariableBounds& other, int nCons, int nVars, int otherNCons, int otherNVars,
                            const int* map) {
    (void)otherNVars;
    TVO_TRY {
        if (other.numBounds_ <= 0 || other.elems_.empty()) return;
        const int n = std::min(nCons + nVars, size_);
        const SpaceMap translate{nCons, n, otherNCons, map};
        for (int i = 0; i < other.size_; ++i) {
            // n is capped at size_, so a translated index below n also passes Add's checks; n
            // itself stands for no place and drops the list, or below the single entry.
            const int ti = translate(i);
            if (ti >= n) continue;
            const VariableBoundsElem& e = other.elems_[i];
            for (int p = 0; p < e.num_; ++p) {
                const int tk = translate(e.idx_[p]);
                if (tk < n) Add(ti, tk, e.coef_[p], e.constant_[p]);
            }
        }
    }
    TVO_CATCH
}

// --- ImplicationElem ------------------------------------------------------------------------

ImplicationElem::ImplicationElem(Tools* tools)
    : num_(0), idx_(LogicAlloc<int>(tools)), bound_(LogicAlloc<double>(tools)) {}

// Holds one entry per index. Returns true for an insertion as well as for a tighter bound, so the
// result alone does not tell whether num_ grew.
bool ImplicationElem::Add(char key, int k, double b) {
    TVO_TRY {
        const int p = LowerBound(idx_, k);
        if (p < num_ && idx_[p] == k) {
            // NaN compares false both ways and changes nothing.
            const bool tighter = key == 1 ? b < bound_[p] : b > bound_[p];
            // With key 1 and 4 held, 3 replaces it while 4 and 5 change nothing; with key 0 and 4
            // held, only a value above 4 does.
            if (tighter) bound_[p] = b;
            return tighter;
        }
        MakeRoomForOne(idx_);
        MakeRoomForOne(bound_);
        idx_.insert(idx_.begin() + p, k);
        bound_.insert(bound_.begin() + p, b);
        ++num_;
        return true;
    }
    TVO_CATCH
}

bool ImplicationElem::Del(int k) {
    const int p = LowerBound(idx_, k);
    if (p >= num_ || idx_[p] != k) return false;
    idx_.erase(idx_.begin() + p);
    bound_.erase(bound_.begin() + p);
    --num_;
    return true;
}

// The pointer leads into bound_ and is good only until an entry is inserted or removed.
const double* ImplicationElem::Lookup(int k) const {
    if (num_ <= 0) return nullptr;
    const int p = LowerBound(idx_, k);
    return p < num_ && idx_[p] == k ? &bound_[p] : nullptr;
}

void ImplicationElem::Clear() {
    num_ = 0;
    Release(idx_);
    Release(bound_);
}

void ImplicationElem::Empty() {
    num_ = 0;
    idx_.clear();
    bound_.clear();
}

// --- Implications ---------------------------------------------------------------------------

Implications::Implications(Tools* tools, char kind, int size)
    : tools_(tools),
      kind_(kind),
      size_(size),
      numImplications_(0),
      lo_(static_cast<std::size_t>(std::max(size, 0)), ImplicationElem(tools),
          LogicAlloc<ImplicationElem>(tools)),
      up_(static_cast<std::size_t>(std::max(size, 0)), ImplicationElem(tools),
          LogicAlloc<ImplicationElem>(tools)),
      filled_(tools, size) {}

void Implications::CheckIndex(int i) const {
    if (i < 0 || i >= size_) TVO_THROW(TvoRetPosBug);
}

// The total moves by the change in length, one for a new index and zero for a tightened bound. If
// the insertion throws, the length has not changed and the total is not touched.
bool Implications::Add(int i, char key, int k, double b) {
    TVO_TRY {
        CheckIndex(i);
        if (key != 0 && key != 1) TVO_THROW(TvoRetPosBug);
        ImplicationElem& e = key == 0 ? lo_[i] : up_[i];
        filled_.Note(i);
        const int before = e.GetNum();
        const bool changed = e.Add(key, k, b);
        numImplications_ += e.GetNum() - before;
        return changed;
    }
    TVO_CATCH
}

bool Implications::DelLo(int i, int k) {
    TVO_TRY {
        CheckIndex(i);
        if (!lo_[i].Del(k)) return false;
        --numImplications_;
        return true;
    }
    TVO_CATCH
}

bool Implications::DelUp(int i, int k) {
    TVO_TRY {
        CheckIndex(i);
        if (!up_[i].Del(k)) return false;
        --numImplications_;
        return true;
    }
    TVO_CATCH
}

// The length is saved first because Clear zeroes it; it is both the amount taken off the total and
// the result.
int Implications::DelLo(int i) {
    TVO_TRY {
        CheckIndex(i);
        const int held = lo_[i].GetNum();
        lo_[i].Clear();
        numImplications_ -= held;
        return held;
    }
    TVO_CATCH
}

int Implications::DelUp(int i) {
    TVO_TRY {
        CheckIndex(i);
        const int held = up_[i].GetNum();
        up_[i].Clear();
        numImplications_ -= held;
        return held;
    }
    TVO_CATCH
}

int Implications::GetNumImplicationsLo(int i) const {
    TVO_TRY {
        CheckIndex(i);
        return lo_[i].GetNum();
    }
    TVO_CATCH
}

int Implications::GetNumImplicationsUp(int i) const {
    TVO_TRY{
        CheckIndex(i);
        return up_[i].GetNum();
    }  // namespace tvo
    TVO_CATCH
}

// Changes in length made through this reference bypass numImplications_, so insertions and
// removals belong to the store's own methods.
ImplicationElem& Implications::GetImplicationsLo(int i) {
    TVO_TRY{
        CheckIndex(i);
        return lo_[i];
    }
    TVO_CATCH
}

ImplicationElem& Implications::GetImplicationsUp(int i) {
    TVO_TRY {
        CheckIndex(i);
        return up_[i];
    }
    TVO_CATCH
}

double Implications::GetImpliedBound(int i, char key, int k) const {
    TVO_TRY {
        CheckIndex(i);
        const double* b = (key == 0 ? lo_[i] : up_[i]).Lookup(k);
        if (b != nullptr) return *b;
        return key == 0 ? -DBL_MAX : DBL_MAX;
    }
    TVO_CATCH
}

// e must already lie in [0, size_), which the callers check. translate is either the plain map or
// a SpaceMap, applied here to the implied indices.
template <class Translate>
void Implications::AppendItem(const Implications& other, int t, int e, Translate translate) {
    for (char key = 0; key < 2; ++key) {
        const ImplicationElem& from = key == 0 ? other.lo_[t] : other.up_[t];
        ImplicationElem& to = key == 0 ? lo_[e] : up_[e];
        if (from.GetNum() > 0) filled_.Note(e);
        for (int p = 0; p < from.GetNum(); ++p) {
            const int k = translate(from.GetIdx()[p]);
            if (k < 0 || k >= size_) continue;
            const int before = to.GetNum();
            to.Add(key, k, from.GetBound()[p]);
            // The total follows the length entry by entry, so it is right even if a later
            // insertion throws. Add's result would not do, since it is true for a tightened bound
            // too.
            numImplications_ += to.GetNum() - before;
        }
    }
}

void Implications::Append(const Implications& other, const int* map) {
    TVO_TRY {
        auto translate = [map](int x) { return map != nullptr ? map[x] : x; };
        // Without a map every index keeps its own lists, so the order of the visit does not
        // matter and only the written indices are read; a map may send two indices to one.
        if (map == nullptr) {
            for (int t : other.filled_.Items())
                if (t < size_) AppendItem(other, t, t, translate);
            return;
        }
        for (int t = 0; t < other.size_; ++t) {
            const int e = translate(t);
            if (e < 0 || e >= size_) continue;
            AppendItem(other, t, e, translate);
        }
    }
    TVO_CATCH
}

void Implications::Append(const Implications& other, int numCons, int numVars, int otherNumCons,
                          int otherNumVars, const int* map) {
    (void)otherNumVars;
    TVO_TRY {
        const int n = std::min(numCons + numVars, size_);
        const SpaceMap translate{numCons, n, otherNumCons, map};
        for (int t = 0; t < other.size_; ++t) {
            const int e = translate(t);
            if (e >= n) continue;
            AppendItem(other, t, e, translate);
        }
    }
    TVO_CATCH
}

// filled_ records the index but not which list was written, so both are emptied.
void Implications::Clear() {
    for (int i : filled_.Items()) {
        lo_[i].Empty();
        up_[i].Empty();
    }
    filled_.Reset();
    numImplications_ = 0;
}

// Tests the store against the point sol. The loop covers every index below size_, so sol must hold
// numCons values in xs and at least size_ - numCons in xx. The premise is given by atLower, not by
// kind_.
void Implications::Debug(int numCons, int numVars, const Sol<double>& sol, bool atLower, bool skip) const {
    (void)numVars;
    TVO_TRY {
        if (skip) return;
        const double* xs = sol.GetXs();
        const double* xx = sol.GetXx();
        auto value = [&](int t) { return t < numCons ? xs[t] : xx[t - numCons]; };
        for (int i = 0; i < size_; ++i) {
            const double vi = value(i);
            const bool premise = atLower ? std::fabs(vi) < 1e-6 : std::fabs(vi) > 1e-6;
            if (!premise) continue;
            for (char key = 0; key < 2; ++key) {
                const ImplicationElem& e = key == 0 ? lo_[i] : up_[i];
                for (int p = 0; p < e.GetNum(); ++p) {
                    const int k = e.GetIdx()[p];
                    const double b = e.GetBound()[p];
                    const double vk = value(k);
                    // With an upper bound of 0, a value of 0.5 is a violation and 1e-7 is not; the
                    // margin is absolute and does not scale with b.
                    const bool violated = key == 0 ? vk < b - 1e-6 : vk > b + 1e-6;
                    if (!violated) continue;
                    Log& log = tools_->GetLog();
                    log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                        << L"Implication violating debugsol k : " << i << L" idx : " << k << L" bnd : " << b
                        << std::endl;
                    log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                        << L"-debugsol xi : " << vi << L" xidx : " << vk << std::endl;
                    TVO_THROW(TvoRetPosBug);
                }
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo

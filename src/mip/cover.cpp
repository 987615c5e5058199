// A single cover: filling, hashing, state tests and the permanent removal of members, one or a
// batch at a time.
#include <algorithm>
#include <cmath>

#include "memmanager/memman.h"
#include "mip/covers.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Keeps one cover, a list of literals of which at most rhs_ may be at zero, from its filling to
// the removal of its last member. InitWith sorts the literals by index, and the rest leans on that
// order: ComputeHash folds them in sequence, FindMember searches by halves, and removals name
// ascending positions. A filled cover must pass through Reset before InitWith takes it again.
// PermanentFix looks up one index and hands it to PermanentFixAll, which lowers the counters and
// rhs_, closes the gaps and rehashes, while HashWithout tells that hash beforehand and changes
// nothing.
template <class T>
MemStl<T> LogicAlloc(Tools* tools) {
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), kLogicStat);
}

// Whether a member of direction d is at zero when its item takes value v. Exact comparisons: any
// other value, NaN included, puts the literal at one.
inline bool LiteralAtZero(bool complemented, double v) {
    return complemented ? v == 1.0 : v == 0.0;
}

}  // namespace

Cover::Cover(Tools* tools, int dimension)
    : tools_(tools),
      rhs_(1),
      row_(-1),
      length_(0),
      numAtOne_(0),
      numAtZero_(0),
      dimension_(dimension),
      numPositive_(0),
      members_(LogicAlloc<int>(tools)),
      directions_(LogicAlloc<bool>(tools)),
      id_(kNoId),
      hash_(0) {}

Cover::~Cover() = default;

// Sorts the caller's own arrays, so they come back reordered: members {7, 3} with dirs {1, 0}
// return as {3, 7} and {0, 1}, stored as a plain 3 and a complemented 7 with numPositive_ 1. A
// direction other than 1 means plain, and null dirs make every literal complemented. The cover
// must be empty, because numPositive_ is counted up from the zero that Reset leaves.
void Cover::InitWith(PairVec& work, int n, int* members, int* dirs, int rhs, int row) {
    TVO_TRY {
        if (length_ >= 1) TVO_THROW(TvoRetPosBug);
        if (n < 0) TVO_THROW(TvoRetPosBug);
        for (int k = 0; k < n; ++k)
            if (members[k] < 0 || members[k] >= dimension_) TVO_THROW(TvoRetPosBug);
        if (dirs == nullptr) {
            std::sort(members, members + n);
        } else {
            work.clear();
            for (int k = 0; k < n; ++k) work.emplace_back(members[k], dirs[k]);
            std::sort(work.begin(), work.end());
            for (int k = 0; k < n; ++k) {
                members[k] = work[k].first;
                dirs[k] = work[k].second;
            }
        }
        // The occurrence bookkeeping keeps one entry per index and cover.
        for (int k = 1; k < n; ++k)
            if (members[k] == members[k - 1]) TVO_THROW(TvoRetPosBug);
        members_.assign(members, members + n);
        directions_.assign(static_cast<std::size_t>(n), true);
        if (dirs != nullptr) {
            for (int k = 0; k < n; ++k) {
                if (dirs[k] == 1) continue;
                directions_[k] = false;
                ++numPositive_;
            }
        }
        hash_ = ComputeHash();
        length_ = n;
        rhs_ = rhs;
        row_ = row;
    }
    TVO_CATCH
}

// The two state counters, rhs_, row_ and the id stay as they were; a caller that reuses the cover
// sets what it needs. Hash 0 is also what ComputeHash gives for an empty list.
void Cover::Reset() {
    length_ = 0;
    numPositive_ = 0;
    members_.clear();
    directions_.clear();
    hash_ = 0;
}

// With rhs_ 2 and one member at zero the room is 1, so the cover is active only while at least two
// members are free. If the room covers all free members, nothing they do can break the cover.
bool Cover::IsActive() const {
    const int room = rhs_ - numAtZero_;
    return rhs_ > 0 && room > 0 && room < GetNumFree();
}

bool Cover::SameLiterals(const Cover& other) const {
    return members_ == other.members_ && directions_ == other.directions_;
}

// The seed after k steps is the hash of the first k literals alone, which
// CoverGraph::PrunePrefixes uses to find stored prefixes.
std::uint64_t Cover::ComputeHash() const {
    std::uint64_t seed = 0;
    for (std::size_t k = 0; k < members_.size(); ++k)
        seed = CoverHashStep(seed, members_[k], directions_[k] ? 1 : 0);
    return seed;
}

// Members below nCons read rowValues, the others colValues shifted by nCons. The score is the
// distance to the nearest integer: 2.3 scores 0.3 and 0.9 scores 0.1. On equal scores the earlier
// member stays, and best is -1 when none qualifies.
void Cover::GetMostFractional(int nCons, int* count, const double* rowValues, const double* colValues,
                              int* best, int exclude) const {
    *count = 0;
    *best = -1;
    double bestScore = 0.0;
    for (int k = 0; k < length_; ++k) {
        const int m = members_[k];
        const double v = m < nCons ? rowValues[m] : colValues[m - nCons];
        const double f = std::fabs(v - std::trunc(v));
        const double s = std::min(f, 1.0 - f);
        // Written as a negation so that NaN is skipped along with near-integers.
        if (!(s >= 1e-6)) continue;
        ++*count;
        // An excluded member still adds to count; it just cannot become best.
        if (m != exclude && s > bestScore) {
            bestScore = s;
            *best = m;
        }
    }
}

// Counts the zeros afresh from the keys and values instead of using numAtZero_, and tells whether
// rhs_ still allows them once var takes x. Members that are neither var nor fixed do not count.
bool Cover::CheckFix(int var, int nCons, const char* rowKeys, const double* rowValues, const double* rowOther,
                     double x, const char* colKeys, const double* colValues, const double* colOther) const {
    (void)rowOther;
    (void)colOther;
    int z = 0;
    for (int k = 0; k < length_; ++k) {
        const int m = members_[k];
        const bool complemented = directions_[k];
        if (m == var) {
            // For var itself x decides, whatever its key and current value say.
            if (LiteralAtZero(complemented, x)) ++z;
            continue;
        }
        const char key = m < nCons ? rowKeys[m] : colKeys[m - nCons];
        if (key != TvoBndFx) continue;
        const double v = m < nCons ? rowValues[m] : colValues[m - nCons];
        if (LiteralAtZero(complemented, v)) ++z;
    }
    return z <= rhs_ && rhs_ >= 0;
}

// Returns true only when the cover is empty afterwards, so false covers both a non-member and a
// cover with members left. The caller tells through atZero what the fixing means for the literal;
// value is not read.
bool Cover::PermanentFix(int idx, double value, bool counted, bool atZero) {
    (void)value;
    TVO_TRY {
        const Drop drop{length_ == 0 ? -1 : FindMember(idx), counted, atZero};
        if (length_ > 0 && drop.pos < 0) {
            // Not a member: the list stays, its hash recomputed.
            hash_ = ComputeHash();
            return false;
        }
        return PermanentFixAll(&drop, length_ == 0 ? 0 : 1);
    }
    TVO_CATCH
}

int Cover::FindMember(int idx) const {
    // The list is ascending by index, each index once; a list written out of order through the
    // writable accessors is still searched in full.
    auto it = std::lower_bound(members_.begin(), members_.end(), idx);
    if (it != members_.end() && *it == idx) return static_cast<int>(it - members_.begin());
    for (std::size_t k = 0; k < members_.size(); ++k)
        if (members_[k] == idx) return static_cast<int>(k);
    return -1;
}

// The drops must be ascending by position, since one cursor walks them beside the members.
// Dropping positions 1 and 3 of five folds members 0, 2 and 4, which is what PermanentFixAll
// leaves to be hashed.
std::uint64_t Cover::HashWithout(const Drop* drops, int n) const {
    std::uint64_t seed = 0;
    int next = 0;
    for (std::size_t k = 0; k < members_.size(); ++k) {
        if (next < n && static_cast<std::size_t>(drops[next].pos) == k) {
            ++next;
            continue;
        }
        seed = CoverHashStep(seed, members_[k], directions_[k] ? 1 : 0);
    }
    return seed;
}

bool Cover::PermanentFixAll(const Drop* drops, int n) {
    TVO_TRY {
        if (length_ == 0) {
            hash_ = 0;
            numAtOne_ = 0;
            numAtZero_ = 0;
            return true;
        }
        for (int d = 0; d < n; ++d) {
            const int pos = drops[d].pos;
            // All positions are checked before the first change, so a bad batch leaves the cover
            // whole.
            if (pos < 0 || pos >= length_ || (d > 0 && pos <= drops[d - 1].pos)) TVO_THROW(TvoRetPosBug);
        }
        // Counts, rhs and the positive count are sums over the removed members: their order does
        // not matter.
        for (int d = 0; d < n; ++d) {
            // Positions refer to the list as it was, so directions are read here, before the gaps
            // are closed.
            if (!directions_[drops[d].pos]) --numPositive_;
            if (drops[d].counted) {
                if (drops[d].atZero)
                    --numAtZero_;
                else
                    --numAtOne_;
            }
            // A member fixed at zero uses up one unit for good: with rhs_ 1, removing it leaves
            // rhs_ 0 and the remaining members must all be at one. This holds whether or not the
            // counters had included it.
            if (drops[d].atZero) --rhs_;
        }
        std::size_t kept = 0;
        int next = 0;
        for (std::size_t k = 0; k < members_.size(); ++k) {
            if (next < n && static_cast<std::size_t>(drops[next].pos) == k) {
                ++next;
                continue;
            }
            members_[kept] = members_[k];
            directions_[kept] = directions_[k];
            ++kept;
        }
        members_.resize(kept);
        directions_.resize(kept);
        length_ -= n;
        hash_ = ComputeHash();
        if (length_ == 0) {
            numAtOne_ = 0;
            numAtZero_ = 0;
            return true;
        }
        return false;
    }
    TVO_CATCH
}

}  // namespace tvo

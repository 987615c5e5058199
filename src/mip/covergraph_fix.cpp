// Fixings in the cover graph: node-local counts with their undo and the tight and violated sets,
// the fixing test, permanent removal of an index with merging, and the debug check.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "mip/covers.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Whether a member of the given direction is at zero when its index takes value v; exact, so a
// value strictly between 0 and 1, or NaN, puts it at one.
inline bool AtZero(bool complemented, double v) {
    return complemented ? v == 1.0 : v == 0.0;
}

}  // namespace

void CoverGraph::CountFix(int idx, double value, int delta) {
    TVO_TRY {
        Settle();
        CheckIndex(idx);
        for (bool complemented : {false, true}) {
            const bool zero = AtZero(complemented, value);
            for (Cover* c : List(idx, complemented)) {
                if (c == nullptr) TVO_THROW(TvoRetPosBug);
                const bool wasTight = c->IsTight();
                const bool wasViolated = c->IsViolated();
                (zero ? c->numAtZero_ : c->numAtOne_) += delta;
                if (wasTight && !c->IsTight()) fixList_.erase(c->hash_);
                if (!wasTight && c->IsTight()) fixList_.insert(c->hash_);
                if (wasViolated && !c->IsViolated()) infList_.erase(c->hash_);
                if (!wasViolated && c->IsViolated()) {
                    infList_.insert(c->hash_);
                    fixList_.erase(c->hash_);
                }
            }
        }
    }
    TVO_CATCH
}

void CoverGraph::LocalFix(int idx, double value) {
    TVO_TRY {
        if (deferLocal_ && dimension_ <= kMaxTentativeDimension) {
            CheckIndex(idx);
            // A graph without covers counts nowhere, now or when the record is applied: covers
            // only come through operations that apply the record first.
            if (numCovers_ != 0) tentative_.push_back(PackFix(idx, value, 1));
            return;
        }
        CountFix(idx, value, 1);
    }
    TVO_CATCH
}

void CoverGraph::LocalUnFix(int idx, double value) {
    TVO_TRY {
        if (deferLocal_ && dimension_ <= kMaxTentativeDimension) {
            CheckIndex(idx);
            // A graph without covers counts nowhere, now or when the record is applied: covers
            // only come through operations that apply the record first.
            if (numCovers_ != 0) tentative_.push_back(PackFix(idx, value, -1));
            return;
        }
        CountFix(idx, value, -1);
    }
    TVO_CATCH
}

bool CoverGraph::CanFix(int idx, double value, const Cover** blocking) {
    TVO_TRY {
        Settle();
        CheckIndex(idx);
        if (blocking != nullptr) *blocking = nullptr;
        for (bool complemented : {false, true}) {
            const int extra = AtZero(complemented, value) ? 1 : 0;
            for (const Cover* c : List(idx, complemented)) {
                if (c == nullptr) TVO_THROW(TvoRetPosBug);
                if (c->rhs_ < c->numAtZero_ + extra) {
                    if (blocking != nullptr) *blocking = c;
                    return false;
                }
            }
        }
        return true;
    }
    TVO_CATCH
}

void CoverGraph::ResetLocalFix() {
    Settle();
    for (Cover* c : covers_) {
        if (c == nullptr) continue;
        c->numAtOne_ = 0;
        c->numAtZero_ = 0;
    }
}

void CoverGraph::PermanentFix(int idx, double value, bool counted, bool detachOnly) {
    TVO_TRY {
        CheckIndex(idx);
        // The local fixings recorded before it come first, as they would have.
        if (!tentative_.empty()) ApplyTentative();
        // Nothing holds idx: the fixing would change nothing, not even a sorted mark.
        if (posLists_[idx].empty() && negLists_[idx].empty()) return;
        pending_.push_back(PendingFix{idx, value, counted, detachOnly});
    }
    TVO_CATCH
}

void CoverGraph::ApplyPending() {
    TVO_TRY {
        // The list is taken first: the steps below read the graph through its own operations.
        applying_.swap(pending_);
        pending_.clear();
        // However the step ends, the scratch is left empty for the next one.
        struct Done {
            CoverGraph& g;
            ~Done() {
                for (const Shrunk& s : g.shrunk_) g.shrunkOf_[static_cast<std::size_t>(s.slot)] = -1;
                g.shrunk_.clear();
                g.applying_.clear();
            }
        } done{*this};
        if (applying_.size() == 1 || !GatherShrunk()) {
            for (const PendingFix& f : applying_) PermanentFixNow(f.idx, f.value, f.counted, f.detachOnly);
            return;
        }
        // Covers that come to share a literal list merge on the way, and which one survives, with
        // which row, depends on the order: they go through the fixings one at a time, in the
        // order of the calls and of the lists, the others being left out of those walks. No
        // other cover ever equals one of them, so the two kinds do not meet.
        if (anyMerge_) {
            std::fill(seenTaken_.begin(), seenTaken_.end(), 0);
            for (const PendingFix& f : applying_) {
                if (!TakeFirst(f.idx)) continue;
                for (bool complemented : {false, true}) {
                    CoverList& list = List(f.idx, complemented);
                    const bool zero = AtZero(complemented, f.value);
                    // A merge deletes covers from the lists of their remaining members only.
                    for (std::size_t p = 0; p < list.size(); ++p) {
                        const int entry = shrunkOf_[static_cast<std::size_t>(list[p]->id_)];
                        if (entry < 0 || !shrunk_[static_cast<std::size_t>(entry)].merges) continue;
                        FixInCover(list[p], f.idx, f.value, zero, f.counted, f.detachOnly);
                    }
                }
            }
        }
        // Each other cover shrinks by all its fixed members at once and ends as the fixings one
        // at a time leave it: it leaves under its old hash and comes back under its final one
        // (the hashes in between enter and leave again), or is deleted when it loses its last
        // member.
        for (const Shrunk& s : shrunk_) {
            if (s.merges) continue;
            Cover* c = s.cover;
            const bool empty = c->PermanentFixAll(drops_.data() + s.first, static_cast<int>(s.count));
            if (empty) {
                c->hash_ = s.oldHash;
                if (c->rhs_ < 0) infeasible_ = true;
                DelCover(*c, -1, true, -1);
                continue;
            }
            fixList_.erase(s.oldHash);
            infList_.erase(s.oldHash);
            hashIndex_.erase(s.oldHash);
            EnterSets(*c);
            hashIndex_.emplace(c->hash_, s.slot);
        }
        for (const int idx : seenItems_) {
            for (bool complemented : {false, true}) {
                CoverList& list = List(idx, complemented);
                if (list.empty()) continue;
                SortedFlag(idx, complemented) = 0;
                CoverList(Alloc()).swap(list);
            }
        }
    }
    TVO_CATCH
}

bool CoverGraph::TakeFirst(int idx) {
    const std::size_t at = static_cast<std::size_t>(
        std::lower_bound(seenItems_.begin(), seenItems_.end(), idx) - seenItems_.begin());
    if (seenTaken_[at]) return false;
    seenTaken_[at] = 1;
    return true;
}

bool CoverGraph::GatherShrunk() {
    shrunk_.clear();
    shrunkDrops_.clear();
    drops_.clear();
    seenItems_.clear();
    anyMerge_ = false;
    if (shrunkOf_.size() < covers_.size()) shrunkOf_.resize(covers_.size(), -1);
    // A fixing of an index already fixed in the batch finds its lists emptied: it does nothing.
    for (const PendingFix& f : applying_) seenItems_.push_back(f.idx);
    std::sort(seenItems_.begin(), seenItems_.end());
    seenItems_.erase(std::unique(seenItems_.begin(), seenItems_.end()), seenItems_.end());
    seenTaken_.assign(seenItems_.size(), 0);
    for (const PendingFix& f : applying_) {
        if (!TakeFirst(f.idx)) continue;
        for (bool complemented : {false, true}) {
            const bool zero = AtZero(complemented, f.value);
            for (Cover* c : List(f.idx, complemented)) {
                if (c == nullptr || c->id_ == Cover::kNoId) return false;
                const std::int64_t slot = c->id_;
                if (slot < 0 || slot >= static_cast<std::int64_t>(covers_.size()) ||
                    covers_[static_cast<std::size_t>(slot)] != c || hashIndex_.count(c->hash_) == 0)
                    return false;
                const int pos = c->FindMember(f.idx);
                if (pos < 0) continue;
                int& entry = shrunkOf_[static_cast<std::size_t>(slot)];
                if (entry < 0) {
                    entry = static_cast<int>(shrunk_.size());
                    shrunk_.push_back(Shrunk{c, slot, c->hash_, 0, 0, 0, false});
                }
                const bool removesZero = zero && !f.detachOnly;
                shrunkDrops_.push_back(
                    ShrunkDrop{entry, Cover::Drop{pos, f.counted && !f.detachOnly, removesZero}});
            }
        }
    }
    std::sort(shrunkDrops_.begin(), shrunkDrops_.end(), [](const ShrunkDrop& a, const ShrunkDrop& b) {
        return a.shrunk != b.shrunk ? a.shrunk < b.shrunk : a.drop.pos < b.drop.pos;
    });
    drops_.reserve(shrunkDrops_.size());
    for (const ShrunkDrop& d : shrunkDrops_) {
        Shrunk& s = shrunk_[static_cast<std::size_t>(d.shrunk)];
        if (s.count == 0) s.first = drops_.size();
        ++s.count;
        drops_.push_back(d.drop);
    }
    // Two covers equal at some point of the fixings are equal at the end: a final list met
    // again, under another shrunk cover or a kept one (or a hash collision), marks the covers
    // that may merge. A cover that loses every member merges with nothing that matters: an
    // equal one is emptied with it, and either way both are deleted.
    newHashes_.clear();
    for (std::size_t e = 0; e < shrunk_.size(); ++e) {
        Shrunk& s = shrunk_[e];
        const Cover* c = s.cover;
        if (static_cast<std::size_t>(c->length_) == s.count) continue;
        s.newHash = c->HashWithout(drops_.data() + s.first, static_cast<int>(s.count));
        if (hashIndex_.count(s.newHash) != 0) s.merges = true;
        newHashes_.emplace_back(s.newHash, static_cast<int>(e));
    }
    std::sort(newHashes_.begin(), newHashes_.end());
    for (std::size_t k = 1; k < newHashes_.size(); ++k) {
        if (newHashes_[k].first != newHashes_[k - 1].first) continue;
        shrunk_[static_cast<std::size_t>(newHashes_[k].second)].merges = true;
        shrunk_[static_cast<std::size_t>(newHashes_[k - 1].second)].merges = true;
    }
    for (const Shrunk& s : shrunk_) anyMerge_ = anyMerge_ || s.merges;
    return true;
}

void CoverGraph::PermanentFixNow(int idx, double value, bool counted, bool detachOnly) {
    TVO_TRY {
        CheckIndex(idx);
        for (bool complemented : {false, true}) {
            CoverList& list = List(idx, complemented);
            if (list.empty()) continue;
            const bool zero = AtZero(complemented, value);
            // Deleting covers below never touches this list (skipIdx), so the walk stays valid.
            for (std::size_t p = 0; p < list.size(); ++p)
                FixInCover(list[p], idx, value, zero, counted, detachOnly);
            SortedFlag(idx, complemented) = 0;
            CoverList(Alloc()).swap(list);
        }
    }
    TVO_CATCH
}

void CoverGraph::FixInCover(Cover* c, int idx, double value, bool zero, bool counted, bool detachOnly) {
    if (c == nullptr || c->id_ == Cover::kNoId) TVO_THROW(TvoRetPosBug);
    const std::uint64_t oldHash = c->hash_;
    auto old = hashIndex_.find(oldHash);
    if (old == hashIndex_.end()) TVO_THROW(TvoRetPosBug);
    const std::int64_t slot = old->second;
    if (c->PermanentFix(idx, value, counted && !detachOnly, zero && !detachOnly)) {
        c->hash_ = oldHash;
        if (c->rhs_ < 0) infeasible_ = true;
        DelCover(*c, idx, true, -1);
        if (hashIndex_.count(oldHash) != 0) TVO_THROW(TvoRetPosBug);
        return;
    }
    const std::uint64_t newHash = c->hash_;
    if (newHash == oldHash) return;
    fixList_.erase(oldHash);
    infList_.erase(oldHash);
    hashIndex_.erase(oldHash);
    auto hit = hashIndex_.find(newHash);
    if (hit == hashIndex_.end()) {
        EnterSets(*c);
        hashIndex_.emplace(newHash, slot);
    } else {
        Cover* survivor = SlotCover(hit->second, newHash);
        const int keptRhs = c->rhs_;
        const int keptRow = c->row_;
        // A different list under the same hash is not merged: the shrunk cover goes.
        const bool same = survivor->SameLiterals(*c);
        c->hash_ = oldHash;
        DelCover(*c, idx, false, slot);
        if (same) {
            if (keptRhs < survivor->rhs_) {
                survivor->rhs_ = keptRhs;
                survivor->row_ = keptRow;
            }
            EnterSets(*survivor);
        }
        if (hashIndex_.count(oldHash) != 0) TVO_THROW(TvoRetPosBug);
    }
    if (hashIndex_.count(newHash) == 0) TVO_THROW(TvoRetPosBug);
}

void CoverGraph::Debug(int nCons, int nVars, const Sol<double>& sol) {
    Settle();
    (void)nVars;
    TVO_TRY {
        const double* x = sol.GetXx();
        const int numVars = sol.GetNumVars();
        for (const Cover* c : covers_) {
            if (c == nullptr) continue;
            int zeros = 0;
            for (int k = 0; k < c->length_; ++k) {
                const int j = c->members_[k] - nCons;
                if (j < 0 || j >= numVars) TVO_THROW(TvoRetPosBug);
                if (AtZero(c->directions_[k], x[j])) ++zeros;
            }
            if (zeros <= c->rhs_) continue;
            // Narrow bytes, as the log writes the console: a wide write would turn stdout wide.
            std::ostringstream text;
            text << "Cover : " << c->hash_ << " rhs : " << c->rhs_ << "\n";
            for (int k = 0; k < c->length_; ++k) {
                const int j = c->members_[k] - nCons;
                text << "idx : " << j << " dir : " << (c->directions_[k] ? 1 : 0) << " sol : " << x[j]
                     << "\n";
            }
            const std::string out = text.str();
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
            TVO_THROW(TvoRetPosBug);
        }
    }
    TVO_CATCH
}

}  // namespace tvo

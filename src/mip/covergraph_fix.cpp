// Fixings in the cover graph: node-local counts with their undo and the tight and violated sets,
// the fixing test, permanent removal of an index with merging, and the debug check.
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
        CountFix(idx, value, 1);
    }
    TVO_CATCH
}

void CoverGraph::LocalUnFix(int idx, double value) {
    TVO_TRY {
        CountFix(idx, value, -1);
    }
    TVO_CATCH
}

bool CoverGraph::CanFix(int idx, double value, const Cover** blocking) {
    TVO_TRY {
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
    for (Cover* c : covers_) {
        if (c == nullptr) continue;
        c->numAtOne_ = 0;
        c->numAtZero_ = 0;
    }
}

void CoverGraph::PermanentFix(int idx, double value, bool counted, bool detachOnly) {
    TVO_TRY {
        CheckIndex(idx);
        for (bool complemented : {false, true}) {
            CoverList& list = List(idx, complemented);
            if (list.empty()) continue;
            const bool zero = AtZero(complemented, value);
            // Deleting covers below never touches this list (skipIdx), so the walk stays valid.
            for (std::size_t p = 0; p < list.size(); ++p) {
                Cover* c = list[p];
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
                    continue;
                }
                const std::uint64_t newHash = c->hash_;
                if (newHash == oldHash) continue;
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
            SortedFlag(idx, complemented) = 0;
            CoverList(Alloc()).swap(list);
        }
    }
    TVO_CATCH
}

void CoverGraph::Debug(int nCons, int nVars, const Sol<double>& sol) {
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

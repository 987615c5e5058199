// Solution record: construction, copies within and across precisions, clearing, trimming, swap
// and undefining. Included by sol.cpp only.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "memmanager/memman.h"
#include "solution/sol.h"
#include "solution/solhelpers.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tools/trim.h"

namespace tvo {

template <class SolReal>
template <class T>
MemStl<T> Sol<SolReal>::Allocator(Tools* tools) {
    TVO_ASSERT(tools != nullptr);
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), MemStatSolutions);
}

template <class SolReal>
Sol<SolReal>::Sol(Tools* tools) TVO_TRY : tools_(tools),
                                     numCons_(0),
                                     numVars_(0),
                                     defined_(false),
                                     solStatus_(TvoSolStatUnk),
                                     ks_(Allocator<char>(tools)),
                                     kx_(Allocator<char>(tools)),
                                     basisHead_(Allocator<int>(tools)),
                                     xb_(Allocator<SolReal>(tools)),
                                     xs_(Allocator<SolReal>(tools)),
                                     xx_(Allocator<SolReal>(tools)),
                                     dualCons_(Allocator<SolReal>(tools)),
                                     y_(Allocator<SolReal>(tools)),
                                     rc_(Allocator<SolReal>(tools)),
                                     rayCons1_(Allocator<SolReal>(tools)),
                                     rayCons2_(Allocator<SolReal>(tools)),
                                     rayVars1_(Allocator<SolReal>(tools)),
                                     rayVars2_(Allocator<SolReal>(tools)),
                                     mark_(Allocator<int>(tools)),
                                     markStamp_(0),
                                     keyListValid_(false),
                                     statsValid_(false),
                                     keyList_(Allocator<int>(tools)),
                                     numKeyCons_(),
                                     statCons_(),
                                     numKeyVars_(),
                                     statVars_() {}
TVO_CATCH

// Every vector is duplicated into a new block of the same allocator and class.
template <class SolReal>
Sol<SolReal>::Sol(const Sol& other) TVO_TRY : tools_(other.tools_),
                                         numCons_(other.numCons_),
                                         numVars_(other.numVars_),
                                         defined_(other.defined_),
                                         solStatus_(other.solStatus_),
                                         ks_(other.ks_),
                                         kx_(other.kx_),
                                         basisHead_(other.basisHead_),
                                         xb_(other.xb_),
                                         xs_(other.xs_),
                                         xx_(other.xx_),
                                         dualCons_(other.dualCons_),
                                         y_(other.y_),
                                         rc_(other.rc_),
                                         rayCons1_(other.rayCons1_),
                                         rayCons2_(other.rayCons2_),
                                         rayVars1_(other.rayVars1_),
                                         rayVars2_(other.rayVars2_),
                                         mark_(other.mark_),
                                         markStamp_(other.markStamp_),
                                         keyListValid_(other.keyListValid_),
                                         statsValid_(other.statsValid_),
                                         keyList_(other.keyList_),
                                         numKeyCons_(other.numKeyCons_),
                                         statCons_(other.statCons_),
                                         numKeyVars_(other.numKeyVars_),
                                         statVars_(other.statVars_) {}
TVO_CATCH

// Conversion from the other precision, on the source's context. The caches stay as valid as they
// were in the source. Like Copy it has no handlers of its own: a range error of a checked
// conversion reaches the caller unchanged.
template <class SolReal>
template <class T>
Sol<SolReal>::Sol(const Sol<T>& other)
    : tools_(other.tools_),
      numCons_(other.numCons_),
      numVars_(other.numVars_),
      defined_(other.defined_),
      solStatus_(other.solStatus_),
      ks_(Allocator<char>(other.tools_)),
      kx_(Allocator<char>(other.tools_)),
      basisHead_(Allocator<int>(other.tools_)),
      xb_(Allocator<SolReal>(other.tools_)),
      xs_(Allocator<SolReal>(other.tools_)),
      xx_(Allocator<SolReal>(other.tools_)),
      dualCons_(Allocator<SolReal>(other.tools_)),
      y_(Allocator<SolReal>(other.tools_)),
      rc_(Allocator<SolReal>(other.tools_)),
      rayCons1_(Allocator<SolReal>(other.tools_)),
      rayCons2_(Allocator<SolReal>(other.tools_)),
      rayVars1_(Allocator<SolReal>(other.tools_)),
      rayVars2_(Allocator<SolReal>(other.tools_)),
      mark_(Allocator<int>(other.tools_)),
      markStamp_(other.markStamp_),
      keyListValid_(other.keyListValid_),
      statsValid_(other.statsValid_),
      keyList_(Allocator<int>(other.tools_)),
      numKeyCons_(other.numKeyCons_),
      statCons_(),
      numKeyVars_(other.numKeyVars_),
      statVars_() {
    for (int k = 0; k < kNumStats; ++k) {
        statCons_[k] = static_cast<SolReal>(other.statCons_[k]);
        statVars_[k] = static_cast<SolReal>(other.statVars_[k]);
    }
    CopyKeysBasisRays(other);
    CopyValues(other, true);
    mark_.resize(static_cast<std::size_t>(numCons_) + numVars_, 0);
}

template <class SolReal>
Sol<SolReal>& Sol<SolReal>::operator=(const Sol& other) {
    TVO_TRY {
        if (this != &other) Copy(other, true);
        return *this;
    }
    TVO_CATCH
}

// Keys, basis head and key list entry for entry, xb by plain conversion, then the rays (checked).
// Fails with 33, before any ray is written, when the source's rays of one kind differ in length.
template <class SolReal>
template <class T>
void Sol<SolReal>::CopyKeysBasisRays(const Sol<T>& source) {
    ks_.assign(source.ks_.begin(), source.ks_.end());
    kx_.assign(source.kx_.begin(), source.kx_.end());
    basisHead_.assign(source.basisHead_.begin(), source.basisHead_.end());
    SolAssignPlain(xb_, source.xb_);
    keyList_.assign(source.keyList_.begin(), source.keyList_.end());

    if (source.rayCons1_.empty() && source.rayCons2_.empty() && source.rayVars1_.empty() &&
        source.rayVars2_.empty())
        return;
    if (source.rayCons1_.size() != source.rayCons2_.size() ||
        source.rayVars1_.size() != source.rayVars2_.size())
        TVO_THROW(TvoRetPosBug);
    const std::size_t lenCons = source.rayCons1_.size();
    const std::size_t lenVars = source.rayVars1_.size();
    rayCons1_.resize(lenCons, 0);
    rayCons2_.resize(lenCons, 0);
    rayVars1_.resize(lenVars, 0);
    rayVars2_.resize(lenVars, 0);
    for (std::size_t i = 0; i < lenCons; ++i) {
        rayCons1_[i] = SolCheckedReal<SolReal>(source.rayCons1_[i]);
        rayCons2_[i] = SolCheckedReal<SolReal>(source.rayCons2_[i]);
    }
    for (std::size_t j = 0; j < lenVars; ++j) {
        rayVars1_[j] = SolCheckedReal<SolReal>(source.rayVars1_[j]);
        rayVars2_[j] = SolCheckedReal<SolReal>(source.rayVars2_[j]);
    }
}

// xs, the constraint duals, y, xx and rc at this record's m and n, by checked conversion.
template <class SolReal>
template <class T>
void Sol<SolReal>::CopyValues(const Sol<T>& source, bool trim) {
    const std::size_t m = static_cast<std::size_t>(numCons_);
    const std::size_t n = static_cast<std::size_t>(numVars_);
    TVO_DEBUG_ASSERT(source.xs_.size() >= m && source.dualCons_.size() >= m && source.y_.size() >= m);
    TVO_DEBUG_ASSERT(source.xx_.size() >= n && source.rc_.size() >= n);

    // Trimming keeps the entries, so it may follow the copy.
    auto copy = [trim](std::vector<SolReal, MemStl<SolReal>>& dst, const auto& src, std::size_t count) {
        SolCopyChecked(dst, src, count);
        if (trim)
            TrimVectorCapacity(dst, static_cast<int>(count), kSolTrimTrigger, kSolTrimTarget, SolReal(0));
    };
    copy(xs_, source.xs_, m);
    copy(dualCons_, source.dualCons_, m);
    copy(y_, source.y_, m);
    copy(xx_, source.xx_, n);
    copy(rc_, source.rc_, n);
}

// The room that growing the cleared record to m constraints and n variables would make, so that
// the copies that follow write each entry once and allocate as that growth would.
template <class SolReal>
void Sol<SolReal>::ReserveForCopy(int m, int n) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(numCons_ == 0 && numVars_ == 0 && m >= 0 && n >= 0);
        const std::size_t rows = static_cast<std::size_t>(m);
        const std::size_t cols = static_cast<std::size_t>(n);
        SolReserveGrowth(ks_, rows);
        SolReserveGrowth(basisHead_, rows);
        SolReserveGrowth(xb_, rows);
        SolReserveGrowth(xs_, rows);
        SolReserveGrowth(dualCons_, rows);
        SolReserveGrowth(y_, rows);
        SolReserveGrowth(kx_, cols);
        SolReserveGrowth(xx_, cols);
        SolReserveGrowth(rc_, cols);
        // The marks grow in two steps, for the constraints and then the variables.
        SolReserveGrowth(mark_, rows);
        mark_.resize(rows, 0);
        SolReserveGrowth(mark_, rows + cols);
        numCons_ = m;
        numVars_ = n;
    }
    TVO_CATCH
}

// A copy within one precision, without rays on either side, into arrays whose room holds it
// already: written in place, allocating nothing, and leaving the record as Copy without trimming
// leaves it. False, with nothing changed, when the room or the rays do not allow it. The search
// copies records of one size over and over (the node LP's point before each rounding heuristic).
template <class SolReal>
bool Sol<SolReal>::CopyInPlace(const Sol& source) {
    const std::size_t m = static_cast<std::size_t>(source.numCons_);
    const std::size_t n = static_cast<std::size_t>(source.numVars_);
    auto noRays = [](const Sol& s) {
        return s.rayCons1_.empty() && s.rayCons2_.empty() && s.rayVars1_.empty() && s.rayVars2_.empty();
    };
    auto fits = [](const auto& dst, std::size_t len) { return dst.capacity() >= len; };
    if (!noRays(*this) || !noRays(source)) return false;
    if (!fits(ks_, source.ks_.size()) || !fits(kx_, source.kx_.size()) ||
        !fits(basisHead_, source.basisHead_.size()) || !fits(xb_, source.xb_.size()) ||
        !fits(keyList_, source.keyList_.size()) || !fits(xs_, m) || !fits(dualCons_, m) || !fits(y_, m) ||
        !fits(xx_, n) || !fits(rc_, n) || !fits(mark_, m + n))
        return false;
    TVO_DEBUG_ASSERT(source.xs_.size() >= m && source.dualCons_.size() >= m && source.y_.size() >= m);
    TVO_DEBUG_ASSERT(source.xx_.size() >= n && source.rc_.size() >= n);
    // The lengths are set first (within the room, so nothing moves), then each array is one block
    // copy; the marks are cleared as one block too.
    auto copy = [](auto& dst, const auto& src, std::size_t len) {
        static_assert(std::is_trivially_copyable_v<std::decay_t<decltype(src[0])>>, "block copy");
        dst.resize(len);
        if (len > 0) std::memcpy(dst.data(), src.data(), len * sizeof(src[0]));
    };
    copy(ks_, source.ks_, source.ks_.size());
    copy(kx_, source.kx_, source.kx_.size());
    copy(basisHead_, source.basisHead_, source.basisHead_.size());
    copy(xb_, source.xb_, source.xb_.size());
    copy(keyList_, source.keyList_, source.keyList_.size());
    copy(xs_, source.xs_, m);
    copy(dualCons_, source.dualCons_, m);
    copy(y_, source.y_, m);
    copy(xx_, source.xx_, n);
    copy(rc_, source.rc_, n);
    mark_.resize(m + n);
    if (m + n > 0) std::memset(mark_.data(), 0, (m + n) * sizeof(mark_[0]));
    markStamp_ = 0;
    InvalidateCaches();
    numCons_ = source.numCons_;
    numVars_ = source.numVars_;
    defined_ = source.defined_;
    solStatus_ = source.solStatus_;
    return true;
}

// The basis head, the duals, the key list and the marks still hold what the copy gave them; the
// caches go stale with the keys and values written since.
template <class SolReal>
void Sol<SolReal>::RestorePrimal(const Sol& source) {
    const std::size_t m = static_cast<std::size_t>(source.numCons_);
    const std::size_t n = static_cast<std::size_t>(source.numVars_);
    const bool sameShape = numCons_ == source.numCons_ && numVars_ == source.numVars_ &&
                           ks_.size() == source.ks_.size() && kx_.size() == source.kx_.size() &&
                           xb_.size() == source.xb_.size() && xs_.size() == m && xx_.size() == n &&
                           source.xs_.size() >= m && source.xx_.size() >= n;
    if (!sameShape || this == &source) {
        Copy(source, false);
        return;
    }
    auto copy = [](auto& dst, const auto& src, std::size_t len) {
        if (len > 0) std::memcpy(dst.data(), src.data(), len * sizeof(src[0]));
    };
    copy(ks_, source.ks_, ks_.size());
    copy(kx_, source.kx_, kx_.size());
    copy(xb_, source.xb_, xb_.size());
    copy(xs_, source.xs_, m);
    copy(xx_, source.xx_, n);
    InvalidateCaches();
    defined_ = source.defined_;
    solStatus_ = source.solStatus_;
}

// No handlers: a range error of a checked conversion and the ray check's 33 reach the caller
// unchanged. The defined flag and the status come last, so a failed copy is never defined.
template <class SolReal>
template <class T>
void Sol<SolReal>::Copy(const Sol<T>& source, bool trim) {
    // Clearing first would empty the source.
    if (static_cast<const void*>(&source) == static_cast<const void*>(this)) return;
    if constexpr (std::is_same_v<T, SolReal>) {
        if (!trim && CopyInPlace(source)) return;
    }
    Clear(trim);
    ReserveForCopy(source.numCons_, source.numVars_);
    const std::size_t m = static_cast<std::size_t>(numCons_);
    const std::size_t n = static_cast<std::size_t>(numVars_);
    try {
        CopyKeysBasisRays(source);
        CopyValues(source, trim);
    } catch (...) {
        // A failed copy still leaves every vector at the record's length, the values not yet
        // copied at zero; the room is reserved, so this allocates nothing.
        xs_.resize(m, 0);
        dualCons_.resize(m, 0);
        y_.resize(m, 0);
        xx_.resize(n, 0);
        rc_.resize(n, 0);
        mark_.resize(m + n, 0);
        throw;
    }
    mark_.resize(m + n, 0);
    defined_ = source.defined_;
    solStatus_ = source.solStatus_;
}

// Empties every vector; storage stays unless trim is set. Key counts and statistics keep their
// (now stale) values.
template <class SolReal>
void Sol<SolReal>::Clear(bool trim) {
    TVO_TRY {
        numCons_ = 0;
        numVars_ = 0;
        ks_.clear();
        kx_.clear();
        xs_.clear();
        xx_.clear();
        dualCons_.clear();
        y_.clear();
        rc_.clear();
        xb_.clear();
        basisHead_.clear();
        keyList_.clear();
        mark_.clear();
        markStamp_ = 0;
        InvalidateCaches();
        defined_ = false;
        solStatus_ = TvoSolStatUnk;
        FreeRays();
        if (trim) TrimCapacity();
    }
    TVO_CATCH
}

// The rays and the key list are left alone.
template <class SolReal>
void Sol<SolReal>::TrimCapacity() {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        TrimVectorCapacity(ks_, m, kSolTrimTrigger, kSolTrimTarget, static_cast<char>(TvoStaUn));
        TrimVectorCapacity(basisHead_, m, kSolTrimTrigger, kSolTrimTarget, -1);
        TrimVectorCapacity(xb_, m, kSolTrimTrigger, kSolTrimTarget, SolReal(0));
        TrimVectorCapacity(xs_, m, kSolTrimTrigger, kSolTrimTarget, SolReal(0));
        TrimVectorCapacity(dualCons_, m, kSolTrimTrigger, kSolTrimTarget, SolReal(0));
        TrimVectorCapacity(y_, m, kSolTrimTrigger, kSolTrimTarget, SolReal(0));
        TrimVectorCapacity(kx_, n, kSolTrimTrigger, kSolTrimTarget, static_cast<char>(TvoStaUn));
        TrimVectorCapacity(xx_, n, kSolTrimTrigger, kSolTrimTarget, SolReal(0));
        TrimVectorCapacity(rc_, n, kSolTrimTrigger, kSolTrimTarget, SolReal(0));
        TrimVectorCapacity(mark_, m + n, kSolTrimTrigger, kSolTrimTarget, 0);
    }
    TVO_CATCH
}

// Exchanges everything but the contexts. Every block stays with the memory manager it came
// from, so records of different models can be swapped. All allocation happens before anything is
// exchanged: running out of memory leaves both records as they were.
template <class SolReal>
void Sol<SolReal>::Swap(Sol& other) {
    TVO_TRY {
        if (this == &other) return;
        auto dualsCover = [](const Sol& s) {
            const std::size_t m = static_cast<std::size_t>(s.numCons_);
            return m <= s.dualCons_.size() && m <= s.y_.size();
        };
        if (!dualsCover(*this) || !dualsCover(other)) TVO_THROW(TvoRetPosBug);

        SolSwapStage<KeyVec> ks(ks_, other.ks_), kx(kx_, other.kx_);
        SolSwapStage<IdxVec> basisHead(basisHead_, other.basisHead_);
        SolSwapStage<RealVec> xb(xb_, other.xb_), xs(xs_, other.xs_), xx(xx_, other.xx_);
        SolSwapStage<RealVec> dualCons(dualCons_, other.dualCons_), y(y_, other.y_), rc(rc_, other.rc_);
        SolSwapStage<RealVec> rayCons1(rayCons1_, other.rayCons1_), rayCons2(rayCons2_, other.rayCons2_);
        SolSwapStage<RealVec> rayVars1(rayVars1_, other.rayVars1_), rayVars2(rayVars2_, other.rayVars2_);
        SolSwapStage<IdxVec> mark(mark_, other.mark_), keyList(keyList_, other.keyList_);

        std::swap(numCons_, other.numCons_);
        std::swap(numVars_, other.numVars_);
        std::swap(defined_, other.defined_);
        std::swap(solStatus_, other.solStatus_);
        ks.Commit();
        kx.Commit();
        basisHead.Commit();
        xb.Commit();
        xs.Commit();
        xx.Commit();
        dualCons.Commit();
        y.Commit();
        rc.Commit();
        rayCons1.Commit();
        rayCons2.Commit();
        rayVars1.Commit();
        rayVars2.Commit();
        mark.Commit();
        keyList.Commit();
        std::swap(markStamp_, other.markStamp_);
        std::swap(keyListValid_, other.keyListValid_);
        std::swap(statsValid_, other.statsValid_);
        std::swap(numKeyCons_, other.numKeyCons_);
        std::swap(statCons_, other.statCons_);
        std::swap(numKeyVars_, other.numKeyVars_);
        std::swap(statVars_, other.statVars_);

        if (!dualsCover(*this) || !dualsCover(other)) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// Forgets keys, values, rays and status; sizes, basis head, xb and the marks stay.
template <class SolReal>
void Sol<SolReal>::Undefine() {
    TVO_TRY {
        std::fill(ks_.begin(), ks_.end(), static_cast<char>(TvoStaUn));
        std::fill(kx_.begin(), kx_.end(), static_cast<char>(TvoStaUn));
        std::fill(xs_.begin(), xs_.end(), SolReal(0));
        std::fill(xx_.begin(), xx_.end(), SolReal(0));
        std::fill(dualCons_.begin(), dualCons_.end(), SolReal(0));
        std::fill(y_.begin(), y_.end(), SolReal(0));
        std::fill(rc_.begin(), rc_.end(), SolReal(0));
        InvalidateCaches();
        defined_ = false;
        solStatus_ = TvoSolStatUnk;
        FreeRays();
    }
    TVO_CATCH
}

}  // namespace tvo

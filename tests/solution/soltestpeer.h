// Test access to the solution record's private state, and small builders shared by its tests.
#ifndef TVO_TESTS_SOLUTION_SOLTESTPEER_H
#define TVO_TESTS_SOLUTION_SOLTESTPEER_H

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "solution/sol.h"
#include "tools/tools.h"

namespace tvo {

// Hands out references to the private members of Sol, which must name this class a friend. Writing
// through them bypasses the writable accessors, so neither the defined flag, the status nor the
// cache flags react. The functions after the class read the memory counters of a context, copy
// vectors for comparison and fill a record. FillDistinct goes through the public accessors instead
// and so does mark the record.
class SolTestPeer {
public:
    template <class R>
    static typename Sol<R>::KeyVec& Ks(Sol<R>& s) {
        return s.ks_;
    }
    template <class R>
    static typename Sol<R>::KeyVec& Kx(Sol<R>& s) {
        return s.kx_;
    }
    template <class R>
    static typename Sol<R>::IdxVec& BasisHead(Sol<R>& s) {
        return s.basisHead_;
    }
    template <class R>
    static typename Sol<R>::RealVec& Xb(Sol<R>& s) {
        return s.xb_;
    }
    template <class R>
    static typename Sol<R>::RealVec& Xs(Sol<R>& s) {
        return s.xs_;
    }
    template <class R>
    static typename Sol<R>::RealVec& Xx(Sol<R>& s) {
        return s.xx_;
    }
    template <class R>
    static typename Sol<R>::RealVec& DualCons(Sol<R>& s) {
        return s.dualCons_;
    }
    // Resizing through this reference makes the length disagree with the other constraint vectors,
    // which is how tests provoke the length check in Maximization.
    template <class R>
    static typename Sol<R>::RealVec& Y(Sol<R>& s) {
        return s.y_;
    }
    template <class R>
    static typename Sol<R>::RealVec& Rc(Sol<R>& s) {
        return s.rc_;
    }
    // The vector shows size and capacity, which the pointer from GetRayCons1 cannot.
    template <class R>
    static typename Sol<R>::RealVec& RayCons1(Sol<R>& s) {
        return s.rayCons1_;
    }
    template <class R>
    static typename Sol<R>::RealVec& RayCons2(Sol<R>& s) {
        return s.rayCons2_;
    }
    template <class R>
    static typename Sol<R>::RealVec& RayVars1(Sol<R>& s) {
        return s.rayVars1_;
    }
    template <class R>
    static typename Sol<R>::RealVec& RayVars2(Sol<R>& s) {
        return s.rayVars2_;
    }
    template <class R>
    static typename Sol<R>::IdxVec& Mark(Sol<R>& s) {
        return s.mark_;
    }
    template <class R>
    static typename Sol<R>::IdxVec& KeyList(Sol<R>& s) {
        return s.keyList_;
    }
    template <class R>
    static bool& Defined(Sol<R>& s) {
        return s.defined_;
    }
    template <class R>
    static int& MarkStamp(Sol<R>& s) {
        return s.markStamp_;
    }
    // Can be set to true without a key list being built, so don't read the list on the strength of
    // a flag set this way.
    template <class R>
    static bool& KeyListValid(Sol<R>& s) {
        return s.keyListValid_;
    }
    template <class R>
    static bool& StatsValid(Sol<R>& s) {
        return s.statsValid_;
    }
    template <class R>
    static std::array<int, 5>& NumKeyCons(Sol<R>& s) {
        return s.numKeyCons_;
    }
    template <class R>
    static std::array<int, 5>& NumKeyVars(Sol<R>& s) {
        return s.numKeyVars_;
    }
    // Five key groups of four numbers: least and greatest absolute activity, then least and
    // greatest absolute dual.
    template <class R>
    static std::array<R, 20>& StatCons(Sol<R>& s) {
        return s.statCons_;
    }
    template <class R>
    static std::array<R, 20>& StatVars(Sol<R>& s) {
        return s.statVars_;
    }
    // Compared by address to see which context a copied or swapped record is bound to.
    template <class R>
    static Tools* Context(Sol<R>& s) {
        return s.tools_;
    }

    // The capacities of all fifteen vectors, in declaration order.
    template <class R>
    static std::vector<std::size_t> Capacities(Sol<R>& s) {
        // Listed by hand: a vector added to Sol has to be added here too, or its storage goes
        // unchecked.
        return {s.ks_.capacity(),       s.kx_.capacity(),       s.basisHead_.capacity(),
                s.xb_.capacity(),       s.xs_.capacity(),       s.xx_.capacity(),
                s.dualCons_.capacity(), s.y_.capacity(),        s.rc_.capacity(),
                s.rayCons1_.capacity(), s.rayCons2_.capacity(), s.rayVars1_.capacity(),
                s.rayVars2_.capacity(), s.mark_.capacity(),     s.keyList_.capacity()};
    }
};

// Blocks and bytes a context currently holds under the class of solutions.
inline std::int64_t SolBlocks(Tools& tools) {
    // The count is per context and per class, so tables and matrices registered under other
    // classes don't disturb a comparison with 0.
    return tools.GetMem()->GetMemAlloc().GetStats().GetCurAllocs(MemStatSolutions);
}
inline std::int64_t SolBytes(Tools& tools) {
    return tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatSolutions);
}

// A counted vector's elements in an ordinary vector, for comparisons.
template <class V>
std::vector<typename V::value_type> Plain(const V& v) {
    return std::vector<typename V::value_type>(v.begin(), v.end());
}

// A null pointer gives an empty vector, so a missing ray fails the comparison instead of crashing
// the test. Otherwise p must have at least n elements.
template <class R>
std::vector<R> Values(const R* p, int n) {
    return p == nullptr ? std::vector<R>() : std::vector<R>(p, p + n);
}

// A long double argument is narrowed to double, which keeps its sign, also for zero.
inline bool SignBit(double v) {
    return std::signbit(v);
}

// Fills a sized record: keys, basis head and every value vector from a running counter, so that
// entries differ and can be followed through copies and deletions.
template <class R>
void FillDistinct(Sol<R>& s, R start) {
    const int m = s.GetNumCons();
    const int n = s.GetNumVars();
    R v = start;
    // The accessors are called outside the loops, so even an empty record ends up defined, with
    // unknown status and stale caches. Set a status after this call, not before.
    char* ks = s.ModifyKs();
    int* bh = s.ModifyBasisHead();
    R* xb = s.ModifyXb();
    R* xs = s.ModifyXs();
    R* dc = s.ModifyDualCons();
    R* y = s.ModifyY();
    for (int i = 0; i < m; ++i) {
        ks[i] = static_cast<char>(i % 5);
        // Even rows name their own constraint, odd rows a variable as m plus its index: m = 4 and
        // n = 3 give 0, 5, 2, 4. Without variables the divisor 1 avoids a modulo by zero and the
        // entry is m. Entries can repeat, so this is traceable data, not a valid basis.
        bh[i] = (i % 2 == 0) ? i : m + (i % (n > 0 ? n : 1));
        xb[i] = v++;
        xs[i] = v++;
        dc[i] = v++;
        y[i] = v++;
    }
    char* kx = s.ModifyKx();
    R* xx = s.ModifyXx();
    R* rc = s.ModifyRc();
    // The counter runs on from the constraints: with start 1 and m = 2 they use 1 to 8, so xx[0]
    // is 9 and rc[0] is 10.
    for (int j = 0; j < n; ++j) {
        kx[j] = static_cast<char>(j % 6);
        xx[j] = v++;
        rc[j] = v++;
    }
}

}  // namespace tvo

#endif  // TVO_TESTS_SOLUTION_SOLTESTPEER_H

// Shape of the solve statistics a factor keeps: per solve site and per stage of a solve (U, the
// factorization's L etas, the update etas) eleven counters counting since the last factorization
// and the same eleven as totals, each a 128-bit count.
#ifndef TVO_SIMPLEX_LU_LUSOLVESTATS_H
#define TVO_SIMPLEX_LU_LUSOLVESTATS_H

#include <cstdint>
#include <cstring>

namespace tvo {

// A signed 128-bit count held as a low word and a high word that takes the carries.
struct LuCounter {
    std::uint64_t lo;
    std::int64_t hi;

    void Zero() {
        lo = 0;
        hi = 0;
    }
    // Adds a 64-bit amount, sign-extended, carrying into the high word.
    void Add(std::int64_t amount) {
        const std::uint64_t before = lo;
        lo += static_cast<std::uint64_t>(amount);
        hi += (amount < 0 ? -1 : 0) + (lo < before ? 1 : 0);
    }
    bool Positive() const { return hi > 0 || (hi == 0 && lo > 0); }
    // The low 32 bits taken as a signed int.
    int AsInt() const { return static_cast<int>(static_cast<std::uint32_t>(lo)); }
};

enum LuStatModule { LuStatModuleU = 0, LuStatModuleL = 1, LuStatModuleLUpd = 2, LuStatModuleCount = 3 };

enum LuStatCounter {
    LuStatCalls = 0,
    LuStatDense,
    LuStatSemiSparse,
    LuStatDfs,
    LuStatSort,
    LuStatDfsNzListOut,
    LuStatDfsNzOut,
    LuStatDfsNzTouch,
    LuStatNzIn,
    LuStatNzOut,
    LuStatNzTouch,
    LuStatCounterCount
};

constexpr int LuSolveSiteCount = 12;
static_assert(LuSolveSiteCount <= 32, "one bit per site in LuSolveStats::touched");

struct LuModuleStats {
    LuCounter cur[LuStatCounterCount];  // since the last factorization
    LuCounter tot[LuStatCounterCount];  // since the last full reset

    // Every addition goes to the current counter and to its total alike.
    void Add(LuStatCounter c, std::int64_t amount) {
        cur[c].Add(amount);
        tot[c].Add(amount);
    }
};

struct LuSiteStats {
    LuModuleStats module[LuStatModuleCount];
    std::int64_t extra[2][3];  // two further rows of three values per site
};

// Read the counters through site; add to them through ModuleToAdd only, which keeps the record
// of the sites to clear.
struct LuSolveStats {
    LuSiteStats site[LuSolveSiteCount];

    // The counters of a stage of a site for an addition; marks the site as holding counts.
    LuModuleStats& ModuleToAdd(int where, int stage) {
        touched |= 1u << where;
        return site[where].module[stage];
    }
    // Zeroes every counter, current and total, and the further rows. Every solve starts with it,
    // and a solve uses few of the sites: only those marked are cleared.
    void Zero() {
        for (int w = 0; w < LuSolveSiteCount; ++w)
            if ((touched >> w) & 1u) std::memset(static_cast<void*>(&site[w]), 0, sizeof(site[w]));
        touched = 0;
    }
    // Zeroes the current counters only; the totals survive refactorizations.
    void ZeroCurrent() {
        for (int w = 0; w < LuSolveSiteCount; ++w) {
            if (((touched >> w) & 1u) == 0) continue;
            for (LuModuleStats& mod : site[w].module)
                std::memset(static_cast<void*>(mod.cur), 0, sizeof(mod.cur));
        }
    }

    // Becomes equal to other: only the sites either one marks are written (13 kB in all).
    void CopyFrom(const LuSolveStats& other) {
        for (int w = 0; w < LuSolveSiteCount; ++w) {
            if ((other.touched >> w) & 1u)
                std::memcpy(static_cast<void*>(&site[w]), &other.site[w], sizeof(site[w]));
            else if ((touched >> w) & 1u)
                std::memset(static_cast<void*>(&site[w]), 0, sizeof(site[w]));
        }
        touched = other.touched;
    }

    // Bit w set: site w may hold a non-zero counter or row value; a clear bit means all zero.
    std::uint32_t touched = ~0u;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUSOLVESTATS_H

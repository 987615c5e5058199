// Per-class counters of the memory a context's counted allocator hands out.
#ifndef TVO_MEMMANAGER_MEMSTAT_H
#define TVO_MEMMANAGER_MEMSTAT_H

#include <cstdint>

namespace tvo {

class Tools;

// The part of the system an allocation is for. MemStatTotal receives every allocation and
// release in addition to the class named, so it always holds the sum over all classes.
enum MemStatTypes {
    MemStatMatrix = 0,
    MemStatRowColData = 1,
    MemStatSimplex = 2,
    MemStatPresolve = 3,
    MemStatLuFactor = 4,
    MemStatMipTree = 5,
    MemStatMipTreeNode = 6,
    MemStatMipTreeNodeDiff = 7,
    MemStatMipTreeNodeDiffBound = 8,
    MemStatMipTreeNodeDiffSol = 9,
    MemStatMipTreeNodeDiffWei = 10,
    MemStatMipTreeWorkers = 11,
    MemStatMipCuts = 12,
    MemStatMipHeuristics = 13,
    MemStatMipNodeQueue = 14,
    MemStatMipBranch = 15,
    MemStatMipBranchCut = 16,
    MemStatMemoryPools = 17,
    MemStatStaticMemoryPools = 18,
    MemStatApi = 19,
    MemStatSolutions = 20,
    MemStatNames = 21,
    MemStatOther = 22,
    MemStatTotal = 23
};

constexpr int MemStatCount = 24;

class MemStats {
public:
    explicit MemStats(Tools* owner);

    // One allocation (release) of `bytes` charged to `stat` and to MemStatTotal. The class must be
    // 0 to 23; a byte count beyond the signed 64-bit range is refused with code 33.
    void Allocate(MemStatTypes stat, unsigned long bytes);
    void DeAllocate(MemStatTypes stat, unsigned long bytes);

    int64_t GetCurAllocs(MemStatTypes stat) const { return curAllocs_[stat]; }
    int64_t GetMaxAllocs(MemStatTypes stat) const { return maxAllocs_[stat]; }
    int64_t GetCurBytes(MemStatTypes stat) const { return curBytes_[stat]; }
    int64_t GetMaxBytes(MemStatTypes stat) const { return maxBytes_[stat]; }

private:
    Tools* owner_;  // stored, never read
    int64_t maxAllocs_[MemStatCount];
    int64_t curAllocs_[MemStatCount];
    int64_t maxBytes_[MemStatCount];
    int64_t curBytes_[MemStatCount];
};

}  // namespace tvo

#endif  // TVO_MEMMANAGER_MEMSTAT_H

// Test access to a cut pool's insides: the shared switch, the stamp, the buckets, a full snapshot
// for byte-identity checks, and the invariants of its id-sorted list.
#ifndef TVO_TESTS_CUTS_CUTPOOLTESTPEER_H
#define TVO_TESTS_CUTS_CUTPOOLTESTPEER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutpool_lock.h"
#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {

// Reaches into a cut pool through static methods, so that a test can change a private field,
// compare the whole state before and after a call, or check that the pool's parallel structures
// agree. Snapshot answers whether anything moved; Consistent answers whether the id-sorted
// records, the positions and the hash buckets still describe the same cuts. The helpers in
// cutpooltest give a context with sized work vectors, append a cut with fixed tolerances and read
// one back in a comparable order.
class CutPoolTestPeer {
public:
    // The switch nothing in the library turns on.
    static bool& Shared(CutPool& p) { return p.shared_; }
    static std::uint64_t& Stamp(CutPool& p) { return p.stamp_; }
    static std::uint64_t AppendCount(const CutPool& p) { return p.appendCount_; }
    static Matrix& Cuts(CutPool& p) { return p.cuts_; }
    static std::size_t NumBuckets(const CutPool& p) { return p.buckets_.size(); }
    static bool LockIsFree(CutPool& p) {
        if (!p.mutex_->try_lock()) return false;
        p.mutex_->unlock();
        return true;
    }

    // Everything a call may change, written out; equal texts mean an unchanged pool.
    static std::string Snapshot(CutPool& p) {
        std::ostringstream s;
        // Seventeen significant digits tell any two different finite doubles apart, so a change in
        // the last bit of a coefficient or bound still shows in the text.
        s.precision(17);
        s << p.numCuts_ << ' ' << p.appendCount_ << ' ' << p.stamp_ << ' ' << p.merge_ << p.scale_
          << p.checkDup_ << '\n';
        for (int i = 0; i < p.numCuts_; ++i) {
            s << p.ids_[i] << ' ' << p.hashes_[i] << ' ' << p.methods_[i] << ' ' << p.position_[i] << ' '
              << int(p.bounds_.GetKeys()[i]) << ' ' << p.bounds_.GetLos()[i] << ' ' << p.bounds_.GetUps()[i]
              << " |";
            for (int k = 0; k < p.cuts_.GetVecLen(i); ++k)
                s << ' ' << p.cuts_.GetVecIdx(i)[k] << ':' << p.cuts_.GetVecVal(i)[k];
            s << '\n';
        }
        for (const CutListElem& e : p.sorted_) s << e.index << '/' << e.id << ' ';
        s << '\n';
        for (const auto& b : p.buckets_) {
            s << b.first << ':';
            for (std::uint64_t id : b.second) s << ' ' << id;
            s << '\n';
        }
        // The sizes catch a list that has grown beyond numCuts_, which the loop over the cuts
        // cannot see because it stops at that count.
        s << p.ids_.size() << ' ' << p.hashes_.size() << ' ' << p.methods_.size() << ' ' << p.sorted_.size()
          << ' ' << p.position_.size() << ' ' << p.bounds_.GetSize() << ' ' << p.cuts_.GetVars() << ' '
          << p.cuts_.GetCons();
        return s.str();
    }

    // The id-sorted list, the position list and (duplicate test on) the buckets agree with the cuts.
    static ::testing::AssertionResult Consistent(const CutPool& p) {
        const int n = p.numCuts_;
        // Lengths are compared first because the loops below index these lists up to n - 1 without
        // further checks.
        if (static_cast<int>(p.sorted_.size()) != n || static_cast<int>(p.position_.size()) != n ||
            static_cast<int>(p.ids_.size()) != n || p.bounds_.GetSize() != n || p.cuts_.GetVars() != n)
            return ::testing::AssertionFailure() << "list lengths differ from " << n;
        for (int k = 0; k < n; ++k) {
            const CutListElem& e = p.sorted_[k];
            // The range test stands first and short-circuits, so a bad index never reaches
            // position_ or ids_. As position_ must name k for the record at k, two records cannot
            // point to the same cut, and n matching records therefore cover all n cuts.
            if (e.index < 0 || e.index >= n || p.position_[e.index] != k || p.ids_[e.index] != e.id)
                return ::testing::AssertionFailure() << "record " << k << " does not match its cut";
            // Equal neighbouring ids pass; only a falling id counts as unsorted.
            if (k > 0 && p.sorted_[k - 1].id > e.id)
                return ::testing::AssertionFailure() << "not sorted at " << k;
        }
        std::size_t filed = 0;
        for (const auto& b : p.buckets_) {
            if (b.second.empty()) return ::testing::AssertionFailure() << "empty bucket";
            filed += b.second.size();
        }
        if (p.checkDup_) {
            // Together with the lookup below, the total exposes a stale id left in a bucket beside
            // the current ones, which the lookup alone would pass over.
            if (filed != static_cast<std::size_t>(n)) return ::testing::AssertionFailure() << "bucket count";
            for (int i = 0; i < n; ++i) {
                const auto b = p.buckets_.find(p.hashes_[i]);
                if (b == p.buckets_.end())
                    return ::testing::AssertionFailure() << "cut " << i << " has no bucket";
                bool found = false;
                for (std::uint64_t id : b->second) found = found || id == p.ids_[i];
                if (!found) return ::testing::AssertionFailure() << "cut " << i << " is not in its bucket";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

namespace cutpooltest {

// A context whose column work vectors hold cols entries.
struct SizedTools {
    explicit SizedTools(int rows = 8, int cols = 8) : tools(nullptr) {
        tools.GetMem()->SetSize(rows, cols, rows + cols);
    }
    Tools tools;
};

constexpr double kZeroTol = 1e-16;
constexpr double kParTol = 1e-8;
constexpr double kFeasTol = 1e-6;

// The lists are taken by value because Append gets pointers to their data; whatever it does there
// stays out of the caller's vectors.
inline bool AppendCut(CutPool& p, char key, double lo, double up, std::vector<int> idx,
                      std::vector<double> val, unsigned long id = 0, bool useId = false,
                      CutMethod method = CutMethodMir) {
    return p.Append(method, key, lo, up, static_cast<int>(idx.size()), idx.data(), val.data(), id, useId,
                    kZeroTol, kParTol, kFeasTol);
}

// One cut read back: key, bounds and entries sorted by index.
struct ReadCut {
    char key;
    double lo;
    double up;
    std::vector<std::pair<int, double>> entries;
};

inline ReadCut ReadBack(CutPool& p, int i) {
    const int vars = CutPoolTestPeer::Cuts(p).GetCons();
    // The extra slot keeps both buffers non-empty even when the cuts span no variables.
    std::vector<int> idx(static_cast<std::size_t>(vars) + 1);
    std::vector<double> val(static_cast<std::size_t>(vars) + 1);
    ReadCut r{};
    int nz = 0;
    p.GetCutI(i, r.key, r.lo, r.up, nz, idx.data(), val.data());
    for (int k = 0; k < nz; ++k) r.entries.emplace_back(idx[k], val[k]);
    // Sorting makes the comparison independent of the order in which the pool stores a cut's
    // entries.
    std::sort(r.entries.begin(), r.entries.end());
    return r;
}

}  // namespace cutpooltest

}  // namespace tvo

#endif  // TVO_TESTS_CUTS_CUTPOOLTESTPEER_H

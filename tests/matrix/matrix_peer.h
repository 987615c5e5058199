// Test access to the private state of Matrix and MatrixCache, plus small fixtures.
#ifndef TVO_TESTS_MATRIX_MATRIX_PEER_H
#define TVO_TESTS_MATRIX_MATRIX_PEER_H

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "matrix/matrix.h"
#include "matrix/matrixcache.h"
#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {

class MatrixCachePeer {
public:
    explicit MatrixCachePeer(MatrixCache& c) : c_(c) {}
    int vecnum() const { return c_.vecnum_; }
    int maxvecnum() const { return c_.maxvecnum_; }
    long long nz() const { return c_.nz_; }
    long long freenum() const { return c_.freenum_; }
    long long maxnz() const { return c_.maxnz_; }
    long long addnum() const { return c_.addnum_; }
    std::size_t hookCount() const { return c_.hookpool_.capacity(); }
    std::size_t vecHookCount() const { return c_.vechooks_.size(); }
    std::size_t freeListSize() const { return c_.freelist_.size(); }
    // Vector numbers on the active list, front to back.
    std::vector<int> Active() const {
        std::vector<int> out;
        for (const CacheVecHook& h : c_.activelist_) out.push_back(h.value_);
        return out;
    }
    // Pending changes of one vector, oldest first.
    std::vector<std::pair<int, double>> Changes(int v) const {
        std::vector<std::pair<int, double>> out;
        for (const CacheElemHook& h : c_.veclists_[v]) out.emplace_back(h.value_.idx, h.value_.val);
        return out;
    }
    // The pool slot index of each pending change of one vector.
    std::vector<long long> Slots(int v) const {
        std::vector<long long> out;
        for (const CacheElemHook& h : c_.veclists_[v]) out.push_back(&h - c_.hookpool_.data());
        return out;
    }

private:
    MatrixCache& c_;
};

class MatrixPeer {
public:
    explicit MatrixPeer(Matrix& m) : m_(m) {}
    bool colorder() const { return m_.colorder_; }
    int vecnum() const { return m_.vecnum_; }
    int maxvecnum() const { return m_.maxvecnum_; }
    int sizenum() const { return m_.sizenum_; }
    long long nz() const { return m_.nz_; }
    long long maxnz() const { return m_.maxnz_; }
    double gapfactor() const { return m_.gapfactor_; }
    double growthfactor() const { return m_.growthfactor_; }
    int mingap() const { return m_.mingap_; }
    void SetMinGap(int g) { m_.mingap_ = g; }
    void SetColOrder(bool c) { m_.colorder_ = c; }
    int* idx() { return m_.idx_; }
    long long* beginMut() { return m_.begin_; }
    int* sizeMut() { return m_.size_; }
    double* val() { return m_.val_; }
    long long begin(int v) const { return m_.begin_[v]; }
    int size(int v) const { return m_.size_[v]; }
    const long long* beginPtr() const { return m_.begin_; }
    const int* idxPtr() const { return m_.idx_; }
    MatrixCache& cache() { return m_.cache_; }
    MatrixCachePeer cachePeer() { return MatrixCachePeer(m_.cache_); }
    // Stored entries of vector v in slot order.
    std::vector<std::pair<int, double>> Vec(int v) const {
        std::vector<std::pair<int, double>> out;
        for (int k = 0; k < m_.size_[v]; ++k)
            out.emplace_back(m_.idx_[m_.begin_[v] + k], m_.val_[m_.begin_[v] + k]);
        return out;
    }
    std::vector<long long> Begins() const {
        return std::vector<long long>(m_.begin_, m_.begin_ + m_.vecnum_ + 1);
    }
    bool MarksClear() const {
        for (int x : m_.workmark_)
            if (x != 0) return false;
        return true;
    }

private:
    Matrix& m_;
};

typedef std::vector<std::pair<int, double>> Entries;

// Makes m hold the given stored vectors over sizenum positions, in the given storage order, with
// its cache following them.
inline void Fill(Matrix& m, bool colorder, int sizenum, const std::vector<Entries>& vecs) {
    MatrixPeer(m).SetColOrder(colorder);
    for (const Entries& e : vecs) {
        std::vector<int> idx;
        std::vector<double> val;
        for (const auto& pv : e) {
            idx.push_back(pv.first);
            val.push_back(pv.second);
        }
        m.AcolAppendVar(static_cast<int>(e.size()), idx.data(), val.data());
    }
    if (colorder)
        m.SetDim(sizenum, -1, true);
    else
        m.SetDim(-1, sizenum, true);
    m.ResizeCache();
}

// A context for one test; checks that the matrix storage was given back when the test ends.
class MatrixTest : public ::testing::Test {
protected:
    MatrixTest() : tools_(nullptr) {}
    void TearDown() override {
        const MemStats& st = tools_.GetMem()->GetMemAlloc().GetStats();
        EXPECT_EQ(0, st.GetCurAllocs(MemStatTotal)) << "storage leaked";
        EXPECT_EQ(0, st.GetCurBytes(MemStatTotal));
    }
    Tools tools_;
};

}  // namespace tvo

#endif  // TVO_TESTS_MATRIX_MATRIX_PEER_H

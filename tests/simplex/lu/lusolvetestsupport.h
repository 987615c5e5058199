// Helpers of the solve and update tests: a dense reference of the current basis, the hygiene
// checks of the pooled work vectors, the storage invariants of an updated factor, and random
// problems with simplex-like basis changes.
#ifndef TVO_TESTS_SIMPLEX_LU_LUSOLVETESTSUPPORT_H
#define TVO_TESTS_SIMPLEX_LU_LUSOLVETESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "simplex/lu/lutestsupport.h"
#include "vector/sparsevector.h"

namespace tvo {

typedef std::vector<std::pair<int, long double>> DenseEntries;

// The basis matrix of a head (column r = column of variable head[r]) as an LU with partial
// pivoting in long double, for reference solves.
class DenseBasis {
public:
    DenseBasis(const LuContext& ctx, const std::vector<int>& head) : m_(static_cast<int>(head.size())) {
        a_.assign(m_, std::vector<long double>(m_, 0.0L));
        for (int r = 0; r < m_; ++r)
            for (const auto& e : ctx.VarColumn(head[r])) a_[e.first][r] += e.second;
        piv_.resize(m_);
        for (int i = 0; i < m_; ++i) piv_[i] = i;
        for (int k = 0; k < m_; ++k) {
            int best = k;
            for (int i = k + 1; i < m_; ++i)
                if (std::fabs(a_[i][k]) > std::fabs(a_[best][k])) best = i;
            std::swap(a_[k], a_[best]);
            std::swap(piv_[k], piv_[best]);
            for (int i = k + 1; i < m_; ++i) {
                a_[i][k] /= a_[k][k];
                for (int j = k + 1; j < m_; ++j) a_[i][j] -= a_[i][k] * a_[k][j];
            }
        }
    }

    // x with B x = b.
    std::vector<long double> Ftran(const std::vector<long double>& b) const {
        std::vector<long double> x(m_);
        for (int i = 0; i < m_; ++i) x[i] = b[piv_[i]];
        for (int i = 0; i < m_; ++i)
            for (int k = 0; k < i; ++k) x[i] -= a_[i][k] * x[k];
        for (int i = m_ - 1; i >= 0; --i) {
            for (int k = i + 1; k < m_; ++k) x[i] -= a_[i][k] * x[k];
            x[i] /= a_[i][i];
        }
        return x;
    }

    // y with y B = c.
    std::vector<long double> Btran(const std::vector<long double>& c) const {
        std::vector<long double> z(c);
        for (int i = 0; i < m_; ++i) {
            for (int k = 0; k < i; ++k) z[i] -= a_[k][i] * z[k];
            z[i] /= a_[i][i];
        }
        for (int i = m_ - 1; i >= 0; --i)
            for (int k = i + 1; k < m_; ++k) z[i] -= a_[k][i] * z[k];
        std::vector<long double> y(m_);
        for (int i = 0; i < m_; ++i) y[piv_[i]] = z[i];
        return y;
    }

private:
    int m_;
    std::vector<std::vector<long double>> a_;
    std::vector<int> piv_;
};

// Largest deviation of a sparse result from a dense reference, relative to max(1, |reference|).
// Every index must appear at most once and lie in range.
template <class R, bool C>
double RelativeError(const SparseVector<R, C>& got, const std::vector<long double>& ref) {
    std::vector<long double> dense(ref.size(), 0.0L);
    std::vector<int> seen(ref.size(), 0);
    for (int p = 0; p < got.size_; ++p) {
        const int i = got.items_[p].idx;
        EXPECT_TRUE(i >= 0 && i < static_cast<int>(ref.size())) << i;
        if (i < 0 || i >= static_cast<int>(ref.size())) return 1e300;
        EXPECT_EQ(seen[i]++, 0) << "index " << i << " listed twice";
        dense[i] = got.items_[p].val;
    }
    long double scale = 1, err = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        scale = std::max(scale, std::fabs(ref[i]));
        err = std::max(err, std::fabs(dense[i] - ref[i]));
    }
    return static_cast<double>(err / scale);
}

// Bytes held by the context's pools. A work vector that is not given back makes the next user take
// a new slot, so the figure grows when a repeated solve leaks one. (Whether a pool has a vector out
// cannot be asked directly: a mark array keeps its marks vector for good.)
inline long long PoolBytes(Tools& tools) {
    return tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatStaticMemoryPools);
}

// Every zero-pool vector a solve can have used is all zero again and the step bitmap is clear. The pools hand
// slots out last in, first out, so the first few taken are the ones used last.
template <class R>
void ExpectWorkClean(Tools& tools, Lu<R>& lu) {
    MemManager* mem = tools.GetMem();
    const unsigned long len = mem->GetSize(0);
    auto check = [&](auto tag) {
        typedef decltype(tag) T;
        std::vector<T*> taken;
        for (int k = 0; k < 4; ++k) taken.push_back(mem->AllocVecZero<T>(0, __FILE__, __LINE__));
        for (T* v : taken) {
            bool clean = true;
            for (unsigned long i = 0; v != nullptr && i < len; ++i) clean = clean && v[i] == T(0);
            EXPECT_TRUE(clean) << "a zero-pool vector came back dirty";
        }
        for (T* v : taken) mem->FreeVecZero(v, 0, __FILE__, __LINE__);
    };
    check(int());
    check(double());
    check(static_cast<long double>(0));
    const int m = lu.GetDim();
    const long long words = std::max(2LL * m + 1, 9LL * ((m + 63) / 64));
    const int* bitmap = LuTestPeer<R>::StepBitmap(lu);
    bool clear = true;
    for (long long w = 0; w < words; ++w) clear = clear && bitmap[w] == 0;
    EXPECT_TRUE(clear) << "the step bitmap was left marked";
}

// The storage invariants of a factor after updates: both copies of U hold the same off-diagonal
// entries, U is triangular in the current step order, counts match, slots do not overlap, and
// every step bound lies at or below the first step that breaks its property.
template <class R>
void ExpectFactorInvariants(Lu<R>& lu) {
    typedef LuTestPeer<R> P;
    const int m = lu.GetDim();
    const Perm& rp = P::RowPerm(lu);
    U<R>& u = P::GetU(lu);
    long long rowEntries = 0;
    std::map<std::pair<int, int>, R> byRow;
    for (int k = 0; k < m; ++k) {
        ASSERT_EQ(rp.invperm_[rp.perm_[k]], k);
    }
    for (int i = 0; i < m; ++i) {
        EXPECT_LE(u.row_.size_[i], u.row_.room_[i]);
        for (long long q = u.row_.begin_[i]; q < u.row_.begin_[i] + u.row_.size_[i]; ++q) {
            const int j = u.row_.idx_[q];
            EXPECT_GT(rp.invperm_[j], rp.invperm_[i]) << "U row " << i << " reaches back to column " << j;
            EXPECT_TRUE(byRow.emplace(std::make_pair(i, j), u.row_.val_[q]).second) << "entry repeated";
            ++rowEntries;
        }
    }
    long long colEntries = 0;
    for (int j = 0; j < m; ++j) {
        EXPECT_LE(u.col_.size_[j], u.col_.room_[j]);
        for (long long q = u.col_.begin_[j]; q < u.col_.begin_[j] + u.col_.size_[j]; ++q) {
            auto it = byRow.find(std::make_pair(u.col_.idx_[q], j));
            EXPECT_TRUE(it != byRow.end()) << "column " << j << " holds an entry its row lacks";
            if (it != byRow.end()) {
                EXPECT_EQ(it->second, u.col_.val_[q]);
            }
            ++colEntries;
        }
    }
    EXPECT_EQ(colEntries, rowEntries);
    EXPECT_EQ(u.row_.nz_, m + rowEntries);
    EXPECT_EQ(u.col_.nz_, m + colEntries);
    for (UMatrix<R>* s : {&u.row_, &u.col_}) {
        long long end = 0;
        for (const int v : s->order_) {
            EXPECT_GE(s->begin_[v], end) << "slots overlap";
            end = s->begin_[v] + s->room_[v];
        }
        EXPECT_LE(end, s->used_);
        EXPECT_LE(s->used_, s->maxnz_);
    }
    for (int k = 0; k < P::RunEnd(lu, 0); ++k) EXPECT_EQ(u.col_.size_[rp.perm_[k]], 0) << k;
    for (int k = 0; k < P::RunEnd(lu, 1); ++k) {
        EXPECT_EQ(u.col_.size_[rp.perm_[k]], 0) << k;
        EXPECT_EQ(P::InvDiag(lu)[rp.perm_[k]], R(-1)) << k;
    }
    for (int k = 0; k < P::RunEnd(lu, 2); ++k) EXPECT_EQ(u.row_.size_[rp.perm_[k]], 0) << k;
    for (int k = 0; k < P::RunEnd(lu, 3); ++k) {
        EXPECT_EQ(u.row_.size_[rp.perm_[k]], 0) << k;
        EXPECT_EQ(P::InvDiag(lu)[rp.perm_[k]], R(-1)) << k;
    }
}

// A random problem of m rows and n structural columns of 1 to maxEntries entries each (the default
// is dense enough that random bases need the Markowitz kernel and so have L etas).
inline std::vector<TestColumn> MakeColumns(int m, int n, std::mt19937& gen, int maxEntries = 7) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> row(0, m - 1);
    std::uniform_int_distribution<int> count(1, std::min(maxEntries, m));
    std::vector<TestColumn> cols(n);
    for (TestColumn& c : cols) {
        const int k = count(gen);
        while (static_cast<int>(c.size()) < k) {
            const int r = row(gen);
            bool used = false;
            for (const auto& e : c) used = used || e.first == r;
            if (used) continue;
            double v = unit(gen);
            v += v < 0 ? -0.2 : 0.2;  // away from zero
            c.push_back({r, v});
        }
    }
    return cols;
}

// Factorizes a random start basis of the problem, repairing singular positions with slacks as the
// simplex does; returns the head in the factor's numbering.
template <class R>
std::vector<int> FactorizeRandomStart(Lu<R>& lu, int m, int n, double structuralShare, std::mt19937& gen) {
    std::vector<int> vars(m + n);
    for (int v = 0; v < m + n; ++v) vars[v] = v;
    std::shuffle(vars.begin() + m, vars.end(), gen);
    std::uniform_real_distribution<double> frac(0.0, 1.0);
    std::vector<int> basis(m);
    int next = m;
    for (int i = 0; i < m; ++i) basis[i] = frac(gen) < structuralShare && next < m + n ? vars[next++] : i;
    // A structural variable may have taken a slack's place; repeated variables are not allowed.
    std::vector<int> used(m + n, 0);
    for (int i = 0; i < m; ++i) used[basis[i]]++;
    for (int i = 0; i < m; ++i)
        if (used[basis[i]] > 1) {
            used[basis[i]]--;
            basis[i] = i;
            used[i]++;
        }
    for (int round = 0; round < 50; ++round) {
        std::vector<int> b = basis;
        const int res = lu.Factorize(b.data(), false);
        if (res == 0) return b;
        EXPECT_EQ(res, 1);
        for (int k = 0; k < lu.GetNumSing(); ++k) b[lu.GetSing()[k].val] = lu.GetSing()[k].idx;
        basis = b;
    }
    ADD_FAILURE() << "no nonsingular start basis";
    return basis;
}

// A compressed sparse vector of the context's row pools.
template <class R>
void FillVector(SparseVector<R, true>& v, const DenseEntries& e) {
    v.size_ = 0;
    for (const auto& x : e) v.AddIdx(x.first, static_cast<R>(x.second));
}

inline std::vector<long double> Densify(const DenseEntries& e, int m) {
    std::vector<long double> d(m, 0.0L);
    for (const auto& x : e) d[x.first] += x.second;
    return d;
}

// A random right-hand side: k distinct positions (all m when k >= m).
inline DenseEntries RandomRhs(int m, int k, std::mt19937& gen) {
    std::uniform_real_distribution<double> unit(-2.0, 2.0);
    std::vector<int> rows(m);
    for (int i = 0; i < m; ++i) rows[i] = i;
    std::shuffle(rows.begin(), rows.end(), gen);
    DenseEntries e;
    for (int p = 0; p < std::min(k, m); ++p) e.push_back({rows[p], unit(gen)});
    return e;
}

// One simplex-like basis change: a random nonbasic variable enters; the forward solve of its column
// saves the spike; the leaving position is a random one among those whose entry is at least 0.9
// of the largest (so the bases stay well conditioned). Returns the update's result, -1 when the column was
// too small to pivot on.
template <class R>
int SimplexStep(Lu<R>& lu, const LuContext& ctx, std::vector<int>& head, std::mt19937& gen) {
    const int m = lu.GetDim();
    const int total = m + static_cast<int>(ctx.cols.size());
    std::vector<int> inBasis(total, 0);
    for (int v : head) inBasis[v] = 1;
    std::uniform_int_distribution<int> pick(0, total - 1);
    int q = pick(gen);
    while (inBasis[q]) q = pick(gen);
    Tools* tools = const_cast<Tools*>(&ctx.tools);
    SparseVector<R, true> in(tools, m, 0), d(tools, m, 0), spike(tools, m, 0);
    for (const auto& e : ctx.VarColumn(q)) in.AddIdx(e.first, static_cast<R>(e.second));
    lu.FtranAuto(in, d, FtranUpCol, static_cast<R>(1e-12), &spike, true);
    R big = 0;
    for (int p = 0; p < d.size_; ++p) big = std::max(big, static_cast<R>(std::fabs(d.items_[p].val)));
    if (big < R(1e-3)) return -1;
    std::vector<int> candidates;
    for (int p = 0; p < d.size_; ++p)
        if (std::fabs(d.items_[p].val) >= R(0.9) * big) candidates.push_back(p);
    const IdxPair<R>& chosen = d.items_[candidates[std::uniform_int_distribution<int>(
        0, static_cast<int>(candidates.size()) - 1)(gen)]];
    const int res = lu.Update(chosen.idx, q, chosen.val, spike, static_cast<R>(1e-12));
    EXPECT_EQ(spike.size_, 0);
    if (res == 0 || res == 4) head[chosen.idx] = q;
    return res;
}

}  // namespace tvo

#endif  // TVO_TESTS_SIMPLEX_LU_LUSOLVETESTSUPPORT_H

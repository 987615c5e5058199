// Shared fixtures of the simplex core tests: a small linear program with everything a Simplex is
// built over (context with a captured log, parameter and information tables, row and column
// data with their views, the matrix in both orientations, factor, solution), a peer that reaches
// the protected state, and dense reference arithmetic.
#ifndef TVO_TESTS_SIMPLEX_SIMPLEXTESTSUPPORT_H
#define TVO_TESTS_SIMPLEX_SIMPLEXTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "env/env.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "simplex/simplex.h"
#include "solution/sol.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

// Reaches the protected state of a Simplex.
template <class R>
struct SimplexTestPeer {
    typedef Simplex<R> S;
    // Simplex has to befriend this struct, since it does not derive from it. The accessors hand
    // out references, so a test can set a flag, command or table pointer as well as read it.
    static bool& NoStartLog(S& s) { return s.nostartlog_; }
    static bool& NoEndLog(S& s) { return s.noendlog_; }
    static SimCmd& Cmd(S& s) { return s.simcmd_; }
    static RowColData*& TightCons(S& s) { return s.tightcons_; }
    static RowColData*& TightVars(S& s) { return s.tightvars_; }
    static long long& DualCheckRun(S& s) { return s.dualcheckrun_; }
    // Returns the pointer by value: a test can change the elements of the array but cannot make
    // the Simplex use another one.
    static double* VarsWork(S& s) { return s.varswork_; }
    static int Cons(const S& s) { return s.cons_; }
    static void RepairPair(S& s, int r, int p) { s.RepairSingularPair(r, p); }
};

inline int ExcCodeOf(const std::function<void()>& f) {
    return test::ExcCodeOf(f, -1);
}

// The handle must be the address of a std::wstring that outlives the callback. Text is appended
// whatever the stream, so output from several calls accumulates in one string in the order it
// arrives.
inline void SimCaptureText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// One item of a row or column table.
struct TestItem {
    TvoBoundKey key;
    double lo;
    double up;
    double cost;
    TvoVarType type;
};

inline TestItem Item(TvoBoundKey key, double lo, double up, double cost = 0,
                     TvoVarType type = TvoVarTypeCont) {
    return TestItem{key, lo, up, cost, type};
}

// A column of the constraint matrix: (row, value) pairs.
typedef std::vector<std::pair<int, double>> TestCol;

// A linear program and everything a Simplex of precision R is built over.
template <class R>
struct SimProblem {
    // The list a needs one entry per item of cols, even if that entry is empty, because n comes
    // from cols while the column starts come from a.
    SimProblem(const std::vector<TestItem>& rows, const std::vector<TestItem>& cols,
               const std::vector<TestCol>& a)
        : tools(&env), m(static_cast<int>(rows.size())), n(static_cast<int>(cols.size())), columns(a) {
        // Tools now holds the address of log, just as it was built from the address of env, so the
        // object must stay where it was constructed. RandomProblem therefore passes it around by
        // pointer.
        tools.SetCallbackW(SimCaptureText, &log);
        tools.SetPrefix(false);
        tools.GetMem()->SetSize(m, n, m + n);
        prmint.SetUpParams();
        prmdb.SetUpParams();
        infoint.SetUp();
        infodb.SetUp();
        consdata.reset(new RowColData(tools, MemStatRowColData));
        varsdata.reset(new RowColData(tools, MemStatRowColData));
        Fill(*consdata, rows);
        Fill(*varsdata, cols);
        fakecons.reset(new FakeRowColData(*consdata, 0));
        fakevars.reset(new FakeRowColData(*varsdata, 1));
        amatrix.reset(new Matrix(tools, MemStatMatrix));
        rowmatrix.reset(new Matrix(tools, MemStatMatrix));
        // The rows have to exist before the columns are appended, since the column entries refer
        // to them by index.
        if (m > 0) amatrix->ApiAppendEmptyCons(m);
        // Column j owns the entries from starts[j] up to starts[j + 1]. Columns {(0,1),(1,4)} and
        // {(0,5)} give starts 0, 2, 3 with idx 0, 1, 0 and val 1, 4, 5.
        std::vector<long long> starts(1, 0);
        std::vector<int> idx;
        std::vector<double> val;
        for (const TestCol& c : a) {
            for (const auto& e : c) {
                idx.push_back(e.first);
                val.push_back(e.second);
            }
            starts.push_back(static_cast<long long>(idx.size()));
        }
        // Columns without entries are allowed: a single empty one gives starts 0, 0 and null index
        // and value pointers.
        if (n > 0)
            amatrix->ApiAppendVars(n, starts.data(), idx.empty() ? nullptr : idx.data(),
                                   val.empty() ? nullptr : val.data());
        // Has to follow the appending of the columns, or the row-wise copy would lack their
        // entries.
        rowmatrix->ApiTransposeCopy(*amatrix, false);
        // The factor is only created here. Before values are computed, a test has to call SetDim,
        // ResetParams and Factorize, as RandomBasis does.
        lu.reset(new Lu<R>(&tools, amatrix.get()));
        sol.reset(new Sol<R>(&tools));
        sol->ExpandCons(m);
        sol->ExpandVars(n);
    }

    // Splits the items into the parallel arrays that Expand takes. Both bounds are passed on
    // whatever the key, and an empty list leaves the table as it was constructed.
    static void Fill(RowColData& t, const std::vector<TestItem>& items) {
        std::vector<TvoVarType> types;
        std::vector<TvoBoundKey> keys;
        std::vector<double> obj, lo, up;
        for (const TestItem& it : items) {
            types.push_back(it.type);
            keys.push_back(it.key);
            obj.push_back(it.cost);
            lo.push_back(it.lo);
            up.push_back(it.up);
        }
        if (!items.empty())
            t.Expand(static_cast<int>(items.size()), types.data(), keys.data(), obj.data(), lo.data(),
                     up.data(), nullptr);
    }

    // The Simplex works on raw pointers into this object, so it must be destroyed first. It shares
    // sol with the test: what the test writes there is what the Simplex starts from, and results
    // are read back from the same place.
    std::unique_ptr<Simplex<R>> Make(bool nostartlog = false, bool noendlog = false, double objconst = 0) {
        return std::unique_ptr<Simplex<R>>(
            new Simplex<R>(&tools, &tools, m, n, &prmint, &prmdb, fakecons.get(), fakevars.get(), objconst,
                           amatrix.get(), rowmatrix.get(), &history, lu.get(), sol.get(), &infoint, &infodb,
                           nullptr, nullptr, nullptr, nullptr, nostartlog, noendlog));
    }

    int& PrmInt(TvoParamInt p) { return prmint.GetElem(p).Get(ParamCur); }
    double& PrmDb(TvoParamDb p) { return prmdb.GetElem(p).Get(ParamCur); }

    // Column of basic index k: a slack is -e_k.
    TestCol BasisColumn(int k) const {
        // The system is A x - s = 0, hence the -1. Indices from m on are structural columns: with
        // m = 2, index 1 is the slack of row 1 and index 3 is columns[1].
        if (k < m) return TestCol{{k, -1.0}};
        return columns[k - m];
    }

    // B as a dense row-major matrix from the solution's basis head.
    std::vector<long double> DenseBasis() const {
        std::vector<long double> b(static_cast<size_t>(m) * m, 0.0L);
        const int* head = sol->GetBasisHead();
        // Position p of the head becomes column p of B, so the head order matters. With m = 2,
        // head 2, 1 and columns[0] = {(0,1),(1,4)}, the result is 1, 0, 4, -1.
        for (int p = 0; p < m; ++p)
            for (const auto& e : BasisColumn(head[p])) b[static_cast<size_t>(e.first) * m + p] += e.second;
        return b;
    }

    // Declaration order matters: tools is built from env, and the tables, matrices, factor and
    // solution are built from tools. Destruction runs in reverse, so the users go before what they
    // use and the views before their data.
    Env env;
    Tools tools;
    std::wstring log;
    int m;
    int n;
    std::vector<TestCol> columns;
    Param<int> prmint;
    Param<double> prmdb;
    Info<long long> infoint;
    Info<double> infodb;
    SimHistory history;
    std::unique_ptr<RowColData> consdata;
    std::unique_ptr<RowColData> varsdata;
    std::unique_ptr<FakeRowColData> fakecons;
    std::unique_ptr<FakeRowColData> fakevars;
    std::unique_ptr<Matrix> amatrix;
    std::unique_ptr<Matrix> rowmatrix;
    std::unique_ptr<Lu<R>> lu;
    std::unique_ptr<Sol<R>> sol;
};

// Solves M x = b (M row-major, n by n) by Gaussian elimination with partial pivoting.
inline std::vector<long double> DenseSolve(std::vector<long double> a, std::vector<long double> b) {
    const int n = static_cast<int>(b.size());
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
        for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[piv * n + k]);
        std::swap(b[c], b[piv]);
        // For the matrix 1, 0, 4, -1 and b = 2, 4 the rows are swapped, f is 0.25 and the second
        // row becomes 0, 0.25 with right side 1. Back substitution then gives x = 2, 4.
        for (int r = c + 1; r < n; ++r) {
            const long double f = a[r * n + c] / a[c * n + c];
            for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    // Runs from the last row up because b[k] for k > c must already hold the solution.
    for (int c = n - 1; c >= 0; --c) {
        long double s = b[c];
        for (int k = c + 1; k < n; ++k) s -= a[c * n + k] * b[k];
        b[c] = s / a[c * n + c];
    }
    return b;
}

inline std::vector<long double> Transposed(const std::vector<long double>& a, int n) {
    std::vector<long double> t(a.size());
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) t[k * n + i] = a[i * n + k];
    return t;
}

// Values of a sparse vector as a dense array of dimension dim.
template <class V, bool C>
std::vector<long double> Densify(const SparseVector<V, C>& v, int dim) {
    std::vector<long double> d(dim, 0.0L);
    // Only the first size_ items count. Repeated indices are summed, and every index must be below
    // dim.
    for (int t = 0; t < v.size_; ++t) d[v.items_[t].idx] += v.items_[t].val;
    return d;
}

// A random sparse program with m rows and n columns (about density of the entries non-zero, every
// column at least one entry), ranged bounds and random costs, seeded.
template <class R>
std::unique_ptr<SimProblem<R>> RandomProblem(int m, int n, double density, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<TestCol> cols(n);
    for (int j = 0; j < n; ++j) {
        // The floor gives 0 to 18, so values run from -8.5 to 9.5 in steps of 1. The added 0.5
        // keeps them off zero, so a stored entry is a true non-zero.
        for (int i = 0; i < m; ++i)
            if (u(gen) < density) cols[j].push_back({i, std::floor(u(gen) * 19.0) - 9.0 + 0.5});
        if (cols[j].empty()) cols[j].push_back({static_cast<int>(u(gen) * m), 1.0 + u(gen)});
    }
    std::vector<TestItem> rows, vars;
    for (int i = 0; i < m; ++i) rows.push_back(Item(TvoBndRa, -10 - i, 10 + i, std::floor(u(gen) * 7) - 3));
    // Columns get lower bounds -1 to -3 and upper bounds 2 to 5; column 5, for instance, gets -3
    // and 3. Both bounds being finite, RandomBasis can place a column at either one.
    for (int j = 0; j < n; ++j)
        vars.push_back(Item(TvoBndRa, -1 - j % 3, 2 + j % 4, std::floor(u(gen) * 9) - 4));
    return std::unique_ptr<SimProblem<R>>(new SimProblem<R>(rows, vars, cols));
}

inline long double DenseDet(std::vector<long double> a, int n) {
    long double det = 1;
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
        if (a[piv * n + c] == 0) return 0;
        // Each row swap changes the sign of the determinant, while the elimination steps below
        // leave it alone, so the product of the pivots with this sign is the result.
        if (piv != c) {
            for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[piv * n + k]);
            det = -det;
        }
        det *= a[c * n + c];
        for (int r = c + 1; r < n; ++r) {
            const long double f = a[r * n + c] / a[c * n + c];
            for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
        }
    }
    return det;
}

// Puts a random nonsingular basis into the solution (basic keys, head), the other items at a
// bound, and factorizes it.
template <class R>
void RandomBasis(SimProblem<R>& p, unsigned seed) {
    std::mt19937 gen(seed);
    const int m = p.m;
    const int n = p.n;
    std::vector<int> all(m + n);
    // Shuffling a list of distinct indices and taking its first m ensures that no item is basic
    // twice.
    for (int k = 0; k < m + n; ++k) all[k] = k;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::shuffle(all.begin(), all.end(), gen);
        int* head = p.sol->ModifyBasisHead();
        for (int q = 0; q < m; ++q) head[q] = all[q];
        if (std::fabs(DenseDet(p.DenseBasis(), m)) > 1e-6) break;
    }
    char* ks = p.sol->ModifyKs();
    char* kx = p.sol->ModifyKx();
    R* xs = p.sol->ModifyXs();
    R* xx = p.sol->ModifyXx();
    const double* clo = p.consdata->GetLos();
    const double* xlo = p.varsdata->GetLos();
    const double* xup = p.varsdata->GetUps();
    // Every item is first put at a bound, and the loop over the head then overwrites only the keys
    // of the basic ones. Their xs or xx entries keep the bound value.
    for (int i = 0; i < m; ++i) {
        ks[i] = TvoStaLo;
        xs[i] = clo[i];
    }
    for (int j = 0; j < n; ++j) {
        kx[j] = j % 2 ? TvoStaLo : TvoStaUp;
        xx[j] = j % 2 ? xlo[j] : xup[j];
    }
    const int* head = p.sol->GetBasisHead();
    for (int q = 0; q < m; ++q) {
        if (head[q] < m)
            ks[head[q]] = TvoStaBa;
        else
            kx[head[q] - m] = TvoStaBa;
    }
    p.lu->SetDim(m);
    p.lu->ResetParams();
    // A failed ASSERT leaves only this function, which must return void for it; the calling test
    // continues. Factorize receives the writable head, so callers should read the head order after
    // this call.
    ASSERT_EQ(p.lu->Factorize(p.sol->ModifyBasisHead(), false), 0);
}

}  // namespace tvo

#endif  // TVO_TESTS_SIMPLEX_SIMPLEXTESTSUPPORT_H

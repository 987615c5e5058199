// A small linear program with everything an LpTransform is built over, and dense views of its
// matrices for comparisons.
#ifndef TVO_TESTS_TRANSFORM_LPTESTPROBLEM_H
#define TVO_TESTS_TRANSFORM_LPTESTPROBLEM_H

#include <memory>
#include <string>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

// Holds a small linear program with the tables, matrices, solutions, parameters and statistics an
// LpTransform is built over. Build fills them from lists of bounds and costs and a dense matrix,
// and Make then hands pointers to them to a new transform. Both share these objects, so a test
// sees scaled data directly in the problem, which must outlive its transforms. DenseOf and
// Transposed turn either matrix copy into a form that can be compared entry by entry.
struct LpItem {
    TvoBoundKey key;
    double lo;
    double up;
    double obj;
};

// Indexed as [row][column]. An empty Dense has no column count.
typedef std::vector<std::vector<double>> Dense;

// Whether factors are applied right now; only observable inside the transform.
class LpTransformPeer {
public:
    static bool IsScaled(const LpTransform& t) { return t.isScaled_; }
};

// Dense copy of the matrix as its stored vectors say (cache applied first).
inline Dense DenseOf(Matrix& a) {
    a.ApiApplyCache();
    Dense d(static_cast<std::size_t>(a.GetCons()),
            std::vector<double>(static_cast<std::size_t>(a.GetVars()), 0.0));
    for (int v = 0; v < a.GetVecNum(); ++v)
        for (int t = 0; t < a.GetVecLen(v); ++t) {
            const int p = a.GetVecIdx(v)[t];
            const double x = a.GetVecVal(v)[t];
            // In a column-wise matrix the vector is the column and the stored index the row, so
            // vector 2 with index 0 lands in d[0][2]; row-wise it is d[2][0]. Adding makes
            // repeated positions sum up.
            if (a.IsColOrder())
                d[p][v] += x;
            else
                d[v][p] += x;
        }
    return d;
}

inline Dense Transposed(const Dense& a) {
    // Needed because a[0] is read next. A matrix without rows becomes an empty one.
    if (a.empty()) return Dense();
    Dense t(a[0].size(), std::vector<double>(a.size(), 0.0));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j) t[j][i] = a[i][j];
    return t;
}

class LpTestProblem {
public:
    LpTestProblem() {
        intParams.SetUpParams();
        dbParams.SetUpParams();
        intInfo.SetUp();
        dbInfo.SetUp();
    }

    // rows x cols with the given dense matrix (may be empty for a matrix without entries).
    void Build(const std::vector<LpItem>& rowItems, const std::vector<LpItem>& colItems, const Dense& a) {
        // Meant to run once on a fresh object and before Make, since columns are appended and Make
        // passes on m and n.
        m = static_cast<int>(rowItems.size());
        n = static_cast<int>(colItems.size());
        Fill(cons, rowItems);
        Fill(vars, colItems);
        // The rows must exist before columns that refer to them by index are appended.
        cols.ApiAppendEmptyCons(m);
        for (int j = 0; j < n; ++j) {
            std::vector<int> idx;
            std::vector<double> val;
            // The test for an empty matrix lets a problem have rows without giving any entries.
            // Each column is still appended, with length 0.
            for (int i = 0; i < m && !a.empty(); ++i)
                if (a[i][j] != 0.0) {
                    idx.push_back(i);
                    val.push_back(a[i][j]);
                }
            cols.ApiAppendVar(static_cast<int>(idx.size()), idx.data(), val.data());
        }
        // Made from the finished column-wise matrix, so both copies start with the same entries.
        rows.ApiTransposeCopy(cols, true);
        sol.ExpandCons(m);
        sol.ExpandVars(n);
        solQuad.ExpandCons(m);
        solQuad.ExpandVars(n);
        tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                                static_cast<unsigned long>(m + n));
    }

    std::unique_ptr<LpTransform> Make() {
        return std::unique_ptr<LpTransform>(new LpTransform(&tools, m, n, &intParams, &dbParams, &cons, &vars,
                                                            objConst, &cols, &rows, nullptr, nullptr, nullptr,
                                                            &sol, &solQuad, &intInfo, &dbInfo));
    }

    // A solution of the problem's sizes with the given column values, rows at their activities.
    Sol<double> Point(const std::vector<double>& x) {
        // Needs at least n values in x. For a row {1, 2} and x = {3, 4} the activity is 1 * 3 + 2
        // * 4 = 11.
        Sol<double> s(&tools);
        s.ExpandCons(m);
        s.ExpandVars(n);
        const Dense a = DenseOf(cols);
        for (int j = 0; j < n; ++j) {
            s.ModifyXx()[j] = x[static_cast<std::size_t>(j)];
            s.ModifyKx()[j] = TvoStaSb;
        }
        for (int i = 0; i < m; ++i) {
            double act = 0.0;
            for (int j = 0; j < n; ++j)
                act += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                       x[static_cast<std::size_t>(j)];
            s.ModifyXs()[i] = act;
            s.ModifyKs()[i] = TvoStaBa;
        }
        s.SetDefined();
        return s;
    }

    // Returns a reference, so a test can assign a new tolerance directly.
    double& TolPrim() { return dbParams.GetElem(TvoPrmDbSimTolPrim).Get(1); }
    double& TolDual() { return dbParams.GetElem(TvoPrmDbSimTolDual).Get(1); }

    // Must stay the first member: the tables and solutions below are constructed with it and, as
    // members are destroyed in reverse order, go before it.
    Tools tools{nullptr};
    Param<int> intParams;
    Param<double> dbParams;
    Info<long long> intInfo;
    Info<double> dbInfo;
    RowColData cons{tools, MemStatRowColData};
    RowColData vars{tools, MemStatRowColData};
    Matrix cols{tools, MemStatMatrix};
    Matrix rows{tools, MemStatMatrix};
    Sol<double> sol{&tools};
    Sol<long double> solQuad{&tools};
    double objConst = 0.0;
    int m = 0;
    int n = 0;

private:
    static void Fill(RowColData& data, const std::vector<LpItem>& items) {
        std::vector<TvoBoundKey> keys;
        std::vector<double> lo, up, obj;
        for (const LpItem& it : items) {
            keys.push_back(it.key);
            lo.push_back(it.lo);
            up.push_back(it.up);
            obj.push_back(it.obj);
        }
        // Expand takes parallel arrays, hence the split above. These vectors end with this
        // function.
        data.Expand(static_cast<int>(items.size()), nullptr, keys.data(), obj.data(), lo.data(), up.data(),
                    nullptr);
    }
};

}  // namespace tvo

#endif  // TVO_TESTS_TRANSFORM_LPTESTPROBLEM_H

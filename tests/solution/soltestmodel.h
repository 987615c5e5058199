// A small model for the solution tests: constraint and variable tables, the column-wise constraint
// matrix, and a solution sized to them; plus log capture.
#ifndef TVO_TESTS_SOLUTION_SOLTESTMODEL_H
#define TVO_TESTS_SOLUTION_SOLTESTMODEL_H

#include <functional>
#include <string>
#include <vector>

#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/info.h"
#include "tools/tools.h"

namespace tvo {

// One constraint or variable of a test table.
struct SolTestItem {
    TvoBoundKey bnd;
    double lo;
    double up;
    double cost;
    TvoVarType type;
};

inline SolTestItem Item(TvoBoundKey bnd, double lo, double up, double cost = 0,
                        TvoVarType type = TvoVarTypeCont) {
    return SolTestItem{bnd, lo, up, cost, type};
}

class SolTestModel {
public:
    explicit SolTestModel(Tools& tools)
        : cons(tools, MemStatRowColData), vars(tools, MemStatRowColData), a(tools, MemStatMatrix) {}

    // The tables, and the matrix from its dense rows (dense[i][j] is the entry of constraint i
    // and variable j; every row as long as vars).
    void Build(const std::vector<SolTestItem>& rows, const std::vector<SolTestItem>& cols,
               const std::vector<std::vector<double>>& dense) {
        Append(cons, rows);
        Append(vars, cols);
        m = static_cast<int>(rows.size());
        n = static_cast<int>(cols.size());
        a.ApiAppendEmptyCons(m);
        for (int j = 0; j < n; ++j) {
            std::vector<int> idx;
            std::vector<double> val;
            for (int i = 0; i < m; ++i) {
                if (dense[i][j] != 0) {
                    idx.push_back(i);
                    val.push_back(dense[i][j]);
                }
            }
            a.ApiAppendVar(static_cast<int>(idx.size()), idx.data(), val.data());
        }
    }

    RowColData cons;
    RowColData vars;
    Matrix a;
    int m = 0;
    int n = 0;

private:
    static void Append(RowColData& t, const std::vector<SolTestItem>& items) {
        std::vector<TvoVarType> types;
        std::vector<TvoBoundKey> keys;
        std::vector<double> cost, lo, up;
        for (const SolTestItem& it : items) {
            types.push_back(it.type);
            keys.push_back(it.bnd);
            cost.push_back(it.cost);
            lo.push_back(it.lo);
            up.push_back(it.up);
        }
        t.Expand(static_cast<int>(items.size()), types.data(), keys.data(), cost.data(), lo.data(), up.data(),
                 nullptr);
    }
};

// Keys and values of a sized solution, written through the writable accessors.
template <class R>
void SetCons(Sol<R>& s, int i, TvoStatusKey key, R xs, R y = 0, R dual = 0) {
    s.ModifyKs()[i] = static_cast<char>(key);
    s.ModifyXs()[i] = xs;
    s.ModifyY()[i] = y;
    s.ModifyDualCons()[i] = dual;
}

template <class R>
void SetVar(Sol<R>& s, int j, TvoStatusKey key, R xx, R rc = 0) {
    s.ModifyKx()[j] = static_cast<char>(key);
    s.ModifyXx()[j] = xx;
    s.ModifyRc()[j] = rc;
}

// Collects everything a log delivers to its wide callback.
inline void SolTestCapture(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// Information tables sized to their enumerations, every item unset.
struct SolTestInfo {
    SolTestInfo() {
        ints.SetUp();
        dbs.SetUp();
    }
    Info<long long> ints;
    Info<double> dbs;
};

}  // namespace tvo

#endif  // TVO_TESTS_SOLUTION_SOLTESTMODEL_H

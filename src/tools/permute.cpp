#include "tools/permute.h"

#include "matrix/matrix.h"
#include "memmanager/memstat.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

typedef std::vector<int, MemStl<int>> Order;

#ifndef NDEBUG
// The callers' promise: sizes agree and each order is a permutation of the old indices.
void CheckOrder(const Order& order, int count) {
    TVO_ASSERT(static_cast<int>(order.size()) >= count);
    std::vector<char> seen(static_cast<std::size_t>(count), 0);
    for (int k = 0; k < count; ++k) {
        const int o = order[k];
        TVO_ASSERT(o >= 0 && o < count && !seen[o]);
        seen[o] = 1;
    }
}
#endif

// Item i of `to` becomes item order[i] of `from`, for every field and the compact record.
void CopyItems(const RowColData& from, RowColData& to, const Order& order, int count) {
    TVO_TRY {
        if (count == 0) return;
        const char* types = from.GetTypes();
        const char* keys = from.GetKeys();
        const double* obj = from.GetObj();
        const double* los = from.GetLos();
        const double* ups = from.GetUps();
        const double* weights = from.GetBranchWeights();
        const RowColElem* elems = from.GetElems();
        char* newTypes = to.GetTypesRW();
        char* newKeys = to.GetKeysRW();
        double* newObj = to.GetObjRW();
        double* newLos = to.GetLosRW();
        double* newUps = to.GetUpsRW();
        double* newWeights = to.GetBranchWeightsRW();
        RowColElem* newElems = to.GetElemsRW();
        for (int i = 0; i < count; ++i) {
            const int o = order[i];
            newTypes[i] = types[o];
            newKeys[i] = keys[o];
            newObj[i] = obj[o];
            newLos[i] = los[o];
            newUps[i] = ups[o];
            newWeights[i] = weights[o];
            newElems[i] = elems[o];
        }
    }
    TVO_CATCH
}

// An order as a list for the matrix copies: an empty order stands for the identity.
const int* ListOf(const Order& order) {
    return order.empty() ? nullptr : order.data();
}

// Cuts both matrices down to the leading mk constraints and nk variables in the new order.
void PermuteMatrices(const Order& rowOrder, const Order& colOrder, int mk, int nk, Matrix& matrix,
                     Matrix& transposed) {
    TVO_TRY {
        // The copies take stored entries only: pending changes must be in them, or the exchange
        // would apply them to the old contents that are thrown away.
        matrix.ApiApplyCache();
        transposed.ApiApplyCache();
        // Both copies before either exchange, so running out of memory leaves both matrices as
        // they were.
        Matrix rowCopy(matrix, mk, ListOf(rowOrder), nk, ListOf(colOrder), 0.0, 0);
        // The transposed copy has the variables as its rows.
        Matrix colCopy(transposed, nk, ListOf(colOrder), mk, ListOf(rowOrder), 0.0, 0);
        rowCopy.ResizeCache();
        colCopy.ResizeCache();
        matrix.ApiSwap(rowCopy);
        transposed.ApiSwap(colCopy);
    }
    TVO_CATCH
}

}  // namespace

void PermuteProblem(Tools& tools, const Order& rowOrder, const Order& colOrder, int m, int n, int mk, int nk,
                    RowColData& rows, RowColData& cols, Matrix& matrix, Matrix& transposed,
                    Sol<double>& solution, bool keepMatrices) {
    TVO_TRY {
#ifndef NDEBUG
        TVO_ASSERT(m >= 0 && n >= 0 && mk >= 0 && mk <= m && nk >= 0 && nk <= n);
        TVO_ASSERT(rows.n_ == m && cols.n_ == n);
        TVO_ASSERT(solution.GetNumCons() == m && solution.GetNumVars() == n);
        CheckOrder(rowOrder, m);
        CheckOrder(colOrder, n);
#endif
        TvoSolStatus status;
        solution.GetSolStatus(&status);

        RowColData newRows(tools, MemStatRowColData);
        RowColData newCols(tools, MemStatRowColData);
        newRows.Expand(m);
        newCols.Expand(n);
        Sol<double> newSol(&tools);
        newSol.ExpandCons(m);  // every basis position starts with its own slack
        newSol.ExpandVars(n);
        newSol.SetDefined();

        CopyItems(rows, newRows, rowOrder, m);
        CopyItems(cols, newCols, colOrder, n);

        int* head = newSol.ModifyBasisHead();
        int filled = 0;
        if (m > 0) {
            const char* ks = solution.GetKs();
            const double* dualCons = solution.GetDualCons();
            const double* y = solution.GetY();
            const double* xs = solution.GetXs();
            char* newKs = newSol.ModifyKs();
            double* newDualCons = newSol.ModifyDualCons();
            double* newY = newSol.ModifyY();
            double* newXs = newSol.ModifyXs();
            for (int i = 0; i < m; ++i) {
                const int o = rowOrder[i];
                newKs[i] = ks[o];
                newDualCons[i] = dualCons[o];
                newY[i] = y[o];
                newXs[i] = xs[o];
                if (i < mk && newKs[i] == TvoStaBa && filled < m) head[filled++] = i;
            }
        }
        if (n > 0) {
            const char* kx = solution.GetKx();
            const double* rc = solution.GetRc();
            const double* xx = solution.GetXx();
            char* newKx = newSol.ModifyKx();
            double* newRc = newSol.ModifyRc();
            double* newXx = newSol.ModifyXx();
            for (int j = 0; j < n; ++j) {
                const int o = colOrder[j];
                newKx[j] = kx[o];
                newRc[j] = rc[o];
                newXx[j] = xx[o];
                // Variables are numbered after the mk kept constraints.
                if (j < nk && newKx[j] == TvoStaBa && filled < m) head[filled++] = mk + j;
            }
        }

        if (!keepMatrices) PermuteMatrices(rowOrder, colOrder, mk, nk, matrix, transposed);

        rows.Swap(newRows);
        cols.Swap(newCols);
        solution.Swap(newSol);
        solution.SetSolStatus(status);
    }
    TVO_CATCH
}

}  // namespace tvo

// ScaleDataCopy: counted copies of costs, bounds, item records and matrix values, written back
// bit for bit.
#include "transform/lpscalecopy.h"

#include <cstring>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "rowcol/rowcolelem.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// A count of zero or less gives null without calling the allocator, so an empty table holds null
// arrays. The blocks are booked under MemStatPresolve, the same tag FreeTable and FreeMatrix give
// them back under.
template <class T>
T* AllocOf(MemAlloc& alloc, long long n) {
    TVO_TRY {
        if (n <= 0) return nullptr;
        return alloc.AllocCWay<T>(static_cast<unsigned long>(n), __FILE__, __LINE__, MemStatPresolve);
    }
    TVO_CATCH
}

// The guard matters for empty tables: their arrays may be null, and memcpy must not get null
// pointers even for zero bytes. T has to be a type that may be copied byte by byte, since no
// assignment operator runs.
template <class T>
void CopyInto(T* dst, const T* src, long long n) {
    if (n > 0) std::memcpy(static_cast<void*>(dst), src, sizeof(T) * static_cast<std::size_t>(n));
}

}  // namespace

ScaleDataCopy::ScaleDataCopy(Tools& tools) : tools_(tools) {}

// The arrays are returned through tools_, so the Tools object and its memory manager must outlive
// this copy.
ScaleDataCopy::~ScaleDataCopy() {
    Free();
}

// The source pointers decide this, not the arrays: after Release the arrays may still be
// allocated, yet nothing counts as held.
bool ScaleDataCopy::IsHeld() const {
    return cons_.data != nullptr || vars_.data != nullptr || cols_.matrix != nullptr ||
           rows_.matrix != nullptr;
}

void ScaleDataCopy::SaveTables(RowColData& cons, RowColData& vars) {
    TVO_TRY {
        if (cons_.data == nullptr) SaveTable(cons, cons_);
        if (vars_.data == nullptr) SaveTable(vars, vars_);
    }
    TVO_CATCH
}

void ScaleDataCopy::SaveMatrices(Matrix* cols, Matrix* rows) {
    TVO_TRY {
        if (cols != nullptr && cols_.matrix == nullptr) SaveMatrix(*cols, cols_);
        if (rows != nullptr && rows_.matrix == nullptr) SaveMatrix(*rows, rows_);
    }
    TVO_CATCH
}

// The copy counts as held only once all its arrays are taken, so a failed allocation leaves
// nothing half-held behind. Arrays kept from an earlier hold are refilled when they have room.
void ScaleDataCopy::SaveTable(RowColData& data, TableCopy& copy) {
    TVO_TRY {
        const int num = data.n_;
        if (num > copy.cap) {
            MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
            // The four arrays are gathered in a local first, so a throw halfway leaves copy with
            // its old arrays and capacity.
            TableCopy grown;
            try {
                grown.obj = AllocOf<double>(alloc, num);
                grown.los = AllocOf<double>(alloc, num);
                grown.ups = AllocOf<double>(alloc, num);
                grown.elems = AllocOf<RowColElem>(alloc, num);
            } catch (...) {
                // Arrays not reached before the throw are still null in grown. TableCopy has no
                // destructor, so without this call the ones already taken would leak.
                FreeTable(grown);
                throw;
            }
            grown.cap = num;
            // The old arrays go only after all four new ones exist. The assignment below then
            // hands over plain pointers, making copy their sole owner.
            FreeTable(copy);
            copy = grown;
        }
        CopyInto(copy.obj, data.GetObj(), num);
        CopyInto(copy.los, data.GetLos(), num);
        CopyInto(copy.ups, data.GetUps(), num);
        CopyInto(copy.elems, data.GetElems(), num);
        copy.num = num;
        copy.data = &data;
    }
    TVO_CATCH
}

void ScaleDataCopy::SaveMatrix(Matrix& matrix, MatrixCopy& copy) {
    TVO_TRY {
        const int vecNum = matrix.GetVecNum();
        long long nz = 0;
        for (int v = 0; v < vecNum; ++v) nz += matrix.GetVecLen(v);
        if (nz > copy.cap) {
            // Allocated before the old block is freed: if this throws, val and cap still describe
            // a valid buffer.
            double* grown = AllocOf<double>(tools_.GetMem()->GetMemAlloc(), nz);
            FreeMatrix(copy);
            copy.val = grown;
            copy.cap = nz;
        }
        long long at = 0;
        for (int v = 0; v < vecNum; ++v) {
            const int len = matrix.GetVecLen(v);
            if (len == 0) continue;
            // Values are packed end to end in vector order. With lengths 2, 0 and 3, the vectors
            // start at offsets 0, 2 and 2, and nz is 5.
            std::memcpy(copy.val + at, matrix.GetVecVal(v), sizeof(double) * static_cast<std::size_t>(len));
            at += len;
        }
        copy.vecNum = vecNum;
        copy.nz = nz;
        copy.matrix = &matrix;
    }
    TVO_CATCH
}

void ScaleDataCopy::Restore() {
    TVO_TRY {
        // Everything is attempted before a layout fault is reported.
        bool layoutKept = RestoreTable(cons_);
        layoutKept = RestoreTable(vars_) && layoutKept;
        for (const MatrixCopy* copy : {&cols_, &rows_}) {
            if (copy->matrix == nullptr) continue;
            const Matrix& a = *copy->matrix;
            // Entries are summed only when the vector counts agree, because the loop runs to the
            // saved count and could otherwise ask for vectors the matrix does not have.
            long long nz = 0;
            if (a.GetVecNum() == copy->vecNum)
                for (int v = 0; v < copy->vecNum; ++v) nz += a.GetVecLen(v);
            if (a.GetVecNum() != copy->vecNum || nz != copy->nz) {
                layoutKept = false;
                continue;
            }
            RestoreMatrix(*copy);
        }
        if (!layoutKept) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// Through the writable accessors, so the table's derived data turns stale as after the scaling.
bool ScaleDataCopy::RestoreTable(const TableCopy& copy) {
    // A table that is not held counts as success, so Restore works when only some parts were
    // saved.
    if (copy.data == nullptr) return true;
    RowColData& data = *copy.data;
    if (data.n_ != copy.num) return false;
    if (copy.num == 0) return true;
    const std::size_t n = static_cast<std::size_t>(copy.num);
    std::memcpy(data.GetObjRW(), copy.obj, sizeof(double) * n);
    std::memcpy(data.GetLosRW(), copy.los, sizeof(double) * n);
    std::memcpy(data.GetUpsRW(), copy.ups, sizeof(double) * n);
    std::memcpy(static_cast<void*>(data.GetElemsRW()), copy.elems, sizeof(RowColElem) * n);
    return true;
}

// Each stored vector gets the saved values back in place; stored zeros were kept, so no entry
// moved, appeared or disappeared and the positions are still the saved ones.
void ScaleDataCopy::RestoreMatrix(const MatrixCopy& copy) {
    TVO_TRY {
        Matrix& a = *copy.matrix;
        long long at = 0;
        for (int v = 0; v < copy.vecNum; ++v) {
            const int len = a.GetVecLen(v);
            if (len == 0) continue;
            // The offset advances exactly as in SaveMatrix, so both loops must visit the vectors
            // in the same order.
            std::memcpy(a.ModifyVecVal(v), copy.val + at, sizeof(double) * static_cast<std::size_t>(len));
            at += len;
        }
    }
    TVO_CATCH
}

// Resetting to a default TableCopy clears the pointers and sets cap to 0, so a later save
// allocates again and a repeated Free does not release the same block twice.
void ScaleDataCopy::FreeTable(TableCopy& copy) {
    MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
    alloc.DeAllocCWay(copy.obj, __FILE__, __LINE__, MemStatPresolve);
    alloc.DeAllocCWay(copy.los, __FILE__, __LINE__, MemStatPresolve);
    alloc.DeAllocCWay(copy.ups, __FILE__, __LINE__, MemStatPresolve);
    alloc.DeAllocCWay(copy.elems, __FILE__, __LINE__, MemStatPresolve);
    copy = TableCopy();
}

void ScaleDataCopy::FreeMatrix(MatrixCopy& copy) {
    tools_.GetMem()->GetMemAlloc().DeAllocCWay(copy.val, __FILE__, __LINE__, MemStatPresolve);
    copy = MatrixCopy();
}

// Only the source pointers are cleared, which makes the next save copy afresh. With cap 100, a
// table of 80 items refills the arrays and one of 120 replaces them.
void ScaleDataCopy::Release() {
    cons_.data = nullptr;
    vars_.data = nullptr;
    cols_.matrix = nullptr;
    rows_.matrix = nullptr;
}

void ScaleDataCopy::Free() {
    FreeTable(cons_);
    FreeTable(vars_);
    FreeMatrix(cols_);
    FreeMatrix(rows_);
}

}  // namespace tvo

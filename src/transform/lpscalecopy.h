// Exact copies of the problem data a scaling changes. Dividing by the factors again does not give
// the caller's values back bit for bit (the factors are plain quotients), so the undo writes these
// copies back instead. Only the values are kept: the matrices' stored positions are not changed by
// scaling and are reused as they stand.
#ifndef TVO_TRANSFORM_LPSCALECOPY_H
#define TVO_TRANSFORM_LPSCALECOPY_H

namespace tvo {

class Tools;
class RowColData;
class Matrix;
struct RowColElem;

class ScaleDataCopy {
public:
    explicit ScaleDataCopy(Tools& tools);
    ScaleDataCopy(const ScaleDataCopy&) = delete;
    ScaleDataCopy& operator=(const ScaleDataCopy&) = delete;
    ~ScaleDataCopy();

    // Copies costs, bounds and per-item records of both tables, and the stored entry values of
    // the given matrices (null: not copied). A part already held is kept as it is, so the copies
    // always show the data as it was before the first scaling.
    void SaveTables(RowColData& cons, RowColData& vars);
    void SaveMatrices(Matrix* cols, Matrix* rows);
    // Writes every held copy back into the object it was taken from. Code 33 when a table or
    // matrix no longer has the size or layout it was copied with (that one is not written).
    void Restore();
    bool IsHeld() const;
    // Ends the hold but keeps the arrays for the next save, which refills them while they are
    // large enough: for a copy kept across the transforms of repeated solves.
    void Release();
    // Gives every copy back to the memory manager.
    void Free();

private:
    // data (matrix) is set while the copy is held; the arrays may outlive the hold (Release),
    // with room for cap entries.
    struct TableCopy {
        RowColData* data = nullptr;
        int num = 0;
        int cap = 0;
        double* obj = nullptr;
        double* los = nullptr;
        double* ups = nullptr;
        RowColElem* elems = nullptr;
    };
    struct MatrixCopy {
        Matrix* matrix = nullptr;
        int vecNum = 0;
        long long nz = 0;
        long long cap = 0;
        double* val = nullptr;
    };

    void SaveTable(RowColData& data, TableCopy& copy);
    void SaveMatrix(Matrix& matrix, MatrixCopy& copy);
    static bool RestoreTable(const TableCopy& copy);
    void RestoreMatrix(const MatrixCopy& copy);
    void FreeTable(TableCopy& copy);
    void FreeMatrix(MatrixCopy& copy);

    Tools& tools_;
    TableCopy cons_;
    TableCopy vars_;
    MatrixCopy cols_;
    MatrixCopy rows_;
};

}  // namespace tvo

#endif  // TVO_TRANSFORM_LPSCALECOPY_H

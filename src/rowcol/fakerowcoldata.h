// A view over a row or column table through which the simplex reads keys, costs and bounds, and
// through which it installs temporary ones without touching the table. Temporary arrays come from
// the memory manager's pools of the view's dimension kind.
#ifndef TVO_ROWCOL_FAKEROWCOLDATA_H
#define TVO_ROWCOL_FAKEROWCOLDATA_H

#include "rowcol/rowcoldata.h"
#include "rowcol/rowcolelem.h"
#include "tarvo.h"

namespace tvo {

class Tools;

class FakeRowColData {
public:
    // kind: 0 rows, 1 columns.
    FakeRowColData(RowColData& table, int kind);
    ~FakeRowColData();
    FakeRowColData(const FakeRowColData&) = delete;
    FakeRowColData& operator=(const FakeRowColData&) = delete;

    // Reads through another table from now on; installed parts stay as they are.
    void SetRowColData(RowColData* table) { table_ = table; }
    RowColData* GetRowColData() const { return table_; }

    bool IsFakeKeys() const { return fakeKeys_; }
    bool IsFakeObj() const { return fakeObj_; }
    bool IsFakeLos() const { return fakeLos_; }
    bool IsFakeUps() const { return fakeUps_; }

    const char* GetTypes() const { return table_->GetTypes(); }
    const double* GetBranchWeights() const { return table_->GetBranchWeights(); }
    const char* GetKeys() const { return fakeKeys_ ? keys_ : table_->GetKeys(); }
    const double* GetObj() const { return fakeObj_ ? obj_ : table_->GetObj(); }
    const double* GetLos() const { return fakeLos_ ? los_ : table_->GetLos(); }
    const double* GetUps() const { return fakeUps_ ? ups_ : table_->GetUps(); }
    const RowColElem* GetElems() const { return elems_ != nullptr ? elems_ : table_->GetElems(); }

    // Install a part; a null source installs the table's current values.
    void SetFakeKeys(const char* keys);
    void SetFakeObj(const double* obj);
    void SetFakeLos(const double* los);
    void SetFakeUps(const double* ups);
    // Coefficient i of the installed objective, in the array and in record i.
    void SetFakeObjI(int i, double c);

    void RevertFakesKeys();
    void RevertFakesObj();
    void RevertFakesLo();
    void RevertFakesUp();
    void RevertFakes();

    void DisplayI(TvoStream s, int i) const;

private:
    bool AnyInstalled() const { return fakeKeys_ || fakeObj_ || fakeLos_ || fakeUps_; }
    void CheckFits() const;
    void TakeElems();
    void ReleaseElemsOrRefresh();

    Tools* tools_;
    bool fakeKeys_;
    bool fakeObj_;
    bool fakeLos_;
    bool fakeUps_;
    int kind_;
    RowColData* table_;
    char* keys_;
    double* obj_;
    double* los_;
    double* ups_;
    RowColElem* elems_;
};

}  // namespace tvo

#endif

// Helpers of the attribute tests: the building fixture (run without and with debug mode) with
// access to the derived-data flags of the row/column tables, the matrix state and a solved-looking
// solution.
#ifndef TVO_TESTS_MODEL_ATTR_TESTUTIL_H
#define TVO_TESTS_MODEL_ATTR_TESTUTIL_H

#include <limits>
#include <vector>

#include "model/build_testutil.h"
#include "rowcol/rowcol_testutil.h"

namespace tvo {

const double kAttrInf = std::numeric_limits<double>::infinity();
const double kAttrNaN = std::numeric_limits<double>::quiet_NaN();

class AttrTest : public BuildTest {
  protected:
    RowColData& Cons() { return ModelPeer::ConsData(M()); }
    RowColData& Vars() { return ModelPeer::VarsData(M()); }
    Matrix& A() { return ModelPeer::A(M()); }
    Sol<double>& Solution() { return ModelPeer::GetSol(M()); }

    // Brings the derived data of both tables up to date.
    void Refresh() {
        for (RowColData* d : {&Cons(), &Vars()}) {
            d->SetUpKeyList();
            d->SetUpStats();
        }
    }
    static bool KeyListsValid(const RowColData& d) { return RowColDataPeer::KeyListsValid(d); }
    static bool StatsValid(const RowColData& d) { return RowColDataPeer::StatsValid(d); }

    bool RowWise() { return !A().IsColOrder(); }
    long long Pending() { return A().GetCacheNz(); }

    // The solution as an optimization would leave it: values, status and one information item.
    void FakeSolve() {
        Sol<double>& s = Solution();
        double* xx = s.ModifyXx();
        for (int j = 0; j < s.GetNumVars(); ++j) xx[j] = j + 0.5;
        double* xs = s.ModifyXs();
        for (int i = 0; i < s.GetNumCons(); ++i) xs[i] = -i - 0.25;
        s.SetDefined();
        s.SetSolStatus(TvoSolStatOpt);
        ModelPeer::InfoInt(M()).Item(TvoInfoIntSimIter).Value() = 12;
    }
    // True while the solution and the information item are as FakeSolve left them.
    bool StillSolved() {
        Sol<double>& s = Solution();
        if (!s.IsDefined() || s.GetSolStatus() != TvoSolStatOpt) return false;
        for (int j = 0; j < s.GetNumVars(); ++j) {
            if (s.GetXx()[j] != j + 0.5) return false;
        }
        for (int i = 0; i < s.GetNumCons(); ++i) {
            if (s.GetXs()[i] != -i - 0.25) return false;
        }
        return ModelPeer::InfoInt(M()).Item(TvoInfoIntSimIter).Value() == 12;
    }
};

}  // namespace tvo

#endif  // TVO_TESTS_MODEL_ATTR_TESTUTIL_H

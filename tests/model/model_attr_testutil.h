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

// The four getters of one attribute.
template <class T>
struct GetForms {
    const char* name;
    int (*all)(TvoModel, T*);
    int (*one)(TvoModel, int, T*);
    int (*idx)(TvoModel, int, const int*, T*);
    int (*range)(TvoModel, int, int, T*);
};

// Every form hands back exactly the stored values of the items it addresses, from its array's
// first entry on, and writes no entry beyond them; the range form reads [from, to).
template <class T>
void ExpectFormsRead(TvoModel model, const GetForms<T>& f, const std::vector<T>& stored, int from, int to) {
    SCOPED_TRACE(f.name);
    const int count = static_cast<int>(stored.size());
    const T mark = static_cast<T>(-77);
    std::vector<T> out(count + 1, mark);
    ASSERT_EQ(f.all(model, out.data()), TvoRetOk);
    EXPECT_EQ(std::vector<T>(out.begin(), out.begin() + count), stored);
    EXPECT_EQ(out[count], mark);
    for (int k = 0; k < count; ++k) {
        T v = mark;
        ASSERT_EQ(f.one(model, k, &v), TvoRetOk);
        EXPECT_EQ(v, stored[k]);
    }
    const int list[] = {count - 1, 0, count - 1};
    std::vector<T> listed(4, mark);
    ASSERT_EQ(f.idx(model, 3, list, listed.data()), TvoRetOk);
    EXPECT_EQ(listed, (std::vector<T>{stored[count - 1], stored[0], stored[count - 1], mark}));
    std::vector<T> range(to - from + 1, mark);
    ASSERT_EQ(f.range(model, from, to, range.data()), TvoRetOk);
    for (int k = 0; k < to - from; ++k) EXPECT_EQ(range[k], stored[from + k]);
    EXPECT_EQ(range.back(), mark);
}

}  // namespace tvo

#endif  // TVO_TESTS_MODEL_ATTR_TESTUTIL_H

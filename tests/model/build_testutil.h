// Helpers of the building tests: a fixture run once without and once with debug mode, and a
// snapshot of everything a building call may change, to show that a refused call changed nothing.
#ifndef TVO_TESTS_MODEL_BUILD_TESTUTIL_H
#define TVO_TESTS_MODEL_BUILD_TESTUTIL_H

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model_testutil.h"

namespace tvo {

typedef std::vector<std::pair<int, double>> Entries;

// The entries of row i (or column j) of a matrix, by index.
inline Entries RowOf(Matrix& a, int i) {
    std::vector<int> idx(static_cast<std::size_t>(a.GetVars()) + 1);
    std::vector<double> val(idx.size());
    int nz = 0;
    a.ApiGetConI(i, nz, idx.data(), val.data());
    Entries e;
    for (int t = 0; t < nz; ++t) e.emplace_back(idx[t], val[t]);
    std::sort(e.begin(), e.end());
    return e;
}
inline Entries ColOf(Matrix& a, int j) {
    std::vector<int> idx(static_cast<std::size_t>(a.GetCons()) + 1);
    std::vector<double> val(idx.size());
    int nz = 0;
    a.ApiGetVarI(j, nz, idx.data(), val.data());
    Entries e;
    for (int t = 0; t < nz; ++t) e.emplace_back(idx[t], val[t]);
    std::sort(e.begin(), e.end());
    return e;
}

// One item of a family as the data tables hold it.
struct ItemData {
    int type, key;
    double obj, lo, up, weight;
    bool operator==(const ItemData& o) const {
        return type == o.type && key == o.key && obj == o.obj && lo == o.lo && up == o.up &&
               weight == o.weight;
    }
};

inline ItemData ItemOf(const RowColData& d, int i) {
    return ItemData{d.GetTypes()[i], d.GetKeys()[i], d.GetObj()[i],
                    d.GetLos()[i],   d.GetUps()[i],  d.GetBranchWeights()[i]};
}

// Everything the building methods change, in comparable form.
struct Snapshot {
    int m = 0, n = 0, sos = 0;
    std::vector<ItemData> cons, vars;
    std::vector<Entries> rows, sets;
    std::vector<int> types;
    std::vector<std::wstring> consNames, varsNames;
    bool hasSosMat = false;
    double objFix = 0.0;
    bool operator==(const Snapshot& o) const {
        return m == o.m && n == o.n && sos == o.sos && cons == o.cons && vars == o.vars && rows == o.rows &&
               sets == o.sets && types == o.types && consNames == o.consNames && varsNames == o.varsNames &&
               hasSosMat == o.hasSosMat && objFix == o.objFix;
    }
};

inline std::wstring NameOf(const Names& names, int i) {
    const wchar_t* s = names.GetName(i);
    return s == nullptr ? std::wstring() : std::wstring(s);
}

inline Snapshot Snap(Model& model) {
    Snapshot s;
    s.m = ModelPeer::NumCons(model);
    s.n = ModelPeer::NumVars(model);
    s.sos = ModelPeer::NumSos(model);
    s.objFix = ModelPeer::ObjFix(model);
    for (int i = 0; i < s.m; ++i) {
        s.cons.push_back(ItemOf(ModelPeer::ConsData(model), i));
        s.rows.push_back(RowOf(ModelPeer::A(model), i));
        s.consNames.push_back(NameOf(ModelPeer::ConsNames(model), i));
    }
    for (int j = 0; j < s.n; ++j) {
        s.vars.push_back(ItemOf(ModelPeer::VarsData(model), j));
        s.varsNames.push_back(NameOf(ModelPeer::VarsNames(model), j));
    }
    Matrix* sets = ModelPeer::SosMat(model);
    s.hasSosMat = sets != nullptr;
    for (int k = 0; k < s.sos; ++k) {
        s.sets.push_back(RowOf(*sets, k));
        s.types.push_back(ModelPeer::SosTypes(model)[k]);
    }
    return s;
}

// Every building test runs without (0) and with (1) debug mode: in debug mode each call also
// checks the agreement of all stores before and after its body.
class BuildTest : public ModelTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        SetDebug(GetParam());
    }
    bool Debug() const { return GetParam() == 1; }

    // m constraints and n variables: row i holds (j, 10 * i + j + 1) for every j with (i + j) odd;
    // constraint i has bounds [-i, i] and key TvoBndRa, variable j objective j and bounds [0, j + 1].
    void Build(int m, int n) {
        std::vector<TvoBoundKey> keys(m, TvoBndRa);
        std::vector<double> lo(m), up(m);
        std::vector<long long> begin(1, 0);
        std::vector<int> idx;
        std::vector<double> val;
        for (int i = 0; i < m; ++i) {
            lo[i] = -i;
            up[i] = i;
        }
        ASSERT_EQ(TvoAddEmptyVars(model_, n), TvoRetOk);
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) {
                if ((i + j) % 2 == 1) {
                    idx.push_back(j);
                    val.push_back(10.0 * i + j + 1);
                }
            }
            begin.push_back(static_cast<long long>(idx.size()));
        }
        // Required arrays even when no row has an entry.
        const int noIdx = 0;
        const double noVal = 0.0;
        ASSERT_EQ(TvoAddConsEx64(model_, m, keys.data(), lo.data(), up.data(), begin.data(),
                                 idx.empty() ? &noIdx : idx.data(), val.empty() ? &noVal : val.data()),
                  TvoRetOk);
        std::vector<double> obj(n), vlo(n, 0.0), vup(n);
        std::vector<TvoBoundKey> vkeys(n, TvoBndRa);
        for (int j = 0; j < n; ++j) {
            obj[j] = j;
            vup[j] = j + 1;
        }
        if (n > 0) {
            ASSERT_EQ(TvoSetObjVars(model_, obj.data()), TvoRetOk);
            ASSERT_EQ(TvoSetKeyVars(model_, vkeys.data()), TvoRetOk);
            ASSERT_EQ(TvoSetUpVars(model_, vup.data()), TvoRetOk);
        }
    }
};

}  // namespace tvo

#endif  // TVO_TESTS_MODEL_BUILD_TESTUTIL_H

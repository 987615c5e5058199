// A model without environment for the tight-mode tests: small problems built item by item, the
// tight-mode calls with their outputs gathered, and snapshots of the model's data.
#ifndef TVO_TESTS_MODEL_TIGHT_TESTUTIL_H
#define TVO_TESTS_MODEL_TIGHT_TESTUTIL_H

#include <utility>
#include <vector>

#include "mip/domainpropagation.h"
#include "model/model_testutil.h"

namespace tvo {

// The model's item data, compared bit for bit.
struct TightSnapshot {
    std::vector<char> consKeys, varsKeys, varsTypes;
    std::vector<double> consLo, consUp, varsLo, varsUp, obj;
    int numCons = 0, numVars = 0;
    // The doubles are compared with ==, without a tolerance, so even a tiny change of a bound
    // makes two snapshots differ.
    bool operator==(const TightSnapshot& o) const {
        return consKeys == o.consKeys && varsKeys == o.varsKeys && varsTypes == o.varsTypes &&
               consLo == o.consLo && consUp == o.consUp && varsLo == o.varsLo && varsUp == o.varsUp &&
               obj == o.obj && numCons == o.numCons && numVars == o.numVars;
    }
};

// What TvoTightDomain or TvoProbing gave back.
struct TightOutcome {
    // The start values mark outputs that were not written.
    int rc = -1;
    TvoOnOff infeasible = TvoOnOffEnd;
    // Filled only when rc is TvoRetOk; an empty list therefore means no reported items only after
    // rc has been checked.
    std::vector<int> cons, vars;
};

class TightTest : public ModelTest {
protected:
    // Adds the variable without coefficients. Those come with the constraints, so variables have
    // to be added before an AddCon() call that names them.
    int AddVar(TvoBoundKey key, double lo, double up, TvoVarType type = TvoVarTypeCont, double obj = 0.0) {
        // The entry count passed is 0, yet the call still gets valid addresses instead of null.
        const int noIdx = 0;
        const double noVal = 0.0;
        EXPECT_EQ(TvoAddVar(model_, obj, key, lo, up, 0, &noIdx, &noVal), TvoRetOk);
        // A new variable goes to the end, so its index is the new count less one: the third
        // variable is 2. The index is needed for the separate call that sets the type.
        const int j = ModelPeer::NumVars(M()) - 1;
        EXPECT_EQ(TvoSetTypeVarsI(model_, j, type), TvoRetOk);
        return j;
    }
    // Each entry pairs a variable index with its coefficient: {0, 1.0}, {2, -3.0} is split into
    // the indices 0, 2 and the values 1.0, -3.0. Returns the index of the new row.
    int AddCon(TvoBoundKey key, double lo, double up, const std::vector<std::pair<int, double>>& entries) {
        std::vector<int> idx;
        std::vector<double> val;
        for (const auto& e : entries) {
            idx.push_back(e.first);
            val.push_back(e.second);
        }
        EXPECT_EQ(TvoAddCon(model_, key, lo, up, static_cast<int>(idx.size()), idx.data(), val.data()),
                  TvoRetOk);
        return ModelPeer::NumCons(M()) - 1;
    }

    TightOutcome Domain() {
        const int m = ModelPeer::NumCons(M()), n = ModelPeer::NumVars(M());
        TightOutcome o;
        int nc = -1, nv = -1;
        // One entry more than the model has items keeps the vectors non-empty, and data() usable,
        // even for a model without rows or variables.
        std::vector<int> ci(static_cast<size_t>(m) + 1, -1), vi(static_cast<size_t>(n) + 1, -1);
        o.rc = TvoTightDomain(model_, &o.infeasible, &nc, ci.data(), &nv, vi.data());
        // After a failure the counts may still be -1, which would not form a valid range.
        if (o.rc == TvoRetOk) Gather(o, nc, ci, nv, vi);
        return o;
    }
    // Works like Domain(), with the probed variable and the down and up values passed through.
    TightOutcome Probe(int j, double down, double up) {
        const int m = ModelPeer::NumCons(M()), n = ModelPeer::NumVars(M());
        TightOutcome o;
        int nc = -1, nv = -1;
        std::vector<int> ci(static_cast<size_t>(m) + 1, -1), vi(static_cast<size_t>(n) + 1, -1);
        o.rc = TvoProbing(model_, &o.infeasible, j, down, up, &nc, ci.data(), &nv, vi.data());
        if (o.rc == TvoRetOk) Gather(o, nc, ci, nv, vi);
        return o;
    }

    TightSnapshot Snap() {
        TightSnapshot s;
        RowColData& c = ModelPeer::ConsData(M());
        RowColData& v = ModelPeer::VarsData(M());
        // The sizes are read first because they set the length of every copy below.
        s.numCons = ModelPeer::NumCons(M());
        s.numVars = ModelPeer::NumVars(M());
        s.consKeys.assign(c.GetKeys(), c.GetKeys() + s.numCons);
        s.consLo.assign(c.GetLos(), c.GetLos() + s.numCons);
        s.consUp.assign(c.GetUps(), c.GetUps() + s.numCons);
        s.varsKeys.assign(v.GetKeys(), v.GetKeys() + s.numVars);
        s.varsTypes.assign(v.GetTypes(), v.GetTypes() + s.numVars);
        s.varsLo.assign(v.GetLos(), v.GetLos() + s.numVars);
        s.varsUp.assign(v.GetUps(), v.GetUps() + s.numVars);
        s.obj.assign(v.GetObj(), v.GetObj() + s.numVars);
        return s;
    }

    // These accessors fetch the arrays anew on each call, so they show the present value after a
    // change. The index is not checked and must be in range.
    char VKey(int j) { return ModelPeer::VarsData(M()).GetKeys()[j]; }
    double VLo(int j) { return ModelPeer::VarsData(M()).GetLos()[j]; }
    double VUp(int j) { return ModelPeer::VarsData(M()).GetUps()[j]; }
    char VType(int j) { return ModelPeer::VarsData(M()).GetTypes()[j]; }
    char CKey(int i) { return ModelPeer::ConsData(M()).GetKeys()[i]; }
    double CLo(int i) { return ModelPeer::ConsData(M()).GetLos()[i]; }
    double CUp(int i) { return ModelPeer::ConsData(M()).GetUps()[i]; }
    // The tight-mode propagation (tight mode must be on).
    DomainPropagation& Prop() {
        DomainPropagation* p = ModelPeer::TightProp(M());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Tight mode counts as on exactly while the model has a propagation object, the one that
    // Prop() returns.
    bool TightOn() { return ModelPeer::TightProp(M()) != nullptr; }

private:
    // Cuts the buffers to the reported counts: with nc = 2, the buffer 4, 1, -1 becomes 4, 1.
    static void Gather(TightOutcome& o, int nc, const std::vector<int>& ci, int nv,
                       const std::vector<int>& vi) {
        o.cons.assign(ci.begin(), ci.begin() + nc);
        o.vars.assign(vi.begin(), vi.begin() + nv);
    }
};

}  // namespace tvo

#endif  // TVO_TESTS_MODEL_TIGHT_TESTUTIL_H

// Shared helpers of the optimize tests: a peer that reaches the Model's private state, a fixture
// whose model logs into a string, and small problems built through the interface.
#ifndef TVO_TESTS_OPTIMIZE_TESTUTIL_H
#define TVO_TESTS_OPTIMIZE_TESTUTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interface/handles.h"
#include "model/model.h"
#include "optimize/optimize.h"
#include "tarvo.h"

namespace tvo {

// Entry arrays of an item added without entries.
const int kNoIdx[1] = {0};
const double kNoVal[1] = {0.0};

class ModelPeer {
public:
    static Tools& GetTools(Model& m) { return m.tools_; }
    static Param<int>& PrmInt(Model& m) { return m.prmint_; }
    static Param<double>& PrmDb(Model& m) { return m.prmdb_; }
    static Info<long long>& InfoInt(Model& m) { return m.infoint_; }
    static Info<double>& InfoDb(Model& m) { return m.infodb_; }
    static RowColData& ConsData(Model& m) { return m.consdata_; }
    static Matrix& A(Model& m) { return m.a_; }
    static Matrix& AT(Model& m) { return m.at_; }
    static Sol<double>& GetSol(Model& m) { return m.sol_; }
    static void SetCallback(Model& m, OptimizeCallback cb, void* user) {
        m.callback_ = cb;
        m.callbackhandle_ = user;
    }
    // An Optimizer over the model's members, with the matrix column-wise and its changes applied.
    static std::unique_ptr<Optimizer> MakeOptimizer(Model& m) {
        m.a_.ApiSetColumnOrder();
        m.a_.ApiApplyCache();
        return std::make_unique<Optimizer>(m.tools_, m.numcons_, m.numvars_, m.prmint_, m.prmdb_, m.consdata_,
                                           m.varsdata_, m.objfix_, m.a_, m.at_, m.numsos_, m.sostype_,
                                           m.sosmat_.get(), m.simhistory_, m.miphistory_, m.lu_, m.luquad_,
                                           m.sol_, m.solquad_, m.solpool_, m.infoint_, m.infodb_,
                                           m.mipdebugsol_.get(), m.callback_, m.callbackhandle_);
    }
    // The numerical recovery with a stand-in for the LP solve.
    static int Recover(Model& m, const std::function<int()>& resolve) { return m.RecoverNumerical(resolve); }
};

// A model without environment whose log lines are collected instead of printed; onLog, when set,
// runs at every delivered chunk (inside the run that writes it).
class OptimizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TvoMakeModel(nullptr, &model_), TvoRetOk);
        ModelPeer::GetTools(M()).SetCallbackW(&OptimizeTest::Collect, this);
    }
    void TearDown() override { TvoFreeModel(nullptr, &model_); }

    Model& M() { return *ModelOf(model_); }
    int Optimize() { return TvoOptimize(model_); }

    bool Has(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    int Count(const std::wstring& text) const {
        int n = 0;
        for (std::size_t at = log_.find(text); at != std::wstring::npos; at = log_.find(text, at + 1)) ++n;
        return n;
    }
    double DbParam(TvoParamDb p) {
        double v = 0.0;
        EXPECT_EQ(TvoGetDbParam(model_, p, &v), TvoRetOk);
        return v;
    }
    int IntParam(TvoParamInt p) {
        int v = 0;
        EXPECT_EQ(TvoGetIntParam(model_, p, &v), TvoRetOk);
        return v;
    }
    double Objective() {
        double v = 0.0;
        EXPECT_EQ(TvoGetDbInfo(model_, TvoInfoDbPrimObj, &v), TvoRetOk);
        return v;
    }

    // max 3x + 2y + 5 s.t. x + y <= 4, x + 3y <= 6, 0 <= x <= 3, y >= 0: x = 3, y = 1, objective 16.
    void BuildSmallLp() {
        ASSERT_EQ(TvoAddVar(model_, 3.0, TvoBndRa, 0.0, 3.0, 0, kNoIdx, kNoVal), TvoRetOk);
        ASSERT_EQ(TvoAddVar(model_, 2.0, TvoBndLo, 0.0, 0.0, 0, kNoIdx, kNoVal), TvoRetOk);
        const int idx[] = {0, 1};
        const double r0[] = {1.0, 1.0};
        const double r1[] = {1.0, 3.0};
        ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 4.0, 2, idx, r0), TvoRetOk);
        ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 6.0, 2, idx, r1), TvoRetOk);
        ASSERT_EQ(TvoSetObjFix(model_, 5.0), TvoRetOk);
    }

    static void Collect(TvoStream, const wchar_t* text, void* handle) {
        OptimizeTest* self = static_cast<OptimizeTest*>(handle);
        self->log_.append(text);
        if (self->onLog) self->onLog();
    }

    TvoModel model_ = nullptr;
    std::wstring log_;
    std::function<void()> onLog;
};

}  // namespace tvo

#endif  // TVO_TESTS_OPTIMIZE_TESTUTIL_H

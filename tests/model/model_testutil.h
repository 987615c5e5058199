// Shared helpers of the model tests: a peer that reaches the Model's private state, and a fixture
// that makes a model whose log goes into a string.
#ifndef TVO_TESTS_MODEL_TESTUTIL_H
#define TVO_TESTS_MODEL_TESTUTIL_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/handles.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "model/tightpropagation.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace tvo {

class ModelPeer {
public:
    static Tools& GetTools(Model& m) { return m.tools_; }
    static bool Outer(const Model& m) { return m.outer_; }
    static bool Cleared(const Model& m) { return m.cleared_; }
    static int NumCons(const Model& m) { return m.numcons_; }
    static int NumVars(const Model& m) { return m.numvars_; }
    static const std::wstring& ProbName(const Model& m) { return m.probname_; }
    static const std::wstring& ObjName(const Model& m) { return m.objname_; }
    static int SolPoolMax(const Model& m) { return m.solpool_.GetMaxSol(); }
    static Param<int>& PrmInt(Model& m) { return m.prmint_; }
    static Param<double>& PrmDb(Model& m) { return m.prmdb_; }
    static Info<long long>& InfoInt(Model& m) { return m.infoint_; }
    static Info<double>& InfoDb(Model& m) { return m.infodb_; }

    // Breaks the agreement between the constraint count and its stores.
    static void SetNumCons(Model& m, int n) { m.numcons_ = n; }
    static void SetNumSos(Model& m, int n) { m.numsos_ = n; }
    // Marks the model busy, as an optimization running on it does, or takes the mark back.
    static void SetBusy(Model& m, bool busy) { m.busy_ += busy ? 1 : -1; }

    // Appends k items of one type to every store of a family, keeping the stores in step.
    static void AddVars(Model& m, int k, TvoVarType type) {
        AddItems(m.varsdata_, k, type);
        m.a_.ApiAppendEmptyVars(k);
        m.sol_.ExpandVars(k);
        m.varsnames_.AddEmpty(k);
        m.numvars_ += k;
    }
    static void AddCons(Model& m, int k, TvoVarType type) {
        AddItems(m.consdata_, k, type);
        m.a_.ApiAppendEmptyCons(k);
        m.sol_.ExpandCons(k);
        m.consnames_.AddEmpty(k);
        m.numcons_ += k;
    }

    static void SetCloud(Model& m) {
        m.cloudserver_ = "server";
        m.cloudkey_ = "key";
        m.cloudmodelid_ = 7;
        m.cloudjobid_ = 8;
        m.cloudagents_.insert(3);
    }
    static bool CloudEmpty(const Model& m) {
        return m.cloudserver_.empty() && m.cloudkey_.empty() && m.cloudmodelid_ == -1 &&
               m.cloudjobid_ == -1 && m.cloudagents_.empty();
    }

    // Runs checks and body inside the model's guard, as a method of the model would.
    template <class Checks, class Body>
    static void RunGuarded(Model& m, Checks&& checks, Body&& body) {
        m.Guard(TVO_GUARD_SITE, GuardNoSizeCheck, checks, body);
    }
    // The same through the exported boundary's mapping of outcomes to codes.
    template <class Checks, class Body>
    static int CallGuarded(Model& m, Checks&& checks, Body&& body) {
        try {
            RunGuarded(m, checks, body);
            return TvoRetOk;
        } catch (const Exc& e) {
            return e.code_;
        } catch (...) {
            return -1;
        }
    }

    // ---- The stores the building methods keep in step ----
    static Sol<double>& GetSol(Model& m) { return m.sol_; }
    static SolutionPool& Pool(Model& m) { return m.solpool_; }
    static RowColData& ConsData(Model& m) { return m.consdata_; }
    static RowColData& VarsData(Model& m) { return m.varsdata_; }
    static Matrix& A(Model& m) { return m.a_; }
    static Names& ConsNames(Model& m) { return m.consnames_; }
    static Names& VarsNames(Model& m) { return m.varsnames_; }
    static double ObjFix(const Model& m) { return m.objfix_; }
    static int NumSos(const Model& m) { return m.numsos_; }
    static Matrix* SosMat(Model& m) { return m.sosmat_.get(); }
    static const TvoVector<int>& SosTypes(const Model& m) { return m.sostype_; }

    // ---- What Clone and Swap exchange, keep or empty ----
    static Env* GetEnv(const Model& m) { return m.env_; }
    static Matrix& AT(Model& m) { return m.at_; }
    static Lu<double>& LuD(Model& m) { return m.lu_; }
    static Lu<long double>& LuQ(Model& m) { return m.luquad_; }
    static int SolPoolPtr(const Model& m) { return m.solpoolptr_; }
    static void SetSolPoolPtr(Model& m, int i) { m.solpoolptr_ = i; }
    static int Restarts(const Model& m) { return m.restarts_; }

    // ---- Tight mode ----
    // The tight-mode propagation, or null while tight mode is off.
    static DomainPropagation* TightProp(Model& m) { return m.tightprop_ ? &m.tightprop_->Get() : nullptr; }

private:
    static void AddItems(RowColData& data, int k, TvoVarType type) {
        const int first = data.n_;
        data.Expand(k);
        for (int i = first; i < first + k; ++i) data.GetTypesRW()[i] = static_cast<char>(type);
    }
};

// The lines of a collected log, without their ends (an unfinished last line is left out).
inline std::vector<std::wstring> Lines(const std::wstring& log) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end = log.find(L'\n'); end != std::wstring::npos; end = log.find(L'\n', start)) {
        lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A model without environment whose log lines are collected instead of printed.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TvoMakeModel(nullptr, &model_), TvoRetOk);
        Tools& tools = ModelPeer::GetTools(M());
        tools.SetCallbackW(&ModelTest::Collect, &log_);
    }
    void TearDown() override { TvoFreeModel(nullptr, &model_); }

    Model& M() { return *ModelOf(model_); }
    void SetDebug(int on) { ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, on), TvoRetOk); }

    // How often text occurs in the log collected so far.
    int Count(const std::wstring& text) const {
        int n = 0;
        for (std::size_t at = log_.find(text); at != std::wstring::npos; at = log_.find(text, at + 1)) ++n;
        return n;
    }
    bool Has(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }

    static void Collect(TvoStream, const wchar_t* text, void* handle) {
        static_cast<std::wstring*>(handle)->append(text);
    }

    TvoModel model_ = nullptr;
    std::wstring log_;
};

}  // namespace tvo

#endif  // TVO_TESTS_MODEL_TESTUTIL_H

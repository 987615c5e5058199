// The guard around every model method: codes, the error report, the clear on failure.
#include <new>
#include <stdexcept>

#include "memmanager/memman.h"
#include "model_testutil.h"
#include "tools/excinfo.h"

namespace tvo {
namespace {

const wchar_t kBugLine[] =
    L"The function Clear() was called on the model instance i.e removing all data, due to a possible bug was "
    L"detected";
const wchar_t kSpaceLine[] =
    L"The function Clear() was called on the model instance i.e removing all data, due to running out of "
    L"memory";

class GuardTest : public ModelTest {};

TEST_F(GuardTest, NullPointerIsRefusedInEveryModeWithReportAndNoClear) {
    ModelPeer::AddCons(M(), 2, TvoVarTypeCont);
    for (int debug : {1, 0}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        log_.clear();
        EXPECT_EQ(TvoGetCons(model_, nullptr), TvoRetNullPtr);
        EXPECT_EQ(Count(L"Tarvo returned : 26"), 1);
        EXPECT_TRUE(Has(L"Name : TvoRetNullPtr"));
        EXPECT_TRUE(Has(L"Desc : Tarvo found a null pointer in input data."));
        EXPECT_TRUE(Has(L"Back-trace : "));
        EXPECT_TRUE(Has(L"File     : model_sizes.cpp"));
        EXPECT_FALSE(Has(L"The function Clear()"));
        EXPECT_EQ(ModelPeer::NumCons(M()), 2);
        EXPECT_FALSE(ModelPeer::Cleared(M()));
        EXPECT_TRUE(ModelPeer::Outer(M()));
    }
}

TEST_F(GuardTest, SizeMismatchInDebugModeClearsOnceUntilClearRearms) {
    SetDebug(1);
    ModelPeer::AddVars(M(), 3, TvoVarTypeCont);
    ModelPeer::SetNumCons(M(), 1);
    int n = -1;
    EXPECT_EQ(TvoGetCons(model_, &n), TvoRetPosBug);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(Count(kBugLine), 1);
    EXPECT_EQ(Count(L"Tarvo returned : 33"), 1);
    EXPECT_LT(log_.find(kBugLine), log_.find(L"Tarvo returned : 33"));
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
    EXPECT_EQ(ModelPeer::NumVars(M()), 0);
    EXPECT_TRUE(ModelPeer::Cleared(M()));
    // Parameters survive the clear.
    int debug = 0;
    EXPECT_EQ(TvoGetIntParam(model_, TvoPrmIntDebug, &debug), TvoRetOk);
    EXPECT_EQ(debug, 1);

    // A second internal error neither clears nor says so again ...
    ModelPeer::AddVars(M(), 1, TvoVarTypeCont);
    ModelPeer::SetNumCons(M(), 1);
    log_.clear();
    EXPECT_EQ(TvoGetVars(model_, &n), TvoRetPosBug);
    EXPECT_FALSE(Has(kBugLine));
    EXPECT_EQ(Count(L"Tarvo returned : 33"), 1);
    EXPECT_EQ(ModelPeer::NumVars(M()), 1);

    // ... until the host clears the model.
    ModelPeer::SetNumCons(M(), 0);
    EXPECT_EQ(TvoClear(model_), TvoRetOk);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
    ModelPeer::SetNumCons(M(), 4);
    log_.clear();
    EXPECT_EQ(TvoGetCons(model_, &n), TvoRetPosBug);
    EXPECT_EQ(Count(kBugLine), 1);
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
}

TEST_F(GuardTest, SizeCheckRunsOnlyInDebugMode) {
    ModelPeer::SetNumCons(M(), 5);
    int n = -1;
    EXPECT_EQ(TvoGetCons(model_, &n), TvoRetOk);
    EXPECT_EQ(n, 5);
    // Switching debug mode on runs the size check after the setter's body.
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 1), TvoRetPosBug);
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
}

TEST_F(GuardTest, NestedFailureGivesOneReportWithBackTraceInnermostFirst) {
    SetDebug(1);
    ModelPeer::SetNumCons(M(), 1);
    // The outer method checks no size; its nested name lookup does.
    EXPECT_EQ(TvoSetIntParamStringW(model_, 3, L"TvoPrmIntLogLevel"), TvoRetPosBug);
    EXPECT_EQ(Count(L"Tarvo returned : 33"), 1);
    EXPECT_EQ(Count(kBugLine), 1);
    const std::size_t sizes = log_.find(L"void tvo::Model::DebugCheckSizes()");
    const std::size_t lookup = log_.find(L"File     : model_enums.cpp");
    const std::size_t setter = log_.find(L"File     : model_params.cpp");
    ASSERT_NE(sizes, std::wstring::npos);
    ASSERT_NE(lookup, std::wstring::npos);
    ASSERT_NE(setter, std::wstring::npos);
    EXPECT_LT(sizes, lookup);
    EXPECT_LT(lookup, setter);
    EXPECT_TRUE(ModelPeer::Outer(M()));
}

TEST_F(GuardTest, FailuresByKind) {
    struct Case {
        const char* what;
        int code;
        const wchar_t* clearLine;  // null: the model keeps its data
    };
    const Case cases[] = {
        {"out of memory", TvoRetSpace, kSpaceLine}, {"foreign exception", TvoRetPosBug, kBugLine},
        {"Exc 33", TvoRetPosBug, kBugLine},         {"Exc 20", TvoRetIndexLarge, nullptr},
        {"Exc 2", TvoRetSpace, kSpaceLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        ModelPeer::AddCons(M(), 2, TvoVarTypeCont);
        log_.clear();
        const std::string what = c.what;
        const int code = ModelPeer::CallGuarded(
            M(), [](bool) {},
            [&] {
                if (what == "out of memory") throw std::bad_alloc();
                if (what == "foreign exception") throw std::runtime_error("foreign");
                TVO_THROW(c.code);
            });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Count(L"Tarvo returned : "), 1);
        EXPECT_TRUE(ModelPeer::Outer(M()));
        if (c.clearLine != nullptr) {
            EXPECT_EQ(Count(c.clearLine), 1);
            EXPECT_EQ(ModelPeer::NumCons(M()), 0);
        } else {
            EXPECT_FALSE(Has(L"The function Clear()"));
            EXPECT_EQ(ModelPeer::NumCons(M()), 2);
        }
    }
}

TEST_F(GuardTest, RefusedArgumentNeverClearsEvenWithCode33FromANestedCall) {
    ModelPeer::AddCons(M(), 2, TvoVarTypeCont);
    Model& m = M();
    const int code = ModelPeer::CallGuarded(
        m, [](bool) {}, [&] { ModelPeer::RunGuarded(m, [](bool) { TVO_THROW(TvoRetPosBug); }, [] {}); });
    EXPECT_EQ(code, TvoRetPosBug);
    EXPECT_FALSE(Has(L"The function Clear()"));
    EXPECT_EQ(ModelPeer::NumCons(m), 2);
    EXPECT_EQ(Count(L"Tarvo returned : 33"), 1);
}

TEST_F(GuardTest, AClearThatFailsInsideEndsOnceWithTheModelCleared) {
    ModelPeer::AddCons(M(), 2, TvoVarTypeCont);
    // A mark array still held, as by a solve under way, keeps the work vectors from being resized.
    MemManager* mem = ModelPeer::GetTools(M()).GetMem();
    mem->SetSize(8, 8, 16);
    MarkArray* held = mem->AllocMarkArray(0, __FILE__, __LINE__);
    EXPECT_EQ(TvoClear(model_), TvoRetPosBug);
    EXPECT_EQ(Count(L"Tarvo returned : 33"), 1);
    EXPECT_EQ(Count(kBugLine), 1);
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
    EXPECT_TRUE(ModelPeer::Outer(M()));
    mem->FreeMarkArray(held, 0, __FILE__, __LINE__);
    // Once the marks are back, a clear goes through and re-arms the clear after a failure.
    EXPECT_EQ(TvoClear(model_), TvoRetOk);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

TEST_F(GuardTest, AModelUnderOptimizationIsNeitherClearedNorSizeCheckedUntilItReturns) {
    SetDebug(1);
    ModelPeer::AddCons(M(), 2, TvoVarTypeCont);
    ModelPeer::SetBusy(M(), true);
    // A failure of a call from the callback leaves the running solve its model.
    const int code = ModelPeer::CallGuarded(M(), [](bool) {}, [] { TVO_THROW(TvoRetPosBug); });
    EXPECT_EQ(code, TvoRetPosBug);
    EXPECT_EQ(ModelPeer::NumCons(M()), 2);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
    // Stores out of step, as a solve keeps them, fail no query.
    ModelPeer::SetNumCons(M(), 1);
    int m = -1;
    EXPECT_EQ(TvoGetCons(model_, &m), TvoRetOk);
    EXPECT_EQ(m, 1);
    // A change is refused and changes nothing.
    log_.clear();
    EXPECT_EQ(TvoAddEmptyCons(model_, 1), TvoRetUserError);
    EXPECT_EQ(Count(L"The model is being optimized"), 1);
    EXPECT_EQ(ModelPeer::NumCons(M()), 1);
    ModelPeer::SetBusy(M(), false);
    // Once the solve is over, the same stores fail the check and the model is cleared.
    EXPECT_EQ(TvoGetCons(model_, &m), TvoRetPosBug);
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
}

TEST_F(GuardTest, NullModelHandleIsRefused) {
    int n = 0;
    EXPECT_EQ(TvoGetCons(nullptr, &n), TvoRetNullPtr);
    EXPECT_EQ(TvoClear(nullptr), TvoRetNullPtr);
}

}  // namespace
}  // namespace tvo

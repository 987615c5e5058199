// Clone and Swap: which members travel, which stay, which start empty; storage ownership;
// refusals; environments' saved locales.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "build_testutil.h"

namespace tvo {
namespace {

// Checks TvoClone and TvoSwap by capturing a model's state as plain values before the call and
// comparing them with what the models hold afterwards. Fill derives its numbers from the model's
// index, so contents that end up in the wrong model show as a mismatch. Collect appends log text
// to the string behind its handle, which tells the tests whose callback a model now carries. The
// fixture's tests run with the debug parameter at 0 and at 1, and a separate test at the end
// follows the global locale through the freeing of two environments.
void Collect(TvoStream, const wchar_t* text, void* handle) {
    static_cast<std::wstring*>(handle)->append(text);
}

// The solution values and keys of a model, in comparable form.
struct SolView {
    bool defined;
    std::vector<double> values;
    std::vector<int> keys;
    bool operator==(const SolView& o) const {
        // The doubles are compared exactly, because a copied or exchanged solution should not be
        // recomputed. A NaN would make a view differ even from itself.
        return defined == o.defined && values == o.values && keys == o.keys;
    }
};

// Flattens the solution, constraints before variables, with two values and one key per item. With
// 3 constraints and 4 variables that makes 14 values and 7 keys. The view owns its vectors, so it
// stays valid after the model is changed or freed.
SolView ViewOf(Model& m) {
    const Sol<double>& s = ModelPeer::GetSol(m);
    SolView v{s.IsDefined(), {}, {}};
    for (int i = 0; i < s.GetNumCons(); ++i) {
        v.values.push_back(s.GetXs()[i]);
        v.values.push_back(s.GetY()[i]);
        v.keys.push_back(s.GetKs()[i]);
    }
    for (int j = 0; j < s.GetNumVars(); ++j) {
        v.values.push_back(s.GetXx()[j]);
        v.values.push_back(s.GetRc()[j]);
        v.keys.push_back(s.GetKx()[j]);
    }
    return v;
}

// Every parameter's current value, default, minimum and maximum.
std::vector<double> ParamsOf(Model& m) {
    // Integer parameters are widened to double, which holds every 32-bit int exactly, so one
    // vector can carry both kinds. They come first, then the double parameters.
    std::vector<double> p;
    for (int i = 0; i < TvoPrmIntEnd; ++i)
        for (int f = ParamDef; f <= ParamMax; ++f) p.push_back(ModelPeer::PrmInt(m).GetElem(i).Get(f));
    for (int i = 0; i < TvoPrmDbEnd; ++i)
        for (int f = ParamDef; f <= ParamMax; ++f) p.push_back(ModelPeer::PrmDb(m).GetElem(i).Get(f));
    return p;
}

// Two models on one environment, each logging into its own string.
class CloneTest : public ::testing::TestWithParam<int> {
protected:
    // A failed assertion here makes GoogleTest skip the test body but still run TearDown, so the
    // handles need their null initial values.
    void SetUp() override {
        ASSERT_EQ(TvoMakeEnv(&env_), TvoRetOk);
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(TvoMakeModel(env_, &models_[k]), TvoRetOk);
            // The handle points into the fixture, so the string outlives the models. The index
            // shows later which model the callback was first given to.
            ASSERT_EQ(TvoSetLoggingCallbackW(models_[k], &Collect, &logs_[k]), TvoRetOk);
            ASSERT_EQ(TvoSetIntParam(models_[k], TvoPrmIntDebug, GetParam()), TvoRetOk);
        }
    }
    void TearDown() override {
        // Models are freed before the environment they were made on. The loop takes a reference
        // because TvoFreeModel wants the address of the handle itself, not of a copy.
        for (TvoModel& m : models_) TvoFreeModel(env_, &m);
        TvoFreeEnv(&env_);
        if (!path_.empty()) std::remove(path_.c_str());
    }
    Model& M(int k) { return *ModelOf(models_[k]); }

    // m constraints, n variables, named items, an objective constant, a changed parameter, a
    // defined solution, a pooled solution, an information item, cloud settings and, with sets,
    // one special ordered set over the first two variables.
    void Fill(int k, int m, int n, bool sets) {
        TvoModel h = models_[k];
        // The variables come first, since the constraints below refer to them by index.
        ASSERT_EQ(TvoAddEmptyVars(h, n), TvoRetOk);
        for (int i = 0; i < m; ++i) {
            std::vector<int> idx;
            std::vector<double> val;
            for (int j = 0; j < n; ++j) {
                // Fills a checkerboard, so neighbouring rows use different columns. For model 0,
                // row 1 and four variables, the entries are 12 at column 1 (10 + 1 + 1) and 14 at
                // column 3 (10 + 1 + 3).
                if ((i + j) % 2 == 0) {
                    idx.push_back(j);
                    val.push_back(10.0 * (k + 1) + i + j);
                }
            }
            ASSERT_EQ(TvoAddCon(h, TvoBndRa, -1.0 - i, 1.0 + i, static_cast<int>(idx.size()), idx.data(),
                                val.data()),
                      TvoRetOk);
        }
        // Needs m and n of at least 1; the callers pass at least 2 of both. A failed ASSERT in
        // this helper leaves the helper, not the test that called it.
        ASSERT_EQ(TvoSetNameConsI(h, 0, k == 0 ? "first" : "other"), TvoRetOk);
        ASSERT_EQ(TvoSetNameVarsI(h, n - 1, "last"), TvoRetOk);
        ASSERT_EQ(TvoSetObjFix(h, 3.5 + k), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(h, TvoPrmIntMipMaxSol, 20 + k), TvoRetOk);
        ASSERT_EQ(TvoSetDbParam(h, TvoPrmDbMipTolInt, 1e-6 * (k + 2)), TvoRetOk);
        Sol<double>& sol = ModelPeer::GetSol(M(k));
        for (int j = 0; j < n; ++j) sol.ModifyXx()[j] = j + 0.5 * k;
        if (m > 0) sol.ModifyY()[0] = -2.0 - k;
        // The pool entry is made from the solution, so the values above have to be in place first.
        ModelPeer::Pool(M(k)).Add(sol, ModelPeer::ConsData(M(k)), ModelPeer::VarsData(M(k)), 0.0, 0, 0,
                                  SolFoundGiven, false);
        ModelPeer::InfoInt(M(k)).Item(TvoInfoIntMipNodes).Value() = 40 + k;
        // Just model 0 gets cloud settings, so a test can see them arrive in, or leave, a model.
        if (k == 0) ModelPeer::SetCloud(M(k));
        if (sets) {
            // The set refers to variables 0 and 1, so a caller that asks for sets needs n of at
            // least 2.
            const int idx[2] = {0, 1};
            const double weights[2] = {1.0, 2.0};
            ASSERT_EQ(TvoAddSos(h, 2, 2, idx, weights), TvoRetOk);
        }
    }
    const std::string& Path() {
        // The process id keeps test processes that run side by side off each other's file. Storing
        // the name in path_ is also what makes TearDown remove the file.
        path_ = "/tmp/tarvo_clone_test_" + std::to_string(::getpid()) + ".log";
        return path_;
    }

    TvoEnv env_ = nullptr;
    TvoModel models_[2] = {nullptr, nullptr};
    std::wstring logs_[2];
    std::string path_;
};

TEST_P(CloneTest, TargetGetsTheDataAndKeepsItsOwnSettings) {
    Fill(0, 3, 4, true);
    Fill(1, 2, 2, false);
    ASSERT_EQ(TvoSetLoggingFile(models_[1], Path().c_str()), TvoRetOk);
    // The target gets factors and a pool position that are not 0; otherwise the checks for 0 after
    // the clone would pass without any reset.
    ModelPeer::LuD(M(1)).SetDim(2);
    ModelPeer::SetSolPoolPtr(M(1), 1);
    ASSERT_EQ(TvoSetLoggingToConsole(models_[0], TvoOff), TvoRetOk);
    // Captured before the clone: comparing the two models only with each other would miss a change
    // made to both.
    const Snapshot source = Snap(M(0));
    const SolView sourceSol = ViewOf(M(0));
    const std::vector<double> sourceParams = ParamsOf(M(0));

    ASSERT_EQ(TvoClone(models_[0], models_[1]), TvoRetOk);

    // The source is unchanged.
    EXPECT_TRUE(Snap(M(0)) == source);
    EXPECT_EQ(ModelPeer::Pool(M(0)).GetSize(), 1);
    // The target holds the source's data, names, sets, solution, parameters and items.
    EXPECT_TRUE(Snap(M(1)) == source);
    EXPECT_TRUE(ViewOf(M(1)) == sourceSol);
    EXPECT_EQ(ParamsOf(M(1)), sourceParams);
    EXPECT_EQ(ModelPeer::InfoInt(M(1)).Item(TvoInfoIntMipNodes).Value(), 40);
    EXPECT_FALSE(ModelPeer::CloudEmpty(M(1)));
    // An empty pool sized by the copied parameter, position 0, no factors.
    EXPECT_EQ(ModelPeer::Pool(M(1)).GetSize(), 0);
    // The copied parameter is 20 + 0; the target's own value was 21.
    EXPECT_EQ(ModelPeer::SolPoolMax(M(1)), 20);
    EXPECT_EQ(ModelPeer::SolPoolPtr(M(1)), 0);
    EXPECT_EQ(ModelPeer::LuD(M(1)).GetDim(), 0);
    // The source's console switch and callback; the target's own log file.
    EXPECT_FALSE(ModelPeer::GetTools(M(1)).GetConsole());
    // Both models now log into logs_[0], so it is emptied to leave just the next message for the
    // exact comparison.
    logs_[0].clear();
    ASSERT_EQ(TvoPrint(models_[1], "to the target", TvoStrInfo), TvoRetOk);
    EXPECT_EQ(logs_[0], L"<Info> to the target\n");
    // The file is detached from the model before it is read back, so the check does not hang on
    // output still held by the stream.
    ASSERT_EQ(TvoSetLoggingFile(models_[1], nullptr), TvoRetOk);
    std::ifstream file(path_);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("to the target"), std::string::npos);
}

// The clone's storage is its own: it outlives the source.
TEST_P(CloneTest, CloneOutlivesItsSource) {
    Fill(0, 3, 4, true);
    const Snapshot source = Snap(M(0));
    ASSERT_EQ(TvoClone(models_[0], models_[1]), TvoRetOk);
    TvoFreeModel(env_, &models_[0]);
    EXPECT_TRUE(Snap(M(1)) == source);
    // Edits the clone once the source is gone: 3 copied constraints plus 2 new ones make 5.
    // Variable 0 is also a member of the copied set, so deleting it works on that storage too.
    ASSERT_EQ(TvoAddEmptyCons(models_[1], 2), TvoRetOk);
    ASSERT_EQ(TvoDelVarsI(models_[1], 0), TvoRetOk);
    EXPECT_EQ(ModelPeer::NumCons(M(1)), 5);
}

TEST_P(CloneTest, PendingElementChangesReachTheClone) {
    Fill(0, 2, 2, false);
    // Row 1 starts with the single entry 12 at column 1 (10 + 1 + 1). Nothing reads the matrix
    // between this change and the clone, so the clone itself has to deal with it.
    ModelPeer::A(M(0)).ApiSetIJ(1, 1, 9.0, true);
    ASSERT_EQ(TvoClone(models_[0], models_[1]), TvoRetOk);
    EXPECT_TRUE(Snap(M(1)) == Snap(M(0)));
    EXPECT_EQ(RowOf(ModelPeer::A(M(1)), 1), (Entries{{1, 9.0}}));
}

TEST_P(CloneTest, CloneIntoItselfEmptiesOnlyPoolAndFactors) {
    Fill(0, 3, 4, true);
    ModelPeer::LuD(M(0)).SetDim(3);
    ModelPeer::LuQ(M(0)).SetDim(3);
    const Snapshot before = Snap(M(0));
    const SolView sol = ViewOf(M(0));
    const std::vector<double> params = ParamsOf(M(0));
    // Source and target are one object here, so clearing the target before copying would lose the
    // data. The pool goes from 1 entry to 0 and both factor dimensions from 3 to 0.
    ASSERT_EQ(TvoClone(models_[0], models_[0]), TvoRetOk);
    EXPECT_TRUE(Snap(M(0)) == before);
    EXPECT_TRUE(ViewOf(M(0)) == sol);
    EXPECT_EQ(ParamsOf(M(0)), params);
    EXPECT_EQ(ModelPeer::Pool(M(0)).GetSize(), 0);
    EXPECT_EQ(ModelPeer::LuD(M(0)).GetDim(), 0);
    EXPECT_EQ(ModelPeer::LuQ(M(0)).GetDim(), 0);
}

TEST_P(CloneTest, SwapWithItselfChangesNothing) {
    Fill(0, 3, 4, true);
    ModelPeer::LuD(M(0)).SetDim(3);
    const Snapshot before = Snap(M(0));
    // Unlike a clone onto itself, this keeps the pool entry and the factors, as the last two
    // checks show.
    ASSERT_EQ(TvoSwap(models_[0], models_[0]), TvoRetOk);
    EXPECT_TRUE(Snap(M(0)) == before);
    EXPECT_EQ(ModelPeer::Pool(M(0)).GetSize(), 1);
    EXPECT_EQ(ModelPeer::LuD(M(0)).GetDim(), 3);
}

TEST_P(CloneTest, SwapExchangesContentsAndSets) {
    Fill(0, 3, 4, true);
    // The second model differs in both sizes and has no sets, so the exchange also has to move a
    // null set matrix.
    Fill(1, 2, 5, false);
    ModelPeer::LuD(M(0)).SetDim(3);
    ModelPeer::SetSolPoolPtr(M(1), 1);
    const Snapshot first = Snap(M(0)), second = Snap(M(1));
    const SolView firstSol = ViewOf(M(0)), secondSol = ViewOf(M(1));
    const std::vector<double> firstParams = ParamsOf(M(0)), secondParams = ParamsOf(M(1));

    ASSERT_EQ(TvoSwap(models_[0], models_[1]), TvoRetOk);

    EXPECT_TRUE(Snap(M(0)) == second);
    EXPECT_TRUE(Snap(M(1)) == first);
    EXPECT_EQ(ModelPeer::SosMat(M(0)), nullptr);
    EXPECT_TRUE(ModelPeer::SosTypes(M(0)).empty());
    ASSERT_NE(ModelPeer::SosMat(M(1)), nullptr);
    EXPECT_TRUE(ViewOf(M(0)) == secondSol);
    EXPECT_TRUE(ViewOf(M(1)) == firstSol);
    EXPECT_EQ(ParamsOf(M(0)), secondParams);
    EXPECT_EQ(ParamsOf(M(1)), firstParams);
    // 41 is 40 + 1, the value Fill gave to model 1.
    EXPECT_EQ(ModelPeer::InfoInt(M(0)).Item(TvoInfoIntMipNodes).Value(), 41);
    EXPECT_TRUE(ModelPeer::CloudEmpty(M(0)));
    EXPECT_EQ(ModelPeer::SolPoolPtr(M(0)), 1);
    EXPECT_EQ(ModelPeer::LuD(M(0)).GetDim(), 0);
    // The logging callbacks change places as well.
    logs_[0].clear();
    logs_[1].clear();
    // Model 0 now carries the callback whose handle is logs_[1], so its message must land there
    // and leave logs_[0] empty.
    ASSERT_EQ(TvoPrint(models_[0], "zero", TvoStrInfo), TvoRetOk);
    EXPECT_EQ(logs_[1], L"<Info> zero\n");
    EXPECT_EQ(logs_[0], L"");
    // Swapping back restores both, and each model's storage stays usable on its own.
    ASSERT_EQ(TvoSwap(models_[1], models_[0]), TvoRetOk);
    EXPECT_TRUE(Snap(M(0)) == first);
    EXPECT_TRUE(Snap(M(1)) == second);
    // With one model freed, deleting the other's single set must still work and leave no set
    // matrix behind.
    TvoFreeModel(env_, &models_[1]);
    ASSERT_EQ(TvoDelSosI(models_[0], 0), TvoRetOk);
    EXPECT_EQ(ModelPeer::SosMat(M(0)), nullptr);
}

// A model without environment is refused with 33, and neither model is cleared.
TEST_P(CloneTest, ModelsWithoutEnvironmentAreRefused) {
    Fill(0, 2, 3, true);
    TvoModel bare = nullptr;
    ASSERT_EQ(TvoMakeModel(nullptr, &bare), TvoRetOk);
    std::wstring bareLog;
    ASSERT_EQ(TvoSetLoggingCallbackW(bare, &Collect, &bareLog), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyVars(bare, 1), TvoRetOk);
    const Snapshot before = Snap(M(0));
    // The model without environment is tried in both positions of both calls, since either
    // argument can be the one that lacks it.
    EXPECT_EQ(TvoSwap(models_[0], bare), TvoRetPosBug);
    EXPECT_EQ(TvoSwap(bare, models_[0]), TvoRetPosBug);
    EXPECT_EQ(TvoClone(models_[0], bare), TvoRetPosBug);
    EXPECT_EQ(TvoClone(bare, models_[0]), TvoRetPosBug);
    EXPECT_TRUE(Snap(M(0)) == before);
    EXPECT_EQ(ModelPeer::NumVars(*ModelOf(bare)), 1);
    EXPECT_FALSE(ModelPeer::Cleared(M(0)));
    EXPECT_FALSE(ModelPeer::Cleared(*ModelOf(bare)));
    // A swap with itself is accepted even without an environment.
    EXPECT_EQ(TvoSwap(bare, bare), TvoRetOk);
    EXPECT_EQ(TvoClone(models_[0], nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoSwap(models_[0], nullptr), TvoRetNullPtr);
    // The fixture does not know this model, so the test frees it, passing the same null
    // environment it was made with.
    TvoFreeModel(nullptr, &bare);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, CloneTest, ::testing::Values(0, 1));

// A named locale other than the classic one, or empty when the system has none.
std::string OtherLocaleName() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "POSIX"}) {
        try {
            // The constructor throws std::runtime_error for a name the system does not know, and
            // the loop goes on to the next. The name comparison drops a candidate that is just
            // another name for the classic locale.
            std::locale loc(name);
            if (loc.name() != std::locale::classic().name()) return loc.name();
        } catch (const std::runtime_error&) {
        }
    }
    return std::string();
}

TEST(CloneLocales, EnvironmentsRestoreEachOthersLocaleAfterSwapAndClone) {
    const std::string other = OtherLocaleName();
    if (other.empty()) GTEST_SKIP() << "no second locale on this system";
    for (int clone = 0; clone <= 1; ++clone) {
        std::locale::global(std::locale::classic());
        TvoEnv classicEnv = nullptr, otherEnv = nullptr;
        ASSERT_EQ(TvoMakeEnv(&classicEnv), TvoRetOk);
        std::locale::global(std::locale(other.c_str()));
        ASSERT_EQ(TvoMakeEnv(&otherEnv), TvoRetOk);
        TvoModel a = nullptr, b = nullptr;
        ASSERT_EQ(TvoMakeModel(classicEnv, &a), TvoRetOk);
        ASSERT_EQ(TvoMakeModel(otherEnv, &b), TvoRetOk);
        // By now each environment was made under a different global locale. After either call the
        // two saved locales have changed places, for the clone as well as for the swap.
        ASSERT_EQ(clone ? TvoClone(a, b) : TvoSwap(a, b), TvoRetOk);
        TvoFreeModel(nullptr, &a);
        TvoFreeModel(nullptr, &b);
        // Starting from the classic locale makes the next step visible: freeing classicEnv
        // switches to the other locale, and freeing otherEnv switches back.
        std::locale::global(std::locale::classic());
        TvoFreeEnv(&classicEnv);
        EXPECT_EQ(std::locale().name(), std::locale(other.c_str()).name());
        TvoFreeEnv(&otherEnv);
        EXPECT_EQ(std::locale().name(), std::locale::classic().name());
    }
    // The global locale belongs to the whole process, so it is put back for the tests that follow.
    std::locale::global(std::locale::classic());
}

}  // namespace
}  // namespace tvo

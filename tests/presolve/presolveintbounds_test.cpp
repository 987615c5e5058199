// The start pass's repair of integer and binary bounds, its verdicts and its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presolvemipfixture.h"

namespace tvo {
namespace {

// Slot of actionCount_ that the repair raises by one per run, whether it changes a bound, stops on
// a verdict or finds the status already decided.
constexpr int kRepairKind = 54;

// One input column with the outcome expected of it. An infeasible verdict goes with left set to
// true, since the repair then stops without writing to the column.
struct RepairCase {
    const char* name;
    char type;
    TvoBoundKey key;
    double lo, up;
    // Expected: the column untouched, or its key and bounds (a missing bound not compared).
    bool left;
    TvoBoundKey newKey;
    // Read only when left is false; the cases with an untouched column carry zeros here.
    double newLo, newUp;
    // TvoSolStatUnk means that the presolve must stay undecided, not that status_ must equal this
    // value.
    TvoSolStatus status;
    const wchar_t* message;  // a line expected in the log, or null
};

// One integer-typed column in one row, repaired.
class RepairProblem : public MipPresolveProblem {
public:
    // The single row has coefficient 1 and only the lower side -10, which the bounds of the cases
    // satisfy by themselves, so the outcome depends on the column's type and bounds alone. The log
    // level is set before the repair runs, because the test reads the log afterwards.
    void Run(const RepairCase& c, int logLevel = 1) {
        SetUpMip({{TvoBndLo, -10, 0, 0}}, {{c.key, c.lo, c.up, 1}}, {{1}}, {c.type}, false);
        intParams.GetElem(TvoPrmIntLogLevel).Get(ParamCur) = logLevel;
        presolve->PresolveDoIntInfeasibleBounds(*work, true, false);
    }
};

TEST(IntBoundsRepairTest, Cases) {
    // The texts are searched for literally in the log, so a change of wording in the presolve,
    // even of its grammar, has to be made here too.
    const wchar_t* kFractional =
        L"Presolve declared the model infeasible due to a integer variable fixed on a fractional value.";
    const wchar_t* kInvalid =
        L"Presolve declared the model infeasible due to a binary variable fixed on a invalid value.";
    const wchar_t* kLower =
        L"Presolve declared the model infeasible due to a binary variable with a infeasible lower bound.";
    const wchar_t* kUpper =
        L"Presolve declared the model infeasible due to a binary variable with a infeasible upper bound.";
    // The count in this line and the next is 1 because each case has a single column.
    const wchar_t* kBinFixed = L"Presolve detected and fixed 1 binary variables with incorrect bounds.";
    const wchar_t* kIntFixed = L"Presolve detected and fixed 1 integer variable with fractional bounds.";
    const TvoSolStatus kUnk = TvoSolStatUnk;
    // Integer bounds round inwards: [0.3, 4.7] becomes [1, 4], and [1.5, 2.2] becomes [2, 2] with
    // key Fx. [2.3, 2.7] would become [3, 2], hence infeasible, but without a log line. A lower
    // bound of 2.0000001 is close enough to 2 to stay as given. Binary bounds are only clipped to
    // [0, 1], not rounded: [-0.5, 0.3] becomes [0, 0.3], and a lone lower bound of 1 gains the
    // upper bound 1 and so turns Fx.
    const std::vector<RepairCase> cases = {
        {"int rounded inwards", TvoVarTypeInt, TvoBndRa, 0.3, 4.7, false, TvoBndRa, 1, 4, kUnk, kIntFixed},
        {"int within tolerance", TvoVarTypeInt, TvoBndRa, 2.0000001, 5, true, TvoBndRa, 0, 0, kUnk, nullptr},
        {"int range crosses", TvoVarTypeInt, TvoBndRa, 2.3, 2.7, true, TvoBndRa, 0, 0, TvoSolStatIntInf,
         nullptr},
        {"int fixed fractional", TvoVarTypeInt, TvoBndFx, 2.5, 2.5, true, TvoBndFx, 0, 0, TvoSolStatIntInf,
         kFractional},
        {"int lower only", TvoVarTypeInt, TvoBndLo, 1.5, 0, false, TvoBndLo, 2, 1e30, kUnk, kIntFixed},
        {"semi-int upper only", TvoVarTypeSemiInt, TvoBndUp, 0, 3.5, false, TvoBndUp, -1e30, 3, kUnk,
         kIntFixed},
        {"int range meets", TvoVarTypeInt, TvoBndRa, 1.5, 2.2, false, TvoBndFx, 2, 2, kUnk, kIntFixed},
        {"bin free", TvoVarTypeBin, TvoBndFr, 0, 0, false, TvoBndRa, 0, 1, kUnk, kBinFixed},
        {"bin clipped", TvoVarTypeBin, TvoBndRa, -0.5, 0.3, false, TvoBndRa, 0, 0.3, kUnk, kBinFixed},
        {"bin tiny range at 0", TvoVarTypeBin, TvoBndRa, 0, 1e-9, true, TvoBndRa, 0, 0, kUnk, nullptr},
        {"bin proper", TvoVarTypeBin, TvoBndRa, 0, 1, true, TvoBndRa, 0, 0, kUnk, nullptr},
        {"bin fixed invalid", TvoVarTypeBin, TvoBndFx, 0.5, 0.5, true, TvoBndFx, 0, 0, TvoSolStatIntInf,
         kInvalid},
        {"bin lower too high", TvoVarTypeBin, TvoBndRa, 1.5, 2, true, TvoBndRa, 0, 0, TvoSolStatIntInf,
         kLower},
        {"bin upper too low", TvoVarTypeBin, TvoBndUp, 0, -0.5, true, TvoBndUp, 0, 0, TvoSolStatIntInf,
         kUpper},
        {"bin lower only", TvoVarTypeBin, TvoBndLo, 1, 0, false, TvoBndFx, 1, 1, kUnk, kBinFixed},
        {"continuous skipped", TvoVarTypeCont, TvoBndRa, 0.3, 4.7, true, TvoBndRa, 0, 0, kUnk, nullptr},
    };
    for (const RepairCase& c : cases) {
        // The silent run must reach the same bounds, status and count; only the log may differ.
        for (int logLevel : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (logLevel > 0 ? "" : ", silent"));
            // A new problem for each run, since the repair changes the bounds and the stack, and
            // the count checked at the end has to start from zero.
            RepairProblem t;
            t.Run(c, logLevel);
            // With kUnk this compares status_ with itself and holds trivially; the IsUndecided
            // check below does the work for those cases.
            EXPECT_EQ(t.presolve->status_, c.status == kUnk ? t.presolve->status_ : c.status);
            if (c.status == kUnk) {
                EXPECT_TRUE(t.presolve->IsUndecided());
            }
            if (c.left) {
                // This covers proper columns and infeasible ones alike: neither may leave a record
                // for postsolve.
                EXPECT_TRUE(t.presolve->stack_.empty());
                EXPECT_EQ(t.vars.GetKeys()[0], c.key);
                EXPECT_EQ(t.vars.GetLos()[0], c.lo);
                EXPECT_EQ(t.vars.GetUps()[0], c.up);
            } else {
                // One record holds both sides, even when both bounds moved, as from [0.3, 4.7] to
                // [1, 4].
                EXPECT_EQ(t.StackTypes(), std::vector<int>{ActTightBounds});
                EXPECT_EQ(t.vars.GetKeys()[0], c.newKey);
                if (HasLoBound(c.newKey)) {
                    EXPECT_EQ(t.vars.GetLos()[0], c.newLo);
                }
                if (HasUpBound(c.newKey)) {
                    EXPECT_EQ(t.vars.GetUps()[0], c.newUp);
                }
                // A column fixed here is left for the driver's removal of fixed columns, which the
                // work-state check presumes done.
                if (c.newKey != TvoBndFx) {
                    // A raised code of 0 means the check found the work state consistent with the
                    // new bounds.
                    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*t.work, t.presolve->stats_, true); }), 0);
                }
                // Postsolve has to bring back the key as well, for instance Lo for the binary that
                // the repair had turned into Fx.
                t.UndoAll();
                EXPECT_EQ(t.vars.GetKeys()[0], c.key);
            }
            // A case without a message, such as the crossing range, must print no presolve line at
            // all, even at log level 1.
            if (logLevel == 0 || c.message == nullptr)
                EXPECT_EQ(t.logText.find(L"Presolve"), std::wstring::npos)
                    << std::string(t.logText.begin(), t.logText.end());
            else
                EXPECT_NE(t.logText.find(c.message), std::wstring::npos)
                    << std::string(t.logText.begin(), t.logText.end());
            EXPECT_EQ(t.presolve->actionCount_[kRepairKind], 1);
        }
    }
}

// The first column becomes [0, 1] and the second [1, 3]; the third, a binary fixed at 0.5, gives
// the verdict and ends the loop. The fourth, [0.2, 0.7], holds no integer, so only the early stop
// explains its unchanged bounds.
TEST(IntBoundsRepairTest, WarningStreamCarriesTheBinaryCountAndAStopKeepsEarlierRepairs) {
    RepairProblem t;
    std::vector<TvoStream> streams;
    t.SetUpMip(
        {{TvoBndLo, -10, 0, 0}},
        {{TvoBndFr, 0, 0, 1}, {TvoBndRa, 0.5, 3.5, 1}, {TvoBndFx, 0.5, 0.5, 1}, {TvoBndRa, 0.2, 0.7, 1}},
        {{1, 1, 1, 1}}, {TvoVarTypeBin, TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeInt}, false);
    // Installed after the set-up, so that the vector holds only the streams of lines printed from
    // here on. The lambda captures nothing and reaches the vector through the handle.
    t.tools.SetCallbackW(
        [](TvoStream s, const wchar_t*, void* h) { static_cast<std::vector<TvoStream>*>(h)->push_back(s); },
        &streams);
    t.presolve->PresolveDoIntInfeasibleBounds(*t.work, true, false);
    EXPECT_EQ(t.presolve->status_, TvoSolStatIntInf);
    // One record for each column repaired before the stop; the column that caused the verdict adds
    // none.
    EXPECT_EQ(t.StackTypes(), (std::vector<int>{ActTightBounds, ActTightBounds}));
    EXPECT_EQ(t.vars.GetKeys()[3], TvoBndRa);  // after the stop: left alone
    EXPECT_EQ(t.vars.GetLos()[3], 0.2);
    // The counts are printed even after a stop, and they follow the verdict.
    ASSERT_EQ(streams.size(), 3u);  // the verdict, the binary count, the integer count
    EXPECT_EQ(streams[0], TvoStrInfo);
    EXPECT_EQ(streams[1], TvoStrWarning);
    EXPECT_EQ(streams[2], TvoStrInfo);
}

// With the status set beforehand, [0.3, 4.7] is not rounded to [1, 4] and nothing is recorded, yet
// the run still counts.
TEST(IntBoundsRepairTest, DecidedPresolveOnlyCounts) {
    RepairProblem t;
    t.SetUpMip({{TvoBndLo, -10, 0, 0}}, {{TvoBndRa, 0.3, 4.7, 1}}, {{1}}, {TvoVarTypeInt}, false);
    t.presolve->status_ = TvoSolStatIntInf;
    t.presolve->PresolveDoIntInfeasibleBounds(*t.work, true, false);
    EXPECT_TRUE(t.presolve->stack_.empty());
    EXPECT_EQ(t.presolve->actionCount_[kRepairKind], 1);
}

// With the last argument true, a range that meets at one value, here [1.5, 2.2] at 2, is fixed and
// then also removed; with false, as in Cases, only the bound record appears. The proper range [0,
// 3] adds no record.
TEST(IntBoundsRepairTest, RemoveFixedTakesTheMetRangeOut) {
    RepairProblem t;
    t.SetUpMip({{TvoBndLo, -10, 0, 0}}, {{TvoBndRa, 1.5, 2.2, 1}, {TvoBndRa, 0, 3, 1}}, {{1, 1}},
               {TvoVarTypeInt, TvoVarTypeInt}, false);
    t.presolve->PresolveDoIntInfeasibleBounds(*t.work, true, true);
    // The order matters: postsolve undoes records from the top, so the column is restored before
    // its old bounds return.
    EXPECT_EQ(t.StackTypes(), (std::vector<int>{ActTightBounds, ActFixVariable}));
    EXPECT_EQ(t.vars.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(t.work->varsCount_[0], 0);
    // The full check can run here despite the fixed column, because its removal has already
    // updated the work state.
    CheckPresolveWork(*t.work, t.presolve->stats_, true);
}

}  // namespace
}  // namespace tvo

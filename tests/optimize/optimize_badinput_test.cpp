// Bad input through the exported functions: solution files that do not convert, repeated matrix
// entries, numbers that are not numbers, long MPS names. Each case starts from a model that holds
// a small LP; a refusal keeps the model, and the fixture frees it afterwards (the sanitizer build
// checks that this is clean).
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "optimize/optimize_testutil.h"

namespace tvo {
namespace {

// max 3x + 2y s.t. x + y <= 4, x + 3y <= 6, 0 <= x <= 3, y >= 0: x = 3, y = 1, objective 11.
const char kSmallLp[] =
    "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <= 4\n c2: x + 3 y <= 6\nBounds\n x <= 3\nEnd\n";
const double kSmallLpOptimum = 11.0;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Every test starts with the small LP in model_ and with an empty folder of its own in dir_. The
// helpers below report through gtest and need model_ to exist.
class BadInputTest : public OptimizeTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since LoadSmallLp reads into model_, which this class
        // does not create itself.
        OptimizeTest::SetUp();
        // The process id and the test name together give each test its own folder, so test
        // processes running side by side do not delete each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("tvo_badinput_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run may still stand here.
        // Removing a path that does not exist is no error.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // A fatal failure during set-up makes gtest skip the test body, so no test runs on a model
        // that failed to load.
        LoadSmallLp();
    }
    void TearDown() override {
        OptimizeTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    void LoadSmallLp() {
        ASSERT_EQ(TvoReadStringProblem(model_, kSmallLp, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                       TvoProblemFormatLp),
                  TvoRetOk);
    }
    // Binary mode keeps the bytes and newlines exactly as given. The stream is a temporary, closed
    // at the end of its statement, so the file is complete before the path is returned.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The count starts at -1, which no model can have, so a call that leaves it unwritten cannot
    // pass for a real count. EXPECT is used because gtest's ASSERT macros do not compile in a
    // function that returns a value.
    int Cons() {
        int n = -1;
        EXPECT_EQ(TvoGetCons(model_, &n), TvoRetOk);
        return n;
    }
    int Vars() {
        int n = -1;
        EXPECT_EQ(TvoGetVars(model_, &n), TvoRetOk);
        return n;
    }
    // Shows that a refused read left the LP as it was: the two rows and two columns are still
    // there, and the solve still gives 11.
    void ExpectSmallLpSolves() {
        EXPECT_EQ(Cons(), 2);
        EXPECT_EQ(Vars(), 2);
        ASSERT_EQ(Optimize(), TvoRetOk);
        EXPECT_NEAR(Objective(), kSmallLpOptimum, 1e-9);
    }

    std::filesystem::path dir_;
};

TEST_F(BadInputTest, SolutionFilesThatDoNotConvertAreReadErrors) {
    struct Case {
        const char* label;
        std::string bytes;  // a folder when empty and folder is set
        bool folder;
        int code;
    };
    // In UTF-8 the byte 0x86 can continue a character but not start one, and 0xff and 0xfe never
    // occur. The third case puts the bad bytes behind a valid beginning, so they are met after
    // some text has already been converted.
    const Case cases[] = {
        {"first byte 0x86", "\x86", false, TvoRetReadSolFile},
        {"first byte 0xff", "\xff", false, TvoRetReadSolFile},
        {"bad byte later", "<?xml version=\"1.0\"?>\n<TarvoSolution>\n\xff\xfe</TarvoSolution>\n", false,
         TvoRetReadSolFile},
        {"a folder", "", true, TvoRetOpenFile},
    };
    // Both readers are called through one signature. The loop bound of 2 and the two labels in the
    // trace below have to follow this table.
    const std::function<int(TvoModel, const char*)> readers[] = {TvoReadSolution, TvoReadMipDebugSol};
    for (const Case& c : cases) {
        for (std::size_t r = 0; r < 2; ++r) {
            SCOPED_TRACE(std::string(c.label) + (r == 0 ? " / TvoReadSolution" : " / TvoReadMipDebugSol"));
            std::string path = (dir_ / "x.sol").string();
            // Each round reuses the name x.sol. The folder case follows cases that leave a regular
            // file there, and create_directory cannot make a folder in its place.
            std::filesystem::remove_all(path);
            if (c.folder)
                std::filesystem::create_directory(path);
            else
                path = WriteFile("x.sol", c.bytes);
            EXPECT_EQ(readers[r](model_, path.c_str()), c.code);
            ExpectSmallLpSolves();
        }
    }
}

TEST_F(BadInputTest, RepeatedEntryIsRefusedByOptimizeAndTheModelKept) {
    const std::string path =
        WriteFile("dup.mps",
                  "NAME DUPENTRY\nROWS\n N obj\n L c1\nCOLUMNS\n x obj -1 c1 1\n x c1 2\n"
                  "RHS\n rhs c1 3\nENDATA\n");
    ASSERT_EQ(TvoReadProblem(model_, path.c_str()), TvoRetOk);
    // Reading has succeeded, so the repeated entry (1 and then 2 for x in c1) is still to be
    // found. Clearing the log ties the message checked below to the optimize call.
    log_.clear();
    EXPECT_EQ(Optimize(), TvoRetIndexDup);
    EXPECT_TRUE(Has(L"Variable x (0) has more than one entry in constraint c1 (0)")) << log_;
    // One row and one column are the sizes of the file just read; the fixture's LP has two of
    // each.
    EXPECT_EQ(Cons(), 1);
    EXPECT_EQ(Vars(), 1);
    // Refused again, not cleared in between.
    EXPECT_EQ(Optimize(), TvoRetIndexDup);
}

// Numbers that are not numbers, and an infinite objective, set where the building functions take
// them (outside debug mode) or read from MPS words: refused by every optimize, the model kept.
TEST_F(BadInputTest, NonNumbersAreRefusedByOptimizeAndTheModelKept) {
    struct Case {
        const char* label;
        // Returns the setter's own code, so the test can tell a value refused while building from
        // one refused by Optimize.
        std::function<int(TvoModel)> spoil;
        const wchar_t* line;
    };
    const Case cases[] = {
        {"NaN lower bound", [](TvoModel m) { return TvoSetLoVarsI(m, 1, kNaN); },
         L"Variable y (1) has a bound that is not a number"},
        {"NaN right-hand side", [](TvoModel m) { return TvoSetUpConsI(m, 0, kNaN); },
         L"Constraint c1 (0) has a bound that is not a number"},
        {"NaN coefficient", [](TvoModel m) { return TvoSetAIJ(m, 1, 0, kNaN); },
         L"Variable x (0) has a coefficient that is not a finite number in constraint c2 (1)"},
        {"NaN objective", [](TvoModel m) { return TvoSetObjVarsI(m, 0, kNaN); },
         L"Variable x (0) has an objective coefficient that is not a finite number"},
        {"infinite objective", [](TvoModel m) { return TvoSetObjVarsI(m, 1, kInf); },
         L"Variable y (1) has an objective coefficient that is not a finite number"},
        {"minus infinite objective", [](TvoModel m) { return TvoSetObjVarsI(m, 1, -kInf); },
         L"Variable y (1) has an objective coefficient that is not a finite number"},
        {"NaN objective constant", [](TvoModel m) { return TvoSetObjFix(m, kNaN); },
         L"The objective constant is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Reloads for each case; otherwise the NaN bound of the first case would still be in the
        // model and could be reported in place of the next case's value.
        LoadSmallLp();
        ASSERT_EQ(c.spoil(model_), TvoRetOk);
        log_.clear();
        EXPECT_EQ(Optimize(), TvoRetNan);
        EXPECT_TRUE(Has(c.line)) << log_;
        EXPECT_EQ(Cons(), 2);
        EXPECT_EQ(Vars(), 2);
        // Starts as optimal, so a call that returns without writing the status fails the
        // comparison below.
        TvoSolStatus status = TvoSolStatOpt;
        EXPECT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
        EXPECT_NE(status, TvoSolStatOpt);
    }
}

TEST_F(BadInputTest, NanWordOfMpsIsRefusedInEveryMode) {
    const std::string path = WriteFile("nan.mps",
                                       "NAME NANCOEF\nROWS\n N obj\n L c1\nCOLUMNS\n x obj nan c1 1\n"
                                       "RHS\n rhs c1 3\nENDATA\n");
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        // The file is read with debug mode off in both rounds, and the mode under test is set
        // afterwards, so the rounds differ in the optimize call alone.
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 0), TvoRetOk);
        ASSERT_EQ(TvoReadProblem(model_, path.c_str()), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, debug), TvoRetOk);
        EXPECT_EQ(Optimize(), TvoRetNan);
        EXPECT_EQ(Cons(), 1);
        EXPECT_EQ(Vars(), 1);
    }
}

TEST_F(BadInputTest, FreeMpsWithA300CharacterNameReadsAndSolves) {
    const std::string name(300, 'v');
    // min -v s.t. v <= 3, v <= 10 (bound): v = 3, objective -3.
    const std::string path =
        WriteFile("long.mps", "NAME LONGNAME\nROWS\n N obj\n L c1\nCOLUMNS\n " + name +
                                  " obj -1 c1 1\nRHS\n rhs c1 3\nBOUNDS\n UP bnd " + name + " 10\nENDATA\n");
    ASSERT_EQ(TvoReadProblem(model_, path.c_str()), TvoRetOk);
    // MPS keeps the model's sense, which the LP of the fixture set to maximize.
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMin), TvoRetOk);
    // The column's index is 0, so the variable starts at -1 to show that the lookup by the full
    // 300 characters really wrote it.
    int idx = -1;
    ASSERT_EQ(TvoGetIdxNameVars(model_, name.c_str(), &idx), TvoRetOk);
    EXPECT_EQ(idx, 0);
    ASSERT_EQ(Optimize(), TvoRetOk);
    // Under the fixture's maximize sense, -v would be best at v = 0 and give 0, so -3 also
    // confirms the change of sense.
    EXPECT_NEAR(Objective(), -3.0, 1e-9);
}

}  // namespace
}  // namespace tvo

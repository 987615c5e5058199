// Where a model's log goes (callbacks, file, console) and the host's own lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "env/env.h"
#include "model_testutil.h"

namespace tvo {

// Checks where log lines go (callback, file or console) and how text is converted on the way. Most
// tests print through the public calls and compare the fixture's log_, or the contents of a
// temporary file, with the exact line, including the stream prefix and the newline. Others check
// that refused arguments and failed file openings leave the model's data alone. EnvPeer reads the
// console switch of an environment, which the last test needs to show how that switch is shared
// between models.
class EnvPeer {
public:
    static bool Console(const Env& env) { return env.log_.GetConsole(); }
};

namespace {

std::string ReadFile(const std::string& path) {
    // Binary mode returns the bytes as they were written. A file that cannot be opened reads as an
    // empty string, so an empty result alone does not prove that the file exists.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LoggingTest : public ModelTest {
protected:
    void TearDown() override {
        ModelTest::TearDown();
        // path_ stays empty unless the test called Path(), so tests without a log file remove
        // nothing.
        if (!path_.empty()) std::remove(path_.c_str());
    }
    // A file name of this process in the temporary directory.
    const std::string& Path() {
        // The process id keeps test processes running at the same time apart. Within one process
        // the name repeats, so each test has to remove its file.
        path_ = "/tmp/tarvo_logging_test_" + std::to_string(::getpid()) + ".log";
        return path_;
    }
    std::string path_;
};

TEST_F(LoggingTest, FileReceivesLinesUntilTheNullName) {
    ASSERT_EQ(TvoSetLoggingFile(model_, Path().c_str()), TvoRetOk);
    ASSERT_EQ(TvoPrint(model_, "first line", TvoStrInfo), TvoRetOk);
    ASSERT_EQ(TvoSetLoggingFile(model_, nullptr), TvoRetOk);
    ASSERT_EQ(TvoPrint(model_, "second line", TvoStrInfo), TvoRetOk);
    // The match is exact: the second line must be absent because the null name had already
    // detached the file.
    EXPECT_EQ(ReadFile(path_), "<Info> first line\n");
    // The wide form names the same file; null again leaves no file.
    ASSERT_EQ(TvoSetLoggingFileW(model_, std::wstring(path_.begin(), path_.end()).c_str()), TvoRetOk);
    ASSERT_EQ(TvoSetLoggingFileW(model_, nullptr), TvoRetOk);
    ASSERT_EQ(TvoPrint(model_, "third line", TvoStrInfo), TvoRetOk);
    // Opening the file again emptied it, so the first line is gone, and the third was printed
    // after the file had been detached.
    EXPECT_EQ(ReadFile(path_), "");
}

TEST_F(LoggingTest, FailedOpeningIsReportedAndKeepsTheModel) {
    ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
    const char* name = "/nonexistent-tarvo-dir/log.txt";
    EXPECT_EQ(TvoSetLoggingFile(model_, name), TvoRetOpenFile);
    EXPECT_TRUE(Has(L"Tarvo could not open the file : /nonexistent-tarvo-dir/log.txt"));
    EXPECT_EQ(ModelPeer::NumVars(M()), 2);
    // A failed opening is reported like other errors but does not trigger the clear that follows
    // an internal error.
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

TEST_F(LoggingTest, IllFormedFileNameChangesNothing) {
    ASSERT_EQ(TvoSetLoggingFile(model_, Path().c_str()), TvoRetOk);
    // C3 begins a two-byte sequence that never gets its second byte. The name is refused before
    // the current file is given up, so the next line still arrives there.
    EXPECT_EQ(TvoSetLoggingFile(model_, "bad\xc3"), TvoRetUtf8Conversion);
    ASSERT_EQ(TvoPrint(model_, "still here", TvoStrWarning), TvoRetOk);
    EXPECT_NE(ReadFile(path_).find("<Warning> still here\n"), std::string::npos);
}

TEST_F(LoggingTest, Utf8TextReachesWideCallbackAsCharacters) {
    // C3 A9 is U+00E9 and E2 82 AC is U+20AC, so five bytes must reach the callback as two
    // characters.
    ASSERT_EQ(TvoPrint(model_, "caf\xc3\xa9 \xe2\x82\xac", TvoStrWarning), TvoRetOk);
    EXPECT_EQ(log_, L"<Warning> caf\u00e9 \u20ac\n");
}

void CollectUtf8(TvoStream, const char* text, void* handle) {
    // The handle comes back as the untyped pointer given at registration, so it must point to a
    // std::string.
    static_cast<std::string*>(handle)->append(text);
}

TEST_F(LoggingTest, WideTextReachesUtf8CallbackAsBytes) {
    std::string bytes;
    // Removes the wide callback first, leaving the UTF-8 one as the receiver under test.
    ASSERT_EQ(TvoSetLoggingCallbackW(model_, nullptr, nullptr), TvoRetOk);
    ASSERT_EQ(TvoSetLoggingCallback(model_, &CollectUtf8, &bytes), TvoRetOk);
    ASSERT_EQ(TvoPrintW(model_, L"\u00e9", TvoStrError), TvoRetOk);
    EXPECT_EQ(bytes, "<Error> \xc3\xa9\n");
}

TEST_F(LoggingTest, IllFormedTextIsRefusedUnwritten) {
    EXPECT_EQ(TvoPrint(model_, "ab\xff", TvoStrInfo), TvoRetUtf8Conversion);
    // The valid start of the text must not appear either: the whole text is converted before
    // anything is written.
    EXPECT_FALSE(Has(L"ab"));
    EXPECT_TRUE(Has(L"Tarvo returned : 34"));
}

TEST_F(LoggingTest, TextLongerThanTheBufferIsWrittenWhole) {
    const std::string text(5000, 'x');
    ASSERT_EQ(TvoPrint(model_, text.c_str(), TvoStrLog), TvoRetOk);
    // Comparing the whole log rules out a cut text as well as one split into pieces with extra
    // prefixes or newlines.
    EXPECT_EQ(log_, L"<Log> " + std::wstring(5000, L'x') + L"\n");
}

// Refused arguments leave the model's data alone, whatever the mode.
TEST_F(LoggingTest, RefusedPrintArgumentsKeepTheModel) {
    ASSERT_EQ(TvoAddEmptyCons(model_, 3), TvoRetOk);
    for (int debug = 0; debug <= 1; ++debug) {
        SetDebug(debug);
        EXPECT_EQ(TvoPrint(model_, nullptr, TvoStrInfo), TvoRetNullPtr);
        EXPECT_EQ(TvoPrintW(model_, L"x", static_cast<TvoStream>(-1)), TvoRetIndexSmall);
        EXPECT_EQ(TvoPrintW(model_, L"x", TvoStrEnd), TvoRetIndexLarge);
        // TvoStrAll is refused with the same code as an internal error, yet the three constraints
        // must remain, because a refused argument does not clear the model.
        EXPECT_EQ(TvoPrint(model_, "x", TvoStrAll), TvoRetPosBug);
        EXPECT_EQ(ModelPeer::NumCons(M()), 3);
        EXPECT_FALSE(ModelPeer::Cleared(M()));
    }
}

TEST_F(LoggingTest, ConsoleSwitchValueTwoOnlyRefusedInDebugMode) {
    Log& log = ModelPeer::GetTools(M());
    ASSERT_EQ(TvoSetLoggingToConsole(model_, TvoOff), TvoRetOk);
    EXPECT_FALSE(log.GetConsole());
    // With debug mode off the range is not checked, and 2 counts as on.
    EXPECT_EQ(TvoSetLoggingToConsole(model_, static_cast<TvoOnOff>(2)), TvoRetOk);
    EXPECT_TRUE(log.GetConsole());
    SetDebug(1);
    // Switched off again so that the final check can show that neither refused call changed the
    // setting.
    ASSERT_EQ(TvoSetLoggingToConsole(model_, TvoOff), TvoRetOk);
    EXPECT_EQ(TvoSetLoggingToConsole(model_, static_cast<TvoOnOff>(2)), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetLoggingToConsole(model_, static_cast<TvoOnOff>(-1)), TvoRetIndexSmall);
    EXPECT_FALSE(log.GetConsole());
}

TEST(LoggingConsole, SwitchesModelAndEnvironmentButNotTheOtherModel) {
    TvoEnv env = nullptr;
    TvoModel a = nullptr, b = nullptr;
    ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
    ASSERT_EQ(TvoMakeModel(env, &a), TvoRetOk);
    ASSERT_EQ(TvoMakeModel(env, &b), TvoRetOk);
    ASSERT_EQ(TvoSetLoggingToConsole(a, TvoOff), TvoRetOk);
    EXPECT_FALSE(ModelPeer::GetTools(*ModelOf(a)).GetConsole());
    // Switching through model a also switches its environment, while b keeps its own setting.
    EXPECT_FALSE(EnvPeer::Console(*EnvOf(env)));
    EXPECT_TRUE(ModelPeer::GetTools(*ModelOf(b)).GetConsole());
    ASSERT_EQ(TvoSetLoggingToConsole(b, TvoOn), TvoRetOk);
    EXPECT_TRUE(EnvPeer::Console(*EnvOf(env)));
    // The same holds the other way: b turns the environment on again and a stays off.
    EXPECT_FALSE(ModelPeer::GetTools(*ModelOf(a)).GetConsole());
    TvoFreeModel(env, &a);
    TvoFreeModel(env, &b);
    TvoFreeEnv(&env);
}

}  // namespace
}  // namespace tvo

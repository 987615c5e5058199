/*
 * Tests that freeing an Env puts the global locale back to the one in force when it was created,
 * that Swap exchanges these saved locales, and that the console switch takes non-zero values as
 * on. The global locale belongs to the whole process, so the fixture sets it to the classic one
 * before and after each locale test.
 */
#include "env/env.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

namespace tvo {

class EnvPeer {
public:
    static bool Console(const Env& env) { return env.log_.GetConsole(); }
};

namespace {

// A named locale other than the classic one, or empty when the system has none.
std::string OtherLocaleName() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "POSIX"}) {
        try {
            std::locale loc(name);
            // A name the system lacks makes the constructor throw. One that loads may still be an
            // alias of the classic locale, with which the tests could not tell the two apart.
            if (loc.name() != std::locale::classic().name()) return loc.name();
        } catch (const std::runtime_error&) {
        }
    }
    return std::string();
}

class EnvTest : public testing::Test {
protected:
    void SetUp() override {
        other_ = OtherLocaleName();
        if (other_.empty()) GTEST_SKIP() << "no second locale on this system";
        std::locale::global(std::locale::classic());
    }
    void TearDown() override { std::locale::global(std::locale::classic()); }
    std::string other_;
};

TEST_F(EnvTest, FreeingReinstatesTheLocaleOfCreation) {
    Env* env = new Env();
    std::locale::global(std::locale(other_.c_str()));
    delete env;
    EXPECT_EQ(std::locale::classic().name(), std::locale().name());

    // Two environments: the one freed last decides.
    Env* first = new Env();
    std::locale::global(std::locale(other_.c_str()));
    Env* second = new Env();
    // Without this step the global locale would already be other_, and the next check would pass
    // whatever the destructor did.
    std::locale::global(std::locale::classic());
    delete second;
    EXPECT_EQ(other_, std::locale().name());
    delete first;
    EXPECT_EQ(std::locale::classic().name(), std::locale().name());
}

TEST_F(EnvTest, SwapExchangesTheSavedLocales) {
    Env* first = new Env();
    std::locale::global(std::locale(other_.c_str()));
    Env* second = new Env();
    // Swapping with itself must change nothing. After the real swap, first holds other_ and second
    // the classic locale.
    first->Swap(*first);
    first->Swap(*second);
    delete first;
    EXPECT_EQ(other_, std::locale().name());
    std::locale::global(std::locale::classic());
    delete second;
    EXPECT_EQ(std::locale::classic().name(), std::locale().name());
}

TEST(EnvConsoleTest, AnyNonZeroValueSwitchesTheConsoleOn) {
    Env env;
    EXPECT_TRUE(EnvPeer::Console(env));
    env.SetConsole(0);
    EXPECT_FALSE(EnvPeer::Console(env));
    env.SetConsole(7);
    EXPECT_TRUE(EnvPeer::Console(env));
}

}  // namespace
}  // namespace tvo

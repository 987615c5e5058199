/*
 * Raises SIGINT in forked children, since one press too many ends the process, and judges them by
 * exit status and by their text on stderr. PressFiveThenResetThenSix exits with 1 to 4 when
 * something inside it goes wrong, so 130 can come only from the ctrl-c handling.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tools/tools.h"

namespace tvo {
namespace {

// Runs body in a forked child whose standard error goes to a pipe; returns what it wrote and
// its wait status.
std::string RunChild(void (*body)(), int& status) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        body();
        _exit(0);
    }
    // The parent's write end must go, or the read loop would wait forever.
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, &status, 0);
    return text;
}

std::string Repeat(const std::string& line, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += line;
    return text;
}

const std::string kPressed = "A Tarvo user has pressed ctrl-c\n";

void PressFiveThenResetThenSix() {
    Tools::InstallCtrlC();
    for (int i = 0; i < 5; ++i) raise(SIGINT);
    if (Tools::GetCtrlC() != 5) _exit(1);
    Tools::ResetCtrlC();
    if (Tools::GetCtrlC() != 0) _exit(2);
    for (int i = 0; i < 5; ++i) raise(SIGINT);
    // Installing again (a second model) does not reset the count.
    Tools::InstallCtrlC();
    if (Tools::GetCtrlC() != 5) _exit(3);
    raise(SIGINT);
    // Reached only if the sixth press since the reset returns.
    _exit(4);
}

TEST(CtrlCTest, SixthPressWithoutResetEndsTheProcessWith130) {
    int status = 0;
    std::string text = RunChild(&PressFiveThenResetThenSix, status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(130, WEXITSTATUS(status));
    // Five presses before the reset and six after it print 11 lines; the last press prints its own
    // line before the kill message.
    EXPECT_EQ(Repeat(kPressed, 11) + "Tarvo forced killed by ctrl-c\n", text);
}

void PressFive() {
    Tools::InstallCtrlC();
    for (int i = 0; i < 5; ++i) raise(SIGINT);
    // Hands the count to the parent as the exit status.
    _exit(Tools::GetCtrlC());
}

TEST(CtrlCTest, FivePressesAreCountedAndPrinted) {
    int status = 0;
    std::string text = RunChild(&PressFive, status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(5, WEXITSTATUS(status));
    EXPECT_EQ(Repeat(kPressed, 5), text);
}

}  // namespace
}  // namespace tvo

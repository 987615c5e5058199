/*
 * Checks what a failed assertion prints to the wide error stream and whether an exception follows.
 * The in-process tests swap the buffer of std::wcerr through WcerrCapture and compare the text
 * with Block. The last test forks instead, because mixing wide and narrow output only shows on the
 * real stderr.
 */
#include "tools/assertion.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/assert.hpp>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/exc.h"

namespace tvo {
namespace {

// Redirects the wide error stream for the life of the object.
class WcerrCapture {
public:
    WcerrCapture() : old_(std::wcerr.rdbuf(text_.rdbuf())) {}
    // Runs before text_ is destroyed, so std::wcerr never points to a dead buffer. Setting a
    // buffer also clears the stream's error state, so a badbit set by a test does not leak into
    // the next one.
    ~WcerrCapture() { std::wcerr.rdbuf(old_); }
    std::wstring Text() const { return text_.str(); }

private:
    std::wostringstream text_;
    std::wstreambuf* old_;
};

// Takes its arguments in printed order, with the function last, whereas the handler takes the
// function second, right after the expression.
std::wstring Block(const std::wstring& expr, const std::wstring& file, const std::wstring& line,
                   const std::wstring& function) {
    return L"\nAn internal error in Tarvo occurred.\n\nInformation available :\n\n"
           L"Expression : " +
           expr + L"\nFile       : " + file + L"\nLine       : " + line + L"\nFunction   : " + function +
           L"\n\nPlease contact Tarvo support, so we can fix the bug.\n";
}

TEST(AssertionTest, PrintsTheBlockThenRaises33FromTheHandler) {
    WcerrCapture capture;
    try {
        TvoAssertionFailedMsg("x>0", "void f()", "/a/b/c.cpp", 0);
        FAIL() << "the handler returned";
    } catch (const Exc& e) {
        EXPECT_EQ(TvoRetPosBug, e.code_);
        const ExcTvoData* trace = e.GetBackTrace();
        ASSERT_NE(nullptr, trace);
        ASSERT_EQ(1u, trace->size());
        // The trace names the handler's own file; the path of the failed expression appears only
        // in the printed text.
        EXPECT_EQ("assertion.cpp", (*trace)[0].file);
        EXPECT_NE(std::string::npos, (*trace)[0].function.find("TvoAssertionFailedMsg"));
    }
    EXPECT_EQ(Block(L"x>0", L"/a/b/c.cpp", L"0", L"void f()"), capture.Text());
}

TEST(AssertionTest, NoThrowFormOnlyPrints) {
    WcerrCapture capture;
    TvoAssertionFailedNoThrow("p!=nullptr", "g", "d.h", 12);
    EXPECT_EQ(Block(L"p!=nullptr", L"d.h", L"12", L"g"), capture.Text());
}

TEST(AssertionTest, MacrosAndBoostChecksEndInTheHandler) {
    WcerrCapture capture;
    int x = 0;
    int code = 0;
    try {
        TVO_ASSERT(x > 0);
    } catch (const Exc& e) {
        code = e.code_;
    }
    EXPECT_EQ(TvoRetPosBug, code);
    EXPECT_NE(std::wstring::npos, capture.Text().find(L"Expression : x > 0\n"));

    code = 0;
    try {
        BOOST_ASSERT(x == 1);
    } catch (const Exc& e) {
        code = e.code_;
    }
    EXPECT_EQ(TvoRetPosBug, code);
    EXPECT_NE(std::wstring::npos, capture.Text().find(L"Expression : x == 1\n"));

    TVO_ASSERT_NOTHROW(x == 2);
    EXPECT_NE(std::wstring::npos, capture.Text().find(L"Expression : x == 2\n"));
}

TEST(AssertionTest, BadErrorStreamDoesNotHideTheNextBlock) {
    WcerrCapture capture;
    // With badbit set, insertions write nothing, so the block can appear only if the handler
    // clears the state first.
    std::wcerr.setstate(std::ios::badbit);
    TvoAssertionFailedNoThrow("a", "b", "c", 1);
    EXPECT_EQ(Block(L"a", L"c", L"1", L"b"), capture.Text());
}

// In a child process with stderr on a pipe: the block on the real error stream must not stop the
// host's narrow writes to stderr that follow it.
TEST(AssertionTest, NarrowErrorOutputStillWorksAfterTheBlock) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        TvoAssertionFailedNoThrow("e", "f", "g", 3);
        std::fprintf(stderr, "narrow after\n");
        std::fflush(stderr);
        // Skips the exit handlers and the test framework state copied from the parent.
        _exit(0);
    }
    // While the parent holds a write end open, read never reports the end of the data.
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Narrowing character by character works because the block is plain ASCII.
    std::wstring block = Block(L"e", L"g", L"3", L"f");
    EXPECT_EQ(std::string(block.begin(), block.end()) + "narrow after\n", text);
}

}  // namespace
}  // namespace tvo

/*
 * Checks what a Log hands to the console, a wide callback, a UTF-8 callback or a file, and
 * compares its number and text writers with plain stream output. A delivery test registers a
 * Capture as the callback handle, writes through Logs or GetStream, and then reads the recorded
 * calls. Text stays pending until a flush, a full buffer, a settings change or destruction pushes
 * it out, and several tests rely on that order. The number tests run the fast writer and a
 * standard stream side by side under equal settings and demand the same result.
 */
#include "logging/log.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tools/excinfo.h"

namespace tvo {
namespace {

// One delivery as a callback saw it. Both callback kinds share this form, so a single list can
// show the order in which they ran.
struct Received {
    TvoStream stream;
    std::wstring text;  // the wide text, or the UTF-8 bytes widened one by one
    bool wide;
};

// Passed as the callback handle, so it must be alive whenever the log may still deliver. Where a
// test declares it after its Log it is destroyed first, so such a test flushes its text before it
// ends.
struct Capture {
    std::vector<Received> calls;
    bool throwNext = false;
};

void WideCallback(TvoStream s, const wchar_t* text, void* handle) {
    Capture* c = static_cast<Capture*>(handle);
    if (c->throwNext) {
        // Cleared before the throw, so exactly one delivery fails and the next is recorded. The
        // text of the failed delivery is not kept.
        c->throwNext = false;
        throw 42;
    }
    c->calls.push_back({s, text, true});
}

void Utf8Callback(TvoStream s, const char* text, void* handle) {
    std::string bytes(text);
    // Each byte becomes one wide character without decoding, so the euro sign gives three
    // elements. Wide() converts in the same way, which lets expected UTF-8 text be compared
    // directly.
    static_cast<Capture*>(handle)->calls.push_back({s, std::wstring(bytes.begin(), bytes.end()), false});
}

std::wstring Joined(const Capture& c) {
    std::wstring all;
    for (const Received& r : c.calls) all += r.text;
    return all;
}

// The code of the Exc that f raised, or 0 when it returned.
int CodeOf(const std::function<void()>& f) {
    return test::ExcCodeOf(f, 0);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that could not be opened adds no characters and so reads as an empty string.
    // Comparing with non-empty text then fails as it should.
    text << in.rdbuf();
    return text.str();
}

// Owns a fresh directory and removes it with its contents at the end of the scope. The file tests
// declare it before their Log, so the log is destroyed before the directory goes.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the trailing X characters in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tvo_log_test_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

TEST(LogDeliveryTest, ConsoleOnlyWithoutCallbacks) {
    Log log;
    testing::internal::CaptureStdout();
    // The double shows the default number format, scientific with seven decimals: 1.0 becomes
    // 1.0000000e+00.
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "hello " << 1.0 << std::endl;
    log.Logs(TvoStrError, LogSrcGeneral, false) << "bad" << std::endl;
    EXPECT_EQ("<Info> hello 1.0000000e+00\n<Error> bad\n", testing::internal::GetCapturedStdout());

    // A callback replaces the console, whatever the console switch says.
    Capture cap;
    log.SetCallbackW(&WideCallback, &cap);
    testing::internal::CaptureStdout();
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "quiet" << std::endl;
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_EQ(1u, cap.calls.size());
    EXPECT_EQ(L"<Info> quiet\n", cap.calls[0].text);
}

TEST(LogDeliveryTest, ConsoleIsUtf8WhateverTheLocale) {
    Log log;
    log.SetPrefix(false);
    testing::internal::CaptureStdout();
    // U+00E9 becomes the two bytes C3 A9. The lone surrogate D800 has no UTF-8 form, so the
    // console gets the replacement character EF BF BD and the x after it still appears.
    log.GetStream(TvoStrInfo) << static_cast<wchar_t>(0xE9) << static_cast<wchar_t>(0xD800) << L"x"
                              << std::endl;
    EXPECT_EQ("\xC3\xA9\xEF\xBF\xBDx\n", testing::internal::GetCapturedStdout());
}

TEST(LogDeliveryTest, WideCallbackFirstThenUtf8WithSameStream) {
    Log log;
    Capture cap;
    // The UTF-8 callback is registered first and still runs second, so the delivery order does not
    // follow the order of registration.
    log.SetCallback(&Utf8Callback, &cap);
    log.SetCallbackW(&WideCallback, &cap);
    log.Logs(TvoStrWarning, LogSrcGeneral, false) << static_cast<wchar_t>(0x20AC) << std::endl;
    ASSERT_EQ(2u, cap.calls.size());
    EXPECT_TRUE(cap.calls[0].wide);
    EXPECT_FALSE(cap.calls[1].wide);
    EXPECT_EQ(TvoStrWarning, cap.calls[0].stream);
    EXPECT_EQ(TvoStrWarning, cap.calls[1].stream);
    EXPECT_EQ(std::wstring(L"<Warning> ") + static_cast<wchar_t>(0x20AC) + L"\n", cap.calls[0].text);
    EXPECT_EQ(Wide("<Warning> \xE2\x82\xAC\n"), cap.calls[1].text);
    EXPECT_EQ(&Utf8Callback, log.GetCallback());
    EXPECT_EQ(&WideCallback, log.GetCallbackW());
    EXPECT_EQ(&cap, log.GetCallbackHandle());
    EXPECT_EQ(&cap, log.GetCallbackHandleW());
}

TEST(LogDeliveryTest, LevelZeroOrBelowDeliversNothing) {
    for (int level : {0, -1}) {
        Log log;
        Capture cap;
        log.SetCallbackW(&WideCallback, &cap);
        log.SetLogLevel(level);
        EXPECT_EQ(level, log.GetLogLevel());
        std::wostream& os = log.Logs(TvoStrInfo, LogSrcGeneral, false);
        os << "dropped" << std::endl;
        // Dropping text is not a stream error. A failed state here would also swallow what is
        // written after the level is raised.
        EXPECT_TRUE(os.good());
        // Text pending at a level change goes out under the old level, so it is dropped too.
        os << "pending";
        log.SetLogLevel(5);
        EXPECT_TRUE(cap.calls.empty());
        log.Logs(TvoStrInfo, LogSrcGeneral, false) << "shown" << std::endl;
        EXPECT_EQ(L"<Info> shown\n", Joined(cap));
    }
}

TEST(LogDeliveryTest, InvalidStreamRaises33) {
    Log log;
    const TvoStream bad[] = {TvoStrAll, TvoStrEnd, static_cast<TvoStream>(7)};
    for (TvoStream s : bad) {
        // CodeOf gives 0 when the call returns normally, so a stream number that is silently
        // accepted fails the comparison.
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { log.Logs(s, LogSrcGeneral, false); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { log.Logs(s, LogSrcGeneral, "a.cpp", 1, false); }));
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { log.GetStream(s); }));
    }
}

TEST(LogDeliveryTest, BadCharacterOrThrowingCallbackDoesNotSilenceTheLog) {
    Log log;
    Capture cap;
    log.SetCallback(&Utf8Callback, &cap);
    log.SetPrefix(false);
    // Unlike the console, the UTF-8 callback gets no replacement character: the unconvertible DC00
    // costs the whole message, including the valid letter before it.
    log.GetStream(TvoStrInfo) << L"a" << static_cast<wchar_t>(0xDC00) << std::endl;
    EXPECT_TRUE(cap.calls.empty());
    std::wostream& os = log.GetStream(TvoStrInfo);
    os << L"after" << std::endl;
    EXPECT_TRUE(os.good());
    EXPECT_EQ(L"after\n", Joined(cap));

    Log wide;
    Capture wcap;
    wide.SetCallbackW(&WideCallback, &wcap);
    wide.SetPrefix(false);
    wcap.throwNext = true;
    // The exception must not leave this statement, since nothing here catches it. A standard
    // stream that meets an exception while flushing sets its bad bit, which would mute later
    // writes, so the next line checks that selecting the stream again gives a working one.
    wide.GetStream(TvoStrInfo) << L"lost" << std::endl;
    wide.GetStream(TvoStrInfo) << L"kept" << std::endl;
    EXPECT_EQ(L"kept\n", Joined(wcap));
}

TEST(LogBufferTest, LongMessageArrivesInChunksOf5000) {
    Log log;
    Capture cap;
    log.SetCallbackW(&WideCallback, &cap);
    std::wostream& os = log.Logs(TvoStrLog, LogSrcGeneral, false);
    os << std::wstring(12000 - 7, L'x');  // with the 6-character prefix and one more, 12000
    // The count is 6 + 11993 + 1 = 12000. Two full chunks of 5000 leave 2000 for the flush, and
    // the sizes add up only if the prefix is written once, at the start of the first chunk.
    os << L'y' << std::flush;
    ASSERT_EQ(3u, cap.calls.size());
    EXPECT_EQ(5000u, cap.calls[0].text.size());
    EXPECT_EQ(5000u, cap.calls[1].text.size());
    EXPECT_EQ(2000u, cap.calls[2].text.size());
    EXPECT_EQ(L"<Log> x", cap.calls[0].text.substr(0, 7));
    for (const Received& r : cap.calls) EXPECT_EQ(TvoStrLog, r.stream);
}

TEST(LogBufferTest, SetterDeliversPendingTextUnderOldSettings) {
    Log log;
    log.SetPrefix(false);
    testing::internal::CaptureStdout();
    // Without a flush this text is still pending when SetConsole runs. The setter has to push it
    // out before it changes the switch, or the console would lose it.
    log.GetStream(TvoStrInfo) << "to console";
    log.SetConsole(false);
    log.GetStream(TvoStrInfo) << "nowhere" << std::endl;
    EXPECT_EQ("to console", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(log.GetConsole());

    Capture first, second;
    log.SetCallbackW(&WideCallback, &first);
    log.GetStream(TvoStrDebug) << "one";
    // The same rule for callbacks: "one" belongs to the handle that was set when it was written,
    // although no line end followed it.
    log.SetCallbackW(&WideCallback, &second);
    log.GetStream(TvoStrDebug) << "two" << std::endl;
    EXPECT_EQ(L"one", Joined(first));
    EXPECT_EQ(L"two\n", Joined(second));
}

TEST(LogPrefixTest, FormsOfThePrefix) {
    Log log;
    Capture cap;
    log.SetCallbackW(&WideCallback, &cap);
    // A short file name is padded to 15 characters and the line number to 4, so abc.cpp gets eight
    // spaces and 412 gets one. The next call shows that longer values are printed in full, and
    // that an empty message still gets its prefix.
    log.Logs(TvoStrWarning, LogSrcDualSimplex, "abc.cpp", 412, false) << "m" << std::endl;
    log.Logs(TvoStrDebug, LogSrcGeneral, "averyveryverylongname.cpp", 12345, false) << std::endl;
    // GetStream selects the stream without a prefix even while prefixes are on, which suits text
    // that continues an earlier line.
    log.GetStream(TvoStrError) << "cont" << std::endl;
    log.SetPrefix(false);
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "bare" << std::endl;
    log.Logs(TvoStrInfo, LogSrcGeneral, "abc.cpp", 1, false) << "bare" << std::endl;
    ASSERT_EQ(5u, cap.calls.size());
    EXPECT_EQ(L"<Warning><abc.cpp        ::412 > m\n", cap.calls[0].text);
    EXPECT_EQ(L"<Debug><averyveryverylongname.cpp::12345> \n", cap.calls[1].text);
    EXPECT_EQ(L"cont\n", cap.calls[2].text);
    EXPECT_EQ(TvoStrError, cap.calls[2].stream);
    EXPECT_EQ(L"bare\n", cap.calls[3].text);
    EXPECT_EQ(L"bare\n", cap.calls[4].text);
}

TEST(LogPrefixTest, NumberFormatIsResetOnEverySelection) {
    Log log;
    Capture cap;
    log.SetCallbackW(&WideCallback, &cap);
    log.SetPrefix(false);
    log.GetStream(TvoStrInfo) << std::fixed << std::setprecision(2) << 1.0 << std::endl;
    // Selecting the stream again undoes the fixed format with two decimals from the line before,
    // so one caller's manipulators cannot leak into another's message.
    log.GetStream(TvoStrInfo) << 1.0 << L" " << -2.5e-12 << std::endl;
    EXPECT_EQ(L"1.00\n1.0000000e+00 -2.5000000e-12\n", Joined(cap));
}

TEST(LogPrefixTest, ThreadNameInMultiThreadMode) {
    Log log;
    Capture cap;
    log.SetCallbackW(&WideCallback, &cap);
    log.SetDoMT(true);
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "mt" << std::endl;
    std::wostringstream name;
    // The expected name is the thread handle in lower-case hex without a 0x, and it stands in its
    // own brackets ahead of the stream name.
    name << std::hex << static_cast<unsigned long>(pthread_self());
    EXPECT_EQ(L"<" + name.str() + L"><Info> mt\n", Joined(cap));
    cap.calls.clear();
    log.SetDoMT(false);
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "st" << std::endl;
    EXPECT_EQ(L"<Info> st\n", Joined(cap));
}

TEST(LogFileTest, FileHoldsExactlyWhatWasWrittenWhileSet) {
    TempDir dir;
    const std::string path = dir.File("run.log");
    {
        // Gives the file earlier content, so the final comparison also proves that SetFileLog
        // starts the file afresh.
        std::ofstream old(path);
        old << "old content\n";
    }
    Log log;
    log.SetConsole(false);
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "before" << std::endl;
    log.SetFileLog(Wide(path).c_str());
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "inside " << static_cast<wchar_t>(0x1F600) << std::endl;
    log.GetStream(TvoStrInfo) << "pending";
    // A null name ends file logging. "pending" has no line end, so it reaches the file only
    // because the setter flushes before closing.
    log.SetFileLog(nullptr);
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "after" << std::endl;
    EXPECT_EQ("<Info> inside \xF0\x9F\x98\x80\npending", ReadFile(path));
}

TEST(LogFileTest, NonAsciiFileNameIsOpenedByItsUtf8Bytes) {
    TempDir dir;
    std::wstring name =
        Wide(dir.File("")) + static_cast<wchar_t>(0xE9) + L"t" + static_cast<wchar_t>(0x20AC) + L".log";
    Log log;
    log.SetConsole(false);
    log.SetFileLog(name.c_str());
    log.GetStream(TvoStrInfo) << "x" << std::endl;
    log.SetFileLog(nullptr);
    EXPECT_EQ("x\n", ReadFile(dir.File("\xC3\xA9t\xE2\x82\xAC.log")));

    // A lone surrogate in a file name raises a conversion error. A replacement character would
    // quietly open a file with another name.
    std::wstring bad = Wide(dir.File("")) + static_cast<wchar_t>(0xD800);
    EXPECT_EQ(TvoRetUtf8Conversion, CodeOf([&] { log.SetFileLog(bad.c_str()); }));
}

TEST(LogFileTest, UnopenableFileReportsAndClearsTheName) {
    TempDir dir;
    // The directory "missing" is never created, so the open must fail. The caller learns of it
    // twice: by the raised code and by an error message through the callback.
    const std::string path = dir.File("missing/x.log");
    Log log;
    Capture cap;
    log.SetCallbackW(&WideCallback, &cap);
    EXPECT_EQ(TvoRetOpenFile, CodeOf([&] { log.SetFileLog(Wide(path).c_str()); }));
    ASSERT_EQ(1u, cap.calls.size());
    EXPECT_EQ(TvoStrError, cap.calls[0].stream);
    EXPECT_EQ(L"<Error> Tarvo could not open the file : " + Wide(path) + L"\n", cap.calls[0].text);
    // A child made afterwards does not fail on the name, and the log goes on.
    Log child(log);
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << "on" << std::endl;
    EXPECT_EQ(L"<Info> on\n", cap.calls.back().text);
}

TEST(LogFileTest, ChildAppendsToTheParentsFile) {
    TempDir dir;
    const std::string path = dir.File("shared.log");
    Log parent;
    parent.SetConsole(false);
    parent.SetPrefix(false);
    parent.SetFileLog(Wide(path).c_str());
    parent.GetStream(TvoStrInfo) << "p1" << std::endl;
    {
        // The child has to open the file for appending. Truncating it would lose p1, and a
        // separate write position would let parent and child overwrite each other. The p3 after
        // this block shows that destroying the child leaves the parent's file usable.
        Log child(parent);
        child.GetStream(TvoStrInfo) << "c1" << std::endl;
        parent.GetStream(TvoStrInfo) << "p2" << std::endl;
        child.GetStream(TvoStrInfo) << "c2" << std::endl;
    }
    parent.GetStream(TvoStrInfo) << "p3" << std::endl;
    EXPECT_EQ("p1\nc1\np2\nc2\np3\n", ReadFile(path));
}

TEST(LogChildTest, ChildCopiesTheParentsSettings) {
    Log parent;
    // Two captures, so that a child which mixed up the two handles would be noticed.
    Capture cap, capW;
    parent.SetCallback(&Utf8Callback, &cap);
    parent.SetCallbackW(&WideCallback, &capW);
    parent.SetConsole(false);
    parent.SetLogLevel(3);
    parent.SetPrefix(false);
    Log child(parent);
    EXPECT_EQ(3, child.GetLogLevel());
    EXPECT_FALSE(child.GetConsole());
    EXPECT_EQ(&Utf8Callback, child.GetCallback());
    EXPECT_EQ(&cap, child.GetCallbackHandle());
    EXPECT_EQ(&WideCallback, child.GetCallbackW());
    EXPECT_EQ(&capW, child.GetCallbackHandleW());
    testing::internal::CaptureStdout();
    child.Logs(TvoStrInfo, LogSrcGeneral, false) << "c" << std::endl;
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(L"c\n", Joined(cap));
    EXPECT_EQ(L"c\n", Joined(capW));
}

TEST(LogTimeTest, TimersRunOnlyForTimeItems) {
    Log log;
    // An item that is not a time yields exactly 0. The time items below are only bounded, because
    // the clock is running.
    EXPECT_EQ(0.0, log.GetTime(TvoInfoDbPrimObj));
    double t = log.GetTime(TvoInfoDbOptTime);
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 3600.0);
    EXPECT_GE(log.GetTime(TvoInfoDbNetPrimTime), 0.0);
}

TEST(LogDestructionTest, PendingTextIsDeliveredAtDestruction) {
    // Declared outside the inner block because the log's destructor still calls the callback with
    // this handle.
    Capture cap;
    {
        Log log;
        log.SetCallbackW(&WideCallback, &cap);
        log.GetStream(TvoStrInfo) << "last words";
    }
    EXPECT_EQ(L"last words", Joined(cap));
}

// A locale whose number punctuation differs from the classic one.
class CommaPunct : public std::numpunct<wchar_t> {
protected:
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    // Groups of three digits: 1234567 is written as 1.234.567 under this locale.
    std::string do_grouping() const override { return "\3"; }
};

// The stream settings of one comparison: flags, precision, width and fill.
struct NumberSetup {
    std::ios_base::fmtflags flags;
    std::streamsize precision;
    std::streamsize width;
    wchar_t fill;
    bool comma;  // the locale above instead of the classic one
};

void Prepare(std::wostringstream& os, const NumberSetup& setup) {
    // The locale takes ownership of the new facet and deletes it with the last locale that uses
    // it.
    os.imbue(setup.comma ? std::locale(std::locale::classic(), new CommaPunct) : std::locale::classic());
    os.flags(setup.flags);
    os.precision(setup.precision);
    // A width holds for one formatted output and then falls back to 0, so each comparison prepares
    // new streams.
    os.width(setup.width);
    os.fill(setup.fill);
}

// `os << LogNumber(x)` against `os << x` under the same settings; the trailing mark shows that
// the width was used up the same way.
template <class T>
void ExpectSameAsStream(const NumberSetup& setup, T value) {
    std::wostringstream fast;
    std::wostringstream reference;
    Prepare(fast, setup);
    Prepare(reference, setup);
    // If the fast writer left the width set, the mark itself would be padded and the two strings
    // would differ.
    fast << LogNumber(value) << L'|';
    reference << value << L'|';
    EXPECT_EQ(reference.str(), fast.str())
        << "flags " << setup.flags << " precision " << setup.precision << " width " << setup.width;
    EXPECT_EQ(reference.width(), fast.width());
    EXPECT_EQ(reference.rdstate(), fast.rdstate());
}

const std::ios_base::fmtflags kSci = std::ios::scientific;
const std::ios_base::fmtflags kFix = std::ios::fixed;

TEST(LogNumberTest, DoublesAsTheStreamWritesThem) {
    // Besides common layouts, the rows reach widths of 200 and precisions of 120, where the text
    // gets long. With fill 0, width 4 and two fixed decimals, 1.0 fills the field as 1.00, while
    // infinity becomes 0inf. Setting the scientific and fixed flags together selects hexadecimal
    // floating point.
    const NumberSetup setups[] = {
        {kSci, 7, 0, L' ', false},
        {kSci | std::ios::left, 7, 10, L' ', false},
        {kSci | std::ios::right, 5, 12, L' ', false},
        {kSci, 0, 0, L' ', false},
        {kSci, -1, 0, L' ', false},
        {kSci, 17, 30, L'*', false},
        {kSci | std::ios::left, 7, 128, L'-', false},
        {kSci, 7, 200, L'-', false},
        {kSci, 100, 0, L' ', false},
        {kSci, 120, 0, L' ', false},
        {kFix | std::ios::left, 3, 12, L' ', false},
        {kFix | std::ios::right, 2, 4, L'0', false},
        {kFix, 0, 0, L' ', false},
        {kFix, 20, 0, L' ', false},
        // Forms the stream keeps for itself.
        {std::ios::fmtflags(), 6, 0, L' ', false},
        {kSci | kFix, 6, 0, L' ', false},
        {kSci | std::ios::showpos, 7, 0, L' ', false},
        {kSci | std::ios::uppercase, 7, 0, L' ', false},
        {kFix | std::ios::showpoint, 0, 0, L' ', false},
        {kSci | std::ios::internal, 7, 16, L'#', false},
        {kFix, 3, 0, L' ', true},
        {kSci, 7, 0, L' ', true},
    };
    // Chosen for rounding and range. 2.5 with no decimals and 0.125 with two lie exactly half way
    // between two results; 9.99999995e-5 with five decimals rounds up to 1.00000e-04 and changes
    // its exponent; -0.00049 with three decimals becomes -0.000 and keeps its sign. 5e-324 is the
    // smallest positive double.
    std::vector<double> values = {
        0.0,      -0.0, 1.0,           -1.5,       0.5,       2.5,      0.125, 1e-300,   5e-324,    DBL_MAX,
        -DBL_MAX, 1e22, 9.99999995e-5, 123456.789, 1234567.0, -0.00049, 1e100, HUGE_VAL, -HUGE_VAL, NAN};
    // The fixed seed makes a failure repeatable, as the standard defines this generator's
    // sequence.
    std::mt19937_64 bits(12345);
    for (int i = 0; i < 300; ++i) {
        std::uint64_t b = bits();
        double v;
        // Random bits taken as a double cover the whole exponent range and can also give NaN or
        // infinity.
        std::memcpy(&v, &b, sizeof(v));
        values.push_back(v);
        // A shift by 40 leaves 24 bits, scaled by a power of two from -40 to 39. This adds values
        // of moderate size, which raw bit patterns rarely give.
        values.push_back(std::ldexp(static_cast<double>(b >> 40), static_cast<int>(b % 80) - 40));
    }
    for (const NumberSetup& setup : setups)
        for (double v : values) ExpectSameAsStream(setup, v);
}

TEST(LogNumberTest, IntegersAsTheStreamWritesThem) {
    // Padding treats the sign in different ways: -42 right-aligned in six places with fill 0 is
    // 000-42, while internal alignment in eight places with fill _ is -_____42.
    const NumberSetup setups[] = {
        {std::ios::fmtflags(), 6, 0, L' ', false},
        {std::ios::dec | std::ios::left, 6, 10, L' ', false},
        {std::ios::right, 6, 6, L'0', false},
        {std::ios::left, 6, 140, L'.', false},
        {std::ios::dec | std::ios::showbase, 6, 0, L' ', false},
        {std::ios::hex, 6, 0, L' ', false},
        {std::ios::oct | std::ios::showbase, 6, 0, L' ', false},
        {std::ios::showpos, 6, 0, L' ', false},
        {std::ios::internal, 6, 8, L'_', false},
        {std::ios::fmtflags(), 6, 0, L' ', true},
    };
    // LLONG_MIN has no positive counterpart in its type, so a writer that simply negates it would
    // overflow.
    const long long wide[] = {0, 1, -1, 7, -42, 1234567, LLONG_MAX, LLONG_MIN};
    // The int values are tested apart because hex and octal show a negative number at the width of
    // its type: -5 is fffffffb as an int but has sixteen digits as a long long.
    const int narrow[] = {0, 5, -5, 1000000, INT_MAX, INT_MIN};
    for (const NumberSetup& setup : setups) {
        for (long long v : wide) ExpectSameAsStream(setup, v);
        for (int v : narrow) ExpectSameAsStream(setup, v);
    }
}

TEST(LogNumberTest, NarrowTextAsTheStreamWritesIt) {
    const std::string longText(300, 'q');
    // The empty text must still fill a field of 12, the 300 characters exceed it, and "Iters : "
    // takes four fill characters. For text, internal alignment pads in front, as right alignment
    // does.
    const char* texts[] = {"", "Iters : ", "x", longText.c_str()};
    const NumberSetup setups[] = {
        {std::ios::fmtflags(), 6, 0, L' ', false},
        {std::ios::left, 6, 12, L'.', false},
        {std::ios::right, 6, 12, L' ', false},
        {std::ios::internal, 6, 12, L' ', false},
    };
    for (const NumberSetup& setup : setups) {
        for (const char* text : texts) {
            std::wostringstream fast;
            std::wostringstream reference;
            Prepare(fast, setup);
            Prepare(reference, setup);
            LogPutNarrow(fast, text) << L'|';
            reference << text << L'|';
            EXPECT_EQ(reference.str(), fast.str());
        }
        std::wostringstream fast;
        Prepare(fast, setup);
        // Tested without a reference stream, since the standard does not allow << on a null
        // pointer. The writer must set the bad bit instead of reading from it.
        LogPutNarrow(fast, nullptr);
        EXPECT_TRUE(fast.bad());
    }
}

}  // namespace
}  // namespace tvo

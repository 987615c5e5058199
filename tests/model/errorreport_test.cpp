/*
 * Checks the text that PrintErrorReport writes to a log for an exception, line by line and with
 * the stream each line used. Failure builds an exception with a chosen code and back-trace by
 * raising it and adding places as if it passed through callers. The fixture's log delivers its
 * output to Collect, which splits it into lines_, and Report returns the text of one report for
 * comparison. The tests then vary the code, the places, the log level and the prefix.
 */
#include "model/errorreport.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <string>
#include <utility>
#include <vector>

#include "logging/log.h"

namespace {

using tvo::Exc;
using tvo::Log;

typedef std::pair<TvoStream, std::wstring> Line;

// Collects the delivered text line by line, with the stream each line arrived on.
void Collect(TvoStream stream, const wchar_t* text, void* handle) {
    // handle is the pointer given to SetCallbackW, here the address of the fixture's lines_.
    auto* lines = static_cast<std::vector<Line>*>(handle);
    std::wstring chunk(text);
    size_t start = 0;
    // Empty lines are kept, so "a\n\nb" gives "a", "" and "b".
    for (size_t end; (end = chunk.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines->push_back(Line(stream, chunk.substr(start, end - start)));
    // Text after the last newline counts as a line of its own, while a chunk that ends in a
    // newline adds no empty one. A line delivered in two chunks would therefore appear as two.
    if (start < chunk.size()) lines->push_back(Line(stream, chunk.substr(start)));
}

// Fills up with blanks to width, as the report does for its fields: "77" at width 10 gets eight
// blanks. Longer text is returned whole, and the comparison keeps the unsigned subtraction from
// wrapping.
std::wstring Padded(const std::wstring& text, size_t width) {
    return text + std::wstring(text.size() < width ? width - text.size() : 0, L' ');
}

// File and function of each place, innermost first. Failure needs at least one entry, since it
// reads where[0] unchecked.
typedef std::vector<std::pair<const char*, const char*>> Places;

// An Exc raised at the first (file, function) place and passed out through the others.
Exc Failure(int code, const Places& where, int firstLine = 10) {
    try {
        tvo::ExcRaise(code, where[0].first, where[0].second, firstLine);
    } catch (Exc& e) {
        // Later places get made-up line numbers from their position: the second is 101, the third
        // 102. Only the first uses firstLine.
        for (size_t k = 1; k < where.size(); ++k)
            e.AddBackTrace(where[k].first, where[k].second, 100 + int(k));
        return e;
    }
    // Reached only if ExcRaise returned without throwing; the code 0 then makes the calling test
    // fail on its expected text.
    return Exc(0);
}

// Gives each test a fresh log whose output lands in lines_, at level 3 and without prefixes.
class ErrorReportTest : public ::testing::Test {
protected:
    ErrorReportTest() {
        log_.SetCallbackW(Collect, &lines_);
        log_.SetPrefix(false);
        log_.SetLogLevel(3);
    }

    // Drops the lines of any earlier report first, so the result belongs to this call alone. The
    // streams stay behind in lines_ for tests that check them. e may be null.
    std::vector<std::wstring> Report(const Exc* e) {
        lines_.clear();
        tvo::PrintErrorReport(e, log_);
        // The report must leave the log level as it found it; this is checked after every report
        // made through here.
        EXPECT_EQ(log_.GetLogLevel(), 3);
        std::vector<std::wstring> text;
        for (const Line& l : lines_) text.push_back(l.second);
        return text;
    }

    // The description lines of a report: those after the name line and before the back-trace.
    std::vector<std::wstring> Description(int code) {
        const Exc e = Failure(code, {{"../memmanager/memstat.cpp", "void f()"}});
        std::vector<std::wstring> all = Report(&e);
        std::vector<std::wstring> desc;
        // Index 4 skips the blank line, the "Tarvo returned" line, another blank and the name
        // line. The loop also ends at the end of the text, in case no back-trace heading follows.
        for (size_t k = 4; k < all.size() && all[k] != L"Back-trace : "; ++k) desc.push_back(all[k]);
        return desc;
    }

    Log log_;
    std::vector<Line> lines_;
};

TEST_F(ErrorReportTest, FullReportShowsOnlyTheModelMethodsSignature) {
    // The three places show what is reported of each: the path is reduced to the file name, and
    // the function appears only for model.cpp, while the two memory manager files get a fixed
    // text. The lines come out as 77, 101 and 102.
    const Exc e = Failure(TvoRetSpace,
                          {{"../memmanager/memalloc.h", "T* tvo::MemAlloc::AllocCWay(...)"},
                           {"../memmanager/memman.cpp", "void tvo::MemManager::SetSize(...)"},
                           {"../model/model.cpp", "int tvo::Model::AddVar(double)"}},
                          77);
    const std::vector<std::wstring> expected = {
        L"",
        L"Tarvo returned : 2",
        L"",
        L"Name : TvoRetSpace",
        L"Desc : Tarvo requested a block of memory from the system, which",
        L"     : were not allocated. Please check available memory ressources",
        L"     : on your machine.",
        L"Back-trace : ",
        L"",
        L"File     : " + Padded(L"memalloc.h", 60),
        L"Function : " + Padded(L"Tarvo internal function", 60),
        L"Line     : " + Padded(L"77", 10),
        L"",
        L"File     : " + Padded(L"memman.cpp", 60),
        L"Function : " + Padded(L"Tarvo internal function", 60),
        L"Line     : " + Padded(L"101", 10),
        L"",
        L"File     : " + Padded(L"model.cpp", 60),
        L"Function : " + Padded(L"int tvo::Model::AddVar(double)", 60),
        L"Line     : " + Padded(L"102", 10),
        L"",
    };
    EXPECT_EQ(Report(&e), expected);
    for (const Line& l : lines_) EXPECT_EQ(l.first, TvoStrError);
}

TEST_F(ErrorReportTest, EveryModelSourceFileShowsItsSignature) {
    // Marks the border of the file name rule: model_params.cpp shows its signature, but
    // modelguard.h, without the underscore, and model_.cpp, with nothing after it, do not.
    const Exc e =
        Failure(TvoRetIndexLarge, {{"../model/model_params.cpp", "void tvo::Model::SetIntParam(int, int)"},
                                   {"../model/modelguard.h", "void tvo::Guard()"},
                                   {"../model/model_.cpp", "void g()"}});
    std::vector<std::wstring> all = Report(&e);
    std::vector<std::wstring> functions;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (const std::wstring& line : all)
        if (line.rfind(L"Function : ", 0) == 0) functions.push_back(line);
    ASSERT_EQ(functions.size(), 3u);
    EXPECT_EQ(functions[0], L"Function : " + Padded(L"void tvo::Model::SetIntParam(int, int)", 60));
    EXPECT_EQ(functions[1], L"Function : " + Padded(L"Tarvo internal function", 60));
    EXPECT_EQ(functions[2], L"Function : " + Padded(L"Tarvo internal function", 60));
}

// A failure raised inside a lambda of a method body names the method, not the lambda.
TEST_F(ErrorReportTest, LambdasAreReportedAsTheirMethod) {
    // The places cover a lambda with parameters, one nested in another, one in a const method and
    // one that is only a template argument. The first three are cut at the first "::<lambda", and
    // the last must stay whole.
    const Exc e = Failure(
        TvoRetBoundError,
        {{"../model/model_optimize.cpp",
          "tvo::Model::OptimizeCheckBounds()::<lambda(const tvo::RowColData&, int, const wchar_t*)>"},
         {"../model/model_optimize.cpp", "void tvo::Model::OptimizeCheckBounds()"},
         {"../model/model_optimize.cpp", "tvo::Model::Optimize()::<lambda()>::<lambda(int)>"},
         {"../model/model_attrget.cpp", "tvo::Model::GetCons(int*) const::<lambda()>"},
         {"../model/model_optimize.cpp", "void tvo::Model::Optimize()"},
         {"../model/model_fileio.cpp", "void tvo::Run(F) [with F = tvo::Model::ReadProblem()::<lambda()>]"}});
    std::vector<std::wstring> functions;
    for (const std::wstring& line : Report(&e))
        if (line.rfind(L"Function : ", 0) == 0) functions.push_back(line);
    // The first and third lines gain "void", which their raw text lacks but the method's own entry
    // in the same back-trace has. GetCons has no such entry and is expected without a return type.
    const std::vector<std::wstring> expected = {
        L"Function : " + Padded(L"void tvo::Model::OptimizeCheckBounds()", 60),
        L"Function : " + Padded(L"void tvo::Model::OptimizeCheckBounds()", 60),
        L"Function : " + Padded(L"void tvo::Model::Optimize()", 60),
        L"Function : " + Padded(L"tvo::Model::GetCons(int*) const", 60),
        L"Function : " + Padded(L"void tvo::Model::Optimize()", 60),
        L"Function : " + Padded(L"void tvo::Run(F) [with F = tvo::Model::ReadProblem()::<lambda()>]", 60),
    };
    EXPECT_EQ(functions, expected);
}

TEST_F(ErrorReportTest, DescriptionIsCutAtWordBoundariesAfterAbout55Characters) {
    typedef std::vector<std::wstring> Lines;
    EXPECT_EQ(Description(TvoRetBeginWrong), Lines{L"Desc : Tarvo found wrong begin argument."});
    // The first line breaks after "when", at 57 characters, because "calls" ends at 52, still
    // short of 55.
    EXPECT_EQ(Description(TvoRetOk), (Lines{
                                         L"Desc : This value is returned from Tarvo API function calls when",
                                         L"     : no errors occurred.",
                                     }));
    // A line may also break at a full stop, which then opens the next line.
    const Lines spaceLeak = {
        L"Desc : Tarvo has detected that some allocated memory was not freed",
        L"     : . Please check you have freed all allocated memory. If the",
        L"     : error persist please contact support. since the error could",
        L"     : be a internal bug. ",
    };
    EXPECT_EQ(Description(TvoRetSpaceLeak), spaceLeak);
}

TEST_F(ErrorReportTest, EveryCodeOfTheLibraryGetsItsNameAndUnknownCodesGetNone) {
    // Known codes next to unknown ones: a gap at 5, the value just past 53, a negative one and a
    // large one.
    struct Case {
        int code;
        std::wstring name;
    } cases[] = {{51, L"Name : TvoRetInterrupted"},
                 {53, L"Name : TvoRetUserMisplacedCallback"},
                 {33, L"Name : TvoRetPosBug"},
                 {5, L"Name : "},
                 {54, L"Name : "},
                 {-1, L"Name : "},
                 {1000, L"Name : "}};
    for (const Case& c : cases) {
        const Exc e = Failure(c.code, {{"a.cpp", "void f()"}});
        const std::vector<std::wstring> lines = Report(&e);
        // An assertion that stops the test, because the lines up to index 4 are read below.
        ASSERT_GT(lines.size(), 4u) << c.code;
        EXPECT_EQ(lines[1], L"Tarvo returned : " + std::to_wstring(c.code));
        EXPECT_EQ(lines[3], c.name);
        // The bare label "Name : " has 7 characters, so a longer string means that a name is
        // expected. A description line must then follow, and must be absent for an unknown code.
        const bool known = c.name.size() > 7;
        EXPECT_EQ(lines[4].rfind(L"Desc : ", 0) == 0, known) << c.code;
    }
}

TEST_F(ErrorReportTest, LimitCodesWriteNothingAndStopCodesOneInfoLine) {
    // These codes must produce no output at all, not even a blank line.
    for (int code : {30, 31, 35, 38, 41, 42}) {
        const Exc e = Failure(code, {{"a.cpp", "void f()"}});
        EXPECT_TRUE(Report(&e).empty()) << code;
    }
    struct Case {
        int code;
        const wchar_t* text;
    } stops[] = {{TvoRetUserTerm, L"Tarvo was stopped by user request"},
                 {TvoRetNumerical, L"Tarvo was stopped due to numerical problems detected in the optimizer"}};
    // The blank line goes to the error stream and the message to the info stream, so both are
    // checked apart from the text.
    for (const Case& c : stops) {
        const Exc e = Failure(c.code, {{"a.cpp", "void f()"}});
        EXPECT_EQ(Report(&e), (std::vector<std::wstring>{L"", c.text}));
        ASSERT_EQ(lines_.size(), 2u);
        EXPECT_EQ(lines_[0].first, TvoStrError);
        EXPECT_EQ(lines_[1].first, TvoStrInfo);
    }
}

TEST_F(ErrorReportTest, FailureWithoutBackTraceGetsTheShortNotice) {
    // Expected both for a null exception and for one that was never given a back-trace.
    const std::vector<std::wstring> notice = {L"An error occurred",
                                              L"No back-trace available, please constact Tarvo support"};
    EXPECT_EQ(Report(nullptr), notice);
    const Exc bare(TvoRetPosBug);
    EXPECT_EQ(Report(&bare), notice);

    Exc emptied = Failure(TvoRetNullPtr, {{"a.cpp", "void f()"}});
    // get_error_info returns a pointer to the data held by the exception, so clear() leaves a
    // back-trace that is present but empty. That case ends with a different line from the notice
    // above.
    boost::get_error_info<tvo::ExcTvoInfo>(emptied)->clear();
    const std::vector<std::wstring> lines = Report(&emptied);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"No detailed back-trace available");
}

TEST_F(ErrorReportTest, LinesCarryTheLogsPrefixAndTheLevelIsKept) {
    log_.SetPrefix(true);
    const Exc e = Failure(TvoRetBeginWrong, {{"a.cpp", "void f()"}});
    const std::vector<std::wstring> lines = Report(&e);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[1], L"<Error> Tarvo returned : 25");
    EXPECT_EQ(lines[4], L"<Error> Desc : Tarvo found wrong begin argument.");
    // Level 0 silences the report, and the level must still be 0 afterwards. PrintErrorReport is
    // called directly because Report expects level 3.
    log_.SetLogLevel(0);
    lines_.clear();
    tvo::PrintErrorReport(&e, log_);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(log_.GetLogLevel(), 0);
}

}  // namespace

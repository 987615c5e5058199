// The LP writer over the library's Model, and models going through LP text and back.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <sstream>
#include <string>

#include "model/model.h"
#include "read/lpfakemodel.h"
#include "read/lpreader.h"
#include "write/lpmodelsnapshot.h"
#include "write/lptestmodels.h"
#include "write/lpwriter.h"

namespace tvo {
namespace {

class LpWriteFileTest : public ::testing::Test {
protected:
    LpWriteFileTest() : model_(nullptr) { model_.SetLoggingCallbackW(LpCaptureText, &modelLog_); }

    std::wstring Write(Model& model, bool quiet = true) {
        std::wostringstream out;
        // Typed as the base stream, so this call passes a std::wostream, while
        // FileStreamGetsTheSameText passes a file stream directly.
        std::wostream& plain = out;
        // EXPECT and not ASSERT, as ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(LpCodeOf([&] { WriteLpFile(model, ctx_.tools, plain, quiet); }), 0)
            << ctx_.log << modelLog_;
        return out.str();
    }
    int Read(Model& model, const std::wstring& text) {
        std::wistringstream in(text);
        return LpCodeOf([&] { ReadLpFile(model, ctx_.tools, in, false, true); });
    }

    LpCapturedContext ctx_;
    std::wstring modelLog_;
    // Declared after modelLog_, so the model goes first on destruction and its callback does not
    // outlive the string it points at.
    Model model_;
};

TEST_F(LpWriteFileTest, EmptyModel) {
    EXPECT_EQ(Write(model_, false),
              L"/* File written by Tarvo Optimization Tools */\n\n\nMinimize\nTARVO_OBJ: \n\n"
              L"Subject To\n\nBounds\n\nGenerals\n\nBinaries\nEnd\n");
    EXPECT_EQ(ctx_.log, L"Writing LP file 0 cons 0 vars 0 non zeroes\n");
}

TEST_F(LpWriteFileTest, RowsAreWrittenInIndexOrderAndNamesFallBack) {
    model_.AddEmptyVars(3);
    model_.AddEmptyCons(1);
    const int row = 0;
    const long long begin[] = {0, 3};
    // Given as x2, x0, x1; the line must come out as x0, x1, x2, with the coefficients 1 and -1
    // reduced to their signs.
    const int idx[] = {2, 0, 1};
    const double val[] = {3.0, 1.0, -1.0};
    model_.SetAConsIdx64(1, &row, begin, idx, val);
    model_.SetLoConsI(0, 2.0);
    const std::wstring text = Write(model_, false);
    EXPECT_NE(text.find(L"Subject To\n c0: + x0 -  x1 + 3.0000e+00 x2 >= 2.0000e+00\n"), std::wstring::npos)
        << text;
    // Position 0, so the notice is the first thing logged.
    EXPECT_EQ(ctx_.log.find(L"Reverting to generic names due to unset names\n"), 0u) << ctx_.log;
}

TEST_F(LpWriteFileTest, RandomModelsSurviveWriteAndRead) {
    RandomLpModel generator(97);
    for (int t = 0; t < 60; ++t) {
        Model original(nullptr);
        LpLoadInto(original, generator.Make());
        // Generic names are used at t = 0, 3, 6 and so on, 20 of the 60 models. The parameter is
        // the other way round: 1 asks for generic names.
        const bool names = t % 3 != 0;
        original.SetIntParam(TvoPrmIntLpWriteNames, names ? 0 : 1);
        original.SetIntParam(TvoPrmIntLpWritePrecision, 17);
        original.SetIntParam(TvoPrmIntLpWriteFreeCons, 1);
        const std::wstring text = Write(original);
        Model copy(nullptr);
        ASSERT_EQ(Read(copy, text), 0) << ctx_.log << std::string(text.begin(), text.end());
        SCOPED_TRACE("model " + std::to_string(t));
        ExpectSameModel(LpSnapshotOf(original), LpSnapshotOf(copy), names);
        // A failed ASSERT in the helper returns only to here, so the loop has to stop itself at
        // the first bad model.
        if (HasFailure()) break;
    }
}

TEST_F(LpWriteFileTest, FileStreamGetsTheSameText) {
    RandomLpModel generator(5);
    LpLoadInto(model_, generator.Make());
    model_.SetIntParam(TvoPrmIntLpWriteNames, 1);  // ASCII only, whatever the stream's encoding
    const std::wstring expected = Write(model_);

    const boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("lpwrite-%%%%-%%%%.lp");
    {
        // The block's end flushes and closes the file before it is opened again for reading.
        boost::filesystem::basic_ofstream<wchar_t, std::char_traits<wchar_t>> file(path);
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(LpCodeOf([&] { WriteLpFile(model_, ctx_.tools, file, true); }), 0);
    }
    boost::filesystem::wifstream back(path);
    std::wstringstream text;
    text << back.rdbuf();
    // Closed before removal, since Windows refuses to delete a file that is still open this way.
    back.close();
    boost::filesystem::remove(path);
    EXPECT_EQ(text.str(), expected);
}

}  // namespace
}  // namespace tvo

// Shared pieces of the MPS reader and writer tests: fixed-column lines, a fixture that reads MPS
// text into a fresh model, and the model type the tests run on.
#ifndef TVO_TESTS_READ_MPS_TESTUTIL_H
#define TVO_TESTS_READ_MPS_TESTUTIL_H

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "read/mps_fakemodel.h"
#include "read/mpsreader.ipp"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {
namespace mpstest {

typedef FakeMpsModel TestModel;

// A data line in the fixed columns of the format: fields start in columns 2, 5, 15, 25, 40, 50.
inline std::wstring Fixed(const std::wstring& f1, const std::wstring& f2, const std::wstring& f3 = L"",
                          const std::wstring& f4 = L"", const std::wstring& f5 = L"",
                          const std::wstring& f6 = L"") {
    const std::pair<int, const std::wstring*> fields[] = {{2, &f1},  {5, &f2},  {15, &f3},
                                                          {25, &f4}, {40, &f5}, {50, &f6}};
    std::wstring line;
    for (const auto& f : fields) {
        if (f.second->empty()) continue;
        const std::size_t at = static_cast<std::size_t>(f.first - 1);
        if (line.size() < at) {
            line.resize(at, L' ');
        } else {
            line += L' ';  // a long field moves the rest on
        }
        line += *f.second;
    }
    return line + L"\n";
}

// Lines joined with their ends.
inline std::wstring Text(std::initializer_list<std::wstring> lines) {
    std::wstring text;
    for (const std::wstring& l : lines) text += (!l.empty() && l.back() == L'\n') ? l : l + L"\n";
    return text;
}

class MpsReadTest : public ::testing::Test {
protected:
    // Reads text into a fresh model; the code of the failure, or 0.
    int Read(const std::wstring& text, bool quiet = true) {
        model_.reset(new TestModel(tools_));
        capture_.Clear();
        std::wistringstream in(text);
        MpsHelperT<TestModel> mps(*model_, tools_, in);
        int code = 0;
        try {
            ReadMpsFile(*model_, mps, tools_, in, false, quiet);
        } catch (const Exc& e) {
            code = e.code_;
        }
        numSos_ = mps.GetNumSos();
        return code;
    }

    std::vector<std::wstring> Errors() const { return capture_.Lines(TvoStrError); }
    std::vector<std::wstring> Warnings() const { return capture_.Lines(TvoStrWarning); }
    std::vector<std::wstring> Infos() const { return capture_.Lines(TvoStrInfo); }

    TestModel& M() { return *model_; }

    static std::wstring SyntaxLine(int line) {
        return L"Tarvo has detected syntax error in the mps file at line : " + std::to_wstring(line);
    }
    static std::wstring Failed() { return L"The MPS reader has detected errors in the mps file"; }

    Tools tools_{nullptr};
    LogCapture capture_{tools_};
    std::unique_ptr<TestModel> model_;
    int numSos_ = 0;
};

}  // namespace mpstest
}  // namespace tvo

#endif  // TVO_TESTS_READ_MPS_TESTUTIL_H

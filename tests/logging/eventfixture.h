// A Log whose text is captured through the wide callback, with fresh parameter and information
// tables, for raising optimizer events as a module does.
#ifndef TVO_TESTS_LOGGING_EVENTFIXTURE_H
#define TVO_TESTS_LOGGING_EVENTFIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "logging/log.h"
#include "tools/info.h"
#include "tools/param.h"

namespace tvo {

inline void CaptureText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        prmInt_.SetUpParams();
        prmDb_.SetUpParams();
        infoInt_.SetUp();
        infoDb_.SetUp();
        log_.SetCallbackW(&CaptureText, &text_);
    }

    // Raises an event the way a module does: a non-silent event is ended with an empty text and
    // an end of line.
    void Raise(int source, TvoWhere where, bool silent = false, TvoStream stream = TvoStrLog) {
        std::wostream& os = log_.Logs(stream, static_cast<LogSource>(source), where, prmInt_, prmDb_,
                                      infoInt_, infoDb_, silent);
        if (!silent) os << L"" << std::endl;
    }

    // Everything delivered since the last call.
    std::wstring Take() {
        std::wstring t;
        t.swap(text_);
        return t;
    }

    static std::vector<std::wstring> Lines(const std::wstring& text) {
        std::vector<std::wstring> lines;
        std::wstring::size_type start = 0, end;
        while ((end = text.find(L'\n', start)) != std::wstring::npos) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (start < text.size()) lines.push_back(text.substr(start));
        return lines;
    }

    long long& I(TvoInfoInt item) { return infoInt_.Item(item).Value(); }
    double& D(TvoInfoDb item) { return infoDb_.Item(item).Value(); }
    void SetPrm(TvoParamInt p, int value) { prmInt_.GetElem(p).Get(ParamCur) = value; }

    static double Seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    std::wstring text_;
    Log log_;
    Param<int> prmInt_;
    Param<double> prmDb_;
    Info<long long> infoInt_;
    Info<double> infoDb_;
};

}  // namespace tvo

#endif  // TVO_TESTS_LOGGING_EVENTFIXTURE_H

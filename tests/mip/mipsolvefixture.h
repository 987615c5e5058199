// A small mixed-integer problem with the solution, pool, tables and history a whole MIP solve is
// handed, the solve's log captured as text.
#ifndef TVO_TESTS_MIP_MIPSOLVEFIXTURE_H
#define TVO_TESTS_MIP_MIPSOLVEFIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "mip/branchcutscript.h"
#include "mip/mip.h"
#include "mip/miphistory.h"
#include "solution/solutionpool.h"
#include "transform/lptestproblem.h"

namespace tvo {

struct MipSolveProblem : public LpTestProblem {
    MipSolveProblem() : pool(&tools) {
        pool.SetMaxSol(10);
        tools.SetConsole(false);
        tools.SetCallbackW(&Capture, &log);
    }

    // Columns of the given types (TvoVarTypeInt, ...) over the rows and columns of Build.
    void SetTypes(const std::vector<char>& types) {
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
    }
    std::unique_ptr<Mip> MakeMip(OptimizeCallback callback = nullptr, void* userData = nullptr) {
        return std::make_unique<Mip>(tools, m, n, intParams, dbParams, objConst, cons, vars, cols, 0, nullptr,
                                     nullptr, history, &sol, &pool, &intInfo, &dbInfo, 0, nullptr, callback,
                                     nullptr, userData);
    }
    int& IntParam(int p) { return intParams.GetElem(p).Get(ParamCur); }
    // Times the text occurs in the log so far.
    int Count(const std::wstring& text) const {
        int count = 0;
        for (std::size_t at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    static void Capture(TvoStream, const wchar_t* text, void* handle) {
        *static_cast<std::wstring*>(handle) += text;
    }

    ScriptedSearch search;
    SolutionPool pool;
    MipHistory history;
    std::wstring log;
};

}  // namespace tvo

#endif  // TVO_TESTS_MIP_MIPSOLVEFIXTURE_H

// Small steps shared by the solve frames (the LP frame and the node optimizer): the callback
// handle record, the hand-over between the double and long double factor and solution of a
// transformed problem, and the closing time line.
#ifndef TVO_OPTIMIZE_SOLVEHELPERS_H
#define TVO_OPTIMIZE_SOLVEHELPERS_H

#include <iomanip>
#include <ostream>
#include <sstream>

#include "logging/log.h"
#include "model/callbackhandle.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

inline CallbackHandle MakeHandle(Info<long long>* intInfo, Info<double>* dbInfo, Tools* tools) {
    CallbackHandle handle{};
    handle.intInfo = intInfo;
    handle.dbInfo = dbInfo;
    handle.tools = tools;
    return handle;
}

// The long double factor and solution of the transformed problem start from the double ones.
inline void PrepareQuad(LpTransform& transform) {
    Lu<long double>& luQuad = *transform.GetLuQuad();
    const Lu<double>& lu = *transform.GetLu();
    luQuad.SetDim(transform.GetNumCons());
    luQuad.CopyDualWeights(lu);
    luQuad.CopyParams(lu);
    transform.GetSolQuad()->Copy(*transform.GetSol(), false);
}

// And hand their result back.
inline void CopyBackFromQuad(LpTransform& transform) {
    Lu<double>& lu = *transform.GetLu();
    const Lu<long double>& luQuad = *transform.GetLuQuad();
    transform.GetSol()->Copy(*transform.GetSolQuad(), false);
    lu.SetDim(transform.GetNumCons());
    lu.CopyDualWeights(luQuad);
    lu.CopyParams(luQuad);
}

// "Optimizer Time  : " with the seconds, formatted apart so that the log stream keeps its own
// number format.
inline void WriteOptimizerTime(Tools& tools, LogSource source, double seconds) {
    // At level 0 the sink drops every line; formatting the number would be all the work done.
    if (tools.GetLogLevel() <= 0) return;
    std::wostringstream time;
    time << std::left << std::setw(12) << std::fixed << std::setprecision(3) << seconds;
    tools.Logs(TvoStrLog, source, false) << L"Optimizer Time  : " << time.str() << std::endl;
}

}  // namespace tvo

#endif  // TVO_OPTIMIZE_SOLVEHELPERS_H

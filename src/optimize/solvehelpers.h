// Small steps shared by the solve frames (the LP frame and the node optimizer): the callback
// handle record, the hand-over between the double and long double factor and solution of a
// transformed problem, and the closing time line.
#ifndef TVO_OPTIMIZE_SOLVEHELPERS_H
#define TVO_OPTIMIZE_SOLVEHELPERS_H

#include <iomanip>
#include <ostream>
#include <sstream>

#include <boost/numeric/conversion/cast.hpp>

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

// Hands a long double solution back to its double record. Data with values near the largest
// double (a coefficient of 1e308) can give the long double run a value beyond it, a reduced cost
// say, which no double holds: then the record is left not defined and the answer is false, for
// the caller to report the numerical trouble it is rather than a fault.
inline bool CopySolFromQuad(Sol<double>& sol, const Sol<long double>& solQuad) {
    try {
        sol.Copy(solQuad, false);
        return true;
    } catch (const boost::numeric::bad_numeric_cast&) {
        return false;
    }
}

// And hand their result back; false as CopySolFromQuad.
inline bool CopyBackFromQuad(LpTransform& transform) {
    Lu<double>& lu = *transform.GetLu();
    const Lu<long double>& luQuad = *transform.GetLuQuad();
    const bool copied = CopySolFromQuad(*transform.GetSol(), *transform.GetSolQuad());
    lu.SetDim(transform.GetNumCons());
    lu.CopyDualWeights(luQuad);
    lu.CopyParams(luQuad);
    return copied;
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

// How many covers, cliques, implications and variable bounds a logic store holds, and the log
// lines that list them in the presolve and branch-and-cut summaries.
#ifndef TVO_MIP_LOGICCOUNTS_H
#define TVO_MIP_LOGICCOUNTS_H

#include <ostream>

#include "logging/log.h"
#include "mip/clique.h"
#include "mip/covers.h"
#include "mip/logics.h"

namespace tvo {

struct LogicCounts {
    long long covers = 0;
    long long cliques = 0;
    long long implications = 0;
    long long varBounds = 0;
    bool Any() const { return covers >= 1 || cliques >= 1 || implications >= 1 || varBounds >= 1; }
};

// A problem without a logic store counts none.
inline LogicCounts CountLogics(Logics* logics) {
    LogicCounts c;
    if (logics == nullptr) return c;
    c.covers = logics->GetCoverGraph().GetNumCovers();
    c.cliques = logics->GetCliqueGraph().GetNumCovers();
    c.implications = logics->GetNumImplications();
    c.varBounds = logics->GetNumVariableBounds();
    return c;
}

// The labels of covers, cliques, implications and variable bounds, padded to the summaries' width.
inline constexpr const wchar_t* kLogicCountLabels[4] = {
    L" - Covers            : ", L" - Cliques           : ", L" - Implications      : ",
    L" - Variable bounds   : "};

// One line per non-zero count.
inline void WriteLogicCounts(Log& log, const LogicCounts& c,
                             const wchar_t* const (&labels)[4] = kLogicCountLabels) {
    const long long counts[4] = {c.covers, c.cliques, c.implications, c.varBounds};
    for (int k = 0; k < 4; ++k)
        if (counts[k] != 0) log.Logs(TvoStrInfo, LogSrcMip, false) << labels[k] << counts[k] << std::endl;
}

}  // namespace tvo

#endif  // TVO_MIP_LOGICCOUNTS_H

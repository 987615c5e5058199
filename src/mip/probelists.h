// The per-direction output of DomainPropagation::DoProbing: for rows and for columns, the items
// whose type, key or bounds the probe derived, on vectors of a context's row and column pools.
#ifndef TVO_MIP_PROBELISTS_H
#define TVO_MIP_PROBELISTS_H

#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"
#include "tools/helperbounds.h"

namespace tvo {

// One probe direction's lists of one item family (kind 0: rows, 1: columns).
struct ProbeList {
    ProbeList(Tools* tools, int kind)
        : idx(tools, kind, __FILE__, __LINE__),
          type(tools, kind, __FILE__, __LINE__),
          key(tools, kind, __FILE__, __LINE__),
          lo(tools, kind, __FILE__, __LINE__),
          up(tools, kind, __FILE__, __LINE__) {}
    int count = 0;
    SmartPtrPool<int> idx;
    SmartPtrPool<char> type;
    SmartPtrPool<char> key;
    SmartPtrPool<double> lo;
    SmartPtrPool<double> up;
};

// Everything one probe direction reports: its result, its row and column lists and its four
// inference counts.
struct ProbeSideLists {
    explicit ProbeSideLists(Tools* tools) : cons(tools, 0), vars(tools, 1) {}
    DomainPropRet result = DomainPropRetNone;
    ProbeList cons;
    ProbeList vars;
    int counts[4] = {0, 0, 0, 0};
};

// Probes item both ways (its upper bound lowered to downUp, then its lower bound raised to upLo)
// into the two side lists; cons and vars are the propagation's attached tables.
inline void ProbeBothWays(DomainPropagation& prop, RowColData& cons, RowColData& vars, int& item,
                          double downUp, double upLo, ProbeSideLists& down, ProbeSideLists& up, bool easy,
                          int limit, bool keepSlackSettings) {
    prop.DoProbing(cons, vars, item, downUp, upLo, down.result, down.cons.count, down.cons.idx.GetPtr(),
                   down.cons.type.GetPtr(), down.cons.key.GetPtr(), down.cons.lo.GetPtr(),
                   down.cons.up.GetPtr(), down.vars.count, down.vars.idx.GetPtr(), down.vars.type.GetPtr(),
                   down.vars.key.GetPtr(), down.vars.lo.GetPtr(), down.vars.up.GetPtr(), down.counts[0],
                   down.counts[1], down.counts[2], down.counts[3], up.result, up.cons.count,
                   up.cons.idx.GetPtr(), up.cons.type.GetPtr(), up.cons.key.GetPtr(), up.cons.lo.GetPtr(),
                   up.cons.up.GetPtr(), up.vars.count, up.vars.idx.GetPtr(), up.vars.type.GetPtr(),
                   up.vars.key.GetPtr(), up.vars.lo.GetPtr(), up.vars.up.GetPtr(), up.counts[0], up.counts[1],
                   up.counts[2], up.counts[3], easy, limit, keepSlackSettings);
}

// A probe direction that proves its side empty (an objective cut-off or primal infeasibility).
inline bool ProbeFailed(DomainPropRet r) {
    return r == DomainPropRetCutOff || r == DomainPropRetPrimalInfeasible;
}

// The type that both probe directions allow, given the current type.
inline char MergeProbeTypes(char current, char t1, char t2) {
    const bool bothBin = t1 == TvoVarTypeBin && t2 == TvoVarTypeBin;
    if (current == TvoVarTypeBin) return current;
    if (current == TvoVarTypeInt || current == TvoVarTypeSemiInt)
        return bothBin ? static_cast<char>(TvoVarTypeBin) : current;
    if (bothBin) return TvoVarTypeBin;
    if (IsIntegerType(t1) && IsIntegerType(t2)) return TvoVarTypeInt;
    return current;
}

}  // namespace tvo

#endif  // TVO_MIP_PROBELISTS_H

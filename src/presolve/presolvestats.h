// Counters of the working problem of a presolve run: rows and columns per bound key and per number
// of active nonzeros (an entry of a row is active while its column is not fixed, an entry of a
// column while its row is not free). Kept current by the reductions, never by a rescan.
#ifndef TVO_PRESOLVE_PRESOLVESTATS_H
#define TVO_PRESOLVE_PRESOLVESTATS_H

namespace tvo {

struct PresolveProStats {
    int consLo;
    int consUp;
    int consRa;
    int consFr;
    int consFx;
    int emptyCons;  // rows that are not free and have no active nonzero
    int singletonCons;
    int doubletonCons;
    int tripletonCons;
    int varsLo;
    int varsUp;
    int varsRa;
    int varsFr;
    int varsFx;
    int emptyVars;  // columns that are not fixed and have no active nonzero
    int singletonVars;
    int doubletonVars;
    int maxConsCount;  // largest row count of the last full recount
    int maxVarsCount;  // largest column count of the last full recount

    // Moves one row (column) from the counter of oldKey to that of newKey. A key outside 0..4 raises
    // 33: a bad oldKey before anything changed, a bad newKey after the oldKey counter went down.
    void UpdateBoundStatsCon(char oldKey, char newKey);
    void UpdateBoundStatsVar(char oldKey, char newKey);
    // The counter of one row (column) key, or null for a key outside 0..4.
    int* ConsKeyCounter(char key);
    int* VarsKeyCounter(char key);
};

// `initial`: filled by the recount at the start of a run; `current`: the live figures.
struct PresolveStats {
    PresolveProStats initial;
    PresolveProStats current;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVESTATS_H

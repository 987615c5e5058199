// Bound-key counters of the presolve statistics records.
#include "presolve/presolvestats.h"

#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

// Gives the address of the field, not its value, so the caller can count up or down in place. The
// pointer refers into this object and must not outlive it.
int* PresolveProStats::ConsKeyCounter(char key) {
    switch (key) {
        case TvoBndLo:
            return &consLo;
        case TvoBndUp:
            return &consUp;
        case TvoBndRa:
            return &consRa;
        case TvoBndFx:
            return &consFx;
        case TvoBndFr:
            return &consFr;
        default:
            return nullptr;
    }
}

// Same mapping as ConsKeyCounter over the column counters; a new bound key needs a case in both,
// or its updates raise.
int* PresolveProStats::VarsKeyCounter(char key) {
    switch (key) {
        case TvoBndLo:
            return &varsLo;
        case TvoBndUp:
            return &varsUp;
        case TvoBndRa:
            return &varsRa;
        case TvoBndFx:
            return &varsFx;
        case TvoBndFr:
            return &varsFr;
        default:
            return nullptr;
    }
}

// With valid keys the sum of the five row counters stays the same: moving a row from TvoBndRa to
// TvoBndFx takes consRa from 4 to 3 and consFx from 2 to 3. Equal keys go down and up again, with
// no net change.
void PresolveProStats::UpdateBoundStatsCon(char oldKey, char newKey) {
    TVO_TRY {
        int* from = ConsKeyCounter(oldKey);
        if (from == nullptr) TVO_THROW(TvoRetPosBug);
        --*from;
        int* to = ConsKeyCounter(newKey);
        if (to == nullptr) TVO_THROW(TvoRetPosBug);
        ++*to;
    }
    TVO_CATCH
}

void PresolveProStats::UpdateBoundStatsVar(char oldKey, char newKey) {
    TVO_TRY {
        int* from = VarsKeyCounter(oldKey);
        if (from == nullptr) TVO_THROW(TvoRetPosBug);
        --*from;
        int* to = VarsKeyCounter(newKey);
        if (to == nullptr) TVO_THROW(TvoRetPosBug);
        ++*to;
    }
    TVO_CATCH
}

}  // namespace tvo

// Bound-key counters of the presolve statistics records.
#include "presolve/presolvestats.h"

#include <gtest/gtest.h>

#include <cstring>

#include "presolvefixture.h"

namespace tvo {
namespace {

PresolveProStats Filled() {
    PresolveProStats s = PresolveProStats();
    int* fields = &s.consLo;
    for (int k = 0; k < 19; ++k) fields[k] = 10 + k;
    return s;
}

bool Same(const PresolveProStats& a, const PresolveProStats& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PresolveProStats, EveryKeyMovesOneItemBetweenItsCounters) {
    const char keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr};
    for (char from : keys)
        for (char to : keys) {
            PresolveProStats s = Filled();
            s.UpdateBoundStatsCon(from, to);
            s.UpdateBoundStatsVar(from, to);
            PresolveProStats want = Filled();
            --*want.ConsKeyCounter(from);
            ++*want.ConsKeyCounter(to);
            --*want.VarsKeyCounter(from);
            ++*want.VarsKeyCounter(to);
            EXPECT_TRUE(Same(s, want)) << int(from) << " -> " << int(to);
        }
    // The free counter precedes the fixed one although the key values are the other way round.
    PresolveProStats s = PresolveProStats();
    EXPECT_EQ(s.ConsKeyCounter(TvoBndFr), &s.consFr);
    EXPECT_EQ(s.ConsKeyCounter(TvoBndFx), &s.consFx);
    EXPECT_EQ(&s.consFr + 1, &s.consFx);
    EXPECT_EQ(&s.varsFr + 1, &s.varsFx);
}

TEST(PresolveProStats, BadKeysRaiseInternalError) {
    // A bad old key changes nothing; a bad new key is found after the old counter went down.
    PresolveProStats s = Filled();
    EXPECT_EQ(RaisedCode([&] { s.UpdateBoundStatsCon(5, TvoBndLo); }), TvoRetPosBug);
    EXPECT_EQ(RaisedCode([&] { s.UpdateBoundStatsVar(-1, TvoBndLo); }), TvoRetPosBug);
    EXPECT_TRUE(Same(s, Filled()));

    EXPECT_EQ(RaisedCode([&] { s.UpdateBoundStatsCon(TvoBndUp, 5); }), TvoRetPosBug);
    PresolveProStats want = Filled();
    --want.consUp;
    EXPECT_TRUE(Same(s, want));
    EXPECT_EQ(RaisedCode([&] { s.UpdateBoundStatsVar(TvoBndRa, 5); }), TvoRetPosBug);
    --want.varsRa;
    EXPECT_TRUE(Same(s, want));
}

}  // namespace
}  // namespace tvo

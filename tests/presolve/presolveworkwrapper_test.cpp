// The presolve work state: construction, counts and candidate lists, bound-key statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "presolvefixture.h"

namespace tvo {
namespace {

// Compares the structs byte for byte, so a change in one counter is enough to make them differ and
// no list of fields has to be kept up. It gives a plain yes or no and does not tell which counter
// moved.
bool SameStats(const PresolveProStats& a, const PresolveProStats& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Row 0: Fx over columns 0, 1 (an equality doubleton; column 0 is a singleton).
// Row 1: Lo over columns 1, 2, 3 (a tripleton).
// Row 2: Fr over columns 2, 4 (free: count 0, not empty).
// Row 3: Up over columns 3, 4 (column 4 is fixed: a singleton row).
// Columns: 0 Lo (objective 0), 1 Ra, 2 Fr, 3 Up, 4 Fx.
class WorkStateTest : public PresolveFixture {
protected:
    // Builds the table above, then the presolve, then the work state. The order matters because
    // the work state is made from the other two. The expected numbers in the tests below follow
    // from one rule: an entry is active when its row is not free and its column is not fixed. Here
    // that leaves 2 + 3 + 0 + 1 = 6 of the nine nonzeros.
    void BuildStandard() {
        // An item is key, lower bound, upper bound, objective. A bound that the key does not use
        // is only a filler: column 3 is Up with a stored lower value of 0, yet its lower side
        // counts as infinite.
        Build({{TvoBndFx, 2, 2, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndUp, 0, 9, 0}},
              {{TvoBndLo, 0, 0, 0},
               {TvoBndRa, 0, 4, 1},
               {TvoBndFr, 0, 0, 1},
               {TvoBndUp, 0, 3, -1},
               {TvoBndFx, 0, 0, 2}},
              {{1, 2, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 0, 3, 0, 1}, {0, 0, 0, 1, 1}});
        Make();
        work = MakeWork();
    }
    // Returned by reference, so the update calls change the counters inside the presolve and a
    // test can also disturb them on purpose.
    PresolveStats& Stats() { return presolve->stats_; }

    // Being a member of the derived class, it is destroyed before the members of the fixture it
    // was built on, so its destructor still finds them alive.
    std::unique_ptr<PresolveWorkWrapper> work;
};

// The expected values come from the active entries, not from the raw matrix. Column 2 has nonzeros
// in rows 1 and 2, but row 2 is free, so its count is 1. Row 3 has two nonzeros, but column 4 is
// fixed, so its count is 1 as well.
TEST_F(WorkStateTest, RecountListsEveryItemByCountAndKey) {
    BuildStandard();
    PresolveWorkWrapper& w = *work;
    EXPECT_EQ(std::vector<int>(w.consCount_, w.consCount_ + 4), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(std::vector<int>(w.varsCount_, w.varsCount_ + 5), (std::vector<int>{1, 2, 1, 2, 0}));
    EXPECT_EQ(Listed(w.singletonCons_), std::vector<int>{3});
    EXPECT_EQ(Listed(w.doubletonCons_), std::vector<int>{0});
    EXPECT_EQ(Listed(w.tripletonCons_), std::vector<int>{1});
    // Row 0 qualifies on three grounds together: its key is Fx, its count is 2, and column 0 has
    // no other active entry.
    EXPECT_EQ(Listed(w.dblSingletonCons_), std::vector<int>{0});
    EXPECT_EQ(Listed(w.singletonVars_), (std::vector<int>{0, 2}));
    // Column 2 is a singleton too, but its objective is 1, so only column 0 appears here.
    EXPECT_EQ(Listed(w.zeroObjSingletonVars_), std::vector<int>{0});
    EXPECT_EQ(Listed(w.freeSingletonVars_), std::vector<int>{2});
    EXPECT_EQ(Listed(w.doubletonVars_), (std::vector<int>{1, 3}));
    // Only items with a nonzero count are active: row 2 (free) and column 4 (fixed) drop out,
    // giving 3 of 4 and 4 of 5.
    EXPECT_EQ(w.activeCons_, 3);
    EXPECT_EQ(w.activeVars_, 4);
    EXPECT_EQ(*w.numNz_, 6);

    // The free row and the fixed column count under their keys, not as empty.
    const PresolveProStats& s = Stats().initial;
    // The key counters split the rows completely, so they add up to the number of rows whatever
    // the counts are. The size counters do not: the free row is in none of them.
    EXPECT_EQ(s.consLo + s.consUp + s.consRa + s.consFr + s.consFx, 4);
    EXPECT_EQ(s.consFr, 1);
    EXPECT_EQ(s.consFx, 1);
    // The count of row 2 is 0, yet it is left out here because its key already accounts for it.
    EXPECT_EQ(s.emptyCons, 0);
    EXPECT_EQ(s.singletonCons, 1);
    EXPECT_EQ(s.doubletonCons, 1);
    EXPECT_EQ(s.tripletonCons, 1);
    EXPECT_EQ(s.varsLo + s.varsUp + s.varsRa + s.varsFr + s.varsFx, 5);
    EXPECT_EQ(s.varsFx, 1);
    EXPECT_EQ(s.varsFr, 1);
    EXPECT_EQ(s.emptyVars, 0);
    EXPECT_EQ(s.singletonVars, 2);
    EXPECT_EQ(s.doubletonVars, 2);
    EXPECT_EQ(s.maxConsCount, 3);
    EXPECT_EQ(s.maxVarsCount, 2);
    // The last argument asks for the activity sums to be checked as well. They have not been
    // filled in at this point, so it is false.
    CheckPresolveWork(w, Stats(), false);
}

TEST_F(WorkStateTest, UnchangedCountChangesNothing) {
    BuildStandard();
    // A pass number other than 0 is needed here, since a stamp written by mistake in pass 0 would
    // look the same as no stamp.
    presolve->pass_ = 5;
    const PresolveProStats before = Stats().current;
    // Row 1 already has count 3 and column 1 already has count 2, so both calls must return
    // without stamping, counting a change or touching a list.
    work->UpdateCountCon(1, 3, Stats(), false);
    work->UpdateCountVar(1, 2, Stats());
    EXPECT_TRUE(SameStats(Stats().current, before));
    EXPECT_EQ(presolve->consStamp_.GetPtr()[1], 0);
    EXPECT_EQ(presolve->consChangeCount_.GetPtr()[1], 0);
    EXPECT_EQ(presolve->varsStamp_.GetPtr()[1], 0);
    EXPECT_EQ(presolve->lastRowChangePass_, 0);
    EXPECT_EQ(presolve->lastColChangePass_, 0);
    EXPECT_EQ(Listed(work->tripletonCons_), std::vector<int>{1});
}

TEST_F(WorkStateTest, ForcedUpdateReEvaluatesDoubletonMembership) {
    BuildStandard();
    presolve->pass_ = 2;
    // Takes the row off the candidate list while its count and key still qualify, a state that an
    // update with an unchanged count would leave as it is.
    work->dblSingletonCons_.RemoveIdx(0);
    const PresolveProStats before = Stats().current;
    // The count stays at 2, but the final true makes the update run anyway. It puts the row back
    // on the candidate list, does not list it a second time among the doubletons, and moves no
    // counter or nonzero total.
    work->UpdateCountCon(0, 2, Stats(), true);
    EXPECT_EQ(Listed(work->dblSingletonCons_), std::vector<int>{0});
    EXPECT_EQ(Listed(work->doubletonCons_), std::vector<int>{0});
    EXPECT_TRUE(SameStats(Stats().current, before));
    // Unlike an unforced call with the same count, the forced one counts as a change: the row gets
    // the stamp of pass 2 and its change count goes from 0 to 1.
    EXPECT_EQ(presolve->consStamp_.GetPtr()[0], 2);
    EXPECT_EQ(presolve->consChangeCount_.GetPtr()[0], 1);
    EXPECT_EQ(*work->numNz_, 6);
}

TEST_F(WorkStateTest, SingletonColumnGoingEmptyLeavesItsLists) {
    BuildStandard();
    presolve->pass_ = 3;
    work->UpdateCountVar(0, 0, Stats());  // the zero-objective singleton
    work->UpdateCountVar(2, 0, Stats());  // the free singleton
    EXPECT_TRUE(Listed(work->singletonVars_).empty());
    EXPECT_TRUE(Listed(work->zeroObjSingletonVars_).empty());
    EXPECT_TRUE(Listed(work->freeSingletonVars_).empty());
    EXPECT_EQ(Stats().current.singletonVars, 0);
    // The two columns are the ones just emptied. Column 4 also has count 0 but is fixed, so it
    // does not add a third.
    EXPECT_EQ(Stats().current.emptyVars, 2);
    EXPECT_EQ(work->activeVars_, 2);
    EXPECT_EQ(presolve->varsStamp_.GetPtr()[2], 3);
    EXPECT_EQ(presolve->varsChangeCount_.GetPtr()[2], 1);
    EXPECT_EQ(presolve->lastColChangePass_, 3);
    // The equality doubleton row is not re-examined from the column side.
    EXPECT_EQ(Listed(work->dblSingletonCons_), std::vector<int>{0});
}

TEST_F(WorkStateTest, RemovalFromTheMiddleMovesTheLastEntry) {
    BuildStandard();
    // Columns 1 and 3 are doubletons; 0 and 2 join them at count 2.
    work->UpdateCountVar(0, 2, Stats());
    work->UpdateCountVar(2, 2, Stats());
    EXPECT_EQ(Listed(work->doubletonVars_), (std::vector<int>{1, 3, 0, 2}));
    // A count of 5 belongs to none of the lists, so column 3 simply leaves the doubletons. Removal
    // fills the hole with the last entry: 1, 3, 0, 2 becomes 1, 2, 0. The order of a list is
    // therefore not stable, and a loop that removes while walking forward would skip the entry
    // moved in.
    work->UpdateCountVar(3, 5, Stats());
    EXPECT_EQ(Listed(work->doubletonVars_), (std::vector<int>{1, 2, 0}));
    // Item 2 went from slot 3 to slot 1, and the lookup from item to slot has to move with it.
    EXPECT_EQ(work->doubletonVars_.InVec(2), 1);
    EXPECT_FALSE(work->doubletonVars_.IsInVec(3));
    // Two at the start, two joined, one left: 2 + 2 - 1 = 3.
    EXPECT_EQ(Stats().current.doubletonVars, 3);
}

// Row 0: Fx over columns 0, 1, 2; row 1 over columns 1, 2; column 0 only in row 0.
TEST_F(WorkStateTest, EqualityDoubletonJoinsWithItsCountOrASingletonColumn) {
    Build({{TvoBndFx, 1, 1, 0}, {TvoBndLo, 0, 0, 0}},
          {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}}, {{1, 1, 1}, {0, 1, 1}});
    Make();
    work = MakeWork();
    // Row 0 is an equality but has count 3, and row 1 has count 2 but is not an equality, so
    // neither qualifies.
    EXPECT_TRUE(Listed(work->dblSingletonCons_).empty());
    // Column 2 fixed: row 0 drops to 2 and, holding the singleton column 0, becomes a candidate.
    work->UpdateCountCon(0, 2, Stats(), false);
    // Row 1 was listed when the work state was built; row 0 is appended behind it.
    EXPECT_EQ(Listed(work->doubletonCons_), (std::vector<int>{1, 0}));
    EXPECT_EQ(Listed(work->dblSingletonCons_), std::vector<int>{0});
    // Column 0 gains an entry: no singleton column is left in row 0.
    work->UpdateCountVar(0, 2, Stats());
    EXPECT_TRUE(Listed(work->dblSingletonCons_).empty());
    // Column 1 drops to a singleton: the row is a candidate from the column side.
    work->UpdateCountVar(1, 1, Stats());
    // Column 1 is in both rows and both have count 2, but row 1 has key Lo, so only row 0 is
    // listed.
    EXPECT_EQ(Listed(work->dblSingletonCons_), std::vector<int>{0});
}

TEST_F(WorkStateTest, RowBecomingEqualityIsNotListedByItsKey) {
    Build({{TvoBndLo, 1, 1, 0}}, {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}}, {{1, 1}});
    Make();
    work = MakeWork();
    presolve->pass_ = 4;
    // The key statistics are reported with the old and the new key before the table is changed.
    // Both columns are singletons and the count is 2, so the row would qualify once it is Fx, but
    // this call only ever takes rows off the candidate list here.
    work->UpdateBoundStatsCon(0, TvoBndLo, TvoBndFx, Stats(), false, 0, 0);
    cons.SetKeyI(0, TvoBndFx);
    EXPECT_TRUE(Listed(work->dblSingletonCons_).empty());
    EXPECT_EQ(presolve->consStamp_.GetPtr()[0], 4);
    // Listed by the count side, it leaves again when its key becomes anything but Fx.
    work->UpdateCountCon(0, 2, Stats(), true);
    // The forced update at the same count is what lists the row, and it finds the Fx key in the
    // table. Whoever turns a row into an equality has to follow up with such a call if the row
    // should become a candidate.
    EXPECT_EQ(Listed(work->dblSingletonCons_), std::vector<int>{0});
    work->UpdateBoundStatsCon(0, TvoBndFx, TvoBndRa, Stats(), false, 0, 0);
    EXPECT_TRUE(Listed(work->dblSingletonCons_).empty());
}

TEST_F(WorkStateTest, SameKeyStampsButKeepsCounters) {
    BuildStandard();
    presolve->pass_ = 7;
    const PresolveProStats before = Stats().current;
    // A key update with equal keys still stamps the row with the pass, because the bounds behind
    // the key may have moved. An unforced count update with an equal count leaves the stamp alone.
    work->UpdateBoundStatsCon(1, TvoBndLo, TvoBndLo, Stats(), false, 0, 0);
    work->UpdateBoundStatsVar(1, TvoBndRa, TvoBndRa, Stats(), false, 0, 0);
    EXPECT_TRUE(SameStats(Stats().current, before));
    EXPECT_EQ(presolve->consStamp_.GetPtr()[1], 7);
}

TEST_F(WorkStateTest, FreeSingletonListFollowsKeyChanges) {
    BuildStandard();
    // Column 0 (one active nonzero) made free twice: listed once.
    work->UpdateBoundStatsVar(0, TvoBndLo, TvoBndFr, Stats(), false, 0, 0);
    work->UpdateBoundStatsVar(0, TvoBndFr, TvoBndFr, Stats(), false, 0, 0);
    EXPECT_EQ(Listed(work->freeSingletonVars_), (std::vector<int>{2, 0}));
    // Column 1 (two active nonzeros) made free: never listed.
    work->UpdateBoundStatsVar(1, TvoBndRa, TvoBndFr, Stats(), false, 0, 0);
    EXPECT_EQ(Listed(work->freeSingletonVars_), (std::vector<int>{2, 0}));
    // Column 2 at the start plus columns 0 and 1; the repeated Fr to Fr call on column 0 adds
    // nothing.
    EXPECT_EQ(Stats().current.varsFr, 3);
    // A listed column given a key with a bound leaves; the last entry takes its place.
    for (char key : {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx}) {
        // Each key starts from the same list, 2 then 0, so removing column 2 leaves just 0.
        work->freeSingletonVars_.Clear();
        work->freeSingletonVars_.AddIdx(2);
        work->freeSingletonVars_.AddIdx(0);
        work->UpdateBoundStatsVar(2, TvoBndFr, key, Stats(), false, 0, 0);
        EXPECT_EQ(Listed(work->freeSingletonVars_), std::vector<int>{0}) << int(key);
        // Moves the counter back from the tried key to Fr, on the statistics alone, so the next
        // key again starts with column 2 counted as free.
        Stats().current.UpdateBoundStatsVar(key, TvoBndFr);
    }
}

TEST_F(WorkStateTest, IntegerCountersFollowTypesAndFixings) {
    BuildStandard();
    InternPresolve& p = *presolve;
    // Starting well above zero leaves room for the cases that count down.
    p.numInt_ = 10;
    p.numBin_ = 4;
    struct Case {
        char oldKey, newKey;
        bool typeChanged;
        char oldType, newType;  // with typeChanged; otherwise the column's type in the table
        int dInt, dBin, dImplied;
    };
    // A binary column counts in both numInt_ and numBin_, so Cont to Bin raises both, while Int to
    // Bin raises only numBin_. A continuous kind turned integer also raises numImpliedInt_. Fixing
    // takes a column out of the counters of its type; one that was already Fx is not taken out
    // again, and going from Fx back to Ra gives nothing back.
    const Case cases[] = {
        {TvoBndLo, TvoBndRa, true, TvoVarTypeCont, TvoVarTypeBin, 1, 1, 1},
        {TvoBndRa, TvoBndRa, true, TvoVarTypeInt, TvoVarTypeBin, 0, 1, 0},
        {TvoBndLo, TvoBndLo, true, TvoVarTypeSemiCont, TvoVarTypeInt, 1, 0, 1},
        {TvoBndRa, TvoBndFx, false, TvoVarTypeBin, TvoVarTypeBin, -1, -1, 0},
        {TvoBndRa, TvoBndFx, false, TvoVarTypeInt, TvoVarTypeInt, -1, 0, 0},
        {TvoBndRa, TvoBndFx, false, TvoVarTypeSemiInt, TvoVarTypeSemiInt, -1, 0, 0},
        {TvoBndRa, TvoBndFx, false, TvoVarTypeCont, TvoVarTypeCont, 0, 0, 0},
        {TvoBndFx, TvoBndFx, false, TvoVarTypeBin, TvoVarTypeBin, 0, 0, 0},
        {TvoBndFx, TvoBndRa, false, TvoVarTypeBin, TvoVarTypeBin, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters run on from case to case, so each case is judged by its difference from
        // these values.
        const int numInt = p.numInt_, numBin = p.numBin_, implied = p.numImpliedInt_;
        vars.GetTypesRW()[1] = c.oldType;
        // The cases are independent and do not follow one column through its keys, so the key
        // counters are refilled to keep them from dropping below zero.
        Stats().current.varsLo = Stats().current.varsRa = Stats().current.varsFx = 5;
        work->UpdateBoundStatsVar(1, c.oldKey, c.newKey, Stats(), c.typeChanged, c.oldType, c.newType);
        EXPECT_EQ(p.numInt_ - numInt, c.dInt) << int(c.oldType) << "->" << int(c.newType);
        EXPECT_EQ(p.numBin_ - numBin, c.dBin) << int(c.oldType) << "->" << int(c.newType);
        EXPECT_EQ(p.numImpliedInt_ - implied, c.dImplied) << int(c.oldType) << "->" << int(c.newType);
    }
    // A row is counted by its type as a column is.
    cons.GetTypesRW()[1] = TvoVarTypeInt;
    // Row 1 is integer and becomes fixed, which lowers numInt_ by one; the continuous row 3
    // treated the same way leaves it there.
    const int numInt = p.numInt_;
    work->UpdateBoundStatsCon(1, TvoBndLo, TvoBndFx, Stats(), false, 0, 0);
    EXPECT_EQ(p.numInt_, numInt - 1);
    cons.GetTypesRW()[3] = TvoVarTypeCont;
    work->UpdateBoundStatsCon(3, TvoBndUp, TvoBndFx, Stats(), false, 0, 0);
    EXPECT_EQ(p.numInt_, numInt - 1);
}

TEST_F(WorkStateTest, BadKeyRaisesBeforeAnyBookkeeping) {
    BuildStandard();
    InternPresolve& p = *presolve;
    p.pass_ = 9;
    p.numInt_ = 3;
    p.numBin_ = 2;
    // With a binary type, fixing column 0 would lower both integer counters, so they would show it
    // if they were updated before the old key is checked.
    vars.GetTypesRW()[0] = TvoVarTypeBin;
    const PresolveProStats before = Stats().current;
    // The value 5 is not a valid bound key. RaisedCode runs the call and returns the code it
    // raised, or 0 when nothing was raised.
    EXPECT_EQ(RaisedCode([&] { work->UpdateBoundStatsVar(0, 5, TvoBndFx, Stats(), false, 0, 0); }),
              TvoRetPosBug);
    EXPECT_EQ(RaisedCode([&] { work->UpdateBoundStatsCon(1, 5, TvoBndFx, Stats(), false, 0, 0); }),
              TvoRetPosBug);
    EXPECT_TRUE(SameStats(Stats().current, before));
    EXPECT_EQ(p.numInt_, 3);
    EXPECT_EQ(p.numBin_, 2);
    EXPECT_EQ(p.consStamp_.GetPtr()[1], 0);
    // A bad new key is found after the old key's counter went down.
    EXPECT_EQ(RaisedCode([&] { work->UpdateBoundStatsVar(2, TvoBndFr, 5, Stats(), false, 0, 0); }),
              TvoRetPosBug);
    EXPECT_EQ(Stats().current.varsFr, before.varsFr - 1);
    // Column 2 is still listed: the raise came before the list was touched.
    EXPECT_EQ(Listed(work->freeSingletonVars_), std::vector<int>{2});
}

TEST_F(WorkStateTest, EmptyDimensionsBuildNothing) {
    Build({}, {{TvoBndLo, 0, 0, 1}, {TvoBndFr, 0, 0, 0}}, {});
    Make();
    work = MakeWork();
    // With no rows, the arrays sized by rows stay null, while those for the two columns exist.
    // Code that walks the row arrays must go by the row count and not assume an allocation.
    EXPECT_EQ(work->consCount_, nullptr);
    EXPECT_EQ(work->actMin_, nullptr);
    EXPECT_EQ(work->dualUpSrc_, nullptr);
    EXPECT_EQ(work->singletonCons_.size_, 0);
    EXPECT_NE(work->varsCount_, nullptr);
    EXPECT_EQ(work->singletonVars_.size_, 0);
    EXPECT_EQ(work->activeVars_, 0);
    // The free column counts as empty here. Among columns only a fixed one is exempt; among rows
    // it is the free one.
    EXPECT_EQ(Stats().initial.emptyVars, 2);
    // The full check, activity sums included, has to cope with the null arrays.
    CheckPresolveWork(*work, Stats(), true);
    // Destroys the work state inside the test, so that freeing null arrays is part of what is
    // tested.
    work.reset();
}

TEST_F(WorkStateTest, NoColumnsBuildNothingForColumns) {
    Build({{TvoBndLo, 0, 0, 0}, {TvoBndFr, 0, 0, 0}}, {}, {{}, {}});
    Make();
    work = MakeWork();
    EXPECT_EQ(work->varsCount_, nullptr);
    EXPECT_NE(work->consCount_, nullptr);
    EXPECT_EQ(work->singletonVars_.size_, 0);
    // Both rows have no entries, but the second is free and is counted under its key only.
    EXPECT_EQ(Stats().initial.emptyCons, 1);
    EXPECT_EQ(Stats().initial.consFr, 1);
    CheckPresolveWork(*work, Stats(), true);
}

TEST_F(WorkStateTest, ViewsReachThePresolveAndTolerancesAreCopies) {
    BuildStandard();
    *work->remVars_ = 3;
    *work->remNz_ = 11;
    *work->numImpliedInt_ = 2;
    // Changed after the work state was built: its own tolerance keeps the parameter value, so a
    // later change in the presolve does not reach a running work state.
    presolve->tolPrim_ = 0.5;
    EXPECT_EQ(work->tolPrim_, dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur));
    EXPECT_EQ(work->tolPivot_, 1e-4);
    // The values written through the pointers outlive the work state, because the presolve owns
    // the storage.
    work.reset();
    EXPECT_EQ(presolve->numVarsPre_, 3);
    EXPECT_EQ(presolve->numNonzerosPre_, 11);
    EXPECT_EQ(presolve->numImpliedInt_, 2);
}

TEST_F(WorkStateTest, NextWorkStateStartsWithEmptyLists) {
    BuildStandard();
    // The standard problem puts at least one entry in each of the eight lists, so anything left
    // behind by the first work state would show in the next.
    work.reset();
    // Built directly, with no recount, so what follows is the bare state after construction.
    PresolveWorkWrapper next(&tools, presolve.get(), false, m, n, 0, 0, 0, 0, 0, 0);
    const IntVector* lists[] = {&next.singletonCons_,     &next.doubletonCons_, &next.dblSingletonCons_,
                                &next.tripletonCons_,     &next.singletonVars_, &next.zeroObjSingletonVars_,
                                &next.freeSingletonVars_, &next.doubletonVars_};
    for (const IntVector* l : lists) {
        EXPECT_EQ(l->size_, 0);
        // A size of 0 is not enough: a stale mark would make an item look listed, and adding it
        // later could go wrong.
        for (int k = 0; k < l->dim_; ++k) EXPECT_FALSE(l->IsInVec(k)) << k;
    }
    // Until a recount lowers them, the active totals start at the full dimensions, 4 and 5, where
    // the recounted problem has 3 and 4.
    EXPECT_EQ(next.activeCons_, m);
    EXPECT_EQ(next.activeVars_, n);
}

TEST_F(WorkStateTest, CheckerFindsBrokenBookkeeping) {
    BuildStandard();
    CheckPresolveWork(*work, Stats(), false);
    // The faults are put in one at a time and undone before the next, so each raise can be traced
    // to a single cause.
    ++work->consCount_[1];
    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*work, Stats(), false); }), TvoRetPosBug);
    --work->consCount_[1];
    work->singletonVars_.RemoveIdx(0);
    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*work, Stats(), false); }), TvoRetPosBug);
    // Adding column 0 back appends it, so the list is now 2, 0 instead of 0, 2. The check that
    // passes further down shows that order is not part of the invariant.
    work->singletonVars_.AddIdx(0);
    ++Stats().current.consRa;
    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*work, Stats(), false); }), TvoRetPosBug);
    --Stats().current.consRa;
    CheckPresolveWork(*work, Stats(), false);

    // Activity sums of row 1 = x1 + x2 + x3 with x1 in [0, 4], x2 free, x3 <= 3; row 3 = x3 + x4,
    // x4 fixed at 0; row 0 = x0 + 2 x1 with x0 >= 0.
    work->actMin_[0] = 0;
    work->actMinInf_[0] = 0;
    // An infinite bound is counted apart and left out of the sum. For row 0, x1 gives 2 * 4 = 8
    // and x0 has no upper bound, hence 8 with one infinite term.
    work->actMax_[0] = 8;
    work->actMaxInf_[0] = 1;
    // The minimum of row 1 has two infinite terms, x2 and x3, and x1 adds 0. The maximum is 4 + 3
    // = 7 with x2 as the one infinite term.
    work->actMin_[1] = 0;
    work->actMinInf_[1] = 2;
    work->actMax_[1] = 7;
    work->actMaxInf_[1] = 1;
    // For row 3, x3 has no lower bound and x4 adds 0 on both sides, so the minimum is 0 with one
    // infinite term and the maximum is 3 with none.
    work->actMin_[3] = 0;
    work->actMinInf_[3] = 1;
    work->actMax_[3] = 3;
    work->actMaxInf_[3] = 0;
    // Row 2 is free and its sums were not set, so the check passes without them.
    CheckPresolveWork(*work, Stats(), true);
    // An error of 0.001 on 7 must already be noticed.
    work->actMax_[1] = 7.001;
    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*work, Stats(), true); }), TvoRetPosBug);
}

TEST_F(WorkStateTest, DebugBuildsCheckAfterEveryAction) {
    BuildStandard();
    PresolveFixVariable* record = presolve->TakeAction<PresolveFixVariable>();
    work->PushAction(record);
    EXPECT_EQ(presolve->stack_.back(), record);
    work->AfterAction(Stats());
    // Column 4 is fixed and must have count 0, so this breaks the state in a way only a full check
    // finds.
    ++work->varsCount_[4];
#ifdef NDEBUG
    // With NDEBUG the broken count goes unnoticed, so release builds cannot count on AfterAction
    // to catch bad bookkeeping.
    EXPECT_EQ(RaisedCode([&] { work->AfterAction(Stats()); }), 0);
#else
    EXPECT_EQ(RaisedCode([&] { work->AfterAction(Stats()); }), TvoRetPosBug);
#endif
}

// Random problems reduced by random removals of rows and columns and random key changes, reported
// the way the reductions report them; the invariants hold after every step.
TEST(WorkStateRandom, RemovalsAndKeyChangesKeepEveryInvariant) {
    std::mt19937 gen(20261218);
    // The remainder of the raw generator output gives the same sequence with any standard library,
    // which the standard distributions do not promise, so a failing trial number can be replayed.
    auto pick = [&gen](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    // Fx appears twice to make equality rows, and with them equality doubletons, more frequent; Fr
    // is doubled below for free columns.
    const TvoBoundKey rowKeys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFx, TvoBndFr};
    const TvoBoundKey colKeys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFr, TvoBndFr, TvoBndFx};
    const TvoBoundKey freeing[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFr};
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        PresolveProblem P;
        const int m = 1 + pick(7);
        const int n = 1 + pick(7);
        std::vector<LpItem> rowItems, colItems;
        for (int i = 0; i < m; ++i) rowItems.push_back({rowKeys[pick(6)], -1, 1, 0});
        for (int j = 0; j < n; ++j) {
            const TvoBoundKey key = colKeys[pick(6)];
            // A fixed column sits at 0 and the others get bounds of -1 and 1, so fixing a column
            // at 0 later never calls for a shift of the row bounds.
            const double bound = key == TvoBndFx ? 0 : 1;
            colItems.push_back({key, -bound, bound, static_cast<double>(pick(2))});
        }
        Dense a(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
        // An entry is nonzero with a chance of about two in five, which keeps the counts low
        // enough for rows and columns to pass through the listed sizes.
        for (auto& row : a)
            for (double& v : row)
                if (pick(5) < 2) v = 1 + pick(3);
        P.Build(rowItems, colItems, a);
        P.Make();
        std::unique_ptr<PresolveWorkWrapper> w = P.MakeWork();
        PresolveStats& stats = P.presolve->stats_;
        CheckPresolveWork(*w, stats, false);
        for (int step = 0; step < 25; ++step) {
            P.presolve->pass_ = step;
            const int op = pick(3);
            if (op == 0) {  // fix a column
                const int j = pick(n);
                const char old = P.vars.GetKeys()[j];
                // The rows of a fixed column have already lost its entries; going on would
                // subtract them twice.
                if (old == TvoBndFx) continue;
                // Reported while the table still holds the old key, and the count goes to 0 only
                // after the new key is in place.
                w->UpdateBoundStatsVar(j, old, TvoBndFx, stats, false, 0, 0);
                P.vars.SetKeyI(j, TvoBndFx);
                P.vars.SetLoI(j, 0);
                P.vars.SetUpI(j, 0);
                w->UpdateCountVar(j, 0, stats);
                // Only rows that are not free lose an entry. A free row already has count 0 and
                // would go to -1.
                for (int i = 0; i < m; ++i)
                    if (a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0.0 &&
                        P.cons.GetKeys()[i] != TvoBndFr)
                        w->UpdateCountCon(i, w->consCount_[i] - 1, stats, false);
            } else if (op == 1) {  // free a row
                const int i = pick(m);
                const char old = P.cons.GetKeys()[i];
                if (old == TvoBndFr) continue;
                w->UpdateBoundStatsCon(i, old, TvoBndFr, stats, false, 0, 0);
                P.cons.SetKeyI(i, TvoBndFr);
                w->UpdateCountCon(i, 0, stats, false);
                // The mirror image of fixing: the fixed columns are passed over, since their count
                // is already 0.
                for (int j = 0; j < n; ++j)
                    if (a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0.0 &&
                        P.vars.GetKeys()[j] != TvoBndFx)
                        w->UpdateCountVar(j, w->varsCount_[j] - 1, stats);
            } else {  // move a column between keys that keep it in the problem
                const int j = pick(n);
                const char old = P.vars.GetKeys()[j];
                if (old == TvoBndFx) continue;
                // None of these keys is Fx, so no entry becomes inactive and no count has to
                // change. The key may equal the old one, which must be harmless too.
                const char key = freeing[pick(4)];
                w->UpdateBoundStatsVar(j, old, key, stats, false, 0, 0);
                P.vars.SetKeyI(j, key);
            }
            // Checked after each step that changed something, so a failure points to the last
            // operation. The activity sums are not kept up here, hence false.
            CheckPresolveWork(*w, stats, false);
            // A listed equality doubleton holds a singleton column unless a column left count 1
            // for 0 (the row's own update then unlists it): candidates are checked again by users.
            for (int k = 0; k < w->dblSingletonCons_.size_; ++k) {
                const int r = w->dblSingletonCons_.items_[k];
                EXPECT_EQ(w->consCount_[r], 2);
                EXPECT_EQ(P.cons.GetKeys()[r], TvoBndFx);
            }
        }
    }
}

}  // namespace
}  // namespace tvo

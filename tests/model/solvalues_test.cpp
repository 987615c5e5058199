// Reading and writing the current solution's values and status keys in every access form, with
// and without debug mode.
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// Rows and variables differ in number so that a call using the wrong dimension shows: index 5 is a
// valid row but one past the last variable.
const int kCons = 6;
const int kVars = 5;

// The tests reach one solution by two routes: the public calls on model_, and Solution(), which
// gives the object behind them. SolveLikeOptimal() and Snapshot() take the second route, so the
// getters and setters are checked against data they did not produce themselves.
class SolValuesTest : public AttrTest {
protected:
    // The base set-up runs first, then Build gives each test its own model with 6 rows and 5
    // variables.
    void SetUp() override {
        AttrTest::SetUp();
        Build(kCons, kVars);
    }

    // A solution as an optimization leaves it: every vector filled with distinct values, keys
    // cycling through TvoStaLo .. TvoStaUn, status optimal.
    void SolveLikeOptimal() {
        // The vectors are filled in place, without the setters under test, since those would turn
        // the status to unknown.
        Sol<double>& s = Solution();
        char* ks = s.ModifyKs();
        double* xs = s.ModifyXs();
        double* ds = s.ModifyDualCons();
        double* y = s.ModifyY();
        for (int i = 0; i < kCons; ++i) {
            // TvoStaEnd is 6, so the six rows get the keys 0 to 5, each exactly once.
            ks[i] = static_cast<char>(i % TvoStaEnd);
            // The value ranges of the five vectors do not overlap, so a getter reading a
            // neighbouring vector cannot pass. Item 0 holds 1.5 in xs, -2.25 in ds, 7.0 in y, 10.5
            // in xx and -0.125 in rc.
            xs[i] = 1.5 + i;
            ds[i] = -2.25 - i;
            y[i] = 7.0 + i;
        }
        char* kx = s.ModifyKx();
        double* xx = s.ModifyXx();
        double* rc = s.ModifyRc();
        for (int j = 0; j < kVars; ++j) {
            // The offset of 3 gives the variables the keys 3, 4, 5, 0, 1, so a variable's key
            // differs from that of the row with the same index.
            kx[j] = static_cast<char>((j + 3) % TvoStaEnd);
            xx[j] = 10.5 * (j + 1);
            rc[j] = -0.125 * (j + 1);
        }
        // Filling the vectors by hand is separate from the defined flag and the status, so both
        // are set explicitly to complete the picture of a solved model.
        s.SetDefined();
        s.SetSolStatus(TvoSolStatOpt);
    }

    TvoSolStatus Status() {
        // Starting from the end marker keeps a getter that returns ok without writing from passing
        // as a real status.
        TvoSolStatus st = TvoSolStatEnd;
        EXPECT_EQ(TvoGetSolStatus(model_, &st), TvoRetOk);
        return st;
    }

    // The solution's vectors in comparable form.
    struct Contents {
        // Keys are widened to int here; AsKeys() turns them into the enum type that the public
        // getters deliver.
        std::vector<int> ks, kx;
        std::vector<double> xs, ds, y, xx, rc;
        bool defined;
        TvoSolStatus status;
        // Doubles are compared exactly, without a tolerance, because the tests expect values to be
        // stored and copied, never recomputed.
        bool operator==(const Contents& o) const {
            return ks == o.ks && kx == o.kx && xs == o.xs && ds == o.ds && y == o.y && xx == o.xx &&
                   rc == o.rc && defined == o.defined && status == o.status;
        }
    };
    // Copies the whole solution, including the duals, flag and status that a setter should leave
    // alone or change. It reads kCons and kVars entries whatever the model's present size, so it
    // must not be called once the model has been cleared.
    Contents Snapshot() {
        const Sol<double>& s = Solution();
        Contents c;
        c.ks.assign(s.GetKs(), s.GetKs() + kCons);
        c.kx.assign(s.GetKx(), s.GetKx() + kVars);
        c.xs.assign(s.GetXs(), s.GetXs() + kCons);
        c.ds.assign(s.GetDualCons(), s.GetDualCons() + kCons);
        c.y.assign(s.GetY(), s.GetY() + kCons);
        c.xx.assign(s.GetXx(), s.GetXx() + kVars);
        c.rc.assign(s.GetRc(), s.GetRc() + kVars);
        c.defined = s.IsDefined();
        c.status = s.GetSolStatus();
        return c;
    }
};

// Converts the int keys of a Contents for comparison with what the key getters return.
std::vector<TvoStatusKey> AsKeys(const std::vector<int>& v) {
    std::vector<TvoStatusKey> keys;
    for (int k : v) keys.push_back(static_cast<TvoStatusKey>(k));
    return keys;
}

// In a new model the rows are basic while the variables are unknown. This differs from the state
// after TvoRevertSol, where the rows are unknown as well.
TEST_P(SolValuesTest, ANewModelReadsBasicSlacksAndUnknownVariablesAtZero) {
    // The buffers start with values that no correct read returns here, TvoStaEnd and -1.0, so an
    // entry left unwritten is noticed.
    std::vector<TvoStatusKey> ks(kCons, TvoStaEnd), kx(kVars, TvoStaEnd);
    std::vector<double> xs(kCons, -1.0), ds(kCons, -1.0), xx(kVars, -1.0), rc(kVars, -1.0);
    ASSERT_EQ(TvoGetSolKeyPrimCons(model_, ks.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolKeyPrimVars(model_, kx.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolPrimCons(model_, xs.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolDualCons(model_, ds.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolPrimVars(model_, xx.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolDualVars(model_, rc.data()), TvoRetOk);
    EXPECT_EQ(ks, std::vector<TvoStatusKey>(kCons, TvoStaBa));
    EXPECT_EQ(kx, std::vector<TvoStatusKey>(kVars, TvoStaUn));
    for (const auto* v : {&xs, &ds, &xx, &rc}) {
        for (double d : *v) EXPECT_EQ(d, 0.0);
    }
    EXPECT_EQ(Status(), TvoSolStatUnk);
}

// Compares four access forms for each of the six vectors: all items, one item, an index list and a
// range. The expected values come from the snapshot taken straight from the solution.
TEST_P(SolValuesTest, EveryGetterReadsItsOwnVectorAsStored) {
    SolveLikeOptimal();
    const Contents c = Snapshot();
    const GetForms<double> doubles[] = {
        {"prim cons", TvoGetSolPrimCons, TvoGetSolPrimConsI, TvoGetSolPrimConsIdx, TvoGetSolPrimConsFromTo},
        {"dual cons", TvoGetSolDualCons, TvoGetSolDualConsI, TvoGetSolDualConsIdx, TvoGetSolDualConsFromTo},
        {"prim vars", TvoGetSolPrimVars, TvoGetSolPrimVarsI, TvoGetSolPrimVarsIdx, TvoGetSolPrimVarsFromTo},
        {"dual vars", TvoGetSolDualVars, TvoGetSolDualVarsI, TvoGetSolDualVarsIdx, TvoGetSolDualVarsFromTo},
    };
    // The order must match that of doubles above, since the loop pairs the two arrays by position.
    const std::vector<double>* stored[] = {&c.xs, &c.ds, &c.xx, &c.rc};
    for (int a = 0; a < 4; ++a) ExpectFormsRead(model_, doubles[a], *stored[a], 2, 5);
    const GetForms<TvoStatusKey> keys[] = {
        {"key cons", TvoGetSolKeyPrimCons, TvoGetSolKeyPrimConsI, TvoGetSolKeyPrimConsIdx,
         TvoGetSolKeyPrimConsFromTo},
        {"key vars", TvoGetSolKeyPrimVars, TvoGetSolKeyPrimVarsI, TvoGetSolKeyPrimVarsIdx,
         TvoGetSolKeyPrimVarsFromTo},
    };
    ExpectFormsRead(model_, keys[0], AsKeys(c.ks), 2, 5);
    ExpectFormsRead(model_, keys[1], AsKeys(c.kx), 2, 5);
    // Reading changes nothing, the status included; a maximization is read as stored too.
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    // The same buffer is read twice and the second result is compared, so the stored signs must
    // still hold under maximization after an earlier read.
    std::vector<double> rc(kVars);
    ASSERT_EQ(TvoGetSolDualVars(model_, rc.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolDualVars(model_, rc.data()), TvoRetOk);
    EXPECT_EQ(rc, c.rc);
    EXPECT_TRUE(Snapshot() == c);
}

// The four setters of one family.
struct SetForms {
    const char* name;
    // Selects the vectors a family may change, ks and xs or kx and xx, and the number of items it
    // covers.
    bool cons;
    int (*all)(TvoModel, const TvoStatusKey*, const double*);
    int (*one)(TvoModel, int, TvoStatusKey, double);
    // The count comes first; entry k of the keys and of the values belongs to the item named by
    // entry k of the indices.
    int (*idx)(TvoModel, int, const int*, const TvoStatusKey*, const double*);
    // The two ints are from and to, with to excluded: 2, 4 addresses items 2 and 3.
    int (*range)(TvoModel, int, int, const TvoStatusKey*, const double*);
};

const SetForms kSetForms[] = {
    {"cons", true, TvoSetSolPrimCons, TvoSetSolPrimConsI, TvoSetSolPrimConsIdx, TvoSetSolPrimConsFromTo},
    {"vars", false, TvoSetSolPrimVars, TvoSetSolPrimVarsI, TvoSetSolPrimVarsIdx, TvoSetSolPrimVarsFromTo},
};

// The expected contents are carried through all four setter forms, each step building on the last.
// Comparing the full snapshot after every call also proves that the duals, y, the reduced costs
// and the other family's items stay put.
TEST_P(SolValuesTest, SettersWriteKeysAndPrimalValuesOfTheAddressedItemsOnly) {
    for (const SetForms& f : kSetForms) {
        SCOPED_TRACE(f.name);
        // Restores the optimal status and the original vectors, so the second family also starts
        // from a solution whose status can change.
        SolveLikeOptimal();
        Contents want = Snapshot();
        // These are references into want, so editing keys and vals below updates the contents that
        // are compared.
        std::vector<int>& keys = f.cons ? want.ks : want.kx;
        std::vector<double>& vals = f.cons ? want.xs : want.xx;
        const int count = f.cons ? kCons : kVars;

        // One item: the status of the solution becomes unknown, nothing else moves.
        ASSERT_EQ(f.one(model_, 1, TvoStaSb, 3.75), TvoRetOk);
        keys[1] = TvoStaSb;
        vals[1] = 3.75;
        // Set only once, since the later setters leave the status unknown and want keeps it for
        // the remaining comparisons.
        want.status = TvoSolStatUnk;
        EXPECT_TRUE(Snapshot() == want);

        // A list keeps the last pair of a repeated index.
        const int idx[] = {3, 0, 3};
        // Item 3 is paired first with TvoStaLo and 1.0, then with TvoStaUp and 2.0, and the second
        // pair stays. Item 0 between them gets TvoStaFx and -4.0.
        const TvoStatusKey listKeys[] = {TvoStaLo, TvoStaFx, TvoStaUp};
        const double listVals[] = {1.0, -4.0, 2.0};
        ASSERT_EQ(f.idx(model_, 3, idx, listKeys, listVals), TvoRetOk);
        keys[3] = TvoStaUp;
        vals[3] = 2.0;
        keys[0] = TvoStaFx;
        vals[0] = -4.0;
        EXPECT_TRUE(Snapshot() == want);

        // A range is read from the arrays' first entries.
        const TvoStatusKey rangeKeys[] = {TvoStaUn, TvoStaBa};
        const double rangeVals[] = {8.0, 9.0};
        // Entry 0 goes to item 2 and entry 1 to item 3, replacing what the list gave item 3.
        // Arrays of two entries suffice because they are not indexed by item number.
        ASSERT_EQ(f.range(model_, 2, 4, rangeKeys, rangeVals), TvoRetOk);
        keys[2] = TvoStaUn;
        vals[2] = 8.0;
        keys[3] = TvoStaBa;
        vals[3] = 9.0;
        EXPECT_TRUE(Snapshot() == want);

        // The full form takes one entry per item of its own dimension, 6 for rows and 5 for
        // variables.
        std::vector<TvoStatusKey> allKeys(count, TvoStaLo);
        std::vector<double> allVals(count, -0.5);
        ASSERT_EQ(f.all(model_, allKeys.data(), allVals.data()), TvoRetOk);
        keys.assign(count, TvoStaLo);
        vals.assign(count, -0.5);
        EXPECT_TRUE(Snapshot() == want);
    }
}

// Checks the repeated index on a model that was never solved, and reads the result back through
// the public getters instead of the snapshot.
TEST_P(SolValuesTest, RepeatedIndexKeepsTheLastPair) {
    const int idx[] = {3, 3};
    const TvoStatusKey keys[] = {TvoStaLo, TvoStaUp};
    const double vals[] = {1.0, 2.0};
    ASSERT_EQ(TvoSetSolPrimVarsIdx(model_, 2, idx, keys, vals), TvoRetOk);
    TvoStatusKey key = TvoStaEnd;
    double value = 0.0;
    ASSERT_EQ(TvoGetSolKeyPrimVarsI(model_, 3, &key), TvoRetOk);
    ASSERT_EQ(TvoGetSolPrimVarsI(model_, 3, &value), TvoRetOk);
    EXPECT_EQ(key, TvoStaUp);
    EXPECT_EQ(value, 2.0);
}

TEST_P(SolValuesTest, ASetterOnAnOptimalSolutionMakesItsStatusUnknown) {
    SolveLikeOptimal();
    // Shows that the hand-set status is visible through the public getter, so the unknown status
    // read at the end is the setter's doing.
    ASSERT_EQ(Status(), TvoSolStatOpt);
    Contents want = Snapshot();
    ASSERT_EQ(TvoSetSolPrimConsI(model_, 2, TvoStaUp, 42.0), TvoRetOk);
    want.ks[2] = TvoStaUp;
    want.xs[2] = 42.0;
    want.status = TvoSolStatUnk;
    EXPECT_TRUE(Snapshot() == want);  // duals, slack duals and reduced costs included
    EXPECT_EQ(Status(), TvoSolStatUnk);
}

// The effect on the flag and the status does not depend on how many items are written: a list of
// count 0 and an empty range both have it.
TEST_P(SolValuesTest, ASetterWithoutItemsStillDefinesTheSolution) {
    // A reverted solution is undefined, which gives the setter something to change.
    ASSERT_EQ(TvoRevertSol(model_), TvoRetOk);
    const Contents before = Snapshot();
    ASSERT_FALSE(before.defined);
    ASSERT_EQ(TvoSetSolPrimVarsIdx(model_, 0, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_TRUE(Solution().IsDefined());
    EXPECT_EQ(Status(), TvoSolStatUnk);
    SolveLikeOptimal();
    // From and to both equal to the row count form a valid empty range, and the null arrays are
    // accepted with it.
    ASSERT_EQ(TvoSetSolPrimConsFromTo(model_, kCons, kCons, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(Status(), TvoSolStatUnk);
}

TEST_P(SolValuesTest, AfterRevertSolEveryKeyIsUnknownAndEveryValueZero) {
    SolveLikeOptimal();
    ASSERT_EQ(TvoRevertSol(model_), TvoRetOk);
    std::vector<TvoStatusKey> ks(kCons), kx(kVars);
    // The values start at 1.0 so that the zeros compared below must have been written by the
    // getters.
    std::vector<double> xs(kCons, 1.0), rc(kVars, 1.0);
    ASSERT_EQ(TvoGetSolKeyPrimCons(model_, ks.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolKeyPrimVars(model_, kx.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolPrimCons(model_, xs.data()), TvoRetOk);
    ASSERT_EQ(TvoGetSolDualVars(model_, rc.data()), TvoRetOk);
    EXPECT_EQ(ks, std::vector<TvoStatusKey>(kCons, TvoStaUn));
    EXPECT_EQ(kx, std::vector<TvoStatusKey>(kVars, TvoStaUn));
    EXPECT_EQ(xs, std::vector<double>(kCons, 0.0));
    EXPECT_EQ(rc, std::vector<double>(kVars, 0.0));
}

// A refused call, in either mode, with the code it gives.
struct Refusal {
    const char* what;
    // The calls are lambdas without captures, which convert to plain function pointers. That is
    // why the buffers and input arrays they use stand at namespace scope.
    int (*call)(TvoModel);
    int code;
};

// With 11 entries the output buffers exceed the largest request in the table, the range of 7 rows,
// so even a call wrongly let through would stay inside them.
double gOut[kCons + kVars];
TvoStatusKey gKeysOut[kCons + kVars];
const TvoStatusKey kKeys[] = {TvoStaLo, TvoStaUp, TvoStaBa, TvoStaSb, TvoStaFx, TvoStaUn};
// The bad key comes last, so a setter that stored pairs while still checking would already have
// changed five rows. Passed from its second entry on, the array gives the five variables keys that
// end with the bad one.
const TvoStatusKey kKeysWith6[] = {TvoStaLo, TvoStaUp, TvoStaBa, TvoStaSb, TvoStaFx, TvoStaEnd};
const TvoStatusKey kKeysWithMinus1[] = {TvoStaLo, TvoStaUp, TvoStaBa,
                                        TvoStaSb, TvoStaFx, static_cast<TvoStatusKey>(-1)};
const double kVals[kCons] = {1, 2, 3, 4, 5, 6};
const int kTwo[] = {1, 2};

// Keys and indices share their codes: below the range gives TvoRetIndexSmall, above it
// TvoRetIndexLarge. A negative count also counts as too small, and a reversed range has its own
// code. The entry with both a null output and a bad index fixes the order of checks, null first.
const Refusal kRefusals[] = {
    {"get I at n", [](TvoModel m) { return TvoGetSolPrimVarsI(m, kVars, gOut); }, TvoRetIndexLarge},
    {"get I at -1", [](TvoModel m) { return TvoGetSolPrimVarsI(m, -1, gOut); }, TvoRetIndexSmall},
    {"get I null before index", [](TvoModel m) { return TvoGetSolPrimVarsI(m, kVars, nullptr); },
     TvoRetNullPtr},
    {"get all null", [](TvoModel m) { return TvoGetSolDualCons(m, nullptr); }, TvoRetNullPtr},
    {"get range past end", [](TvoModel m) { return TvoGetSolPrimConsFromTo(m, 0, kCons + 1, gOut); },
     TvoRetIndexLarge},
    {"get range reversed", [](TvoModel m) { return TvoGetSolPrimConsFromTo(m, 3, 2, gOut); },
     TvoRetFromToWrong},
    {"get range from -1", [](TvoModel m) { return TvoGetSolPrimConsFromTo(m, -1, 2, gOut); },
     TvoRetIndexSmall},
    {"get range null", [](TvoModel m) { return TvoGetSolPrimConsFromTo(m, 0, 1, nullptr); }, TvoRetNullPtr},
    {"get list negative", [](TvoModel m) { return TvoGetSolKeyPrimVarsIdx(m, -1, kTwo, gKeysOut); },
     TvoRetIndexSmall},
    {"get list index n",
     [](TvoModel m) {
         // A valid index precedes the bad one, so the whole list has to be checked, not just its
         // start.
         const int idx[] = {0, kVars};
         return TvoGetSolKeyPrimVarsIdx(m, 2, idx, gKeysOut);
     },
     TvoRetIndexLarge},
    {"get list null idx", [](TvoModel m) { return TvoGetSolDualVarsIdx(m, 1, nullptr, gOut); },
     TvoRetNullPtr},
    {"set I key 6", [](TvoModel m) { return TvoSetSolPrimVarsI(m, 0, TvoStaEnd, 1.0); }, TvoRetIndexLarge},
    {"set I key -1", [](TvoModel m) { return TvoSetSolPrimVarsI(m, 0, static_cast<TvoStatusKey>(-1), 1.0); },
     TvoRetIndexSmall},
    {"set I index m", [](TvoModel m) { return TvoSetSolPrimConsI(m, kCons, TvoStaLo, 1.0); },
     TvoRetIndexLarge},
    {"set all key 6 vars", [](TvoModel m) { return TvoSetSolPrimVars(m, kKeysWith6 + 1, kVals); },
     TvoRetIndexLarge},
    {"set all key 6 cons", [](TvoModel m) { return TvoSetSolPrimCons(m, kKeysWith6, kVals); },
     TvoRetIndexLarge},
    {"set all null values", [](TvoModel m) { return TvoSetSolPrimCons(m, kKeys, nullptr); }, TvoRetNullPtr},
    {"set list key -1",
     [](TvoModel m) {
         // Every index is valid, so only the key -1 in the last pair can cause the refusal.
         const int idx[] = {0, 1, 2, 3, 4, 5};
         return TvoSetSolPrimConsIdx(m, 6, idx, kKeysWithMinus1, kVals);
     },
     TvoRetIndexSmall},
    {"set list negative", [](TvoModel m) { return TvoSetSolPrimConsIdx(m, -1, kTwo, kKeys, kVals); },
     TvoRetIndexSmall},
    {"set list null idx", [](TvoModel m) { return TvoSetSolPrimConsIdx(m, 2, nullptr, kKeys, kVals); },
     TvoRetNullPtr},
    {"set list null keys", [](TvoModel m) { return TvoSetSolPrimVarsIdx(m, 2, kTwo, nullptr, kVals); },
     TvoRetNullPtr},
    {"set list index n",
     [](TvoModel m) {
         // Item 1 is valid and comes first; the snapshot would show it if the setter wrote before
         // checking the rest.
         const int idx[] = {1, kVars};
         return TvoSetSolPrimVarsIdx(m, 2, idx, kKeys, kVals);
     },
     TvoRetIndexLarge},
    {"set range reversed", [](TvoModel m) { return TvoSetSolPrimVarsFromTo(m, 3, 2, kKeys, kVals); },
     TvoRetFromToWrong},
    {"set range past end", [](TvoModel m) { return TvoSetSolPrimVarsFromTo(m, 0, kVars + 1, kKeys, kVals); },
     TvoRetIndexLarge},
    {"set range null values", [](TvoModel m) { return TvoSetSolPrimVarsFromTo(m, 0, 1, kKeys, nullptr); },
     TvoRetNullPtr},
    {"set range key 6", [](TvoModel m) { return TvoSetSolPrimConsFromTo(m, 0, kCons, kKeysWith6, kVals); },
     TvoRetIndexLarge},
};

// Refusal must be complete: all entries are checked before the first write.
TEST_P(SolValuesTest, RefusedCallsTouchNothingInEitherMode) {
    SolveLikeOptimal();
    const Contents before = Snapshot();
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.call(model_), r.code);
        // The status counts too: it must still be optimal, so a refused setter may not make it
        // unknown.
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(ModelPeer::NumCons(M()), kCons);  // a refusal never clears the model
    }
}

// Null arrays are refused only when at least one item is addressed, as the null entries in
// kRefusals show; these calls address none.
TEST_P(SolValuesTest, EmptySelectionsAcceptNullArrays) {
    EXPECT_EQ(TvoGetSolPrimConsFromTo(model_, kCons, kCons, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetSolKeyPrimVarsIdx(model_, 0, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSetSolPrimVarsFromTo(model_, 0, 0, nullptr, nullptr), TvoRetOk);
}

TEST_P(SolValuesTest, AModelWithoutItemsCopiesNothing) {
    // Clearing brings both dimensions to zero, so even the full forms, which refuse null on a
    // filled model, have nothing to copy.
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    EXPECT_EQ(TvoGetSolPrimCons(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetSolKeyPrimVars(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSetSolPrimVars(model_, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(Status(), TvoSolStatUnk);
}

// Runs each test twice, with debug mode off and on, and the same results and return codes are
// expected in both.
INSTANTIATE_TEST_SUITE_P(DebugOffOn, SolValuesTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

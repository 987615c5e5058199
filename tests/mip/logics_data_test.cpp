// The extraction sequence of the logic store on the MIP models of the shared data: it runs
// through, and a second run on a fresh store gives the same counts; the screened one-call
// extraction fills the store exactly as the four row extractions called one by one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "env/env.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/logics.h"
#include "model/model.h"
#include "rowcol/rowcoldata.h"
#include "support/datafiles.h"
#include "tools/tools.h"

namespace tvo {

// Reaches the read model's tables (the Model names this class its friend).
class ModelPeer {
public:
    static Tools& GetTools(Model& m) { return m.tools_; }
    static int NumCons(const Model& m) { return m.numcons_; }
    static int NumVars(const Model& m) { return m.numvars_; }
    static RowColData& Cons(Model& m) { return m.consdata_; }
    // Gives the model's own table, not a copy: what FixEveryThird writes here stays in the model.
    static RowColData& Vars(Model& m) { return m.varsdata_; }
    static Matrix& A(Model& m) { return m.a_; }
};

namespace {

// What one RunSequence produced: offered holds the return values of the six extraction calls in
// call order, the other fields the sizes of the stores afterwards.
struct Counts {
    long long offered[6];
    long long implications, bounds, cliques, covers;
    bool operator==(const Counts& o) const {
        return std::equal(offered, offered + 6, o.offered) && implications == o.implications &&
               bounds == o.bounds && cliques == o.cliques && covers == o.covers;
    }
};

// Variable bounds, implied bounds, cliques from rows and knapsacks, covers from rows and knapsacks.
Counts RunSequence(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                   const Matrix& cols, const Matrix& rows) {
    // The store is local, so a second call starts from an empty one while sharing the same tools
    // and input data.
    Logics l(&tools, m, n);
    Counts c{};
    c.offered[0] = l.ExtractVariableBounds(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[1] = l.ExtractImpliedBounds(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[2] = l.ExtractCliquesMatrix(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[3] = l.ExtractCliquesKnapSack(tools, m, n, cons, vars, cols, rows, 1e-10, 1e-6, nullptr);
    c.offered[4] = l.ExtractCoversMatrix(tools, m, n, cons, vars, cols, rows, 1e-10, nullptr);
    c.offered[5] = l.ExtractCoversKnapSack(tools, m, n, cons, vars, cols, rows, 1e-10, 1e-6, nullptr);
    c.implications = l.GetNumImplications();
    c.bounds = l.GetNumVariableBounds();
    c.cliques = l.GetCliqueGraph().GetNumCovers();
    c.covers = l.GetCoverGraph().GetNumCovers();
    return c;
}

// Fixes every third variable with a finite lower bound there, binaries alternately at 0 and 1,
// so that fixed terms, fewer free terms and moved zero sides reach the rules.
void FixEveryThird(RowColData& vars) {
    // Counts the binaries fixed so far rather than the variables visited, so the values alternate
    // whatever lies between them: binaries at 0, 3 and 6 get 0, 1 and 0.
    int fixedBinaries = 0;
    for (int j = 0; j < vars.n_; j += 3) {
        const char key = vars.GetKeys()[j];
        // Without a lower bound the stored lower value means nothing and cannot serve as the
        // fixing value. Variables already fixed pass too: a non-binary keeps its value, a binary
        // takes the alternating one.
        if (key != TvoBndLo && key != TvoBndRa && key != TvoBndFx) continue;
        double v = vars.GetLos()[j];
        if (vars.GetTypes()[j] == TvoVarTypeBin) v = (fixedBinaries++ % 2 == 0) ? 0.0 : 1.0;
        // Key and both bounds change together, since a fixed variable is expected to have equal
        // bounds at its value.
        vars.SetKeyI(j, TvoBndFx);
        vars.SetLoI(j, v);
        vars.SetUpI(j, v);
    }
}

// Serves both the implication lists and the variable-bound lists, which share GetNum and GetIdx.
// The values beside the indices differ by kind and are compared by the caller.
template <class List>
void ExpectSameList(const List& a, const List& b, int item) {
    SCOPED_TRACE(item);
    // A fatal failure here leaves just this helper; the caller goes on with its remaining
    // comparisons.
    ASSERT_EQ(a.GetNum(), b.GetNum());
    EXPECT_TRUE(a.GetIdx() == b.GetIdx());
}

// Every list of the implication and variable-bound stores, and what the cliques imply for every
// item, entry by entry.
void ExpectSameStores(Tools& tools, Logics& a, Logics& b, int numItems) {
    EXPECT_EQ(a.GetNumImplications(), b.GetNumImplications());
    EXPECT_EQ(a.GetNumVariableBounds(), b.GetNumVariableBounds());
    EXPECT_EQ(a.GetCliqueGraph().GetNumCovers(), b.GetCliqueGraph().GetNumCovers());
    // The arrays for a and b must keep the same order, because slot s of one is compared with slot
    // s of the other.
    const Implications* implA[4] = {&a.GetImplGraphLo(), &a.GetImplGraphUp(), &a.GetRevImplGraphLo(),
                                    &a.GetRevImplGraphUp()};
    const Implications* implB[4] = {&b.GetImplGraphLo(), &b.GetImplGraphUp(), &b.GetRevImplGraphLo(),
                                    &b.GetRevImplGraphUp()};
    const VariableBounds* vbA[4] = {&a.GetVarBoundsLo(), &a.GetVarBoundsUp(), &a.GetRevVarBoundsLo(),
                                    &a.GetRevVarBoundsUp()};
    const VariableBounds* vbB[4] = {&b.GetVarBoundsLo(), &b.GetVarBoundsUp(), &b.GetRevVarBoundsLo(),
                                    &b.GetRevVarBoundsUp()};
    const MemStl<int> intAlloc(&tools.GetMem()->GetMemAlloc(), MemStatOther);
    const MemStl<double> realAlloc(&tools.GetMem()->GetMemAlloc(), MemStatOther);
    TvoVector<int> itemsA(intAlloc), itemsB(intAlloc);
    TvoVector<double> boundsA(realAlloc), boundsB(realAlloc);
    // Items are rows and variables together, so the caller passes m + n.
    for (int t = 0; t < numItems; ++t) {
        for (int s = 0; s < 4; ++s) {
            // The graph accessors hand out const references, while a and b themselves are passed
            // non-const; the cast gives back that access for the list getters.
            Implications& ia = const_cast<Implications&>(*implA[s]);
            Implications& ib = const_cast<Implications&>(*implB[s]);
            ExpectSameList(ia.GetImplicationsLo(t), ib.GetImplicationsLo(t), t);
            EXPECT_TRUE(ia.GetImplicationsLo(t).GetBound() == ib.GetImplicationsLo(t).GetBound());
            ExpectSameList(ia.GetImplicationsUp(t), ib.GetImplicationsUp(t), t);
            EXPECT_TRUE(ia.GetImplicationsUp(t).GetBound() == ib.GetImplicationsUp(t).GetBound());
            const VariableBoundsElem& va = vbA[s]->GetVariableBounds(t);
            const VariableBoundsElem& vb = vbB[s]->GetVariableBounds(t);
            ExpectSameList(va, vb, t);
            EXPECT_TRUE(va.GetCoef() == vb.GetCoef());
            EXPECT_TRUE(va.GetConst() == vb.GetConst());
        }
        // Each q asks both stores the same one of the four questions, a bound side of item t
        // against a bound side of the implied items. Items and bounds are then compared in order
        // and without a tolerance, so equal sets in another order would fail.
        for (int q = 0; q < 4; ++q) {
            auto get = [&](Logics& l, TvoVector<int>& items, TvoVector<double>& bounds) {
                if (q == 0) l.GetImplicationsLoLo(t, items, bounds, false);
                if (q == 1) l.GetImplicationsLoUp(t, items, bounds, false);
                if (q == 2) l.GetImplicationsUpLo(t, items, bounds, false);
                if (q == 3) l.GetImplicationsUpUp(t, items, bounds, false);
            };
            get(a, itemsA, boundsA);
            get(b, itemsB, boundsB);
            EXPECT_TRUE(itemsA == itemsB) << "item " << t;
            EXPECT_TRUE(boundsA == boundsB) << "item " << t;
        }
    }
}

// A shared-data model read, its constraint matrix by columns beside a copy by rows, and the
// memory manager sized for it, as the search has them when it extracts.
struct ReadModel {
    // Member order matters: model is built on env, and rows uses the tools inside model.
    // Destruction runs in reverse, so rows goes first and env last. The pointers tools and a refer
    // into model and own nothing.
    Env env;
    Model model{&env};
    Tools* tools = nullptr;
    int m = 0;
    int n = 0;
    Matrix* a = nullptr;
    // Empty until Read, because a Matrix needs the tools that are taken from the model there.
    std::optional<Matrix> rows;

    void Read(const std::string& file) {
        // A failed assertion returns from Read alone and can leave tools and a null, so callers
        // check HasFatalFailure before they use them.
        ASSERT_NO_THROW(model.ReadProblem(file.c_str()));
        tools = &ModelPeer::GetTools(model);
        m = ModelPeer::NumCons(model);
        n = ModelPeer::NumVars(model);
        a = &ModelPeer::A(model);
        // The order is set and the cache applied before the copy by rows is taken from a, so that
        // both matrices describe the same rows.
        a->ApiSetColumnOrder();
        a->ApiApplyCache();
        rows.emplace(*tools, MemStatMatrix);
        rows->TransposeCopy(*a, false);
        ASSERT_FALSE(rows->IsColOrder());
        ASSERT_EQ(m, rows->GetVecNum());
        // The sizes are known only after the read, and the manager must have them before a Logics
        // store is built on these tools.
        tools->GetMem()->SetSize(m, n, m + n);
    }
};

TEST(LogicsData, ScreenedExtractionFillsTheStoreAsTheFourRuleCalls) {
    const std::vector<std::string> files = datatest::DataFilesEndingIn({"mip"}, ".mps.gz");
    if (files.empty()) GTEST_SKIP() << "no shared MIP data";
    for (const std::string& file : files) {
        // The model is read anew for each value of fix, since the fixings change its variable
        // table in place.
        for (bool fix : {false, true}) {
            SCOPED_TRACE(file + (fix ? " with fixings" : ""));
            ReadModel read;
            read.Read(file);
            if (::testing::Test::HasFatalFailure()) return;
            Tools& tools = *read.tools;
            const int m = read.m;
            const int n = read.n;
            const Matrix& a = *read.a;
            const Matrix& rows = *read.rows;
            RowColData& cons = ModelPeer::Cons(read.model);
            RowColData& vars = ModelPeer::Vars(read.model);
            // Done before either store is filled, so both extractions see the same fixed
            // variables.
            if (fix) FixEveryThird(vars);
            Logics one(&tools, m, n);
            Logics four(&tools, m, n);
            // The store is filled twice, as a search node refills it, to reach the kept marks.
            for (int round = 0; round < 2; ++round) {
                one.Clear();
                four.Clear();
                // One call returns a single total, which has to equal the sum of the four separate
                // returns below. The four calls cover variable bounds, implied bounds and both
                // clique rules; covers take no part.
                long long counted = one.ExtractFromRows(tools, m, n, cons, vars, a, rows, 1e-10, 1e-6);
                long long offered =
                    four.ExtractVariableBounds(tools, m, n, cons, vars, a, rows, 1e-10, nullptr);
                offered += four.ExtractImpliedBounds(tools, m, n, cons, vars, a, rows, 1e-10, nullptr);
                offered += four.ExtractCliquesMatrix(tools, m, n, cons, vars, a, rows, 1e-10, nullptr);
                offered +=
                    four.ExtractCliquesKnapSack(tools, m, n, cons, vars, a, rows, 1e-10, 1e-6, nullptr);
                EXPECT_EQ(offered, counted);
                // Equal totals could still hide different entries, so the contents are compared
                // too, in both rounds.
                ExpectSameStores(tools, one, four, m + n);
            }
        }
    }
}

// Runs the six extractions twice on each model, unchanged in between, and compares the counts of
// the runs, not the stored entries.
TEST(LogicsData, ExtractionSequenceIsRepeatable) {
    const std::vector<std::string> files = datatest::DataFilesEndingIn({"mip"}, ".mps.gz");
    if (files.empty()) GTEST_SKIP() << "no shared MIP data";
    long long implications = 0, bounds = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ReadModel read;
        read.Read(file);
        if (::testing::Test::HasFatalFailure()) return;
        const RowColData& cons = ModelPeer::Cons(read.model);
        const RowColData& vars = ModelPeer::Vars(read.model);
        const Counts first = RunSequence(*read.tools, read.m, read.n, cons, vars, *read.a, *read.rows);
        const Counts second = RunSequence(*read.tools, read.m, read.n, cons, vars, *read.a, *read.rows);
        EXPECT_TRUE(first == second);
        // The last call, covers from knapsacks, is expected to offer nothing on any of the models.
        EXPECT_EQ(0, first.offered[5]);
        implications += first.implications;
        bounds += first.bounds;
    }
    // Summed over all models, so a single model without such relations passes, but a run that
    // finds none anywhere fails instead of agreeing on zeros.
    EXPECT_GT(implications, 0);
    EXPECT_GT(bounds, 0);
}

}  // namespace
}  // namespace tvo

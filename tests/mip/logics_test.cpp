// The logic store facade: mirrored implications and variable bounds, removal, fixing, merging,
// the implication lists and the bound queries.
#include "mip/logics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

#include "logic_testutil.h"
#include "solution/sol.h"

namespace tvo {
namespace {

// Equality is exact on the doubles. That suits these tests, which compare stored numbers with
// small values or with their own mirror.
struct VbEntry {
    int k;
    double a, b;
    bool operator==(const VbEntry& o) const { return k == o.k && a == o.a && b == o.b; }
};

// Keeps the stored order, so comparing the result with a literal vector checks number, order and
// values together.
std::vector<VbEntry> VbOf(const VariableBounds& s, int j) {
    const VariableBoundsElem& e = s.GetVariableBounds(j);
    std::vector<VbEntry> out;
    for (int p = 0; p < e.GetNum(); ++p) out.push_back({e.GetIdx()[p], e.GetCoef()[p], e.GetConst()[p]});
    return out;
}

// Whether any list of the eight stores names item (as owner or as partner).
bool Names(const Logics& l, int item) {
    // An owner counts as named only if its list has an entry, because the test sits inside the
    // loop over entries. The clique graph is not searched.
    for (const Implications* s :
         {&l.GetImplGraphLo(), &l.GetImplGraphUp(), &l.GetRevImplGraphLo(), &l.GetRevImplGraphUp()}) {
        for (int i = 0; i < s->GetSize(); ++i) {
            auto& st = const_cast<Implications&>(*s);
            for (const ImplicationElem* e : {&st.GetImplicationsLo(i), &st.GetImplicationsUp(i)})
                for (int p = 0; p < e->GetNum(); ++p)
                    if (i == item || e->GetIdx()[p] == item) return true;
        }
    }
    for (const VariableBounds* s :
         {&l.GetVarBoundsLo(), &l.GetVarBoundsUp(), &l.GetRevVarBoundsLo(), &l.GetRevVarBoundsUp()}) {
        for (int i = 0; i < s->GetSize(); ++i) {
            const VariableBoundsElem& e = s->GetVariableBounds(i);
            for (int p = 0; p < e.GetNum(); ++p)
                if (i == item || e.GetIdx()[p] == item) return true;
        }
    }
    return false;
}

// Every forward entry has its mirror with the same numbers and the reverse stores hold nothing else.
::testing::AssertionResult Mirrored(const Logics& l) {
    // The casts give access to the per-item lists; nothing here changes the stores.
    auto& lo = const_cast<Implications&>(l.GetImplGraphLo());
    auto& up = const_cast<Implications&>(l.GetImplGraphUp());
    auto& rlo = const_cast<Implications&>(l.GetRevImplGraphLo());
    auto& rup = const_cast<Implications&>(l.GetRevImplGraphUp());
    for (auto pr : {std::make_pair(&lo, &rlo), std::make_pair(&up, &rup)}) {
        // Equal totals together with a mirror for each forward entry rule out extra entries on the
        // reverse side, without walking the reverse lists.
        if (pr.first->GetNumImplications() != pr.second->GetNumImplications())
            return ::testing::AssertionFailure() << "mirror counts differ";
        for (int i = 0; i < pr.first->GetSize(); ++i)
            for (char key = 0; key < 2; ++key) {
                // A forward entry i -> k with bound b must read back as b from the reverse store
                // under owner k, with the same side key. A missing mirror reads as plus or minus
                // DBL_MAX and so fails the comparison.
                const ImplicationElem& e =
                    key == 0 ? pr.first->GetImplicationsLo(i) : pr.first->GetImplicationsUp(i);
                for (int p = 0; p < e.GetNum(); ++p)
                    if (pr.second->GetImpliedBound(e.GetIdx()[p], key, i) != e.GetBound()[p])
                        return ::testing::AssertionFailure()
                               << "no mirror of " << i << " -> " << e.GetIdx()[p];
            }
    }
    for (auto pr : {std::make_pair(&l.GetVarBoundsLo(), &l.GetRevVarBoundsLo()),
                    std::make_pair(&l.GetVarBoundsUp(), &l.GetRevVarBoundsUp())}) {
        if (pr.first->GetNumBounds() != pr.second->GetNumBounds())
            return ::testing::AssertionFailure() << "variable-bound mirror counts differ";
        for (int j = 0; j < pr.first->GetSize(); ++j)
            for (const VbEntry& v : VbOf(*pr.first, j)) {
                // One pair of items may carry several bounds, such as w <= 2x + 1 and w <= -2x +
                // 3, so the mirror is searched by coefficient and constant and not by partner
                // alone.
                const auto back = VbOf(*pr.second, v.k);
                if (std::find(back.begin(), back.end(), VbEntry{j, v.a, v.b}) == back.end())
                    return ::testing::AssertionFailure() << "no mirror of bound " << j << " on " << v.k;
            }
    }
    return ::testing::AssertionSuccess();
}

class LogicsTest : public ::testing::Test {
protected:
    // Three constraints and four variables: items 0 to 2 are constraints and items 3 to 6 are the
    // variables x_, y_, z_ and w_, with indices 0 to 3.
    LogicsTest() : l_(&ctx_.tools, 3, 4) {}
    // Drops whatever text it is handed. It is installed around the DebugSol calls that are
    // expected to fail.
    static void Quiet(TvoStream, const wchar_t*, void*) {}
    LogicContext ctx_;
    Logics l_;
    const int x_ = 3, y_ = 4, z_ = 5, w_ = 6;
};

TEST_F(LogicsTest, BinaryImplicationsWithMirrorsAndContrapositives) {
    EXPECT_EQ(3, l_.GetNumCons());
    EXPECT_EQ(4, l_.GetNumVars());
    bool flag = true;
    // Under x = 0 the lower bound 0.7 on a binary is rounded up to 1. The last true asks for the
    // contrapositive as well, so one call adds two implications.
    EXPECT_TRUE(l_.AddImplicationLo(x_, 0, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 0.7, true, &flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(2, l_.GetNumImplications());
    EXPECT_EQ(1.0, l_.GetImplGraphLo().GetImpliedBound(x_, 0, y_)) << "x = 0 => y >= 1";
    EXPECT_EQ(1.0, l_.GetImplGraphLo().GetImpliedBound(y_, 0, x_)) << "y = 0 => x >= 1";
    // The same relation again adds nothing and returns false.
    EXPECT_FALSE(l_.AddImplicationLo(x_, 0, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 0.7, true, &flag));
    // z >= 0 is already the binary's own bound, so there is nothing to store.
    EXPECT_FALSE(l_.AddImplicationLo(x_, 0, z_, TvoVarTypeBin, TvoBndRa, 0, 1, 0.0, true, &flag));
    // 0.2 rounds up to 1. With the contrapositive switched off the total rises by one, from 2 to
    // 3.
    EXPECT_TRUE(l_.AddImplicationLo(x_, 0, z_, TvoVarTypeBin, TvoBndRa, 0, 1, 0.2, false, &flag));
    EXPECT_EQ(1.0, l_.GetImplGraphLo().GetImpliedBound(x_, 0, z_));
    EXPECT_EQ(3, l_.GetNumImplications());
    // A lower bound of 1.5 cannot hold for a binary and is answered with an error code, not with
    // false.
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                  l_.AddImplicationLo(x_, 0, w_, TvoVarTypeBin, TvoBndRa, 0, 1, 1.5, true, &flag);
              }));

    // An upper bound rounds the other way: w <= 0.3 becomes w <= 0.
    EXPECT_TRUE(l_.AddImplicationUp(x_, 1, w_, TvoVarTypeBin, TvoBndRa, 0, 1, 0.3, true, &flag));
    EXPECT_EQ(0.0, l_.GetImplGraphUp().GetImpliedBound(x_, 1, w_)) << "x = 1 => w <= 0";
    EXPECT_EQ(0.0, l_.GetImplGraphUp().GetImpliedBound(w_, 1, x_)) << "w = 1 => x <= 0";
    // w <= 1 does not tighten a binary and is refused like the zero lower bound above.
    EXPECT_FALSE(l_.AddImplicationUp(x_, 1, w_, TvoVarTypeBin, TvoBndRa, 0, 1, 1.0, true, &flag));
    EXPECT_TRUE(Mirrored(l_));
    EXPECT_EQ(-DBL_MAX, l_.GetImpliedBound(x_, TvoBndFr, 0, y_)) << "Fr reads the upper store";
    // The fixed key reads the lower store, where x = 0 => y >= 1 was put.
    EXPECT_EQ(1.0, l_.GetImpliedBound(x_, TvoBndFx, 0, y_));
    EXPECT_EQ(0.0, l_.GetImpliedBound(x_, static_cast<char>(-1), 1, w_))
        << "negative keys read the upper store";
    // DBL_MAX is the answer for no upper bound: the one on w was stored under x = 1, not x = 0.
    EXPECT_EQ(DBL_MAX, l_.GetImpliedBound(x_, TvoBndLo, 1, w_));
}

TEST_F(LogicsTest, NonBinaryImplicationsBecomeVariableBounds) {
    // x = 0 => y <= 2, and at x = 1 only y's own upper bound 10 is left. The line through both
    // points is y <= 2 + (10 - 2)x.
    EXPECT_TRUE(l_.AddImplicationLo(x_, 1, y_, TvoVarTypeCont, TvoBndRa, 0, 10, 2, true, nullptr));
    EXPECT_EQ((std::vector<VbEntry>{{x_, 8, 2}}), VbOf(l_.GetVarBoundsUp(), y_)) << "y <= 2 + 8x";
    // With a lower-bound key z has no upper bound to use at x = 1, so no line can be formed, even
    // though 10 is passed.
    EXPECT_FALSE(l_.AddImplicationLo(x_, 1, z_, TvoVarTypeCont, TvoBndLo, 0, 10, 2, true, nullptr));
    // The implied 2 improves on the upper bound 2.000001 by only 1e-6, which is too little to be
    // stored.
    EXPECT_FALSE(l_.AddImplicationLo(x_, 1, z_, TvoVarTypeCont, TvoBndRa, 0, 2.000001, 2, true, nullptr));
    // x = 1 => z >= 5, with z's own lower bound 1 at x = 0, gives z >= 1 + 4x. The lower side is
    // all this case needs, so the lower-bound key is enough.
    EXPECT_TRUE(l_.AddImplicationUp(x_, 0, z_, TvoVarTypeCont, TvoBndLo, 1, 100, 5, true, nullptr));
    EXPECT_EQ((std::vector<VbEntry>{{x_, 4, 1}}), VbOf(l_.GetVarBoundsLo(), z_)) << "z >= 1 + 4x";
    EXPECT_EQ(2, l_.GetNumVariableBounds());
    EXPECT_EQ(0, l_.GetNumImplications());
    EXPECT_TRUE(Mirrored(l_));

    TvoVector<int> items{MemStl<int>(&ctx_.tools.GetMem()->GetMemAlloc(), kLogicStat)};
    TvoVector<double> bounds{MemStl<double>(&ctx_.tools.GetMem()->GetMemAlloc(), kLogicStat)};
    // A leftover entry: the query has to replace the contents of the vector, not append to them.
    items.push_back(99);
    // In these query names the first part is the value of x and the second the side of the bound.
    // With the last argument true, variable bounds are evaluated as well: z >= 1 + 4 * 1 = 5.
    l_.GetImplicationsUpLo(x_, items, bounds, true);
    EXPECT_EQ((std::vector<int>{z_}), std::vector<int>(items.begin(), items.end()));
    EXPECT_EQ((std::vector<double>{5.0}), std::vector<double>(bounds.begin(), bounds.end()));
    // The same variable bound at x = 0 gives z >= 1, which is no more than z's own bound and is
    // still listed.
    l_.GetImplicationsLoLo(x_, items, bounds, true);
    EXPECT_EQ((std::vector<double>{1.0}), std::vector<double>(bounds.begin(), bounds.end()));
    // With the last argument false the variable bounds are left out, and no true implications were
    // stored in this test.
    l_.GetImplicationsLoLo(x_, items, bounds, false);
    EXPECT_TRUE(items.empty());
    // y <= 2 + 8x gives 2 at x = 0 here and 10 at x = 1 in the next query.
    l_.GetImplicationsLoUp(x_, items, bounds, true);
    EXPECT_EQ((std::vector<double>{2.0}), std::vector<double>(bounds.begin(), bounds.end()));
    l_.GetImplicationsUpUp(x_, items, bounds, true);
    EXPECT_EQ((std::vector<double>{10.0}), std::vector<double>(bounds.begin(), bounds.end()));
}

TEST_F(LogicsTest, ImplicationListsPutCliquesFirst) {
    ASSERT_TRUE(Add(ctx_.tools, l_.GetCliqueGraph(), {{x_, 1}, {y_, 1}}, 1)) << "x + y <= 1";
    // Stores what the clique already says, x = 1 => y <= 0, so that y is found from two sources.
    l_.AddImplicationUp(x_, 1, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 0.0, false, nullptr);
    TvoVector<int> items{MemStl<int>(&ctx_.tools.GetMem()->GetMemAlloc(), kLogicStat)};
    TvoVector<double> bounds{MemStl<double>(&ctx_.tools.GetMem()->GetMemAlloc(), kLogicStat)};
    l_.GetImplicationsUpUp(x_, items, bounds, false);
    // A caller must accept the same partner twice, since the list is joined from both sources
    // without removing repeats.
    EXPECT_EQ((std::vector<int>{y_, y_}), std::vector<int>(items.begin(), items.end())) << "duplicates kept";
    EXPECT_EQ((std::vector<double>{0.0, 0.0}), std::vector<double>(bounds.begin(), bounds.end()));
    l_.GetImplicationsUpLo(x_, items, bounds, false);
    EXPECT_TRUE(items.empty());
    // A literal with value 0 stands for the complement: (1 - x) + (1 - z) <= 1 is the same as x +
    // z >= 1.
    ASSERT_TRUE(Add(ctx_.tools, l_.GetCliqueGraph(), {{x_, 0}, {z_, 0}}, 1)) << "x + z >= 1";
    l_.GetImplicationsLoLo(x_, items, bounds, false);
    EXPECT_EQ((std::vector<int>{z_}), std::vector<int>(items.begin(), items.end()));
    EXPECT_EQ((std::vector<double>{1.0}), std::vector<double>(bounds.begin(), bounds.end()))
        << "x = 0 => z >= 1";
    EXPECT_EQ(0.0, l_.GetCliqueImpliedBound(x_, true, true, y_));
    // z shares a clique with x only through the complements, which says nothing about z at x = 1,
    // so the answer is the no-bound value.
    EXPECT_EQ(DBL_MAX, l_.GetCliqueImpliedBound(x_, true, true, z_));
}

// The kept list is refilled per item: a shorter list after a longer one leaves nothing of the
// longer one behind, and the storage the longer one grew is reused.
TEST_F(LogicsTest, KeptListRefillsInItsOwnStorage) {
    ASSERT_TRUE(Add(ctx_.tools, l_.GetCliqueGraph(), {{x_, 1}, {y_, 1}, {z_, 1}, {w_, 1}}, 1));
    l_.AddImplicationUp(x_, 1, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 0.0, false, nullptr);
    Logics::ImplicationList& list = l_.GetKeptList();
    // The clique gives y, z and w, and the stored implication adds y again, so this longest list
    // of the test has four entries.
    l_.GetImplicationsUpUp(x_, list.items, list.bounds, false);
    ASSERT_EQ((std::vector<int>{y_, z_, w_, y_}), std::vector<int>(list.items.begin(), list.items.end()));
    // The addresses are taken after the longest fill. Later fills need no more room, so any change
    // of address would mean a new allocation.
    const int* items = list.items.data();
    const double* bounds = list.bounds.data();
    l_.GetImplicationsUpUp(z_, list.items, list.bounds, false);
    EXPECT_EQ((std::vector<int>{x_, y_, w_}), std::vector<int>(list.items.begin(), list.items.end()));
    EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}),
              std::vector<double>(list.bounds.begin(), list.bounds.end()));
    EXPECT_EQ(items, list.items.data());
    EXPECT_EQ(bounds, list.bounds.data());
    // The clique limits the others only when x = 1, so at x = 0 both vectors must come back empty.
    l_.GetImplicationsLoLo(x_, list.items, list.bounds, false);
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(list.bounds.empty());
}

TEST_F(LogicsTest, RemovalAndFixing) {
    // Three implications, each with its contrapositive, make six. The four bounds are w <= 2x + 1,
    // w <= -2x + 3, x >= y and z >= y, and x and z share a clique.
    auto fill = [&](Logics& l) {
        l.AddImplicationLo(x_, 0, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 1, true, nullptr);
        l.AddImplicationUp(z_, 1, x_, TvoVarTypeBin, TvoBndRa, 0, 1, 0, true, nullptr);
        l.AddImplicationUp(y_, 0, z_, TvoVarTypeBin, TvoBndRa, 0, 1, 1, true, nullptr);
        l.AddVariableBound(w_, true, x_, 2, 1);
        l.AddVariableBound(w_, true, x_, -2, 3);
        l.AddVariableBound(x_, false, y_, 1, 0);
        l.AddVariableBound(z_, false, y_, 1, 0);
        Add(ctx_.tools, l.GetCliqueGraph(), {{x_, 1}, {z_, 1}}, 1);
    };
    fill(l_);
    const auto impl = l_.GetNumImplications();
    ASSERT_EQ(4, l_.GetNumVariableBounds());
    ASSERT_TRUE(Mirrored(l_));

    Logics onlyBounds(&ctx_.tools, 3, 4);
    fill(onlyBounds);
    // With false only the variable bounds go: three of the four name x, which leaves z >= y.
    onlyBounds.DelVar(x_, false);
    EXPECT_EQ(impl, onlyBounds.GetNumImplications());
    EXPECT_EQ(1, onlyBounds.GetNumVariableBounds());
    EXPECT_TRUE(Mirrored(onlyBounds));

    // With true the implications go as well. Four of the six name x, so the pair between y and z
    // remains.
    l_.DelVar(x_, true);
    EXPECT_FALSE(Names(l_, x_));
    EXPECT_EQ(2, l_.GetNumImplications()) << "y = 1 => z = 1 and its contrapositive stay";
    EXPECT_EQ(1, l_.GetNumVariableBounds());
    EXPECT_TRUE(Mirrored(l_));
    EXPECT_EQ(1, l_.GetCliqueGraph().GetNumCovers()) << "the graphs are left alone";

    Logics graphsOnly(&ctx_.tools, 3, 4);
    fill(graphsOnly);
    // With these flags x leaves the clique graph, while implications and variable bounds keep
    // their counts.
    graphsOnly.PermanentFix(x_, true, false, true, true, 1.0);
    EXPECT_EQ(impl, graphsOnly.GetNumImplications());
    EXPECT_EQ(4, graphsOnly.GetNumVariableBounds());
    EXPECT_TRUE(graphsOnly.GetCliqueGraph().GetComplementedList(x_).empty()) << "x left the clique";

    Logics contFix(&ctx_.tools, 3, 4);
    fill(contFix);
    // With all flags false the outcome is the reverse: the bounds that name x are deleted, while
    // the implications and the clique entry stay.
    contFix.PermanentFix(x_, false, false, false, false, 1.0);
    EXPECT_EQ(impl, contFix.GetNumImplications());
    EXPECT_EQ(1, contFix.GetNumVariableBounds());
    EXPECT_EQ(1u, contFix.GetCliqueGraph().GetComplementedList(x_).size());

    // Clear empties the relations but keeps the sizes, so the store can be filled again for the
    // same problem.
    contFix.Clear();
    EXPECT_EQ(0, contFix.GetNumImplications());
    EXPECT_EQ(0, contFix.GetNumVariableBounds());
    EXPECT_EQ(3, contFix.GetNumCons());
}

TEST_F(LogicsTest, FixFromBoundsFixesOnlyFixedBinaries) {
    RowProblem p(ctx_.tools);
    // Of the three fixed variables only the second is binary. The integer one is fixed at 1 too,
    // which shows that the type decides and not the value.
    p.AddVar(TvoVarTypeInt, TvoBndFx, 1, 1);
    p.AddVar(TvoVarTypeBin, TvoBndFx, 1, 1);
    p.AddVar(TvoVarTypeCont, TvoBndFx, 0, 0);
    p.AddVar(TvoVarTypeBin, TvoBndRa, 0, 1);
    // Empty rows bring the problem to three constraints, matching the 3 by 4 store.
    for (int i = 0; i < 3; ++i) p.AddRow(TvoBndUp, 0, 1, {});
    Logics l(&ctx_.tools, 3, 4);
    // Cliques {0, 1}, {1, 3} and {0, 3} over variables: only variable 1 leaves them.
    Add(ctx_.tools, l.GetCliqueGraph(), {{3, 1}, {4, 1}}, 1);
    Add(ctx_.tools, l.GetCliqueGraph(), {{4, 1}, {6, 1}}, 1);
    Add(ctx_.tools, l.GetCliqueGraph(), {{3, 1}, {6, 1}}, 1);
    l.FixFromBounds(p.cons, p.vars, true);
    CliqueGraph& g = l.GetCliqueGraph();
    EXPECT_TRUE(g.GetComplementedList(4).empty());
    // Item 3 is the fixed integer variable. It keeps both of its cliques because it is not of
    // binary type.
    EXPECT_EQ(2u, g.GetComplementedList(3).size());
    EXPECT_EQ(2u, g.GetComplementedList(6).size());
    // The number of cliques is unchanged, even though two of them have lost a literal.
    EXPECT_EQ(3, g.GetNumCovers());
    // Two constraints against a store of three are refused. The next call has one variable too
    // many, and the counts at the end show that neither call added anything.
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                  l.ExtractVariableBounds(ctx_.tools, 2, 4, p.cons, p.vars, p.cols, p.rows, 1e-10, nullptr);
              }));
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                  l.ExtractCliquesMatrix(ctx_.tools, 3, 5, p.cons, p.vars, p.cols, p.rows, 1e-10, nullptr);
              }));
    EXPECT_EQ(0, l.GetNumVariableBounds());
    EXPECT_EQ(3, g.GetNumCovers());
}

TEST_F(LogicsTest, AppendSameAndOtherSizes) {
    l_.AddImplicationLo(x_, 0, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 1, true, nullptr);
    l_.AddImplicationUp(2, 1, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 0, false, nullptr);  // names constraint 2
    l_.AddVariableBound(w_, true, x_, 2, 1);
    l_.AddVariableBound(w_, false, 2, 1, 0);  // names constraint 2
    Add(ctx_.tools, l_.GetCliqueGraph(), {{x_, 1}, {z_, 1}}, 1);

    Logics same(&ctx_.tools, 3, 4);
    // With equal sizes the item numbers carry over as they are, including the entries that name
    // constraint 2.
    same.Append(l_, nullptr, nullptr);
    EXPECT_EQ(l_.GetNumImplications(), same.GetNumImplications());
    EXPECT_EQ(l_.GetNumVariableBounds(), same.GetNumVariableBounds());
    EXPECT_EQ(1, same.GetCliqueGraph().GetNumCovers());
    EXPECT_TRUE(Mirrored(same));

    // Item 2 is a constraint in the source but variable 0 here. Entries naming constraint 2
    // therefore have to be dropped, or they would turn into statements about a variable.
    Logics fewer(&ctx_.tools, 2, 4);  // variable items move from 3 + j to 2 + j
    fewer.Append(l_, nullptr, nullptr);
    // Three implications and two bounds in the source, less the one of each that names constraint
    // 2.
    EXPECT_EQ(2, fewer.GetNumImplications());
    EXPECT_EQ(1.0, fewer.GetImplGraphLo().GetImpliedBound(x_ - 1, 0, y_ - 1));
    EXPECT_EQ((std::vector<VbEntry>{{x_ - 1, 2, 1}}), VbOf(fewer.GetVarBoundsUp(), w_ - 1));
    EXPECT_EQ(1, fewer.GetNumVariableBounds());
    EXPECT_TRUE(Mirrored(fewer));
}

// Fills the column values only. Tests that need row values set them afterwards through ModifyXs.
Sol<double> Solution(Tools& tools, int m, const std::vector<double>& x) {
    Sol<double> s(&tools);
    s.ExpandCons(m);
    s.ExpandVars(static_cast<int>(x.size()));
    for (std::size_t j = 0; j < x.size(); ++j) s.ModifyXx()[j] = x[j];
    return s;
}

TEST_F(LogicsTest, DebugSolChecksForwardStoresOnly) {
    // x = 0 => y >= 1, and its contrapositive y = 0 => x >= 1.
    l_.AddImplicationLo(x_, 0, y_, TvoVarTypeBin, TvoBndRa, 0, 1, 1, true, nullptr);
    // x = 1 and y = 0 satisfies both relations, and so does x = 0 with y = 1 on the next line.
    // Neither call may fail.
    l_.DebugSol(Solution(ctx_.tools, 3, {1, 0, 1, 0}));
    l_.DebugSol(Solution(ctx_.tools, 3, {0, 1, 1, 0}));
    ctx_.tools.SetCallbackW(&LogicsTest::Quiet, nullptr);
    // x = 0 and y = 0 breaks x = 0 => y >= 1.
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { l_.DebugSol(Solution(ctx_.tools, 3, {0, 0, 1, 0})); }));
    // Removes the quiet callback again, so later output is not swallowed.
    ctx_.tools.SetCallbackW(nullptr, nullptr);
}

TEST_F(LogicsTest, DebugSolChecksVariableBoundsOnColumnsAndRows) {
    l_.AddVariableBound(w_, true, x_, 2, 0);   // w <= 2x
    l_.AddVariableBound(0, false, x_, -2, 0);  // row 0 >= -2x
    // w = 1.5 <= 2 * 1 holds, and with the row value -1 set next, -1 >= -2 * 1 holds too.
    Sol<double> s = Solution(ctx_.tools, 3, {1, 0, 0, 1.5});
    s.ModifyXs()[0] = -1;
    l_.DebugSol(s);
    ctx_.tools.SetCallbackW(&LogicsTest::Quiet, nullptr);
    // -3 is below -2, so the bound on the row alone fails while the column bound still holds.
    s.ModifyXs()[0] = -3;
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { l_.DebugSol(s); }));
    // Putting the row value back to 0 leaves w <= 2x as the one broken bound once x becomes 0: 1.5
    // > 0, while 0 >= 0 holds for the row.
    s.ModifyXs()[0] = 0;
    s.ModifyXx()[0] = 0;
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { l_.DebugSol(s); }));
    ctx_.tools.SetCallbackW(nullptr, nullptr);
}

TEST_F(LogicsTest, BestVariableBoundPrefersLessIntegralPartnerOnTies) {
    // The bound on z gives 0.8 * 1 + 0.2 = 1, the one on w gives 2 * 0.499998 = 0.999996. The gap
    // of 4e-6 counts as a tie, and w wins because its value is farther from an integer.
    const Sol<double> sol = Solution(ctx_.tools, 3, {0.0, 0.0, 1.0, 0.499998});
    for (int order = 0; order < 2; ++order) {
        Logics l(&ctx_.tools, 3, 4);
        if (order == 0) {
            l.AddVariableBound(x_, false, z_, 0.8, 0.2);
            l.AddVariableBound(x_, false, w_, 2, 0);
        } else {
            l.AddVariableBound(x_, false, w_, 2, 0);
            l.AddVariableBound(x_, false, z_, 0.8, 0.2);
        }
        double best = 0, coef = 0, cst = 0;
        int partner = -1;
        l.GetBestVarLoBound(x_, &best, &partner, &coef, &cst, sol, false, false, nullptr);
        EXPECT_EQ(w_, partner) << "order " << order;
        // The value returned belongs to the chosen partner, so it may be slightly weaker than the
        // best one seen.
        EXPECT_NEAR(0.999996, best, 1e-12);
    }
    struct Case {
        double first, second;
        int taken;
    } cases[] = {{3.0, 3.00002, 1}, {3.00002, 3.0, 0}};
    // All solution values are 0, so each bound equals its constant. A gap of 2e-5 is no longer a
    // tie, and the larger lower bound wins in either order.
    for (const Case& c : cases) {
        // Two constant bounds on partners 5 and 6 (both at integral values).
        Logics l(&ctx_.tools, 3, 4);
        const Sol<double> s = Solution(ctx_.tools, 3, {0, 0, 0, 0});
        l.AddVariableBound(x_, false, z_, 1, c.first);
        l.AddVariableBound(x_, false, w_, 1, c.second);
        double best = 0, coef = 0, cst = 0;
        int partner = -1;
        l.GetBestVarLoBound(x_, &best, &partner, &coef, &cst, s, false, false, nullptr);
        EXPECT_EQ(c.taken == 0 ? z_ : w_, partner);
    }
}

TEST_F(LogicsTest, VariableBoundQueryFilters) {
    RowProblem p(ctx_.tools);
    p.AddVar(TvoVarTypeBin, TvoBndRa, 0, 1);
    p.AddVar(TvoVarTypeCont, TvoBndRa, 0, 9);
    p.AddVar(TvoVarTypeInt, TvoBndRa, 0, 9);
    p.AddVar(TvoVarTypeBin, TvoBndRa, 0, 1);
    const Sol<double> sol = Solution(ctx_.tools, 3, {0.5, 0, 1, 0.5});
    l_.AddVariableBound(y_, true, 1, 1, 0);     // partner is constraint 1
    l_.AddVariableBound(y_, true, z_, 1, 0);    // integer partner
    l_.AddVariableBound(y_, true, x_, 1, 0.5);  // binary partner below y, constant 0.5
    double best = 0, coef = 0, cst = 0;
    int partner = -7;
    // At this point z gives 1 * 1 = 1 and x gives 0.5 + 0.5 = 1. The binary x is expected, and
    // neither the integer z nor the constraint may be returned.
    l_.GetBestVarUpBound(y_, &best, &partner, &coef, &cst, sol, false, false, &p.vars);
    EXPECT_EQ(x_, partner);
    partner = -7;
    // With the second flag set not even x passes, so nothing is taken. The value is then set to
    // the no-bound mark while the partner keeps its old number.
    l_.GetBestVarUpBound(y_, &best, &partner, &coef, &cst, sol, false, true, &p.vars);
    EXPECT_EQ(DBL_MAX, best);
    EXPECT_EQ(-7, partner) << "outputs untouched when nothing is taken";
    // The first flag admits partners with a higher item number than y, which is item 4. Of 1, 5
    // and 3 that leaves z, item 5.
    l_.GetBestVarUpBound(y_, &best, &partner, &coef, &cst, sol, true, false, nullptr);
    EXPECT_EQ(z_, partner) << "only partners above y";
    // Only upper bounds were added, so the lower query finds nothing and reports -DBL_MAX.
    l_.GetBestVarLoBound(y_, &best, &partner, &coef, &cst, sol, false, false, nullptr);
    EXPECT_EQ(-DBL_MAX, best);
}

TEST_F(LogicsTest, ClosestVariableBound) {
    struct Case {
        double first, second;
        // Measured from the target 4.0: 3.5 and 4.5 are both 0.5 away and the first one is kept,
        // while 3.4 is 0.6 away and loses to 4.5.
        int taken;
    } cases[] = {{3.5, 4.5, 0}, {3.4, 4.5, 1}};
    const Sol<double> sol = Solution(ctx_.tools, 3, {0, 0, 0, 0});
    for (const Case& c : cases) {
        Logics l(&ctx_.tools, 3, 4);
        l.AddVariableBound(x_, true, z_, 1, c.first);
        l.AddVariableBound(x_, true, w_, 1, c.second);
        double value = 0, coef = 0, cst = 0;
        int partner = -1;
        // The partners are 0 in the solution, so the bounds evaluate to their constants. The
        // target can lie on either side of the bound chosen.
        l.GetClosestVarUpBound(x_, &value, &partner, &coef, &cst, 4.0, sol, false, false, nullptr);
        EXPECT_EQ(c.taken == 0 ? z_ : w_, partner);
        EXPECT_EQ(c.taken == 0 ? c.first : c.second, value);
        // No lower bounds are stored, so the value is reset to -DBL_MAX and does not keep the
        // result of the upper query.
        l.GetClosestVarLoBound(x_, &value, &partner, &coef, &cst, 4.0, sol, false, false, nullptr);
        EXPECT_EQ(-DBL_MAX, value);
    }
}

}  // namespace
}  // namespace tvo

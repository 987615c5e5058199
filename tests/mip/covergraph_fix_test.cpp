// Fixings in the cover graph: local counts and their undo against a brute-force state reading,
// the fixing test, permanent removal with merging and infeasibility, the debug check, and
// tentative fixings against a twin that counts each at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "logic_testutil.h"
#include "solution/sol.h"

namespace tvo {
namespace {

class CoverFixTest : public ::testing::Test {
protected:
    CoverFixTest() : g_(&ctx_.tools, 20) {}

    bool Add(const std::vector<Lit>& lits, int rhs, int row = -1) {
        return tvo::Add(ctx_.tools, g_, lits, rhs, row);
    }
    Cover* Find(const std::vector<Lit>& lits) { return tvo::Find(ctx_.tools, g_, lits); }
    bool Tight(const Cover* c) { return g_.GetTightCovers().count(c->GetHash()) == 1; }
    bool Violated(const Cover* c) { return g_.GetViolatedCovers().count(c->GetHash()) == 1; }

    LogicContext ctx_;
    CoverGraph g_;
};

TEST_F(CoverFixTest, LocalFixMovesACoverThroughTheSets) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}}, 1));
    const Cover* c = Find({{1, 0}, {2, 0}, {3, 0}});
    g_.LocalFix(1, 0.0);
    EXPECT_TRUE(Tight(c));
    g_.LocalFix(2, 0.0);
    EXPECT_TRUE(Violated(c));
    EXPECT_FALSE(Tight(c));
    g_.LocalUnFix(2, 0.0);
    EXPECT_FALSE(Violated(c));
    EXPECT_TRUE(Tight(c));
    g_.LocalUnFix(1, 0.0);
    EXPECT_FALSE(Violated(c));
    EXPECT_FALSE(Tight(c));
    EXPECT_EQ(0, c->GetNumAtZero());

    // Every free member at one: no longer tight.
    g_.LocalFix(1, 0.0);
    g_.LocalFix(2, 1.0);
    EXPECT_TRUE(Tight(c));
    g_.LocalFix(3, 1.0);
    EXPECT_FALSE(Tight(c));
}

TEST_F(CoverFixTest, ValuesOtherThanZeroAndOneCountAtOne) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}}, 1));
    ASSERT_TRUE(Add({{1, 1}, {3, 0}}, 1));
    const Cover* plain = Find({{1, 0}, {2, 0}});
    const Cover* compl_ = Find({{1, 1}, {3, 0}});
    for (double v : {0.5, std::nan(""), 1e-300}) {
        g_.LocalFix(1, v);
        EXPECT_EQ(1, plain->GetNumAtOne()) << v;
        EXPECT_EQ(1, compl_->GetNumAtOne()) << v;
        EXPECT_EQ(0, plain->GetNumAtZero() + compl_->GetNumAtZero());
        g_.LocalUnFix(1, v);
    }
    g_.LocalFix(1, 1.0);
    EXPECT_EQ(1, compl_->GetNumAtZero());
    EXPECT_EQ(1, plain->GetNumAtOne());
}

TEST_F(CoverFixTest, CanFixNamesTheBlockingCover) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}}, 1));
    ASSERT_TRUE(Add({{4, 1}, {5, 1}}, 1));
    const Cover* c = Find({{1, 0}, {2, 0}, {3, 0}});
    const Cover* blocking = c;
    EXPECT_TRUE(g_.CanFix(1, 0.0, &blocking));
    EXPECT_EQ(nullptr, blocking);
    g_.LocalFix(2, 0.0);
    EXPECT_FALSE(g_.CanFix(1, 0.0, &blocking));
    EXPECT_EQ(c, blocking);
    EXPECT_TRUE(g_.CanFix(1, 1.0, nullptr));
    EXPECT_EQ(1, c->GetNumAtZero()) << "counts unchanged";
    g_.LocalFix(3, 0.0);  // violated: blocks even a value at one
    EXPECT_FALSE(g_.CanFix(1, 1.0, &blocking));
    EXPECT_EQ(c, blocking);
    g_.LocalFix(4, 1.0);
    EXPECT_FALSE(g_.CanFix(5, 1.0, &blocking));
    EXPECT_EQ(Find({{4, 1}, {5, 1}}), blocking);
    EXPECT_TRUE(g_.CanFix(5, 0.0, &blocking));
}

TEST_F(CoverFixTest, ResetLocalFixReachesEverySlot) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}}, 1));
    ASSERT_TRUE(Add({{3, 0}, {4, 0}}, 1));
    ASSERT_TRUE(Add({{5, 0}, {6, 0}}, 1));
    g_.DelCover(*Find({{1, 0}, {2, 0}}), -1, true, -1);
    g_.DelCover(*Find({{3, 0}, {4, 0}}), -1, true, -1);
    g_.LocalFix(5, 0.0);
    const Cover* c = Find({{5, 0}, {6, 0}});
    ASSERT_TRUE(tvo::Add(ctx_.tools, g_, {{7, 0}, {8, 0}}, 1));
    g_.LocalFix(7, 1.0);
    ASSERT_EQ(1, c->GetNumAtZero());
    ASSERT_EQ(1, Find({{7, 0}, {8, 0}})->GetNumAtOne());
    g_.ResetLocalFix();
    EXPECT_EQ(0, c->GetNumAtZero());
    EXPECT_EQ(0, Find({{7, 0}, {8, 0}})->GetNumAtOne());
    EXPECT_EQ(1u, g_.GetTightCovers().count(c->GetHash())) << "the sets are left alone";
}

TEST_F(CoverFixTest, PermanentFixShrinksCovers) {
    const int i = 1, j = 2, k = 3;
    ASSERT_TRUE(Add({{i, 0}, {j, 0}, {k, 0}}, 1, 4));
    g_.PermanentFix(i, 0.0, false, false);
    const Cover* c = Find({{j, 0}, {k, 0}});
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(0, c->GetRhs());
    EXPECT_TRUE(Tight(c));
    EXPECT_TRUE(CoverTestPeer::Check(g_));

    CoverGraph h(&ctx_.tools, 20);
    ASSERT_TRUE(tvo::Add(ctx_.tools, h, {{i, 0}, {j, 0}, {k, 0}}, 1));
    h.PermanentFix(i, 1.0, false, false);
    EXPECT_EQ((std::vector<std::pair<std::vector<Lit>, int>>{{{{j, 0}, {k, 0}}, 1}}), Stored(h));
    EXPECT_FALSE(h.IsInfeasible());
}

TEST_F(CoverFixTest, PermanentFixMergesEqualCovers) {
    const int i = 1, j = 2, k = 3;
    ASSERT_TRUE(Add({{j, 0}, {k, 0}}, 1, 8));
    ASSERT_TRUE(Add({{i, 0}, {j, 0}, {k, 0}}, 1, 4));
    g_.PermanentFix(i, 0.0, false, false);
    EXPECT_EQ((std::vector<std::pair<std::vector<Lit>, int>>{{{{j, 0}, {k, 0}}, 0}}), Stored(g_));
    const Cover* c = Find({{j, 0}, {k, 0}});
    EXPECT_EQ(4, c->GetRow()) << "the row of the cover that had the smaller rhs";
    EXPECT_TRUE(Tight(c));
    EXPECT_TRUE(CoverTestPeer::Pos(g_, i).empty());
    EXPECT_TRUE(CoverTestPeer::Check(g_));
}

TEST_F(CoverFixTest, PermanentFixDoesNotMergeACollision) {
    // The stored cover {5, 6} carries the hash that {2, 3} will have once 1 leaves {1, 2, 3}.
    Cover shrunk(&ctx_.tools, 20);
    FillCover(shrunk, {{2, 0}, {3, 0}}, 1);
    Cover other(&ctx_.tools, 20);
    FillCover(other, {{5, 0}, {6, 0}}, 1, 9);
    CoverTestPeer::SetHash(other, shrunk.GetHash());
    ASSERT_TRUE(g_.AddCover(other));
    ASSERT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}}, 1, 4));
    g_.PermanentFix(1, 0.0, false, false);
    ASSERT_EQ(1, g_.GetNumCovers()) << "the shrunk cover goes";
    const Cover* kept = g_.FindCoverByHashRW(shrunk.GetHash());
    EXPECT_EQ((std::vector<Lit>{{5, 0}, {6, 0}}), LitsOf(*kept));
    EXPECT_EQ(1, kept->GetRhs());
    EXPECT_EQ(9, kept->GetRow());
    EXPECT_TRUE(CoverTestPeer::Pos(g_, 2).empty());
}

TEST_F(CoverFixTest, PermanentFixOfTheLastZeroRoomIsInfeasible) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}}, 1));
    g_.PermanentFix(1, 0.0, false, false);  // {2} with rhs 0 stays stored
    ASSERT_EQ(1, g_.GetNumCovers());
    EXPECT_FALSE(g_.IsInfeasible());
    g_.PermanentFix(2, 0.0, false, false);
    EXPECT_TRUE(g_.IsInfeasible());
    EXPECT_EQ(0, g_.GetNumCovers());
    EXPECT_EQ(0u, CoverTestPeer::IndexSize(g_));

    CoverGraph h(&ctx_.tools, 20);
    ASSERT_TRUE(tvo::Add(ctx_.tools, h, {{1, 1}, {2, 1}}, 1));
    h.LocalFix(1, 1.0);
    h.PermanentFix(1, 1.0, true, false);  // counted: the local fixing leaves the counts
    h.PermanentFix(2, 0.0, false, false);
    EXPECT_FALSE(h.IsInfeasible()) << "a complemented member at 0 is at one";
    EXPECT_TRUE(h.GetViolatedCovers().empty());
    EXPECT_EQ(0, h.GetNumCovers());
    CoverGraph e(&ctx_.tools, 20);
    ASSERT_TRUE(tvo::Add(ctx_.tools, e, {{1, 1}, {2, 1}}, 1));
    e.PermanentFix(1, 1.0, false, false);
    e.PermanentFix(2, 1.0, false, false);
    EXPECT_TRUE(e.IsInfeasible());
}

TEST_F(CoverFixTest, PermanentFixOfAnUnheldIndexChangesNothing) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}, {3, 1}}, 1));
    Cover probe(&ctx_.tools, 20);
    FillCover(probe, {{1, 0}, {2, 0}}, 1);
    ASSERT_TRUE(g_.HasStrongerCover(probe));  // sorts and marks the lists of 1 and 2
    const auto before = Stored(g_);
    const char mark = CoverTestPeer::PosSorted(g_, 2);
    g_.PermanentFix(5, 0.0, false, false);
    g_.PermanentFix(2, 0.0, false, true);  // detached: no change of rhs
    EXPECT_EQ((std::vector<std::pair<std::vector<Lit>, int>>{{{{1, 0}, {3, 1}}, 1}}), Stored(g_));
    EXPECT_EQ(1, mark);
    CoverGraph h(&ctx_.tools, 20);
    ASSERT_TRUE(tvo::Add(ctx_.tools, h, {{1, 0}, {2, 0}, {3, 1}}, 1));
    ASSERT_TRUE(h.HasStrongerCover(probe));
    h.PermanentFix(5, 0.0, false, false);
    EXPECT_EQ(before, Stored(h));
    EXPECT_EQ(1, CoverTestPeer::PosSorted(h, 2));
    EXPECT_EQ(1, CoverTestPeer::PosSorted(h, 1));
}

// Random local fixings and undos: counts and both sets agree with a recount from the fixings.
TEST(CoverFixRandom, SetsFollowTheCounts) {
    LogicContext ctx(4, 12);
    std::mt19937 rng(11);
    CoverGraph g(&ctx.tools, 10);
    for (int k = 0; k < 25; ++k) {
        std::vector<Lit> lits;
        for (int i = 0; i < 10; ++i)
            if (rng() % 3 == 0) lits.emplace_back(i, static_cast<int>(rng() % 2));
        Add(ctx.tools, g, lits, static_cast<int>(rng() % 3));
    }
    std::vector<int> fixedAt(10, -1);  // -1 free, else 0 or 1
    std::set<std::uint64_t> everTight, everViolated;
    for (int step = 0; step < 400; ++step) {
        const int i = static_cast<int>(rng() % 10);
        if (fixedAt[i] < 0) {
            fixedAt[i] = static_cast<int>(rng() % 2);
            g.LocalFix(i, fixedAt[i]);
        } else {
            g.LocalUnFix(i, fixedAt[i]);
            fixedAt[i] = -1;
        }
        for (const Cover* c : CoverTestPeer::Slots(g)) {
            if (c == nullptr) continue;
            int zero = 0, one = 0;
            for (const Lit& l : LitsOf(*c)) {
                if (fixedAt[l.first] < 0) continue;
                (fixedAt[l.first] == (l.second == 1 ? 1 : 0) ? zero : one) += 1;
            }
            ASSERT_EQ(zero, c->GetNumAtZero());
            ASSERT_EQ(one, c->GetNumAtOne());
            // Entering a state always puts the hash in; leaving it always takes it out.
            ASSERT_EQ(c->IsTight(), g.GetTightCovers().count(c->GetHash()) == 1) << step;
            ASSERT_EQ(c->IsViolated(), g.GetViolatedCovers().count(c->GetHash()) == 1) << step;
        }
    }
}

// The debug check writes the first violated cover to standard output and raises 33.
TEST_F(CoverFixTest, DebugWritesTheViolatedCover) {
    const int nCons = 2;
    ASSERT_TRUE(Add({{nCons + 0, 0}, {nCons + 1, 0}, {nCons + 2, 1}}, 1));
    Sol<double> sol(&ctx_.tools);
    sol.ExpandVars(3);
    double* x = sol.ModifyXx();
    x[0] = 0.0;
    x[1] = 1.0;
    x[2] = 0.5;
    ::testing::internal::CaptureStdout();
    g_.Debug(nCons, 3, sol);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    x[2] = 1.0;
    ::testing::internal::CaptureStdout();
    const int code = CodeOf([&] { g_.Debug(nCons, 3, sol); });
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(TvoRetPosBug, code);
    const Cover* c = Find({{2, 0}, {3, 0}, {4, 1}});
    EXPECT_EQ("Cover : " + std::to_string(c->GetHash()) +
                  " rhs : 1\nidx : 0 dir : 0 sol : 0\nidx : 1 dir : 0 sol : 1\nidx : 2 dir : 1 sol : 1\n",
              out);
    // A member that is a constraint cannot be checked.
    ASSERT_TRUE(Add({{0, 0}, {nCons + 1, 0}}, 1));
    x[2] = 0.0;
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g_.Debug(nCons, 3, sol); }));
}

// Everything a reader of the graph can see, covers named by id: slots, index, sets, lists with
// their order and sorted marks, the infeasible flag.
std::string GraphState(CoverGraph& g) {
    std::ostringstream out;
    out << "covers " << g.GetNumCovers() << " infeasible " << g.IsInfeasible() << " index "
        << CoverTestPeer::IndexSize(g) << "\n";
    const CoverGraph::CoverList& slots = CoverTestPeer::Slots(g);
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const Cover* c = slots[s];
        out << "slot " << s << ":";
        if (c == nullptr) {
            out << " -\n";
            continue;
        }
        for (const Lit& l : LitsOf(*c)) out << " " << l.first << "/" << l.second;
        out << " rhs " << c->GetRhs() << " row " << c->GetRow() << " zero " << c->GetNumAtZero() << " one "
            << c->GetNumAtOne() << " pos " << c->GetNumPositive() << " hash " << c->GetHash() << " id "
            << CoverTestPeer::Id(*c) << " found " << (g.FindCoverByHashRW(c->GetHash()) == c) << " fresh "
            << (c->ComputeHash() == c->GetHash()) << "\n";
    }
    for (const std::uint64_t h : g.GetTightCovers()) out << "tight " << h << "\n";
    for (const std::uint64_t h : g.GetViolatedCovers()) out << "violated " << h << "\n";
    for (int i = 0; i < g.GetDimension(); ++i) {
        for (int d = 0; d < 2; ++d) {
            const CoverGraph::CoverList& list = d ? CoverTestPeer::Neg(g, i) : CoverTestPeer::Pos(g, i);
            const char mark = d ? CoverTestPeer::NegSorted(g, i) : CoverTestPeer::PosSorted(g, i);
            if (list.empty() && mark == 0) continue;
            out << "list " << i << "/" << d << " sorted " << int(mark) << ":";
            for (const Cover* c : list) out << " " << CoverTestPeer::Id(*c);
            out << "\n";
        }
    }
    return out.str();
}

struct StoredCover {
    std::vector<Lit> lits;
    int rhs;
    int row;
};
struct Fixing {
    int idx;
    double value;
    bool counted;  // fixed locally at the same value first
};

// The fixings applied together (recorded, then read once) leave the graph as applying each
// before the next is recorded does: shrinking, tight and violated covers, emptied ones, merges
// (where the order decides the survivor and its row), repeated and unheld indices.
TEST(CoverFixBatchTest, FixingsTogetherLeaveTheStateOfOneAtATime) {
    struct Case {
        const char* name;
        std::vector<StoredCover> covers;
        std::vector<Fixing> fixings;
    };
    const std::vector<Case> cases = {
        {"shrink, tight, violated",
         {{{{1, 0}, {2, 0}, {3, 0}, {4, 1}}, 2, 0},
          {{{1, 1}, {5, 0}, {6, 0}}, 1, 1},
          {{{2, 0}, {6, 1}}, 1, 2}},
         {{1, 0.0, false}, {2, 0.0, true}, {6, 0.0, false}}},
        {"emptied with and without room",
         {{{{1, 0}, {2, 0}}, 1, 0}, {{{3, 1}, {4, 1}}, 1, 1}},
         {{1, 0.0, false}, {3, 0.0, false}, {2, 0.0, false}, {4, 1.0, true}}},
        {"merge into an unchanged cover",
         {{{{2, 0}, {3, 0}}, 1, 8}, {{{1, 0}, {2, 0}, {3, 0}}, 1, 4}},
         {{1, 0.0, false}, {5, 1.0, false}}},
        {"merge on the way: the first equal survives",
         {{{{1, 0}, {2, 0}, {7, 0}}, 2, 0}, {{{2, 0}, {7, 0}}, 1, 1}},
         {{1, 1.0, false}, {2, 1.0, false}}},
        {"merge with a shared member left",
         {{{{3, 0}, {7, 1}}, 1, 1}, {{{3, 0}, {4, 0}, {7, 1}}, 1, 0}},
         {{4, 1.0, false}, {3, 1.0, false}}},
        {"equal only at the end",
         {{{{1, 0}, {5, 0}, {6, 0}}, 2, 0}, {{{2, 0}, {5, 0}, {6, 0}}, 2, 1}},
         {{1, 0.0, false}, {2, 1.0, false}}},
        {"repeated and unheld indices",
         {{{{1, 0}, {2, 1}, {3, 0}}, 1, 0}, {{{2, 0}, {3, 1}, {4, 0}}, 1, 1}},
         {{2, 1.0, false}, {9, 0.0, false}, {2, 0.0, false}, {4, 0.0, false}}},
    };
    for (const Case& t : cases) {
        LogicContext ctx;
        CoverGraph one(&ctx.tools, 12);
        CoverGraph all(&ctx.tools, 12);
        for (CoverGraph* g : {&one, &all}) {
            for (const StoredCover& c : t.covers)
                ASSERT_TRUE(Add(ctx.tools, *g, c.lits, c.rhs, c.row)) << t.name;
            for (const Fixing& f : t.fixings)
                if (f.counted) g->LocalFix(f.idx, f.value);
        }
        for (const Fixing& f : t.fixings) {
            one.PermanentFix(f.idx, f.value, f.counted, false);
            one.GetNumCovers();
            all.PermanentFix(f.idx, f.value, f.counted, false);
        }
        EXPECT_EQ(GraphState(one), GraphState(all)) << t.name;
    }
}

// The same on random stores and fixing sequences, many covers sharing members.
TEST(CoverFixBatchTest, RandomFixingsTogetherLeaveTheStateOfOneAtATime) {
    std::mt19937 rng(119);
    const int dim = 14;
    for (int round = 0; round < 300; ++round) {
        LogicContext ctx;
        CoverGraph one(&ctx.tools, dim);
        CoverGraph all(&ctx.tools, dim);
        const int numCovers = 2 + static_cast<int>(rng() % 10);
        for (int c = 0; c < numCovers; ++c) {
            std::vector<Lit> lits;
            for (int i = 0; i < dim; ++i)
                if (rng() % 3 == 0) lits.emplace_back(i, static_cast<int>(rng() % 4 == 0));
            const int rhs = 1 + static_cast<int>(rng() % 3);
            for (CoverGraph* g : {&one, &all}) Add(ctx.tools, *g, lits, rhs, c);
        }
        std::vector<Fixing> fixings;
        const int numFix = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < numFix; ++f) {
            const int idx = static_cast<int>(rng() % dim);
            fixings.push_back({idx, static_cast<double>(rng() % 2), rng() % 3 == 0});
        }
        for (CoverGraph* g : {&one, &all})
            for (const Fixing& f : fixings)
                if (f.counted) g->LocalFix(f.idx, f.value);
        ASSERT_EQ(GraphState(one), GraphState(all)) << round;
        for (const Fixing& f : fixings) {
            one.PermanentFix(f.idx, f.value, f.counted, false);
            one.GetNumCovers();
            all.PermanentFix(f.idx, f.value, f.counted, false);
        }
        ASSERT_EQ(GraphState(one), GraphState(all)) << round;
    }
}

// Two graphs built alike: `full` counts every fixing, `tent` records them between
// BeginTentative and EndTentative; each step is applied to both.
struct TentativeTwins {
    explicit TentativeTwins(LogicContext& ctx, int dim = 12) : full(&ctx.tools, dim), tent(&ctx.tools, dim) {}
    template <class F>
    void Both(F f) {
        f(full);
        f(tent);
    }
    CoverGraph full;
    CoverGraph tent;
};

// A tight cover whose hash cover propagation took out of the set: fixings that pass through
// another state and come back put it in again, which the record must not lose.
TEST(CoverTentative, DrainedTightCoverComesBackAsTheFixingsLeaveIt) {
    LogicContext ctx(4, 12);
    TentativeTwins t(ctx);
    t.Both([&](CoverGraph& g) { ASSERT_TRUE(Add(ctx.tools, g, {{1, 0}, {2, 0}, {3, 0}}, 1)); });
    t.Both([&](CoverGraph& g) {
        g.LocalFix(1, 0.0);
        g.GetTightCovers().clear();  // drained, still tight
    });
    t.tent.BeginTentative();
    t.Both([&](CoverGraph& g) {
        g.LocalFix(2, 0.0);    // violated
        g.LocalUnFix(2, 0.0);  // tight again: back in the set
    });
    t.tent.EndTentative();
    EXPECT_EQ(1u, t.full.GetTightCovers().size());
    EXPECT_EQ(GraphState(t.full), GraphState(t.tent));

    // The same round trip without a change of state leaves the drained set alone.
    t.Both([&](CoverGraph& g) { g.GetTightCovers().clear(); });
    t.tent.BeginTentative();
    t.Both([&](CoverGraph& g) {
        g.LocalFix(4, 0.0);  // in no cover
        g.LocalUnFix(4, 0.0);
    });
    t.tent.EndTentative();
    EXPECT_EQ(0u, t.full.GetTightCovers().size());
    EXPECT_EQ(GraphState(t.full), GraphState(t.tent));
}

// Random graphs, random states of the sets before, and random tentative steps with reads and
// permanent fixings between them: every read and the end state equal the twin's.
TEST(CoverTentative, RandomStepsEndAsCountedOneAtATime) {
    LogicContext ctx(4, 12);
    std::mt19937 rng(119);
    const int dim = 10;
    for (int round = 0; round < 300; ++round) {
        TentativeTwins t(ctx, dim);
        const int numCovers = 2 + static_cast<int>(rng() % 8);
        for (int k = 0; k < numCovers; ++k) {
            std::vector<Lit> lits;
            for (int i = 0; i < dim; ++i)
                if (rng() % 3 == 0) lits.emplace_back(i, static_cast<int>(rng() % 2));
            if (lits.size() < 2) continue;
            const int rhs = static_cast<int>(rng() % 3);
            t.Both([&](CoverGraph& g) { Add(ctx.tools, g, lits, rhs); });
        }
        // The state before: some fixings, and sets that may disagree with the counts.
        std::vector<int> fixedAt(dim, -1);
        for (int i = 0; i < dim; ++i) {
            if (rng() % 3 != 0) continue;
            fixedAt[i] = static_cast<int>(rng() % 2);
            t.Both([&](CoverGraph& g) { g.LocalFix(i, fixedAt[i]); });
        }
        const unsigned spoil = rng() % 4;
        t.Both([&](CoverGraph& g) {
            if (spoil == 1) g.GetTightCovers().clear();
            if (spoil == 2) g.GetViolatedCovers().clear();
            if (spoil == 3) g.ResetLocalFix();
        });
        if (spoil == 3) fixedAt.assign(dim, -1);
        // Permanent fixings recorded before the tentative ones, applied by the first read.
        if (rng() % 4 == 0) {
            const int i = static_cast<int>(rng() % dim);
            if (fixedAt[i] < 0) t.Both([&](CoverGraph& g) { g.PermanentFix(i, 0.0, false, false); });
        }

        t.tent.BeginTentative();
        std::vector<std::pair<int, double>> made;
        const int steps = static_cast<int>(rng() % 12);
        for (int s = 0; s < steps; ++s) {
            const unsigned op = rng() % 10;
            const int i = static_cast<int>(rng() % dim);
            if (op < 6) {
                const double v = rng() % 5 == 0 ? 0.5 : static_cast<double>(rng() % 2);
                t.Both([&](CoverGraph& g) { g.LocalFix(i, v); });
                made.emplace_back(i, v);
            } else if (op == 6 && !made.empty()) {
                // A changed fixing: unfix at the value made, fix at another.
                const auto m = made.back();
                made.pop_back();
                t.Both([&](CoverGraph& g) {
                    g.LocalUnFix(m.first, m.second);
                    g.LocalFix(m.first, 1.0 - m.second);
                });
                made.emplace_back(m.first, 1.0 - m.second);
            } else if (op == 7) {
                const Cover* blockFull = nullptr;
                const Cover* blockTent = nullptr;
                const bool full = t.full.CanFix(i, 0.0, &blockFull);
                const bool tent = t.tent.CanFix(i, 0.0, &blockTent);
                ASSERT_EQ(full, tent) << round << " " << s;
                ASSERT_EQ(blockFull == nullptr, blockTent == nullptr);
                ASSERT_EQ(GraphState(t.full), GraphState(t.tent)) << round << " " << s;
            } else if (op == 8 && fixedAt[i] < 0) {
                t.Both([&](CoverGraph& g) { g.PermanentFix(i, 1.0, false, false); });
            }
        }
        // Mostly everything is taken back, latest first or in index order; sometimes not.
        const unsigned undo = rng() % 4;
        if (undo == 1) std::sort(made.begin(), made.end());
        if (undo != 3) {
            for (std::size_t p = made.size(); p-- > 0;)
                t.Both([&](CoverGraph& g) { g.LocalUnFix(made[p].first, made[p].second); });
        }
        t.tent.EndTentative();
        ASSERT_EQ(GraphState(t.full), GraphState(t.tent)) << round;
        // After the end the graph counts at once again.
        t.Both([&](CoverGraph& g) { g.LocalFix(0, 0.0); });
        ASSERT_EQ(GraphState(t.full), GraphState(t.tent)) << round;
    }
}

// The record keeps of a value only what a count reads (exactly 0, exactly 1, other): each value,
// at the graph's first and last index, replays as the twin counted it, whether a read applies
// the record or its end does.
TEST(CoverTentative, RecordedValuesCountAsTheTwinsDo) {
    LogicContext ctx(4, 12);
    const int dim = 12;
    const double values[] = {0.0, -0.0, 1.0, 0.5, std::nan(""), 1e-300, 2.0, -1.0, 1.0 + 1e-15};
    for (const double v : values) {
        for (const int i : {0, dim - 1}) {
            for (const bool readBetween : {false, true}) {
                TentativeTwins t(ctx, dim);
                t.Both([&](CoverGraph& g) {
                    ASSERT_TRUE(Add(ctx.tools, g, {{i, 0}, {1, 0}, {2, 0}}, 1));
                    ASSERT_TRUE(Add(ctx.tools, g, {{i, 1}, {3, 0}}, 0));
                });
                t.tent.BeginTentative();
                t.Both([&](CoverGraph& g) { g.LocalFix(i, v); });
                if (readBetween) {
                    ASSERT_EQ(GraphState(t.full), GraphState(t.tent)) << v << " " << i;
                }
                t.Both([&](CoverGraph& g) { g.LocalFix(1, 0.0); });
                t.tent.EndTentative();
                ASSERT_EQ(GraphState(t.full), GraphState(t.tent)) << v << " " << i << " " << readBetween;
                const Cover* plain = Find(ctx.tools, t.tent, {{i, 0}, {1, 0}, {2, 0}});
                const Cover* compl_ = Find(ctx.tools, t.tent, {{i, 1}, {3, 0}});
                EXPECT_EQ(v == 0.0 ? 2 : 1, plain->GetNumAtZero()) << v;
                EXPECT_EQ(v == 1.0 ? 1 : 0, compl_->GetNumAtZero()) << v;
            }
        }
    }
}

// The record is not nested.
TEST(CoverTentative, BeginTwiceIsABug) {
    LogicContext ctx(4, 12);
    CoverGraph g(&ctx.tools, 10);
    g.BeginTentative();
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g.BeginTentative(); }));
    g.EndTentative();
}

}  // namespace
}  // namespace tvo

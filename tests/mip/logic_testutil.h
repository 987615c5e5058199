// Test helpers of the logic store: a context, covers built from literal lists, a peer that reads
// the graph's internals and checks its invariants, and small row problems built in the test.
#ifndef TVO_TESTS_MIP_LOGIC_TESTUTIL_H
#define TVO_TESTS_MIP_LOGIC_TESTUTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "env/env.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/clique.h"
#include "mip/covers.h"
#include "rowcol/rowcol_testutil.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// A literal: index and direction (1: complemented).
typedef std::pair<int, int> Lit;

struct CoverTestPeer {
    static void SetHash(Cover& c, std::uint64_t h) { c.hash_ = h; }
    static void SetRhs(Cover& c, int rhs) { c.rhs_ = rhs; }
    static std::int64_t Id(const Cover& c) { return c.id_; }
    // The graph's internals are read as its own operations read them: after the permanent
    // fixings it recorded are applied.
    static const CoverGraph& Settled(const CoverGraph& g) {
        const_cast<CoverGraph&>(g).Settle();
        return g;
    }
    static char PosSorted(const CoverGraph& g, int i) { return Settled(g).posSorted_[i]; }
    static char NegSorted(const CoverGraph& g, int i) { return Settled(g).negSorted_[i]; }
    static const CoverGraph::CoverList& Pos(const CoverGraph& g, int i) { return Settled(g).posLists_[i]; }
    static const CoverGraph::CoverList& Neg(const CoverGraph& g, int i) { return Settled(g).negLists_[i]; }
    static std::size_t IndexSize(const CoverGraph& g) { return Settled(g).hashIndex_.size(); }
    // The slot table: a deleted cover leaves a null slot.
    static const CoverGraph::CoverList& Slots(const CoverGraph& g) { return Settled(g).covers_; }
    static std::int64_t NextId(const CoverGraph& g) { return g.nextId_; }
    // The covers a clear kept for the next fill.
    static const CoverGraph::CoverList& Spare(const CoverGraph& g) { return g.spare_; }

    // The graph's invariants: slot count, index entries, occurrence entries, sorted marks.
    static ::testing::AssertionResult Check(const CoverGraph& g) {
        Settled(g);
        std::int64_t live = 0;
        for (std::size_t s = 0; s < g.covers_.size(); ++s) {
            const Cover* c = g.covers_[s];
            if (c == nullptr) continue;
            ++live;
            auto it = g.hashIndex_.find(c->hash_);
            if (it == g.hashIndex_.end() || it->second != static_cast<std::int64_t>(s))
                return ::testing::AssertionFailure() << "slot " << s << " not indexed by its hash";
            if (c->hash_ != c->ComputeHash())
                return ::testing::AssertionFailure() << "slot " << s << " stale hash";
            if (c->length_ < 2 || c->id_ == Cover::kNoId)
                return ::testing::AssertionFailure() << "slot " << s << " length or id";
            for (int k = 0; k < c->length_; ++k) {
                const auto& list =
                    c->directions_[k] ? g.negLists_[c->members_[k]] : g.posLists_[c->members_[k]];
                if (std::count(list.begin(), list.end(), c) != 1)
                    return ::testing::AssertionFailure()
                           << "slot " << s << " member " << k << " not listed once";
            }
        }
        if (live != g.numCovers_)
            return ::testing::AssertionFailure() << live << " live, count " << g.numCovers_;
        if (static_cast<std::int64_t>(g.hashIndex_.size()) != live)
            return ::testing::AssertionFailure() << "index holds " << g.hashIndex_.size();
        for (int i = 0; i < g.dimension_; ++i) {
            for (int d = 0; d < 2; ++d) {
                const auto& list = d ? g.negLists_[i] : g.posLists_[i];
                for (const Cover* c : list) {
                    if (std::find(g.covers_.begin(), g.covers_.end(), c) == g.covers_.end())
                        return ::testing::AssertionFailure() << "index " << i << " lists a dead cover";
                    bool holds = false;
                    for (int k = 0; k < c->length_; ++k)
                        holds |= c->members_[k] == i && c->directions_[k] == (d == 1);
                    if (!holds)
                        return ::testing::AssertionFailure() << "index " << i << " lists a foreign cover";
                }
                const char sorted = d ? g.negSorted_[i] : g.posSorted_[i];
                if (sorted && !std::is_sorted(list.begin(), list.end(),
                                              [](const Cover* a, const Cover* b) { return a->id_ < b->id_; }))
                    return ::testing::AssertionFailure() << "index " << i << " marked sorted, not sorted";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// A context whose pools fit a problem of rows + cols items.
struct LogicContext {
    explicit LogicContext(int rows = 8, int cols = 24) : tools(&env) {
        tools.GetMem()->SetSize(rows, cols, rows + cols);
    }
    long long Bytes() const { return tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(kLogicStat); }
    long long Allocs() const { return tools.GetMem()->GetMemAlloc().GetStats().GetCurAllocs(kLogicStat); }

    Env env;
    Tools tools;
};

// Fills c (reset first) from literals in any order.
inline void FillCover(Cover& c, const std::vector<Lit>& lits, int rhs, int row = -1) {
    std::vector<int> m, d;
    for (const Lit& l : lits) {
        m.push_back(l.first);
        d.push_back(l.second);
    }
    c.Reset();
    c.Init(Cover::PairVec(MemStl<std::pair<int, int>>(c.GetMembers().get_allocator())),
           static_cast<int>(m.size()), m.data(), d.data(), rhs, row);
}

// Adds a cover of the given literals to g; the result of AddCover.
inline bool Add(Tools& tools, CoverGraph& g, const std::vector<Lit>& lits, int rhs, int row = -1,
                int atZero = 0, int atOne = 0) {
    Cover c(&tools, g.GetDimension());
    FillCover(c, lits, rhs, row);
    c.SetNumAtZero(atZero);
    c.SetNumAtOne(atOne);
    return g.AddCover(c);
}

// The stored cover of exactly these literals, or null.
inline Cover* Find(Tools& tools, CoverGraph& g, const std::vector<Lit>& lits) {
    Cover c(&tools, g.GetDimension());
    FillCover(c, lits, 1);
    Cover* s = g.FindCoverByHashRW(c.GetHash());
    return s != nullptr && s->SameLiterals(c) ? s : nullptr;
}

// The literal list of a cover.
inline std::vector<Lit> LitsOf(const Cover& c) {
    std::vector<Lit> out;
    for (int k = 0; k < c.GetLength(); ++k) out.emplace_back(c.GetMembers()[k], c.GetDirections()[k] ? 1 : 0);
    return out;
}

// Every stored cover as (literals, rhs), in slot order.
inline std::vector<std::pair<std::vector<Lit>, int>> Stored(const CoverGraph& g) {
    std::vector<std::pair<std::vector<Lit>, int>> out;
    for (const Cover* c : CoverTestPeer::Slots(g))
        if (c != nullptr) out.emplace_back(LitsOf(*c), c->GetRhs());
    return out;
}

// A small problem built in the test: variables, rows over them, and the row-wise matrix.
struct RowProblem {
    explicit RowProblem(Tools& t)
        : tools(t),
          cons(t, MemStatRowColData),
          vars(t, MemStatRowColData),
          cols(t, MemStatMatrix),
          rows(t, MemStatMatrix) {}

    int AddVar(TvoVarType type, TvoBoundKey key, double lo, double up) {
        const double obj = 0.0;
        vars.Expand(1, &type, &key, &obj, &lo, &up, nullptr);
        return vars.n_ - 1;
    }
    int Bin() { return AddVar(TvoVarTypeBin, TvoBndRa, 0.0, 1.0); }
    int AddRow(TvoBoundKey key, double lo, double up, const std::vector<std::pair<int, double>>& terms) {
        const TvoVarType type = TvoVarTypeCont;
        const double obj = 0.0;
        cons.Expand(1, &type, &key, &obj, &lo, &up, nullptr);
        terms_.push_back(terms);
        return cons.n_ - 1;
    }
    // Builds the row-wise matrix; call after the last row.
    void Finish() {
        rows.ApiAppendEmptyVars(vars.n_);
        for (const auto& t : terms_) {
            std::vector<int> idx;
            std::vector<double> val;
            for (const auto& e : t) {
                idx.push_back(e.first);
                val.push_back(e.second);
            }
            rows.ApiAppendCon(static_cast<int>(idx.size()), idx.data(), val.data());
        }
        rows.ApiSetRowOrder();
    }
    int NumCons() const { return cons.n_; }
    int NumVars() const { return vars.n_; }

    Tools& tools;
    RowColData cons;
    RowColData vars;
    Matrix cols;
    Matrix rows;
    std::vector<std::vector<std::pair<int, double>>> terms_;
};

typedef std::vector<std::pair<std::vector<Lit>, int>> CoverSet;

// One row of an extraction table and the relations it must give (members as variable indices).
struct RowCase {
    const char* name;
    TvoBoundKey key;
    double lo, up;
    std::vector<std::pair<int, double>> terms;
    CoverSet expected;
};

enum class Extraction { CliquesMatrix, CliquesKnapSack, CoversMatrix };

// Runs one routine on the row of c over binaries 0 .. 4, a continuous y in [0, 5] (5) and a free
// continuous f (6): the stored relations, members as variable indices, and the returned count.
inline CoverSet RelationsOfRow(Extraction which, const RowCase& c, long long* count) {
    const double tol = 1e-10;
    LogicContext ctx;
    RowProblem p(ctx.tools);
    for (int k = 0; k < 5; ++k) p.Bin();
    p.AddVar(TvoVarTypeCont, TvoBndRa, 0, 5);
    p.AddVar(TvoVarTypeCont, TvoBndFr, 0, 0);
    p.AddRow(c.key, c.lo, c.up, c.terms);
    p.Finish();
    const int n = p.NumVars();
    CliqueGraph g(&ctx.tools, 1 + n);
    if (which == Extraction::CliquesMatrix)
        *count = ExtractCliquesMatrix(ctx.tools, g, 1, n, p.cons, p.vars, p.cols, p.rows, tol, nullptr);
    else if (which == Extraction::CliquesKnapSack)
        *count =
            ExtractCliquesKnapSack(ctx.tools, g, 1, n, p.cons, p.vars, p.cols, p.rows, tol, 1e-6, nullptr);
    else
        *count = ExtractCoversMatrix(ctx.tools, g, 1, n, p.cons, p.vars, p.cols, p.rows, tol, nullptr);
    EXPECT_TRUE(CoverTestPeer::Check(g));
    CoverSet out = Stored(g);
    for (auto& r : out)
        for (Lit& l : r.first) l.first -= 1;
    for (const Cover* s : CoverTestPeer::Slots(g)) EXPECT_EQ(0, s->GetRow());
    return out;
}

inline void CheckRowCases(Extraction which, const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        long long n = -1;
        EXPECT_EQ(c.expected, RelationsOfRow(which, c, &n));
        EXPECT_EQ(static_cast<long long>(c.expected.size()), n);
    }
}

}  // namespace tvo

#endif  // TVO_TESTS_MIP_LOGIC_TESTUTIL_H

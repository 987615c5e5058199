// Compression and its postsolve: dead rows and columns leave the working problem, its solutions
// and its pool, and come back in their places with their own types and branch weights.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <random>
#include <vector>

#include "memmanager/memalloc.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveelementary.h"
#include "presolvefixture.h"
#include "support/countedpeak.h"

namespace tvo {
namespace {

// Builds small LPs with a known set of removable rows and columns, runs one compression record
// forward and back, and compares the problem, the working solution and the pooled solutions with
// copies taken beforehand. RoundTrip carries most of the checks: Expected predicts the restored
// entry order from the dense matrix, Vectors reads the stored one, and SolCopy keeps the old
// solution values. Each run follows the same order: publish the problem, make the work state,
// Presolve, push the record, pop it, Postsolve, free it. The remaining tests measure peak scratch
// memory and check the two index maps on their own.
typedef std::vector<std::pair<int, double>> Vec;

// Every stored vector of a column-ordered matrix.
std::vector<Vec> Vectors(Matrix& a) {
    a.ApiApplyCache();
    std::vector<Vec> out(static_cast<std::size_t>(a.GetVecNum()));
    for (int v = 0; v < a.GetVecNum(); ++v)
        for (int t = 0; t < a.GetVecLen(v); ++t)
            out[static_cast<std::size_t>(v)].push_back({a.GetVecIdx(v)[t], a.GetVecVal(v)[t]});
    return out;
}

// The vectors of a dense matrix (rows x cols) by column, reordered as postsolve restores them: a
// kept vector's kept positions first, then its positions in removed items, each ascending.
std::vector<Vec> Expected(const Dense& a, int rows, int cols, const std::vector<bool>& rowDead,
                          const std::vector<bool>& colDead) {
    std::vector<Vec> out(static_cast<std::size_t>(cols));
    for (int j = 0; j < cols; ++j)
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < rows; ++i) {
                const double x = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                // Only a kept column puts entries off to the second pass; a removed column comes
                // back whole, in ascending order. With entries in rows 0, 1 and 2 and row 0
                // removed, a kept column reads 1, 2, 0 and a removed one 0, 1, 2.
                const bool late =
                    !colDead[static_cast<std::size_t>(j)] && rowDead[static_cast<std::size_t>(i)];
                if (x != 0.0 && late == (pass == 1)) out[static_cast<std::size_t>(j)].push_back({i, x});
            }
    return out;
}

// Holds the arrays by value, because the solutions themselves are resized and overwritten by the
// compression and its postsolve. The lengths come from the solution at the time of copying, so the
// copy has to be made while the problem still has its full size.
struct SolCopy {
    std::vector<char> ks, kx;
    std::vector<double> xs, dual, y, xx, rc;
    explicit SolCopy(const Sol<double>& s)
        : ks(s.GetKs(), s.GetKs() + s.GetNumCons()),
          kx(s.GetKx(), s.GetKx() + s.GetNumVars()),
          xs(s.GetXs(), s.GetXs() + s.GetNumCons()),
          dual(s.GetDualCons(), s.GetDualCons() + s.GetNumCons()),
          y(s.GetY(), s.GetY() + s.GetNumCons()),
          xx(s.GetXx(), s.GetXx() + s.GetNumVars()),
          rc(s.GetRc(), s.GetRc() + s.GetNumVars()) {}
};

// One compression round trip of a random m x n problem; mode 0 random dead items, 1 none dead,
// 2 every row dead, 3 every column dead.
void RoundTrip(std::mt19937& rng, int m, int n, int mode) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<bool> rowDead(static_cast<std::size_t>(m)), colDead(static_cast<std::size_t>(n));
    std::vector<LpItem> rows, cols;
    for (int i = 0; i < m; ++i) {
        // The random draw happens only in mode 0, since the other modes settle the condition
        // earlier. The sequence of draws, and so the problem that a given generator state yields,
        // depends on the mode.
        const bool dead = mode == 2 || (mode == 0 && u(rng) < 0.35);
        rowDead[static_cast<std::size_t>(i)] = dead;
        // A free row with a cost stays.
        const bool freeWithCost = !dead && u(rng) < 0.2;
        rows.push_back(dead           ? LpItem{TvoBndFr, 0, 0, 0}
                       : freeWithCost ? LpItem{TvoBndFr, 0, 0, 1.5}
                                      : LpItem{TvoBndRa, -1.0 - i, 1.0 + i, 0});
    }
    for (int j = 0; j < n; ++j) {
        const bool dead = mode == 3 || (mode == 0 && u(rng) < 0.35);
        colDead[static_cast<std::size_t>(j)] = dead;
        // Removed whatever the upper bound; fixed with a bound or a cost other than 0 stays.
        const double r = u(rng);
        // The upper bound j gives removed columns differing bounds: column 4 is keyed Fx with
        // bounds 0 and 4. It is not kept by the record, which is why the check after postsolve
        // expects 0 there.
        cols.push_back(dead      ? LpItem{TvoBndFx, 0, static_cast<double>(j), 0}
                       : r < 0.2 ? LpItem{TvoBndFx, 1, 1, 0}
                       : r < 0.4 ? LpItem{TvoBndFx, 0, 0, 2}
                                 : LpItem{TvoBndLo, 0, 0, 1.0 + j});
    }
    Dense a(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    long long deadNz = 0;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            if (u(rng) < 0.5) {
                // The value encodes its position: row 2, column 3 holds 24. With at most nine
                // columns no two positions share a value, and none is zero, so an entry that lands
                // in the wrong place shows up in the comparisons.
                a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = 1 + i * 10 + j;
                // The condition adds 1 at most, so an entry whose row and column are both removed
                // is counted once.
                deadNz += rowDead[static_cast<std::size_t>(i)] || colDead[static_cast<std::size_t>(j)];
            }

    PresolveProblem p;
    p.Build(rows, cols, a);
    for (int i = 0; i < m; ++i) {
        // Types and weights vary by index, so that values restored to the wrong row or column
        // would differ from the saved ones. The weights start at 100 for rows and 200 for columns,
        // which also keeps the two kinds apart.
        p.cons.GetTypesRW()[i] = static_cast<char>(i % 2 == 0 ? TvoVarTypeCont : TvoVarTypeInt);
        p.cons.GetBranchWeightsRW()[i] = 100 + i;
    }
    for (int j = 0; j < n; ++j) {
        p.vars.GetTypesRW()[j] = static_cast<char>(j % 3 == 0 ? TvoVarTypeBin : TvoVarTypeCont);
        p.vars.GetBranchWeightsRW()[j] = 200 + j;
    }
    // The base separates the solutions: 1 for the working one, 10 and 20 for the pooled ones. Row
    // activities and reduced costs are never zero here, so a zero found after postsolve on a
    // removed item was really written and is not a leftover.
    auto fill = [&](Sol<double>& s, double base) {
        for (int i = 0; i < m; ++i) {
            s.ModifyKs()[i] = static_cast<char>(i % 4);
            s.ModifyXs()[i] = base + i;
            s.ModifyDualCons()[i] = base - i;
            s.ModifyY()[i] = base * 2 + i;
        }
        for (int j = 0; j < n; ++j) {
            s.ModifyKx()[j] = static_cast<char>(j % 4);
            s.ModifyXx()[j] = base + 0.5 + j;
            s.ModifyRc()[j] = base - 0.5 - j;
        }
    };
    fill(p.sol, 1);
    SolutionPool pool(&p.tools);
    pool.SetMaxSol(4);
    for (double base : {10.0, 20.0}) {
        Sol<double> s(&p.tools);
        s.ExpandCons(m);
        s.ExpandVars(n);
        fill(s, base);
        ASSERT_TRUE(pool.Add(s, p.cons, p.vars, 0.0, 0, 0, SolFoundGiven, false));
    }
    // These pointers are used again after compression and after postsolve, so both directions must
    // change the pooled solutions in place and not replace the objects.
    std::vector<Sol<double>*> sols = {&p.sol, &pool.GetSolution(0), &pool.GetSolution(1)};
    std::vector<SolCopy> before;
    for (Sol<double>* s : sols) before.emplace_back(*s);
    // Copied before the compression, since the checks after postsolve compare the restored rows
    // and columns with these.
    const RowColData consBefore(p.cons), varsBefore(p.vars);

    InternPresolve& ip = p.Make(&pool);
    PublishAsGiven(ip);
    auto w = p.MakeWork();
    // A copy, not a reference: the counters in ip.stats_ change during Presolve, and both the
    // reduced and the restored counts are measured against this starting point.
    const PresolveProStats stats = ip.stats_.current;
    PresolveCompress* c = ip.TakeAction<PresolveCompress>();
    c->Presolve(ip.stats_, *w, true, true);
    ip.PushAction(c);

    // Reduced problem: the dense matrix without the dead rows and columns, solutions likewise.
    std::vector<int> keptRows, keptCols;
    // Both lists are ascending, so position i in keptRows is the old index of reduced row i. With
    // rows 1 and 3 of four removed, the list is 0, 2, and reduced row 1 is old row 2.
    for (int i = 0; i < m; ++i)
        if (!rowDead[static_cast<std::size_t>(i)]) keptRows.push_back(i);
    for (int j = 0; j < n; ++j)
        if (!colDead[static_cast<std::size_t>(j)]) keptCols.push_back(j);
    const int mr = static_cast<int>(keptRows.size()), nr = static_cast<int>(keptCols.size());
    ASSERT_EQ(ip.numCons_, mr);
    ASSERT_EQ(ip.numVars_, nr);
    EXPECT_EQ(c->numDelCons, m - mr);
    EXPECT_EQ(c->numDelVars, n - nr);
    EXPECT_EQ(c->numDelNz, deadNz);
    // Every removed row was free and every removed column fixed, so these two counts fall by
    // exactly the numbers removed. Free rows with a cost and fixed columns with a bound or cost
    // stay counted.
    EXPECT_EQ(ip.stats_.current.consFr, stats.consFr - (m - mr));
    EXPECT_EQ(ip.stats_.current.varsFx, stats.varsFx - (n - nr));
    // Both matrices are expected in every mode, even when no row or no column is removed.
    ASSERT_NE(c->delConsMatrix, nullptr);
    ASSERT_NE(c->delVarsMatrix, nullptr);
    Dense reduced(static_cast<std::size_t>(mr), std::vector<double>(static_cast<std::size_t>(nr)));
    for (int i = 0; i < mr; ++i)
        for (int j = 0; j < nr; ++j)
            reduced[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                a[static_cast<std::size_t>(keptRows[static_cast<std::size_t>(i)])]
                 [static_cast<std::size_t>(keptCols[static_cast<std::size_t>(j)])];
    // Skipped when no row or no column is left, as in modes 2 and 3; the sizes are still checked
    // below.
    if (mr > 0 && nr > 0) {
        EXPECT_EQ(DenseOf(p.cols), reduced);
        EXPECT_EQ(DenseOf(p.rows), Transposed(reduced));
    }
    EXPECT_EQ(p.cons.GetSize(), mr);
    EXPECT_EQ(p.vars.GetSize(), nr);
    for (std::size_t k = 0; k < sols.size(); ++k) {
        ASSERT_EQ(sols[k]->GetNumCons(), mr);
        ASSERT_EQ(sols[k]->GetNumVars(), nr);
        for (int i = 0; i < mr; ++i)
            EXPECT_EQ(sols[k]->GetXs()[i],
                      before[k].xs[static_cast<std::size_t>(keptRows[static_cast<std::size_t>(i)])]);
        for (int j = 0; j < nr; ++j)
            EXPECT_EQ(sols[k]->GetRc()[j],
                      before[k].rc[static_cast<std::size_t>(keptCols[static_cast<std::size_t>(j)])]);
        // The status does not survive the compression: each solution is back to unknown, although
        // its values were carried over.
        EXPECT_EQ(sols[k]->GetSolStatus(), TvoSolStatUnk);
    }

    PostsolveWorkWrapper post(ip);
    // Popping takes only the pointer off the stack. The record stays usable for Postsolve and the
    // checks, and is handed back by FreeStackItem at the end.
    ip.stack_.pop_back();
    c->Postsolve(ip.stats_, post);
    ASSERT_EQ(ip.numCons_, m);
    ASSERT_EQ(ip.numVars_, n);
    EXPECT_EQ(ip.stats_.current.consFr, stats.consFr);
    EXPECT_EQ(ip.stats_.current.varsFx, stats.varsFx);
    EXPECT_EQ(Vectors(p.cols), Expected(a, m, n, rowDead, colDead));
    // The same helper serves the row-wise matrix with the roles swapped: the transposed matrix,
    // the sizes exchanged, and the removed columns passed as its rows.
    EXPECT_EQ(Vectors(p.rows), Expected(Transposed(a), n, m, colDead, rowDead));
    for (int i = 0; i < m; ++i) {
        const bool dead = rowDead[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.cons.GetTypes()[i], consBefore.GetTypes()[i]);
        EXPECT_EQ(p.cons.GetBranchWeights()[i], consBefore.GetBranchWeights()[i]);
        EXPECT_EQ(p.cons.GetKeys()[i], consBefore.GetKeys()[i]);
        EXPECT_EQ(p.cons.GetObj()[i], consBefore.GetObj()[i]);
        // A removed row was built free with stored bounds 0 and 0, but comes back with the
        // infinite bounds of a free row, so its old bounds are not the expected values.
        EXPECT_EQ(p.cons.GetLos()[i], dead ? -DBL_MAX : consBefore.GetLos()[i]);
        EXPECT_EQ(p.cons.GetUps()[i], dead ? DBL_MAX : consBefore.GetUps()[i]);
        for (std::size_t k = 0; k < sols.size(); ++k) {
            // A removed row returns as superbasic with zero activity and zero duals, in the
            // working solution and in the pooled ones alike; a kept row gets back its own values.
            EXPECT_EQ(sols[k]->GetKs()[i],
                      dead ? static_cast<char>(TvoStaSb) : before[k].ks[static_cast<std::size_t>(i)]);
            EXPECT_EQ(sols[k]->GetXs()[i], dead ? 0.0 : before[k].xs[static_cast<std::size_t>(i)]);
            EXPECT_EQ(sols[k]->GetDualCons()[i], dead ? 0.0 : before[k].dual[static_cast<std::size_t>(i)]);
            EXPECT_EQ(sols[k]->GetY()[i], dead ? 0.0 : before[k].y[static_cast<std::size_t>(i)]);
        }
    }
    for (int j = 0; j < n; ++j) {
        const bool dead = colDead[static_cast<std::size_t>(j)];
        EXPECT_EQ(p.vars.GetTypes()[j], varsBefore.GetTypes()[j]);
        EXPECT_EQ(p.vars.GetBranchWeights()[j], varsBefore.GetBranchWeights()[j]);
        EXPECT_EQ(p.vars.GetKeys()[j], varsBefore.GetKeys()[j]);
        EXPECT_EQ(p.vars.GetLos()[j], varsBefore.GetLos()[j]);
        EXPECT_EQ(p.vars.GetUps()[j], dead ? 0.0 : varsBefore.GetUps()[j]);
        for (std::size_t k = 0; k < sols.size(); ++k) {
            // A removed column was fixed at 0, so it returns with status Fx, value 0 and reduced
            // cost 0.
            EXPECT_EQ(sols[k]->GetKx()[j],
                      dead ? static_cast<char>(TvoStaFx) : before[k].kx[static_cast<std::size_t>(j)]);
            EXPECT_EQ(sols[k]->GetXx()[j], dead ? 0.0 : before[k].xx[static_cast<std::size_t>(j)]);
            EXPECT_EQ(sols[k]->GetRc()[j], dead ? 0.0 : before[k].rc[static_cast<std::size_t>(j)]);
        }
    }
    ip.FreeStackItem(c);
}

TEST(PresolveCompressTest, RoundTripOnRandomProblems) {
    std::mt19937 rng(360);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        // Sizes run from 1 to 9, and the four modes take turns, ten trials each. The generator is
        // shared, so a trial's problem depends on the draws of all trials before it and cannot be
        // reproduced by starting at its number.
        const int m = 1 + static_cast<int>(rng() % 9), n = 1 + static_cast<int>(rng() % 9);
        RoundTrip(rng, m, n, trial % 4);
        // A failed ASSERT inside RoundTrip returns from that helper only, so the loop has to look
        // for the failure itself and stop.
        if (::testing::Test::HasFailure()) break;
    }
}

// The scratch of both directions is counted in the presolve's class. Over a tall problem whose
// every other row is removed, each row holding one entry: compressing holds the removed rows' list
// beside the record's arrays of them and the copy of their vectors; expanding holds the kept rows' list,
// the per-row buckets of the entries in removed rows and the full matrix being put together.
TEST(PresolveCompressTest, ScratchOfBothDirectionsIsCountedInThePresolveClass) {
    const int m = 400, n = 2, removed = m / 2, kept = m - removed;
    std::vector<LpItem> rows;
    Dense a;
    std::vector<bool> rowDead;
    for (int i = 0; i < m; ++i) {
        rowDead.push_back(i % 2 == 0);
        rows.push_back(i % 2 == 0 ? LpItem{TvoBndFr, 0, 0, 0} : LpItem{TvoBndRa, -1.0, 1.0 + i, 0});
        // Column 1 has no entries at all, and each row has one entry in column 0. The removed rows
        // therefore hold exactly 200 entries, one each, which lets the bounds below use the row
        // count as the entry count.
        a.push_back({1.0 + i, 0.0});
    }
    PresolveProblem p;
    p.Build(rows, {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 2}}, a);
    InternPresolve& ip = p.Make();
    PublishAsGiven(ip);
    auto w = p.MakeWork();
    const MemStats& stats = p.tools.GetMem()->GetMemAlloc().GetStats();
    PresolveCompress* c = ip.TakeAction<PresolveCompress>();
    const int64_t compressing =
        memtest::PeakGrowth(stats, MemStatPresolve, [&] { c->Presolve(ip.stats_, *w, true, true); });
    ip.PushAction(c);
    ASSERT_EQ(c->numDelCons, removed);
    ASSERT_EQ(c->numDelVars, 0);
    const int64_t perInt = sizeof(int), perEntry = sizeof(int) + sizeof(double);
    // Per removed row: its place in the list, its index, type and weight in the record, and its
    // length and entry in the copy of its vector.
    const int64_t perSavedRow = sizeof(int) + sizeof(char) + sizeof(double);
    // With 4-byte int and 8-byte double this is (4 + 13 + 4 + 12) * 200 = 6600 bytes. It is a
    // lower bound, so further scratch or allocator rounding does not fail the test.
    EXPECT_GE(compressing, (perInt + perSavedRow + perInt + perEntry) * removed);

    PostsolveWorkWrapper post(ip);
    ip.stack_.pop_back();
    const int64_t expanding =
        memtest::PeakGrowth(stats, MemStatPresolve, [&] { c->Postsolve(ip.stats_, post); });
    ASSERT_EQ(ip.numCons_, m);
    // Kept rows, bucket starts and the removed rows' entries, then the row-wise matrix's lengths
    // and entries.
    EXPECT_GE(expanding, perInt * kept + perInt * (m + 1) + perEntry * removed + perInt * m + perEntry * m);
    // Column 0 comes back with the kept odd rows first, 1, 3, ..., 399, followed by the removed
    // even rows 0, 2, ..., 398.
    EXPECT_EQ(Vectors(p.cols),
              Expected(a, m, n, rowDead, std::vector<bool>(static_cast<std::size_t>(n), false)));
    ip.FreeStackItem(c);
}

TEST(PresolveCompressTest, IndexMaps) {
    // 4 rows (1 and 3 removed), 3 columns (0 removed): m' = 2, n' = 2.
    const int delCons[] = {1, 3}, delVars[] = {0};
    std::vector<int> map(7);
    PresolveCompress::CompressMap(4, 3, delCons, 2, delVars, 1, map.data());
    // Items are numbered rows first, then columns. Removed items all map to 4, the number of kept
    // items, which is one past the last valid new index. Column 1 is old item 4 + 1 = 5 and
    // becomes 2, the first place after the two kept rows.
    EXPECT_EQ(map, (std::vector<int>{0, 4, 1, 4, 4, 2, 3}));
    std::vector<int> back(4);
    // Unlike CompressMap, this takes the reduced sizes and works out the full ones from the
    // removal counts. New item 2 is the first kept column, old column 1, and so maps to 4 + 1 = 5.
    PresolveCompress::ExpandMap(2, 2, delCons, 2, delVars, 1, back.data());
    EXPECT_EQ(back, (std::vector<int>{0, 2, 5, 6}));
    // Nothing removed: the identity both ways.
    PresolveCompress::CompressMap(4, 3, nullptr, 0, nullptr, 0, map.data());
    EXPECT_EQ(map, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    back.resize(7);
    PresolveCompress::ExpandMap(4, 3, nullptr, 0, nullptr, 0, back.data());
    EXPECT_EQ(back, map);
    // On random removals the expanding map inverts the compressing one on every kept item.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 50; ++trial) {
        // Sizes run from 0 to 5, so problems without rows or columns, and ones where everything is
        // removed, can occur too.
        const int m = static_cast<int>(rng() % 6), n = static_cast<int>(rng() % 6);
        std::vector<int> dc, dv;
        for (int i = 0; i < m; ++i)
            if (rng() % 2) dc.push_back(i);
        for (int j = 0; j < n; ++j)
            if (rng() % 2) dv.push_back(j);
        const int mc = m - static_cast<int>(dc.size()), nc = n - static_cast<int>(dv.size());
        std::vector<int> fwd(static_cast<std::size_t>(m + n)), inv(static_cast<std::size_t>(mc + nc));
        PresolveCompress::CompressMap(m, n, dc.data(), static_cast<int>(dc.size()), dv.data(),
                                      static_cast<int>(dv.size()), fwd.data());
        PresolveCompress::ExpandMap(mc, nc, dc.data(), static_cast<int>(dc.size()), dv.data(),
                                    static_cast<int>(dv.size()), inv.data());
        int kept = 0;
        for (int k = 0; k < m + n; ++k) {
            const int t = fwd[static_cast<std::size_t>(k)];
            // The value mc + nc marks a removed item and lies just past the end of inv, so it must
            // be skipped before the lookup.
            if (t == mc + nc) continue;
            ++kept;
            EXPECT_EQ(inv[static_cast<std::size_t>(t)], k);
        }
        // Two old items sharing a new index would fail the inverse check above, so reaching the
        // full count shows that every new index is used exactly once.
        EXPECT_EQ(kept, mc + nc);
    }
}

}  // namespace
}  // namespace tvo

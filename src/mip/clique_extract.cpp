// Cliques from constraint rows: rows that are set packing, covering or partitioning rows after
// scaling (ExtractCliquesMatrix), and rows read as 0-1 knapsacks (ExtractCliquesKnapSack).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/clique.h"
#include "mip/logicrows.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/helpernum.h"
#include "tools/tools.h"

namespace tvo {

namespace {

TvoVector<int> LogicIntVector(Tools& tools) {
    return TvoVector<int>(MemStl<int>(&tools.GetMem()->GetMemAlloc(), kLogicStat));
}

Cover::PairVec NoPairs(Tools& tools) {
    return Cover::PairVec(MemStl<std::pair<int, int>>(&tools.GetMem()->GetMemAlloc(), kLogicStat));
}

// The caller's kept work, or the call's own (of the given dimension) when there is none.
class WorkOrOwn {
public:
    WorkOrOwn(Tools& tools, CliqueWork* work, int dimension) {
        if (work == nullptr) work = &own_.emplace(&tools, dimension);
        if (work->clique.GetDimension() != dimension) TVO_THROW(TvoRetPosBug);
        work_ = work;
    }
    CliqueWork& operator*() const { return *work_; }

private:
    std::optional<CliqueWork> own_;
    CliqueWork* work_;
};

}  // namespace

CliqueWork::CliqueWork(Tools* tools, int dimension)
    : clique(tools, dimension),
      members(LogicIntVector(*tools)),
      dirs(LogicIntVector(*tools)),
      pairs(NoPairs(*tools)) {}

long long ExtractCliquesMatrix(Tools& tools, CliqueGraph& graph, int nCons, int nVars, const RowColData& cons,
                               const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                               double tol, Sol<double>* sol, const ScreenedRows* screened, CliqueWork* work) {
    (void)colMatrix;
    (void)sol;
    TVO_TRY {
        const LogicRows rows(graph.GetDimension(), nCons, nVars, cons, vars, rowMatrix, screened);
        long long count = 0;
        const WorkOrOwn kept(tools, work, graph.GetDimension());
        Clique& clique = (*kept).clique;
        TvoVector<int>& members = (*kept).members;
        TvoVector<int>& dirs = (*kept).dirs;
        UnitRow row;
        const RuleRows list = rows.Rows(ScreenedRows::kClique);
        for (int k = 0; k < list.count; ++k) {
            const int i = list[k];
            if (rows.RowKey(i) == TvoBndFr) continue;
            members.clear();
            dirs.clear();
            // A clique needs two unit binary members (a screened list holds only such rows).
            if (list.list == nullptr && !rows.HasFreeBinaries(i, 2)) continue;
            // Fewer than two members end the row whatever ReadUnitRow's answer.
            if (!rows.MayHaveTwoUnits(i) || !rows.HasTwoUnitBinaries(i, tol) ||
                !rows.ReadUnitRow(i, tol, row, members, dirs))
                continue;
            const int m = static_cast<int>(members.size());
            if (m < 2) continue;
            // Upper side: sum over P of x + sum over N of (1 - x) <= up + N, a clique exactly when
            // floor(up) + N is 1; lower side: P - ceil(lo) must be 1.
            const RowSides& sides = row.sides;
            const bool lowerClique =
                sides.loOk && std::fabs((row.numPos - 1) + std::floor(1e-6 - sides.lo)) < tol;
            const bool upperClique =
                sides.upOk && std::fabs((row.numNeg - 1) + std::floor(sides.up + 1e-6)) < tol;
            if (lowerClique)
                for (int& d : dirs) d = d == 1 ? 0 : 1;
            else if (!upperClique)
                continue;
            // The clique is emptied only for a row that fills it: most rows end before.
            clique.Reset();
            clique.InitWith((*kept).pairs, m, members.data(), dirs.data(), 1, i);
            if (graph.AddCover(clique)) ++count;
        }
        return count;
    }
    TVO_CATCH
}

namespace {

// The knapsack sweep of one side of one row: items {signed index, weight}, an item counting when
// its variable is 1 (index j + 1) or 0 (index -(j + 1)); the counting items' weights may not
// exceed capacity. Stores the cliques of items no two of which fit together.
class KnapsackCliques {
public:
    KnapsackCliques(Tools& tools, CliqueGraph& graph, int nCons, double tol, double feasTol, CliqueWork& work)
        : tools_(tools),
          graph_(graph),
          nCons_(nCons),
          tol_(tol),
          feasTol_(feasTol),
          clique_(work.clique),
          members_(work.members),
          dirs_(work.dirs),
          pairs_(work.pairs),
          memberArr_(&tools, 1, __FILE__, __LINE__),
          dirArr_(&tools, 1, __FILE__, __LINE__),
          count_(0) {}

    long long Count() const { return count_; }

    // Whether Generate stores nothing for this capacity, told from the two largest weights
    // (largest, second) without sorting: no pair of items then exceeds the capacity, the sweep's
    // first test, and the capacity is not small enough to make all items one clique. Rounding is
    // monotone, so the largest pair sum is the one the sweep tests last.
    bool StoresNothing(double capacity, double wmin, double largest, double second) const {
        return !(capacity - tol_ <= wmin) && !(second + largest > capacity + feasTol_);
    }

    void Generate(IdxPair<double>* items, int n, double capacity, double wmin, int row) {
        if (capacity - tol_ <= wmin) {
            members_.clear();
            dirs_.clear();
            for (int k = 0; k < n; ++k) Push(items[k]);
            Store(row);
            return;
        }
        std::sort(items, items + n,
                  [](const IdxPair<double>& a, const IdxPair<double>& b) { return LessPairSecond(a, b); });
        const double limit = capacity + feasTol_;
        int k = 0;
        while (k <= n - 2 && !(items[k].val + items[n - 1].val > limit)) ++k;
        if (k > n - 2) return;
        int j = k + 1;
        while (j < n - 1 && !(items[j].val + items[k].val > limit)) ++j;
        members_.clear();
        dirs_.clear();
        for (int h = j; h < n; ++h) Push(items[h]);
        for (;;) {
            Push(items[k]);
            Store(row);
            members_.pop_back();
            dirs_.pop_back();
            if (++k == j) return;
            while (j - 1 > k && items[j - 1].val + items[k].val > limit) Push(items[--j]);
        }
    }

private:
    void Push(const IdxPair<double>& item) {
        const int signedIdx = item.idx;
        members_.push_back(nCons_ + (signedIdx > 0 ? signedIdx : -signedIdx) - 1);
        dirs_.push_back(signedIdx > 0 ? 1 : -1);
    }

    // Init sorts the arrays it is given, while the vectors keep their order for the sweep.
    void Store(int row) {
        clique_.Reset();
        const int m = static_cast<int>(members_.size());
        if (static_cast<unsigned long>(m) > tools_.GetMem()->GetSize(1)) TVO_THROW(TvoRetPosBug);
        std::copy(members_.begin(), members_.end(), memberArr_.GetPtr());
        std::copy(dirs_.begin(), dirs_.end(), dirArr_.GetPtr());
        clique_.InitWith(pairs_, m, memberArr_.GetPtr(), dirArr_.GetPtr(), 1, row);
        if (graph_.AddCover(clique_)) ++count_;
    }

    Tools& tools_;
    CliqueGraph& graph_;
    int nCons_;
    double tol_;
    double feasTol_;
    Clique& clique_;
    TvoVector<int>& members_;
    TvoVector<int>& dirs_;
    Cover::PairVec& pairs_;
    SmartPtrPool<int> memberArr_;
    SmartPtrPool<int> dirArr_;
    long long count_;
};

// One row's knapsack items (in items) and the figures its sides are told from.
struct KnapsackRow {
    RowSides sides;
    double sumPos;
    double sumNeg;
    double fixed;
    double wmin;
    // The two largest weights, for the sides that store nothing.
    double largest;
    double second;
    int n;
};

// The items of row i: its free binary terms above tol, the fixed terms' sum and the other terms
// moved into the sides. Kept out of the sweep's loop, whose calls (rounding, sort, stores) would
// keep every sum of this pass on the stack; the row and the bounds are read through locals for
// the item stores.
[[gnu::noinline]] KnapsackRow ReadKnapsackRow(const LogicRows& rows, int i, const char* keys,
                                              const char* types, const double* los, double tol,
                                              IdxPair<double>* items, unsigned long itemRoom) {
    RowSides sides = rows.Sides(i, 1.0);
    double sumPos = 0.0;
    double sumNeg = 0.0;
    double fixed = 0.0;
    double wmin = DBL_MAX;
    double largest = -1.0;
    double second = -1.0;
    int n = 0;
    const int len = rows.Length(i);
    const int* idx = rows.RowVars(i);
    const double* val = rows.RowCoefs(i);
    for (int p = 0; p < len; ++p) {
        const int j = rows.CheckedVar(idx[p]);
        const double a = val[p];
        if (keys[j] == TvoBndFx) {
            fixed += a * los[j];
        } else if (std::fabs(a) <= tol) {
            // ignored
        } else if (types[j] == TvoVarTypeBin) {
            if (static_cast<unsigned long>(n) >= itemRoom) TVO_THROW(TvoRetPosBug);
            const double w = std::fabs(a);
            items[n].idx = a > 0 ? j + 1 : -(j + 1);
            items[n].val = w;
            (a > 0 ? sumPos : sumNeg) += w;
            wmin = std::min(wmin, w);
            if (w > largest) {
                second = largest;
                largest = w;
            } else if (w > second) {
                second = w;
            }
            ++n;
        } else {
            rows.Move(sides, a, j);
        }
    }
    return KnapsackRow{sides, sumPos, sumNeg, fixed, wmin, largest, second, n};
}

}  // namespace

long long ExtractCliquesKnapSack(Tools& tools, CliqueGraph& graph, int nCons, int nVars,
                                 const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                                 const Matrix& rowMatrix, double tol, double feasTol, Sol<double>* sol,
                                 const ScreenedRows* screened, CliqueWork* work) {
    (void)colMatrix;
    (void)sol;
    TVO_TRY {
        const LogicRows rows(graph.GetDimension(), nCons, nVars, cons, vars, rowMatrix, screened);
        const WorkOrOwn kept(tools, work, graph.GetDimension());
        KnapsackCliques sweep(tools, graph, nCons, tol, feasTol, *kept);
        SmartPtrPool<IdxPair<double>> itemVec(&tools, 1, __FILE__, __LINE__);
        IdxPair<double>* items = itemVec.GetPtr();
        const unsigned long itemRoom = tools.GetMem()->GetSize(1);
        const char* keys = vars.GetKeys();
        const char* types = vars.GetTypes();
        const double* los = vars.GetLos();
        const RuleRows list = rows.Rows(ScreenedRows::kClique);
        for (int k = 0; k < list.count; ++k) {
            const int i = list[k];
            const int len = rows.Length(i);
            // Fewer than two binary items give no clique (a screened list holds none of these).
            if (list.list == nullptr &&
                (len < 2 || rows.RowKey(i) == TvoBndFr || !rows.HasFreeBinaries(i, 2)))
                continue;
            const KnapsackRow r = ReadKnapsackRow(rows, i, keys, types, los, tol, items, itemRoom);
            const RowSides& sides = r.sides;
            const int n = r.n;
            const double fixed = r.fixed;
            const double wmin = r.wmin;
            const double largest = r.largest;
            const double second = r.second;
            if (n < 2 || !sides.AnyUsable()) continue;
            bool integral = true;
            for (int q = 0; q < n && integral; ++q) integral = IsIntegral(items[q].val, tol);
            // With integral weights the item sum is an integer and may be rounded to one. The fixed
            // part is taken off before rounding: rounding first and subtracting a fractional fixed
            // part afterwards would tighten the capacity below what the row allows.
            // A side that stores nothing is passed over without its sort; the upper side's sort
            // is kept whenever the lower side sweeps, as it orders the lower side's items (equal
            // weights keep the order the first sort left).
            double upCapacity = 0.0;
            double loCapacity = 0.0;
            if (sides.upOk) {
                const double room = sides.up - fixed;
                upCapacity = r.sumNeg + (integral ? std::floor(room + 1e-6) : room);
            }
            if (sides.loOk) {
                const double need = sides.lo - fixed;
                loCapacity = r.sumPos - (integral ? std::ceil(need - 1e-6) : need);
            }
            const bool loNothing = !sides.loOk || sweep.StoresNothing(loCapacity, wmin, largest, second);
            if (sides.upOk && !(loNothing && sweep.StoresNothing(upCapacity, wmin, largest, second)))
                sweep.Generate(items, n, upCapacity, wmin, i);
            if (!loNothing) {
                for (int k = 0; k < n; ++k) items[k].idx = -items[k].idx;
                sweep.Generate(items, n, loCapacity, wmin, i);
            }
        }
        return sweep.Count();
    }
    TVO_CATCH
}

}  // namespace tvo

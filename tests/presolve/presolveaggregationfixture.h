// A problem for the aggregation tests: its presolve object, the work state with activity sums and
// an elimination matrix made as the elimination pass makes it (one row per working row, room
// hinted for the columns the reductions append).
#ifndef TVO_TESTS_PRESOLVE_PRESOLVEAGGREGATIONFIXTURE_H
#define TVO_TESTS_PRESOLVE_PRESOLVEAGGREGATIONFIXTURE_H

#include <algorithm>
#include <memory>
#include <vector>

#include "presolvefixture.h"

namespace tvo {

// A problem, its presolve object, the work state with sums and an elimination matrix made as the
// elimination pass makes it.
class AggregationProblem : public PresolveProblem {
public:
    AggregationProblem(const std::vector<LpItem>& rowItems, const std::vector<LpItem>& colItems,
                       const Dense& a, const std::vector<char>& types = {}, bool mip = false) {
        Build(rowItems, colItems, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        Make().isMip_ = mip;
        PublishAsGiven(*presolve);
        work = MakeWorkWithSums();
        elim.ApiAppendEmptyCons(m);
        elim.ApiHintVars(4 * m + 4);
    }
    // Aggregates row by eliminating elimCol (returns the record, pushed).
    PresolveRowDoubletons& Aggregate(int row, int elimCol, int keptCol, bool swapByCount = false) {
        PresolveRowDoubletons* d = presolve->TakeAction<PresolveRowDoubletons>();
        long long changed = 0, unused = 0;
        double unusedValue = 0;
        d->Presolve(row, elimCol, Coef(row, elimCol), keptCol, Coef(row, keptCol), presolve->stats_, *work,
                    changed, unused, unusedValue, &elim, true, swapByCount);
        presolve->PushAction(d);
        return *d;
    }
    double Coef(int i, int j) {
        double v = 0;
        cols.ApiGetIJ(i, j, &v);
        return v;
    }
    double CoefT(int i, int j) {
        double v = 0;
        rows.ApiGetIJ(j, i, &v);
        return v;
    }
    double Saved(int i, int j) {
        double v = 0;
        elim.ApiGetIJ(i, j, &v);
        return v;
    }
    void Check() { CheckPresolveWork(*work, presolve->stats_, true); }
    // Runs a block over the listed rows (padded to the row count) and returns its counter.
    int Block(std::vector<int> list) { return RunBlock(list, false); }
    int TripletonBlock(std::vector<int> list) { return RunBlock(list, true); }
    int RunBlock(std::vector<int> list, bool tripletons) {
        list.resize(static_cast<std::size_t>(std::max(m, 1)), -1);
        int counter = 0;
        const int n = static_cast<int>(std::count_if(list.begin(), list.end(), [](int r) { return r >= 0; }));
        if (tripletons)
            presolve->PresolveDoRowTripletonsBlock(n, list.data(), counter, elim, *work, false);
        else
            presolve->PresolveDoRowDoubletonsBlock(n, list.data(), counter, elim, *work, true);
        return counter;
    }
    // The records of one class on the stack, bottom first.
    template <class A>
    std::vector<const A*> RecordsOf(int type) const {
        std::vector<const A*> r;
        for (const PresolveAction* a : presolve->stack_)
            if (a->type == type) r.push_back(static_cast<const A*>(a));
        return r;
    }
    std::vector<const PresolveRowDoubletons*> Records() const {
        return RecordsOf<PresolveRowDoubletons>(ActRowDoubletons);
    }

    std::unique_ptr<PresolveWorkWrapper> work;
    Matrix elim{tools, MemStatPresolve};
};

}  // namespace tvo

#endif  // TVO_TESTS_PRESOLVE_PRESOLVEAGGREGATIONFIXTURE_H

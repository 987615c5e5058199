// A small problem with integer types, a hand-made LP point and identity maps, for the rounding
// heuristics and their driver.
#ifndef TVO_TESTS_HEURISTIC_ROUNDINGCASE_H
#define TVO_TESTS_HEURISTIC_ROUNDINGCASE_H

#include <cfloat>
#include <memory>
#include <vector>

#include "heuristic/heuristics.h"
#include "mip/domainpropagation.h"
#include "transform/lptestproblem.h"

namespace tvo {

// A problem with integer types, a hand-made point and identity maps for the heuristics.
struct RoundingCase {
    // This is declared ahead of dp and so destroyed after it, because dp is given addresses of
    // members in here. For the same reason a case must stay where it is once Build has run.
    LpTestProblem p;
    std::vector<int> rowMap;
    std::vector<int> colMap;
    std::unique_ptr<DomainPropagation> dp;
    std::vector<int> positions;
    std::vector<double> fractions;
    std::vector<int> upLocks;
    std::vector<int> downLocks;
    int count = 0;

    // Call it once per case: the maps are filled with push_back, so a second call would append to
    // them instead of replacing them. The list of types needs an entry for each column.
    void Build(const std::vector<LpItem>& rows, const std::vector<LpItem>& cols, const Dense& a,
               const std::vector<TvoVarType>& types) {
        p.Build(rows, cols, a);
        // The types go in after p.Build and before dp->Init, which is handed the same p.vars and
        // must find the integer columns marked.
        for (int j = 0; j < p.n; ++j)
            p.vars.GetTypesRW()[j] = static_cast<char>(types[static_cast<std::size_t>(j)]);
        for (int i = 0; i < p.m; ++i) rowMap.push_back(i);
        for (int j = 0; j < p.n; ++j) colMap.push_back(j);
        dp.reset(
            new DomainPropagation(&p.tools, p.m, p.n, &p.cons, &p.vars, 0.0, &p.cols, &p.rows, &p.dbParams));
        dp->Init(p.cons, p.vars);
    }
    // The point: column values, basis head (basic items), status keys; row activities follow.
    void SetPoint(const std::vector<double>& x, const std::vector<int>& head,
                  const std::vector<TvoStatusKey>& rowKeys, const std::vector<TvoStatusKey>& colKeys) {
        // Needs Build first, since the sizes and the matrix come from p. Callers give only column
        // values; each row activity is computed here as the row times x, so the two cannot
        // disagree.
        double* xx = p.sol.ModifyXx();
        double* xs = p.sol.ModifyXs();
        for (int j = 0; j < p.n; ++j) xx[j] = x[static_cast<std::size_t>(j)];
        const Dense d = DenseOf(p.cols);
        for (int i = 0; i < p.m; ++i) {
            xs[i] = 0.0;
            for (int j = 0; j < p.n; ++j) {
                xs[i] += d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                         x[static_cast<std::size_t>(j)];
            }
            p.sol.ModifyKs()[i] = static_cast<char>(rowKeys[static_cast<std::size_t>(i)]);
        }
        for (int j = 0; j < p.n; ++j)
            p.sol.ModifyKx()[j] = static_cast<char>(colKeys[static_cast<std::size_t>(j)]);
        int* bh = p.sol.ModifyBasisHead();
        double* xb = p.sol.ModifyXb();
        for (int k = 0; k < p.m; ++k) {
            bh[k] = head[static_cast<std::size_t>(k)];
            // Basis items are numbered rows first, then columns. With m = 2, a head of {3, 0} puts
            // column 1 (3 - 2) in position 0 and row 0 in position 1.
            xb[k] = bh[k] < p.m ? xs[bh[k]] : xx[bh[k] - p.m];
        }
        // One slot per basic position is enough for the list, which is taken last, once values and
        // basis are in place.
        positions.assign(static_cast<std::size_t>(p.m), 0);
        fractions.assign(static_cast<std::size_t>(p.m), 0.0);
        p.sol.GetFracBasicList(p.cons, p.vars, &count, positions.data(), fractions.data(),
                               p.dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur));
    }
    // Lock counts not yet counted, for one heuristic's call.
    int* Locks(std::vector<int>& counts) {
        // Refilling drops what an earlier heuristic left. The pointer holds until the same vector
        // is refilled, so one call can use upLocks and downLocks together.
        counts.assign(static_cast<std::size_t>(p.n), -1);
        return counts.data();
    }
    // Works on the list of fractional basic items that SetPoint left in count, positions and
    // fractions, so SetPoint must come first.
    HeuristicRet Lock() {
        return LockRounding(p.tools, p.m, p.m, p.n, count, positions.data(), fractions.data(), rowMap.data(),
                            colMap.data(), p.cons, p.vars, p.cols, p.sol, *dp, Locks(upLocks),
                            Locks(downLocks));
    }
    // Unlike Lock and Greedy, this takes neither the fractional list nor the maps, the propagation
    // or the lock counts.
    HeuristicRet Shift() {
        return ShiftRounding(p.tools, p.dbParams, p.m, p.n, p.cons, p.vars, p.cols, p.rows, p.sol);
    }
    HeuristicRet ShiftBelow(double objConst, double bound) {
        return ShiftRoundingBelow(p.tools, p.dbParams, p.m, p.n, p.cons, p.vars, p.cols, p.rows, objConst,
                                  bound, p.sol);
    }
    HeuristicRet Greedy(double objValue, double cutoff) {
        return GreedyRounding(objValue, cutoff, p.dbParams, p.rows, p.tools, p.m, p.m, p.n, count,
                              positions.data(), fractions.data(), rowMap.data(), colMap.data(), p.cons,
                              p.vars, p.cols, p.sol, *dp, Locks(upLocks), Locks(downLocks));
    }
    // Reads the same p.sol that the heuristics are given, so after a call it shows whatever they
    // left there.
    double X(int j) const { return p.sol.GetXx()[j]; }
};

}  // namespace tvo

#endif

#ifndef TVO_MODEL_MINIMIZATIONVIEW_H
#define TVO_MODEL_MINIMIZATIONVIEW_H

#include "rowcol/rowcoldata.h"
#include "solution/sol.h"

namespace tvo {

// The minimization form of a maximization, for routines that read a minimization (quality
// figures and reports): the objective data, the duals and the objective constant are negated
// and negated back on every way out. Negation is exact, so the data come back bit for bit.
class MinimizationView {
public:
    MinimizationView(RowColData& cons, RowColData& vars, Sol<double>& sol, double& objConst)
        : cons_(cons), vars_(vars), sol_(sol), objConst_(objConst) {}
    MinimizationView(const MinimizationView&) = delete;
    MinimizationView& operator=(const MinimizationView&) = delete;
    ~MinimizationView() {
        try {
            Restore();
        } catch (...) {
            // A record that cannot take its sign back is broken already; its own check reported it.
        }
    }

    void Negate() {
        cons_.NegateObj();
        vars_.NegateObj();
        objConst_ = 0.0 - objConst_;
        dataNegated_ = true;
        sol_.Maximization();
        solNegated_ = true;
    }
    void Restore() {
        if (solNegated_) {
            solNegated_ = false;
            sol_.Maximization();
        }
        if (dataNegated_) {
            dataNegated_ = false;
            cons_.NegateObj();
            vars_.NegateObj();
            objConst_ = 0.0 - objConst_;
        }
    }

private:
    RowColData& cons_;
    RowColData& vars_;
    Sol<double>& sol_;
    double& objConst_;
    bool dataNegated_ = false;
    bool solNegated_ = false;
};

}  // namespace tvo

#endif  // TVO_MODEL_MINIMIZATIONVIEW_H

// Summaries of the model and its solution: bound statistics of constraints and variables, the
// non-zero pattern of the matrix, status-key statistics and the quality report of the solution.
// The data's own analysis routines write the statistics; these methods add a heading, choose the
// data, tolerances and flags, and bring the model into the form the quality report reads.
#include <iomanip>
#include <ostream>

#include "memmanager/memman.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// The quality report reads a minimization: for a maximization the objective data, the duals and
// the objective constant are negated for the report and negated back on every way out.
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

}  // namespace

void Model::PrintConsInfo(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] {
            tools_.Logs(stream, LogSrcGeneral, false) << L"Analyze slack variable : " << std::endl;
            consdata_.DisplayStats(stream);
        });
}

void Model::PrintVarsInfo(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] {
            tools_.Logs(stream, LogSrcGeneral, false) << L"Analyze variable : " << std::endl;
            varsdata_.DisplayStats(stream);
            tools_.Logs(stream, LogSrcGeneral, false)
                << std::left << std::setw(30) << L" --C fix            : " << objfix_ << std::endl;
        });
}

void Model::PrintSolInfo(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] {
            TvoProType type = TvoProTypeEnd;
            GetProbType(&type);
            tools_.Logs(stream, LogSrcGeneral, false)
                << (type == TvoProTypeMip ? L"Analyze MIP sol : " : L"Analyze LP sol : ") << std::endl;
            sol_.DisplayStatsCons(stream);
            sol_.DisplayStatsVars(stream);
        });
}

void Model::PrintSolQuality(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] {
            a_.ApiSetColumnOrder();
            at_.TransposeCopy(a_, true);
            tools_.GetMem()->SetSize(static_cast<unsigned long>(numcons_), static_cast<unsigned long>(numvars_),
                                     static_cast<unsigned long>(numcons_) + static_cast<unsigned long>(numvars_));

            TvoProType type = TvoProTypeEnd;
            GetProbType(&type);
            const bool mip = type == TvoProTypeMip && prmint_.GetElem(TvoPrmIntMipSolveAsLP).Get(ParamCur) == 0;
            tools_.Logs(stream, LogSrcGeneral, false)
                << (mip ? L"Quality MIP sol : " : L"Quality LP sol : ") << std::endl;

            const bool maximize = prmint_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax;
            MinimizationView view(consdata_, varsdata_, sol_, objfix_);
            if (maximize) view.Negate();
            int* numSos = mip ? &numsos_ : nullptr;
            int* sosTypes = mip && !sostype_.empty() ? sostype_.data() : nullptr;
            Matrix* sosMat = mip ? sosmat_.get() : nullptr;
            sol_.DisplayQuality(stream, numcons_, numvars_, consdata_, varsdata_, a_, at_, objfix_,
                                prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur),
                                prmdb_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur),
                                prmdb_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur), mip, maximize, numSos, sosTypes,
                                sosMat);
            view.Restore();
            // The basis condition line of a defined LP solution needs the factorization of the basis
            // solves, which the model does not offer yet.
        });
}

void Model::PrintAInfo(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] { a_.ApiPrintInfo(stream, &consdata_, &varsdata_, false); });
}

}  // namespace tvo

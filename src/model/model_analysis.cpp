// Summaries of the model and its solution: bound statistics of constraints and variables, the
// non-zero pattern of the matrix, status-key statistics and the quality report of the solution.
// The data's own analysis routines write the statistics; these methods add a heading, choose the
// data, tolerances and flags, and bring the model into the form the quality report reads.
#include <iomanip>
#include <ostream>

#include "memmanager/memman.h"
#include "model/minimizationview.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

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
                << std::left << std::setw(30) << L" --C fix            : " << LogNumber(objfix_) << std::endl;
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
            tools_.GetMem()->SetSize(
                static_cast<unsigned long>(numcons_), static_cast<unsigned long>(numvars_),
                static_cast<unsigned long>(numcons_) + static_cast<unsigned long>(numvars_));

            TvoProType type = TvoProTypeEnd;
            GetProbType(&type);
            const bool mip =
                type == TvoProTypeMip && prmint_.GetElem(TvoPrmIntMipSolveAsLP).Get(ParamCur) == 0;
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
                                prmdb_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur), mip, maximize, numSos,
                                sosTypes, sosMat);
            view.Restore();
            if (!mip && sol_.IsDefined()) {
                InitBasisSolves();
                double cond = 1.0;
                GetBasisCond(&cond);
                tools_.Logs(stream, LogSrcGeneral, false)
                    << L"Basis Condition Number : " << LogNumber(cond) << std::endl;
            }
        });
}

void Model::PrintAInfo(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] { a_.ApiPrintInfo(stream, &consdata_, &varsdata_, false); });
}

}  // namespace tvo

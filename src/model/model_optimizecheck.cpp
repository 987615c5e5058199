// The data checks of the optimize entry that run in every mode: a model whose numbers are not
// numbers, whose objective is infinite or whose matrix holds two entries for one row in one column
// would be solved into a meaningless answer, so it is refused before the run, and kept.
#include <cmath>
#include <ostream>

#include "model/model.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// "<label> <name> (<index>)", or "<label> <index>" for an item without a name.
void WriteItem(std::wostream& out, const wchar_t* label, Names& names, int k) {
    const wchar_t* name = k < names.GetSize() ? names.GetName(k) : nullptr;
    out << label << L' ';
    if (name != nullptr)
        out << name << L" (" << k << L')';
    else
        out << k;
}

}  // namespace

void Model::OptimizeCheckData() {
    TVO_TRY {
        auto refuse = [&](const wchar_t* label, Names& names, int k, const wchar_t* what, int code) {
            std::wostream& line = tools_.Logs(TvoStrError, LogSrcGeneral, false);
            WriteItem(line, label, names, k);
            line << what << std::endl;
            TVO_THROW(code);
        };
        auto checkBounds = [&](const RowColData& data, int count, const wchar_t* label, Names& names) {
            const double* los = data.GetLos();
            const double* ups = data.GetUps();
            for (int k = 0; k < count; ++k) {
                if (std::isnan(los[k]) || std::isnan(ups[k]))
                    refuse(label, names, k, L" has a bound that is not a number", TvoRetNan);
            }
        };
        checkBounds(consdata_, numcons_, L"Constraint", consnames_);
        checkBounds(varsdata_, numvars_, L"Variable", varsnames_);
        const double* obj = varsdata_.GetObj();
        for (int j = 0; j < numvars_; ++j) {
            if (!std::isfinite(obj[j]))
                refuse(L"Variable", varsnames_, j,
                       L" has an objective coefficient that is not a finite number", TvoRetNan);
        }
        if (!std::isfinite(objfix_)) {
            tools_.Logs(TvoStrError, LogSrcGeneral, false)
                << L"The objective constant is not a finite number" << std::endl;
            TVO_THROW(TvoRetNan);
        }

        // The matrix is column-wise here; a row met twice in one column is marked on its second visit.
        if (!a_.IsColOrder()) TVO_THROW(TvoRetPosBug);
        if (workidx_.size() < static_cast<std::size_t>(numcons_)) workidx_.resize(numcons_, 0);
        for (int j = 0; j < a_.GetVecNum(); ++j) {
            const int len = a_.GetVecLen(j);
            const int* idx = a_.GetVecIdx(j);
            const double* val = a_.GetVecVal(j);
            int repeated = -1;
            int marked = 0;
            for (; marked < len; ++marked) {
                const int i = idx[marked];
                if (!std::isfinite(val[marked])) break;
                if (workidx_[i] != 0) {
                    repeated = i;
                    break;
                }
                workidx_[i] = 1;
            }
            for (int p = 0; p < marked; ++p) workidx_[idx[p]] = 0;
            if (repeated >= 0) {
                std::wostream& line = tools_.Logs(TvoStrError, LogSrcGeneral, false);
                WriteItem(line, L"Variable", varsnames_, j);
                WriteItem(line << L" has more than one entry in", L" constraint", consnames_, repeated);
                line << std::endl;
                TVO_THROW(TvoRetIndexDup);
            }
            if (marked < len) {
                std::wostream& line = tools_.Logs(TvoStrError, LogSrcGeneral, false);
                WriteItem(line, L"Variable", varsnames_, j);
                WriteItem(line << L" has a coefficient that is not a finite number in", L" constraint",
                          consnames_, idx[marked]);
                line << std::endl;
                TVO_THROW(TvoRetNan);
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo

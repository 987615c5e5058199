// Solution record: display of one constraint or one variable as labelled lines on a log stream.
// Included by sol.cpp only.
#include <iomanip>
#include <ostream>

#include "interface/enums.h"
#include "names/names.h"
#include "solution/sol.h"
#include "solution/solhelpers.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr int kSolDisplayField = 30;

// Starts a line: the log's prefix, then the label padded to the field.
inline std::wostream& SolDisplayLine(Log& log, TvoStream stream, const wchar_t* label) {
    return log.Logs(stream, LogSrcGeneral, false)
           << std::setw(kSolDisplayField) << label << std::setw(3) << L" : ";
}

}  // namespace

// The item's index, then its name when names are given (" : unset" for an unnamed item).
template <class SolReal>
void Sol<SolReal>::DisplayHeadLines(TvoStream stream, const wchar_t* label, int index,
                                    const Names* names) const {
    TVO_TRY {
        Log& log = tools_->GetLog();
        std::wostream& os = log.GetStream(stream);
        os << std::scientific;
        os.setf(std::ios::left, std::ios::adjustfield);
        SolDisplayLine(log, stream, label) << std::setw(kSolDisplayField) << index << std::endl;
        if (names == nullptr) return;
        const wchar_t* name = names->GetName(index);
        if (name == nullptr) {
            log.Logs(stream, LogSrcGeneral, false)
                << std::setw(kSolDisplayField) << L" --name" << L" : unset" << std::endl;
        } else {
            SolDisplayLine(log, stream, L" --name") << std::setw(kSolDisplayField) << name << std::endl;
        }
    }
    TVO_CATCH
}

// Keys 0 to 5 by their enumeration name; anything else as its number.
template <class SolReal>
void Sol<SolReal>::DisplayKeyLine(TvoStream stream, const wchar_t* label, char key) const {
    TVO_TRY {
        std::wostream& os = SolDisplayLine(tools_->GetLog(), stream, label) << std::setw(kSolDisplayField);
        if (key >= TvoStaLo && key <= TvoStaUn) {
            os << EnumMemberName(EnumIdxTvoStatusKey, key);
        } else {
            os << static_cast<int>(key);
        }
        os << std::endl;
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DisplayValueLine(TvoStream stream, const wchar_t* label, SolReal value) const {
    TVO_TRY {
        SolDisplayLine(tools_->GetLog(), stream, label) << std::setw(kSolDisplayField) << value << std::endl;
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DisplayConsI(TvoStream stream, int i, const Names* names) const {
    TVO_TRY {
        TVO_DEBUG_ASSERT(i >= 0 && i < numCons_);
        DisplayHeadLines(stream, L" Constraint", i, names);
        DisplayKeyLine(stream, L" --ks", ks_[i]);
        DisplayValueLine(stream, L" --xs", xs_[i]);
        DisplayValueLine(stream, L" --y", y_[i]);
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DisplayVarsI(TvoStream stream, int j, const Names* names) const {
    TVO_TRY {
        TVO_DEBUG_ASSERT(j >= 0 && j < numVars_);
        DisplayHeadLines(stream, L" Variable", j, names);
        DisplayKeyLine(stream, L" --kx", kx_[j]);
        DisplayValueLine(stream, L" --xx", xx_[j]);
        DisplayValueLine(stream, L" --rc", rc_[j]);
    }
    TVO_CATCH
}

}  // namespace tvo

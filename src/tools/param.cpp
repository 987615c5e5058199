/*
 * Builds the parameter tables from the row lists in param.def, copies and resets their values, and
 * prints them to a log. ParamTable ties each value type to its enumeration group, slot count and
 * rows, and SetUpParams uses it to fill a table. Printing runs from whole table to slot to
 * element, and the slot's kind decides whether a value appears as a number or as a member name.
 */
#include "tools/param.h"

#include <iomanip>
#include <limits>
#include <ostream>
#include <utility>

#include "interface/enums.h"
#include "logging/log.h"
#include "tools/exc.h"
#include "tools/param.def"

namespace tvo {

namespace {

constexpr double kDmax = std::numeric_limits<double>::max();

constexpr int kIntSlots = TvoPrmIntEnd + 1;  // slot 124 belongs to no parameter
constexpr int kDbSlots = TvoPrmDbEnd;

template <class T>
struct ParamTable;

template <>
struct ParamTable<int> {
    static constexpr int kGroup = EnumIdxTvoParamInt;
    static constexpr std::size_t kSlots = kIntSlots;
    // Each row of the table macro expands to one SetElem call, so the row macro must keep the
    // column order of the rows. The meaning column is dropped. A slot without a row is not
    // touched.
    static void Fill(Param<int>& p) {
#define TVO_PARAM_INT(slot, kind, def, min, max, meaning) p.SetElem(slot, kind, def, min, max);
        TVO_PARAM_INT_TABLE(TVO_PARAM_INT)
#undef TVO_PARAM_INT
    }
};

template <>
struct ParamTable<double> {
    static constexpr int kGroup = EnumIdxTvoParamDb;
    static constexpr std::size_t kSlots = kDbSlots;
    static void Fill(Param<double>& p) {
#define TVO_PARAM_DB(slot, def, min, max, meaning) p.SetElem(slot, ParamKindNumber, def, min, max);
        TVO_PARAM_DB_TABLE(TVO_PARAM_DB)
#undef TVO_PARAM_DB
    }
};

// Opens a line on the caller's stream and writes the label right-aligned in 30 characters.
std::wostream& PrintLabel(const TvoStream& stream, Log& log, const wchar_t* label) {
    // The width applies to the label alone, while right alignment stays set on the stream. A label
    // of 20 characters gets ten blanks in front.
    std::wostream& os = log.Logs(stream, LogSrcGeneral, false);
    os.setf(std::ios::right, std::ios::adjustfield);
    os << std::setw(30) << label;
    return os;
}

template <class T>
void PrintValueLine(const TvoStream& stream, Log& log, const wchar_t* label, int kind, T value) {
    std::wostream& os = PrintLabel(stream, log, label);
    // Kinds of 0 and below print the plain number; only kinds from 1 up are looked up as member
    // names.
    if (kind <= 0) {
        os << value << std::endl;
    } else {
        os << EnumMemberName(kind, static_cast<int>(value)) << std::endl;
    }
}

}  // namespace

template <class T>
void ParamElem<T>::Print(const TvoStream& stream, Log& log) const {
    TVO_TRY {
        if (kind_ > 0) {
            std::wostream& os = PrintLabel(stream, log, L"--Possible values : ");
            os << (kind_ < EnumGroupCount ? EnumGroupNames[kind_] : L"") << std::endl;
        }
        PrintValueLine(stream, log, L"--Default value   : ", kind_, def_);
        PrintValueLine(stream, log, L"--Current value   : ", kind_, cur_);
        PrintValueLine(stream, log, L"--Minimum value   : ", kind_, min_);
        PrintValueLine(stream, log, L"--Maximum value   : ", kind_, max_);
    }
    TVO_CATCH
}

// The resize must come before Fill, because SetElem indexes without a check. Running it again puts
// the slots that have a row back to their built-in values, current value included.
template <class T>
void Param<T>::SetUpParams() {
    TVO_TRY {
        group_ = ParamTable<T>::kGroup;
        elems_.resize(ParamTable<T>::kSlots);
        ParamTable<T>::Fill(*this);
    }
    TVO_CATCH
}

template <class T>
void Param<T>::SetElem(std::size_t i, int kind, T def, T min, T max) {
    TVO_TRY {
        elems_[i] = ParamElem<T>(kind, def, min, max);
    }
    TVO_CATCH
}

template <class T>
void Param<T>::CopyValues(const Param& other) {
    TVO_TRY {
        for (std::size_t i = 0; i < elems_.size(); ++i) {
            const ParamElem<T>& src = other.elems_[i];
            ParamElem<T>& dst = elems_[i];
            // Relies on the four selectors being consecutive, 0 to 3; Get returns a reference, so
            // the assignment writes into the slot.
            for (int f = ParamDef; f <= ParamMax; ++f) dst.Get(f) = src.Get(f);
        }
    }
    TVO_CATCH
}

// Exchanges the vectors' storage, so a reference to an element stays valid but then belongs to the
// other table.
template <class T>
void Param<T>::Swap(Param& other) {
    TVO_TRY {
        std::swap(group_, other.group_);
        elems_.swap(other.elems_);
    }
    TVO_CATCH
}

// The limits are left alone, and the default is not checked against them.
template <class T>
void Param<T>::ResetToDefault() {
    TVO_TRY {
        for (ParamElem<T>& e : elems_) e.Get(ParamCur) = e.Get(ParamDef);
    }
    TVO_CATCH
}

// Afterwards PrintNonDefault prints no slot, unless its value is NaN.
template <class T>
void Param<T>::MakeCurrentDefault() {
    TVO_TRY {
        for (ParamElem<T>& e : elems_) e.Get(ParamDef) = e.Get(ParamCur);
    }
    TVO_CATCH
}

// The name is looked up through group_, which is -1 until SetUpParams has run.
template <class T>
void Param<T>::PrintParam(const TvoStream& stream, Log& log, std::size_t i) const {
    TVO_TRY {
        std::wostream& os = PrintLabel(stream, log, L"Parameter name     : ");
        os << EnumMemberName(group_, static_cast<int>(i)) << std::endl;
        elems_[i].Print(stream, log);
    }
    TVO_CATCH
}

// Goes by slot number, so slots that belong to no parameter are printed too.
template <class T>
void Param<T>::PrintAll(const TvoStream& stream, Log& log) const {
    TVO_TRY {
        for (std::size_t i = 0; i < elems_.size(); ++i) PrintParam(stream, log, i);
    }
    TVO_CATCH
}

template <class T>
void Param<T>::PrintNonDefault(const TvoStream& stream, Log& log) const {
    TVO_TRY {
        for (std::size_t i = 0; i < elems_.size(); ++i) {
            // Doubles unless equal: a NaN current value always counts as changed.
            if (!(elems_[i].Get(ParamCur) == elems_[i].Get(ParamDef))) PrintParam(stream, log, i);
        }
    }
    TVO_CATCH
}

// The header declares these instantiations extern, so the member definitions above are compiled
// here for both value types; another value type would have none to link to.
template class ParamElem<int>;
template class ParamElem<double>;
template class Param<int>;
template class Param<double>;

}  // namespace tvo

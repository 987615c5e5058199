// Parameter access: by enumeration value, by name, parameter names and defaults.
#include <cwchar>
#include <ostream>

#include "interface/enums.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"
#include "tools/utf.h"

namespace tvo {

namespace {

const wchar_t* IntParamName(int p) {
    return EnumMemberName(EnumIdxTvoParamInt, p);
}
const wchar_t* DbParamName(int p) {
    return EnumMemberName(EnumIdxTvoParamDb, p);
}

// The longest name among the values 0 .. end-1 of a parameter group.
int MaxParamNameLength(int group, int end) {
    // The search starts from zero, so a group with no values gives 0. A slot that belongs to no
    // parameter has an empty name, which counts as length 0 and never wins. The result counts wide
    // characters without the terminator, so a buffer sized from it needs one more.
    std::size_t longest = 0;
    for (int p = 0; p < end; ++p) {
        const std::size_t len = std::wcslen(EnumMemberName(group, p));
        if (len > longest) longest = len;
    }
    return static_cast<int>(longest);
}

// Warns about a value outside [min, max] of a parameter; true when it was outside. A NaN is
// neither above nor below.
template <class T>
bool WarnOutOfRange(Log& log, const wchar_t* kind, int p, T value, T min, T max) {
    // The side text doubles as the flag: null means the value is in range, and a value equal to a
    // bound is in range too. With a range of 0 to 10, a value of 12 picks the "above" text and the
    // bound 10, while 10 itself returns false without a log line.
    const wchar_t* side = nullptr;
    T bound = value;
    if (value > max) {
        side = L" is above maximum allowed value ";
        bound = max;
    } else if (value < min) {
        side = L" is below minimum allowed value ";
        bound = min;
    }
    if (side == nullptr) return false;
    log.Logs(TvoStrWarning, LogSrcGeneral, false)
        << L"The value " << value << L" for " << kind << L" parameter " << p << side << bound << L"."
        << std::endl;
    return true;
}

}  // namespace

void Model::GetIntParam(TvoParamInt param, int* value) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            // The pointer and the index are checked apart from the read below, which dereferences
            // one and uses the other as a table slot without a test of its own.
            TvoDebugNULL(value);
            TvoDebugI(param, 0, TvoPrmIntEnd);
        },
        [&] { *value = prmint_.GetElem(param).Get(ParamCur); });
}

void Model::GetDbParam(TvoParamDb param, double* value) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(value);
            TvoDebugI(param, 0, TvoPrmDbEnd);
        },
        [&] { *value = prmdb_.GetElem(param).Get(ParamCur); });
}

void Model::SetIntParam(TvoParamInt param, int value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [&](bool) { TvoDebugI(param, 0, TvoPrmIntEnd); },
        [&] {
            ParamElem<int>& elem = prmint_.GetElem(param);
            // Both limits are read ahead of the store because they decide what happens to a value
            // outside them. In debug mode the warning is followed by a throw before anything is
            // stored, so the old value stays. Otherwise the call goes on and leaves the value to
            // SetClamped.
            const int min = elem.Get(ParamMin);
            const int max = elem.Get(ParamMax);
            // The warning goes out under the log level in force before the change.
            if (WarnOutOfRange(tools_.GetLog(), L"integer", param, value, min, max) && DebugMode())
                TVO_THROW(TvoRetUnSupport);
            // The log is told what SetClamped returned and not what the caller asked for, so log
            // and table agree even when the request was out of range.
            const int stored = elem.SetClamped(value);
            // Only a stored value of 1 turns the prefix on; any other value turns it off.
            if (param == TvoPrmIntLogPrefix) tools_.SetPrefix(stored == 1);
            if (param == TvoPrmIntLogLevel) tools_.SetLogLevel(stored);
        });
}

void Model::SetDbParam(TvoParamDb param, double value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(param, 0, TvoPrmDbEnd); },
        [&] {
            // The same steps as in SetIntParam, warn, refuse in debug mode, then store, but no
            // double parameter is mirrored in the log, so the stored value is not needed
            // afterwards.
            ParamElem<double>& elem = prmdb_.GetElem(param);
            const double min = elem.Get(ParamMin);
            const double max = elem.Get(ParamMax);
            if (WarnOutOfRange(tools_.GetLog(), L"double", param, value, min, max) && DebugMode())
                TVO_THROW(TvoRetUnSupport);
            elem.SetClamped(value);
        });
}

// The by-name setters look the name up among the members of every enumeration group and take
// the member's value as the parameter index; a name nobody bears gives -1, refused with 21.

void Model::SetIntParamStringW(int value, const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(name); },
        [&] {
            // The start value -1 lies below the range checked next, so a lookup that leaves it
            // alone ends in a refusal instead of a table access.
            int index = -1;
            StringEnumToIntW(name, &index);
            // Checked before it becomes a parameter value: a member's value need not name a parameter.
            TvoDebugI(index, 0, TvoPrmIntEnd);
            // Storing goes through the setter by enumeration value, so the range warning, the
            // debug-mode refusal and the log updates hold for names as well.
            SetIntParam(static_cast<TvoParamInt>(index), value);
        });
}

void Model::SetIntParamString(int value, const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(name); },
        [&] { SetIntParamStringW(value, Utf8ToWideBuf(name)); });
}

void Model::SetDbParamStringW(double value, const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(name); },
        [&] {
            int index = -1;
            StringEnumToIntW(name, &index);
            // The check is against the end of the double table, whichever group the name was found
            // in: a member whose value is 3 addresses double slot 3.
            TvoDebugI(index, 0, TvoPrmDbEnd);
            SetDbParam(static_cast<TvoParamDb>(index), value);
        });
}

void Model::SetDbParamString(double value, const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(name); },
        [&] { SetDbParamStringW(value, Utf8ToWideBuf(name)); });
}

void Model::GetIntParamNameW(TvoParamInt param, wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            // No buffer size is passed in. The copy below writes the whole name and its
            // terminator, so the caller must provide room for both, for instance from
            // GetMaxIntParamNameLength plus one.
            TvoDebugNULL(name);
            TvoDebugI(param, 0, TvoPrmIntEnd);
        },
        [&] { std::wcscpy(name, IntParamName(param)); });
}

void Model::GetIntParamName(TvoParamInt param, char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugI(param, 0, TvoPrmIntEnd);
        },
        [&] {
            // The name is first fetched in wide form into a scratch buffer sized for this very
            // name, then converted into the caller's buffer. The length that the conversion
            // reports is not passed on.
            wchar_t* wide = WideBuf(std::wcslen(IntParamName(param)));
            GetIntParamNameW(param, wide);
            std::uint64_t len = 0;
            TvoToUtf8(wide, std::wcslen(wide), name, len);
        });
}

void Model::GetDbParamNameW(TvoParamDb param, wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugI(param, 0, TvoPrmDbEnd);
        },
        [&] { std::wcscpy(name, DbParamName(param)); });
}

void Model::GetDbParamName(TvoParamDb param, char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugI(param, 0, TvoPrmDbEnd);
        },
        [&] {
            // The scratch buffer is sized from the double parameter's own name, since the wide
            // getter copies without a limit.
            wchar_t* wide = WideBuf(std::wcslen(DbParamName(param)));
            GetDbParamNameW(param, wide);
            std::uint64_t len = 0;
            TvoToUtf8(wide, std::wcslen(wide), name, len);
        });
}

void Model::GetMaxIntParamNameLength(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] { *len = MaxParamNameLength(EnumIdxTvoParamInt, TvoPrmIntEnd); });
}

void Model::GetMaxDbParamNameLength(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] { *len = MaxParamNameLength(EnumIdxTvoParamDb, TvoPrmDbEnd); });
}

void Model::SetParamDefault() {
    // The log keeps its level and prefix even when their parameters change here.
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            // The tables are reset directly and not through SetIntParam, which is the only setter
            // here that passes a level or prefix on to the log.
            prmint_.ResetToDefault();
            prmdb_.ResetToDefault();
        });
}

}  // namespace tvo

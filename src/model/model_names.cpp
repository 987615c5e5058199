// Names of the problem, the objective, the constraints and the variables.
//
// Names are stored wide. The UTF-8 forms convert through the model's growing buffers and run the
// wide form as an inner call; a UTF-8 result is converted whole before any byte reaches the
// caller's buffer, so a name without UTF-8 form leaves the buffer as it was.
//
// An item index is checked before the body in every mode, so that the name table's own refusal
// of an index (an internal error, which would clear the model) is never reached; the length
// queries refuse such an index with that same code 33, as a refusal of the argument.
#include <climits>
#include <cstring>
#include <cwchar>

#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"
#include "tools/utf.h"

namespace tvo {

namespace {

// Valid indices run from 0 to count - 1: with count 3, 0 and 2 pass while -1 and 3 throw. With
// count 0 no index passes, so a model without items refuses them all.
void CheckNameIndex(int i, int count) {
    if (i < 0 || i >= count) TVO_THROW(TvoRetPosBug);
}

// Copies with the terminator and knows nothing of the room in out: the caller must provide the
// name's length plus one wide characters.
void CopyWide(const wchar_t* text, wchar_t* out) {
    if (text == nullptr) {
        // A null text is delivered as an empty string, so the caller's buffer ends up terminated
        // in this case too.
        out[0] = L'\0';
    } else {
        std::wcscpy(out, text);
    }
}

// Scans all count items on each call, as nothing is cached here. No items, or only empty names,
// give 0. With utf8 set the sizes compared are those of the UTF-8 forms, so the longest item can
// differ from the wide answer.
int MaxNameLength(Names& names, int count, bool utf8) {
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        const int len = names.GetNameSize(i, utf8);
        if (len > longest) longest = len;
    }
    return longest;
}

// The API reports lengths as int, so a longer string is refused before the cast could turn its
// size into a wrong or negative number. The terminator is not counted.
int WideLength(const std::wstring& text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) TVO_THROW(TvoRetPosBug);
    return static_cast<int>(text.size());
}

}  // namespace

// ---- Lengths ----

void Model::GetNameLengthConsIW(int i, int* len) {
    // The null and index checks come before the body, so a refused call leaves *len as it was.
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(len);
            CheckNameIndex(i, numcons_);
        },
        [&] { *len = consnames_.GetNameSize(i, false); });
}

// Asks for the UTF-8 size, the one that matches GetNameConsI. A buffer sized by the wide length
// can be too short for that method, since one character may take several bytes.
void Model::GetNameLengthConsI(int i, int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(len);
            CheckNameIndex(i, numcons_);
        },
        [&] { *len = consnames_.GetNameSize(i, true); });
}

// Same scheme as for the constraints, but the limit is numvars_ and the table is varsnames_; the
// two must be switched together.
void Model::GetNameLengthVarsIW(int j, int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(len);
            CheckNameIndex(j, numvars_);
        },
        [&] { *len = varsnames_.GetNameSize(j, false); });
}

// This is the length to size a GetNameVarsI buffer with, plus one byte for the terminator.
void Model::GetNameLengthVarsI(int j, int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(len);
            CheckNameIndex(j, numvars_);
        },
        [&] { *len = varsnames_.GetNameSize(j, true); });
}

// *len is cleared before the scan, so if reading a size throws, the caller finds 0 there and not
// an old value.
void Model::GetMaxNameLengthConsW(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            *len = 0;
            *len = MaxNameLength(consnames_, numcons_, false);
        });
}

void Model::GetMaxNameLengthCons(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            *len = 0;
            *len = MaxNameLength(consnames_, numcons_, true);
        });
}

// One buffer of this length plus one wide character is enough for reading all variable names in a
// loop with GetNameVarsIW.
void Model::GetMaxNameLengthVarsW(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            *len = 0;
            *len = MaxNameLength(varsnames_, numvars_, false);
        });
}

void Model::GetMaxNameLengthVars(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            *len = 0;
            *len = MaxNameLength(varsnames_, numvars_, true);
        });
}

// The objective name is a plain string member and not a name table entry, so there is no index to
// check, and a name never set gives 0 if the string is empty.
void Model::GetObjNameLengthW(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] { *len = WideLength(objname_); });
}

void Model::GetObjNameLength(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] { *len = Utf8Length(objname_); });
}

void Model::GetNameProbLengthW(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] { *len = WideLength(probname_); });
}

void Model::GetNameProbLength(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] { *len = Utf8Length(probname_); });
}

// Takes the maximum over the objective name, the problem name, the constraints and the variables
// by calling the four wide queries in turn. Lengths 3, 5, 4 and 9 take *len through 3, 5, 5 and 9.
void Model::GetMaxNameLengthW(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            *len = 0;
            // The inner queries overwrite their output, and the two table queries clear it first.
            // They therefore write to part; handing them len would lose the maximum found so far.
            int part = 0;
            GetObjNameLengthW(&part);
            if (part > *len) *len = part;
            GetNameProbLengthW(&part);
            if (part > *len) *len = part;
            GetMaxNameLengthConsW(&part);
            if (part > *len) *len = part;
            GetMaxNameLengthVarsW(&part);
            if (part > *len) *len = part;
        });
}

// Must call the UTF-8 queries throughout: mixing in a wide length would compare characters with
// bytes and could report too small a buffer.
void Model::GetMaxNameLength(int* len) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            *len = 0;
            int part = 0;
            GetObjNameLength(&part);
            if (part > *len) *len = part;
            GetNameProbLength(&part);
            if (part > *len) *len = part;
            GetMaxNameLengthCons(&part);
            if (part > *len) *len = part;
            GetMaxNameLengthVars(&part);
            if (part > *len) *len = part;
        });
}

// ---- Reading names ----

void Model::GetNameConsIW(int i, wchar_t* name) {
    // Hands over the stored text directly; no conversion buffer is involved, so widebuf_ keeps its
    // content.
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(i, 0, numcons_);
            TvoDebugNULL(name);
        },
        [&] { CopyWide(consnames_.GetName(i), name); });
}

void Model::GetNameConsI(int i, char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(i, 0, numcons_);
            TvoDebugNULL(name);
        },
        [&] {
            // The buffer is sized from the wide length, because the inner call writes wide
            // characters into it; the UTF-8 length would be the wrong unit here.
            wchar_t* wide = WideBuf(static_cast<std::size_t>(consnames_.GetNameSize(i, false)));
            GetNameConsIW(i, wide);
            // The conversion reads the member widebuf_, which the inner call has just filled
            // through the pointer. No other use of the wide buffer may come between these two
            // steps.
            TvoToUtf8(widebuf_, utf8buf_);
            // The extra byte is the terminator that c_str guarantees. A name of one character with
            // a two-byte UTF-8 form copies 3 bytes.
            std::memcpy(name, utf8buf_.c_str(), utf8buf_.size() + 1);
        });
}

void Model::GetNameVarsIW(int j, wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(j, 0, numvars_);
            TvoDebugNULL(name);
        },
        [&] { CopyWide(varsnames_.GetName(j), name); });
}

// Goes through GetNameVarsIW and the same two shared buffers as GetNameConsI, so the text of an
// earlier conversion is overwritten.
void Model::GetNameVarsI(int j, char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(j, 0, numvars_);
            TvoDebugNULL(name);
        },
        [&] {
            wchar_t* wide = WideBuf(static_cast<std::size_t>(varsnames_.GetNameSize(j, false)));
            GetNameVarsIW(j, wide);
            TvoToUtf8(widebuf_, utf8buf_);
            std::memcpy(name, utf8buf_.c_str(), utf8buf_.size() + 1);
        });
}

void Model::GetObjNameW(wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] { CopyWide(objname_.c_str(), name); });
}

// The body needs three steps in this order: fill the wide buffer, convert it whole, copy the bytes
// out. If the conversion throws, name has not been touched.
void Model::GetObjName(char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] {
            GetObjNameW(WideBuf(objname_.size()));
            TvoToUtf8(widebuf_, utf8buf_);
            std::memcpy(name, utf8buf_.c_str(), utf8buf_.size() + 1);
        });
}

void Model::GetNameProbW(wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] { CopyWide(probname_.c_str(), name); });
}

// Differs from GetObjName only in its source string; the caller's room must again be the UTF-8
// length plus one.
void Model::GetNameProb(char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] {
            GetNameProbW(WideBuf(probname_.size()));
            TvoToUtf8(widebuf_, utf8buf_);
            std::memcpy(name, utf8buf_.c_str(), utf8buf_.size() + 1);
        });
}

// ---- Finding items by name ----

void Model::GetIdxNameConsW(const wchar_t* name, int* idx) {
    // *idx is assigned only once the lookup has returned, so a lookup that throws leaves the
    // caller's value in place.
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(idx);
        },
        [&] { *idx = consnames_.GetIdx(name); });
}

// The name is checked for null here, ahead of the conversion. The inner call then checks the
// converted text and idx again.
void Model::GetIdxNameCons(const char* name, int* idx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(idx);
        },
        [&] { GetIdxNameConsW(Utf8ToWideBuf(name), idx); });
}

void Model::GetIdxNameVarsW(const wchar_t* name, int* idx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(idx);
        },
        [&] { *idx = varsnames_.GetIdx(name); });
}

// The converted name lives in the model's shared wide buffer, which has to stay unchanged until
// the inner lookup is done.
void Model::GetIdxNameVars(const char* name, int* idx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(idx);
        },
        [&] { GetIdxNameVarsW(Utf8ToWideBuf(name), idx); });
}

// ---- Setting names ----

void Model::SetNameConsIW(int i, const wchar_t* name) {
    // A null name is passed on to the table, so there is no null check here, unlike in the
    // lookups.
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(i, 0, numcons_); },
        [&] { consnames_.ChangeName(i, name); });
}

void Model::SetNameConsI(int i, const char* name) {
    // Null skips the conversion and reaches the wide form as null, so both forms treat a missing
    // name alike. The text is converted before the inner call starts, so a failed conversion
    // leaves the old name.
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(i, 0, numcons_); },
        [&] { SetNameConsIW(i, name == nullptr ? nullptr : Utf8ToWideBuf(name)); });
}

void Model::SetNameVarsIW(int j, const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(j, 0, numvars_); },
        [&] { varsnames_.ChangeName(j, name); });
}

void Model::SetNameVarsI(int j, const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(j, 0, numvars_); },
        [&] { SetNameVarsIW(j, name == nullptr ? nullptr : Utf8ToWideBuf(name)); });
}

// Null clears the name, because a std::wstring cannot be assigned from a null pointer. The text is
// copied, so the caller may free or reuse its own at once.
void Model::SetObjNameW(const wchar_t* name) {
    Guard(TVO_GUARD_SITE, GuardSizeAround, [](bool) {}, [&] { objname_ = name == nullptr ? L"" : name; });
}

// The wide form copies the text out of the shared buffer, so later conversions cannot alter the
// stored name.
void Model::SetObjName(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] { SetObjNameW(name == nullptr ? nullptr : Utf8ToWideBuf(name)); });
}

void Model::SetNameProbW(const wchar_t* name) {
    Guard(TVO_GUARD_SITE, GuardSizeAround, [](bool) {}, [&] { probname_ = name == nullptr ? L"" : name; });
}

// Null is passed through and ends as an empty problem name in SetNameProbW.
void Model::SetNameProb(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] { SetNameProbW(name == nullptr ? nullptr : Utf8ToWideBuf(name)); });
}

}  // namespace tvo

// Problems and solutions in files and strings: the Model side of the file entry points.
//
// UTF-8 names and texts are converted into strings of their own, so a name of any length works.
// A gzip text (with or without base64 inside it) holds zero bytes, which a NUL-terminated UTF-8
// string cannot carry: the UTF-8 string forms refuse compression.
#include <cstring>
#include <string>

#include "model/model.h"
#include "model/modelguard.h"
#include "read/filelayers.h"
#include "read/problemfile.h"
#include "read/solfile.h"
#include "tools/argcheck.h"
#include "tools/exc.h"
#include "tools/utf.h"
#include "write/problemfile.h"
#include "write/solfile.h"

namespace tvo {

namespace {

// The text must not be null, since std::string cannot be built from a null pointer; the callers
// test for that first. The result is returned by value, so a temporary's c_str() stays valid until
// the call it is passed to has returned.
std::wstring FromUtf8(const char* text) {
    std::wstring wide;
    TvoFromUtf8(std::string(text), wide);
    return wide;
}

// The UTF-8 form of the wide text up to its first NUL, into the caller's buffer.
void ToUtf8Buffer(const std::wstring& text, char* buffer) {
    std::uint64_t len = 0;
    TvoToUtf8(text.c_str(), std::wcslen(text.c_str()), buffer, len);
}

// A gzip text in a UTF-8 string: refused with code.
void RefuseGzip(Log& log, TvoCompressionType compression, int code) {
    // Only the gzip value is refused; any other compression passes through. The code is a
    // parameter because callers report differently: the reading forms pass TvoRetGzip, the writing
    // and length forms TvoRetUnSupport.
    if (compression != TvoCompressionTypeGzip) return;
    log.Logs(TvoStrError, LogSrcGeneral, false)
        << L"A gzip-compressed text holds zero bytes and cannot pass as a NUL-terminated UTF-8 string"
        << std::endl;
    TVO_THROW(code);
}

// A file name whose last component holds ".pre." (looked for first) or ".dua." asks for the
// presolved or the dual problem, written under the name with that first marker replaced by ".";
// folders of the path may hold either freely. The marker found, or none.
const wchar_t* FindProblemMarker(const std::wstring& name, std::size_t* at) {
    // The search starts at the last path component. For "out.pre.d/m.dua.lp" (18 characters, the
    // last 8 of them the file name) it starts at 10, so the folder's ".pre." is skipped and
    // ".dua." is found at 11; the file is then written as "out.pre.d/m.lp".
    const std::size_t start = name.size() - LastPathComponent(name).size();
    // The order of the list decides when a name holds both markers: "m.dua.pre.lp" matches ".pre."
    // and becomes "m.dua.lp", still a request for the presolved problem.
    for (const wchar_t* marker : {L".pre.", L".dua."}) {
        const std::size_t pos = name.find(marker, start);
        if (pos != std::wstring::npos) {
            *at = pos;
            return marker;
        }
    }
    // The position is left unset here, so callers must test the returned marker before using it.
    return nullptr;
}

}  // namespace

// ---- Problems ----

void Model::ReadProblemW(const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [&](bool) { TvoDebugNULL(name); },
        [&] {
            ReadProblemFile(*this, tools_, name, false, true);
            // Both name tables go to their list form only after a successful read; an exception
            // from the reader skips this. Deleting by index list switches them to maps again by
            // itself.
            consnames_.SwitchToList();
            varsnames_.SwitchToList();
        });
}

void Model::ReadProblem(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [](bool) {},
        [&] {
            // Null is handed on so that the wide form's own check refuses it; converting it first
            // would be undefined behaviour. The other file-name wrappers follow the same pattern.
            if (name == nullptr)
                ReadProblemW(nullptr);
            else
                ReadProblemW(FromUtf8(name).c_str());
        });
}

void Model::WriteProblemW(const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [&](bool) { TvoDebugNULL(name); },
        [&] {
            // A copy, because removing the marker edits the name and the caller's string is const.
            std::wstring target(name);
            std::size_t at = 0;
            const wchar_t* marker = FindProblemMarker(target, &at);
            if (marker == nullptr) {
                WriteProblemFile(*this, tools_, name);
                return;
            }
            // Both markers are five characters long, so one length serves either. A marker of
            // another length added to FindProblemMarker would break this.
            target.replace(at, 5, L".");
            // The second character tells the markers apart: 'd' stands for ".dua." and gives true,
            // ".pre." gives false.
            WriteMarkedProblem(target, marker[1] == L'd');
        });
}

void Model::WriteProblem(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            if (name == nullptr)
                WriteProblemW(nullptr);
            else
                WriteProblemW(FromUtf8(name).c_str());
        });
}

void Model::ReadStringProblemW(const wchar_t* text, TvoCompressionType compression, TvoEncodingType encoding,
                               TvoProblemFormat format) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [&](bool) { TvoDebugNULL(text); },
        [&] { ReadProblemString(*this, tools_, text, compression, encoding, format, false); });
}

void Model::ReadStringProblem(const char* text, TvoCompressionType compression, TvoEncodingType encoding,
                              TvoProblemFormat format) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter,
        [&](bool) {
            // An empty text is refused with the same code as a null one, unlike in
            // ReadStringSolution, where it is accepted and reads nothing.
            if (text == nullptr || text[0] == '\0') TVO_THROW(TvoRetNullPtr);
        },
        [&] {
            RefuseGzip(tools_, compression, TvoRetGzip);
            const std::wstring wide = FromUtf8(text);
            ReadProblemString(*this, tools_, wide.c_str(), compression, encoding, format, false);
        });
}

void Model::GetWriteStringProblemLengthW(long long* len, TvoCompressionType compression,
                                         TvoEncodingType encoding, TvoProblemFormat format) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            std::wstring text;
            // The length is found by producing the whole text in a temporary string, so this call
            // costs about as much as the write itself. The final flag is true here and false in
            // the calls that deliver the text.
            WriteProblemString(*this, tools_, text, compression, encoding, format, true);
            *len = static_cast<long long>(text.size()) + 1;
        });
}

void Model::GetWriteStringProblemLength(long long* len, TvoCompressionType compression,
                                        TvoEncodingType encoding, TvoProblemFormat format) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(len); },
        [&] {
            RefuseGzip(tools_, compression, TvoRetUnSupport);
            // The wide length, NUL included, is then multiplied by four, the most bytes one
            // character takes in UTF-8. The result is an upper bound for the buffer, not the exact
            // size: 100 characters give 101, then 404.
            GetWriteStringProblemLengthW(len, compression, encoding, format);
            *len *= 4;
        });
}

// No buffer size is passed, so the caller must allocate by GetWriteStringProblemLengthW with the
// same compression, encoding and format, and leave the model unchanged in between.
void Model::WriteStringProblemW(wchar_t* text, TvoCompressionType compression, TvoEncodingType encoding,
                                TvoProblemFormat format) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(text); },
        [&] { WriteProblemString(*this, tools_, text, compression, encoding, format, false); });
}

void Model::WriteStringProblem(char* text, TvoCompressionType compression, TvoEncodingType encoding,
                               TvoProblemFormat format) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(text); },
        [&] {
            RefuseGzip(tools_, compression, TvoRetUnSupport);
            // The text is completed in a local string first; if writing it throws, the caller's
            // buffer has not been touched.
            std::wstring wide;
            WriteProblemString(*this, tools_, wide, compression, encoding, format, false);
            ToUtf8Buffer(wide, text);
        });
}

// ---- Solutions ----

void Model::ReadSolutionW(const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] { ReadSolutionFile(*this, tools_, name, false, nullptr); });
}

void Model::ReadSolution(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            if (name == nullptr)
                ReadSolutionW(nullptr);
            else
                ReadSolutionW(FromUtf8(name).c_str());
        });
}

void Model::WriteSolutionW(const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] { WriteSolutionFile(*this, tools_, name); });
}

void Model::WriteSolution(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            if (name == nullptr)
                WriteSolutionW(nullptr);
            else
                WriteSolutionW(FromUtf8(name).c_str());
        });
}

void Model::ReadMipDebugSolW(const wchar_t* name) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(name); },
        [&] {
            // The object is created on first use and reused afterwards. It is cleared before the
            // file is read, so a failed read does not bring back the solution loaded earlier.
            if (!mipdebugsol_)
                mipdebugsol_.reset(new Sol<double>(&tools_));
            else
                mipdebugsol_->Clear(true);
            // Sized to the model's present counts before the reader fills it. Passing this object
            // as the last argument directs the values here, where ReadSolutionW passes null.
            mipdebugsol_->ExpandCons(numcons_);
            mipdebugsol_->ExpandVars(numvars_);
            ReadSolutionFile(*this, tools_, name, false, mipdebugsol_.get());
        });
}

void Model::ReadMipDebugSol(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            if (name == nullptr)
                ReadMipDebugSolW(nullptr);
            else
                ReadMipDebugSolW(FromUtf8(name).c_str());
        });
}

void Model::GetWriteStringSolutionLengthW(long long* len, TvoCompressionType compression,
                                          TvoEncodingType encoding) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(len); },
        [&] {
            std::wstring text;
            // Measured by a full write into a temporary, as for problems; the one added afterwards
            // is for the NUL.
            WriteSolutionString(*this, tools_, text, compression, encoding, true);
            *len = static_cast<long long>(text.size()) + 1;
        });
}

void Model::GetWriteStringSolutionLength(long long* len, TvoCompressionType compression,
                                         TvoEncodingType encoding) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(len); },
        [&] {
            RefuseGzip(tools_, compression, TvoRetUnSupport);
            // Same bound as for problems: four bytes for each wide character, terminator included.
            GetWriteStringSolutionLengthW(len, compression, encoding);
            *len *= 4;
        });
}

// The buffer must be sized by GetWriteStringSolutionLengthW with the same compression and
// encoding.
void Model::WriteStringSolutionW(wchar_t* text, TvoCompressionType compression, TvoEncodingType encoding) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(text); },
        [&] { WriteSolutionString(*this, tools_, text, compression, encoding, false); });
}

void Model::WriteStringSolution(char* text, TvoCompressionType compression, TvoEncodingType encoding) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(text); },
        [&] {
            RefuseGzip(tools_, compression, TvoRetUnSupport);
            std::wstring wide;
            WriteSolutionString(*this, tools_, wide, compression, encoding, false);
            ToUtf8Buffer(wide, text);
        });
}

void Model::ReadStringSolutionW(const wchar_t* text, TvoCompressionType compression,
                                TvoEncodingType encoding) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(text); },
        [&] { ReadSolutionString(*this, tools_, text, compression, encoding, false); });
}

void Model::ReadStringSolution(const char* text, TvoCompressionType compression, TvoEncodingType encoding) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(text); },
        [&] {
            // An empty text reads nothing.
            if (text[0] == '\0') return;
            // Comes after the test for an empty text, so an empty text passes even when gzip is
            // given, and the model's solution stays as it was.
            RefuseGzip(tools_, compression, TvoRetGzip);
            // Kept in a named string because the reader gets a bare pointer into it, which must
            // stay valid for the whole call.
            const std::wstring wide = FromUtf8(text);
            ReadSolutionString(*this, tools_, wide.c_str(), compression, encoding, false);
        });
}

}  // namespace tvo

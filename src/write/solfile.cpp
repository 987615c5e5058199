/*
 * Delivers a model's solution document to a file, a string or a caller's buffer. The XML comes
 * from WriteSolutionFileIntern in each case; the functions here check the name, log, time the file
 * route and add the string layers after rendering.
 */
#include "write/solfile.h"

#include <sstream>

#include "logging/log.h"
#include "model/model.h"
#include "read/filelayers.h"
#include "tools/exc.h"
#include "write/solxml.h"

namespace tvo {

namespace {

void AnnounceFile(Log& log, const wchar_t* name) {
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Write solution file : " << name << std::endl;
}

}  // namespace

// For "a.sol.gz" the extension compared is ".sol", with the compression held apart in
// kind.compressed. The check comes before WriteTextFile, so a refused name never reaches the
// output.
void WriteSolutionFile(Model& model, Log& log, const wchar_t* fileName) {
    TVO_TRY {
        const Stopwatch clock;
        const FileKind kind = GetFileKind(fileName);
        if (kind.extension != L".sol") RefuseFileExtension(log, L"solution", kind);
        WriteTextFile(log, fileName, kind.compressed, TvoRetWriteSolFile, [&](std::wostream& out) {
            AnnounceFile(log, fileName);
            WriteSolutionFileIntern(model, log, out);
        });
        clock.Log(log, L"Write time : ");
    }
    TVO_CATCH
}

// The stream is passed on as a std::wostream reference because WriteSolutionFileIntern is
// instantiated for that type; passing the string stream itself would deduce another type and fail
// to link. quiet affects only the opening line, not the errors.
void WriteSolutionString(Model& model, Log& log, std::wstring& text, TvoCompressionType compression,
                         TvoEncodingType encoding, bool quiet) {
    TVO_TRY {
        if (!quiet)
            log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Writing solution to a string" << std::endl;
        std::wostringstream rendered;
        std::wostream& out = rendered;
        WriteSolutionFileIntern(model, log, out);
        text = rendered.str();
        AddStringLayers(log, text, compression, encoding, L"The solution text");
    }
    TVO_CATCH
}

// The copy is the last step, so a failure before it leaves buffer unchanged.
void WriteSolutionString(Model& model, Log& log, wchar_t* buffer, TvoCompressionType compression,
                         TvoEncodingType encoding, bool quiet) {
    TVO_TRY {
        std::wstring text;
        WriteSolutionString(model, log, text, compression, encoding, quiet);
        CopyToBuffer(text, buffer);
    }
    TVO_CATCH
}

}  // namespace tvo

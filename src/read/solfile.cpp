/*
 * Turns a solution file or a solution string into a wide character stream and hands it to
 * ReadSolutionFileIntern, which parses the XML and stores the values. Both entry points time the
 * whole call and log that time only after a successful read, since a failure leaves through an
 * exception first.
 */
#include "read/solfile.h"

#include <fstream>
#include <sstream>
#include <string>

#include "logging/log.h"
#include "model/model.h"
#include "read/filelayers.h"
#include "read/solxml.h"
#include "tools/excinfo.h"
#include "tools/filestream.h"

namespace tvo {

// quiet reaches only the time line here: the XML reader is called with quiet false, so its
// information lines and partial-solution warning still appear.
void ReadSolutionFile(Model& model, Log& log, const wchar_t* fileName, bool quiet, Sol<double>* target) {
    TVO_TRY {
        const Stopwatch clock;
        if (FileIsMissing(fileName)) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Tarvo could not find the solution file : " << fileName << std::endl;
            TVO_THROW(TvoRetNoFile);
        }
        const FileKind kind = GetFileKind(fileName);
        if (kind.extension != L".sol") RefuseFileExtension(log, L"solution", kind);
        ReadTextFile(log, fileName, kind.compressed, TvoRetReadSolFile,
                     [&](std::wistream& in) { ReadSolutionFileIntern(model, log, in, false, target); });
        if (!quiet) clock.Log(log, L"Read time : ");
    }
    TVO_CATCH
}

// No target is passed on, so the values always go to the model itself.
void ReadSolutionString(Model& model, Log& log, const wchar_t* text, TvoCompressionType compression,
                        TvoEncodingType encoding, bool quiet) {
    TVO_TRY {
        const Stopwatch clock;
        std::wstring plain;
        RemoveStringLayers(log, text, compression, encoding, TvoRetReadSolFile, L"The solution text", plain);
        std::wistringstream in(plain);
        ReadSolutionFileIntern(model, log, in, quiet, nullptr);
        if (!quiet) clock.Log(log, L"Read time : ");
    }
    TVO_CATCH
}

}  // namespace tvo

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

namespace {

void ReadPlainSolFile(Model& model, Log& log, const wchar_t* name, Sol<double>* target) {
    TVO_TRY {
        std::wifstream in;
        TvoOpenReadFile(log, name, in, false);
        try {
            ReadSolutionFileIntern(model, log, in, false, target);
        } catch (Exc&) {
            if (!in.bad()) throw;
        }
        // A byte sequence the conversion refuses makes the file stream bad.
        CheckByteLayer(log, name, L"read", nullptr, in.bad(), TvoRetReadSolFile);
        in.close();
    }
    TVO_CATCH
}

void ReadPackedSolFile(Model& model, Log& log, const wchar_t* name, Sol<double>* target) {
    TVO_TRY {
        std::ifstream file;
        TvoOpenReadFile(log, name, file, true);
        ReportStreamFailures(log, name, L"read", [&] {
            gzip_source unpacked(&file);
            WideFromBytesBuf buf(unpacked);
            ReadThrough(log, name, buf, TvoRetReadSolFile, false,
                        [&](std::wistream& in) { ReadSolutionFileIntern(model, log, in, false, target); });
        });
        file.close();
    }
    TVO_CATCH
}

}  // namespace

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
        if (kind.compressed)
            ReadPackedSolFile(model, log, fileName, target);
        else
            ReadPlainSolFile(model, log, fileName, target);
        if (!quiet) clock.Log(log, L"Read time : ");
    }
    TVO_CATCH
}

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

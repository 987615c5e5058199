#include "write/solfile.h"

#include <boost/filesystem/fstream.hpp>
#include <fstream>
#include <sstream>

#include "logging/log.h"
#include "model/model.h"
#include "read/filelayers.h"
#include "tools/exc.h"
#include "tools/filestream.h"
#include "write/solxml.h"

namespace tvo {

namespace {

void AnnounceFile(Log& log, const wchar_t* name) {
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Write solution file : " << name << std::endl;
}

void WritePlainSolFile(Model& model, Log& log, const wchar_t* name) {
    TVO_TRY {
        boost::filesystem::wofstream file;
        TvoOpenWriteFile(log, name, file, false);
        AnnounceFile(log, name);
        WriteSolutionFileIntern(model, log, file);
        // A character the conversion refuses, or a full disc, leaves the stream failed.
        CheckByteLayer(log, name, L"write", nullptr, !file, TvoRetWriteSolFile);
        file.close();
    }
    TVO_CATCH
}

void WritePackedSolFile(Model& model, Log& log, const wchar_t* name) {
    TVO_TRY {
        std::ofstream file;
        TvoOpenWriteFile(log, name, file, true);
        ReportStreamFailures(log, name, L"write", [&] {
            gzip_sink packer(&file);
            WideToBytesBuf buf(packer);
            std::wostream out(&buf);
            AnnounceFile(log, name);
            WriteSolutionFileIntern(model, log, out);
            if (buf.Finish()) packer.Close();
            CheckByteLayer(log, name, L"write", buf.OutputError(), buf.ConversionError(), TvoRetWriteSolFile);
        });
        file.close();
    }
    TVO_CATCH
}

}  // namespace

void WriteSolutionFile(Model& model, Log& log, const wchar_t* fileName) {
    TVO_TRY {
        const Stopwatch clock;
        const FileKind kind = GetFileKind(fileName);
        if (kind.extension != L".sol") RefuseFileExtension(log, L"solution", kind);
        if (kind.compressed)
            WritePackedSolFile(model, log, fileName);
        else
            WritePlainSolFile(model, log, fileName);
        clock.Log(log, L"Write time : ");
    }
    TVO_CATCH
}

void WriteSolutionString(Model& model, Log& log, std::wstring& text, TvoCompressionType compression,
                         TvoEncodingType encoding, bool quiet) {
    TVO_TRY {
        if (!quiet)
            log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Writing solution to a string" << std::endl;
        std::wostringstream rendered;
        std::wostream& out = rendered;
        WriteSolutionFileIntern(model, log, out);
        text = rendered.str();
        AddStringLayers(text, compression, encoding);
    }
    TVO_CATCH
}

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

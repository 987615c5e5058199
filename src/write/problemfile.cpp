#include "write/problemfile.h"

#include <boost/filesystem/fstream.hpp>
#include <fstream>
#include <sstream>

#include "logging/log.h"
#include "model/model.h"
#include "read/filelayers.h"
#include "tools/exc.h"
#include "tools/filestream.h"
#include "write/lpwriter.h"
#include "write/mpswriter.h"

namespace tvo {

namespace {

template <class T>
void WriteText(Model& model, Log& log, T& out, bool lp, bool quiet) {
    TVO_TRY {
        if (lp)
            WriteLpFile(model, log, out, quiet);
        else
            WriteMpsFile(model, log, out, quiet);
    }
    TVO_CATCH
}

void AnnounceFile(Log& log, const wchar_t* name) {
    log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Write problem file : " << name << std::endl;
}

void WritePackedFile(Model& model, Log& log, const wchar_t* name, bool lp) {
    TVO_TRY {
        std::ofstream file;
        TvoOpenWriteFile(log, name, file, true);
        ReportStreamFailures(log, name, L"write", [&] {
            gzip_sink packer(&file);
            WideToBytesBuf buf(packer);
            std::wostream out(&buf);
            AnnounceFile(log, name);
            try {
                WriteText(model, log, out, lp, false);
            } catch (Exc&) {
                if (!buf.OutputError() && !buf.ConversionError()) throw;
            }
            if (buf.Finish()) packer.Close();
            CheckByteLayer(log, name, L"write", buf.OutputError(), buf.ConversionError(),
                           lp ? TvoRetWriteLpFile : TvoRetWriteMpsFile);
        });
        file.close();
    }
    TVO_CATCH
}

void WritePlainFile(Model& model, Log& log, const wchar_t* name, bool lp) {
    TVO_TRY {
        boost::filesystem::wofstream file;
        TvoOpenWriteFile(log, name, file, false);
        AnnounceFile(log, name);
        WriteText(model, log, file, lp, false);
        file.flush();
        // A character the conversion refuses, or a full disc, leaves the stream failed.
        CheckByteLayer(log, name, L"write", nullptr, !file, lp ? TvoRetWriteLpFile : TvoRetWriteMpsFile);
        file.close();
    }
    TVO_CATCH
}

}  // namespace

void WriteProblemFile(Model& model, Log& log, const wchar_t* fileName) {
    TVO_TRY {
        const Stopwatch clock;
        const FileKind kind = GetFileKind(fileName);
        const bool lp = kind.extension == L".lp";
        if (!lp && kind.extension != L".mps") RefuseFileExtension(log, L"problem", kind);
        if (kind.compressed)
            WritePackedFile(model, log, fileName, lp);
        else
            WritePlainFile(model, log, fileName, lp);
        clock.Log(log, L"Write time : ");
    }
    TVO_CATCH
}

void WriteProblemString(Model& model, Log& log, std::wstring& text, TvoCompressionType compression,
                        TvoEncodingType encoding, TvoProblemFormat format, bool quiet) {
    TVO_TRY {
        const Stopwatch clock;
        if (format != TvoProblemFormatLp && format != TvoProblemFormatMps) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Unsupported problem file format : " << static_cast<int>(format) << std::endl;
            TVO_THROW(TvoRetExtFile);
        }
        std::wostringstream rendered;
        std::wostream& out = rendered;
        WriteText(model, log, out, format == TvoProblemFormatLp, quiet);
        text = rendered.str();
        AddStringLayers(text, compression, encoding);
        if (!quiet) clock.Log(log, L"Write time : ");
    }
    TVO_CATCH
}

void WriteProblemString(Model& model, Log& log, wchar_t* buffer, TvoCompressionType compression,
                        TvoEncodingType encoding, TvoProblemFormat format, bool quiet) {
    TVO_TRY {
        std::wstring text;
        WriteProblemString(model, log, text, compression, encoding, format, quiet);
        CopyToBuffer(text, buffer);
    }
    TVO_CATCH
}

}  // namespace tvo

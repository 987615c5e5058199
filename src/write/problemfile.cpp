/*
 * Renders a model as LP or MPS text and delivers it to a file, a string or a caller's buffer. Both
 * routes meet in WriteText, which picks the writer, so they differ only in where the format comes
 * from and in what happens to the text afterwards. The file route takes format and compression
 * from the file name, while the string route takes them from its arguments and adds the layers
 * once the text is complete.
 */
#include "write/problemfile.h"

#include <sstream>

#include "logging/log.h"
#include "model/model.h"
#include "read/filelayers.h"
#include "tools/exc.h"
#include "write/lpwriter.h"
#include "write/mpswriter.h"

namespace tvo {

namespace {

// Both writers are templates over the stream type. Because out is a plain std::wostream here, they
// are called for that type whatever stream stands behind it.
void WriteText(Model& model, Log& log, std::wostream& out, bool lp, bool quiet) {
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

}  // namespace

// The extension is checked before WriteTextFile is called, so a refused name never gets as far as
// the output. RefuseFileExtension has to leave by an exception: lp is false at that point, and
// going on would write MPS text.
void WriteProblemFile(Model& model, Log& log, const wchar_t* fileName) {
    TVO_TRY {
        const Stopwatch clock;
        const FileKind kind = GetFileKind(fileName);
        const bool lp = kind.extension == L".lp";
        if (!lp && kind.extension != L".mps") RefuseFileExtension(log, L"problem", kind);
        WriteTextFile(log, fileName, kind.compressed, lp ? TvoRetWriteLpFile : TvoRetWriteMpsFile,
                      [&](std::wostream& out) {
                          // Logged from inside the callback, so the line appears only once
                          // WriteTextFile has a stream to hand over, and ahead of the writer's own
                          // lines.
                          AnnounceFile(log, fileName);
                          WriteText(model, log, out, lp, false);
                      });
        clock.Log(log, L"Write time : ");
    }
    TVO_CATCH
}

// The format is checked first, and the model is rendered into a separate stream, so text keeps its
// old content when the format is refused or a writer fails.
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
        WriteText(model, log, rendered, format == TvoProblemFormatLp, quiet);
        text = rendered.str();
        AddStringLayers(log, text, compression, encoding, L"The problem text");
        if (!quiet) clock.Log(log, L"Write time : ");
    }
    TVO_CATCH
}

// Works on a local string and copies as the last step, so buffer is untouched when rendering or
// layering fails.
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

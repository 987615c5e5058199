#include "read/problemfile.h"

#include <boost/iostreams/device/mapped_file.hpp>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "logging/log.h"
#include "model/model.h"
#include "read/dimacs.h"
#include "read/filelayers.h"
#include "read/lpreader.h"
#include "read/mpshelper.h"
#include "tools/excinfo.h"
#include "tools/filestream.h"

namespace tvo {

namespace {

// Reads LP or MPS text from the stream. namesBackToList: the caller puts the model's name tables
// back into list form after a successful read.
void ReadText(Model& model, Log& log, std::wistream& in, bool lp, bool discStorage, bool quiet,
              bool namesBackToList) {
    TVO_TRY {
        if (lp) {
            ReadLpFile(model, log, in, false, quiet);
        } else {
            MpsHelper mps(model, log, in);
            mps.SetNamesBackToList(namesBackToList);
            ReadMpsFile(model, mps, log, in, discStorage, quiet);
        }
    }
    TVO_CATCH
}

// ".lp" or ".mps": the file mapped into memory, decompressed when compressed, converted to wide.
void ReadMappedFile(Model& model, Log& log, const wchar_t* name, bool lp, bool compressed, bool discStorage,
                    bool namesBackToList) {
    TVO_TRY {
        ReadTextFile(
            log, name, compressed, lp ? TvoRetReadLpFile : TvoRetReadMpsFile,
            [&](std::wistream& in) { ReadText(model, log, in, lp, discStorage, false, namesBackToList); });
    }
    TVO_CATCH
}

// ".net", plain: two passes over one wide file stream.
void ReadPlainNetFile(Model& model, Log& log, const wchar_t* name, bool discStorage) {
    TVO_TRY {
        std::wifstream in;
        TvoOpenReadFile(log, name, in, false);
        int nodes = 0, arcs = 0;
        DimacsType type = DimacsTypeNone;
        bool badBytes = false;
        try {
            ReadDimacsFileEstimate(model, log, in, nodes, arcs, type);
            badBytes = in.bad();
            if (!badBytes) {
                std::error_code ec;
                const std::uintmax_t size = std::filesystem::file_size(FileSystemName(name), ec);
                if (!ec) CheckDimacsArcRoom(log, arcs, type, size);
                in.clear();
                in.seekg(0);
                ReadDimacsFile(model, log, in, nodes, arcs, type, discStorage);
            }
        } catch (Exc&) {
            if (!in.bad()) throw;
        }
        // A byte sequence the conversion refuses makes the file stream bad.
        CheckByteLayer(log, name, L"read", nullptr, badBytes || in.bad(), TvoRetReadNetFile);
    }
    TVO_CATCH
}

// ".net", compressed: the file is opened and decompressed once per pass.
void ReadPackedNetFile(Model& model, Log& log, const wchar_t* name, bool discStorage) {
    TVO_TRY {
        int nodes = 0, arcs = 0;
        DimacsType type = DimacsTypeNone;
        for (int pass = 0; pass < 2; ++pass) {
            std::ifstream file;
            TvoOpenReadFile(log, name, file, true);
            ReportStreamFailures(log, name, L"read", [&] {
                gzip_source unpacked(&file);
                WideFromBytesBuf buf(unpacked);
                // The first pass stops after the problem line; the second checks the whole file.
                ReadThrough(log, name, buf, TvoRetReadNetFile, pass == 1, [&](std::wistream& in) {
                    if (pass == 0)
                        ReadDimacsFileEstimate(model, log, in, nodes, arcs, type);
                    else
                        ReadDimacsFile(model, log, in, nodes, arcs, type, discStorage);
                });
            });
        }
    }
    TVO_CATCH
}

}  // namespace

void ReadProblemFile(Model& model, Log& log, const wchar_t* fileName, bool discStorage,
                     bool namesBackToList) {
    TVO_TRY {
        const Stopwatch clock;
        model.Clear(false);
        if (FileIsMissing(fileName)) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Tarvo could not find the problem file : " << fileName << std::endl;
            TVO_THROW(TvoRetNoFile);
        }
        log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Read problem file : " << fileName << std::endl;
        const FileKind kind = GetFileKind(fileName);
        if (kind.extension == L".mps" || kind.extension == L".lp") {
            ReadMappedFile(model, log, fileName, kind.extension == L".lp", kind.compressed, discStorage,
                           namesBackToList);
        } else if (kind.extension == L".net") {
            if (kind.compressed)
                ReadPackedNetFile(model, log, fileName, discStorage);
            else
                ReadPlainNetFile(model, log, fileName, discStorage);
        } else {
            RefuseFileExtension(log, L"problem", kind);
        }
        clock.Log(log, L"Read time : ");
    }
    TVO_CATCH
}

void ReadProblemString(Model& model, Log& log, const wchar_t* text, TvoCompressionType compression,
                       TvoEncodingType encoding, TvoProblemFormat format, bool quiet) {
    TVO_TRY {
        const Stopwatch clock;
        // A text that is no base64 is a read error of the format it was meant to be.
        const int badCode = format == TvoProblemFormatLp    ? TvoRetReadLpFile
                            : format == TvoProblemFormatMps ? TvoRetReadMpsFile
                                                            : TvoRetExtFile;
        // The layers come off before the model is emptied: a text refused there leaves the model
        // as it was.
        std::wstring plain;
        RemoveStringLayers(log, text, compression, encoding, badCode, L"The problem text", plain);
        model.Clear(false);
        if (format != TvoProblemFormatLp && format != TvoProblemFormatMps) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Unsupported problem file format : " << static_cast<int>(format) << std::endl;
            TVO_THROW(TvoRetExtFile);
        }
        std::wistringstream in(plain);
        ReadText(model, log, in, format == TvoProblemFormatLp, false, quiet, false);
        if (!quiet) clock.Log(log, L"Read time : ");
    }
    TVO_CATCH
}

}  // namespace tvo

#include "tools/filestream.h"

#include <string>

#include "logging/log.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/utf.h"

namespace tvo {

namespace {

// Opens the file whose bytes on disk are the strict UTF-8 encoding of the wide name (34 when the
// name cannot be encoded). False when the stream could not be opened.
template <class Stream>
bool OpenByUtf8Name(const wchar_t* name, Stream& stream, std::ios_base::openmode mode) {
    std::string bytes;
    TvoToUtf8(std::wstring(name), bytes);
    stream.open(bytes.c_str(), mode);
    if (stream.is_open() && !stream.fail()) return true;
    stream.setstate(std::ios_base::failbit);
    return false;
}

void ReportOpenFailure(Log& log, const wchar_t* name) {
    log.Logs(TvoStrError, LogSrcGeneral, false) << L"Tarvo could not open the file : " << name << std::endl;
}

std::ios_base::openmode Mode(std::ios_base::openmode base, bool binary) {
    return binary ? (base | std::ios_base::binary) : base;
}

const std::ios_base::openmode kRead = std::ios_base::in;
const std::ios_base::openmode kWrite = std::ios_base::out | std::ios_base::trunc;

// Opens the stream by the name's UTF-8 bytes; on failure writes the open-failure line.
template <class Stream>
bool OpenOrReport(Log& log, const wchar_t* name, Stream& stream, std::ios_base::openmode mode) {
    TVO_ASSERT(name != nullptr);
    if (OpenByUtf8Name(name, stream, mode)) return true;
    ReportOpenFailure(log, name);
    return false;
}

}  // namespace

void TvoOpenReadFile(Log& log, const wchar_t* name, std::wifstream& stream, bool binary) {
    TVO_TRY {
        if (!OpenOrReport(log, name, stream, Mode(kRead, binary))) TVO_THROW(TvoRetOpenFile);
    }
    TVO_CATCH
}

void TvoOpenReadFile(Log& log, const wchar_t* name, std::ifstream& stream, bool binary) {
    TVO_TRY {
        if (!OpenOrReport(log, name, stream, Mode(kRead, binary))) TVO_THROW(TvoRetOpenFile);
    }
    TVO_CATCH
}

void TvoOpenWriteFile(Log& log, const wchar_t* name, std::wofstream& stream, bool binary) {
    TVO_TRY {
        if (!OpenOrReport(log, name, stream, Mode(kWrite, binary))) TVO_THROW(TvoRetOpenFile);
    }
    TVO_CATCH
}

void TvoOpenWriteFile(Log& log, const wchar_t* name, std::ofstream& stream, bool binary) {
    TVO_TRY {
        if (!OpenOrReport(log, name, stream, Mode(kWrite, binary))) TVO_THROW(TvoRetOpenFile);
    }
    TVO_CATCH
}

}  // namespace tvo

// Opening of problem, solution and log files by wide name.
//
// The name is encoded with the library's own strict UTF-8 encoder and the file is opened by those
// bytes, whatever the host's locale. A name that cannot be encoded raises 34; a file that cannot
// be opened writes "Tarvo could not open the file : " and the name on the log's error stream and
// raises 9, leaving the stream closed and failed; a null name is an internal error (33, no log
// line). Reading, writing and closing stay with the caller.
//
// The streams may be the standard file streams or those of Boost Filesystem (derived from them).
#ifndef TVO_TOOLS_FILESTREAM_H
#define TVO_TOOLS_FILESTREAM_H

#include <fstream>

namespace tvo {

class Log;

// Opens for input; binary selects binary mode and nothing else.
void TvoOpenReadFile(Log& log, const wchar_t* name, std::wifstream& stream, bool binary);
void TvoOpenReadFile(Log& log, const wchar_t* name, std::ifstream& stream, bool binary);

// Opens for output: a missing file is created, an existing one emptied.
void TvoOpenWriteFile(Log& log, const wchar_t* name, std::wofstream& stream, bool binary);
void TvoOpenWriteFile(Log& log, const wchar_t* name, std::ofstream& stream, bool binary);

}  // namespace tvo

#endif  // TVO_TOOLS_FILESTREAM_H

// Writing a whole model out: to a file in the format its extension names (".lp" or ".mps",
// optionally followed by ".gz" for a gzip file) or as a problem string with its layers.
#ifndef TVO_WRITE_PROBLEMFILE_H
#define TVO_WRITE_PROBLEMFILE_H

#include <string>

#include "tarvo.h"

namespace tvo {

class Log;
class Model;

void WriteProblemFile(Model& model, Log& log, const wchar_t* fileName);

// The LP or MPS text of the model with the requested layers. quiet leaves out the time line and
// the writers' information lines.
void WriteProblemString(Model& model, Log& log, std::wstring& text, TvoCompressionType compression,
                        TvoEncodingType encoding, TvoProblemFormat format, bool quiet);

// The same text copied into buffer, every character of it and then a NUL; the caller provides
// room for the text's length plus one.
void WriteProblemString(Model& model, Log& log, wchar_t* buffer, TvoCompressionType compression,
                        TvoEncodingType encoding, TvoProblemFormat format, bool quiet);

}  // namespace tvo

#endif  // TVO_WRITE_PROBLEMFILE_H

// Writing the model's solution to a file (".sol", or ".sol.gz" for a gzip file) or as a solution
// string with its layers; the XML itself is made by WriteSolutionFileIntern (write/solxml.h).
#ifndef TVO_WRITE_SOLFILE_H
#define TVO_WRITE_SOLFILE_H

#include <string>

#include "tarvo.h"

namespace tvo {

class Log;
class Model;

void WriteSolutionFile(Model& model, Log& log, const wchar_t* fileName);

// The XML text with the requested layers; quiet leaves out "Writing solution to a string".
void WriteSolutionString(Model& model, Log& log, std::wstring& text, TvoCompressionType compression,
                         TvoEncodingType encoding, bool quiet);

// The same text copied into buffer, every character and then a NUL; the caller provides room
// for the text's length plus one.
void WriteSolutionString(Model& model, Log& log, wchar_t* buffer, TvoCompressionType compression,
                         TvoEncodingType encoding, bool quiet);

}  // namespace tvo

#endif  // TVO_WRITE_SOLFILE_H

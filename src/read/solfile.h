// Reading a solution by file name (".sol", or ".sol.gz" for a gzip file) or from a solution
// string with its layers; the XML itself is read by ReadSolutionFileIntern (read/solxml.h).
#ifndef TVO_READ_SOLFILE_H
#define TVO_READ_SOLFILE_H

#include "solution/sol.h"
#include "tarvo.h"

namespace tvo {

class Log;
class Model;

// A null target sends what is read into the model, a target receives it instead. quiet leaves
// out the time line.
void ReadSolutionFile(Model& model, Log& log, const wchar_t* fileName, bool quiet, Sol<double>* target);

// Reads the NUL-terminated text into the model after removing its gzip and base64 layers. quiet
// leaves out the time line and the XML reader's information and warning lines.
void ReadSolutionString(Model& model, Log& log, const wchar_t* text, TvoCompressionType compression,
                        TvoEncodingType encoding, bool quiet);

}  // namespace tvo

#endif  // TVO_READ_SOLFILE_H

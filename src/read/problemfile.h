// Reading a whole problem into a model: by file name (LP, MPS or DIMACS, each optionally gzip
// compressed, the kind told by the name's extension) or from a problem string with its layers.
#ifndef TVO_READ_PROBLEMFILE_H
#define TVO_READ_PROBLEMFILE_H

#include "tarvo.h"

namespace tvo {

class Log;
class Model;

// Empties the model and reads the file into it. discStorage is handed to the DIMACS reader.
// namesBackToList tells that the caller puts the model's name tables back into list form after a
// successful read (the MPS reader then need not have the model build its name maps).
void ReadProblemFile(Model& model, Log& log, const wchar_t* fileName, bool discStorage,
                     bool namesBackToList = false);

// Empties the model and reads the NUL-terminated problem text, removing its gzip and base64
// layers first. quiet leaves out the time line and the readers' information lines.
void ReadProblemString(Model& model, Log& log, const wchar_t* text, TvoCompressionType compression,
                       TvoEncodingType encoding, TvoProblemFormat format, bool quiet);

}  // namespace tvo

#endif  // TVO_READ_PROBLEMFILE_H

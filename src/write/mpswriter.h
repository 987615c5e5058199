// The fixed-MPS writer: a model as MPS text, in fixed columns as long as names have at most 8
// characters, in the sections and forms that the MPS reader takes back.
//
// WriteMpsFile is a template over the model type (the library instantiates it for Model in
// write/mpswriter.cpp) and over the wide output stream type. It reads the model only through its
// getters and two hooks found by argument-dependent look-up (see read/mpshelper.h):
// MpsModelTools(M&) and MpsFinishMatrix(M&).
#ifndef TVO_WRITE_MPSWRITER_H
#define TVO_WRITE_MPSWRITER_H

#include <ostream>

namespace tvo {

class Log;

// Writes the model. Names the format cannot hold (with a blank or a control character, starting
// with "$", or given to two rows or two columns) switch the file to generic names, so that it
// reads back as the same problem. quiet suppresses the generic-name notices and the size line;
// errors and warnings are logged either way. A name of more than 200 characters or a bound key out of range
// fails with code TvoRetWriteMpsFile (15) after its message; the text written so far stays.
template <class M, class T>
void WriteMpsFile(M& model, Log& log, T& out, bool quiet);

// One data line: " " field 1 cut and padded to 2, " ", field 2 padded to 8; then, when field 3
// is given, "  " field 3 padded to 8 and, when numeric, "  " value 1 as %16.16g, and when field 5
// is given too "   " field 5 padded to 8 "  " value 2; then the end of the line. Absent fields 1
// and 2 are written empty. Longer names are written whole and move the rest of the line.
void WriteMpsLine(std::wostream& out, const wchar_t* field1, const wchar_t* field2, const wchar_t* field3,
                  const wchar_t* field5, bool numeric, double value1, double value2);

}  // namespace tvo

#endif  // TVO_WRITE_MPSWRITER_H

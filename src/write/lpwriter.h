// Writing a model as LP text that the LP reader takes back.
//
// Objective, constraints, bounds, general integers and binaries, in index order, every number in
// scientific notation with TvoPrmIntLpWritePrecision digits, in the classic locale. Either every
// constraint and variable carries its own name or, when one of them has a name that is unset,
// too long or not readable back, every one carries a generic name (c0, c1, ..., x0, x1, ...).
// Semi-continuous and semi-integer types, special ordered sets, the problem name and the
// objective constant are not written.
#ifndef TVO_WRITE_LPWRITER_H
#define TVO_WRITE_LPWRITER_H

#include <ostream>

namespace tvo {

class Log;
class Model;
class Tools;
class LpWriteSource;

// Writes the model to the stream; the work arrays are counted under the memory manager of tools.
// Leaves the stream in scientific notation with the writer's precision. Quiet suppresses the
// log lines, not the text.
void WriteLpText(LpWriteSource& model, Tools& tools, Log& log, std::wostream& out, bool quiet);

// The same from a Model, for a wide output stream or a wide output file stream.
template <class T>
void WriteLpFile(Model& model, Log& log, T& out, bool quiet);

}  // namespace tvo

#endif  // TVO_WRITE_LPWRITER_H

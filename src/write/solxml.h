// Writing the XML solution document of a model: one "lpsol" element for a linear program, one
// "mipsol" element per pooled solution (at least one) for a mixed-integer program, each with a
// "constraints" section of "conitem" items (name, idx, status, s, y) and a "variables" section of
// "varitem" items (name, idx, status, x, rc). Values in scientific notation with 20 digits after
// the point, so that they read back exactly.
#ifndef TVO_WRITE_SOLXML_H
#define TVO_WRITE_SOLXML_H

namespace tvo {

class Log;
class Model;

// The document is built whole, then printed to out (tab indentation) and out is flushed. The
// model's current solution is not changed: pooled solutions are read where they are. Running
// out of memory while building writes "Ran out of memory while creating a solution file" (2).
// T: a wide output stream or a wide output file stream.
template <class T>
void WriteSolutionFileIntern(Model& model, Log& log, T& out);

}  // namespace tvo

#endif  // TVO_WRITE_SOLXML_H

// Reading an XML solution document (see write/solxml.h) into a model or into a given solution.
#ifndef TVO_READ_SOLXML_H
#define TVO_READ_SOLXML_H

#include "solution/sol.h"

namespace tvo {

class Log;
class Model;

// Reads every "lpsol" and "mipsol" element of the document in in. Items are placed by the model's
// name when it is found, else by "idx"; items outside the model are dropped. Without a target an
// "lpsol" element goes into the model's current solution and a "mipsol" element is offered to its
// solution pool; a target (sized to the model at least) receives every element instead. quiet
// leaves out the information lines and the partial-solution warning. A text that is no XML or an
// item that breaks the format fails with 13 after its line.
// T: a wide input stream, a wide input file stream or a wide input string stream.
template <class T>
void ReadSolutionFileIntern(Model& model, Log& log, T& in, bool quiet, Sol<double>* target);

}  // namespace tvo

#endif  // TVO_READ_SOLXML_H

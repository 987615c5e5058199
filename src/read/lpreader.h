// Reading a problem in the LP text format.
//
// One pass over the text, line by line; the problem is collected in working lists and handed to
// the model in one build step after the last line. Only the objective sense and the objective
// name reach the model while the text is read. A malformed text writes one error line naming
// the line and fails with TvoRetReadLpFile.
#ifndef TVO_READ_LPREADER_H
#define TVO_READ_LPREADER_H

#include <istream>

namespace tvo {

class Log;
class Model;
class Tools;
class LpReadTarget;

// Reads from the stream's position up to an "end" line or the end of the stream into an empty
// model. The working lists are counted under the memory manager of tools. The first flag has no
// effect; quiet suppresses the summary line.
void ReadLpText(LpReadTarget& model, Tools& tools, Log& log, std::wistream& in, bool unused, bool quiet);

// The same into a Model.
void ReadLpFile(Model& model, Log& log, std::wistream& in, bool unused, bool quiet);

}  // namespace tvo

#endif  // TVO_READ_LPREADER_H

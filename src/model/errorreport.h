// The report of a failed call that the outermost model method writes to the model's log.
#ifndef TVO_MODEL_ERRORREPORT_H
#define TVO_MODEL_ERRORREPORT_H

#include "logging/log.h"
#include "tools/exc.h"

namespace tvo {

// Writes the code, its name and description and the back-trace of e to the log's error stream.
// Limit codes write nothing; numerical trouble and a user stop write one info line; a null e or
// one without back-trace writes a short notice. The log level is the same afterwards.
void PrintErrorReport(const Exc* e, Log& log);

}  // namespace tvo

#endif  // TVO_MODEL_ERRORREPORT_H

// Reader of DIMACS network files (minimum-cost flow, maximum flow, shortest path) into a model:
// one fixed row per node, one column per arc with -1 in the tail row and +1 in the head row.
//
// Two passes over the same text: the estimate reads up to the problem line, the stream is put
// back at the start, the second pass builds the model. Every detected fault is one line on the
// error stream and code TvoRetReadNetFile.
#ifndef TVO_READ_DIMACS_H
#define TVO_READ_DIMACS_H

#include <istream>

namespace tvo {

class Model;
class Log;

enum DimacsType : int {
    DimacsTypeNone = 0,
    DimacsTypeMaxFlow = 1,
    DimacsTypeMinCostFlow = 2,
    DimacsTypeShortestPath = 3
};

// Counts of the problem line; arcs includes the extra return arc of a maximum-flow problem.
void ReadDimacsFileEstimate(Model& model, Log& log, std::basic_istream<wchar_t>& in, int& nodes, int& arcs,
                            DimacsType& type);

// Fails (one line, code TvoRetReadNetFile) when the arc count of the first pass is more than a
// text of textBytes bytes can hold, so that a short file cannot claim memory for arcs it lacks.
void CheckDimacsArcRoom(Log& log, int arcs, DimacsType type, unsigned long long textBytes);

// Builds the network into the empty model; room for arcs is taken as their lines arrive beyond a
// bounded first reservation, and a declared arc count that the lines read could not hold fails as
// CheckDimacsArcRoom does. With discStorage the arcs go to bucket files in the
// working directory and the model receives the node rows only.
void ReadDimacsFile(Model& model, Log& log, std::basic_istream<wchar_t>& in, int& nodes, int& arcs,
                    DimacsType& type, bool discStorage);

}  // namespace tvo

#endif  // TVO_READ_DIMACS_H

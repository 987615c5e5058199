// Test-only bodies of tree worker methods the heuristic entries call before their real bodies
// exist, with a record of the calls.
#ifndef TVO_TESTS_HEURISTIC_HEURISTICPENDING_H
#define TVO_TESTS_HEURISTIC_HEURISTICPENDING_H

namespace tvo {

struct FracListRecord {
    int calls = 0;
    bool shuffle = false;
};
FracListRecord& FracListCalls();

}  // namespace tvo

#endif

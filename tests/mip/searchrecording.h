// Test-only definitions of the tree worker and branch-and-cut driver calls that propagation makes
// (searchrecording.cpp): each call appends one line to the current recorder, and the node-LP
// queries answer from it. They go when the real classes are built.
#ifndef TVO_TESTS_MIP_SEARCHRECORDING_H
#define TVO_TESTS_MIP_SEARCHRECORDING_H

#include <string>
#include <vector>

#include "memmanager/memstl.h"
#include "tools/tools.h"

namespace tvo {

struct SearchRecorder {
    explicit SearchRecorder(Tools& tools);
    ~SearchRecorder();
    SearchRecorder(const SearchRecorder&) = delete;
    SearchRecorder& operator=(const SearchRecorder&) = delete;

    bool root = false;
    // What the one-sided bound updates report (whether the bound changed).
    bool boundChanges = true;
    int numCons = 0;
    int numConsLpModel = 0;
    TvoVector<int> permCons;
    TvoVector<int> permVars;
    std::vector<double> shifts;
    std::vector<std::string> calls;

    static SearchRecorder* current;
};

}  // namespace tvo

#endif  // TVO_TESTS_MIP_SEARCHRECORDING_H

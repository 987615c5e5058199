// The MIP event history of a model.
//
// Stand-in until the branch-and-cut driver is built: a model makes a new, empty one and keeps it.
// The full class (a ring of the last MIP event records with per-flag statistics) replaces this
// header.
#ifndef TVO_MIP_MIPHISTORY_H
#define TVO_MIP_MIPHISTORY_H

namespace tvo {

class MipHistory {
public:
    // Clears the history (all counters when all is set); the stand-in holds nothing.
    void Clear(bool all) { (void)all; }
};

}  // namespace tvo

#endif  // TVO_MIP_MIPHISTORY_H

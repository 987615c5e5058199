// The bound optimizer.
//
// Stand-in until bound optimization is built: tight mode will keep one in the model, which owns
// and frees it. The full class replaces this header.
#ifndef TVO_PRESOLVE_BNDOPT_H
#define TVO_PRESOLVE_BNDOPT_H

namespace tvo {

class BndOpt {};

}  // namespace tvo

#endif  // TVO_PRESOLVE_BNDOPT_H

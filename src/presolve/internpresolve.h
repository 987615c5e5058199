// The presolve state kept in a model between presolve and postsolve.
//
// Stand-in until the presolve driver is built: the model owns and frees it. The full class
// replaces this header.
#ifndef TVO_PRESOLVE_INTERNPRESOLVE_H
#define TVO_PRESOLVE_INTERNPRESOLVE_H

namespace tvo {

class InternPresolve {};

}  // namespace tvo

#endif  // TVO_PRESOLVE_INTERNPRESOLVE_H

// The LP transform (scaling, dualization) kept in a model between presolve and postsolve.
//
// Stand-in until the problem transforms are built: the model owns and frees it. The full class
// replaces this header.
#ifndef TVO_TRANSFORM_LPTRANSFORM_H
#define TVO_TRANSFORM_LPTRANSFORM_H

namespace tvo {

class LpTransform {};

}  // namespace tvo

#endif  // TVO_TRANSFORM_LPTRANSFORM_H

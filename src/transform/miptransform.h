// The MIP transform (special ordered sets as binaries) kept in a model between presolve and
// postsolve.
//
// Stand-in until the problem transforms are built: the model owns and frees it. The full class
// replaces this header.
#ifndef TVO_TRANSFORM_MIPTRANSFORM_H
#define TVO_TRANSFORM_MIPTRANSFORM_H

namespace tvo {

class MipTransform {};

}  // namespace tvo

#endif  // TVO_TRANSFORM_MIPTRANSFORM_H

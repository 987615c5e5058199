// The disc storage of arc buckets that the network-file reader leaves in a model.
//
// Stand-in until the reader is built: the model owns and frees it. The full class replaces this
// header.
#ifndef TVO_TOOLS_STORAGE_H
#define TVO_TOOLS_STORAGE_H

namespace tvo {

class DiscStorage {};

}  // namespace tvo

#endif  // TVO_TOOLS_STORAGE_H

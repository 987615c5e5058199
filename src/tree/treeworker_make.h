// Objects the tree worker owns through a deleter of their own type (see Owned in treeworker.h).
#ifndef TVO_TREE_TREEWORKER_MAKE_H
#define TVO_TREE_TREEWORKER_MAKE_H

#include <utility>

#include "tree/treeworker.h"

namespace tvo {

template <class T, class... Args>
Owned<T> MakeOwned(Args&&... args) {
    OwnedDelete<T> deleter;
    deleter.destroy = [](T* p) { delete p; };
    return Owned<T>(new T(std::forward<Args>(args)...), deleter);
}

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_MAKE_H

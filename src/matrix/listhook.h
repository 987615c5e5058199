// The library's intrusive list node: a Boost.Intrusive doubly linked list base hook in safe-link
// mode (both links null while the node is in no list) carrying one value.
//
// Linking a node that is already in a list is an internal error (Boost's assertion hook, code 33).
// Erasing from a list does not check that the node is in it: callers test is_linked() first where
// that can happen. A copy of a node is unlinked, so a container of nodes must never reallocate
// while any of them is linked.
#ifndef TVO_MATRIX_LISTHOOK_H
#define TVO_MATRIX_LISTHOOK_H

#include <boost/intrusive/circular_list_algorithms.hpp>
#include <boost/intrusive/list_hook.hpp>

#include "tools/assertion.h"

namespace tvo {

template <class T>
struct TvoListHook
    : public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>> {
    TvoListHook() : value_() {}
    TvoListHook(const TvoListHook& other) = default;
    TvoListHook& operator=(const TvoListHook& other) = default;

    // Destroying a linked node is an internal error. A destructor must not throw, so the error
    // is reported without one, and the node is taken out of its list so that its neighbours do
    // not keep pointing at freed memory.
    ~TvoListHook() {
        if (this->is_linked()) {
            TvoAssertionFailedNoThrow("!is_linked()", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            typedef boost::intrusive::circular_list_algorithms<boost::intrusive::list_node_traits<void*>>
                Algo;
            Algo::unlink(this->this_ptr());
            Algo::init(this->this_ptr());
        }
    }

    T value_;
};

}  // namespace tvo

#endif  // TVO_MATRIX_LISTHOOK_H

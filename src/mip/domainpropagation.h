// Domain propagation.
//
// Stand-in until domain propagation is built: tight mode will keep one in the model, which owns
// and frees it. The full class replaces this header.
#ifndef TVO_MIP_DOMAINPROPAGATION_H
#define TVO_MIP_DOMAINPROPAGATION_H

namespace tvo {

class DomainPropagation {};

}  // namespace tvo

#endif  // TVO_MIP_DOMAINPROPAGATION_H

// Whether long double is the x87 extended format stored in 16 bytes: 64 significand bits with an
// explicit integer bit, then the sign and 15 exponent bits, then 6 bytes of padding. Code that
// reads or writes extended values by their bits tests this once, here.
#ifndef TVO_TOOLS_EXTENDEDLAYOUT_H
#define TVO_TOOLS_EXTENDEDLAYOUT_H

#include <cfloat>

namespace tvo {

constexpr bool kLongDoubleIsX87 = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && sizeof(long double) == 16;

}  // namespace tvo

#endif  // TVO_TOOLS_EXTENDEDLAYOUT_H

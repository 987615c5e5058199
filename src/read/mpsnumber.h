// Conversion of the number fields of MPS text, independent of the process's locale.
#ifndef TVO_READ_MPSNUMBER_H
#define TVO_READ_MPSNUMBER_H

namespace tvo {

// Converts a whole field to a double. Accepted: an optional sign, then digits with an optional
// decimal point and an optional exponent ("1", "-2.", ".5", "1.5e-3"), or "inf", "infinity", "nan"
// in any letter case. Any other text, and a finite number too large for a double, is refused
// (false, value unchanged). A number too small for a double becomes 0 or a subnormal.
bool MpsParseNumber(const wchar_t* text, double* value) noexcept;

}  // namespace tvo

#endif  // TVO_READ_MPSNUMBER_H

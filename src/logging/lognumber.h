// The number text behind LogNumber, for callers that put a line together before writing it.
#ifndef TVO_LOGGING_LOGNUMBER_H
#define TVO_LOGGING_LOGNUMBER_H

#include <cstddef>
#include <ostream>

namespace tvo {

// Room for any text LogFormatNumber makes.
constexpr std::size_t kLogNumberChars = 128;

// The text of `os << value` without padding (the width is not used up), when LogNumber's fast
// form applies to os; false, and nothing made, where the stream must format the value itself.
bool LogFormatNumber(const std::wostream& os, long long value, wchar_t* out, std::size_t& length);
bool LogFormatNumber(const std::wostream& os, double value, wchar_t* out, std::size_t& length);

}  // namespace tvo

#endif  // TVO_LOGGING_LOGNUMBER_H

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

// Writes text (n characters) to out padded with fill to width, on the right when left is set,
// else on the left, as a stream pads an insertion; returns the characters written (n when width
// is not above n).
inline std::size_t LogPadInto(wchar_t* out, const wchar_t* text, std::size_t n, std::size_t width,
                              wchar_t fill, bool left) {
    const std::size_t pad = width > n ? width - n : 0;
    std::size_t at = 0;
    if (!left)
        for (; at < pad; ++at) out[at] = fill;
    for (std::size_t k = 0; k < n; ++k) out[at++] = text[k];
    if (left)
        for (std::size_t k = 0; k < pad; ++k) out[at++] = fill;
    return at;
}

}  // namespace tvo

#endif  // TVO_LOGGING_LOGNUMBER_H

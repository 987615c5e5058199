// The line layout of the fixed-MPS writer.
#include <charconv>
#include <cwchar>
#include <ostream>
#include <system_error>

#include "tools/exc.h"
#include "write/mpswriter.h"

namespace tvo {

namespace {

// Writes at most maxChars characters of text (all when maxChars is 0), then blanks up to width.
void PutField(std::wostream& out, const wchar_t* text, std::size_t width, std::size_t maxChars) {
    // A null field counts as empty text and so still fills its column with blanks.
    std::size_t n = text != nullptr ? std::wcslen(text) : 0;
    if (maxChars != 0 && n > maxChars) n = maxChars;
    if (n > 0) out.write(text, static_cast<std::streamsize>(n));
    // The count goes on from the characters already written: 3 characters in a width of 8 get 5
    // blanks, while 11 characters get none and push the rest of the line to the right.
    for (; n < width; ++n) out.put(L' ');
}

// %16.16g: up to 16 significant digits, right-aligned in 16 characters.
void PutNumber(std::wostream& out, double value) {
    // std::to_chars ignores locales, so the decimal point stays a point whatever locale the stream
    // carries. The longest results, such as -1.234567890123456e-100 with 23 characters, fit the
    // array easily.
    char digits[64];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 16);
    const std::size_t n = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - digits) : 0;
    // 2.5 is written as 13 blanks and 3 characters; a result longer than 16 characters gets no
    // blanks and is written whole.
    for (std::size_t k = n; k < 16; ++k) out.put(L' ');
    for (std::size_t k = 0; k < n; ++k) out.put(static_cast<wchar_t>(digits[k]));
}

}  // namespace

void WriteMpsLine(std::wostream& out, const wchar_t* field1, const wchar_t* field2, const wchar_t* field3,
                  const wchar_t* field5, bool numeric, double value1, double value2) {
    TVO_TRY {
        out.put(L' ');
        PutField(out, field1, 2, 2);
        out.put(L' ');
        PutField(out, field2, 8, 0);
        if (field3 != nullptr) {
            out.write(L"  ", 2);
            PutField(out, field3, 8, 0);
            if (numeric) {
                out.write(L"  ", 2);
                PutNumber(out, value1);
                // Field 5 is looked at only on numeric lines; without numeric it is ignored even
                // when given.
                if (field5 != nullptr) {
                    out.write(L"   ", 3);
                    PutField(out, field5, 8, 0);
                    out.write(L"  ", 2);
                    PutNumber(out, value2);
                }
            }
        }
        out.put(L'\n');
    }
    TVO_CATCH
}

}  // namespace tvo

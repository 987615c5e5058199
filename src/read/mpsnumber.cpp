// Number fields: the syntax is checked here, the conversion itself runs in the "C" locale.
#include "read/mpsnumber.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace tvo {

namespace {

// The "C" locale for the conversion, made once; null when the system cannot make it.
locale_t ClassicNumericLocale() noexcept {
    static const locale_t classic = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Case-insensitive comparison of an ASCII word with the rest of the text.
bool IsWord(const wchar_t* p, const char* word) {
    for (; *word != 0; ++p, ++word) {
        if (*p == 0 || std::towlower(static_cast<wint_t>(*p)) != static_cast<wint_t>(*word)) return false;
    }
    return *p == 0;
}

// True when text is [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits].
bool IsDecimal(const wchar_t* p) {
    if (*p == L'+' || *p == L'-') ++p;
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == L'.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return false;
    if (*p == L'e' || *p == L'E') {
        ++p;
        if (*p == L'+' || *p == L'-') ++p;
        if (!IsDigit(*p)) return false;
        while (IsDigit(*p)) ++p;
    }
    return *p == 0;
}

// Plain decimals without exponent of at most 15 significant digits and 22 decimals: the digits
// form an exact integer and 10^decimals an exact power, so their one correctly rounded quotient is
// the value strtod gives. False (nothing set) for any other text, so that it also serves as the
// syntax check of the texts it takes.
bool PlainDecimal(const wchar_t* p, double* value) {
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == L'-';
    if (*p == L'+' || *p == L'-') ++p;
    // Leading zeros are no significant digits, in the fraction too while the value is still 0.
    // The digits are summed without bound (unsigned, so wrapping is defined) and the counts
    // checked at the end.
    const wchar_t* const first = p;
    while (*p == L'0') ++p;
    const wchar_t* const significantFrom = p;
    std::uint64_t mantissa = 0;
    for (; IsDigit(*p); ++p) mantissa = 10 * mantissa + static_cast<std::uint64_t>(*p - L'0');
    std::ptrdiff_t significant = p - significantFrom;
    bool digits = p > first;
    std::ptrdiff_t decimals = 0;
    if (*p == L'.') {
        const wchar_t* const fraction = ++p;
        if (significant == 0) {
            while (*p == L'0') ++p;
        }
        const wchar_t* const fractionDigits = p;
        for (; IsDigit(*p); ++p) mantissa = 10 * mantissa + static_cast<std::uint64_t>(*p - L'0');
        significant += p - fractionDigits;
        decimals = p - fraction;
        digits = digits || decimals > 0;
    }
    // An exponent, another character, no digit at all, or too many digits.
    if (*p != 0 || !digits || significant > 15 || decimals > 22) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowers[decimals];
    *value = negative ? -magnitude : magnitude;
    return true;
}

// The conversion of a decimal (IsDecimal) through strtod in the "C" locale.
bool ConvertDecimal(const wchar_t* text, double* value) noexcept {
    // Only ASCII digits, signs, points and exponent letters are left: narrow them.
    char small[64];
    std::string large;
    std::size_t len = 0;
    while (text[len] != 0) ++len;
    char* narrow = small;
    if (len >= sizeof(small)) {
        try {
            large.resize(len);
        } catch (...) {
            return false;
        }
        narrow = &large[0];
    }
    for (std::size_t i = 0; i < len; ++i) narrow[i] = static_cast<char>(text[i]);
    narrow[len] = 0;
    const locale_t classic = ClassicNumericLocale();
    char* end = nullptr;
    errno = 0;
    const double v =
        classic != static_cast<locale_t>(0) ? strtod_l(narrow, &end, classic) : std::strtod(narrow, &end);
    if (end != narrow + len) return false;
    if (errno == ERANGE && std::isinf(v)) return false;
    *value = v;
    return true;
}

}  // namespace

bool MpsParseNumber(const wchar_t* text, double* value) noexcept {
    if (text == nullptr) return false;
    const wchar_t* body = (*text == L'+' || *text == L'-') ? text + 1 : text;
    const bool negative = *text == L'-';
    // Most fields are numbers: a digit or a point never starts a word.
    if (IsDigit(*body) || *body == L'.') {
        if (PlainDecimal(text, value)) return true;
        if (!IsDecimal(text)) return false;
        return ConvertDecimal(text, value);
    }
    if (IsWord(body, "inf") || IsWord(body, "infinity")) {
        *value = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (IsWord(body, "nan")) {
        *value = negative ? -std::nan("") : std::nan("");
        return true;
    }
    if (!IsDecimal(text)) return false;
    return ConvertDecimal(text, value);
}

}  // namespace tvo

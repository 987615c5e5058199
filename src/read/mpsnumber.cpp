// Number fields: the syntax is checked here, the conversion itself runs in the "C" locale.
#include "read/mpsnumber.h"

#include <cerrno>
#include <clocale>
#include <cmath>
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

}  // namespace

bool MpsParseNumber(const wchar_t* text, double* value) noexcept {
    if (text == nullptr) return false;
    const wchar_t* body = (*text == L'+' || *text == L'-') ? text + 1 : text;
    const bool negative = *text == L'-';
    if (IsWord(body, "inf") || IsWord(body, "infinity")) {
        *value = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (IsWord(body, "nan")) {
        *value = negative ? -std::nan("") : std::nan("");
        return true;
    }
    if (!IsDecimal(text)) return false;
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

}  // namespace tvo

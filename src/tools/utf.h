// Strict conversion between wide text (one code point per 32-bit wchar_t) and UTF-8.
//
// Surrogates, overlong forms and values above U+10FFFF are refused. The range converters never
// throw; the Tvo* forms turn every refusal into Exc with TvoRetUtf8Conversion (34).
#ifndef TVO_TOOLS_UTF_H
#define TVO_TOOLS_UTF_H

#include <cstdint>
#include <string>

namespace tvo {

static_assert(sizeof(wchar_t) == 4, "wide text must hold one code point per unit");

enum UtfConversionResult {
    UtfConversionOk = 0,     // every source unit was converted
    UtfSourceExhausted = 1,  // the source ends inside a UTF-8 sequence (decoder only)
    UtfTargetExhausted = 2,  // no room in the target for the next converted unit
    UtfSourceIllegal = 3     // an illegal source value or sequence was met
};

// Both converters advance *source and *target as they go and leave them on the first
// unconverted source unit and just after the last unit written. No terminator is written.
UtfConversionResult Utf32ToUtf8(const wchar_t** source, const wchar_t* sourceEnd, unsigned char** target,
                                unsigned char* targetEnd) noexcept;
UtfConversionResult Utf8ToUtf32(const unsigned char** source, const unsigned char* sourceEnd,
                                wchar_t** target, wchar_t* targetEnd) noexcept;

// Buffer forms. dst needs room for 4 * n + 1 bytes (TvoToUtf8) or n + 1 units (TvoFromUtf8).
// On success the converted length (terminator excluded) goes to outLen and a terminator is
// written; on failure outLen is unchanged and dst holds no terminator.
void TvoToUtf8(const wchar_t* src, std::uint64_t n, char* dst, std::uint64_t& outLen);
void TvoFromUtf8(const char* src, std::uint64_t n, wchar_t* dst, std::uint64_t& outLen);

// String forms. TvoToUtf8 converts the input up to its first 0 unit; TvoFromUtf8 checks every
// byte and keeps the text up to the first U+0000. On failure the output string is unchanged.
void TvoToUtf8(const std::wstring& src, std::string& dst);
void TvoFromUtf8(const std::string& src, std::wstring& dst);

// Encoding for output that must never fail (console and log file): every unit that cannot be
// encoded (a surrogate or a value above U+10FFFF) becomes U+FFFD. Appends to dst.
void AppendUtf8Replacing(const wchar_t* src, std::size_t n, std::string& dst);

}  // namespace tvo

#endif  // TVO_TOOLS_UTF_H

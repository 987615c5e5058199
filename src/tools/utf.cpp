/*
 * Converts text between 32-bit wide units and UTF-8. The two range converters do the work: they
 * move local cursors, stop at the first unit they cannot finish, and store the cursors back on
 * exit. The buffer forms wrap them, turn a result other than Ok into an exception and add the
 * terminator; the string forms go through a scratch buffer on top of those. The replacing encoder
 * stands apart, sharing only the length and byte-writing helpers, and has no failure result.
 */
#include "tools/utf.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "tools/exc.h"

namespace tvo {

namespace {

// Number of bytes following a lead byte (5- and 6-byte forms are counted, then refused).
const unsigned char kTrailingBytes[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Removed after accumulating a sequence with that many trailing bytes.
const std::uint32_t kOffsets[4] = {0x00000000UL, 0x00003080UL, 0x000E2080UL, 0x03C82080UL};

// Lead-byte marks by the number of bytes written.
const unsigned char kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

const std::uint32_t kReplacementChar = 0xFFFD;
const std::uint32_t kMaxLegal = 0x10FFFF;

// Works from the last byte back to the lead, each case falling into the next shorter one. The
// caller must have checked that length bytes are readable, since the last one is read first.
bool IsLegalUtf8(const unsigned char* s, int length) {
    unsigned char a;
    const unsigned char* p = s + length;
    switch (length) {
        default:
            return false;
        case 4:
            if ((a = (*--p)) < 0x80 || a > 0xBF) return false;
            [[fallthrough]];
        case 3:
            if ((a = (*--p)) < 0x80 || a > 0xBF) return false;
            [[fallthrough]];
        case 2:
            if ((a = (*--p)) > 0xBF) return false;
            switch (*s) {
                case 0xE0:
                    // A smaller second byte would spell a value below U+0800, which has a shorter
                    // form: E0 80 80 would be a three-byte zero.
                    if (a < 0xA0) return false;
                    break;
                case 0xED:
                    if (a > 0x9F) return false;
                    break;
                case 0xF0:
                    // The same rule for four bytes: below 0x90 the value would be under U+10000
                    // and fit in three.
                    if (a < 0x90) return false;
                    break;
                case 0xF4:
                    if (a > 0x8F) return false;
                    break;
                default:
                    if (a < 0x80) return false;
            }
            [[fallthrough]];
        case 1:
            // 0x80 to 0xBF cannot start a sequence, and 0xC0 and 0xC1 could only begin overlong
            // forms of ASCII.
            if (*s >= 0x80 && *s < 0xC2) return false;
    }
    // The leads 0xF5 to 0xF7 announce three trailing bytes and so get this far, but their values
    // lie above U+10FFFF.
    return *s <= 0xF4;
}

int EncodedLength(std::uint32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

// Writes the bytes of c (already legal, 1..4 bytes) at p, most significant first.
void PutUtf8(std::uint32_t c, int bytes, unsigned char* p) {
    for (int i = bytes - 1; i > 0; --i) {
        // Keeps the low six bits under the mark 10xxxxxx. U+20AC in three bytes gives AC, then 82,
        // and leaves 2 for the lead, which becomes E2.
        p[i] = static_cast<unsigned char>((c | 0x80) & 0xBF);
        c >>= 6;
    }
    p[0] = static_cast<unsigned char>(c | kFirstByteMark[bytes]);
}

}  // namespace

UtfConversionResult Utf32ToUtf8(const wchar_t** source, const wchar_t* sourceEnd, unsigned char** target,
                                unsigned char* targetEnd) noexcept {
    UtfConversionResult result = UtfConversionOk;
    const wchar_t* src = *source;
    unsigned char* dst = *target;
    while (src < sourceEnd) {
        // A run of ASCII units, one byte each, as far as both source and target reach; the unit
        // that ends it goes the general way, which also reports a full target.
        const std::ptrdiff_t room = std::min<std::ptrdiff_t>(sourceEnd - src, targetEnd - dst);
        std::ptrdiff_t i = 0;
#ifdef __SSE2__
        // Eight units at a time while all of them are below 0x80; the packs cannot saturate then.
        const __m128i high = _mm_set1_epi32(~0x7F);
        // The test against room covers both the 32 bytes read and the 8 bytes stored, so neither
        // buffer is overrun. Shorter remainders go to the scalar loop.
        while (i + 8 <= room) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
            const __m128i over = _mm_and_si128(_mm_or_si128(a, b), high);
            // A block with even one unit above 0x7F is left whole to the scalar loop, which takes
            // the ASCII units before it.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(over, _mm_setzero_si128())) != 0xFFFF) break;
            const __m128i halves = _mm_packs_epi32(a, b);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(halves, halves));
            i += 8;
        }
#endif
        while (i < room && static_cast<std::uint32_t>(src[i]) < 0x80) {
            dst[i] = static_cast<unsigned char>(src[i]);
            ++i;
        }
        src += i;
        dst += i;
        if (src == sourceEnd) break;
        std::uint32_t c = static_cast<std::uint32_t>(*src);
        // The cursor stays on the surrogate, and nothing is written for it.
        if (c >= 0xD800 && c <= 0xDFFF) {
            result = UtfSourceIllegal;
            break;
        }
        int bytes;
        // Unlike a surrogate, such a value does not end the loop: U+FFFD is written in its place,
        // and the illegal result is remembered while later units are still converted.
        if (c > kMaxLegal) {
            c = kReplacementChar;
            bytes = 3;
            result = UtfSourceIllegal;
        } else {
            bytes = EncodedLength(c);
        }
        // Tested before the first byte is written, so the target never ends in part of a sequence.
        if (targetEnd - dst < bytes) {
            result = UtfTargetExhausted;
            break;
        }
        PutUtf8(c, bytes, dst);
        dst += bytes;
        ++src;
    }
    *source = src;
    *target = dst;
    return result;
}

UtfConversionResult Utf8ToUtf32(const unsigned char** source, const unsigned char* sourceEnd,
                                wchar_t** target, wchar_t* targetEnd) noexcept {
    UtfConversionResult result = UtfConversionOk;
    const unsigned char* src = *source;
    wchar_t* dst = *target;
    while (src < sourceEnd) {
        int extra = kTrailingBytes[*src];
        // Exhaustion is tested before legality: a cut sequence at the end reports it.
        if (extra >= sourceEnd - src) {
            result = UtfSourceExhausted;
            break;
        }
        // All extra + 1 bytes are known to lie inside the source here, as the check requires.
        if (!IsLegalUtf8(src, extra + 1)) {
            result = UtfSourceIllegal;
            break;
        }
        std::uint32_t c = 0;
        for (int i = 0; i <= extra; ++i) {
            if (i > 0) c <<= 6;
            c += src[i];
        }
        // The lead and trailing marks were summed along with the data bits, and one subtraction
        // removes them together. C3 A9 sums to 0x3169, and taking off 0x3080 leaves 0xE9.
        c -= kOffsets[extra];
        // src has not moved yet, so on a full target it still points at the lead byte and the
        // caller can resume there.
        if (dst >= targetEnd) {
            result = UtfTargetExhausted;
            break;
        }
        *dst++ = static_cast<wchar_t>(c);
        src += extra + 1;
    }
    *source = src;
    *target = dst;
    return result;
}

void TvoToUtf8(const wchar_t* src, std::uint64_t n, char* dst, std::uint64_t& outLen) {
    const wchar_t* s = src;
    unsigned char* start = reinterpret_cast<unsigned char*>(dst);
    unsigned char* t = start;
    // A unit takes at most four bytes, so the target cannot run out, and the one byte beyond that
    // is left for the terminator.
    if (Utf32ToUtf8(&s, src + n, &t, start + 4 * n + 1) != UtfConversionOk) TVO_THROW(TvoRetUtf8Conversion);
    *t = 0;
    outLen = static_cast<std::uint64_t>(t - start);
}

void TvoFromUtf8(const char* src, std::uint64_t n, wchar_t* dst, std::uint64_t& outLen) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    wchar_t* t = dst;
    // A decoded unit uses up at least one byte, so n units are enough for n bytes.
    if (Utf8ToUtf32(&s, s + n, &t, dst + n) != UtfConversionOk) TVO_THROW(TvoRetUtf8Conversion);
    *t = 0;
    outLen = static_cast<std::uint64_t>(t - dst);
}

void TvoToUtf8(const std::wstring& src, std::string& dst) {
    std::size_t n = src.find(L'\0');
    if (n == std::wstring::npos) n = src.size();
    // Converting into a scratch buffer and assigning last leaves dst untouched when the conversion
    // throws. The extra byte also keeps the buffer non-empty for empty input.
    std::vector<char> work(4 * n + 1);
    std::uint64_t length = 0;
    TvoToUtf8(src.data(), n, work.data(), length);
    dst.assign(work.data(), length);
}

void TvoFromUtf8(const std::string& src, std::wstring& dst) {
    std::vector<wchar_t> work(src.size() + 1);
    std::uint64_t length = 0;
    TvoFromUtf8(src.data(), src.size(), work.data(), length);
    dst.assign(work.data());  // up to the first U+0000
}

void AppendUtf8Replacing(const wchar_t* src, std::size_t n, std::string& dst) {
    std::size_t i = 0;
    while (i < n) {
        // ASCII runs are appended at once.
        std::size_t end = i;
        while (end < n && static_cast<std::uint32_t>(src[end]) < 0x80) ++end;
        if (end > i) {
            const std::size_t at = dst.size();
            dst.resize(at + (end - i));
            for (std::size_t k = i; k < end; ++k) dst[at + (k - i)] = static_cast<char>(src[k]);
            i = end;
            if (i == n) break;
        }
        std::uint32_t c = static_cast<std::uint32_t>(src[i]);
        // Replacing first meets the precondition of PutUtf8 and keeps the length within the four
        // bytes of the local array.
        if (c > kMaxLegal || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
        unsigned char bytes[4];
        int count = EncodedLength(c);
        PutUtf8(c, count, bytes);
        dst.append(reinterpret_cast<const char*>(bytes), count);
        ++i;
    }
}

}  // namespace tvo

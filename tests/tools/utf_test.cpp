/*
 * Checks UTF-32 to UTF-8 conversion in both directions at three levels. The low-level converters
 * take the addresses of a source and a target pointer and move them, so their tables compare the
 * result code, the output and the stopping place. The buffer and string functions raise Exc on
 * malformed input and leave their outputs as they were, which CodeOf turns into a number to
 * compare. The appending function replaces bad units and never refuses the input in these tests.
 * Units above 0xFFFF are stored in a single wchar_t, so the expectations need a 32-bit wchar_t.
 */
#include "tools/utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/excinfo.h"

namespace tvo {
namespace {

// Comparison covers length and content, so a 0x00 byte counts like any other.
typedef std::vector<unsigned char> Bytes;

// Units are held as uint32_t because a braced 0xFFFFFFFF would be a narrowing error where wchar_t
// is signed.
struct EncodeCase {
    std::vector<std::uint32_t> units;
    Bytes bytes;
    UtfConversionResult result;
    // Index at which the source pointer must stop. A surrogate is left unread, so {0x41, 0xD800,
    // 0x42} gives 1, while 0x110000 is replaced and passed over.
    std::size_t unitsConsumed;
};

TEST(Utf32ToUtf8Test, EncodesTable) {
    const EncodeCase cases[] = {
        {{0x41}, {0x41}, UtfConversionOk, 1},
        {{0xE9}, {0xC3, 0xA9}, UtfConversionOk, 1},
        {{0x20AC}, {0xE2, 0x82, 0xAC}, UtfConversionOk, 1},
        {{0x1F600}, {0xF0, 0x9F, 0x98, 0x80}, UtfConversionOk, 1},
        {{0x10FFFF}, {0xF4, 0x8F, 0xBF, 0xBF}, UtfConversionOk, 1},
        {{0x0}, {0x00}, UtfConversionOk, 1},
        // A surrogate stops at once, nothing of it written.
        {{0x41, 0xD800, 0x42}, {0x41}, UtfSourceIllegal, 1},
        {{0xDFFF}, {}, UtfSourceIllegal, 0},
        // Beyond U+10FFFF: U+FFFD written, conversion goes on, result stays illegal.
        {{0x110000, 0x41}, {0xEF, 0xBF, 0xBD, 0x41}, UtfSourceIllegal, 2},
        {{0xFFFFFFFF}, {0xEF, 0xBF, 0xBD}, UtfSourceIllegal, 1},
        {{}, {}, UtfConversionOk, 0},
    };
    for (const EncodeCase& c : cases) {
        std::vector<wchar_t> src(c.units.begin(), c.units.end());
        unsigned char buffer[32] = {};
        // For the empty row begin and end are equal and may both be null; the call must still
        // report success with nothing consumed.
        const wchar_t* s = src.data();
        unsigned char* t = buffer;
        // Both pointers are passed by address and advanced, so the checks below read the progress
        // from s and t.
        UtfConversionResult r = Utf32ToUtf8(&s, src.data() + src.size(), &t, buffer + sizeof(buffer));
        SCOPED_TRACE(testing::Message() << "first unit " << std::hex << (c.units.empty() ? 0 : c.units[0]));
        EXPECT_EQ(c.result, r);
        EXPECT_EQ(c.bytes, Bytes(buffer, t));
        EXPECT_EQ(c.unitsConsumed, static_cast<std::size_t>(s - src.data()));
    }
}

TEST(Utf32ToUtf8Test, TargetRoomIsExact) {
    // The units take 1 and 3 bytes, 4 in total, which is the size of the buffer.
    const wchar_t src[] = {L'a', static_cast<wchar_t>(0x20AC)};
    unsigned char buffer[4] = {};
    // Exactly enough room.
    const wchar_t* s = src;
    unsigned char* t = buffer;
    EXPECT_EQ(UtfConversionOk, Utf32ToUtf8(&s, src + 2, &t, buffer + 4));
    EXPECT_EQ(src + 2, s);
    EXPECT_EQ(buffer + 4, t);
    // One byte too few: stops before the last unit with nothing of it written.
    s = src;
    // The first call moved both pointers, so they must be rewound before the second.
    t = buffer;
    EXPECT_EQ(UtfTargetExhausted, Utf32ToUtf8(&s, src + 2, &t, buffer + 3));
    // After 'a' two bytes are left and 0x20AC needs three, so each pointer has moved by one.
    EXPECT_EQ(src + 1, s);
    EXPECT_EQ(buffer + 1, t);
}

struct RoomCase {
    std::vector<std::uint32_t> units;
    // Bytes offered to the converter, counted from the buffer's start; it must not exceed the 32
    // bytes of the buffer.
    std::size_t room;
    Bytes bytes;
    UtfConversionResult result;
    std::size_t unitsConsumed;
};

// Runs of one-byte units next to longer forms, with the target ending before, inside and after them.
TEST(Utf32ToUtf8Test, AsciiRunsStopAtTheExactUnit) {
    // The values sit on both sides of each change in encoded length (0x7F/0x80, 0x7FF/0x800,
    // 0xFFFF/0x10000) and of the surrogate range. With {0x7F, 0x80, 0x7F} and room 2, the first
    // unit takes one byte, 0x80 needs two and finds one, so one unit is consumed.
    const RoomCase cases[] = {
        {{0x61, 0x62, 0x63}, 3, {0x61, 0x62, 0x63}, UtfConversionOk, 3},
        {{0x61, 0x62, 0x63}, 2, {0x61, 0x62}, UtfTargetExhausted, 2},
        {{0x61, 0x62, 0x63}, 0, {}, UtfTargetExhausted, 0},
        {{0x7F, 0x80, 0x7F}, 4, {0x7F, 0xC2, 0x80, 0x7F}, UtfConversionOk, 3},
        {{0x7F, 0x80, 0x7F}, 2, {0x7F}, UtfTargetExhausted, 1},
        {{0x7F, 0x80, 0x7F}, 3, {0x7F, 0xC2, 0x80}, UtfTargetExhausted, 2},
        {{0x41, 0x7FF, 0x800, 0x42}, 7, {0x41, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0x42}, UtfConversionOk, 4},
        {{0x41, 0xD7FF, 0xE000, 0xFFFF, 0x10000},
         14,
         {0x41, 0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80},
         UtfConversionOk,
         5},
        {{0x41, 0x42, 0xDC00, 0x43}, 8, {0x41, 0x42}, UtfSourceIllegal, 2},
        // A unit above U+10FFFF marks the result, later runs are still converted.
        {{0x41, 0x110000, 0x42, 0x43}, 8, {0x41, 0xEF, 0xBF, 0xBD, 0x42, 0x43}, UtfSourceIllegal, 4},
        // A full target after it reports exhaustion in its place.
        {{0x41, 0x110000, 0x42, 0x43}, 5, {0x41, 0xEF, 0xBF, 0xBD, 0x42}, UtfTargetExhausted, 3},
        {{0x41, 0x42}, 1, {0x41}, UtfTargetExhausted, 1},
    };
    for (const RoomCase& c : cases) {
        std::vector<wchar_t> src(c.units.begin(), c.units.end());
        unsigned char buffer[32];
        // The filler is non-zero so that a stray zero byte behind the target's end also shows up.
        std::memset(buffer, 0xAA, sizeof(buffer));
        const wchar_t* s = src.data();
        unsigned char* t = buffer;
        UtfConversionResult r = Utf32ToUtf8(&s, src.data() + src.size(), &t, buffer + c.room);
        SCOPED_TRACE(testing::Message() << "units " << c.units.size() << " room " << c.room);
        EXPECT_EQ(c.result, r);
        EXPECT_EQ(c.bytes, Bytes(buffer, t));
        EXPECT_EQ(c.unitsConsumed, static_cast<std::size_t>(s - src.data()));
        // Nothing is written past the target's end.
        for (std::size_t k = c.room; k < sizeof(buffer); ++k) EXPECT_EQ(0xAA, buffer[k]);
    }
}

struct DecodeCase {
    Bytes bytes;
    std::vector<std::uint32_t> units;
    UtfConversionResult result;
    // On failure this is the offset of the lead byte of the sequence that was not converted, not
    // of the byte that broke it: E2 82 AC C3 41 stops at 3.
    std::size_t bytesConsumed;
};

TEST(Utf8ToUtf32Test, DecodesTable) {
    // The refused rows include overlong forms (C0 80, E0 9F BF), an encoded surrogate (ED A0 80)
    // and a value above U+10FFFF (F4 90 80 80). Nothing is written for them, whereas the encoder
    // writes U+FFFD for a unit that is too large.
    const DecodeCase cases[] = {
        {{0x41}, {0x41}, UtfConversionOk, 1},
        {{0xC3, 0xA9}, {0xE9}, UtfConversionOk, 2},
        {{0xE2, 0x82, 0xAC}, {0x20AC}, UtfConversionOk, 3},
        {{0xF4, 0x8F, 0xBF, 0xBF}, {0x10FFFF}, UtfConversionOk, 4},
        {{0x61, 0x00, 0x62}, {0x61, 0x00, 0x62}, UtfConversionOk, 3},
        {{0xC0, 0x80}, {}, UtfSourceIllegal, 0},
        {{0xC1, 0xBF}, {}, UtfSourceIllegal, 0},
        {{0xE0, 0x9F, 0xBF}, {}, UtfSourceIllegal, 0},
        {{0xED, 0xA0, 0x80}, {}, UtfSourceIllegal, 0},
        {{0xF4, 0x90, 0x80, 0x80}, {}, UtfSourceIllegal, 0},
        {{0xF5, 0x80, 0x80, 0x80}, {}, UtfSourceIllegal, 0},
        {{0xFF, 0x80, 0x80, 0x80, 0x80, 0x80}, {}, UtfSourceIllegal, 0},
        {{0x41, 0x80, 0x41}, {0x41}, UtfSourceIllegal, 1},
        {{0x80}, {}, UtfSourceIllegal, 0},
        {{0xE2, 0x82, 0xAC, 0xC3, 0x41}, {0x20AC}, UtfSourceIllegal, 3},
        // Exhaustion is tested before legality.
        {{0x41, 0xE2, 0x82}, {0x41}, UtfSourceExhausted, 1},
        {{0xC0}, {}, UtfSourceExhausted, 0},
        {{}, {}, UtfConversionOk, 0},
    };
    for (const DecodeCase& c : cases) {
        wchar_t buffer[16] = {};
        const unsigned char* s = c.bytes.data();
        wchar_t* t = buffer;
        UtfConversionResult r = Utf8ToUtf32(&s, c.bytes.data() + c.bytes.size(), &t, buffer + 16);
        // The int 0 in the conditional promotes the byte to int, so it prints as a hex number and
        // not as a character.
        SCOPED_TRACE(testing::Message() << "first byte " << std::hex << (c.bytes.empty() ? 0 : c.bytes[0]));
        EXPECT_EQ(c.result, r);
        EXPECT_EQ(c.units, std::vector<std::uint32_t>(buffer, t));
        EXPECT_EQ(c.bytesConsumed, static_cast<std::size_t>(s - c.bytes.data()));
    }
}

// 0x41 fills the one-unit target, so the two bytes of the next character must both stay unread.
TEST(Utf8ToUtf32Test, TargetExhaustedLeavesSourceOnLeadByte) {
    const unsigned char src[] = {0x41, 0xC3, 0xA9};
    wchar_t buffer[1];
    const unsigned char* s = src;
    wchar_t* t = buffer;
    EXPECT_EQ(UtfTargetExhausted, Utf8ToUtf32(&s, src + 3, &t, buffer + 1));
    EXPECT_EQ(src + 1, s);
    EXPECT_EQ(buffer + 1, t);
}

// The code of the Exc raised by f (0 for none); every refusal carries one back-trace entry.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exc& e) {
        EXPECT_NE(nullptr, e.GetBackTrace());
        // EXPECT_NE does not end the function, so the pointer is tested again before it is used.
        if (e.GetBackTrace() != nullptr) {
            EXPECT_EQ(1u, e.GetBackTrace()->size());
        }
        return e.code_;
    }
    // Reached only when f returns normally; an exception of another type passes through to the
    // caller.
    return 0;
}

TEST(TvoUtf8BufferTest, RefusesMalformedInputWithCode34AndKeepsCount) {
    // The last entry is cut off inside a character, so running out of source must raise the same
    // code as an illegal byte.
    const std::string bad[] = {
        std::string("\xC0\x80", 2), "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF", "ab\xE2\x82"};
    for (const std::string& text : bad) {
        // Decoding yields at most one unit per byte; the extra element is for the closing zero.
        std::vector<wchar_t> out(text.size() + 1);
        // An arbitrary start value that shows whether a refused call touched the count.
        std::uint64_t count = 77;
        EXPECT_EQ(TvoRetUtf8Conversion,
                  CodeOf([&] { TvoFromUtf8(text.data(), text.size(), out.data(), count); }));
        EXPECT_EQ(77u, count);
        std::wstring wide = L"keep";
        EXPECT_EQ(TvoRetUtf8Conversion, CodeOf([&] { TvoFromUtf8(text, wide); }));
        EXPECT_EQ(L"keep", wide);
    }
    // 0x110000 is refused here although Utf32ToUtf8 writes a replacement for it and goes on.
    const std::wstring badWide[] = {std::wstring(1, static_cast<wchar_t>(0xD800)),
                                    std::wstring(1, static_cast<wchar_t>(0x110000))};
    for (const std::wstring& text : badWide) {
        // A unit needs at most four bytes, plus one for the closing zero.
        std::vector<char> out(4 * text.size() + 1);
        std::uint64_t count = 77;
        EXPECT_EQ(TvoRetUtf8Conversion,
                  CodeOf([&] { TvoToUtf8(text.data(), text.size(), out.data(), count); }));
        EXPECT_EQ(77u, count);
        std::string narrow = "keep";
        EXPECT_EQ(TvoRetUtf8Conversion, CodeOf([&] { TvoToUtf8(text, narrow); }));
        EXPECT_EQ("keep", narrow);
    }
}

TEST(TvoUtf8BufferTest, EmbeddedZeroIsAnOrdinaryCharacter) {
    const wchar_t src[] = {L'a', 0, L'b'};
    char out[4 * 3 + 1];
    // With this filler, the zero expected in out[3] can only come from the call.
    std::memset(out, 'x', sizeof(out));
    std::uint64_t count = 0;
    TvoToUtf8(src, 3, out, count);
    // The count leaves out the closing zero, which the next check covers by comparing four
    // characters.
    EXPECT_EQ(3u, count);
    EXPECT_EQ(std::string("a\0b\0", 4), std::string(out, 4));

    wchar_t wide[4];
    TvoFromUtf8("a\0b", 3, wide, count);
    EXPECT_EQ(3u, count);
    EXPECT_EQ(std::wstring(L"a\0b\0", 4), std::wstring(wide, 4));
}

TEST(TvoUtf8StringTest, RoundTripsAndStopsAtZero) {
    // One character of each encoded length, 1 + 2 + 3 + 4 = 10 bytes.
    const std::wstring text = {L'x', static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC),
                               static_cast<wchar_t>(0x1F600)};
    std::string narrow;
    TvoToUtf8(text, narrow);
    EXPECT_EQ("x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", narrow);
    std::wstring back;
    TvoFromUtf8(narrow, back);
    EXPECT_EQ(text, back);

    // Behind a zero unit nothing is examined when encoding...
    std::wstring withZero(L"ab");
    withZero += L'\0';
    // A surrogate would be refused if it were reached, so success proves that encoding stopped at
    // the zero.
    withZero += static_cast<wchar_t>(0xD800);
    TvoToUtf8(withZero, narrow);
    EXPECT_EQ("ab", narrow);
    // ...while decoding checks every byte but keeps the text up to U+0000.
    TvoFromUtf8(std::string("ab\0cd", 5), back);
    EXPECT_EQ(L"ab", back);
    // The same position that encoding ignores is fatal here: 0xFF behind the zero still raises the
    // error.
    EXPECT_EQ(TvoRetUtf8Conversion, CodeOf([&] { TvoFromUtf8(std::string("ab\0\xFF", 4), back); }));
}

TEST(AppendUtf8ReplacingTest, ReplacesWhatCannotBeEncoded) {
    const wchar_t src[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b'};
    // The initial text must survive, since the function adds to the string.
    std::string out = ">";
    AppendUtf8Replacing(src, 4, out);
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the \xBD escape.
    EXPECT_EQ(
        ">a\xEF\xBF\xBD\xEF\xBF\xBD"
        "b",
        out);

    const wchar_t mixed[] = {L'x',
                             L'y',
                             static_cast<wchar_t>(0xE9),
                             L'z',
                             static_cast<wchar_t>(0xDFFF),
                             static_cast<wchar_t>(0x1F600),
                             L'w'};
    out.clear();
    AppendUtf8Replacing(mixed, 7, out);
    EXPECT_EQ("xy\xC3\xA9z\xEF\xBF\xBD\xF0\x9F\x98\x80w", out);
    // A length of 0 must add nothing; the next call then adds just the first two units, giving the
    // final "xy".
    AppendUtf8Replacing(mixed, 0, out);
    AppendUtf8Replacing(mixed, 2, out);
    EXPECT_EQ("xy\xC3\xA9z\xEF\xBF\xBD\xF0\x9F\x98\x80wxy", out);
}

}  // namespace
}  // namespace tvo

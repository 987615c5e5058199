// Base64, file kinds, the string layers and the byte <-> wide stream buffers.
#include "read/filelayers.h"

#include <gtest/gtest.h>

#include <boost/iostreams/filter/gzip.hpp>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "logging/log.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/gzip.h"

namespace tvo {
namespace {

// The character at position k has the value k, which lets a substring be told from its neighbours.
std::wstring AllBytes() {
    std::wstring text;
    for (int b = 0; b < 256; ++b) text.push_back(static_cast<wchar_t>(b));
    return text;
}

// The code of the Exc that f raised, or 0 when it returned.
int CodeOf(const std::function<void()>& f) {
    return test::ExcCodeOf(f, 0);
}

// A failed encode is recorded but does not stop the test, and the caller still gets whatever is in
// the output.
std::wstring Encoded(const std::wstring& text) {
    std::wstring out;
    EXPECT_TRUE(Base64Encode(text, out)) << text;
    return out;
}

// The three short texts cover the padding cases: three bytes fill a group of four characters, two
// leave one "=", and one leaves two.
TEST(Base64, KnownTextsAndRoundTrips) {
    EXPECT_EQ(Encoded(L""), L"");
    EXPECT_EQ(Encoded(L"Man"), L"TWFu");
    EXPECT_EQ(Encoded(L"Ma"), L"TWE=");
    EXPECT_EQ(Encoded(L"M"), L"TQ==");
    for (std::size_t len = 0; len < 7; ++len) {
        // substr clips at the end of the 256 characters: len 1 asks for 37 from position 220 and
        // gets 36, len 6 asks for 222 from position 70 and gets 186. Only len 0 gives an empty
        // text.
        const std::wstring text = AllBytes().substr(250 - len * 30, len * 37 % 256);
        std::wstring back;
        ASSERT_TRUE(Base64Decode(Encoded(text), back));
        EXPECT_EQ(back, text) << len;
    }
    std::wstring back;
    // 256 bytes are 85 groups of three and one byte over, so this round trip also passes through
    // padding.
    ASSERT_TRUE(Base64Decode(Encoded(AllBytes()), back));
    EXPECT_EQ(back, AllBytes());
}

// Base64 carries bytes: a character outside 0 to 255 is refused, not cut to its low eight bits.
TEST(Base64, EncodeRefusesCharactersBeyondAByte) {
    // Cut to eight bits, 0x14D would become 0x4D, the letter M, and encode without notice. The -1
    // covers a negative wide character.
    for (wchar_t c : {static_cast<wchar_t>(0x14D), static_cast<wchar_t>(0x20AC), static_cast<wchar_t>(-1)}) {
        // The old content shows that a refused encode empties its output instead of leaving it
        // alone.
        std::wstring out = L"stale";
        EXPECT_FALSE(Base64Encode(std::wstring(L"ab") + c, out)) << static_cast<int>(c);
        EXPECT_EQ(out, L"");
    }
}

// Padding is optional on decoding, but a last group of one character is refused: it holds six
// bits, too few for a byte. With "Q=" the same six bits are accepted: Q is 16, shifted left by two
// it is 64, the character "@". Blanks and other characters outside the alphabet are refused
// wherever they stand.
TEST(Base64, DecodeAcceptsAndRefuses) {
    struct Case {
        const wchar_t* text;
        bool ok;
        const wchar_t* decoded;
    } cases[] = {
        {L"TWFu", true, L"Man"}, {L"TWE", true, L"Ma"},  {L"TQ", true, L"M"},   {L"TQ=", true, L"M"},
        {L"=", true, L""},       {L"==", true, L""},     {L"Q=", true, L"@"},   {L"Q", false, L""},
        {L"TWFuQ", false, L""},  {L"TW Fu", false, L""}, {L"TW*u", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring out;
        EXPECT_EQ(Base64Decode(c.text, out), c.ok) << c.text;
        // The output is compared only after a success; what a refused decode leaves in it is not
        // part of this check.
        if (c.ok) {
            EXPECT_EQ(out, c.decoded) << c.text;
        }
    }
    std::wstring out;
    // 0xC6 cut to seven bits is 0x46, the letter F, which would turn this text into the valid
    // "TWFu". The decoder has to look at the whole character.
    EXPECT_FALSE(Base64Decode(std::wstring(L"TW") + static_cast<wchar_t>(0xC6) + L"u", out));
}

// One ".gz" is taken off, and the extension is what follows from the last dot of the remaining
// file name. So "x.lp.gz.gz" keeps ".gz" as its extension, and "x.gz" has none but is still
// compressed. A dot in a folder name does not count, nor do the dots of "..", and the case of the
// letters is kept.
TEST(FileKinds, ExtensionAfterGz) {
    struct Case {
        const wchar_t* name;
        const wchar_t* ext;
        bool compressed;
    } cases[] = {
        {L"a/b.mps", L".mps", false},  {L"a/b.mps.gz", L".mps", true}, {L"x.MPS", L".MPS", false},
        {L"x.lp.gz.gz", L".gz", true}, {L"noext", L"", false},         {L"dir.d/file", L"", false},
        {L"dir/..", L"", false},       {L"x.gz", L"", true},           {L"a.b/c.net.gz", L".net", true},
    };
    for (const Case& c : cases) {
        const FileKind kind = GetFileKind(c.name);
        EXPECT_EQ(kind.extension, c.ext) << c.name;
        EXPECT_EQ(kind.compressed, c.compressed) << c.name;
    }
}

class StringLayers : public ::testing::TestWithParam<std::pair<TvoCompressionType, TvoEncodingType>> {};

TEST_P(StringLayers, RoundTrip) {
    const TvoCompressionType c = GetParam().first;
    const TvoEncodingType e = GetParam().second;
    const std::wstring original = L"NAME test\nROWS\n N obj\n caf\u00e9 \u00ff\nENDATA\n";
    std::wstring layered = original;
    Log log;
    log.SetLogLevel(0);
    AddStringLayers(log, layered, c, e, L"x");
    if (LayerCompressed(c)) {
        ASSERT_GT(layered.size(), 3u);
        EXPECT_EQ(layered[3], L'\0');  // the gzip flag byte
        EXPECT_EQ(layered[0], static_cast<wchar_t>(0x1F));
        // Packed bytes are held as sign-extended characters: 0x8B is 139, and 139 - 256 is -117,
        // or -0x75. Code that turns them back into bytes must mask with 0xFF.
        EXPECT_EQ(layered[1], static_cast<wchar_t>(-0x75));  // 0x8B as a signed byte
    } else if (LayerEncoded(e)) {
        // Holds for the whole text: no line breaks or other separators are put between the base64
        // characters.
        EXPECT_EQ(
            layered.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::wstring::npos);
    }
    std::wstring back;
    if (LayerCompressed(c)) {
        // The NUL-terminated reader sees only up to the first zero: hand it the bytes otherwise.
        EXPECT_EQ(CodeOf([&] { RemoveStringLayers(log, layered.c_str(), c, e, 10, L"x", back); }),
                  TvoRetGzip);
        // The packed text cannot be undone through a terminated pointer, so the round trip below
        // is for the uncompressed cases.
        return;
    }
    RemoveStringLayers(log, layered.c_str(), c, e, 10, L"x", back);
    EXPECT_EQ(back, original);
}

// The list also holds an encoding of 0 and TvoCompressionTypeEnd. The test asks LayerCompressed
// and LayerEncoded what to expect, so these values follow the same rules as the code under test.
INSTANTIATE_TEST_SUITE_P(Combinations, StringLayers,
                         ::testing::Values(std::make_pair(TvoCompressionTypeNone, TvoEncodingTypeNone),
                                           std::make_pair(TvoCompressionTypeNone, TvoEncodingTypeBase64),
                                           std::make_pair(TvoCompressionTypeNone,
                                                          static_cast<TvoEncodingType>(0)),
                                           std::make_pair(TvoCompressionTypeEnd, TvoEncodingTypeNone),
                                           std::make_pair(TvoCompressionTypeGzip, TvoEncodingTypeNone),
                                           std::make_pair(TvoCompressionTypeGzip, TvoEncodingTypeBase64)));

// Characters above U+00FF cannot pass base64 either way: 34, with a line naming the text.
TEST(StringLayers, Base64RefusesCharactersAboveU00FF) {
    std::wstring logged;
    Log log;
    log.SetCallbackW([](TvoStream, const wchar_t* text, void* h) { *static_cast<std::wstring*>(h) += text; },
                     &logged);
    // Without prefixes the collected log can be compared with the exact line.
    log.SetPrefix(false);
    std::wstring text = L"Minimize\n obj: x\u20ac\nEnd\n";
    const std::wstring original = text;
    const TvoCompressionType none = TvoCompressionTypeNone;
    EXPECT_EQ(CodeOf([&] { AddStringLayers(log, text, none, TvoEncodingTypeBase64, L"The text"); }),
              TvoRetUtf8Conversion);
    // The refusal must come before the text is changed, so a caller still has its original after
    // the error.
    EXPECT_EQ(text, original);
    EXPECT_EQ(logged, L"The text holds a character above U+00FF, which base64 text cannot carry\n");
    std::wstring out;
    // The callback appends, so the first message has to go before the second is compared.
    logged.clear();
    EXPECT_EQ(CodeOf([&] {
                  RemoveStringLayers(log, L"x\u20ac", none, TvoEncodingTypeBase64, 10, L"The text", out);
              }),
              TvoRetUtf8Conversion);
    EXPECT_EQ(logged, L"The text holds a character above U+00FF, which base64 text cannot carry\n");
    // Without base64 the same text passes as it is.
    AddStringLayers(log, text, TvoCompressionTypeNone, TvoEncodingTypeNone, L"The text");
    EXPECT_EQ(text, original);
}

TEST(StringLayers, GzipWithBase64RoundTripsAndBadInputsGiveReadCodes) {
    std::wstring layered = L"Minimize\n obj: x\nEnd\n";
    {
        Log quiet;
        quiet.SetLogLevel(0);
        AddStringLayers(quiet, layered, TvoCompressionTypeGzip, TvoEncodingTypeBase64, L"x");
    }
    // The reader stops at the first zero character, so undo the layers by hand here.
    std::string packed;
    // The mask undoes the sign extension: -0x75 & 0xFF is 0x8B again.
    for (wchar_t ch : layered) packed.push_back(static_cast<char>(ch & 0xFF));
    std::string unpacked;
    // Base64 is the inner layer and gzip the outer one, so unpacking comes first and decoding
    // second. The other order would hand gzip bytes to the base64 decoder.
    GzipDecompressString(packed, unpacked);
    std::wstring back;
    ASSERT_TRUE(Base64Decode(std::wstring(unpacked.begin(), unpacked.end()), back));
    EXPECT_EQ(back, L"Minimize\n obj: x\nEnd\n");

    Log log;
    log.SetLogLevel(0);
    std::wstring out;
    const TvoCompressionType gz = TvoCompressionTypeGzip, none = TvoCompressionTypeNone;
    // The 10 passed in is not what comes out here: text that is not gzip has its own code. The bad
    // base64 text below, with a blank inside, gives back the number passed in, 11.
    EXPECT_EQ(CodeOf([&] { RemoveStringLayers(log, L"not gzip", gz, TvoEncodingTypeNone, 10, L"x", out); }),
              TvoRetGzip);
    EXPECT_EQ(CodeOf([&] { RemoveStringLayers(log, L"a b", none, TvoEncodingTypeBase64, 11, L"x", out); }),
              11);
}

TEST(ByteBuffers, GzipRoundTripAndDamagedInput) {
    std::wstring text;
    // The 30,000 lines make 318,890 characters, several times the 50,000-byte block, so the
    // buffers must refill and flush many times.
    for (int k = 0; k < 30000; ++k) text += L"line " + std::to_wstring(k) + L"\n";
    std::ostringstream packedOut;
    {
        gzip_sink sink(&packedOut);
        WideToBytesBuf buf(sink);
        std::wostream out(&buf);
        out << text;
        // Finish comes before Close: the buffer has to hand its last characters to the sink while
        // the sink can still take them. The packed bytes are read only after both.
        ASSERT_TRUE(buf.Finish());
        sink.Close();
    }
    const std::string packed = packedOut.str();
    // The length 10 is needed because the literal holds zeros, which would otherwise end the
    // string. The time field is zero, so the header does not depend on when the test runs.
    ASSERT_EQ(std::string(packed, 0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10));
    {
        std::istringstream packedIn(packed);
        gzip_source source(&packedIn);
        WideFromBytesBuf buf(source);
        std::wistream in(&buf);
        const std::wstring back((std::istreambuf_iterator<wchar_t>(in)), std::istreambuf_iterator<wchar_t>());
        EXPECT_EQ(back, text);
        // Asked only after the text is read to its end, since the bytes are unpacked while
        // reading.
        EXPECT_FALSE(buf.InputError());
    }
    std::string damaged = packed;
    // Two bytes in the middle are changed, well past the header, so the damage shows up only while
    // the data is unpacked or its checksum is compared.
    damaged[packed.size() / 2] ^= 0x55;
    damaged[packed.size() / 2 + 1] ^= 0x55;
    std::istringstream packedIn(damaged);
    gzip_source source(&packedIn);
    WideFromBytesBuf buf(source);
    std::wistream in(&buf);
    const std::wstring back((std::istreambuf_iterator<wchar_t>(in)), std::istreambuf_iterator<wchar_t>());
    EXPECT_NE(back, text);
    ASSERT_TRUE(buf.InputError());
    Log log;
    log.SetLogLevel(0);
    // The input error has priority over the fallback code 10 and comes out as TvoRetGzip.
    EXPECT_EQ(CodeOf([&] { CheckByteLayer(log, L"f", L"read", buf.InputError(), false, 10); }), TvoRetGzip);
}

TEST(ByteBuffers, BytesTheLocaleRefusesAreReported) {
    const char bytes[] = "ab\xff\xfe";
    // The length 4 leaves out the terminator of the array.
    MemoryInput input(bytes, 4);
    WideFromBytesBuf buf(input);
    std::wistream in(&buf);
    const std::wstring back((std::istreambuf_iterator<wchar_t>(in)), std::istreambuf_iterator<wchar_t>());
    // Characters before the refused byte are still delivered; the stream then just ends, so only
    // ConversionError tells this from a normal end of input.
    EXPECT_EQ(back, L"ab");
    EXPECT_TRUE(buf.ConversionError());
}

// The C.UTF-8 locale, or nothing on a system that does not install it.
std::optional<std::locale> Utf8Locale() {
    try {
        // The constructor throws std::runtime_error for a name the system does not know.
        return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// Makes a locale the global one while it lives, so that a failing check cannot leave it behind.
class GlobalLocale {
public:
    // std::locale::global returns the locale it replaces, so one call both installs the new one
    // and saves the old one.
    explicit GlobalLocale(const std::locale& locale) : previous_(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(previous_); }
    // A copy would restore the old locale a second time, possibly in the middle of another test.
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    std::locale previous_;
};

// A byte input that notes how many bytes each read gave.
class CountingInput : public ByteInput {
public:
    explicit CountingInput(const std::string& bytes) : input_(bytes.data(), bytes.size()) {}
    std::streamsize Read(char* s, std::streamsize n) override {
        const std::streamsize got = input_.Read(s, n);
        // A read that gives nothing is noted too, so the list also shows how the end of the input
        // was found.
        pieces_.push_back(got);
        return got;
    }
    std::vector<std::streamsize> pieces_;

private:
    MemoryInput input_;
};

// Buffers sized to an input of known size give the text, the failure and the pieces of the
// default block, in a UTF-8 locale where the last character may be cut off.
TEST(ByteBuffers, KnownSizeReadsAsTheDefaultBlock) {
    const std::optional<std::locale> utf8 = Utf8Locale();
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale installed";
    // Must come before the buffers are made: a stream buffer takes the global locale at its
    // construction.
    const GlobalLocale scoped(*utf8);
    // The long texts lie around the 50,000-byte block: 49,998 letters and a two-byte character
    // fill it exactly, and the others are one below, equal and one above. The short ones include a
    // character cut after its first byte and bytes that are never valid UTF-8.
    const std::string texts[] = {"",
                                 "a",
                                 "NAME x\nROWS\n",
                                 "ab\xc3\xa9",
                                 "ab\xc3",
                                 "ab\xff\xfe",
                                 std::string(49998, 'a') + "\xc3\xa9",
                                 std::string(49999, 'a'),
                                 std::string(50000, 'a'),
                                 std::string(50001, 'a')};
    for (const std::string& bytes : texts) {
        auto widened = [&bytes](bool sized, bool& conversionError, std::vector<std::streamsize>& pieces) {
            // Each call has its own input, so the noted pieces belong to one buffer only.
            CountingInput input(bytes);
            const std::unique_ptr<WideFromBytesBuf> buf =
                sized ? std::make_unique<WideFromBytesBuf>(input, bytes.size())
                      : std::make_unique<WideFromBytesBuf>(input);
            std::wistream in(buf.get());
            std::wstring back{std::istreambuf_iterator<wchar_t>(in), std::istreambuf_iterator<wchar_t>()};
            // Both results are taken after the text is drained, because reading and conversion
            // happen on demand.
            conversionError = buf->ConversionError();
            pieces = input.pieces_;
            return back;
        };
        bool blockError = false, sizedError = false;
        std::vector<std::streamsize> blockPieces, sizedPieces;
        const std::wstring block = widened(false, blockError, blockPieces);
        const std::wstring sized = widened(true, sizedError, sizedPieces);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not 50,000 characters.
        EXPECT_TRUE(sized == block) << bytes.size();
        EXPECT_EQ(sizedError, blockError) << bytes.size();
        EXPECT_EQ(sizedPieces, blockPieces) << bytes.size();
    }
}

// ASCII runs are widened without the facet: in a UTF-8 locale, multibyte characters between them,
// one of them split by the 50,000-byte block edge, still come out whole and in place.
TEST(ByteBuffers, AsciiRunsAndMultibyteCharactersInterleave) {
    const std::optional<std::locale> utf8 = Utf8Locale();
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale installed";
    const GlobalLocale scoped(*utf8);
    auto widened = [](const std::string& bytes, bool& conversionError) {
        MemoryInput input(bytes.data(), bytes.size());
        WideFromBytesBuf buf(input);
        std::wistream in(&buf);
        std::wstring back{std::istreambuf_iterator<wchar_t>(in), std::istreambuf_iterator<wchar_t>()};
        conversionError = buf.ConversionError();
        return back;
    };
    // The 49,999 letters put the first byte of the next character at the last place of the block
    // and its second byte at the start of the following one.
    std::string bytes(49999, 'a');
    std::wstring expected(49999, L'a');
    bytes += "\xc3\xa9 x\xe2\x82\xac";  // e acute across the block edge, a blank, x, the euro sign
    expected += L"\u00e9 x\u20ac";
    // This run starts at byte 50,006 and ends at 110,006, so the next block edge, at 100,000,
    // falls among plain letters.
    bytes += std::string(60000, 'b') + "\xc3\xa9";
    expected += std::wstring(60000, L'b') + L"\u00e9";
    // Starts as true, so the check below passes only if the call really stored false.
    bool conversionError = true;
    const std::wstring back = widened(bytes, conversionError);
    EXPECT_FALSE(conversionError);
    EXPECT_TRUE(back == expected) << back.size() << " of " << expected.size();
    // A multibyte character at every place of the runs of sixteen ASCII bytes widened at once.
    for (std::size_t at = 0; at < 40; ++at) {
        conversionError = true;
        EXPECT_TRUE(widened(std::string(at, 'a') + "\xc3\xa9" + std::string(20, 'c'), conversionError) ==
                    std::wstring(at, L'a') + L"\u00e9" + std::wstring(20, L'c'))
            << at;
        EXPECT_FALSE(conversionError) << at;
    }
}

}  // namespace
}  // namespace tvo

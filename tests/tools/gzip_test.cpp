#include "tools/gzip.h"

#include <gtest/gtest.h>

#include <boost/iostreams/filter/gzip.hpp>
#include <string>
#include <vector>

namespace tvo {
namespace {

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// Runs a decompression and returns the gzip error code, 0 without error.
int DecompressError(const std::string& in, std::string& out, std::size_t maxSize = GzipUnlimited) {
    try {
        GzipDecompressString(in, out, maxSize);
    } catch (const boost::iostreams::gzip_error& e) {
        return e.error();
    }
    return 0;
}

TEST(Gzip, KnownMembers) {
    std::string out;
    GzipCompressString("abc", out);
    EXPECT_EQ(out, Bytes({0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x4B, 0x4C,
                          0x4A, 0x06, 0x00, 0xC2, 0x41, 0x24, 0x35, 0x03, 0x00, 0x00, 0x00}));
    std::string empty;
    GzipCompressString("", empty);
    EXPECT_EQ(empty, Bytes({0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
                            0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    std::string back = "keep";
    GzipDecompressString(empty, back);
    EXPECT_EQ(back, "keep");
}

TEST(Gzip, RoundTripsAppendAndKeepZeroBytes) {
    std::string text("a\0b\0\0c", 6);
    for (int k = 0; k < 3000; ++k) text += static_cast<char>((k * 7919) % 251);  // several chunks
    std::string packed = "prefix";
    GzipCompressString(text, packed);
    EXPECT_EQ(packed.compare(0, 6, "prefix"), 0);
    std::string plain = "head";
    GzipDecompressString(packed.substr(6), plain);
    EXPECT_EQ(plain, "head" + text);

    std::string big(100000, 'x');
    std::string bigPacked;
    GzipCompressString(big, bigPacked);
    std::string bigBack;
    GzipDecompressString(bigPacked, bigBack);
    EXPECT_EQ(bigBack, big);
}

TEST(Gzip, CompressCharsStopsAtZero) {
    std::string a, b;
    GzipCompressChars("abc\0def", a);
    GzipCompressString("abc", b);
    EXPECT_EQ(a, b);
}

TEST(Gzip, DamagedInputRaisesGzipErrorAndAppendsNothing) {
    std::string member;
    GzipCompressString("abc", member);
    std::string badCrc = member;
    badCrc[15] = static_cast<char>(badCrc[15] ^ 1);
    // Not gzip data: nothing is appended.
    const std::vector<std::string> notGzip = {"", "hello world", Bytes({0x1F, 0x8C, 0x08, 0x00})};
    for (const std::string& in : notGzip) {
        std::string out = "x";
        EXPECT_NE(DecompressError(in, out), 0) << in.size();
        EXPECT_EQ(out, "x");
    }
    // Cut anywhere: always an error, never a silent short result.
    for (std::size_t k = 1; k < member.size(); ++k) {
        std::string out;
        EXPECT_NE(DecompressError(member.substr(0, k), out), 0) << k;
    }
    std::string out;
    EXPECT_EQ(DecompressError(badCrc, out), boost::iostreams::gzip::bad_crc);
}

TEST(Gzip, DecompressionCanBeBounded) {
    std::string packed;
    GzipCompressString(std::string(10000, 'z'), packed);
    std::string out;
    EXPECT_EQ(DecompressError(packed, out, 10000), 0);
    EXPECT_EQ(out.size(), 10000u);
    out.clear();
    EXPECT_EQ(DecompressError(packed, out, 9999), boost::iostreams::gzip::bad_length);
    EXPECT_LE(out.size(), 9999u);
}

}  // namespace
}  // namespace tvo

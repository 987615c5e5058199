// Gzip compression of byte strings in memory: one RFC 1952 member with FLG 0, MTIME 0, XFL 0 and
// OS 255, deflated by zlib at the default level with a 15-bit window.
//
// The operations append to `out` and carry no handlers: damaged or non-gzip input raises
// boost::iostreams::gzip_error, which callers map to their own read-error code.
#ifndef TVO_TOOLS_GZIP_H
#define TVO_TOOLS_GZIP_H

#include <cstddef>
#include <limits>
#include <string>

namespace tvo {

constexpr std::size_t GzipUnlimited = std::numeric_limits<std::size_t>::max();

// Compresses every byte of `in`, zero bytes included.
void GzipCompressString(const std::string& in, std::string& out);

// Compresses the bytes before the first zero byte.
void GzipCompressChars(const char* in, std::string& out);

// Appends the decompressed bytes of `in` chunk by chunk; chunks appended before an error stay.
// More than maxSize decompressed bytes raise gzip_error (gzip::bad_length) before the chunk that
// would pass the bound is appended, so replies read from a network can be bounded.
void GzipDecompressString(const std::string& in, std::string& out, std::size_t maxSize = GzipUnlimited);

}  // namespace tvo

#endif  // TVO_TOOLS_GZIP_H

#include "tools/gzip.h"

#include <algorithm>
#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/close.hpp>
#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/read.hpp>
#include <boost/iostreams/write.hpp>
#include <cstring>
#include <ios>

namespace tvo {

namespace io = boost::iostreams;

namespace {

constexpr std::streamsize kChunk = 4096;

// The bytes of a caller's buffer, first to last.
class ByteRangeSource {
public:
    typedef char char_type;
    typedef io::source_tag category;

    ByteRangeSource(const char* first, const char* last)
        : next_(first), left_(static_cast<std::size_t>(last - first)) {}

    std::streamsize read(char* s, std::streamsize n) {
        if (left_ == 0) return -1;
        if (n <= 0) return 0;
        const std::size_t k = std::min(static_cast<std::size_t>(n), left_);
        std::memcpy(s, next_, k);
        next_ += k;
        left_ -= k;
        return static_cast<std::streamsize>(k);
    }

private:
    const char* next_;
    std::size_t left_;
};

// The filter is driven directly, without a stream buffer in between: a stream buffer's sync
// swallows exceptions, which could drop bytes silently when memory runs out.
void Compress(const char* data, std::size_t size, std::string& out) {
    io::gzip_params params(io::zlib::default_compression);
    params.mtime = 0;
    io::gzip_compressor compressor(params, static_cast<std::streamsize>(kChunk));
    io::back_insert_device<std::string> sink(out);
    // The back-insert sink takes every byte, so one call writes the header and consumes the input.
    io::write(compressor, sink, data, static_cast<std::streamsize>(size));
    io::close(compressor, sink, std::ios_base::out);
}

}  // namespace

void GzipCompressString(const std::string& in, std::string& out) {
    Compress(in.data(), in.size(), out);
}

void GzipCompressChars(const char* in, std::string& out) {
    Compress(in, std::strlen(in), out);
}

void GzipDecompressString(const std::string& in, std::string& out, std::size_t maxSize) {
    io::gzip_decompressor decompressor(io::zlib::default_window_bits, static_cast<std::streamsize>(kChunk));
    ByteRangeSource source(in.data(), in.data() + in.size());
    char chunk[kChunk];
    std::size_t total = 0;
    for (;;) {
        const std::streamsize n = io::read(decompressor, source, chunk, kChunk);
        if (n < 0) break;
        if (static_cast<std::size_t>(n) > maxSize - total) throw io::gzip_error(io::gzip::bad_length);
        out.append(chunk, static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    io::close(decompressor, source, std::ios_base::in);
}

}  // namespace tvo

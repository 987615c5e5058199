/*
 * Moves wide text to and from files and strings through optional gzip, character conversion and
 * base64 layers. Reading pulls bytes from a descriptor, or from a mapped file through the gzip
 * source, into a wide stream buffer that a caller's function parses; packed writing runs the same
 * chain backwards. The buffers keep byte and conversion failures instead of letting them escape
 * into the stream, so the caller's function must finish first and the kept failure is raised
 * afterwards. Strings take the same layers in memory, base64 innermost and gzip outermost.
 */
#include "read/filelayers.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <boost/filesystem/fstream.hpp>
#include <boost/iostreams/close.hpp>
#include <boost/iostreams/device/mapped_file.hpp>
#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/read.hpp>
#include <boost/iostreams/write.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "logging/log.h"
#include "tools/excinfo.h"
#include "tools/filestream.h"
#include "tools/gzip.h"
#include "tools/utf.h"

namespace tvo {

namespace io = boost::iostreams;

// ---- File names ----

std::wstring LastPathComponent(const std::wstring& name) {
    // A name that ends in "/" has an empty last component, since substr then starts at the end of
    // the string. Without any slash the whole name is the component.
    const std::size_t slash = name.find_last_of(L'/');
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

std::wstring FileExtension(const std::wstring& name) {
    // The search is limited to the last component so that a dot in a folder name does not count:
    // "run.d/model" has no extension. A leading dot does count, so ".profile" is all extension.
    const std::wstring component = LastPathComponent(name);
    if (component == L"." || component == L"..") return std::wstring();
    const std::size_t dot = component.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : component.substr(dot);
}

FileKind GetFileKind(const std::wstring& name) {
    FileKind kind{FileExtension(name), false};
    if (kind.extension == L".gz") {
        kind.compressed = true;
        // "dir/model.lp.gz" loses its last three characters and gives ".lp" with compressed set,
        // while "model.gz" gives an empty extension. The comparison is exact, so ".GZ" stays an
        // ordinary extension.
        kind.extension = FileExtension(name.substr(0, name.size() - 3));
    }
    return kind;
}

// GetFileKind has cut off the ".gz", so it is put back for the message: a name such as
// "model.foo.gz" is logged with ".foo.gz".
void RefuseFileExtension(Log& log, const wchar_t* family, const FileKind& kind) {
    log.Logs(TvoStrError, LogSrcGeneral, false)
        << L"Unsupported " << family << L" file extension : " << kind.extension
        << (kind.compressed ? L".gz" : L"") << std::endl;
    TVO_THROW(TvoRetExtFile);
}

std::string FileSystemName(const wchar_t* name) {
    std::string bytes;
    TVO_TRY {
        TvoToUtf8(std::wstring(name), bytes);
    }
    TVO_CATCH
    return bytes;
}

bool FileIsMissing(const wchar_t* name) {
    // Stays false unless the query says not_found, so a file hidden by a permission error counts
    // as present. The query follows symbolic links: a link whose target is gone counts as missing.
    bool missing = false;
    TVO_TRY {
        std::error_code ec;
        // Any other failure of the query is left to the opening of the file to report.
        missing = std::filesystem::status(std::filesystem::path(FileSystemName(name)), ec).type() ==
                  std::filesystem::file_type::not_found;
    }
    TVO_CATCH
    return missing;
}

// ---- Timing ----

void Stopwatch::Log(tvo::Log& log, const wchar_t* label) const {
    TVO_TRY{
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        // Formatted apart: the log's stream must not keep the fixed notation.
        std::wostringstream text;
        text << label << std::fixed << std::setprecision(3) << elapsed.count();
        log.Logs(TvoStrInfo, LogSrcGeneral, false) << text.str() << std::endl;
    }  // namespace tvo
    TVO_CATCH
}

// ---- Byte sources and sinks ----
// No handlers in the devices: their failures travel raw to the stream buffers, which keep them.

std::streamsize MemoryInput::Read(char* s, std::streamsize n) {
    // n must not be negative: the cast would turn it into a huge count and the whole rest of the
    // range would be copied.
    const std::size_t k = std::min(static_cast<std::size_t>(n), left_);
    // An empty range may have no memory behind it at all (an empty file is not mapped).
    if (k == 0) return 0;
    std::memcpy(s, next_, k);
    next_ += k;
    left_ -= k;
    return static_cast<std::streamsize>(k);
}

namespace {
constexpr std::streamsize kGzipBuffer = 4096;

io::gzip_params FileGzipParams() {
    io::gzip_params params(io::zlib::default_compression);
    // A fixed time in the gzip header keeps the packed bytes from depending on when they were
    // written.
    params.mtime = 0;
    return params;
}
}  // namespace

gzip_source::gzip_source(std::istream* in)
    : in_(in), decompressor_(io::zlib::default_window_bits, kGzipBuffer), done_(false) {}

// Returns 0 at the end of the data, which WideFromBytesBuf takes as the final end. A request for
// no bytes also gives 0, so callers must ask for at least one.
std::streamsize gzip_source::read(char* s, std::streamsize n) {
    if (done_ || n <= 0) return 0;
    const std::streamsize got = io::read(decompressor_, *in_, s, n);
    if (got > 0) return got;
    // Set before the steps that may throw, so that a later call returns 0 instead of entering the
    // finished decompressor again.
    done_ = true;
    // To the decompressor a broken input looks like the end of the data. The stream state tells
    // the two apart and must be asked before the decompressor is closed.
    if (in_->bad()) throw std::ios_base::failure("gzip input stream failed");
    io::close(decompressor_, *in_, std::ios_base::in);
    return 0;
}

gzip_sink::gzip_sink(std::ostream* out) : out_(out), compressor_(FileGzipParams(), kGzipBuffer) {}

std::streamsize gzip_sink::write(const char* s, std::streamsize n) {
    io::write(compressor_, *out_, s, n);
    // By default an output stream only records a failed write in its state. Turning that into an
    // exception lets WideToBytesBuf::Drain keep it as the output error.
    if (!*out_) throw std::ios_base::failure("gzip output stream failed");
    return n;
}

// Must follow the last write, since closing the compressor emits what it still holds and the
// member's trailer. The flush comes before the check so that a failure to write the buffered bytes
// is noticed here.
void gzip_sink::Close() {
    io::close(compressor_, *out_, std::ios_base::out);
    out_->flush();
    if (!*out_) throw std::ios_base::failure("gzip output stream failed");
}

// ---- Byte <-> wide conversion ----

namespace {
typedef std::codecvt<wchar_t, char, std::mbstate_t> WideCvt;
const WideCvt& GlobalCvt() {
    // The temporary locale is gone on return, so the reference stays valid only while another
    // locale, normally the global one, holds the facet. The buffers keep this reference for their
    // whole life.
    return std::use_facet<WideCvt>(std::locale());
}

// Whether the facet keeps no shift state and converts each of the 128 ASCII bytes to the wide
// character of the same value.
bool ReadsAsciiAsIs(const WideCvt& cvt) {
    // A negative value means a state-dependent encoding, in which an ASCII byte may mean something
    // else after a shift. Zero, a variable width as in UTF-8, passes.
    if (cvt.encoding() < 0) return false;
    char bytes[128];
    wchar_t wide[128];
    for (int c = 0; c < 128; ++c) bytes[c] = static_cast<char>(c);
    std::mbstate_t state = std::mbstate_t();
    const char* fromNext = nullptr;
    wchar_t* toNext = nullptr;
    if (cvt.in(state, bytes, bytes + 128, fromNext, wide, wide + 128, toNext) != WideCvt::ok) return false;
    // The result alone does not show that everything was converted, so both ends are checked
    // before wide is compared.
    if (fromNext != bytes + 128 || toNext != wide + 128) return false;
    for (int c = 0; c < 128; ++c)
        if (wide[c] != static_cast<wchar_t>(c)) return false;
    return true;
}
}  // namespace

// Members are initialised in the order of their declaration: block_ must come before the two
// arrays it sizes, and cvt_ before asciiAsIs_, which tests it. For a known size of 10 the block is
// 11: the first read gets 10 bytes and the next still asks for at least one.
WideFromBytesBuf::WideFromBytesBuf(ByteInput& in, std::uintmax_t knownSize)
    : in_(in),
      // One byte more than the input holds, so that the read after the last byte asks for at
      // least one and learns that the input has ended, as with a full block.
      block_(knownSize < static_cast<std::uintmax_t>(kBlock) ? static_cast<std::streamsize>(knownSize) + 1
                                                             : kBlock),
      cvt_(GlobalCvt()),
      state_(),
      bytes_(new char[static_cast<std::size_t>(block_)]),
      wide_(new wchar_t[static_cast<std::size_t>(block_)]),
      carry_(0),
      end_(false),
      failed_(false),
      conversionError_(false),
      asciiAsIs_(ReadsAsciiAsIs(cvt_)) {
    // The get area starts empty, so the first character asked for leads to underflow.
    setg(wide_.get(), wide_.get(), wide_.get());
}

// Each pass puts new bytes behind those carried over, converts them and keeps the unconverted tail
// for the next pass. If a block of UTF-8 ends after the first byte of "é" (C3 A9) and the facet
// stops before it, C3 moves to the front, carry_ is 1 and the next read asks for 49,999 bytes.
WideFromBytesBuf::int_type WideFromBytesBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // Repeats when a block gave bytes but no whole character yet. Once failed_ is set, each later
    // call ends here with eof.
    while (!failed_) {
        std::streamsize have = carry_;
        if (!end_) {
            try {
                const std::streamsize got = in_.Read(bytes_.get() + carry_, block_ - carry_);
                // The end of the input does not end the text yet: carried bytes still go through
                // the conversion below, which decides whether they form a character.
                if (got == 0) end_ = true;
                have += got;
            } catch (::abi::__forced_unwind&) {
                // Thread cancellation unwinds with this exception, and the runtime aborts the
                // process when a handler swallows it. It therefore has to pass before the
                // catch-all.
                throw;
            } catch (...) {
                inputError_ = std::current_exception();
                failed_ = true;
                break;
            }
        }
        if (have == 0) break;
        // A leading run of ASCII bytes (usually the whole block) is widened as is; the facet takes
        // the rest from the first other byte.
        std::streamsize ascii = 0;
        if (asciiAsIs_) {
            const char* b = bytes_.get();
            wchar_t* w = wide_.get();
            // Sixteen bytes at a time while none has its high bit set, then byte by byte.
            constexpr std::streamsize kRun = 16;
            while (ascii + kRun <= have) {
#if defined(__SSE2__)
                // Each of the four stores below writes four 32-bit characters, sixteen in all,
                // which only matches the array when wchar_t has that size.
                static_assert(sizeof(wchar_t) == 4, "wide characters of 32 bits");
                // The unaligned load is needed because carried bytes and earlier runs leave no
                // guarantee about the address.
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + ascii));
                // The mask has one bit for the high bit of each byte. A block with any such byte
                // is left whole to the byte loop, which takes the ASCII bytes before it.
                if (_mm_movemask_epi8(bytes) != 0) break;
                // Zero-extended twice: bytes to 16 bits, then to 32.
                const __m128i zero = _mm_setzero_si128();
                const __m128i low = _mm_unpacklo_epi8(bytes, zero);
                const __m128i high = _mm_unpackhi_epi8(bytes, zero);
                __m128i* out = reinterpret_cast<__m128i*>(w + ascii);
                _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
                _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
                _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
#else
                // The same test in two 64-bit halves: the constant picks the high bit of each
                // byte, so byte order does not matter. memcpy avoids a misaligned access.
                std::uint64_t half[2];
                std::memcpy(half, b + ascii, sizeof half);
                if (((half[0] | half[1]) & 0x8080808080808080ull) != 0) break;
                for (std::streamsize k = 0; k < kRun; ++k)
                    w[ascii + k] = static_cast<wchar_t>(static_cast<unsigned char>(b[ascii + k]));
#endif
                ascii += kRun;
            }
            while (ascii < have && static_cast<unsigned char>(b[ascii]) < 0x80) {
                w[ascii] = static_cast<wchar_t>(b[ascii]);
                ++ascii;
            }
        }
        // These starting values stand when the whole block was ASCII: the facet is not called,
        // nothing is carried and toNext marks the end of the widened run.
        const char* fromNext = bytes_.get() + ascii;
        wchar_t* toNext = wide_.get() + ascii;
        WideCvt::result r = WideCvt::ok;
        if (ascii < have)
            r = cvt_.in(state_, bytes_.get() + ascii, bytes_.get() + have, fromNext, wide_.get() + ascii,
                        wide_.get() + block_, toNext);
        carry_ = bytes_.get() + have - fromNext;
        // Source and target can overlap when the tail is longer than the part converted, hence
        // memmove.
        std::memmove(bytes_.get(), fromNext, static_cast<std::size_t>(carry_));
        // A tail left at the end of the input is an error only when this pass gave no character.
        // Otherwise the characters are handed out first and the next call meets the tail alone.
        if (r == WideCvt::error || (end_ && carry_ > 0 && toNext == wide_.get())) {
            conversionError_ = true;
            failed_ = true;
        }
        // Characters converted before a bad byte are still delivered, even with failed_ set just
        // above. The reader sees the text up to the fault and then eof.
        if (toNext > wide_.get()) {
            setg(wide_.get(), wide_.get(), toNext);
            return traits_type::to_int_type(*gptr());
        }
        if (end_ && carry_ == 0) break;
    }
    return traits_type::eof();
}

// Call it only after the reader has finished, since it overwrites the carried bytes. The drained
// bytes are not converted, so this can find an input error but no conversion error.
void WideFromBytesBuf::DrainInput() {
    while (!failed_ && !end_) {
        try {
            if (in_.Read(bytes_.get(), block_) == 0) end_ = true;
        } catch (::abi::__forced_unwind&) {
            throw;
        } catch (...) {
            inputError_ = std::current_exception();
            failed_ = true;
        }
    }
}

WideToBytesBuf::WideToBytesBuf(ByteOutput& out)
    : out_(out),
      cvt_(GlobalCvt()),
      state_(),
      wide_(new wchar_t[kBlock]),
      bytes_(new char[kBlock]),
      failed_(false),
      conversionError_(false) {
    setp(wide_.get(), wide_.get() + kBlock);
}

// Converts what lies between pbase and pptr, in as many passes as the byte block requires. A full
// buffer of 50,000 three-byte characters fits at most 16,666 to a pass and so needs at least four.
bool WideToBytesBuf::Drain() {
    const wchar_t* from = pbase();
    const wchar_t* const end = pptr();
    while (!failed_ && from < end) {
        const wchar_t* next = nullptr;
        char* to = nullptr;
        const WideCvt::result r = cvt_.out(state_, from, end, next, bytes_.get(), bytes_.get() + kBlock, to);
        // The failure is noted but the write below still runs, so the bytes converted before the
        // refused character reach the output.
        if (r == WideCvt::error) {
            conversionError_ = true;
            failed_ = true;
        }
        try {
            if (to > bytes_.get()) out_.Write(bytes_.get(), to - bytes_.get());
        } catch (::abi::__forced_unwind&) {
            throw;
        } catch (...) {
            outputError_ = std::current_exception();
            failed_ = true;
        }
        // With nothing taken and nothing produced, another pass would do the same and the loop
        // would not end.
        if (next == from && to == bytes_.get()) break;
        from = next;
    }
    // The buffer is emptied after a failure too. failed_ stays set, so later calls convert nothing
    // and return false.
    setp(wide_.get(), wide_.get() + kBlock);
    return !failed_;
}

// Called when the buffer is full. A successful Drain has emptied it, so there is room for c. An
// eof argument asks for a flush only and is answered with a value that is not eof, which would
// mean failure.
WideToBytesBuf::int_type WideToBytesBuf::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int WideToBytesBuf::sync() {
    return Drain() ? 0 : -1;
}

// Characters still buffered go out only through this or a flush, so it must run before the byte
// output is closed. An earlier failure also makes it false.
bool WideToBytesBuf::Finish() {
    return Drain();
}

// ---- Base64 ----

namespace {
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six bits of a character, -1 for a character outside the alphabet ("=" counts as 0).
int Base64Value(wchar_t c) {
    // The range is checked before the cast to char, which could otherwise fold a wide character
    // onto a valid one: U+0141 would become "A".
    if (c < 0 || c >= 128) return -1;
    if (c == L'=') return 0;
    const char* p = std::strchr(kBase64Alphabet, static_cast<char>(c));
    // strchr also finds the terminating NUL of the alphabet, so a zero character would get the
    // value 64 without the second test.
    return (p == nullptr || c == 0) ? -1 : static_cast<int>(p - kBase64Alphabet);
}

bool IsByte(wchar_t c) {
    // wchar_t may be signed, and the gzip layer produces negative characters, so the lower bound
    // matters.
    return c >= 0 && c <= 0xFF;
}

[[noreturn]] void RefuseBeyondByte(Log& log, const wchar_t* what) {
    log.Logs(TvoStrError, LogSrcGeneral, false)
        << what << L" holds a character above U+00FF, which base64 text cannot carry" << std::endl;
    TVO_THROW(TvoRetUtf8Conversion);
}
}  // namespace

// Bits collect in acc, and bits counts those not yet written. For "Ma", "M" (77) gives 19, "T",
// and leaves two bits; "a" (97) makes ten, giving 22, "W", and leaves four. These are padded with
// two zero bits to 4, "E", and one "=" completes "TWE=".
bool Base64Encode(const std::wstring& text, std::wstring& out) {
    TVO_TRY {
        out.clear();
        if (!std::all_of(text.begin(), text.end(), IsByte)) return false;
        out.reserve((text.size() + 2) / 3 * 4);
        std::uint32_t acc = 0;
        int bits = 0;
        for (wchar_t c : text) {
            acc = ((acc << 8) | static_cast<std::uint32_t>(c)) & 0xFFFFFFu;
            bits += 8;
            while (bits >= 6) {
                bits -= 6;
                out.push_back(static_cast<wchar_t>(kBase64Alphabet[(acc >> bits) & 0x3Fu]));
            }
        }
        if (bits > 0) out.push_back(static_cast<wchar_t>(kBase64Alphabet[(acc << (6 - bits)) & 0x3Fu]));
        if (text.size() % 3 == 1) out += L"==";
        if (text.size() % 3 == 2) out += L"=";
    }
    TVO_CATCH
    return true;
}

// Reverses the bit queue of Base64Encode. "TWE=" drops its "=" and reads 19, 22 and 4: twelve bits
// give 77, "M", with four left, and the next six give 97, "a". The two bits left over are ignored.
// On refusal out is empty.
bool Base64Decode(const std::wstring& text, std::wstring& out) {
    bool ok = true;
    TVO_TRY {
        out.clear();
        std::size_t n = text.size();
        int dropped = 0;
        while (dropped < 2 && n > 0 && text[n - 1] == L'=') {
            // At most two are cut off. A further "=" stays in the text and reads as six zero bits.
            --n;
            ++dropped;
        }
        out.reserve(n / 4 * 3 + 2);
        std::uint32_t acc = 0;
        int bits = 0;
        for (std::size_t i = 0; ok && i < n; ++i) {
            const int v = Base64Value(text[i]);
            if (v < 0) {
                ok = false;
                break;
            }
            acc = ((acc << 6) | static_cast<std::uint32_t>(v)) & 0xFFFFFFu;
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out.push_back(static_cast<wchar_t>((acc >> bits) & 0xFFu));
            }
        }
        // A last character that begins a byte alone needs the six zero bits of a dropped "=".
        if (ok && n % 4 == 1) {
            if (dropped == 0) {
                ok = false;
            } else {
                // Six bits are pending here, and six zero bits make twelve. For "Q=", 16 becomes
                // 1024, bits becomes 4, and 1024 >> 4 gives the byte 64, "@".
                acc = (acc << 6) & 0xFFFFFFu;
                bits += 6 - 8;
                out.push_back(static_cast<wchar_t>((acc >> bits) & 0xFFu));
            }
        }
        if (!ok) out.clear();
    }
    TVO_CATCH
    return ok;
}

// ---- String layers ----

void AddStringLayers(Log& log, std::wstring& text, TvoCompressionType compression, TvoEncodingType encoding,
                     const wchar_t* what) {
    TVO_TRY {
        if (LayerEncoded(encoding)) {
            // Base64 goes first because it needs one byte per character; the gzip layer then packs
            // its pure ASCII output. RemoveStringLayers undoes them in the opposite order.
            std::wstring encoded;
            if (!Base64Encode(text, encoded)) RefuseBeyondByte(log, what);
            text.swap(encoded);
        }
        if (LayerCompressed(compression)) {
            std::string utf8;
            TvoToUtf8(text, utf8);
            std::string packed;
            GzipCompressString(utf8, packed);
            // Each packed byte becomes a signed character: 0x8B is stored as -117. The result can
            // hold zero characters, so its length must be taken from size() and not from a search
            // for a NUL.
            text.assign(packed.size(), L'\0');
            for (std::size_t i = 0; i < packed.size(); ++i)
                text[i] = static_cast<wchar_t>(static_cast<signed char>(packed[i]));
        }
    }
    TVO_CATCH
}

void RemoveStringLayers(Log& log, const wchar_t* text, TvoCompressionType compression,
                        TvoEncodingType encoding, int badEncodingCode, const wchar_t* what,
                        std::wstring& out) {
    TVO_TRY {
        if (LayerCompressed(compression)) {
            std::string packed;
            // The mask undoes the signed storage of AddStringLayers: -117 & 0xFF is 0x8B again.
            // Reading stops at the first zero character, so packed text containing one arrives cut
            // short.
            for (const wchar_t* p = text; *p != 0; ++p) packed.push_back(static_cast<char>(*p & 0xFF));
            std::string utf8;
            bool gzipOk = true;
            try {
                GzipDecompressString(packed, utf8);
            } catch (const std::ios_base::failure&) {  // gzip, zlib and stream errors alike
                gzipOk = false;
            }
            if (!gzipOk) {
                // Usually a gzip text handed over NUL-terminated: it ends at its fourth character.
                log.Logs(TvoStrError, LogSrcGeneral, false)
                    << what << L" is no complete gzip text (a NUL-terminated text ends at its first zero)"
                    << std::endl;
                TVO_THROW(TvoRetGzip);
            }
            TvoFromUtf8(utf8, out);
        } else {
            out.assign(text);
        }
        if (LayerEncoded(encoding)) {
            // Base64Decode would refuse such a character as well, but the caller would then get
            // badEncodingCode instead of the conversion code.
            if (!std::all_of(out.begin(), out.end(), IsByte)) RefuseBeyondByte(log, what);
            std::wstring decoded;
            if (!Base64Decode(out, decoded)) {
                log.Logs(TvoStrError, LogSrcGeneral, false)
                    << what << L" is not valid base64 text" << std::endl;
                TVO_THROW(badEncodingCode);
            }
            out.swap(decoded);
        }
    }
    TVO_CATCH
}

void ReportStreamFailures(Log& log, const wchar_t* name, const wchar_t* gzipVerb,
                          const std::function<void()>& body) {
    TVO_TRY {
        int code = TvoRetOk;
        try {
            // The gzip and zlib errors derive from std::ios_base::failure, so their handlers must
            // stand before the general one, or they would be reported as a file that could not be
            // opened. Other exceptions pass through unchanged.
            body();
        } catch (const io::gzip_error&) {
            code = TvoRetGzip;
        } catch (const io::zlib_error&) {
            code = TvoRetGzip;
        } catch (const std::ios_base::failure&) {
            code = TvoRetOpenFile;
        }
        if (code == TvoRetGzip) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Tarvo could not " << gzipVerb << L" the file : " << name << std::endl;
            TVO_THROW(TvoRetGzip);
        }
        if (code == TvoRetOpenFile) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Tarvo could not open the file : " << name << std::endl;
            TVO_THROW(TvoRetOpenFile);
        }
    }
    TVO_CATCH
}

// A kept exception is looked at first and raised through ReportStreamFailures, so it wins over a
// conversion failure. With neither present the call does nothing.
void CheckByteLayer(Log& log, const wchar_t* name, const wchar_t* verb, std::exception_ptr error,
                    bool conversionError, int conversionCode) {
    TVO_TRY {
        if (error) ReportStreamFailures(log, name, verb, [&] { std::rethrow_exception(error); });
        if (conversionError) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Tarvo could not " << verb << L" the file : " << name << std::endl;
            TVO_THROW(conversionCode);
        }
    }
    TVO_CATCH
}

void ReadThrough(Log& log, const wchar_t* name, WideFromBytesBuf& buf, int readCode, bool drain,
                 const std::function<void(std::wistream&)>& reader) {
    TVO_TRY {
        std::wistream in(&buf);
        try {
            reader(in);
            // Skipped when reader throws, so a packed input is then not checked beyond what the
            // reader took.
            if (drain) buf.DrainInput();
        } catch (Exc&) {
            // A reader often fails only because the text was cut off. When the byte layer holds a
            // failure, the reader's exception is dropped here and CheckByteLayer raises the real
            // cause.
            if (!buf.InputError() && !buf.ConversionError()) throw;
        }
        CheckByteLayer(log, name, L"read", buf.InputError(), buf.ConversionError(), readCode);
    }
    TVO_CATCH
}

namespace {

// The bytes of a regular file through its descriptor. Every read is filled unless the file ends
// first, so that the pieces taken depend on the request sizes only. The size comes from the opened
// descriptor, so the file checked is the file read; opening does not wait (a named pipe without a
// writer would block), and anything but a regular file is refused before a byte is read.
class FileInput : public ByteInput {
public:
    explicit FileInput(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), size_(0) {
        if (fd_ < 0) throw std::ios_base::failure("the file cannot be opened");
        struct stat info;
        // The destructor does not run when a constructor throws, so the descriptor must be closed
        // here by hand.
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            throw std::ios_base::failure("no regular file");
        }
        // Only used to size the conversion buffer. Reading goes on until read returns 0, so a file
        // that grows after this point is still read to its end.
        size_ = static_cast<std::uintmax_t>(info.st_size);
    }
    ~FileInput() override { ::close(fd_); }
    // Two objects sharing one descriptor would close it twice.
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    std::uintmax_t Size() const { return size_; }

    std::streamsize Read(char* s, std::streamsize n) override {
        std::streamsize got = 0;
        // A short read is not the end of the file; only 0 is. An interrupted call is repeated, and
        // the bytes already in s are kept.
        while (got < n) {
            const ssize_t k = ::read(fd_, s + got, static_cast<std::size_t>(n - got));
            if (k == 0) break;
            if (k < 0) {
                if (errno == EINTR) continue;
                throw std::ios_base::failure("the file cannot be read");
            }
            got += k;
        }
        return got;
    }

private:
    int fd_;
    std::uintmax_t size_;
};

// The size of a regular file; a folder, a device or a missing file fails before anything is read.
std::uintmax_t RegularFileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::ios_base::failure("no regular file");
    return static_cast<std::uintmax_t>(info.st_size);
}

// A plain file is read through its descriptor, sparing the mapping's set-up and tear-down that
// dominate small files.
void ReadPlainFile(Log& log, const wchar_t* name, const std::string& path, int readCode,
                   const std::function<void(std::wistream&)>& reader) {
    // The buffer holds a reference to file, so file must be declared first and outlive it. No
    // draining is asked for below, as a plain file has no trailer to check.
    FileInput file(path);
    WideFromBytesBuf buf(file, file.Size());
    ReadThrough(log, name, buf, readCode, false, reader);
}

// A compressed file is mapped into memory and decompressed from there.
void ReadPackedFile(Log& log, const wchar_t* name, const std::string& path, int readCode,
                    const std::function<void(std::wistream&)>& reader) {
    // An empty file cannot be mapped and reads as an empty text.
    const std::uintmax_t size = RegularFileSize(path);
    // Each object from here on refers to the one before it. They must stay in this order so that
    // the mapping is released last.
    boost::iostreams::mapped_file_source map;
    if (size > 0) map.open(path);
    const char* data = size > 0 ? map.data() : nullptr;
    const std::size_t length = size > 0 ? map.size() : 0;
    MemoryStreamBuf packedBuf(data, length);
    std::istream packed(&packedBuf);
    gzip_source unpacked(&packed);
    WideFromBytesBuf buf(unpacked);
    ReadThrough(log, name, buf, readCode, true, reader);
}

}  // namespace

void ReadTextFile(Log& log, const wchar_t* name, bool compressed, int readCode,
                  const std::function<void(std::wistream&)>& reader) {
    TVO_TRY {
        ReportStreamFailures(log, name, L"read", [&] {
            // The name is converted inside the body, and the file object lives in the function
            // called below, so failures from opening to reading all come under one report.
            const std::string path = FileSystemName(name);
            if (compressed) {
                ReadPackedFile(log, name, path, readCode, reader);
            } else {
                ReadPlainFile(log, name, path, readCode, reader);
            }
        });
    }
    TVO_CATCH
}

void WriteTextFile(Log& log, const wchar_t* name, bool compressed, int conversionCode,
                   const std::function<void(std::wostream&)>& writer) {
    TVO_TRY {
        if (!compressed) {
            // Here the file stream converts by itself and WideToBytesBuf takes no part. A failure
            // therefore shows only in the stream's state and is reported with conversionCode,
            // whatever its cause.
            boost::filesystem::wofstream file;
            TvoOpenWriteFile(log, name, file, false);
            writer(file);
            // Characters still buffered have not been converted or written yet, so without the
            // flush the check below could miss their failure.
            file.flush();
            // A character the conversion refuses, or a full disc, leaves the stream failed.
            CheckByteLayer(log, name, L"write", nullptr, !file, conversionCode);
            file.close();
            return;
        }
        std::ofstream file;
        TvoOpenWriteFile(log, name, file, true);
        ReportStreamFailures(log, name, L"write", [&] {
            gzip_sink packer(&file);
            WideToBytesBuf buf(packer);
            std::wostream out(&buf);
            try {
                writer(out);
            } catch (Exc&) {
                // As in ReadThrough, a kept failure replaces the writer's exception, which the
                // failed stream may have caused.
                if (!buf.OutputError() && !buf.ConversionError()) throw;
            }
            // The buffered characters must reach the packer before Close writes the trailer. After
            // a failure the gzip member is left unfinished and the check below raises the cause.
            // Failures in Close itself go straight to ReportStreamFailures.
            if (buf.Finish()) packer.Close();
            CheckByteLayer(log, name, L"write", buf.OutputError(), buf.ConversionError(), conversionCode);
        });
        file.close();
    }
    TVO_CATCH
}

// The buffer must have room for text.size() + 1 characters. Zeros inside the text are copied too,
// so for gzip text the caller needs the length as well as the closing NUL.
void CopyToBuffer(const std::wstring& text, wchar_t* buffer) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
}

}  // namespace tvo

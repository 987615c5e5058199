// The layers between a file or a string and the wide text that the problem and solution readers
// and writers work on: file extensions, gzip devices, byte <-> wide conversion, base64 and the
// layers of a problem or solution string.
#ifndef TVO_READ_FILELAYERS_H
#define TVO_READ_FILELAYERS_H

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <istream>
#include <locale>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "tarvo.h"

namespace tvo {

class Log;

// ---- File names ----

// The name's last path component: what follows its last "/".
std::wstring LastPathComponent(const std::wstring& name);

// The text of the name's last path component from its last "." on; empty when the component has
// no "." and for the components "." and "..".
std::wstring FileExtension(const std::wstring& name);

// The kind of a file name: its extension, after a final ".gz" has been cut off (compressed).
struct FileKind {
    std::wstring extension;
    bool compressed;
};
FileKind GetFileKind(const std::wstring& name);
// Logs "Unsupported <family> file extension : " with the name's extension and raises 8.
[[noreturn]] void RefuseFileExtension(Log& log, const wchar_t* family, const FileKind& kind);

// The narrow name by which the file system knows the file: the UTF-8 bytes of the wide name (34
// when the name cannot be encoded).
std::string FileSystemName(const wchar_t* name);

// True when the file system reports that no file of this name exists.
bool FileIsMissing(const wchar_t* name);

// ---- Timing ----

// A monotonic clock started at construction; Log writes "<label><seconds, three decimals>".
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    void Log(Log& log, const wchar_t* label) const;

private:
    std::chrono::steady_clock::time_point start_;
};

// ---- Byte sources and sinks ----

// A supply of bytes: Read gives up to n bytes and returns how many, 0 at the end.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    virtual std::streamsize Read(char* s, std::streamsize n) = 0;
};

// A taker of bytes: Write takes all n bytes.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    virtual void Write(const char* s, std::streamsize n) = 0;
};

// A narrow stream buffer over a caller's memory range, read only.
class MemoryStreamBuf : public std::streambuf {
public:
    MemoryStreamBuf(const char* data, std::size_t size) {
        char* p = const_cast<char*>(data);
        setg(p, p, p + size);
    }
};

// The bytes of a caller's memory range (a mapped file, for instance).
class MemoryInput : public ByteInput {
public:
    MemoryInput(const char* data, std::size_t size) : next_(data), left_(size) {}
    std::streamsize Read(char* s, std::streamsize n) override;

private:
    const char* next_;
    std::size_t left_;
};

// The bytes of a narrow input stream, decompressed (any RFC 1952 data; members in a row read as
// one text). Gzip errors and stream failures are raised from read.
class gzip_source : public ByteInput {
public:
    typedef char char_type;
    typedef boost::iostreams::source_tag category;

    explicit gzip_source(std::istream* in);
    std::streamsize read(char* s, std::streamsize n);
    std::streamsize Read(char* s, std::streamsize n) override { return read(s, n); }

private:
    std::istream* in_;
    boost::iostreams::gzip_decompressor decompressor_;
    bool done_;
};

// Compresses what it is given into one gzip member on a narrow output stream (no name, no
// comment, time 0, default level). Close writes the rest of the member.
class gzip_sink : public ByteOutput {
public:
    typedef char char_type;
    typedef boost::iostreams::sink_tag category;

    explicit gzip_sink(std::ostream* out);
    std::streamsize write(const char* s, std::streamsize n);
    void Write(const char* s, std::streamsize n) override { write(s, n); }
    void Close();

private:
    std::ostream* out_;
    boost::iostreams::gzip_compressor compressor_;
};

// ---- Byte <-> wide conversion ----

// A wide stream buffer over a byte input, converting with the global locale's wide-narrow facet in
// blocks of 50,000. A failure of the input or of the conversion ends the wide text there; the
// failure is kept for the caller to ask after the reader has finished.
class WideFromBytesBuf : public std::wstreambuf {
public:
    // knownSize: how many bytes the input holds, when known. The buffers hold a block of 50,000
    // bytes or, for a smaller input that fills every read, the whole input: the input is taken in
    // the same pieces either way.
    explicit WideFromBytesBuf(ByteInput& in, std::uintmax_t knownSize = UINTMAX_MAX);
    // The exception that the byte input raised, if any.
    std::exception_ptr InputError() const { return inputError_; }
    // True when bytes were met that the conversion does not take.
    bool ConversionError() const { return conversionError_; }
    // Pulls and drops what the reader left of the byte input, so that a gzip input is checked
    // to its end (trailer included) even when the reader stopped early.
    void DrainInput();
    // The converted text not yet taken, for a reader that scans it in place: [ReadyBegin(),
    // ReadyEnd()); Take(n) takes its first n characters; sgetc() converts more when it is empty.
    const wchar_t* ReadyBegin() const { return gptr(); }
    const wchar_t* ReadyEnd() const { return egptr(); }
    void Take(std::size_t n) { gbump(static_cast<int>(n)); }

protected:
    int_type underflow() override;

private:
    static constexpr std::streamsize kBlock = 50000;
    ByteInput& in_;
    std::streamsize block_;
    const std::codecvt<wchar_t, char, std::mbstate_t>& cvt_;
    std::mbstate_t state_;
    std::unique_ptr<char[]> bytes_;
    std::unique_ptr<wchar_t[]> wide_;
    std::streamsize carry_;
    bool end_;
    bool failed_;
    std::exception_ptr inputError_;
    bool conversionError_;
    // The facet is stateless and reads every ASCII byte as the same character: runs of ASCII are
    // widened directly, without the facet.
    bool asciiAsIs_;
};

// A wide stream buffer that converts with the global locale's facet in blocks of 50,000 and hands
// the bytes to a byte output. Failures are kept as in WideFromBytesBuf; Finish flushes the rest.
class WideToBytesBuf : public std::wstreambuf {
public:
    explicit WideToBytesBuf(ByteOutput& out);
    // Converts and hands on what is buffered; false after any failure.
    bool Finish();
    std::exception_ptr OutputError() const { return outputError_; }
    bool ConversionError() const { return conversionError_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();
    static constexpr std::streamsize kBlock = 50000;
    ByteOutput& out_;
    const std::codecvt<wchar_t, char, std::mbstate_t>& cvt_;
    std::mbstate_t state_;
    std::unique_ptr<wchar_t[]> wide_;
    std::unique_ptr<char[]> bytes_;
    bool failed_;
    std::exception_ptr outputError_;
    bool conversionError_;
};

// ---- Base64 (RFC 4648, no line breaks), one byte per character on the decoded side ----

// Encodes every character as one byte into out; false, with out empty, when a character lies
// outside 0 to 255 (base64 carries bytes, and dropping bits would change the text).
bool Base64Encode(const std::wstring& text, std::wstring& out);
// False when the text is refused: a character outside the alphabet, or one of code 128 or more,
// or a last group that ends inside a byte.
bool Base64Decode(const std::wstring& text, std::wstring& out);

// ---- String layers: text -> base64 -> UTF-8 -> gzip, one signed byte per character ----

inline bool LayerCompressed(TvoCompressionType c) {
    return c == TvoCompressionTypeGzip;
}
inline bool LayerEncoded(TvoEncodingType e) {
    return e != TvoEncodingTypeNone;
}

// Applies the requested layers to text. A character above U+00FF under base64 raises 34 after
// the line "<what> holds a character above U+00FF, which base64 text cannot carry".
void AddStringLayers(Log& log, std::wstring& text, TvoCompressionType compression, TvoEncodingType encoding,
                     const wchar_t* what);

// Removes the layers from the NUL-terminated text into out. Gzip errors raise code 18 after the
// line "<what> is no complete gzip text ...", bytes that are not UTF-8 code 34, a base64 text
// holding a character above U+00FF code 34 after the line of AddStringLayers, any other base64
// refused badEncodingCode after the line "<what> is not valid base64 text".
void RemoveStringLayers(Log& log, const wchar_t* text, TvoCompressionType compression,
                        TvoEncodingType encoding, int badEncodingCode, const wchar_t* what,
                        std::wstring& out);

// Runs body, which opens, streams and closes a file, and reports the stream failures it raises:
// gzip errors as "Tarvo could not <gzipVerb> the file : " and the name (18), other input-output
// failures as "Tarvo could not open the file : " and the name (9).
void ReportStreamFailures(Log& log, const wchar_t* name, const wchar_t* gzipVerb,
                          const std::function<void()>& body);

// After a reader or writer has run over a conversion buffer: raises what the byte layer kept (as
// ReportStreamFailures would report it), and for a conversion failure writes "Tarvo could not
// <verb> the file : " and the name and raises conversionCode.
void CheckByteLayer(Log& log, const wchar_t* name, const wchar_t* verb, std::exception_ptr error,
                    bool conversionError, int conversionCode);

// Runs reader over the wide stream of buf; with drain the input is then read to its end. When the
// byte layer failed, that failure is reported (readCode for a conversion failure), also in place
// of a reader's failure that the cut-off text caused.
void ReadThrough(Log& log, const wchar_t* name, WideFromBytesBuf& buf, int readCode, bool drain,
                 const std::function<void(std::wistream&)>& reader);

// Reads the file through reader: read as it is, or mapped into memory and decompressed when
// compressed (and then checked to its end), converted to wide. A name that is no readable file (a folder, for
// instance) is reported as ReportStreamFailures reports a failure to open (9); bytes the conversion refuses
// as readCode, as ReadThrough does.
void ReadTextFile(Log& log, const wchar_t* name, bool compressed, int readCode,
                  const std::function<void(std::wistream&)>& reader);

// Opens the file for writing (through one gzip member when compressed) and runs writer on its wide
// stream. What the byte layer kept is then raised as CheckByteLayer does, with conversionCode for
// a character the conversion refuses; on the packed path also in place of a writer's failure that
// the failed stream caused.
void WriteTextFile(Log& log, const wchar_t* name, bool compressed, int conversionCode,
                   const std::function<void(std::wostream&)>& writer);

// Copies every character of text into buffer, then a NUL.
void CopyToBuffer(const std::wstring& text, wchar_t* buffer);

}  // namespace tvo

#endif  // TVO_READ_FILELAYERS_H

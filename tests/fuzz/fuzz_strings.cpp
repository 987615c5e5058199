// The problem-string entries with their layers. The first byte chooses the format (bit 0: MPS),
// the compression (bit 1: gzip) and the encoding (bit 2: base64), and bit 3 the wide entry; the
// rest is the text, one character per byte (zeros end it, as they end any C string).
#include <string>
#include <vector>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const TvoProblemFormat format = (choice & 1) ? TvoProblemFormatMps : TvoProblemFormatLp;
    const TvoCompressionType compression = (choice & 2) ? TvoCompressionTypeGzip : TvoCompressionTypeNone;
    const TvoEncodingType encoding = (choice & 4) ? TvoEncodingTypeBase64 : TvoEncodingTypeNone;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    int code = 0;
    if (choice & 8) {
        std::vector<wchar_t> wide;
        for (unsigned char c : text) wide.push_back(static_cast<wchar_t>(static_cast<signed char>(c)));
        wide.push_back(L'\0');
        code = TvoReadStringProblemW(tvofuzz::SharedModel(), wide.data(), compression, encoding, format);
    } else {
        code = TvoReadStringProblem(tvofuzz::SharedModel(), text.c_str(), compression, encoding, format);
    }
    tvofuzz::CheckReadCode(code);
    return 0;
}

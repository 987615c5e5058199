// Round trip: an input that reads as a problem (first byte, bit 0: MPS, else LP; the rest is the
// text) is written as LP and as MPS text and read back into a second model, which must accept it
// and hold as many constraints, variables and sets. Free constraints are kept by every reader and
// writer here, so that they count on both sides. Documented exceptions: a number that is not a
// number cannot be written as LP (TvoRetNan), and MPS takes no name of more than 200 characters
// (TvoRetWriteMpsFile). Names are written as stored, so where two variables or two constraints
// share a name (MPS takes a column name again after another column) the text may read back with
// fewer items: such a model must still read back, but its counts are not compared. MPS leaves out
// a variable without a non-zero entry and with objective 0 (it has no line to stand on).
#include <set>
#include <string>
#include <vector>

#include "fuzz_common.h"

namespace {

using tvofuzz::Counts;
using tvofuzz::CountsOf;

TvoModel KeepingFreeRows(TvoModel model) {
    for (TvoParamInt p : {TvoPrmIntLpWriteFreeCons, TvoPrmIntMpsWriteFreeCons, TvoPrmIntLpReadFreeCons,
                          TvoPrmIntMpsReadFreeCons}) {
        if (TvoSetIntParam(model, p, 1) != TvoRetOk) tvofuzz::Fail("keeping free rows", -1);
    }
    return model;
}

// The length of the longest constraint or variable name (wide characters).
int LongestName(TvoModel model, const Counts& c) {
    int longest = 0;
    for (int i = 0; i < c.cons; ++i) {
        int len = 0;
        if (TvoGetNameLengthConsIW(model, i, &len) == TvoRetOk && len > longest) longest = len;
    }
    for (int j = 0; j < c.vars; ++j) {
        int len = 0;
        if (TvoGetNameLengthVarsIW(model, j, &len) == TvoRetOk && len > longest) longest = len;
    }
    return longest;
}

// True when two variables, or two constraints, carry the same name.
bool RepeatsNames(TvoModel model, const Counts& c) {
    auto repeats = [&](int count, int (*length)(TvoModel, int, int*), int (*get)(TvoModel, int, wchar_t*)) {
        std::set<std::wstring> seen;
        for (int k = 0; k < count; ++k) {
            int len = 0;
            if (length(model, k, &len) != TvoRetOk) tvofuzz::Fail("a name length", -1);
            std::vector<wchar_t> name(static_cast<std::size_t>(len) + 1);
            if (get(model, k, name.data()) != TvoRetOk) tvofuzz::Fail("a name", -1);
            if (!seen.insert(std::wstring(name.data())).second) return true;
        }
        return false;
    };
    return repeats(c.cons, TvoGetNameLengthConsIW, TvoGetNameConsIW) ||
           repeats(c.vars, TvoGetNameLengthVarsIW, TvoGetNameVarsIW);
}

// Variables that MPS text leaves out: no non-zero entry and objective 0.
int VarsWithoutLine(TvoModel model, int vars) {
    int absent = 0;
    for (int j = 0; j < vars; ++j) {
        double c = 0.0;
        int nz = 0;
        if (TvoGetObjVarsI(model, j, &c) != TvoRetOk || TvoGetANzVarsI(model, j, &nz) != TvoRetOk)
            tvofuzz::Fail("a column", -1);
        std::vector<int> idx(static_cast<std::size_t>(nz) + 1);
        std::vector<double> val(static_cast<std::size_t>(nz) + 1);
        if (TvoGetAVarsI(model, j, &nz, idx.data(), val.data()) != TvoRetOk) tvofuzz::Fail("a column", -1);
        bool written = c != 0.0;
        for (int k = 0; k < nz; ++k) written = written || val[static_cast<std::size_t>(k)] != 0.0;
        if (!written) ++absent;
    }
    return absent;
}

void RoundTrip(TvoModel source, TvoModel target, TvoProblemFormat format) {
    long long len = 0;
    int code =
        TvoGetWriteStringProblemLengthW(source, &len, TvoCompressionTypeNone, TvoEncodingTypeNone, format);
    if (code == TvoRetNan && format == TvoProblemFormatLp) return;
    if (code == TvoRetWriteMpsFile && format == TvoProblemFormatMps &&
        LongestName(source, CountsOf(source)) > 200)
        return;
    if (code != TvoRetOk || len < 1) tvofuzz::Fail("sizing the written text", code);
    std::vector<wchar_t> text(static_cast<std::size_t>(len));
    code = TvoWriteStringProblemW(source, text.data(), TvoCompressionTypeNone, TvoEncodingTypeNone, format);
    if (code != TvoRetOk) tvofuzz::Fail("writing the text", code);
    code = TvoReadStringProblemW(target, text.data(), TvoCompressionTypeNone, TvoEncodingTypeNone, format);
    if (code != TvoRetOk) {
        std::fprintf(stderr, "%ls\n", text.data());
        tvofuzz::Fail(format == TvoProblemFormatLp ? "reading back the written LP text"
                                                   : "reading back the written MPS text",
                      code);
    }
    Counts a = CountsOf(source);
    const Counts b = CountsOf(target);
    if (RepeatsNames(source, a)) return;
    if (format == TvoProblemFormatMps) a.vars -= VarsWithoutLine(source, a.vars);
    if (a.cons != b.cons || a.vars != b.vars || a.sos != b.sos) {
        std::fprintf(stderr, "%ls\nwritten: %d cons, %d vars, %d sets; read back: %d, %d, %d\n", text.data(),
                     a.cons, a.vars, a.sos, b.cons, b.vars, b.sos);
        tvofuzz::Fail("the text read back has other counts", format);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TvoModel source = KeepingFreeRows(tvofuzz::MakeQuietModel());
    static TvoModel target = KeepingFreeRows(tvofuzz::MakeQuietModel());
    if (size == 0) return 0;
    const TvoProblemFormat format = (data[0] & 1) ? TvoProblemFormatMps : TvoProblemFormatLp;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int code =
        TvoReadStringProblem(source, text.c_str(), TvoCompressionTypeNone, TvoEncodingTypeNone, format);
    tvofuzz::CheckReadCode(code);
    if (code != TvoRetOk) return 0;
    RoundTrip(source, target, TvoProblemFormatLp);
    RoundTrip(source, target, TvoProblemFormatMps);
    return 0;
}

// Read, then optimize: an input that reads as a problem (first byte, bit 0: MPS, else LP; bit 1:
// presolve off; bit 2: debug mode; the rest is the text) is optimized under short limits (time,
// simplex iterations, nodes), so that the faults of a solve on what a reader lets through are
// within reach. Optimize may end with a verdict, a limit or a refusal of the data, never with an
// internal error, and keeps the model as read (only running out of memory may clear it); a
// solution it reports has an objective that is a number.
#include <cmath>
#include <string>

#include "fuzz_common.h"

namespace {

void Set(TvoModel model, TvoParamInt p, int v) {
    if (TvoSetIntParam(model, p, v) != TvoRetOk) tvofuzz::Fail("setting an integer parameter", p);
}

void Set(TvoModel model, TvoParamDb p, double v) {
    if (TvoSetDbParam(model, p, v) != TvoRetOk) tvofuzz::Fail("setting a double parameter", p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const TvoModel model = tvofuzz::SharedModel();
    const uint8_t choice = data[0];
    const TvoProblemFormat format = (choice & 1) ? TvoProblemFormatMps : TvoProblemFormatLp;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Parameters outlive a read: every run reads outside debug mode and then sets what it solves with.
    Set(model, TvoPrmIntDebug, 0);
    const int read =
        TvoReadStringProblem(model, text.c_str(), TvoCompressionTypeNone, TvoEncodingTypeNone, format);
    tvofuzz::CheckReadCode(read);
    if (read != TvoRetOk) return 0;

    Set(model, TvoPrmIntPresolve, (choice & 2) ? TvoPreOff : TvoPreFree);
    Set(model, TvoPrmIntDebug, (choice & 4) ? 1 : 0);
    Set(model, TvoPrmDbOptTimeLimit, 0.5);
    Set(model, TvoPrmIntSimMaxIter, 500);
    Set(model, TvoPrmIntMipMaxSimIter, 2000);
    Set(model, TvoPrmIntMipMaxNodes, 20);

    const tvofuzz::Counts before = tvofuzz::CountsOf(model);
    const int code = TvoOptimize(model);
    if (code == TvoRetPosBug || code == TvoRetUnkError)
        tvofuzz::Fail("optimize gave an internal error", code);
    if (code != TvoRetSpace && tvofuzz::CountsOf(model) != before)
        tvofuzz::Fail("optimize changed the model", code);
    // A solution's objective is a number.
    TvoSolStatus status = TvoSolStatUnk;
    if (TvoGetSolStatus(model, &status) != TvoRetOk) tvofuzz::Fail("reading the status", -1);
    if (code == TvoRetOk && (status == TvoSolStatOpt || status == TvoSolStatIntFeas)) {
        double objective = 0.0;
        if (TvoGetDbInfo(model, TvoInfoDbPrimObj, &objective) != TvoRetOk)
            tvofuzz::Fail("reading the objective", -1);
        if (std::isnan(objective)) tvofuzz::Fail("a solution's objective is not a number", status);
    }
    return 0;
}

// The solution-file reader: any bytes as a ".sol" file, read as the solution and as the debug
// solution of a model that holds a small named LP (the names the seeds refer to).
#include "fuzz_common.h"

namespace {

const char kModel[] =
    "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <= 4\n c2: x + 3 y <= 6\nBounds\n x <= 3\nEnd\n";

TvoModel SolModel() {
    static TvoModel model = [] {
        TvoModel m = tvofuzz::MakeQuietModel();
        const int code =
            TvoReadStringProblem(m, kModel, TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp);
        if (code != TvoRetOk) tvofuzz::Fail("the solution target's model", code);
        return m;
    }();
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = tvofuzz::WriteInput(data, size, ".sol");
    tvofuzz::CheckReadCode(TvoReadSolution(SolModel(), path.c_str()));
    tvofuzz::CheckReadCode(TvoReadMipDebugSol(SolModel(), path.c_str()));
    return 0;
}

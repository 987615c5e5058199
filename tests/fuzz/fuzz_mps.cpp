// The MPS reader through the file entry: any bytes as an ".mps" file.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = tvofuzz::WriteInput(data, size, ".mps");
    tvofuzz::CheckReadCode(TvoReadProblem(tvofuzz::SharedModel(), path.c_str()));
    return 0;
}

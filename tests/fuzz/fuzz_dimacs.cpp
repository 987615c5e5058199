// The DIMACS reader through the file entry: any bytes as a ".net" file.
//
// A network's node count needs no line of its own (a node without lines has supply 0), so the
// problem line alone may rightly ask for any number of rows. Such inputs test the machine's
// memory, not the reader: texts declaring more than kMaxNodes nodes are passed over.
#include <cctype>
#include <sstream>

#include "fuzz_common.h"

namespace {

constexpr long long kMaxNodes = 100000;

bool DeclaresHugeNetwork(const uint8_t* data, size_t size) {
    std::string line;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    while (std::getline(in, line)) {
        std::size_t k = 0;
        while (k < line.size() && std::isspace(static_cast<unsigned char>(line[k]))) ++k;
        if (k >= line.size() || line[k] != 'p') continue;
        std::istringstream fields(line.substr(k + 1));
        std::string word;
        long long nodes = 0;
        if (fields >> word >> nodes && nodes > kMaxNodes) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (DeclaresHugeNetwork(data, size)) return 0;
    const std::string path = tvofuzz::WriteInput(data, size, ".net");
    tvofuzz::CheckReadCode(TvoReadProblem(tvofuzz::SharedModel(), path.c_str()));
    return 0;
}

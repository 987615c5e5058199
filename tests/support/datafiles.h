// The shared data folder and its table of known LP optima. Holds no library include, so that the
// tests that see the library through the public header alone can use it too.
#ifndef TVO_TESTS_OPTIMIZE_DATAFILES_H
#define TVO_TESTS_OPTIMIZE_DATAFILES_H

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tvo {
namespace datatest {

#ifdef TVO_SHARED_DATA_DIR
inline const std::string kDataDir = TVO_SHARED_DATA_DIR;
#else
inline const std::string kDataDir;
#endif

struct KnownLp {
    std::string file;  // relative to the data folder
    double optimum;
};

// Failure lines name the file instead of dumping the parameter's bytes.
inline void PrintTo(const KnownLp& lp, std::ostream* os) {
    *os << lp.file;
}

// The "lp" rows of known_optima.csv whose file lies in the lp folder; empty when the folder is absent.
inline std::vector<KnownLp> KnownLps() {
    std::vector<KnownLp> lps;
    std::ifstream in(kDataDir + "/known_optima.csv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream row(line);
        std::string file, kind, value;
        std::getline(row, file, ',');
        std::getline(row, kind, ',');
        std::getline(row, value, ',');
        if (kind != "lp" || file.compare(0, 3, "lp/") != 0) continue;
        lps.push_back(KnownLp{file, std::stod(value)});
    }
    return lps;
}

}  // namespace datatest
}  // namespace tvo

#endif  // TVO_TESTS_OPTIMIZE_DATAFILES_H

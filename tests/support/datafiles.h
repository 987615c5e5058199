// The shared data folder: paths into it, its file listings and its table of known LP optima.
// Holds no library include, so that the tests that see the library through the public header
// alone can use it too.
#ifndef TVO_TESTS_SUPPORT_DATAFILES_H
#define TVO_TESTS_SUPPORT_DATAFILES_H

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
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

// The path of a file given relative to the data folder.
inline std::string DataPath(const std::string& relative) {
    return kDataDir + "/" + relative;
}

// The path of a file given relative to the data folder, or empty when it cannot be opened.
inline std::string ExistingDataFile(const std::string& relative) {
    if (kDataDir.empty()) return std::string();
    const std::string path = DataPath(relative);
    return std::ifstream(path).good() ? path : std::string();
}

// The paths of the files in the given data sub-folders whose name ends in suffix, sorted; a
// missing folder adds none.
inline std::vector<std::string> DataFilesEndingIn(std::initializer_list<const char*> folders,
                                                  const std::string& suffix) {
    std::vector<std::string> files;
    if (kDataDir.empty()) return files;
    for (const char* folder : folders) {
        const std::string dir = DataPath(folder);
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) continue;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct KnownLp {
    std::string file;  // relative to the data folder
    double optimum;
};

// Failure lines name the file instead of dumping the parameter's bytes.
inline void PrintTo(const KnownLp& lp, std::ostream* os) {
    *os << lp.file;
}

// The rows of known_optima.csv of the kind ("lp", "mip") whose file lies in the folder of that
// name; empty when the folder is absent.
inline std::vector<KnownLp> KnownOptima(const std::string& wanted) {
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
        if (kind != wanted || file.compare(0, wanted.size() + 1, wanted + "/") != 0) continue;
        lps.push_back(KnownLp{file, std::stod(value)});
    }
    return lps;
}

// The "lp" rows of known_optima.csv whose file lies in the lp folder; empty when the folder is absent.
inline std::vector<KnownLp> KnownLps() {
    return KnownOptima("lp");
}

// The "mip" twin: the integer programs of the mip folder with their known optima.
inline std::vector<KnownLp> KnownMips() {
    return KnownOptima("mip");
}

}  // namespace datatest
}  // namespace tvo

#endif  // TVO_TESTS_SUPPORT_DATAFILES_H

// Helpers the benchmarks share: wall-clock seconds, the table of known optima, decompressed copies
// of gzip files for solvers built without zlib, the shifted geometric mean of times and the ratios
// the summaries print.
#ifndef TVO_BENCH_BENCHCOMMON_H
#define TVO_BENCH_BENCHCOMMON_H

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace benchcommon {

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// file (relative to the data folder, e.g. "lp/afiro.mps.gz") -> optimal objective.
inline std::map<std::string, double> ReadKnownOptima(const std::filesystem::path& csv) {
    std::map<std::string, double> optima;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, kind, value;
        if (std::getline(fields, file, ',') && std::getline(fields, kind, ',') &&
            std::getline(fields, value, ',')) {
            try {
                optima[file] = std::stod(value);
            } catch (const std::exception&) {
                // An entry without a number (e.g. infeasible) is skipped.
            }
        }
    }
    return optima;
}

// A decompressed copy of a gzip file in dir; the file itself when it is not compressed, an empty
// path when it cannot be read.
inline std::filesystem::path Decompressed(const std::filesystem::path& file,
                                          const std::filesystem::path& dir) {
    std::string name = file.filename().string();
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".gz") != 0) return file;
    std::filesystem::path out = dir / name.substr(0, name.size() - 3);
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) return std::filesystem::path();
    std::ofstream dst(out, std::ios::binary);
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) dst.write(buffer, n);
    gzclose(in);
    return n < 0 ? std::filesystem::path() : out;
}

// exp(mean(log(t + shift))) - shift; 0 for no times.
inline double ShiftedGeoMean(const std::vector<double>& times, double shift) {
    if (times.empty()) return 0.0;
    double logSum = 0.0;
    for (double t : times) logSum += std::log(std::max(t, 0.0) + shift);
    return std::exp(logSum / static_cast<double>(times.size())) - shift;
}

// Ours over theirs, as the two numbers stand (for shifted geometric means: the shift is not added
// back); 0 when theirs is not positive.
inline double PlainRatio(double ours, double theirs) {
    return theirs > 0.0 ? ours / theirs : 0.0;
}

// One model's times compared, both shifted: a short run's noise does not read as a large factor.
inline double ShiftedRatio(double ours, double theirs, double shift) {
    return (ours + shift) / (theirs + shift);
}

}  // namespace benchcommon

#endif  // TVO_BENCH_BENCHCOMMON_H

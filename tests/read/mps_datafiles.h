// The gzip-compressed MPS files of the shared data folder, and an independent count of their
// rows, columns and non-zeros.
#ifndef TVO_TESTS_READ_MPS_DATAFILES_H
#define TVO_TESTS_READ_MPS_DATAFILES_H

#include <zlib.h>

#include <dirent.h>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tvo {
namespace mpstest {

// The .mps.gz files of the lp and mip folders, sorted; empty when the folder is absent.
inline std::vector<std::string> SharedMpsFiles() {
    std::vector<std::string> files;
#ifdef TVO_SHARED_DATA_DIR
    for (const char* sub : {"/lp", "/mip"}) {
        const std::string dir = std::string(TVO_SHARED_DATA_DIR) + sub;
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) continue;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".mps.gz") == 0)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
#endif
    std::sort(files.begin(), files.end());
    return files;
}

// The decompressed file, each byte one wide character.
inline std::wstring ReadGzipText(const std::string& path) {
    std::wstring text;
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) return text;
    char buf[65536];
    int n = 0;
    while ((n = gzread(f, buf, sizeof(buf))) > 0) {
        for (int k = 0; k < n; ++k) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(buf[k])));
    }
    gzclose(f);
    return text;
}

struct MpsCounts {
    int rows = 0;
    int cols = 0;
    long long nz = 0;
};

namespace countdetail {

inline std::wstring Trim(const std::wstring& s) {
    const std::size_t a = s.find_first_not_of(L" \t\r");
    if (a == std::wstring::npos) return L"";
    const std::size_t b = s.find_last_not_of(L" \t\r");
    return s.substr(a, b - a + 1);
}

inline std::wstring Cut(const std::wstring& s, std::size_t from, std::size_t to) {
    if (s.size() < from) return L"";
    return Trim(s.substr(from - 1, to - from + 1));
}

// The fields of a COLUMNS line: by fixed columns when the line keeps to them, else by blanks.
inline std::vector<std::wstring> ColumnFields(const std::wstring& raw) {
    const std::wstring line = raw.substr(0, raw.find_last_not_of(L" \t\r") + 1);
    bool fixed = line.size() <= 61;
    for (std::size_t c : {2u, 3u, 13u, 14u, 23u, 24u, 37u, 38u, 39u, 48u, 49u}) {
        if (c <= line.size() && line[c - 1] != L' ') fixed = false;
    }
    std::vector<std::wstring> f;
    if (fixed) {
        f = {Cut(line, 5, 12), Cut(line, 15, 22), Cut(line, 25, 36), Cut(line, 40, 47), Cut(line, 50, 61)};
        while (!f.empty() && f.back().empty()) f.pop_back();
    } else {
        std::wistringstream in(line);
        std::wstring t;
        while (in >> t) f.push_back(t);
    }
    return f;
}

}  // namespace countdetail

// Rows other than the objective and the dropped N rows, column runs, and the non-zero entries of
// declared rows other than the objective.
inline MpsCounts CountMps(const std::wstring& text) {
    using namespace countdetail;
    MpsCounts c;
    std::wistringstream in(text);
    std::wstring line;
    std::wstring section;
    std::wstring objective;
    std::wstring lastColumn;
    std::set<std::wstring> rows;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == L'*') continue;
        if (line[0] != L' ' && line[0] != L'\t') {
            std::wistringstream h(line);
            h >> section;
            continue;
        }
        if (section == L"ROWS") {
            const std::wstring type = Cut(line, 2, 3);
            const std::wstring name = line.size() > 4 ? Trim(line.substr(4)) : L"";
            if (type[0] == L'N') {
                if (objective.empty()) objective = name;
            } else {
                rows.insert(name);
                ++c.rows;
            }
        } else if (section == L"COLUMNS") {
            if (line.find(L"'MARKER'") != std::wstring::npos) continue;
            const std::vector<std::wstring> f = ColumnFields(line);
            if (f.size() < 3) continue;
            if (f[0] != lastColumn) {
                ++c.cols;
                lastColumn = f[0];
            }
            for (std::size_t k = 1; k + 1 < f.size(); k += 2) {
                if (f[k] == objective || rows.count(f[k]) == 0) continue;
                if (std::wcstod(f[k + 1].c_str(), nullptr) != 0.0) ++c.nz;
            }
        }
    }
    return c;
}

}  // namespace mpstest
}  // namespace tvo

#endif  // TVO_TESTS_READ_MPS_DATAFILES_H

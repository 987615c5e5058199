// A model whose log is collected, a scratch folder, and file helpers for the file entry tests.
#ifndef TVO_TESTS_READ_FILEIO_TESTUTIL_H
#define TVO_TESTS_READ_FILEIO_TESTUTIL_H

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "model/model.h"
#include "tools/exc.h"
#include "write/problemfile.h"

namespace tvo {
namespace fileiotest {

// Exc is the one type caught, so an exception of another type leaves this function and reaches the
// test.
inline int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exc& e) {
        return e.code_;
    }
    return TvoRetOk;
}

// The file's bytes, decompressed by zlib when it is a gzip file.
inline std::string GunzipFile(const std::string& path) {
    std::string bytes;
    // gzopen passes a file without a gzip header through unchanged, so plain and compressed files
    // are read by the same loop.
    gzFile f = gzopen(path.c_str(), "rb");
    // A file that does not open gives the same empty string as an empty file.
    if (f == nullptr) return bytes;
    char buf[65536];
    // gzread gives 0 at the end and -1 on an error; both stop the loop, and the text read so far
    // is returned.
    int n = 0;
    while ((n = gzread(f, buf, sizeof(buf))) > 0) bytes.append(buf, static_cast<std::size_t>(n));
    gzclose(f);
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Returns an empty string when the macro is not defined or the file does not exist, so a caller
// must test for that before opening the path.
inline std::string SharedFile(const char* relative) {
#ifdef TVO_SHARED_DATA_DIR
    const std::string path = std::string(TVO_SHARED_DATA_DIR) + "/" + relative;
    if (std::filesystem::exists(path)) return path;
#endif
    (void)relative;
    return std::string();
}

// Widens each char on its own without decoding, so only ASCII text keeps its meaning.
inline std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

class FileIoTest : public ::testing::Test {
protected:
    FileIoTest() : model_(nullptr) {}
    void SetUp() override {
        model_.GetTools().SetCallbackW(&FileIoTest::Collect, &log_);
        dir_ = std::filesystem::temp_directory_path() /
               ("tvo_fileio_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id and test name may have left.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::wstring WPath(const std::string& name) const { return Wide(Path(name)); }
    // The log grows over the whole test, so a match may come from an earlier call.
    bool Has(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }

    // The model as text in a format, for comparing two models.
    static std::wstring Text(Model& m, TvoProblemFormat format) {
        std::wstring text;
        Log& log = m.GetTools();
        WriteProblemString(m, log, text, TvoCompressionTypeNone, TvoEncodingTypeNone, format, true);
        return text;
    }

    static void Collect(TvoStream, const wchar_t* text, void* handle) {
        static_cast<std::wstring*>(handle)->append(text);
    }

    Model model_;
    std::wstring log_;
    std::filesystem::path dir_;
};

}  // namespace fileiotest
}  // namespace tvo

#endif  // TVO_TESTS_READ_FILEIO_TESTUTIL_H

// What the libFuzzer targets share: a quiet model made once per process, a model's counts, and the
// input written to a file of the process's own scratch folder, for the entries that read files.
#ifndef TVO_TESTS_FUZZ_FUZZ_COMMON_H
#define TVO_TESTS_FUZZ_FUZZ_COMMON_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tarvo.h"

namespace tvofuzz {

// Aborts the run, so that libFuzzer keeps the input: a reader answered what it never may.
inline void Fail(const char* what, int code) {
    std::fprintf(stderr, "fuzz check failed: %s (code %d)\n", what, code);
    std::abort();
}

// A bad input is a read error of its kind, never an internal error.
inline void CheckReadCode(int code) {
    if (code == TvoRetPosBug) Fail("a reader gave an internal error", code);
}

// How many constraints, variables and sets a model holds.
struct Counts {
    int cons = 0;
    int vars = 0;
    int sos = 0;
    bool operator!=(const Counts& o) const { return cons != o.cons || vars != o.vars || sos != o.sos; }
};

inline Counts CountsOf(TvoModel model) {
    Counts c;
    if (TvoGetCons(model, &c.cons) != TvoRetOk || TvoGetVars(model, &c.vars) != TvoRetOk ||
        TvoGetSos(model, &c.sos) != TvoRetOk)
        Fail("counting the model", -1);
    return c;
}

inline TvoModel MakeQuietModel() {
    TvoModel model = nullptr;
    if (TvoMakeModel(nullptr, &model) != TvoRetOk) Fail("TvoMakeModel", -1);
    TvoSetLoggingToConsole(model, TvoOff);
    return model;
}

// One model for the whole run; a read empties it first, so inputs do not leak into each other.
inline TvoModel SharedModel() {
    static TvoModel model = MakeQuietModel();
    return model;
}

// Writes the bytes to <scratch>/input<extension> and returns that path.
inline std::string WriteInput(const uint8_t* data, size_t size, const char* extension) {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("tvo_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string path = (dir / (std::string("input") + extension)).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return path;
}

}  // namespace tvofuzz

#endif  // TVO_TESTS_FUZZ_FUZZ_COMMON_H

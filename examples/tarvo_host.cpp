// Command-line host of libtarvo43. Until problem files and the solver land it only reports
// the library's version and build date.
#include <cstdio>

#include "tarvo.h"

int main(int argc, char** argv) {
    int major = 0, minor = 0, build = 0, year = 0, month = 0, day = 0, hour = 0;
    TvoGetTarvoVersion(&major, &minor, &build);
    TvoGetTarvoBuildDate(&year, &month, &day, &hour);
    std::printf("libtarvo43 %d.%d.%d built %04d-%02d-%02d %02d h\n", major, minor, build, year, month, day,
                hour);
    if (argc > 1) std::printf("model %s: reading and solving are not available yet\n", argv[1]);
    return 0;
}

// Version and build-date queries: the two exported functions that are not model wrappers.
#include <sstream>
#include <string>

#include "tarvo.h"

extern "C" {

TVO_API void TvoGetTarvoVersion(int* major, int* minor, int* build) {
    if (major) *major = 4;
    if (minor) *minor = 3;
    if (build) *build = 798;
}

TVO_API void TvoGetTarvoBuildDate(int* year, int* month, int* day, int* hour) {
    try {
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::istringstream date(__DATE__);
        std::string word;
        int d = 0, y = 0, m = 0;
        date >> word >> d >> y;
        for (int i = 0; i < 12; ++i)
            if (word == kMonths[i]) m = i + 1;
        std::string time(__TIME__);
        for (char& c : time)
            if (c == ':') c = ' ';
        std::istringstream clock(time);
        int h = 0, min = 0, sec = 0;
        clock >> h >> min >> sec;
        if (year) *year = y;
        if (month) *month = m;
        if (day) *day = d;
        if (hour) *hour = h;
    } catch (...) {
        // Nothing may leave an exported function; a failed parse leaves the outputs unwritten.
    }
}
}

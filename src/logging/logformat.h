// Field writers of the event lines. Each field sets its own width, alignment and number format,
// whatever an earlier field on the stream asked for; a text longer than its width is written whole.
#ifndef TVO_LOGGING_LOGFORMAT_H
#define TVO_LOGGING_LOGFORMAT_H

#include <ios>
#include <ostream>

#include "logging/log.h"

namespace tvo {
namespace logfmt {

enum Align { Left, Right };

inline void SetField(std::wostream& os, int width, Align align) {
    os.fill(L' ');
    os.width(width);
    os.setf(align == Left ? std::ios::left : std::ios::right, std::ios::adjustfield);
}

// A narrow text, widened character by character.
inline void Text(std::wostream& os, const char* text, int width, Align align) {
    SetField(os, width, align);
    LogPutNarrow(os, text);
}

inline void Integer(std::wostream& os, long long value, int width, Align align) {
    SetField(os, width, align);
    os << LogNumber(value);
}

inline void Scientific(std::wostream& os, double value, int digits, int width, Align align) {
    SetField(os, width, align);
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(digits);
    os << LogNumber(value);
}

inline void Fixed(std::wostream& os, double value, int decimals, int width, Align align) {
    SetField(os, width, align);
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.precision(decimals);
    os << LogNumber(value);
}

// The timed parts of a solve: timer, slot of the item's value at the start, time item.
constexpr LogTimedPart kPartOptimizer = {0, 0, TvoInfoDbOptTime};
constexpr int kTimerNodeOptimizer = 1;
constexpr LogTimedPart kPartMip = {2, 1, TvoInfoDbMipTime};
constexpr LogTimedPart kPartBranchCut = {3, 2, TvoInfoDbMipBranchCutTime};
constexpr LogTimedPart kPartSimplex = {4, 3, TvoInfoDbSimTime};
constexpr LogTimedPart kPartDualSimplex = {6, 5, TvoInfoDbSimDualTime};
constexpr LogTimedPart kPartPresolve = {7, 6, TvoInfoDbPreTime};
constexpr LogTimedPart kPartPostsolve = {8, 7, TvoInfoDbPostTime};
constexpr LogTimedPart kPartNetwork = {9, 8, TvoInfoDbNetTime};
constexpr LogTimedPart kPartPrimNetwork = {10, 9, TvoInfoDbNetPrimTime};

}  // namespace logfmt
}  // namespace tvo

#endif  // TVO_LOGGING_LOGFORMAT_H

// Rules of the LP text format shared by its reader and its writer.
#ifndef TVO_READ_LPFORMAT_H
#define TVO_READ_LPFORMAT_H

#include "tarvo.h"

namespace tvo {

// A side's sense when the side is absent.
constexpr int kLpNoSense = -1;
// Beyond these values a side counts as infinite when the two sides are combined.
constexpr double kLpInfThreshold = 1e30;

// One side of a constraint or bound entry: 'value sense' in front, 'sense value' behind.
struct LpSide {
    int sense;  // kLpNoSense or the TvoBoundKey a sense operator reads as
    double value;
};

// The bound key and bounds that a left side 'L s1' and a right side 's2 R' give together.
// False when the senses point different ways. reversed tells whether a chain of two '<=' or two
// '>=' gave its values against its senses ('5 <= x <= 2'), so that lower and upper came out
// exchanged.
bool LpCombineSides(LpSide left, LpSide right, TvoBoundKey& key, double& lo, double& up, bool& reversed);

// True when the reader takes the name back unchanged as a variable or constraint name: it starts
// with a name character other than ';', holds no blank, sign, colon or backslash, and is not a
// section keyword.
bool LpIsReadableName(const wchar_t* name);

}  // namespace tvo

#endif  // TVO_READ_LPFORMAT_H

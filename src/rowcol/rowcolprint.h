// Small pieces shared by the row and column table and its view: which bounds a key has, and the
// stream settings of their printing.
#ifndef TVO_ROWCOL_ROWCOLPRINT_H
#define TVO_ROWCOL_ROWCOLPRINT_H

#include <iomanip>
#include <ostream>

#include "logging/log.h"
#include "tarvo.h"

namespace tvo {
namespace rowcol {

inline bool HasLower(int key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
inline bool HasUpper(int key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

// The stream of s with the settings of the table printing: 5 digits, scientific, left.
inline std::wostream& PrintLine(Log& log, TvoStream s) {
    std::wostream& os = log.Logs(s, LogSrcGeneral, false);
    os << std::setprecision(5) << std::scientific << std::left;
    return os;
}

}  // namespace rowcol
}  // namespace tvo

#endif  // TVO_ROWCOL_ROWCOLPRINT_H

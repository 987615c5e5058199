// The one place where the solution record is instantiated, for double and long double, with the
// copies and conversions between the two precisions.
#include "solution/sol.h"

#include "solution/sol_display.ipp"
#include "solution/sol_displaylist.ipp"
#include "solution/sol_keylist.ipp"
#include "solution/sol_lifecycle.ipp"
#include "solution/sol_quality.ipp"
#include "solution/sol_report.ipp"
#include "solution/sol_sizing.ipp"
#include "solution/sol_slackstart.ipp"
#include "solution/sol_status.ipp"

namespace tvo {

template class Sol<double>;
template class Sol<long double>;

template Sol<double>::Sol(const Sol<long double>&);
template Sol<long double>::Sol(const Sol<double>&);

template void Sol<double>::Copy(const Sol<double>&, bool);
template void Sol<double>::Copy(const Sol<long double>&, bool);
template void Sol<long double>::Copy(const Sol<double>&, bool);
template void Sol<long double>::Copy(const Sol<long double>&, bool);

}  // namespace tvo

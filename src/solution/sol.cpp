// The one place where the solution record is instantiated, for double and long double, with the
// copies and conversions between the two precisions.
#include "solution/sol.h"

#include "solution/soldisplay.ipp"
#include "solution/soldisplaylist.ipp"
#include "solution/solkeylist.ipp"
#include "solution/sollifecycle.ipp"
#include "solution/solquality.ipp"
#include "solution/solreport.ipp"
#include "solution/solsizing.ipp"
#include "solution/solslackstart.ipp"
#include "solution/solstatus.ipp"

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

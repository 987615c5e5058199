// Parameter listings: every parameter, one parameter, or those away from their defaults.
//
// The tables hold slots that belong to no parameter (the last integer slot, double slot 12);
// the full listings go by the enumeration's members, so those slots get no block. Each label line
// sets its own right alignment, whatever an earlier listing left on the stream.
#include <ostream>

#include "interface/enums.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// The block of every member of the parameter group, in value order.
template <class T>
void PrintMembers(const Param<T>& table, int group, int end, TvoStream stream, Log& log) {
    for (int p = 0; p < end; ++p) {
        if (EnumMemberName(group, p)[0] != L'\0') table.PrintParam(stream, log, static_cast<std::size_t>(p));
    }
}

}  // namespace

void Model::PrintIntParam(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] { PrintMembers(prmint_, EnumIdxTvoParamInt, TvoPrmIntEnd, stream, tools_.GetLog()); });
}

void Model::PrintIntParamI(TvoParamInt param, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(stream, TvoStrError, TvoStrEnd);
            TvoDebugI(param, 0, TvoPrmIntEnd);
            CheckPrintStream(stream, true);
        },
        [&] { prmint_.PrintParam(stream, tools_.GetLog(), static_cast<std::size_t>(param)); });
}

void Model::PrintDbParam(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] { PrintMembers(prmdb_, EnumIdxTvoParamDb, TvoPrmDbEnd, stream, tools_.GetLog()); });
}

// Slot 12 passes the index check; its block shows the empty name that slot has.
void Model::PrintDbParamI(TvoParamDb param, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugI(stream, TvoStrError, TvoStrEnd);
            TvoDebugI(param, 0, TvoPrmDbEnd);
            CheckPrintStream(stream, true);
        },
        [&] { prmdb_.PrintParam(stream, tools_.GetLog(), static_cast<std::size_t>(param)); });
}

void Model::PrintNonDefaultParam(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] {
            tools_.Logs(stream, LogSrcGeneral, false) << L"Non default int param : " << std::endl;
            prmint_.PrintNonDefault(stream, tools_.GetLog());
            tools_.Logs(stream, LogSrcGeneral, false) << L"Non default double param : " << std::endl;
            prmdb_.PrintNonDefault(stream, tools_.GetLog());
        });
}

}  // namespace tvo

// The command record of one simplex iteration (SimCmd) and the ring of the last 1000 such records
// with per-flag statistics (SimHistory), through which the simplex steers itself.
//
// Both are used by one thread at a time and take no lock.
#ifndef TVO_TOOLS_SIMHISTORY_H
#define TVO_TOOLS_SIMHISTORY_H

#include <bitset>
#include <boost/circular_buffer.hpp>

namespace tvo {

// Bit numbers of the flag sets.
enum SimCmdId : int {
    SimCmdIsPrimalFeas = 0,
    SimCmdIsDualFeas = 1,
    SimCmdCheckPrimalFeas = 2,
    SimCmdCheckPrimalFeasLight = 3,
    SimCmdCheckDualFeas = 4,
    SimCmdCheckDualFeasLight = 5,
    SimCmdCalcPrimal = 6,
    SimCmdCalcDual = 7,
    SimCmdCalcDualSlacks = 8,
    SimCmdCalcObj = 9,
    SimCmdRefac = 10,
    SimCmdIsPhaseOne = 11,
    SimCmdDoPhaseOne = 12,
    SimCmdPerturb = 13,
    SimCmdSingular = 14,
    SimCmdLuReject = 15,
    SimCmdImproveNumerics = 16,
    SimCmdFailedFeasibility = 17,
    SimCmdFailedStability = 18,
    SimCmdFailedPivotStability = 19,
    SimCmdFailedRatio = 20,
    SimCmdFailedRay = 21,
    SimCmdFailedOpt = 22,
    SimCmdSwitchToQuad = 23,
    SimCmdSwitchToPrimal = 24,
    SimCmdSwitchToDual = 25,
    SimCmdStopOptimal = 26,
    SimCmdStopObjective = 27,
    SimCmdStopNumerical = 28,
    SimCmdRemovePerturb = 29,
    SimCmdRemoveShifts = 30,
    SimCmdRaiseMarko = 31,
    SimCmdPseudoEnd = 32  // the number of flags
};

// One iteration's record: a few values the simplex keeps, the pending commands and events, and
// every flag raised since the flags were last cleared. Flag indices outside 0 to 31 throw
// std::out_of_range (the bit set's own checked access).
class SimCmd {
public:
    SimCmd() { Clear(); }

    void Clear() {
        state_ = 0;
        iteration_ = -1;
        index1_ = -1;
        index2_ = -1;
        value_ = 0.0;
        ClearFlags();
    }

    bool IsSet(int i) const { return pending_.test(i); }
    void Set(int i) {
        pending_.set(i);
        everSet_.set(i);
    }
    // Handled: leaves the pending set; the ever-set set keeps it.
    void Unset(int i) { pending_.reset(i); }
    bool WasSet(int i) const { return everSet_.test(i); }
    void ClearFlags() {
        pending_.reset();
        everSet_.reset();
    }

    int state_;
    int iteration_;
    int index1_;
    int index2_;
    double value_;
    std::bitset<SimCmdPseudoEnd> pending_;
    std::bitset<SimCmdPseudoEnd> everSet_;
};

// The last 1000 records added, with per flag: the iteration of the latest record that had it and
// of the latest that did not, its count in the ring and its count since the last full reset.
// Flag indices of the getters must lie in 0 to 31.
class SimHistory {
public:
    static constexpr int kCapacity = 1000;

    SimHistory();

    int Size() const { return static_cast<int>(records_.size()); }
    void Add(const SimCmd& c);

    int GetPeriodCount(int i) const { return periodCount_[i]; }
    int GetLastSet(int i) const { return lastSet_[i]; }
    int GetLastUnset(int i) const { return lastUnset_[i]; }
    int GetTotalCount(int i) const { return totalCount_[i]; }

    // Clears every record in the ring (the ring keeps its length) and the statistics; the total
    // counts only when `all` is set.
    void Reset(bool all);

private:
    boost::circular_buffer<SimCmd> records_;
    int cleared_ = 0;  // the oldest records, which count as cleared
    int lastSet_[SimCmdPseudoEnd];
    int lastUnset_[SimCmdPseudoEnd];
    int periodCount_[SimCmdPseudoEnd];
    int totalCount_[SimCmdPseudoEnd];
};

}  // namespace tvo

#endif  // TVO_TOOLS_SIMHISTORY_H

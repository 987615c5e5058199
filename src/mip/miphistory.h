// The MIP event record (MipCmd) and the history of a MIP solve (MipHistory): a ring of the last
// 1000 records with per-flag bookkeeping, the MIP counterpart of the simplex history.
//
// A model keeps one, each Mip a copy of its creator's, each driver the address of its Mip's.
// Nothing appends records yet: a history holds its reset state for its whole life. Used by one
// thread at a time; no lock.
#ifndef TVO_MIP_MIPHISTORY_H
#define TVO_MIP_MIPHISTORY_H

#include <array>
#include <boost/circular_buffer.hpp>
#include <cstdint>

namespace tvo {

// One MIP event: a few values and two flag sets (pending, ever set).
class MipCmd {
public:
    MipCmd() { Clear(); }

    void Clear() {
        value1_ = 0;
        iteration_ = -1;
        value2_ = -1;
        value3_ = 0;
        value4_ = 0;
        pending_ = 0;
        everSet_ = 0;
    }

    std::int32_t value1_;
    std::int32_t iteration_;
    std::int64_t value2_;
    std::int64_t value3_;
    std::int64_t value4_;
    std::uint64_t pending_;
    std::uint64_t everSet_;
};

class MipHistory {
public:
    static constexpr int kCapacity = 1000;
    static constexpr int kNumFlags = 30;

    // An empty ring of kCapacity records (allocated now) and the arrays at their reset values.
    MipHistory();
    // Same capacity, same records oldest first, the arrays copied.
    MipHistory(const MipHistory& other) = default;
    MipHistory& operator=(const MipHistory& other) = default;

    // Records held; code 33 if the count does not fit an int.
    int Size() const;
    // Resets every held record (their number stays), last-set/last-unset to -1 and the period
    // counts to 0; the total counts too when all is set.
    void Clear(bool all);

private:
    friend class MipHistoryTestPeer;

    boost::circular_buffer<MipCmd> records_;
    std::array<std::int32_t, kNumFlags> lastSet_;
    std::array<std::int32_t, kNumFlags> lastUnset_;
    std::array<std::int32_t, kNumFlags> periodCount_;
    std::array<std::int32_t, kNumFlags> totalCount_;
};

}  // namespace tvo

#endif  // TVO_MIP_MIPHISTORY_H

// The library's own MIP solver factory: a Mip over the frame's members.
#include "mip/mipsolver.h"

#include "mip/mip.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Owns its Mip by value, so releasing the MipSolver destroys the search state with it.
class LibraryMip : public MipSolver {
public:
    // The solution, pool and info objects go in by address: results land in the caller's own
    // objects, which must therefore outlive the solve. The setup struct is only read here, to pick
    // out its members.
    explicit LibraryMip(const MipSetup& s)
        : mip_(s.tools, s.numCons, s.numVars, s.intParams, s.dbParams, s.objConst, s.consData, s.varsData,
               s.matrixCols, s.numSos, &s.sosTypes, s.sosMatrix, s.mipHistory, &s.sol, &s.solPool, &s.intInfo,
               &s.dbInfo, s.subMipLevel, s.debugSol, s.callback, s.callbackHandle, s.callbackUserData) {}
    void SetRestartLevel(int level) override { mip_.SetRestartCount(level); }
    void Optimize() override { mip_.Optimize(); }
    int GetReturnCode() const override { return mip_.GetReturnCode(); }

private:
    Mip mip_;
};

}  // namespace

std::unique_ptr<MipSolver> MakeMip(const MipSetup& setup) {
    TVO_TRY {
        return std::unique_ptr<MipSolver>(new LibraryMip(setup));
    }
    TVO_CATCH
}

}  // namespace tvo

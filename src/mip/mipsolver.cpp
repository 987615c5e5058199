// The library's own MIP solver factory.
#include "mip/mipsolver.h"

#include "tools/exc.h"

namespace tvo {

std::unique_ptr<MipSolver> MakeMip(const MipSetup& setup) {
    (void)setup;
    // The branch-and-cut search is not part of the library yet; the model's optimize entry
    // refuses a MIP before it reaches the frame, so only a direct caller gets here.
    TVO_THROW(TvoRetUnSupport);
}

}  // namespace tvo

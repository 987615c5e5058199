// Simplex::Optimize: the driver's steps with the dual simplex as the main pass and the primal
// pass as the clean-up, for both precisions.
#include "simplex/dual/dualsimplex.h"
#include "simplex/primalpass.h"
#include "simplex/simplexdriver.h"
#include "tools/exc.h"

namespace tvo {

template <class SimReal>
void Simplex<SimReal>::Optimize() {
    TVO_TRY {
        OptimizeWith<DualSimplex<SimReal>, PrimalPass<SimReal>>();
    }
    TVO_CATCH
}

template void Simplex<double>::Optimize();
template void Simplex<long double>::Optimize();

}  // namespace tvo

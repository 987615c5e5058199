// Row sparsification: equality rows added in multiples to other rows so that entries cancel. The
// record keeps every combination (source, target, multiplier, the target's old bounds and the
// coefficients it changed); postsolve restores the targets and hands the duals back to the sources.
#ifndef TVO_PRESOLVE_PRESOLVESPARSIFY_H
#define TVO_PRESOLVE_PRESOLVESPARSIFY_H

#include "presolve/presolveaction.h"

namespace tvo {

class PresolveWorkWrapper;
class Tools;
template <class T>
class Sol;
struct SparsifyRecorder;

// The multiplier most of a partner's ratios agree on: the last ratio when all agree (sameRatios),
// else the first of the longest run of the ascending ratios (within 1e-12 of the run's first; the
// first of equally long runs). Returns the run's length; the ratios may be reordered.
int SparsifyCommonRatio(double* ratios, int n, bool sameRatios, double& lambda);

class PresolveRowSparsify : public PresolveAction {
public:
    PresolveRowSparsify() : PresolveAction(ActRowSparsify) {}
    ~PresolveRowSparsify() override;
    // Pushed before it runs; a call that combines nothing stays on the stack empty.
    void Presolve(PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    Tools* tools = nullptr;
    long long numChanges = 0;
    long long numCombinations = 0;
    int* sources = nullptr;   // the equality row added
    int* targets = nullptr;   // the row changed
    char* oldKeys = nullptr;  // the target's key, lower and upper bound before
    double* oldLos = nullptr;
    double* oldUps = nullptr;
    double* multipliers = nullptr;      // target became target + multiplier x source
    long long* changeStarts = nullptr;  // numCombinations + 1 entries, the first 0
    int* changeCols = nullptr;          // a changed coefficient of the target, and its old value
    double* changeOldVals = nullptr;

private:
    // Subset pass: rows whose support holds a smaller equality row's, found through covers.
    void SubsetPass(SparsifyRecorder& rec, PresolveWorkWrapper& work);
    // Pairwise pass: rows that share most of an equality row's columns with one common ratio.
    void PairwisePass(SparsifyRecorder& rec, PresolveWorkWrapper& work);
    void FreeArrays() noexcept;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVESPARSIFY_H

// Parallel rows: each group keeps its first row with the intersected bounds of all members; the
// others leave as free rows. Postsolve restores every member's bounds and hands the kept row's
// dual to the member whose bound is active.
#ifndef TVO_PRESOLVE_PRESOLVEDUPLICATES_H
#define TVO_PRESOLVE_PRESOLVEDUPLICATES_H

#include "presolve/presolveaction.h"

namespace tvo {

class PresolveWorkWrapper;
class Tools;
template <class T>
class Sol;

class PresolveRowDuplicates : public PresolveAction {
public:
    PresolveRowDuplicates() : PresolveAction(ActRowDuplicates) {}
    ~PresolveRowDuplicates() override;
    // Pushed before it runs: the free-row records it pushes lie above it.
    void Presolve(PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    Tools* tools = nullptr;
    int numGroups = 0;
    int* groupStart = nullptr;  // numGroups + 1 entries
    int* members = nullptr;     // the kept row first in each group
    double* factors = nullptr;  // kept row = factor x member row
    char* savedKeys = nullptr;
    double* savedLos = nullptr;
    double* savedUps = nullptr;
    int removedRows = 0;

private:
    void FreeArrays() noexcept;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEDUPLICATES_H

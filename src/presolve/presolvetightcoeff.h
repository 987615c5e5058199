// One batch of coefficient changes made by the coefficient strengthening: the row-wise matrix,
// the row bounds and the activity sums are already changed when the record is filled; the record
// brings the column-wise copy along and, in postsolve, puts every coefficient and row bound back.
#ifndef TVO_PRESOLVE_PRESOLVETIGHTCOEFF_H
#define TVO_PRESOLVE_PRESOLVETIGHTCOEFF_H

#include "presolve/presolveaction.h"

namespace tvo {

class PresolveWorkWrapper;
class Tools;
template <class T>
class Sol;

// One change, for the walks that order the changes by column, by row or by recording position.
struct StrengthSortStruct {
    int pos;
    int row;
    int col;
    double oldVal;
    double newVal;
    double rowLo;
    double rowUp;
};

bool StrengthSortByCol(const StrengthSortStruct& a, const StrengthSortStruct& b);
bool StrengthSortByRow(const StrengthSortStruct& a, const StrengthSortStruct& b);
bool StrengthSortByPos(const StrengthSortStruct& a, const StrengthSortStruct& b);
// Larger first by the record's leading int key (16-byte records of an int key and more).
bool FirstIntDesc(const void* a, const void* b);

class PresolveTightCoeff : public PresolveAction {
public:
    PresolveTightCoeff() : PresolveAction(ActTightCoeff) {}
    ~PresolveTightCoeff() override;
    // Copies the n changes (in the order made) and applies them to the column-wise matrix.
    void Presolve(int n, int* rows, int* cols, double* oldVals, double* newVals, double* rowLos,
                  double* rowUps, PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    // Carries one solution back; records sorted by recording position.
    void PostsolveSol(Sol<double>& sol, const StrengthSortStruct* records, PresolveStats& stats,
                      PostsolveWorkWrapper& post);

    Tools* tools = nullptr;
    long long count = 0;
    int* rows = nullptr;
    int* cols = nullptr;
    double* oldVals = nullptr;
    double* newVals = nullptr;
    double* rowLos = nullptr;
    double* rowUps = nullptr;

private:
    void FreeArrays() noexcept;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVETIGHTCOEFF_H

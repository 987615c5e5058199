// One child of a branching decision. A single-variable child changes the bounds of one item and
// carries the change in its own fields; a branch-list child (branching on a clique) carries an
// owned list of bound changes instead, and its six key and bound accessors refuse to answer.
// Items are named by their combined index: constraint i is i, variable j is numCons + j.
#ifndef TVO_BRANCHSELECT_BRANCH_H
#define TVO_BRANCHSELECT_BRANCH_H

#include <memory>
#include <vector>

#include "tarvo.h"

namespace tvo {

// The bound changes of a branch-list child, element k of every array describing change k. Plain
// heap storage, not counted.
struct BranchList {
    int n = 0;
    std::vector<int> var;
    std::vector<double> x;
    std::vector<char> oldKey;
    std::vector<double> oldLo;
    std::vector<double> oldUp;
    std::vector<char> newKey;
    std::vector<double> newLo;
    std::vector<double> newUp;
};

typedef std::unique_ptr<BranchList> BranchListPtr;

class BranchVar {
public:
    // A single-variable child on no item: var -1, keys free, every value 0, not down.
    BranchVar();
    // A copy owns a list of its own with the same contents.
    BranchVar(const BranchVar& other);
    BranchVar(BranchVar&& other) noexcept { Swap(other); }
    // Copy-and-swap: the target's former list is released, and a = a is safe.
    BranchVar& operator=(BranchVar other) noexcept;
    ~BranchVar();

    void Swap(BranchVar& other) noexcept;

    // The ten scalar fields in order; code 33 when a list is held.
    void SetInfo(int var, double x, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                 double newUp, double childBound, bool down);
    // Copies the first n elements of each array into a new list; code 33 when a list is already
    // held, for n < 0, or for a null array with n > 0.
    void SetBranchList(int n, const int* var, const double* x, const char* oldKey, const double* oldLo,
                       const double* oldUp, const char* newKey, const double* newLo, const double* newUp);

    int GetVar() const { return var_; }
    double GetX() const { return x_; }
    double GetChildBound() const { return childBound_; }
    bool IsDown() const { return down_; }
    bool HasBranchList() const { return list_ != nullptr; }

    // Code 33 when a list is held.
    char GetOldKey() const;
    double GetOldLo() const;
    double GetOldUp() const;
    char GetNewKey() const;
    double GetNewLo() const;
    double GetNewUp() const;

    // n and pointers into the held list's own arrays, valid until this child is assigned to or
    // destroyed; code 33 when no list is held.
    void GetBranchList(int& n, const int** var, const double** x, const char** oldKey, const double** oldLo,
                       const double** oldUp, const char** newKey, const double** newLo,
                       const double** newUp) const;

private:
    int var_ = -1;
    double x_ = 0;
    char oldKey_ = TvoBndFr;
    double oldLo_ = 0;
    double oldUp_ = 0;
    char newKey_ = TvoBndFr;
    double newLo_ = 0;
    double newUp_ = 0;
    double childBound_ = 0;
    bool down_ = false;
    BranchListPtr list_;
};

}  // namespace tvo

#endif  // TVO_BRANCHSELECT_BRANCH_H

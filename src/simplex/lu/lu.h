// The LU factorization of a simplex basis, with everything that travels with it: the basis head
// it was made for, the pivot orders, the owner's dual pricing weights, counters and bounds the
// solves use, and the factorization parameters.
//
// The basis matrix B has m columns; a basis position holds a slack (variable j < m, whose column
// is -1 in row j) or a structural variable m + c (column c of the column-wise constraint matrix).
// A factorization renumbers the basis positions by the rows of their pivots, so that afterwards
// position r and row r name the same pivot.
//
// Names used elsewhere for these members: head = basishead_, pivInv = invdiag_, basisNz =
// basisnz_, colUnitEnd / colSlackEnd / rowUnitEnd / rowSlackEnd = colsingend_ / slackcolsingend_ /
// rowsingend_ / slackrowsingend_, maxAbsEntry = maxabsbasis_, singularPairs = sing_, headHash =
// colhashes_, stepBitmap = solvemarks_, solveStats = solvestats_; in U, uRow / uCol = row_ / col_
// with start / len / room = begin_ / size_ / room_; in Markowitz, colDone = mark_, numPivots =
// numpiv_; in L, colStart = begin_, rowIdx = idx_, etaRow = piv_, rowEta = vecof_, capacity =
// maxnz_, nnz = nz_, factorNnz = factnz_, numFactorEtas / numUpdateEtas = numfact_ / numupd_,
// firstEtaStep = firstpos_, stepRow / rowStep = perm_ / inv_; in Perm, inv = invperm_.
#ifndef TVO_SIMPLEX_LU_LU_H
#define TVO_SIMPLEX_LU_LU_H

#include "simplex/lu/lmatrix.h"
#include "simplex/lu/lusolvestats.h"
#include "simplex/lu/markowitz.h"
#include "simplex/lu/perm.h"
#include "simplex/lu/umatrix.h"
#include "vector/vectors.h"

namespace tvo {

class Matrix;
class Tools;

// Result of a factorization or an update.
typedef int LuRes;
enum LuResult {
    LuResOk = 0,            // success
    LuResSingular = 1,      // singular: completed with slack pivots, or an update found it singular
    LuResUpdateLimit = 4,   // update made, the owner should refactorize
    LuResUpdateFailed = 5,  // an update's accuracy check failed; not usable
    LuResNone = 6           // no factorization made since construction
};

template <class LuReal>
class Lu {
  public:
    Lu(Tools* tools, const Matrix* amatrix);
    ~Lu();
    Lu(const Lu&) = delete;
    Lu& operator=(const Lu&) = delete;

    // Sizes the factor for m rows; m equal to the present dimension changes nothing.
    void SetDim(int m);
    // Frees all storage; dimension 0, not factorized.
    void Clear();
    // Empties the factor, keeping dimension and storage for the next factorization.
    void TrashLu();
    // Factors are caches of their owners' bases: a swap clears both.
    void Swap(Lu& other);
    // Makes this factor a copy of another one of the same precision.
    void Copy(const Lu& other);

    bool GetIsFactorized() const { return isfactorized_; }
    void SetIsFactorized(bool f) { isfactorized_ = f; }
    // Per basis position before the last factorization: its position afterwards.
    const int* GetBasisPerm() const { return basisperm_; }
    int GetDim() const { return dim_; }
    // The singular pairs of the last factorization that returned 1: {row whose slack should
    // enter, basis position in the returned order}.
    int GetNumSing() const { return numsing_; }
    const IdxPair<int>* GetSing() const { return sing_; }
    void ResetSolveStats();

    // Update limit, search depth and Markowitz threshold for a new simplex run.
    void ResetParams();

    // Factorizes the basis named by basis (m variables, reordered in place to the pivot rows);
    // with permuteweights the dual weights follow the renumbering. Returns 0, or 1 for a singular
    // basis completed with slack pivots (the pairs in sing_).
    LuRes Factorize(int* basis, bool permuteweights);

    // The Markowitz threshold kept within [1e-5, 0.95].
    static LuReal ClampMarkoTol(LuReal t);

  private:
    // Factorization set-up: lays the basis out in U and pivots single-entry columns.
    void InitFactor(LuReal droptol);
    // Singleton passes over the whole basis.
    void DoColumnSing();
    void DoRowSing();
    // Kernel.
    void SetUpMarko();
    void EliminateKernel(LuReal droptol, LuReal threshold);
    void EliminateRowSing();
    void EliminateColSing();
    void FindPivot(int& row, int& col, int& pos, LuReal threshold);
    void EvaluateRow(int i, long double factor, LuReal threshold, long double& best);
    int ChooseInRow(int i, LuReal bound) const;
    void EliminatePivot(int r, int c, int pos, LuReal droptol);
    long long UpdateRow(int i, long long slot, int r, int c, LuReal v, LuReal droptol);
    void DoPivot(int k, int col, int row, LuReal pivot);
    // Completion and renumbering.
    void PatchSingular();
    void PermuteTrick(int* basis);
    void PermuteB(int* basis);
    long long SetUpUCol();

    // Removes row r from the active part of column c of the pattern (it joins the U part).
    void MoveToUPart(int c, int r);
    // Finds the entry of column c in row r from its last entry backwards; -1 when absent.
    long long FindInRow(int r, int c) const;

    Tools* tools_;
    const Matrix* amatrix_;
    int* basishead_;  // m: variable at each basis position
    LuRes status_;
    int dim_;
    long long basisnz_;  // entries of B, a slack counting 1
    int numupdates_;
    int slackcolsingend_;  // end of the leading run of empty U columns with slack pivots
    int colsingend_;       // end of the leading run of empty U columns
    int rowsingend_;       // end of the leading run of empty U rows
    int slackrowsingend_;  // end of the leading run of empty U rows with slack pivots
    int maxupdates_;
    LuReal markotol_;
    LuReal droptol_;
    int searchdepth_;
    Perm rowperm_;  // pivot rows: position <-> row
    Perm colperm_;  // pivot columns: position <-> basis position
    L<LuReal> l_;
    LuReal* invdiag_;  // m: per row, 1/pivot (-1 for a slack pivot)
    U<LuReal> u_;
    LuReal* work_;  // m: per column, the kernel's scattered pivot row
    Markowitz<LuReal> marko_;
    double maxabsbasis_;  // largest magnitude of a kept basis entry
    LuReal maxabsu_;      // largest magnitude stored in U (pivot reciprocals while factorizing)
    int numsing_;
    IdxPair<int>* sing_;  // m: singular pairs {row, column (basis position after renumbering)}
    int* basisperm_;      // m: per old basis position, its new position
    bool isfactorized_;
    bool hashvalid_;
    unsigned long* colhashes_;  // m
    int dualweightskind_;       // 1 dual steepest edge, 2 approximate, 4 none
    LuReal* dualweights_;       // m
    LuReal urowgrowth_;
    LuReal ucolgrowth_;
    LuReal lgrowth_;
    LuSolveStats solvestats_;
    int* solvemarks_;  // step bitmap of the semi-sparse solves, all zero between calls

    template <class>
    friend class Lu;
    template <class>
    friend struct LuTestPeer;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LU_H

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
// firstEtaStep = firstpos_, stepRow / rowStep = perm_ / inv_, minLRowStep = minlrowstep_,
// rowStart / rowEtaRow / rowVal = rowbegin_ / rowidx_ / rowval_; in Perm, inv = invperm_.
//
// Between factorizations the factor solves B x = b (Ftran: L etas, update etas, U) and y B = c
// (Btran: U, update etas, L) for sparse right-hand sides. Each stage runs a depth-first, a
// semi-sparse (step bitmap) or a dense kernel, chosen from the statistics of earlier solves of the
// same purpose (LuSolveWhere). After a basis change Update replaces a column of U in place
// (Forrest-Tomlin) until the update limit or an accuracy failure asks for a refactorization.
#ifndef TVO_SIMPLEX_LU_LU_H
#define TVO_SIMPLEX_LU_LU_H

#include <memory>

#include "simplex/lu/lmatrix.h"
#include "simplex/lu/lusolvestats.h"
#include "simplex/lu/markowitz.h"
#include "simplex/lu/perm.h"
#include "simplex/lu/umatrix.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {

class Matrix;
class Tools;

// The purpose of a solve; it only selects the block of solve statistics the solve learns from.
enum LuSolveWhere {
    FtranUpCol = 0,    // entering column; the spike is saved for the update
    FtranXb = 1,       // basic primal values
    BtranInvRow = 2,   // a row of the basis inverse
    BtranY = 3,        // dual values
    BtranUUpdate = 4,  // the U row eliminated inside an update
    FtranSwap = 5,     // bound swaps of the dual ratio test
    FtranWeiUpd = 6,   // dual steepest-edge weight update
    BtranSwap = 7,
    BtranWeiUpd = 8,
    UserFtran = 9,  // basis solves of the interface
    UserBtran = 10,
    LuSolveWhereSpare = 11
};

// Kernel family of one stage of a solve (Sort is never chosen).
enum class LuSolveMethod { Dfs = 0, SemiSparse = 1, Dense = 2, Sort = 3 };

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
    // Copy of a factor filled by Copy and not changed since (a saved factor): its row-wise L is
    // the one Copy builds from its etas, so it is taken as it is instead of being built again.
    void RestoreCopy(const Lu& saved);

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

    // ---- Basis change (lu_update.cpp) ----

    // Replaces the U column of basis position pos by the spike (the entering column after L and
    // the update etas, saved by the entering column's forward solve; consumed). alpha is the pivot
    // element of the basis change, tol the drop and singularity tolerance (positive). Returns 0,
    // 4 (done, refactorization asked), 1 (singular) or 5 (accuracy check failed); after 1 or 5
    // the factor must be factorized again. A factor without a valid factorization returns its
    // status (1 when that says success) and is left alone.
    LuRes Update(int pos, int enteringVar, LuReal alpha, SparseVector<LuReal, true>& spike, LuReal tol);
    int GetHead(int pos) const { return basishead_[pos]; }
    // Only the head entry changes (an entering column identical to the leaving one).
    void SetHead(int pos, int var) { basishead_[pos] = var; }

    // ---- Solves (lu_ftran*.cpp, lu_btran*.cpp) ----
    // Values v with |v| < tol are dropped; a value equal to tol and a NaN survive. out must be a
    // vector of the row dimension; its former entries are discarded. With allowSwap and an out of
    // this factor's context, out takes the solve's item array instead of a copy.

    // out := B^-1 in. save (may be null) receives the vector after L and the update etas.
    template <bool CompressedIn, bool CompressedOut>
    void FtranAuto(const SparseVector<LuReal, CompressedIn>& in, SparseVector<LuReal, CompressedOut>& out,
                   LuSolveWhere where, LuReal tol, SparseVector<LuReal, true>* save, bool allowSwap);
    // The same for a scattered right-hand side (nz rows in list, values in x, zero elsewhere);
    // x comes back all zero, list's contents are lost.
    template <bool Compressed>
    void FtranAutoDirect(int nz, int* list, LuReal* x, SparseVector<LuReal, Compressed>& out,
                         LuSolveWhere where, LuReal tol, SparseVector<LuReal, true>* save, bool allowSwap);
    // out := y with y B = in.
    template <bool CompressedIn, bool CompressedOut>
    void BtranAuto(const SparseVector<LuReal, CompressedIn>& in, SparseVector<LuReal, CompressedOut>& out,
                   LuSolveWhere where, LuReal tol, bool allowSwap);
    // The same for a scattered right-hand side; x comes back all zero, list is only read.
    template <bool Compressed>
    void BtranAutoDirect(int nz, const int* list, LuReal* x, SparseVector<LuReal, Compressed>& out,
                         LuSolveWhere where, LuReal tol, bool allowSwap);
    // The kernel family for a stage (module U or L) of a solve of purpose where whose list holds
    // nz rows, from the current statistics of that stage and purpose.
    LuSolveMethod ChooseSolveMethod(LuStatModule module, LuSolveWhere where, int nz) const;

    // ---- Parameters, sizes, weights, checks (lu_params.cpp) ----

    int GetMaxUpdates() const { return maxupdates_; }
    void SetMaxUpdates(int n) { maxupdates_ = n > 0 ? n : 0; }
    LuReal GetMarkoTol() const { return markotol_; }
    // Clamped to [1e-5, 0.95].
    void SetMarkoTol(LuReal t);
    LuReal GetDropTol() const { return droptol_; }
    void SetDropTol(LuReal t) { droptol_ = t; }
    int GetSearchDepth() const { return searchdepth_; }
    // Kept within [1, m].
    void SetSearchDepth(int d);
    // Update limit, Markowitz threshold, drop tolerance and search depth of a factor of the other
    // precision.
    template <class Other>
    void CopyParams(const Lu<Other>& other);
    int GetNumUpdates() const { return numupdates_; }
    // Off-diagonal entries of U.
    long long GetUNz() const { return u_.row_.nz_ - dim_; }
    // Entries of all L etas, and of the update etas alone.
    long long GetLNz() const { return l_.nz_; }
    long long GetLUpdatesNz() const { return l_.nz_ - l_.factnz_; }
    long long GetBasisNz() const { return basisnz_; }
    // A cheap condition estimate: the largest reciprocal pivot magnitude max |1/u_kk| (at least
    // 1) times the largest basis entry magnitude.
    LuReal GetCondEst() const;
    LuReal* GetDualWeights() { return dualweights_; }
    // Copies m weights; the tag stays.
    void SetDualWeights(const LuReal* w);
    // Copies m weights (a double factor refuses values beyond its range with the numeric
    // conversion's overflow failure) and sets the tag.
    void SaveDualWeights(const long double* w, int kind);
    int GetDualWeightsKind() const { return dualweightskind_; }
    void SetDualWeightsKind(int kind) { dualweightskind_ = kind; }
    // Advanced by every change of the weights' values or order made here (a write through
    // GetDualWeights is the writer's own): equal readings with no such write between them
    // vouch for the same weights.
    unsigned long long GetDualWeightsVersion() const { return dualweightsversion_; }
    // Weights and tag of a factor of the other precision and the same dimension (otherwise
    // nothing); into a double factor with the range test of SaveDualWeights.
    template <class Other>
    void CopyDualWeights(const Lu<Other>& other);
    void SetAMatrix(const Matrix* a) { amatrix_ = a; }
    // Whether the held factor fits a basis head (dim entries) by the column hashes; the head is
    // taken over only when every position matches.
    bool CheckLUHash(const int* head);
    void ClearLUHash() { hashvalid_ = false; }

private:
    // Frees the arrays the factorization holds beside its parts.
    void FreeOwnArrays();
    // Copy without the dual weights and the solve statistics: the factor alone. A fresh source
    // is a complete factorization (or a copy of one) without updates: its row-wise L is taken
    // as it is instead of being built again from the same etas.
    void CopyFactor(const Lu& other, bool freshSource);
    // Copy and RestoreCopy: the factor (its row-wise L taken as it is when freshSource), the dual
    // weights and the solve statistics.
    void CopyWhole(const Lu& other, bool freshSource);
    // The kept copies of recent factorizations (lu_factorize.cpp): the one made from this head
    // (of the given hash) on the same stored columns with the same parameters, or -1; taking
    // one back as Factorize would have left the factor; keeping the one just made in slot k,
    // whose input the factorization wrote at its start.
    int FindKeptFactor(const int* basis, unsigned long long hash);
    void TakeKeptFactor(int k, int* basis, bool permuteweights);
    int KeptSlotFor(unsigned long long hash);
    void KeepFactor(int k);
    // The dual weights follow the positions of the factorization's renumbered head.
    void MoveWeightsWithBasis();
    // TrashLu; with refill the U stores keep their starts, counts and rooms for the set-up of
    // the factorization that follows, which writes each of them before it reads it.
    void TrashFactor(bool refill);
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
    // DoPivot without its checks, for a step, row and column known to be free and in range.
    void RecordPivot(int k, int col, int row, LuReal pivot);
    // Completion and renumbering.
    void PatchSingular();
    void PermuteTrick(int* basis);
    void PermuteB(int* basis);
    long long SetUpUCol();

    // Removes row r from the active part of column c of the pattern (it joins the U part).
    void MoveToUPart(int c, int r);
    // Finds the entry of column c in row r from its last entry backwards; -1 when absent.
    long long FindInRow(int r, int c) const;

    // ---- Update internals (lu_update.cpp, lu_updaterow.cpp) ----

    // Removes the entry of index j from vector v of a U store (the last entry takes its slot).
    static void RemoveEntry(UMatrix<LuReal>& s, int v, int j);
    // Moves the row at step p to step t > p, the steps p+1..t one down, in both orders.
    void ShiftSteps(int p, int t);
    // Entries of the basis column of variable var (a slack counts 1).
    long long VarColumnNz(int var) const;
    // Eliminates the replaced row's entries at steps [firstStep, newStep) with the rows of U:
    // multipliers into L from etaEnd on, the new U row back in (n, idx, val).
    void BtranAutoUUpdate(int& n, int* idx, LuReal* val, int firstStep, int oldStep, int newStep,
                          LuReal& maxAbs, long long& etaEnd, LuReal tol);
    void BtranUDFS(int& n, int* idx, LuReal* val, int oldStep, int newStep, LuReal& maxAbs, long long& etaEnd,
                   LuSolveWhere where, LuReal tol);
    void BtranSemiSparseU(int& n, int* idx, LuReal* val, int firstStep, int oldStep, int newStep,
                          LuReal& maxAbs, long long& etaEnd, LuSolveWhere where, LuReal tol);
    // The search of the depth-first update elimination over the row store of U.
    static void BtranUDFSReach(LuReal tol, Tools* tools, int dim, int oldStep, int newStep, int& n, int* idx,
                               LuReal* val, int& numNodes, int& numLeaves, int* dfsList,
                               const long long* uStart, const int* uIdx, const int* uLen, const int* stepOf,
                               long long& touch);
    // Stores one multiplier of the update eta.
    void StoreMultiplier(long long& etaEnd, int i, LuReal m) {
        l_.idx_[etaEnd] = i;
        l_.val_[etaEnd] = m;
        ++etaEnd;
    }

    // ---- Solve kernels ----
    // Forward, L and update etas (lu_ftranl.cpp): in place on (nz, list, x).
    void FtranLDFS(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol);
    void FtranSemiSparseL(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol);
    void FtranDenseL(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol);
    void FtranLUpdates(int& nz, int* list, LuReal* x, SparseVector<LuReal, true>* save, LuSolveWhere where,
                       LuReal tol);
    // Forward, U (lu_ftranu.cpp): (row, value) pairs into out, x left all zero.
    void FtranUDFS(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out, LuSolveWhere where,
                   LuReal tol);
    void FtranSemiSparseU(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                          LuSolveWhere where, LuReal tol);
    void FtranDenseU(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out, LuSolveWhere where,
                     LuReal tol);
    // Backward, U (lu_btranu.cpp): result rows into outList, values into y, x left all zero.
    void BtranDenseU(int nzIn, const int* list, LuReal* x, int& nzOut, int* outList, LuReal* y,
                     LuSolveWhere where, LuReal tol);
    void BtranSemiSparseU(int nzIn, const int* list, LuReal* x, int& nzOut, int* outList, LuReal* y,
                          LuSolveWhere where, LuReal tol);
    void BtranUDFS(int nzIn, const int* list, LuReal* x, int& nzOut, int* outList, LuReal* y,
                   LuSolveWhere where, LuReal tol);
    // Backward, transposed update etas, newest first (lu_btran.cpp): in place.
    void BtranLUpdates(int& nz, int* list, LuReal* x, LuSolveWhere where, LuReal tol);
    // Backward, L (lu_btranl.cpp): pairs into out after nzOut, x left all zero.
    void BtranDenseL(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out, LuSolveWhere where,
                     LuReal tol);
    void BtranSemiSparseL(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out,
                          LuSolveWhere where, LuReal tol);
    void BtranLDFS(int nzIn, int* list, LuReal* x, int& nzOut, IdxPair<LuReal>* out, LuSolveWhere where,
                   LuReal tol);

    // Adds one to the counters numbered counter (current) and totCounter (total, numbered from
    // LuStatCounterCount) of a stage, and the positive amounts to NzIn, NzOut and NzTouch.
    void CountSolve(LuSolveWhere where, int stage, int counter, int totCounter, int nzIn, int nzOut,
                    long long touch);
    // One addition to a counter of a stage, current and total.
    void AddStat(LuSolveWhere where, int stage, LuStatCounter c, long long amount) {
        solvestats_.ModuleToAdd(where, stage).Add(c, amount);
    }
    // The method of a stage: the test hook when set, else ChooseSolveMethod.
    LuSolveMethod PickMethod(LuStatModule module, LuSolveWhere where, int nz) const;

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
    LuReal maxabsu_;      // largest magnitude stored in U, set when a factorization completes
    int numsing_;
    IdxPair<int>* sing_;  // m: singular pairs {row, column (basis position after renumbering)}
    int* basisperm_;      // m: per old basis position, its new position
    // Between the set-up and the column singleton pass: per U row slot, the column store
    // position of the same entry, and per column store position, the row slot. The pass moves
    // entries without searching the columns for them.
    long long* posofslot_;
    long long* slotofpos_;
    long long slotmapcap_;
    bool isfactorized_;
    bool hashvalid_;
    unsigned long* colhashes_;  // m
    int dualweightskind_;       // 1 dual steepest edge, 2 approximate, 4 none
    LuReal* dualweights_;       // m
    unsigned long long dualweightsversion_;
    LuReal urowgrowth_;
    LuReal ucolgrowth_;
    LuReal lgrowth_;
    LuSolveStats solvestats_;
    int* solvemarks_;  // step bitmap of the semi-sparse solves, all zero between calls
    // Copies of the last few complete factorizations of a small basis, each with what it was
    // made from: the head as given and the stored entries of its structural columns (per
    // position, in order). Factorizing is a function of these and of the parameters the copy
    // holds, so a basis given again unchanged gets its copy back instead of a new factorization.
    // Sibling nodes start from their parent's basis, and the search returns to recent ones.
    struct KeptFactor {
        std::unique_ptr<Lu> lu;
        int* input = nullptr;    // dim of lu
        int* colsize = nullptr;  // per position, stored entries of its column; 0 for a slack
        int* colidx = nullptr;
        double* colval = nullptr;
        long long colcap = 0;
        int numcols = 0;
        int numstored = 0;
        unsigned long long inputhash = 0;
        unsigned long long lastuse = 0;  // of keptclock_; the least recent slot is refilled
        bool valid = false;
    };
    static constexpr int kNumKeptFactors = 16;
    KeptFactor kept_[kNumKeptFactors];
    unsigned long long keptclock_;
    // Test hook: a method per stage (U, L; the update row in slot 2), -1 to choose as usual.
    int forcedmethod_[3];

    template <class>
    friend class Lu;
    template <class>
    friend struct LuTestPeer;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LU_H

// MipTransform: construction, sizing and the reformulation of the special ordered sets.
#include "transform/miptransform.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <vector>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Turns special ordered sets into binary columns and rows of the form a x <= b, appended behind
// the existing columns and rows. Reformulate saves the branch weights and calls AddSosSets, which
// copies the sets into row order, counts what is needed with CountSosRows and then builds it.
// Counting and building apply the same member tests and must agree exactly, because the new column
// indices are laid out from the counts. Indicators come first among the new columns, then segment
// binaries; the new rows are set rows, link rows and segment rows, in that order.
constexpr double kNoBound = 1e30;
constexpr int kSosTypeTwo = 2;

// The type alone decides: an integer variable with bounds 0 and 1 is not binary here and gets an
// indicator.
bool IsBinary(const RowColData& vars, int j) {
    return vars.GetTypes()[j] == TvoVarTypeBin;
}

// Only the fixed key counts. A ranged variable with both bounds 0 still gets an indicator, but no
// link rows, since both its sides come out as 0.
bool IsFixedAtZero(const RowColData& vars, int j) {
    return vars.GetKeys()[j] == TvoBndFx && vars.GetLos()[j] == 0.0;
}

bool HasLower(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}

bool HasUpper(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

// The link rows of one member: the value of M per side, 0 when that side needs no row. A side
// without bound can still move away from zero, so it is tied with the big-M value.
struct LinkSides {
    double upperM;
    double lowerM;
};

// A member ranged over [-3, 5] gives upperM = 5 and lowerM = 3, hence the rows x - 5z <= 0 and -x
// - 3z <= 0, which force x to 0 when z is 0. With lower bound 0 and no upper bound the result is
// upperM = bigM and lowerM = 0, so one row is enough.
LinkSides MemberLinks(const RowColData& vars, int j, double bigM) {
    const char key = vars.GetKeys()[j];
    const double lo = vars.GetLos()[j];
    const double up = vars.GetUps()[j];
    LinkSides sides{0.0, 0.0};
    // The key is tested before the value, so a bound value is used only when the key says that the
    // bound exists.
    if (!HasUpper(key))
        sides.upperM = bigM;
    else if (up > 0.0)
        sides.upperM = up;
    if (!HasLower(key))
        sides.lowerM = bigM;
    else if (lo < 0.0)
        sides.lowerM = -lo;
    return sides;
}

// Rows collected in storage order before they are appended in one call.
class RowList {
public:
    // The leading 0 in starts_ gives it one entry more than there are closed rows: row r covers
    // the entries from starts_[r] up to, but not including, starts_[r + 1].
    explicit RowList(Tools& tools)
        : starts_(1, 0, MemStl<long long>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
          idx_(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
          val_(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)) {}

    // Entries belong to an open row until EndRow closes it; Rows does not count an open row.
    void Add(int j, double v) {
        idx_.push_back(j);
        val_.push_back(v);
    }
    void EndRow() { starts_.push_back(static_cast<long long>(idx_.size())); }
    int Rows() const { return static_cast<int>(starts_.size()) - 1; }
    // Shifts the other list's offsets by the entries already here and skips its leading 0. Starts
    // {0, 2, 5} followed by {0, 3} become {0, 2, 5, 8}. Both lists must have their last row
    // closed, or entries would slip into the wrong row.
    void Append(const RowList& other) {
        const long long base = static_cast<long long>(idx_.size());
        idx_.insert(idx_.end(), other.idx_.begin(), other.idx_.end());
        val_.insert(val_.end(), other.val_.begin(), other.val_.end());
        for (std::size_t r = 1; r < other.starts_.size(); ++r) starts_.push_back(base + other.starts_[r]);
    }
    // As with any vector, these pointers hold only until the list grows again.
    const long long* Starts() const { return starts_.data(); }
    const int* Idx() const { return idx_.data(); }
    const double* Val() const { return val_.data(); }

private:
    TvoVector<long long> starts_;
    TvoVector<int> idx_;
    TvoVector<double> val_;
};

}  // namespace

// The four member vectors draw on the allocator of the tools' memory manager, so the tools must
// outlive this object.
MipTransform::MipTransform(Tools& tools, int numCons, int numVars, Param<int>& intParams,
                           Param<double>& dbParams, double objConst, RowColData& consData,
                           RowColData& varsData, Matrix& matrixCols, Matrix& matrixRows, int numSos,
                           TvoVector<int>* sosTypes, Matrix* sosMatrix, Sol<double>* sol,
                           SolutionPool* solPool, Info<long long>* intInfo, Info<double>* dbInfo,
                           Sol<double>* debugSol)
    : tools_(&tools),
      numCons_(numCons),
      numVars_(numVars),
      intParams_(&intParams),
      dbParams_(&dbParams),
      consData_(&consData),
      varsData_(&varsData),
      objConst_(objConst),
      matrixCols_(&matrixCols),
      matrixRows_(&matrixRows),
      numSos_(numSos),
      sosTypes_(sosTypes),
      sosMatrix_(sosMatrix),
      sol_(sol),
      solPool_(solPool),
      intInfo_(intInfo),
      dbInfo_(dbInfo),
      curTools_(&tools),
      curNumCons_(numCons),
      curNumVars_(numVars),
      curConsData_(&consData),
      curVarsData_(&varsData),
      curObjConst_(objConst),
      curMatrixCols_(&matrixCols),
      curMatrixRows_(&matrixRows),
      curSol_(sol),
      curSolPool_(solPool),
      savedConsBranchWeights_(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      savedVarsBranchWeights_(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      addedCons_(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      addedVars_(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      undone_(false),
      debugSol_(debugSol) {}

// The weights are saved first because AddSosSets overwrites those of existing columns that are set
// members. Call it once per object: addedCons_ and addedVars_ are filled without being cleared,
// and AddSosSets compares their sizes with the counts of the current call.
void MipTransform::Reformulate() {
    TVO_TRY {
        const double* consWeights = curConsData_->GetBranchWeights();
        const double* varsWeights = curVarsData_->GetBranchWeights();
        savedConsBranchWeights_.assign(static_cast<std::size_t>(curNumCons_), 0.0);
        savedVarsBranchWeights_.assign(static_cast<std::size_t>(curNumVars_), 0.0);
        if (curNumCons_ > 0)
            std::copy(consWeights, consWeights + curNumCons_, savedConsBranchWeights_.begin());
        if (curNumVars_ > 0)
            std::copy(varsWeights, varsWeights + curNumVars_, savedVarsBranchWeights_.begin());
        AddSosSets();
    }
    TVO_CATCH
}

// A set without an entry in the type table, or with no table at all, is treated as type 1.
bool MipTransform::IsTypeTwo(int s) const {
    return sosTypes_ != nullptr && s < static_cast<int>(sosTypes_->size()) && (*sosTypes_)[s] == kSosTypeTwo;
}

// Works on a copy, so the reordering does not touch the caller's set matrix. Afterwards stored
// vector s holds the members of set s, which the loops over GetVecIdx(s) rely on.
void MipTransform::CopySosRows(Matrix& rows) const {
    if (sosMatrix_ == nullptr) TVO_THROW(TvoRetPosBug);
    rows.ApiCopyR(*sosMatrix_);
    if (rows.IsColOrder()) {
        rows.ApiApplyCache();
        rows.ApiTranspose();
    }
    rows.ApiApplyCache();
    // The set matrix must be as wide as the current column count, so sets described before columns
    // were added are rejected here.
    if (rows.GetCons() != numSos_ || rows.GetVars() != curNumVars_) TVO_THROW(TvoRetPosBug);
}

// A dry run of AddSosSets that changes nothing. One type-2 set of three continuous variables over
// [0, 4] gives 1 set row, 3 link rows and 4 segment rows, so 8 rows, and 3 indicators plus 2
// segment binaries, so 5 columns.
MipTransform::Counts MipTransform::CountSosRows(const Matrix& rows) const {
    Counts counts;
    const RowColData& vars = *curVarsData_;
    const double bigM = dbParams_->GetElem(TvoPrmDbMipBigM).Get(ParamCur);
    std::vector<char> marked(static_cast<std::size_t>(curNumVars_), 0);
    for (int s = 0; s < numSos_; ++s) {
        const int len = rows.GetVecLen(s);
        const int* idx = rows.GetVecIdx(s);
        ++counts.rows;
        // With two members, both are neighbours in any order, so the set row alone is enough and
        // no segments are counted. AddSosSets must skip the same sets.
        if (IsTypeTwo(s) && len >= 3) {
            counts.segments += len - 1;
            counts.rows += len + 1;
        }
        for (int k = 0; k < len; ++k) {
            const int j = idx[k];
            // Checked before the index is first used. AddSosSets runs this count on its own copy
            // before building, so it can use the indices without testing them again.
            if (j < 0 || j >= curNumVars_) TVO_THROW(TvoRetPosBug);
            // A variable shared by several sets is counted once, matching the single indicator it
            // gets. A binary member needs neither a column nor link rows.
            if (IsBinary(vars, j) || marked[j]) continue;
            marked[j] = 1;
            if (IsFixedAtZero(vars, j)) continue;
            ++counts.cols;
            const LinkSides sides = MemberLinks(vars, j, bigM);
            if (sides.upperM > 0.0) ++counts.rows;
            if (sides.lowerM > 0.0) ++counts.rows;
        }
    }
    // cols includes the segments; AddSosSets subtracts them again to find where the segment
    // columns start.
    counts.cols += counts.segments;
    return counts;
}

// The outputs are zeroed first, so a problem without sets reports zeros. The count reads the
// current bounds and big-M value, and changing either before Reformulate can change the number of
// rows.
void MipTransform::RequireSosSets(int& rows, int& cols, long long& nz) {
    TVO_TRY {
        rows = 0;
        cols = 0;
        nz = 0;
        if (numSos_ < 1) return;
        Matrix sosRows(*curTools_, MemStatMipTreeWorkers);
        CopySosRows(sosRows);
        const Counts counts = CountSosRows(sosRows);
        rows = counts.rows;
        cols = counts.cols;
    }
    TVO_CATCH
}

void MipTransform::AddSosSets() {
    TVO_TRY {
        if (numSos_ < 1) return;
        const int m = curNumCons_;
        const int n = curNumVars_;
        Matrix sosRows(*curTools_, MemStatMipTreeWorkers);
        CopySosRows(sosRows);
        const Counts counts = CountSosRows(sosRows);
        const int R = counts.rows;
        const int V = counts.cols;
        const int numIndicators = V - counts.segments;
        const double bigM = dbParams_->GetElem(TvoPrmDbMipBigM).Get(ParamCur);
        curTools_->GetMem()->SetSize(static_cast<unsigned long>(m + R), static_cast<unsigned long>(n + V),
                                     static_cast<unsigned long>(m + n + R + V));

        const RowColData& vars = *curVarsData_;
        std::vector<int> indicatorOf(static_cast<std::size_t>(n), -1);
        std::vector<int> occurrences(static_cast<std::size_t>(n + V), 0);
        std::vector<double> weightSum(static_cast<std::size_t>(n + V), 0.0);
        std::vector<double> setRowUps(static_cast<std::size_t>(numSos_), 1.0);
        RowList setRows(*curTools_);
        RowList linkRows(*curTools_);
        RowList segmentRows(*curTools_);
        std::vector<int> setColumns;
        std::vector<int> order;
        int nextIndicator = n;
        int nextSegment = n + numIndicators;

        for (int s = 0; s < numSos_; ++s) {
            const int len = sosRows.GetVecLen(s);
            const int* idx = sosRows.GetVecIdx(s);
            const double* wts = sosRows.GetVecVal(s);
            // Set rows are the first appended, so the row of set s is m + s whatever else the sets
            // need.
            addedCons_.push_back(m + s);
            // W is the largest absolute weight in the set, but at least 1, and scales the branch
            // weights below.
            double W = 1.0;
            for (int k = 0; k < len; ++k) W = std::max(W, std::fabs(wts[k]));
            setColumns.assign(static_cast<std::size_t>(len), 0);
            for (int k = 0; k < len; ++k) {
                const int j = idx[k];
                // A binary member or one fixed at zero stands for itself in the set row; any other
                // is replaced by its indicator.
                int c = j;
                if (!IsBinary(vars, j) && !IsFixedAtZero(vars, j)) {
                    // Indicators are numbered in the order their variables are first met. Link
                    // rows are written only then, so later sets reuse the indicator without
                    // repeating them.
                    if (indicatorOf[j] < 0) {
                        indicatorOf[j] = nextIndicator++;
                        addedVars_.push_back(indicatorOf[j]);
                        const LinkSides sides = MemberLinks(vars, j, bigM);
                        if (sides.upperM > 0.0) {
                            linkRows.Add(j, 1.0);
                            linkRows.Add(indicatorOf[j], -sides.upperM);
                            linkRows.EndRow();
                        }
                        // The lower side is negated to fit the a x <= b form: x >= -3z becomes -x
                        // - 3z <= 0.
                        if (sides.lowerM > 0.0) {
                            linkRows.Add(j, -1.0);
                            linkRows.Add(indicatorOf[j], -sides.lowerM);
                            linkRows.EndRow();
                        }
                    }
                    c = indicatorOf[j];
                }
                // Kept by storage position, so that the segment rows can look up columns through
                // the sorted order.
                setColumns[k] = c;
                setRows.Add(c, 1.0);
                ++occurrences[c];
                // Light members get large values: weights 1, 2 and 4 give W = 4 and add 4, 2 and
                // 1. Weights below 1, negative ones included, count as 1. The sum is later divided
                // by the number of sets the column occurs in.
                weightSum[c] += W / std::max(wts[k], 1.0);
            }
            setRows.EndRow();
            if (!IsTypeTwo(s)) continue;
            // Two members may be nonzero in a type-2 set; that they are neighbours is enforced by
            // the segment rows alone.
            setRowUps[s] = 2.0;
            if (len < 3) continue;
            // Segment t joins the members at sorted positions t and t + 1.
            order.resize(static_cast<std::size_t>(len));
            std::iota(order.begin(), order.end(), 0);
            // The sort moves positions, not members, so weights and columns stay matched. Being
            // stable, it leaves members of equal weight in storage order, which fixes who their
            // neighbours are.
            std::stable_sort(order.begin(), order.end(), [wts](int a, int b) { return wts[a] < wts[b]; });
            const int firstSegment = nextSegment;
            // The choice row lets at most one segment be 1. It must come first in the block,
            // because its upper bound is later set at the block's first row.
            for (int t = 0; t < len - 1; ++t) segmentRows.Add(firstSegment + t, 1.0);
            segmentRows.EndRow();
            // For sorted members c0, c1, c2 and segments y0, y1 the rows are c0 - y0 <= 0, c1 - y0
            // - y1 <= 0 and c2 - y1 <= 0. Choosing y0 = 1 forces y1 = 0 and so c2 = 0, leaving c0
            // and c1 free. The first and last members touch only one segment, hence the two tests
            // on p.
            for (int p = 0; p < len; ++p) {
                segmentRows.Add(setColumns[order[p]], 1.0);
                if (p > 0) segmentRows.Add(firstSegment + p - 1, -1.0);
                if (p < len - 1) segmentRows.Add(firstSegment + p, -1.0);
                segmentRows.EndRow();
            }
            nextSegment += len - 1;
        }
        for (int t = n + numIndicators; t < n + V; ++t) addedVars_.push_back(t);
        if (nextIndicator != n + numIndicators || nextSegment != n + V ||
            setRows.Rows() + linkRows.Rows() + segmentRows.Rows() != R)
            TVO_THROW(TvoRetPosBug);

        // Row data: set rows, then link rows, then segment rows, all of the form a x <= b.
        std::vector<TvoBoundKey> rowKeys(static_cast<std::size_t>(R), TvoBndUp);
        std::vector<double> rowLos(static_cast<std::size_t>(R), -kNoBound);
        std::vector<double> rowUps(static_cast<std::size_t>(R), 0.0);
        for (int s = 0; s < numSos_; ++s) rowUps[s] = setRowUps[s];
        const int firstSegmentRow = numSos_ + linkRows.Rows();
        for (int r = firstSegmentRow, s = 0; s < numSos_; ++s) {
            // Walks the segment blocks in the order they were built, so the test for skipping a
            // set must stay the same as in the build loop.
            const int len = sosRows.GetVecLen(s);
            if (!IsTypeTwo(s) || len < 3) continue;
            rowUps[r] = 1.0;  // the segment choice row
            // A block is the choice row plus one row per member. After a set of three members the
            // next block starts 4 rows further on; the member rows keep the upper bound 0.
            r += len + 1;
        }
        for (int r = numSos_; r < R; ++r) addedCons_.push_back(m + r);
        curConsData_->Expand(R, nullptr, rowKeys.data(), nullptr, rowLos.data(), rowUps.data(), nullptr);

        std::vector<TvoVarType> colTypes(static_cast<std::size_t>(V), TvoVarTypeBin);
        std::vector<TvoBoundKey> colKeys(static_cast<std::size_t>(V), TvoBndRa);
        std::vector<double> colLos(static_cast<std::size_t>(V), 0.0);
        std::vector<double> colUps(static_cast<std::size_t>(V), 1.0);
        curVarsData_->Expand(V, colTypes.data(), colKeys.data(), nullptr, colLos.data(), colUps.data(),
                             nullptr);

        double* bw = curVarsData_->GetBranchWeightsRW();
        for (int j = 0; j < n + V; ++j)
            if (occurrences[j] > 0) bw[j] = (bw[j] + weightSum[j] / occurrences[j]) * 0.5;
        for (int j = n; j < n + V; ++j)
            if (occurrences[j] > 0) bw[j] = (bw[j] + weightSum[j] / occurrences[j]) * 0.5;

        setRows.Append(linkRows);
        setRows.Append(segmentRows);
        curMatrixCols_->ApiAppendEmptyVars(V);
        curMatrixCols_->ApiAppendCons(R, setRows.Starts(), setRows.Idx(), setRows.Val());
        curMatrixCols_->ApiApplyCache();
        if (!curMatrixCols_->IsColOrder()) curMatrixCols_->ApiSetColumnOrder();
        curMatrixRows_->ApiTransposeCopy(*curMatrixCols_, true);

        if (intParams_->GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) > 3)
            curTools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false)
                << L"MIP reformulator added " << R << L" constraints and " << V << L" variables due to "
                << numSos_ << L" SOS sets" << std::endl;

        curNumCons_ += R;
        curNumVars_ += V;
        if (curSol_ != nullptr) {
            // The solution must grow by the same R and V as the tables, or CheckSizes below would
            // throw.
            curSol_->ExpandCons(R);
            curSol_->ExpandVars(V);
        }
        if (curSolPool_ != nullptr) {
            // The pool is optional like the solution, but CheckSizes does not look at it, so a
            // wrong count here would go unnoticed.
            curSolPool_->ExpandCons(R);
            curSolPool_->ExpandVars(V);
        }
        if (static_cast<int>(addedCons_.size()) != R || static_cast<int>(addedVars_.size()) != V)
            TVO_THROW(TvoRetPosBug);
        CheckSizes(true);
    }
    TVO_CATCH
}

// Compares the stored sizes with curNumCons_ and curNumVars_, so both counts must be updated
// before the call. The row-ordered matrix is checked only on request.
void MipTransform::CheckSizes(bool withMatrixRows) const {
    if (curConsData_->n_ != curNumCons_ || curVarsData_->n_ != curNumVars_) TVO_THROW(TvoRetPosBug);
    if (curMatrixCols_->GetCons() != curNumCons_ || curMatrixCols_->GetVars() != curNumVars_)
        TVO_THROW(TvoRetPosBug);
    // The row-ordered companion is the transpose: its columns are the problem's rows.
    if (withMatrixRows &&
        (curMatrixRows_->GetVars() != curNumCons_ || curMatrixRows_->GetCons() != curNumVars_))
        TVO_THROW(TvoRetPosBug);
    // A null solution is accepted; one that is present must match in both dimensions.
    if (curSol_ != nullptr && (curSol_->GetNumCons() != curNumCons_ || curSol_->GetNumVars() != curNumVars_))
        TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo

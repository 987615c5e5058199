// Tree worker: bulk copies of row and column data for the heuristics, and the root LP solution.
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Makes the vector exactly count long, dropping what it held; a count of 0 leaves it empty. The
// source must offer at least count entries, as nothing here checks its length.
template <class T>
void CopyPrefix(TvoVector<T>& to, const T* from, int count) {
    to.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) to[static_cast<std::size_t>(i)] = from[i];
}

// The first rows entries of the row data and cols of the column data into the eleven vectors.
void CopyRowColData(const RowColData& cons, int rows, const RowColData& vars, int cols,
                    TvoVector<char>& rowTypes, TvoVector<char>& rowKeys, TvoVector<double>& rowLo,
                    TvoVector<double>& rowUp, TvoVector<double>& rowWeights, TvoVector<char>& colTypes,
                    TvoVector<double>& colObj, TvoVector<char>& colKeys, TvoVector<double>& colLo,
                    TvoVector<double>& colUp, TvoVector<double>& colWeights) {
    // The six column vectors all get cols entries and the five row vectors rows entries, so one
    // index reads matching data within either group.
    CopyPrefix(rowTypes, cons.GetTypes(), rows);
    CopyPrefix(rowKeys, cons.GetKeys(), rows);
    CopyPrefix(rowLo, cons.GetLos(), rows);
    CopyPrefix(rowUp, cons.GetUps(), rows);
    CopyPrefix(rowWeights, cons.GetBranchWeights(), rows);
    CopyPrefix(colTypes, vars.GetTypes(), cols);
    CopyPrefix(colObj, vars.GetObj(), cols);
    CopyPrefix(colKeys, vars.GetKeys(), cols);
    CopyPrefix(colLo, vars.GetLos(), cols);
    CopyPrefix(colUp, vars.GetUps(), cols);
    CopyPrefix(colWeights, vars.GetBranchWeights(), cols);
}

}  // namespace

// Takes the bounds that hold in the whole tree, in the problem's own numbering and without cut
// rows.
void TreeWorker::CopyGlobalRowColData(TvoVector<char>& rowTypes, TvoVector<char>& rowKeys,
                                      TvoVector<double>& rowLo, TvoVector<double>& rowUp,
                                      TvoVector<double>& rowWeights, TvoVector<char>& colTypes,
                                      TvoVector<double>& colObj, TvoVector<char>& colKeys,
                                      TvoVector<double>& colLo, TvoVector<double>& colUp,
                                      TvoVector<double>& colWeights) {
    CopyRowColData(*globalCons_, numCons_, *globalVars_, numVars_, rowTypes, rowKeys, rowLo, rowUp,
                   rowWeights, colTypes, colObj, colKeys, colLo, colUp, colWeights);
}

// Takes the node LP's data instead. The cut rows come after the problem's rows: with 100 rows and
// 5 cuts the row vectors have 105 entries, the cuts at 100 to 104. Columns are in LP order, so
// lpPermVars_ is needed to find the original one.
void TreeWorker::ComGetBoundData(TvoVector<char>& rowTypes, TvoVector<char>& rowKeys,
                                 TvoVector<double>& rowLo, TvoVector<double>& rowUp,
                                 TvoVector<double>& rowWeights, TvoVector<char>& colTypes,
                                 TvoVector<double>& colObj, TvoVector<char>& colKeys,
                                 TvoVector<double>& colLo, TvoVector<double>& colUp,
                                 TvoVector<double>& colWeights) {
    CopyRowColData(*lpConsData_, lpCons_ + numLpCuts_, *lpVarsData_, lpVars_, rowTypes, rowKeys, rowLo, rowUp,
                   rowWeights, colTypes, colObj, colKeys, colLo, colUp, colWeights);
}

// Copies into the solution the worker already owns, so that object must exist and the caller keeps
// its own.
void TreeWorker::SetSolRootLp(const Sol<double>& s) {
    rootLpSol_->Copy(s, false);
}

}  // namespace tvo

// The CG/MIR round: node-LP rows scored, each taken as a start row in score order, aggregated
// with partner rows that cancel interior continuous columns, and the best CG/MIR cut of each
// start row submitted.
#ifndef TVO_CUTS_MIR_H
#define TVO_CUTS_MIR_H

#include <vector>

#include "cuts/cuts.h"
#include "memmanager/memstl.h"
#include "tools/binheap.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

class Tools;

// The round state kept in the worker's generator slot of CutMethodMir; the round only makes sure
// it exists.
class CutsCgMir {
public:
    CutsCgMir(Tools& tools, TreeWorker& worker);
    Tools& tools;
    TreeWorker& worker;
    TvoVector<int> rowCounts0;
    TvoVector<int> rowCounts1;
    TvoVector<int> colCounts0;
    TvoVector<int> colCounts1;
};

// Scores of rows that were not scored, and the side of a bound that is not there.
constexpr double CgMirNoScore = -1e30;
constexpr double CgMirInf = 1e30;

// The data of one CG/MIR round (everything lives for one call).
class CgMirRound {
public:
    CgMirRound(TreeWorker& worker, long long maxNz, int maxAggr);
    CgMirRound(const CgMirRound&) = delete;
    CgMirRound& operator=(const CgMirRound&) = delete;

    // Column norms, fractional counts, reduced-cost sums and tightest bounds.
    void SetUpColumns();
    // Scores of the eligible rows, into rowHeap.
    void ScoreRows();
    // The aggregation of one start row; leaves the best cut (possibly none) in bestCut.
    void Aggregate(int r);

    int RowLen(int r) const;
    bool IsInt(int c) const;
    bool IsFrac(int c) const;
    double Dist(int c) const;

    TreeWorker& worker;
    Tools& tools;
    int numRows;
    int numCols;
    long long maxNz;
    int maxAggr;
    double tolInt;
    bool many = false;
    int bounds = 0;

    SparseVector<double, false> mult0;
    SparseVector<double, false> mult1;
    CutsCgMirGenerator<double> gen;
    SparseVector<double, false> rowMult;
    SparseVector<double, false> aggrRow;
    IntVector intCols;
    SparseVector<double, false> bestCut;
    TvoVector<int> countInt;
    TvoVector<int> countCont;
    TvoVector<double> rowRc;
    TvoVector<double> rowScore;
    TvoVector<double> colNorm;
    TvoVector<double> colLo;
    TvoVector<double> colUp;
    BinaryHeap<int, double, BinCmpMax<double>> rowHeap;

    // The best cut of the current start row.
    char bestKey = TvoBndFr;
    double bestLo = 0;
    double bestUp = 0;
    bool bestLocal = false;
    double bestViol = 0;
    double bestDelta = 0;

private:
    void NegateRowMult();
    void BuildBases();
    void CutTrials(int& orient);
    void BuildFactors(std::vector<double>& factors, double minAbs, double maxAbs);
    void Trials(double factor, double signedFactor, bool inOrientationLoop);
    void Judge(CutsCgMirGeneratorCut first, CutsCgMirGeneratorCut second, double signedFactor,
               bool inOrientationLoop);
    void CompactPropagate(CutsCgMirGeneratorCut kind);
    bool PartnerStep(int& lastLen, int& nCont, int& nInterior);
    double Draw();
};

CutRet CgMir(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);

}  // namespace tvo

#endif  // TVO_CUTS_MIR_H

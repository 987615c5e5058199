// The network solve: a linear program whose every column is a network arc goes to the primal
// network simplex instead of presolve and the dual simplex.
#include "optimize/networksolve.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "network/netlu.h"
#include "network/primalnetwork.h"
#include "optimize/optimize.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/excinfo.h"
#include "tools/helperbounds.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Room for the arcs beyond the rows and columns.
constexpr double kArcArrayGrowth = 1.2;
// Work vectors of the length rows plus columns.
constexpr int kPoolBoth = 2;

// The extra node's row lives in the solution only while the network simplex runs. On any way out
// that did not hand the result over, the half-written solution is dropped with the row.
class ExtraRootRow {
public:
    explicit ExtraRootRow(Sol<double>& sol) : sol_(sol), active_(false) {}
    ~ExtraRootRow() {
        if (!active_) return;
        try {
            sol_.Undefine();
            sol_.DeleteCons(1);
        } catch (...) {
            // Shrinking vectors allocates nothing; the exception in flight is the outcome.
        }
    }
    ExtraRootRow(const ExtraRootRow&) = delete;
    ExtraRootRow& operator=(const ExtraRootRow&) = delete;

    void Add() {
        sol_.ExpandCons(1);
        active_ = true;
    }
    void Remove() {
        active_ = false;
        sol_.DeleteCons(1);
    }

private:
    Sol<double>& sol_;
    bool active_;
};

// Magnitudes from here on are infinite.
constexpr double kInfinity = 1e30;

// The key of an item without its sides at infinity where they bound nothing (a lower bound at or
// below -1e30, an upper bound at or above 1e30): the network simplex computes with the bounds of
// its key, and an infinite one would make its flows and objective NaN.
char KeyWithoutInfiniteSides(char key, double lo, double up) {
    const bool loOff = HasLoBound(key) && lo <= -kInfinity;
    const bool upOff = HasUpBound(key) && up >= kInfinity;
    if (key == TvoBndFx || (!loOff && !upOff)) return key;
    const bool hasLo = HasLoBound(key) && !loOff;
    const bool hasUp = HasUpBound(key) && !upOff;
    if (hasLo) return TvoBndLo;
    return hasUp ? TvoBndUp : TvoBndFr;
}

NetEdge<double> MakeArc(char key, double lo, double up, double cost, int from, int to) {
    NetEdge<double> a{};
    a.boundKey = static_cast<TvoBoundKey>(KeyWithoutInfiniteSides(key, lo, up));
    a.status = TvoStaUn;
    a.up = up;
    a.lo = lo;
    a.cost = cost;
    a.from = from;
    a.to = to;
    return a;
}

}  // namespace

bool NetworkArcEnds(int len, const int* idx, const double* val, int& from, int& to) {
    int counted = 0;
    int head = -1;
    int tail = -1;
    for (int k = 0; k < len; ++k) {
        const double a = val[k];
        if (std::fabs(a) <= kNetworkArcTol) continue;
        ++counted;
        if (std::fabs(a - 1.0) <= kNetworkArcTol) head = idx[k];
        if (std::fabs(a + 1.0) <= kNetworkArcTol) tail = idx[k];
    }
    if (counted != 2 || head < 0 || tail < 0) return false;
    from = tail;
    to = head;
    return true;
}

void DrawNetworkArcOrder(Tools& tools, int count, int* positionMap, int* inverseMap) {
    TVO_TRY {
        for (int k = 0; k < count; ++k) positionMap[k] = k;
        for (int k = count - 1; k >= 1; --k) std::swap(positionMap[k], positionMap[tools.Uniform(k + 1)]);
        for (int k = 0; k < count; ++k) inverseMap[positionMap[k]] = k;
    }
    TVO_CATCH
}

void Optimizer::SolveNetwork() {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        const int total = m + n;
        tools_.Logs(TvoStrLog, LogSrcNetwork, TvoWhereOptSimNetStart, intParams_, dbParams_, intInfo_,
                    dbInfo_, false)
            << L"" << std::endl;
        intInfo_.Reset();
        dbInfo_.Reset();

        const double arcRoom = (static_cast<double>(total) + 1.0) * kArcArrayGrowth;
        SmartPtr<NetEdge<double>> arcsPtr(&tools_, MemStatOther, static_cast<unsigned long>(arcRoom),
                                          __FILE__, __LINE__);
        NetEdge<double>* arcs = arcsPtr.GetPtr();
        const unsigned long rows = static_cast<unsigned long>(m) + 1;
        tools_.GetMem()->SetSize(rows, static_cast<unsigned long>(n), rows + static_cast<unsigned long>(n));
        lu_.SetDim(m);
        SmartPtrPool<int> positionPtr(&tools_, kPoolBoth, __FILE__, __LINE__);
        SmartPtrPool<int> inversePtr(&tools_, kPoolBoth, __FILE__, __LINE__);
        int* positionMap = positionPtr.GetPtr();
        int* inverseMap = inversePtr.GetPtr();

        // A start point names its arcs in model order; otherwise the order is drawn, and each arc
        // is built at its drawn position.
        if (sol_.IsDefined()) {
            for (int k = 0; k < total; ++k) positionMap[k] = inverseMap[k] = k;
        } else {
            DrawNetworkArcOrder(tools_, total, positionMap, inverseMap);
        }

        const char* consKeys = consData_.GetKeys();
        const double* consLo = consData_.GetLos();
        const double* consUp = consData_.GetUps();
        for (int i = 0; i < m; ++i)
            arcs[inverseMap[i]] = MakeArc(consKeys[i], consLo[i], consUp[i], 0.0, i, m);
        // Columns are read as stored vectors; anything else is a broken caller.
        if (n > 0 && (!matrixCols_.IsColOrder() || matrixCols_.GetVecNum() < n)) TVO_THROW(TvoRetPosBug);
        const char* varKeys = varsData_.GetKeys();
        const double* varLo = varsData_.GetLos();
        const double* varUp = varsData_.GetUps();
        const double* cost = varsData_.GetObj();
        for (int j = 0; j < n; ++j) {
            int from = 0;
            int to = 0;
            if (!NetworkArcEnds(matrixCols_.GetVecLen(j), matrixCols_.GetVecIdx(j), matrixCols_.GetVecVal(j),
                                from, to)) {
                tools_.Logs(TvoStrError, LogSrcNetwork, false)
                    << L"Variable " << j << L" is not a network arc" << std::endl;
                TVO_THROW(TvoRetNotNet);
            }
            arcs[inverseMap[m + j]] = MakeArc(varKeys[j], varLo[j], varUp[j], cost[j], from, to);
        }

        ExtraRootRow rootRow(sol_);
        rootRow.Add();

        int& simLogLevel = intParams_.GetElem(TvoPrmIntSimLogLevel).Get(ParamCur);
        simLogLevel = std::min(intParams_.GetElem(TvoPrmIntLogLevel).Get(ParamCur), simLogLevel);
        if (simLogLevel < 3) intParams_.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) = 1;

        NetLu<double> netLu(tools_, tools_.GetLog());
        netLu.SetDim(m);
        TvoSolStatus status = TvoSolStatUnk;
        int stopCode = TvoRetOk;
        try {
            PrimalNetwork<double> network(tools_, tools_.GetLog(), m, n, intParams_, objConst_, dbParams_,
                                          positionMap, inverseMap, arcs, netLu, sol_, intInfo_, dbInfo_);
            network.Optimize();
            status = static_cast<TvoSolStatus>(network.GetStatus());
        } catch (Exc& e) {
            // A user stop and numerical trouble are outcomes of the run, not faults of the model.
            if (e.code_ != TvoRetUserTerm && e.code_ != TvoRetNumerical) throw;
            stopCode = e.code_;
        }

        if (stopCode != TvoRetOk) {
            // Nothing of a stopped run is a solution; the caller may start over from scratch.
            sol_.Undefine();
            rootRow.Remove();
            RecordStatus(stopCode);
        } else {
            sol_.SetDefined();
            rootRow.Remove();
            // After the row is gone, so that rays are sized for the model's rows.
            sol_.SetSolStatus(status);
        }

        tools_.Logs(TvoStrLog, LogSrcNetwork, TvoWhereOptSimNetEnd, intParams_, dbParams_, intInfo_, dbInfo_,
                    false)
            << L"" << std::endl;
    }
    TVO_CATCH
}

}  // namespace tvo

// The node-LP environment's way back: a nested solution in node-LP space with a basis. The basic
// and superbasic items farthest inside their bounds become basic (free rows first, integer columns
// ahead of continuous ones); the others settle at the bound they sit on.
#include <cmath>

#include "heuristic/heurtools_submip.h"
#include "mip/mip.h"
#include "rowcol/rowcoldata.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

constexpr double kFarInside = 1e30;
constexpr int kItemKind = 2;  // heap over rows plus columns

// How far x lies inside the bounds the key has (kFarInside without any).
double Inside(char key, double lo, double up, double x) {
    double d = kFarInside;
    if (HasLoBound(key)) {
        d = x - lo;
        if (d >= kFarInside) d = kFarInside;
    }
    if (HasUpBound(key)) d = std::min(d, up - x);
    return d;
}

// A superbasic item not made basic takes the bound it sits on.
void Settle(char& status, double& x, char key, double lo, double up, double tol) {
    if (status != TvoStaSb) return;
    if (key == TvoBndFx) {
        status = TvoStaFx;
        x = lo;
    } else if ((key == TvoBndLo || key == TvoBndRa) && std::fabs(x - lo) < tol) {
        status = TvoStaLo;
    } else if ((key == TvoBndUp || key == TvoBndRa) && std::fabs(x - up) < tol) {
        status = TvoStaUp;
    }
}

}  // namespace

Sol<double> SubMippingLocal::ConvertSol(const Sol<double>& subSol) {
    TVO_TRY {
        MapBack(subSol);
        TreeWorker& w = *worker_;
        const double tol = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        Tools::Generator& random = w.GetTools().GetGenerator();
        const RowColData& cons = w.GetLpCons();
        const RowColData& vars = w.GetLpVars();
        const int rows = rows_;
        const int cols = cols_;
        if (result_.GetNumCons() != rows || result_.GetNumVars() != cols || cons.GetSize() != rows ||
            vars.GetSize() != cols)
            TVO_THROW(TvoRetPosBug);
        BinaryHeap<int, double, BinCmpMax<double>> heap(&w.GetTools(), false, kItemKind);
        heap.Init();
        char* ks = result_.ModifyKs();
        double* xs = result_.ModifyXs();
        char* kx = result_.ModifyKx();
        double* xx = result_.ModifyXx();
        for (int i = 0; i < rows; ++i) {
            if (ks[i] != TvoStaBa && ks[i] != TvoStaSb) continue;
            const double d = Inside(cons.GetKeys()[i], cons.GetLos()[i], cons.GetUps()[i], xs[i]);
            const double u1 = random();
            const double u2 = random();
            heap.Update(i, d + 0.001 * u1 + 1e-10 * u2);
            ks[i] = TvoStaSb;
        }
        for (int j = 0; j < cols; ++j) {
            if (kx[j] != TvoStaBa && kx[j] != TvoStaSb) continue;
            double d = Inside(vars.GetKeys()[j], vars.GetLos()[j], vars.GetUps()[j], xx[j]);
            const char type = vars.GetTypes()[j];
            if (d > 1e-6 && IsIntegerType(type)) d *= 100;
            heap.Update(rows + j, d + 1e-10 * random());
            kx[j] = TvoStaSb;
        }
        int* head = result_.ModifyBasisHead();
        for (int p = 0; p < rows && heap.Size() > 0; ++p) {
            int item = 0;
            double score = 0.0;
            heap.Pop(item, score);
            head[p] = item;
            if (item < rows)
                ks[item] = TvoStaBa;
            else
                kx[item - rows] = TvoStaBa;
        }
        heap.Clear();
        heap.Release();
        for (int i = 0; i < rows; ++i)
            Settle(ks[i], xs[i], cons.GetKeys()[i], cons.GetLos()[i], cons.GetUps()[i], tol);
        for (int j = 0; j < cols; ++j)
            Settle(kx[j], xx[j], vars.GetKeys()[j], vars.GetLos()[j], vars.GetUps()[j], tol);
        result_.SetSolStatus(TvoSolStatIntFeas);
        result_.SetDefined();
        return Sol<double>(result_);
    }
    TVO_CATCH
}

}  // namespace tvo

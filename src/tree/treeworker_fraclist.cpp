// Tree worker: the fractional integer variables of the node-LP solution with their widths and
// scores, in basis order or in a random order.
#include <algorithm>
#include <cmath>

#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Variables without both bounds get a wide domain; a bounded one's width is capped.
constexpr double kUnboundedWidth = 500.0;
constexpr double kMaxWidth = 100.0;
constexpr double kMinPricingWeight = 1e-6;

}  // namespace

void TreeWorker::GetFracList(TvoVector<int>& vars, TvoVector<int>& basisPos, TvoVector<double>& fractions,
                             TvoVector<double>& widths, TvoVector<double>& scores, double& sum,
                             bool shuffle) {
    TVO_TRY {
        vars.clear();
        basisPos.clear();
        fractions.clear();
        widths.clear();
        scores.clear();
        sum = 0.0;
        const double tol = dbParam_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        const int rows = lpCons_ + numLpCuts_;
        const Sol<double>& lp = *lpSol_;
        const int* head = lp.GetBasisHead();
        const double* weights = lu_->GetDualWeights();
        const int weightDim = lu_->GetDim();

        SmartPtrPool<int> orderPool(lpTools_.get(), 2, __FILE__, __LINE__);
        int* order = orderPool.GetPtr();
        const int numPos = head != nullptr ? rows : 0;

        // Every array is read through a pointer taken once: the appends below may alias anything,
        // which would otherwise reload each array per position.
        const Sol<double>& node = *nodeLpSol_;
        const double* nodeXs = node.GetXs();
        const double* nodeXx = node.GetXx();
        const int* permCons = lpPermCons_.data();
        const int* permVars = lpPermVars_.data();
        const RowColData& cons = *localCons_;
        const RowColData& cols = *localVars_;
        const char* consTypes = cons.GetTypes();
        const char* consKeys = cons.GetKeys();
        const double* consLos = cons.GetLos();
        const double* consUps = cons.GetUps();
        const char* colTypes = cols.GetTypes();
        const char* colKeys = cols.GetKeys();
        const double* colLos = cols.GetLos();
        const double* colUps = cols.GetUps();
        const int lpCons = lpCons_;
        const int lpVars = lpVars_;
        const int numCons = numCons_;
        double widthSum = 0.0;
        double scoreSum = 0.0;
        // One basic item: a row or a column of the node LP, with its own arrays.
        auto take = [&](int pos, int item, int reported, const double* xs, const char* keys,
                        const double* los, const double* ups) __attribute__((always_inline)) {
            const double value = xs[item];
            const char key = keys[item];
            const double lo = los[item];
            const double up = ups[item];
            const double f = std::fabs(value - std::floor(value));
            const double d = std::min(f, 1.0 - f);
            const bool inBounds = !(HasLoBound(key) && value < lo) && !(HasUpBound(key) && value > up);
            if (!inBounds || d <= tol) return;
            const double width =
                key == TvoBndRa || key == TvoBndFx ? std::min(up - lo, kMaxWidth) : kUnboundedWidth;
            const double w = weights != nullptr && pos < weightDim ? weights[pos] : 1.0;
            const double score = (1.0 - d) * (1.0 - d) / std::sqrt(std::max(kMinPricingWeight, w));
            vars.push_back(reported);
            basisPos.push_back(pos);
            fractions.push_back(f);
            widths.push_back(width);
            scores.push_back(score);
            widthSum += width;
            scoreSum += score;
            sum += d;
        };
        // The basis positions in their own order find the basic integer items (a row's item, or
        // numCons plus a column's; -1 for anything else) and start the visiting order: decided in
        // the shuffled walk, row or column and integer or not followed no pattern. Unsigned
        // ranges: a negative head entry (a position without a basic item) falls outside both, as
        // does a cut row.
        SmartPtrPool<int> itemPool(lpTools_.get(), 2, __FILE__, __LINE__);
        int* basicInt = itemPool.GetPtr();
        const auto rowEnd = static_cast<unsigned>(lpCons);
        const auto colEnd = static_cast<unsigned>(lpVars);
        const int none = -1;
        const char noType = TvoVarTypeCont;
        for (int pos = 0; pos < numPos; ++pos) {
            const int b = head[pos];
            const bool isRow = static_cast<unsigned>(b) < rowEnd;
            const bool isCol = static_cast<unsigned>(b) - static_cast<unsigned>(rows) < colEnd;
            const int item = *(isRow ? permCons + b : isCol ? permVars + (b - rows) : &none);
            const char type = *(isRow ? consTypes + item : isCol ? colTypes + item : &noType);
            const int reported = isRow ? item : numCons + item;
            basicInt[pos] = IsIntegerType(type) ? reported : -1;
            order[pos] = pos;
        }
        // The positions holding a basic integer item, in visiting order, compacted in a loop of
        // their own (the appends would keep its position on the stack), then visited.
        const int* listed = order;
        int numListed = 0;
        if (shuffle) {
            // The shuffle fixes order[k] at its step k, from the back, and never touches a slot
            // above k again: each position is listed into the top of the array as it becomes final,
            // which keeps the shuffled order without a second pass. Nothing reads slot k after its
            // step (the listing writes at k or above it), so the swap writes only slot j. The
            // generator's own draws, inline: Tools::Uniform makes the same ones through a call.
            Tools::Generator& gen = tools_->GetGenerator();
            int top = numPos;
            auto list = [&](int pos) {
                order[top - 1] = pos;
                top -= basicInt[pos] >= 0 ? 1 : 0;
            };
            gen.BelowDescending(numPos - 1, [&](int k, int j) {
                const int pos = order[j];
                order[j] = order[k];
                list(pos);
            });
            if (numPos > 0) list(order[0]);
            listed = order + top;
            numListed = numPos - top;
        } else {
            for (int pos = 0; pos < numPos; ++pos) {
                order[numListed] = pos;
                numListed += basicInt[pos] >= 0 ? 1 : 0;
            }
        }
        for (int o = 0; o < numListed; ++o) {
            const int pos = listed[o];
            const int reported = basicInt[pos];
            if (reported < numCons)
                take(pos, reported, reported, nodeXs, consKeys, consLos, consUps);
            else
                take(pos, reported - numCons, reported, nodeXx, colKeys, colLos, colUps);
        }
        const double count = static_cast<double>(std::max<std::size_t>(vars.size(), 1));
        widths.push_back(widthSum / count);
        scores.push_back(scoreSum / count);
    }
    TVO_CATCH
}

}  // namespace tvo

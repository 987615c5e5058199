// Tree worker: the fractional integer variables of the node-LP solution with their widths and
// scores, in basis order or in a random order.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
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
        std::iota(order, order + numPos, 0);
        if (shuffle)
            for (int k = numPos - 1; k >= 1; --k) std::swap(order[k], order[tools_->Uniform(k + 1)]);

        const Sol<double>& node = *nodeLpSol_;
        double widthSum = 0.0;
        double scoreSum = 0.0;
        for (int o = 0; o < numPos; ++o) {
            const int pos = order[o];
            const int b = head[pos];
            const RowColData* data;
            int item;
            double value;
            int reported;
            if (b >= 0 && b < lpCons_) {
                item = lpPermCons_[static_cast<std::size_t>(b)];
                data = localCons_.get();
                value = node.GetXs()[item];
                reported = item;
            } else if (b >= rows && b < rows + lpVars_) {
                item = lpPermVars_[static_cast<std::size_t>(b - rows)];
                data = localVars_.get();
                value = node.GetXx()[item];
                reported = numCons_ + item;
            } else {
                // A cut row, or the placeholder of a position without a basic item.
                continue;
            }
            if (!IsIntegerType(data->GetTypes()[item])) continue;
            const char key = data->GetKeys()[item];
            const double lo = data->GetLos()[item];
            const double up = data->GetUps()[item];
            const double width =
                key == TvoBndRa || key == TvoBndFx ? std::min(up - lo, kMaxWidth) : kUnboundedWidth;
            const double f = std::fabs(value - std::floor(value));
            const double d = std::min(f, 1.0 - f);
            const bool inBounds = !(HasLoBound(key) && value < lo) && !(HasUpBound(key) && value > up);
            if (!inBounds || d <= tol) continue;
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
        }
        const double count = static_cast<double>(std::max<std::size_t>(vars.size(), 1));
        widths.push_back(widthSum / count);
        scores.push_back(scoreSum / count);
    }
    TVO_CATCH
}

}  // namespace tvo

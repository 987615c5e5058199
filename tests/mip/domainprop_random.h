// Seeded random small MIPs for the domain propagation tests: keys Fr/Lo/Up/Ra/Fx, every type,
// coefficients in +-{0.5, 1, 2, 3}, empty rows and columns included.
#ifndef TVO_TESTS_MIP_DOMAINPROP_RANDOM_H
#define TVO_TESTS_MIP_DOMAINPROP_RANDOM_H

#include <random>
#include <vector>

#include "transform/lptestproblem.h"

namespace tvo {

class RandomPropMip {
public:
    explicit RandomPropMip(unsigned seed) : rng_(seed) {
        m = Pick(5);
        n = 1 + Pick(6);
        for (int i = 0; i < m; ++i) rows.push_back(Item(false));
        for (int j = 0; j < n; ++j) cols.push_back(Item(true));
        a.assign(m, std::vector<double>(n, 0.0));
        for (auto& row : a)
            for (double& v : row)
                if (Pick(2) == 0) v = kCoefs[Pick(8)];
        for (int j = 0; j < n; ++j) types.push_back(Type());
    }

    int Pick(int k) { return static_cast<int>(rng_() % static_cast<unsigned>(k)); }
    // A bounded item (Fx with equal bounds); a column gets an objective coefficient two times in three.
    LpItem Item(bool col) {
        const TvoBoundKey key = static_cast<TvoBoundKey>(Pick(5));
        const double l = Pick(5) - 2;
        const double u = key == TvoBndFx ? l : l + 1 + Pick(4);
        const double c = col && Pick(3) != 0 ? kCoefs[Pick(8)] * (Pick(2) + 1) : 0.0;
        return LpItem{key, l, u, c};
    }
    char Type() {
        static const char kTypes[] = {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeSemiInt};
        return kTypes[Pick(4)];
    }

    int m = 0;
    int n = 0;
    std::vector<LpItem> rows;
    std::vector<LpItem> cols;
    Dense a;
    std::vector<char> types;

private:
    static constexpr double kCoefs[] = {0.5, 1, 2, 3, -0.5, -1, -2, -3};
    std::mt19937 rng_;
};

}  // namespace tvo

#endif  // TVO_TESTS_MIP_DOMAINPROP_RANDOM_H

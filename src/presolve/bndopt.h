// The bound optimizer: the smallest and largest value of one variable, or of one constraint's
// activity, over a relaxation made of a neighbourhood of the item in the matrix.
//
// The neighbourhood is copied into a private sub-model, where the item's value is maximized and
// then minimized with the ordinary optimize entry. Items are numbered constraints first: item
// i < numCons is constraint i, item numCons + j is variable j. The object is its own context
// (log, memory pools, random generator); the generator runs on from call to call, so two calls
// for one item may pick different neighbourhoods.
#ifndef TVO_PRESOLVE_BNDOPT_H
#define TVO_PRESOLVE_BNDOPT_H

#include <memory>
#include <vector>

#include "memmanager/memstl.h"
#include "tarvo.h"
#include "tools/tools.h"

namespace tvo {

class Model;
class Matrix;
class RowColData;

class BndOpt : public Tools {
public:
    // Over a model's data; with prepare the matrix is brought into column order with its changes
    // applied and the row-ordered copy rebuilt.
    BndOpt(Model& model, bool prepare);
    // Over a problem's pieces, both matrices ready.
    BndOpt(int numCons, int numVars, RowColData* consData, RowColData* varsData, Matrix* matrixCols,
           Matrix* matrixRows);
    ~BndOpt();
    BndOpt(const BndOpt&) = delete;
    BndOpt& operator=(const BndOpt&) = delete;

    void SetParams(int level, bool useMip, long long maxNz, long long maxIter, long long maxNodes);
    // key: TvoBndFr nothing found, TvoBndUp / TvoBndLo one side, TvoBndRa both, TvoBndFx both within
    // the sub-model's primal tolerance; a missing side reads -1e30 or 1e30. infeasible is TvoOn when
    // a sub-solve proved the neighbourhood infeasible. Any failure but a user stop (32, passed on)
    // answers TvoBndFr.
    void PrimalBounds(int item, TvoOnOff& infeasible, TvoBoundKey& key, double& lo, double& up);

private:
    // An insertion-ordered set of indices below a fixed bound, in the object's counted storage.
    struct OrderedSet {
        explicit OrderedSet(Tools& tools);
        TvoVector<int> list;
        TvoVector<char> in;
        void Reset(int size);
        bool Has(int i) const { return in[static_cast<size_t>(i)] != 0; }
        void Add(int i);
        void Remove(int i);
    };
    struct Ranked {
        int index;
        double score;
    };

    void Compute(int item, TvoOnOff& infeasible, TvoBoundKey& key, double& lo, double& up);
    void SelectAll(int rowItem);
    void GrowFromRow(int r0, int layers);
    void GrowFromColumn(int j0, int layers);
    // Keeps the best capacity entries, highest score first, later entries behind equal ones.
    static void Rank(TvoVector<Ranked>& list, size_t capacity, int index, double score);
    void BuildSubModel(int varItem, bool& anyInteger);
    // One sub-solve; true with value when it gives a bound, infeasible set when it proves none.
    bool Solve(bool maximize, bool anyInteger, double& value, TvoOnOff& infeasible);
    double Draw();
    void Shuffle(TvoVector<int>& v);
    char ConKey(int i) const;
    char VarKey(int j) const;

    RowColData* consData_;
    RowColData* varsData_;
    Matrix* matrixCols_;
    Matrix* matrixRows_;
    std::unique_ptr<Model> subModel_;
    int numCons_;
    int numVars_;
    int level_;
    bool useMip_;
    long long maxNz_;
    long long maxIter_;
    long long maxNodes_;

    OrderedSet selectedRows_;
    OrderedSet selectedCols_;
    std::vector<std::pair<int, double>> objTerms_;

    friend class BndOptPeer;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_BNDOPT_H

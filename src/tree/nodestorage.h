// What a search-tree node needs to be re-created from its parent: the branching change that made
// it (one entry with its old and new bound key and bounds, or a branch list of such entries) and
// its difference record, created on first request. Entries are combined indices (constraints,
// then variables); keys are TvoBoundKey values.
#ifndef TVO_TREE_NODESTORAGE_H
#define TVO_TREE_NODESTORAGE_H

#include <memory>

namespace tvo {

template <class T>
class BlockShelf;
struct ColumnShelves;
class NodeDiff;
class Tools;

// n entries in eight parallel arrays on the plain heap.
struct NodeBranchList {
    int n = 0;
    std::unique_ptr<int[]> idx;
    std::unique_ptr<double[]> x;
    std::unique_ptr<char[]> oldKey;
    std::unique_ptr<double[]> oldLo;
    std::unique_ptr<double[]> oldUp;
    std::unique_ptr<char[]> newKey;
    std::unique_ptr<double[]> newLo;
    std::unique_ptr<double[]> newUp;
};

class NodeStorage {
public:
    // No branching data (entry -1, keys free, bounds 0), no list, no difference record.
    explicit NodeStorage(Tools* tools);
    NodeStorage(const NodeStorage&) = delete;
    NodeStorage& operator=(const NodeStorage&) = delete;
    // Destroys the difference record, then the branch list.
    ~NodeStorage();

    // ---- Branching change. Once a list is stored the single old and new values can be neither
    // written nor read (code 33, nothing changed); a list is stored once. ----
    bool HasBranchList() const { return branchList_ != nullptr; }
    // Copies n entries of each array; n < 0 or a stored list is code 33.
    void SetBranchList(int n, const int* idx, const double* x, const char* oldKey, const double* oldLo,
                       const double* oldUp, const char* newKey, const double* newLo, const double* newUp);
    // The stored count and arrays (no copy); code 33 without a list.
    void GetBranchList(int& n, const int*& idx, const double*& x, const char*& oldKey, const double*& oldLo,
                       const double*& oldUp, const char*& newKey, const double*& newLo,
                       const double*& newUp) const;
    int GetBranchVar() const { return branchVar_; }
    double GetBranchVarX() const { return branchVarX_; }
    void SetBranchInfo(int var, double x, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                       double newUp);
    void SetBranchInfo(int var, double x);
    void GetBranchInfo(char& oldKey, double& oldLo, double& oldUp, char& newKey, double& newLo,
                       double& newUp) const;

    // ---- Difference record: created once, never replaced. ----
    bool HasNodeDiff() const { return nodeDiff_ != nullptr; }
    // Code 33 when none exists.
    NodeDiff& GetNodeDiff();
    // Creates the record for ncons constraints and nvars variables when none exists, in a block
    // of the shelf and with its columns on the column shelves when they are given; otherwise the
    // arguments are ignored.
    void CreateNodeDiff(int ncons, int nvars, BlockShelf<NodeDiff>* shelf = nullptr,
                        ColumnShelves* columns = nullptr);
    // Destroys the record and hands its block to the caller; null when there is none.
    NodeDiff* ReleaseNodeDiff();

private:
    Tools* tools_;
    int branchVar_;
    double branchVarX_;
    char oldKey_;
    double oldLo_;
    double oldUp_;
    char newKey_;
    double newLo_;
    double newUp_;
    std::unique_ptr<NodeBranchList> branchList_;
    NodeDiff* nodeDiff_;  // counted allocation of the context, class MemStatMipTree
};

}  // namespace tvo

#endif  // TVO_TREE_NODESTORAGE_H

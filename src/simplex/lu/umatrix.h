// The upper triangular factor U of a basis factorization, held twice: by rows with values and by
// columns (a pattern while the factorization runs, with values afterwards).
//
// Each copy is a UMatrix: m sparse vectors packed into one index array and one value array. A
// vector owns a contiguous slot (its entries followed by spare room); the vectors are kept in a
// list in storage order so that a vector that outgrows its slot can grow in place at the end of
// the pool or move behind all others, handing its old slot to its predecessor.
#ifndef TVO_SIMPLEX_LU_UMATRIX_H
#define TVO_SIMPLEX_LU_UMATRIX_H

namespace tvo {

class Tools;

// The placed vectors of a U store in storage order: a doubly linked list over the vector numbers
// 0..m-1, held in two int arrays with the sentinel m. Every factorization empties and rebuilds
// it, so emptying takes constant time (the links of vectors no longer in the list are left as they
// were and never read), and the links of a vector sit in two small arrays rather than in nodes.
class UOrder {
public:
    class Iterator {
    public:
        Iterator(const int* next, int at) : next_(next), at_(at) {}
        int operator*() const { return at_; }
        Iterator& operator++() {
            at_ = next_[at_];
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        const int* next_;
        int at_;
    };

    UOrder() = default;
    ~UOrder();
    UOrder(const UOrder&) = delete;
    UOrder& operator=(const UOrder&) = delete;

    // Sized for m vectors and empty; Free gives the arrays back (then dimension 0, empty).
    void SetDim(Tools* tools, int m);
    void Free();
    // Becomes a copy of other (of the same dimension).
    void CopyFrom(const UOrder& other);

    void clear() {
        count_ = 0;
        if (next_ != nullptr) {
            next_[dim_] = dim_;
            prev_[dim_] = dim_;
        }
    }
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    // The first and last vector; only on a list that is not empty.
    int front() const { return next_[dim_]; }
    int back() const { return prev_[dim_]; }
    // The vector before j in storage order, or -1 for the first one.
    int Prev(int j) const { return prev_[j] == dim_ ? -1 : prev_[j]; }
    // Vector j, not in the list, joins it at the end.
    void push_back(int j) {
        const int last = prev_[dim_];
        next_[last] = j;
        prev_[j] = last;
        next_[j] = dim_;
        prev_[dim_] = j;
        ++count_;
    }
    // Every vector 0 .. m-1 joins the empty list in this order: what m push_backs would leave.
    void AppendAll();
    // Vector j, which must be in the list, leaves it.
    void Erase(int j);
    Iterator begin() const { return Iterator(next_, count_ == 0 ? dim_ : next_[dim_]); }
    Iterator end() const { return Iterator(next_, dim_); }

private:
    Tools* tools_ = nullptr;
    int dim_ = 0;
    int count_ = 0;
    int* next_ = nullptr;  // m + 1: the vector after each one; next_[m] is the first
    int* prev_ = nullptr;  // m + 1: the vector before each one; prev_[m] is the last
};

template <class LuReal>
class UMatrix {
public:
    explicit UMatrix(Tools* tools);
    ~UMatrix();
    UMatrix(const UMatrix&) = delete;
    UMatrix& operator=(const UMatrix&) = delete;

    // Frees the storage; with final false the per-vector arrays keep one entry each.
    void Clear(bool final);
    // Empties the pool, keeping arrays and capacities: no vector placed, every count 0.
    void Reset();
    // Empties the pool like Reset but leaves starts, counts and rooms as they are: for the
    // factorization's set-up, which writes each of them before it reads it.
    void Empty();
    // Re-dimensions for m vectors (nothing happens when m is the present dimension).
    void SetDim(int m);
    // Makes idx_ (and with withvals val_) hold n entries when n exceeds maxnz_.
    void EnsureMem(long long n, bool withvals);
    // Sets val_ to exactly n entries, keeping what fits.
    void EnsureMemVals(long long n);
    // EnsureMem and EnsureMemVals for a store whose entries are all written before they are read
    // again: a new block without the copy (or the zeroing) of the old one.
    void EnsureMemFresh(long long n, bool withvals);
    void EnsureMemValsFresh(long long n);

    // Gives vector j a room of exactly need entries (need must exceed its room): the last vector
    // in storage order grows in place, any other moves behind all others. Compacts and enlarges
    // the pool when its free end is too short. Arrays and starts may change: callers re-read them.
    void FindRoom(int j, int need, bool vals);
    // FindRoom keeping values.
    void UpdateFindRoom(int j, int need);
    // Packs every vector from position 0 in storage order, cutting each room to its size.
    void ElimGaps(bool vals);

    // The factor's algorithms read and write the members directly.
    Tools* tools_;
    int dim_;           // m; -1 until the constructor's SetDim
    long long used_;    // end of the reserved part; [used_, maxnz_) is free
    long long maxnz_;   // capacity of idx_
    long long nz_;      // non-zeros of U including the diagonal (set by the factorization)
    long long maxval_;  // capacity of val_
    int* idx_;          // index of each entry
    LuReal* val_;       // value of each entry
    long long* begin_;  // m + 1: first position of each vector
    int* size_;         // m + 1: entries of each vector
    int* room_;         // m + 1: reserved positions; room_[m] is the gap in front of the first vector
    UOrder order_;      // the placed vectors in storage order
    LuReal growth_;     // threshold factor of the room finding, at least 1
};

// U by columns (col_) and by rows (row_). Vectors are numbered by row and by basis position; the
// diagonal is kept by the factor, not here.
template <class LuReal>
class U {
public:
    explicit U(Tools* tools);
    ~U();
    U(const U&) = delete;
    U& operator=(const U&) = delete;

    void SetDim(int m);
    void Clear();

    Tools* tools_;
    int dim_;
    UMatrix<LuReal> col_;
    UMatrix<LuReal> row_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_UMATRIX_H

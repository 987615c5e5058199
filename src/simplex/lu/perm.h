// One pivot order of a basis factorization with its inverse: the row (or column) pivoted at each
// position, and the position of each row (or column). -1 marks a position or index not yet used.
#ifndef TVO_SIMPLEX_LU_PERM_H
#define TVO_SIMPLEX_LU_PERM_H

namespace tvo {

class Tools;

class Perm {
public:
    explicit Perm(Tools* tools);
    ~Perm();
    Perm(const Perm&) = delete;
    Perm& operator=(const Perm&) = delete;

    // Both arrays of n entries, uninitialised; nothing happens when n is the present size.
    void SetDim(int n);
    // Frees both arrays; size 0.
    void Clear();

    // The factor and its operations read and write the arrays directly.
    Tools* tools_;
    int dim_;
    int* perm_;     // position -> index
    int* invperm_;  // index -> position
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_PERM_H

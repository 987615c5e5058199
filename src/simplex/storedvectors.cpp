#include "simplex/storedvectors.h"

#include "matrix/matrix.h"

namespace tvo {

namespace {

// Matrix keeps its storage arrays private and offers no read access to them yet. An explicit
// instantiation may name private members, so each field is reached through a pointer to member
// taken here, in this one place. To be replaced by read accessors of Matrix once it has them.
template <class Tag, typename Tag::type Member>
struct MatrixField {
    friend typename Tag::type FieldOf(Tag) { return Member; }
};

struct BeginTag {
    typedef long long* Matrix::*type;
    friend type FieldOf(BeginTag);
};
struct SizeTag {
    typedef int* Matrix::*type;
    friend type FieldOf(SizeTag);
};
struct IdxTag {
    typedef int* Matrix::*type;
    friend type FieldOf(IdxTag);
};
struct ValTag {
    typedef double* Matrix::*type;
    friend type FieldOf(ValTag);
};
struct NzTag {
    typedef long long Matrix::*type;
    friend type FieldOf(NzTag);
};

template struct MatrixField<BeginTag, &Matrix::begin_>;
template struct MatrixField<SizeTag, &Matrix::size_>;
template struct MatrixField<IdxTag, &Matrix::idx_>;
template struct MatrixField<ValTag, &Matrix::val_>;
template struct MatrixField<NzTag, &Matrix::nz_>;

}  // namespace

StoredVectors ReadStoredVectors(const Matrix& a) {
    StoredVectors s;
    s.begin = a.*FieldOf(BeginTag());
    s.size = a.*FieldOf(SizeTag());
    s.idx = a.*FieldOf(IdxTag());
    s.val = a.*FieldOf(ValTag());
    s.nz = a.*FieldOf(NzTag());
    return s;
}

}  // namespace tvo

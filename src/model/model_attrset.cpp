// Attribute setters.
//
// A family's data keep every key, objective coefficient and bound twice: in their own arrays and
// in the compact per-item record the solvers read; the setters write both.
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

enum class Field { Obj, Lo, Up };

void StoreField(RowColData& data, Field field, const double* values) {
    const int n = data.n_;
    if (n == 0) return;
    double* own = field == Field::Obj  ? data.GetObjRW()
                  : field == Field::Lo ? data.GetLosRW()
                                       : data.GetUpsRW();
    RowColElem* elems = data.GetElemsRW();
    for (int i = 0; i < n; ++i) {
        own[i] = values[i];
        double& rec = field == Field::Obj ? elems[i].c : field == Field::Lo ? elems[i].lo : elems[i].up;
        rec = values[i];
    }
}

void StoreKeys(RowColData& data, const TvoBoundKey* keys) {
    const int n = data.n_;
    if (n == 0) return;
    char* own = data.GetKeysRW();
    RowColElem* elems = data.GetElemsRW();
    for (int i = 0; i < n; ++i) {
        own[i] = static_cast<char>(keys[i]);
        elems[i].key = own[i];
    }
}

}  // namespace

void Model::SetObjFix(double value) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {}, [&] { objfix_ = value; });
}

void Model::SetObjVars(const double* obj) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (numvars_ > 0) TvoDebugNULL(obj);
            if (debug) TvoDebugVecA(numvars_, obj, 0.0);
        },
        [&] { StoreField(varsdata_, Field::Obj, obj); });
}

void Model::SetKeyCons(const TvoBoundKey* keys) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (numcons_ > 0) TvoDebugNULL(keys);
            TvoDebugArr(numcons_, keys, TvoBndLo, TvoBndEnd);
        },
        [&] { StoreKeys(consdata_, keys); });
}

void Model::SetKeyVars(const TvoBoundKey* keys) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (numvars_ > 0) TvoDebugNULL(keys);
            TvoDebugArr(numvars_, keys, TvoBndLo, TvoBndEnd);
        },
        [&] { StoreKeys(varsdata_, keys); });
}

void Model::SetLoCons(const double* values) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (numcons_ > 0) TvoDebugNULL(values);
            if (debug) TvoDebugVecA(numcons_, values, 0.0);
        },
        [&] { StoreField(consdata_, Field::Lo, values); });
}

void Model::SetUpCons(const double* values) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (numcons_ > 0) TvoDebugNULL(values);
            if (debug) TvoDebugVecA(numcons_, values, 0.0);
        },
        [&] { StoreField(consdata_, Field::Up, values); });
}

void Model::SetLoVars(const double* values) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (numvars_ > 0) TvoDebugNULL(values);
            if (debug) TvoDebugVecA(numvars_, values, 0.0);
        },
        [&] { StoreField(varsdata_, Field::Lo, values); });
}

void Model::SetUpVars(const double* values) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (numvars_ > 0) TvoDebugNULL(values);
            if (debug) TvoDebugVecA(numvars_, values, 0.0);
        },
        [&] { StoreField(varsdata_, Field::Up, values); });
}

// The matrix replaces whole vectors and takes each index once per vector, so a repeated index is
// refused in every mode.

void Model::SetAConsFromTo64(int from, int to, const long long* begin, const int* idx, const double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (to > from) {
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(val);
            }
            TvoDebugFromTo(from, to, 0, numcons_ + 1);
            CheckSparse(debug, to - from, begin, idx, val, numvars_, true);
        },
        [&] {
            const int count = to - from;
            workfromto_.resize(numcons_);
            for (int t = 0; t < count; ++t) workfromto_[t] = from + t;
            a_.ApiSetConsIdx(count, workfromto_.empty() ? nullptr : workfromto_.data(), begin, idx, val);
        });
}

void Model::SetAVarsFromTo64(int from, int to, const long long* begin, const int* idx, const double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (to > from) {
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(val);
            }
            TvoDebugFromTo(from, to, 0, numvars_ + 1);
            CheckSparse(debug, to - from, begin, idx, val, numcons_, true);
        },
        [&] {
            const int count = to - from;
            workfromto_.resize(numvars_);
            for (int t = 0; t < count; ++t) workfromto_[t] = from + t;
            a_.ApiSetVarsIdx(count, workfromto_.empty() ? nullptr : workfromto_.data(), begin, idx, val,
                             nullptr);
        });
}

}  // namespace tvo

// Adding constraints and variables, and replacing the whole problem.
//
// Every item lives in several stores at once (data, matrix, solution, pool, names and, for
// variables, the set matrix); each addition extends all of them by the same count, in one order.
// Counts, pointers, keys and begin arrays are checked in every mode; NaN values and indices
// repeated within one item only in debug mode.
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

// numcons_ is raised only after the stores have grown, so CheckRoom compares num with the count
// before the addition. A num of 0 is accepted, adds nothing and still advances structstamp_.
void Model::AddEmptyCons(int num) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugMinI(num, 0);
            CheckRoom(num, numcons_);
        },
        [&] {
            consdata_.Expand(num);
            a_.ApiAppendEmptyCons(num);
            sol_.ExpandCons(num);
            solpool_.ExpandCons(num);
            consnames_.AddEmpty(num);
            numcons_ += num;
            ++structstamp_;
        });
}

void Model::AddEmptyVars(int num) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugMinI(num, 0);
            CheckRoom(num, numvars_);
        },
        [&] {
            varsdata_.Expand(num);
            a_.ApiAppendEmptyVars(num);
            // The set matrix is sized by variables, so it has to grow here while AddEmptyCons
            // leaves it alone. Without sets sosmat_ may be null, which is why numsos_ is tested
            // before it is used.
            if (numsos_ > 0) sosmat_->ApiAppendEmptyVars(num);
            sol_.ExpandVars(num);
            solpool_.ExpandVars(num);
            varsnames_.AddEmpty(num);
            numvars_ += num;
            ++structstamp_;
        });
}

// Entries of new constraint t lie at positions begin[t] up to, but not including, begin[t + 1], so
// begin needs num + 1 values. With num = 2 and begin = {0, 2, 3}, the first constraint takes
// entries 0 and 1 and the second takes entry 2.
void Model::AddConsEx64(int num, const TvoBoundKey* keys, const double* lo, const double* up,
                        const long long* begin, const int* idx, const double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            // Pointers are tested before the checks below read through them. With num = 0 no array
            // is needed, so nulls pass.
            if (num > 0) {
                TvoDebugNULL(keys);
                TvoDebugNULL(lo);
                TvoDebugNULL(up);
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(val);
            }
            TvoDebugMinI(num, 0);
            CheckRoom(num, numcons_);
            TvoDebugArr(num, keys, TvoBndLo, TvoBndEnd);
            if (debug) {
                TvoDebugVecA(num, lo, 0.0);
                TvoDebugVecA(num, up, 0.0);
            }
            // Column indices are held against the current numvars_, so a variable has to be added
            // before a constraint can refer to it.
            CheckSparse(debug, num, begin, idx, val, numvars_, false);
        },
        [&] {
            consdata_.Expand(num, nullptr, keys, nullptr, lo, up, nullptr);
            a_.ApiAppendCons(num, begin, idx, val);
            sol_.ExpandCons(num);
            solpool_.ExpandCons(num);
            consnames_.AddEmpty(num);
            numcons_ += num;
            ++structstamp_;
        });
}

// Only what WidenBegin relies on is checked here, a begin array and a nonnegative num. The other
// arguments pass through unread to AddConsEx64, which checks them before it changes the model.
void Model::AddConsEx(int num, const TvoBoundKey* keys, const double* lo, const double* up, const int* begin,
                      const int* idx, const double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (num > 0) TvoDebugNULL(begin);
            TvoDebugMinI(num, 0);
        },
        [&] { AddConsEx64(num, keys, lo, up, WidenBegin(num, begin), idx, val); });
}

void Model::AddCon(TvoBoundKey key, double lo, double up, int nz, const int* idx, const double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] {
            // One constraint becomes a batch of one. A negative nz needs no test of its own: nz =
            // -1 gives begin = {0, -1}, which CheckSparse refuses with TvoRetBeginWrong because
            // the end precedes the start. Since num is 1, idx and val must be non-null even when
            // nz is 0.
            const long long begin[2] = {0, nz};
            AddConsEx64(1, &key, &lo, &up, begin, idx, val);
        });
}

// Column counterpart of AddConsEx64: here the indices in idx name constraints, so they must be
// below the current numcons_. The set matrix gets only empty columns, so new variables start
// outside the existing sets.
void Model::AddVarsEx64(int num, const double* obj, const TvoBoundKey* keys, const double* lo,
                        const double* up, const long long* begin, const int* idx, const double* val) {
    // Without any item data the variables get the defaults.
    const bool withData = obj != nullptr || keys != nullptr || lo != nullptr || up != nullptr;
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            // Item data is all or nothing. One non-null array among the four makes the other three
            // required when num is positive, so passing obj alone is refused rather than mixed
            // with defaults.
            if (withData) {
                if (num > 0) {
                    TvoDebugNULL(obj);
                    TvoDebugNULL(keys);
                    TvoDebugNULL(lo);
                    TvoDebugNULL(up);
                }
                TvoDebugMinI(num, 0);
                TvoDebugArr(num, keys, TvoBndLo, TvoBndEnd);
                if (debug) {
                    TvoDebugVecA(num, obj, 0.0);
                    TvoDebugVecA(num, lo, 0.0);
                    TvoDebugVecA(num, up, 0.0);
                }
            }
            if (num > 0) {
                TvoDebugNULL(begin);
                TvoDebugNULL(idx);
                TvoDebugNULL(val);
            }
            TvoDebugMinI(num, 0);
            CheckRoom(num, numvars_);
            CheckSparse(debug, num, begin, idx, val, numcons_, false);
        },
        [&] {
            if (withData) {
                varsdata_.Expand(num, nullptr, keys, obj, lo, up, nullptr);
            } else {
                // All four arrays are null here, so the variables are expanded by count alone;
                // their matrix entries are still appended below.
                varsdata_.Expand(num);
            }
            a_.ApiAppendVars(num, begin, idx, val);
            if (numsos_ > 0) sosmat_->ApiAppendEmptyVars(num);
            sol_.ExpandVars(num);
            solpool_.ExpandVars(num);
            varsnames_.AddEmpty(num);
            numvars_ += num;
            ++structstamp_;
        });
}

// Works like AddConsEx: the offsets are widened into model scratch and AddVarsEx64 does the
// remaining checks, including the rule on obj, keys, lo and up.
void Model::AddVarsEx(int num, const double* obj, const TvoBoundKey* keys, const double* lo, const double* up,
                      const int* begin, const int* idx, const double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (num > 0) TvoDebugNULL(begin);
            TvoDebugMinI(num, 0);
        },
        [&] { AddVarsEx64(num, obj, keys, lo, up, WidenBegin(num, begin), idx, val); });
}

void Model::AddVar(double obj, TvoBoundKey key, double lo, double up, int nz, const int* idx,
                   const double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] {
            // The two offsets describe one column of nz entries, and a negative nz is refused by
            // CheckSparse as in AddCon. The addresses passed for obj, key, lo and up are never
            // null, so the new variable always takes the given data, not the defaults.
            const long long begin[2] = {0, nz};
            AddVarsEx64(1, &obj, &key, &lo, &up, begin, idx, val);
        });
}

// Replaces the problem by clearing it, creating m empty constraints and n empty variables, and
// then filling them in. The matrix comes by rows when orientation is 0 and by columns for any
// other value.
void Model::SetAllData64(int m, int n, double objconst, const TvoBoundKey* conkeys, const double* conlo,
                         const double* conup, const TvoBoundKey* varkeys, const double* obj,
                         const double* varlo, const double* varup, int orientation, const long long* begin,
                         const int* idx, const double* val) {
    const bool byRows = orientation == 0;
    // Every check precedes the clear, so a refused call leaves the old problem in place.
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (m > 0) {
                TvoDebugNULL(conkeys);
                TvoDebugNULL(conlo);
                TvoDebugNULL(conup);
                // The sparse arrays are required only if the dimension they are stored by is
                // nonempty. By rows with m = 0 and n = 4, for example, begin, idx and val may be
                // null although there are variables.
                if (byRows) {
                    TvoDebugNULL(begin);
                    TvoDebugNULL(idx);
                    TvoDebugNULL(val);
                }
            }
            if (n > 0) {
                TvoDebugNULL(varkeys);
                TvoDebugNULL(obj);
                TvoDebugNULL(varlo);
                TvoDebugNULL(varup);
                if (!byRows) {
                    TvoDebugNULL(begin);
                    TvoDebugNULL(idx);
                    TvoDebugNULL(val);
                }
            }
            TvoDebugMinI(m, 0);
            TvoDebugMinI(n, 0);
            TvoDebugArr(m, conkeys, TvoBndLo, TvoBndEnd);
            TvoDebugArr(n, varkeys, TvoBndLo, TvoBndEnd);
            if (debug) {
                TvoDebugVecA(n, obj, 0.0);
                TvoDebugVecA(m, conlo, 0.0);
                TvoDebugVecA(m, conup, 0.0);
                TvoDebugVecA(n, varlo, 0.0);
                TvoDebugVecA(n, varup, 0.0);
            }
            // The matrix is filled by replacing vectors, which takes each index once per vector.
            if (byRows) {
                // The limits are the new m and n, not numcons_ and numvars_, which still describe
                // the old problem at this point. With m = 3 and n = 2 by rows, begin holds four
                // offsets and each index must be 0 or 1.
                CheckSparse(debug, m, begin, idx, val, n, true);
            } else {
                CheckSparse(debug, n, begin, idx, val, m, true);
            }
        },
        [&] {
            Clear();
            // Both dimensions must exist before the setters run: those for keys, bounds and
            // objective take no count, and the matrix entries refer to rows as well as columns.
            AddEmptyCons(m);
            AddEmptyVars(n);
            SetObjFix(objconst);
            SetObjVars(obj);
            SetKeyCons(conkeys);
            SetLoCons(conlo);
            SetUpCons(conup);
            SetKeyVars(varkeys);
            SetLoVars(varlo);
            SetUpVars(varup);
            if (byRows) {
                SetAConsFromTo64(0, m, begin, idx, val);
            } else {
                SetAVarsFromTo64(0, n, begin, idx, val);
            }
        });
}

void Model::SetAllData(int m, int n, double objconst, const TvoBoundKey* conkeys, const double* conlo,
                       const double* conup, const TvoBoundKey* varkeys, const double* obj,
                       const double* varlo, const double* varup, int orientation, const int* begin,
                       const int* idx, const double* val) {
    // Number of stored vectors, hence the length of begin less one. With m = 3 and n = 5,
    // orientation 0 widens four offsets and any other orientation widens six.
    const int widened = orientation == 0 ? m : n;
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (widened > 0) TvoDebugNULL(begin);
            TvoDebugMinI(widened, 0);
        },
        [&] {
            // The widened offsets live in workbeg64_ and are read again after Clear and the
            // setters have run. Nothing called on that path before the matrix is filled may resize
            // or overwrite that vector.
            SetAllData64(m, n, objconst, conkeys, conlo, conup, varkeys, obj, varlo, varup, orientation,
                         WidenBegin(widened, begin), idx, val);
        });
}

}  // namespace tvo

// What the LP reader asks of the model it fills: the model methods it calls, by their own names.
//
// The reader works on this interface only; LpReadTargetOf adapts any class with these methods
// (the Model) to it.
#ifndef TVO_READ_LPREADTARGET_H
#define TVO_READ_LPREADTARGET_H

#include "tarvo.h"

namespace tvo {

// Passes the calls of the LP reader through virtual functions to a model object held by reference,
// so the reading code needs only this interface to compile. ReadLpFile wraps its Model in the
// adapter and hands it to ReadLpText as the abstract base. LpReader::Build then drives most of the
// setters: it creates rows and variables first, addresses them by index afterwards, and reads
// types and bounds back at the end.
class LpReadTarget {
public:
    virtual ~LpReadTarget() = default;

    virtual void GetIntParam(TvoParamInt param, int* value) = 0;
    virtual void SetIntParam(TvoParamInt param, int value) = 0;
    virtual void SetObjNameW(const wchar_t* name) = 0;
    virtual void SetObjFix(double value) = 0;
    virtual void GetIdxNameVarsW(const wchar_t* name, int* idx) = 0;

    // Must come before any call that takes an index. Build numbers from 0, so after adding 3 rows
    // it uses 0, 1 and 2, which fits only a model that was empty before.
    virtual void AddEmptyCons(int n) = 0;
    virtual void AddEmptyVars(int n) = 0;
    virtual void SetNameConsIW(int i, const wchar_t* name) = 0;
    virtual void SetNameVarsIW(int j, const wchar_t* name) = 0;
    // The entries of row rows[k] start at begin[k] in idx and val. The offsets are 64-bit because
    // the entries of all rows together may outnumber an int.
    virtual void SetAConsIdx64(int n, const int* rows, const long long* begin, const int* idx,
                               const double* val) = 0;
    virtual void SetObjVarsIdx(int n, const int* idx, const double* val) = 0;

    virtual void SetKeyVarsI(int j, TvoBoundKey key) = 0;
    virtual void SetLoVarsI(int j, double lo) = 0;
    virtual void SetUpVarsI(int j, double up) = 0;
    virtual void SetTypeVarsI(int j, TvoVarType type) = 0;
    // The arrays run in parallel: position k of keys belongs to variable idx[k]. Build passes the
    // same idx to all three calls, which keeps key, lower and upper bound of an entry together.
    virtual void SetKeyVarsIdx(int n, const int* idx, const TvoBoundKey* keys) = 0;
    virtual void SetLoVarsIdx(int n, const int* idx, const double* lo) = 0;
    virtual void SetUpVarsIdx(int n, const int* idx, const double* up) = 0;
    // The range is half-open: from 0 and to 3 cover rows 0, 1 and 2.
    virtual void SetKeyConsFromTo(int from, int to, const TvoBoundKey* keys) = 0;
    virtual void SetLoConsFromTo(int from, int to, const double* lo) = 0;
    virtual void SetUpConsFromTo(int from, int to, const double* up) = 0;

    // Build asks for these only after all bounds are set, since an integer variable becomes binary
    // by its final key and range.
    virtual void GetTypeVarsI(int j, TvoVarType* type) = 0;
    virtual void GetKeyVarsI(int j, TvoBoundKey* key) = 0;
    virtual void GetLoVarsI(int j, double* lo) = 0;
    virtual void GetUpVarsI(int j, double* up) = 0;
};

// M needs no common base class; a method it lacks or declares incompatibly shows up as a compile
// error in the forwarding bodies.
template <class M>
class LpReadTargetOf : public LpReadTarget {
public:
    explicit LpReadTargetOf(M& model) : model_(model) {}

    // No forwarder catches anything, so an exception from M reaches the reader unchanged.
    void GetIntParam(TvoParamInt param, int* value) override { model_.GetIntParam(param, value); }
    void SetIntParam(TvoParamInt param, int value) override { model_.SetIntParam(param, value); }
    void SetObjNameW(const wchar_t* name) override { model_.SetObjNameW(name); }
    void SetObjFix(double value) override { model_.SetObjFix(value); }
    void GetIdxNameVarsW(const wchar_t* name, int* idx) override { model_.GetIdxNameVarsW(name, idx); }

    void AddEmptyCons(int n) override { model_.AddEmptyCons(n); }
    void AddEmptyVars(int n) override { model_.AddEmptyVars(n); }
    void SetNameConsIW(int i, const wchar_t* name) override { model_.SetNameConsIW(i, name); }
    void SetNameVarsIW(int j, const wchar_t* name) override { model_.SetNameVarsIW(j, name); }
    // The pointers go on as they are, including the dummies Build passes for empty lists.
    void SetAConsIdx64(int n, const int* rows, const long long* begin, const int* idx,
                       const double* val) override {
        model_.SetAConsIdx64(n, rows, begin, idx, val);
    }
    void SetObjVarsIdx(int n, const int* idx, const double* val) override {
        model_.SetObjVarsIdx(n, idx, val);
    }

    void SetKeyVarsI(int j, TvoBoundKey key) override { model_.SetKeyVarsI(j, key); }
    void SetLoVarsI(int j, double lo) override { model_.SetLoVarsI(j, lo); }
    void SetUpVarsI(int j, double up) override { model_.SetUpVarsI(j, up); }
    void SetTypeVarsI(int j, TvoVarType type) override { model_.SetTypeVarsI(j, type); }
    void SetKeyVarsIdx(int n, const int* idx, const TvoBoundKey* keys) override {
        model_.SetKeyVarsIdx(n, idx, keys);
    }
    void SetLoVarsIdx(int n, const int* idx, const double* lo) override { model_.SetLoVarsIdx(n, idx, lo); }
    void SetUpVarsIdx(int n, const int* idx, const double* up) override { model_.SetUpVarsIdx(n, idx, up); }
    void SetKeyConsFromTo(int from, int to, const TvoBoundKey* keys) override {
        model_.SetKeyConsFromTo(from, to, keys);
    }
    void SetLoConsFromTo(int from, int to, const double* lo) override {
        model_.SetLoConsFromTo(from, to, lo);
    }
    void SetUpConsFromTo(int from, int to, const double* up) override {
        model_.SetUpConsFromTo(from, to, up);
    }

    void GetTypeVarsI(int j, TvoVarType* type) override { model_.GetTypeVarsI(j, type); }
    void GetKeyVarsI(int j, TvoBoundKey* key) override { model_.GetKeyVarsI(j, key); }
    void GetLoVarsI(int j, double* lo) override { model_.GetLoVarsI(j, lo); }
    void GetUpVarsI(int j, double* up) override { model_.GetUpVarsI(j, up); }

private:
    // Not owned: the model must outlive the adapter.
    M& model_;
};

}  // namespace tvo

#endif  // TVO_READ_LPREADTARGET_H

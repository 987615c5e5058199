// What the LP writer asks of the model it prints: the model's getters, by their own names, and
// one step that makes the constraint matrix current and sorted.
//
// The writer works on this interface only; LpWriteSourceOf adapts any class with these getters
// to it, given how to prepare its matrix.
#ifndef TVO_WRITE_LPWRITESOURCE_H
#define TVO_WRITE_LPWRITESOURCE_H

#include "tarvo.h"

namespace tvo {

class LpWriteSource {
public:
    virtual ~LpWriteSource() = default;

    // Applies pending matrix changes and sorts every stored vector by index.
    virtual void PrepareMatrix() = 0;

    virtual void GetIntParam(TvoParamInt param, int* value) = 0;
    virtual void GetCons(int* num) = 0;
    virtual void GetVars(int* num) = 0;
    virtual void GetANz64(long long* nz) = 0;

    virtual void GetObjNameLengthW(int* len) = 0;
    virtual void GetObjNameW(wchar_t* name) = 0;
    virtual void GetNameLengthConsIW(int i, int* len) = 0;
    virtual void GetNameLengthVarsIW(int j, int* len) = 0;
    virtual void GetNameConsIW(int i, wchar_t* name) = 0;
    virtual void GetNameVarsIW(int j, wchar_t* name) = 0;

    virtual void GetObjVars(double* obj) = 0;
    virtual void GetKeyCons(TvoBoundKey* keys) = 0;
    virtual void GetLoCons(double* lo) = 0;
    virtual void GetUpCons(double* up) = 0;
    virtual void GetKeyVars(TvoBoundKey* keys) = 0;
    virtual void GetLoVars(double* lo) = 0;
    virtual void GetUpVars(double* up) = 0;
    virtual void GetTypeVars(TvoVarType* types) = 0;
    virtual void GetANzConsI(int i, int* nz) = 0;
    virtual void GetAConsI(int i, int* nz, int* idx, double* val) = 0;
};

// Prepare is called as prepare(model) for PrepareMatrix.
template <class M, class Prepare>
class LpWriteSourceOf : public LpWriteSource {
public:
    LpWriteSourceOf(M& model, Prepare prepare) : model_(model), prepare_(prepare) {}

    void PrepareMatrix() override { prepare_(model_); }

    void GetIntParam(TvoParamInt param, int* value) override { model_.GetIntParam(param, value); }
    void GetCons(int* num) override { model_.GetCons(num); }
    void GetVars(int* num) override { model_.GetVars(num); }
    void GetANz64(long long* nz) override { model_.GetANz64(nz); }

    void GetObjNameLengthW(int* len) override { model_.GetObjNameLengthW(len); }
    void GetObjNameW(wchar_t* name) override { model_.GetObjNameW(name); }
    void GetNameLengthConsIW(int i, int* len) override { model_.GetNameLengthConsIW(i, len); }
    void GetNameLengthVarsIW(int j, int* len) override { model_.GetNameLengthVarsIW(j, len); }
    void GetNameConsIW(int i, wchar_t* name) override { model_.GetNameConsIW(i, name); }
    void GetNameVarsIW(int j, wchar_t* name) override { model_.GetNameVarsIW(j, name); }

    void GetObjVars(double* obj) override { model_.GetObjVars(obj); }
    void GetKeyCons(TvoBoundKey* keys) override { model_.GetKeyCons(keys); }
    void GetLoCons(double* lo) override { model_.GetLoCons(lo); }
    void GetUpCons(double* up) override { model_.GetUpCons(up); }
    void GetKeyVars(TvoBoundKey* keys) override { model_.GetKeyVars(keys); }
    void GetLoVars(double* lo) override { model_.GetLoVars(lo); }
    void GetUpVars(double* up) override { model_.GetUpVars(up); }
    void GetTypeVars(TvoVarType* types) override { model_.GetTypeVars(types); }
    void GetANzConsI(int i, int* nz) override { model_.GetANzConsI(i, nz); }
    void GetAConsI(int i, int* nz, int* idx, double* val) override { model_.GetAConsI(i, nz, idx, val); }

private:
    M& model_;
    Prepare prepare_;
};

}  // namespace tvo

#endif  // TVO_WRITE_LPWRITESOURCE_H

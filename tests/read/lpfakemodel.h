// A stand-in model for the LP reader and writer tests: it has the model methods the two call,
// by the same names, over plain containers, and records nothing else.
#ifndef TVO_TESTS_READ_LPFAKEMODEL_H
#define TVO_TESTS_READ_LPFAKEMODEL_H

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "env/env.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// Catches Exc only. The fake model's range checks throw std::out_of_range, which passes through
// and fails the test instead of looking like a return code.
inline int LpCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exc& e) {
        return e.code_;
    }
    return 0;
}

inline void LpCaptureText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// A context whose log lines are collected without prefixes.
struct LpCapturedContext {
    // env is declared before tools because members are built in that order and tools is given its
    // address.
    LpCapturedContext() : tools(&env) {
        tools.SetCallbackW(LpCaptureText, &log);
        tools.SetPrefix(false);
    }
    Env env;
    Tools tools;
    std::wstring log;
};

// Serves for both constraints and variables; type and obj matter for variables only. Key and
// bounds are separate fields, and setting one does not adjust the others.
struct LpFakeItem {
    std::wstring name;
    TvoBoundKey key = TvoBndLo;
    double lo = 0.0;
    double up = 0.0;
    TvoVarType type = TvoVarTypeCont;
    double obj = 0.0;
};

class LpFakeModel {
public:
    // The upper value given to new variables; new constraints keep the 0.0 of LpFakeItem.
    static constexpr double kNewUpper = 1e30;

    LpFakeModel() {
        // These are the parameters that can be read from the start. Reading another one throws
        // std::out_of_range through at() until SetIntParam has stored it, so a new parameter in
        // the reader or writer needs a default here.
        params_[TvoPrmIntObjSense] = 0;
        params_[TvoPrmIntWriteNameMaxLength] = 255;
        params_[TvoPrmIntLpWriteNames] = 0;
        params_[TvoPrmIntLpWritePrecision] = 4;
        params_[TvoPrmIntLpWriteNumOnLine] = 5;
        params_[TvoPrmIntLpWriteFreeCons] = 0;
        params_[TvoPrmIntLpWriteVarOrder] = 1;
    }

    // ---- model methods ----
    void GetIntParam(TvoParamInt p, int* v) { *v = params_.at(p); }
    void SetIntParam(TvoParamInt p, int v) { params_[p] = v; }
    void SetObjNameW(const wchar_t* name) { objName = name; }
    void SetObjFix(double value) { objFix = value; }
    // The length leaves out the terminator, but GetObjNameW writes it, so the caller's buffer
    // needs one character more. The constraint and variable names work the same way.
    void GetObjNameLengthW(int* len) { *len = static_cast<int>(objName.size()); }
    void GetObjNameW(wchar_t* name) { std::wcscpy(name, objName.c_str()); }
    void GetIdxNameVarsW(const wchar_t* name, int* idx) {
        *idx = -1;
        // The search runs to the end, so among equal names the last index wins: for a, b, a the
        // name a gives 2, while VarIndex gives 0.
        for (std::size_t j = 0; j < vars.size(); ++j) {
            if (vars[j].name == name) *idx = static_cast<int>(j);
        }
    }
    void GetCons(int* n) { *n = static_cast<int>(cons.size()); }
    void GetVars(int* n) { *n = static_cast<int>(vars.size()); }

    void AddEmptyCons(int n) {
        cons.resize(cons.size() + n);
        // Keeps one row for each constraint, so an index valid in cons is valid in rows. Existing
        // rows stay as they are.
        rows.resize(cons.size());
    }
    void AddEmptyVars(int n) {
        LpFakeItem v;
        v.up = kNewUpper;
        // Only the added variables get the values of v; those already there are not touched.
        vars.resize(vars.size() + n, v);
    }
    void SetNameConsIW(int i, const wchar_t* name) { cons.at(i).name = name; }
    void SetNameVarsIW(int j, const wchar_t* name) { vars.at(j).name = name; }
    void GetNameLengthConsIW(int i, int* len) { *len = static_cast<int>(cons.at(i).name.size()); }
    void GetNameLengthVarsIW(int j, int* len) { *len = static_cast<int>(vars.at(j).name.size()); }
    void GetNameConsIW(int i, wchar_t* name) { std::wcscpy(name, cons.at(i).name.c_str()); }
    void GetNameVarsIW(int j, wchar_t* name) { std::wcscpy(name, vars.at(j).name.c_str()); }

    // Row which[k] gets the entries from begin[k] up to but not including begin[k + 1], so begin
    // needs n + 1 values. With begin 0, 2, 3 the first row takes entries 0 and 1, the second takes
    // entry 2.
    void SetAConsIdx64(int n, const int* which, const long long* begin, const int* idx, const double* val) {
        // Kept to compare addresses; the array belongs to the caller and may be gone after the
        // call.
        lastMatrixIdx = idx;
        for (int k = 0; k < n; ++k) {
            auto& row = rows.at(which[k]);
            // The new entries replace the row; they are not added to it. Repeated variables and
            // zeros are stored as given.
            row.clear();
            for (long long p = begin[k]; p < begin[k + 1]; ++p) row.emplace_back(idx[p], val[p]);
        }
    }
    void GetANz64(long long* nz) {
        *nz = 0;
        // Counts stored entries, so repeated variables and explicit zeros count as well.
        for (const auto& row : rows) *nz += static_cast<long long>(row.size());
    }
    void GetANzConsI(int i, int* nz) { *nz = static_cast<int>(rows.at(i).size()); }
    // Writes the whole row without a size check: idx and val must have room for the count from
    // GetANzConsI.
    void GetAConsI(int i, int* nz, int* idx, double* val) {
        const auto& row = rows.at(i);
        *nz = static_cast<int>(row.size());
        for (std::size_t p = 0; p < row.size(); ++p) {
            idx[p] = row[p].first;
            val[p] = row[p].second;
        }
    }
    void SortRows() {
        ++prepared;
        for (auto& row : rows) {
            // The stable sort keeps entries of the same variable in their order and does not merge
            // them: (2, 1.0), (0, 5.0), (2, 3.0) becomes (0, 5.0), (2, 1.0), (2, 3.0).
            std::stable_sort(row.begin(), row.end(),
                             [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
                                 return a.first < b.first;
                             });
        }
    }

    // Coefficients are overwritten, not summed: for an index listed twice the last value stays,
    // and variables not listed keep theirs.
    void SetObjVarsIdx(int n, const int* idx, const double* val) {
        for (int k = 0; k < n; ++k) vars.at(idx[k]).obj = val[k];
    }
    void GetObjVars(double* obj) { Copy(vars, obj, &LpFakeItem::obj); }

    void SetKeyVarsI(int j, TvoBoundKey key) { vars.at(j).key = key; }
    void SetLoVarsI(int j, double lo) { vars.at(j).lo = lo; }
    void SetUpVarsI(int j, double up) { vars.at(j).up = up; }
    void SetTypeVarsI(int j, TvoVarType t) { vars.at(j).type = t; }
    void GetKeyVarsI(int j, TvoBoundKey* key) { *key = vars.at(j).key; }
    void GetLoVarsI(int j, double* lo) { *lo = vars.at(j).lo; }
    void GetUpVarsI(int j, double* up) { *up = vars.at(j).up; }
    void GetTypeVarsI(int j, TvoVarType* t) { *t = vars.at(j).type; }
    void SetKeyVarsIdx(int n, const int* idx, const TvoBoundKey* keys) {
        for (int k = 0; k < n; ++k) vars.at(idx[k]).key = keys[k];
    }
    void SetLoVarsIdx(int n, const int* idx, const double* lo) {
        for (int k = 0; k < n; ++k) vars.at(idx[k]).lo = lo[k];
    }
    void SetUpVarsIdx(int n, const int* idx, const double* up) {
        for (int k = 0; k < n; ++k) vars.at(idx[k]).up = up[k];
    }
    void SetKeyConsFromTo(int from, int to, const TvoBoundKey* keys) {
        // The range excludes to, and the array starts at 0 for constraint from: with from 2 and to
        // 5, constraint 4 takes keys[2]. The two bound setters below count the same way.
        for (int i = from; i < to; ++i) cons.at(i).key = keys[i - from];
    }
    void SetLoConsFromTo(int from, int to, const double* lo) {
        for (int i = from; i < to; ++i) cons.at(i).lo = lo[i - from];
    }
    void SetUpConsFromTo(int from, int to, const double* up) {
        for (int i = from; i < to; ++i) cons.at(i).up = up[i - from];
    }
    void GetKeyCons(TvoBoundKey* keys) { Copy(cons, keys, &LpFakeItem::key); }
    void GetLoCons(double* lo) { Copy(cons, lo, &LpFakeItem::lo); }
    void GetUpCons(double* up) { Copy(cons, up, &LpFakeItem::up); }
    void GetKeyVars(TvoBoundKey* keys) { Copy(vars, keys, &LpFakeItem::key); }
    void GetLoVars(double* lo) { Copy(vars, lo, &LpFakeItem::lo); }
    void GetUpVars(double* up) { Copy(vars, up, &LpFakeItem::up); }
    void GetTypeVars(TvoVarType* t) { Copy(vars, t, &LpFakeItem::type); }

    // ---- test helpers ----
    int Param(TvoParamInt p) const { return params_.at(p); }
    // Gives the first variable of that name, or -1 when there is none.
    int VarIndex(const std::wstring& name) const {
        for (std::size_t j = 0; j < vars.size(); ++j) {
            if (vars[j].name == name) return static_cast<int>(j);
        }
        return -1;
    }
    // Row i as (variable name, value) pairs in stored order.
    std::vector<std::pair<std::wstring, double>> Row(int i) const {
        std::vector<std::pair<std::wstring, double>> out;
        // Each stored index must belong to an existing variable, or at() throws; SetAConsIdx64
        // does not check this when it stores the row.
        for (const auto& e : rows.at(i)) out.emplace_back(vars.at(e.first).name, e.second);
        return out;
    }

    std::wstring objName = L"TARVO_OBJ";
    double objFix = 0.0;
    std::vector<LpFakeItem> cons;
    std::vector<LpFakeItem> vars;
    std::vector<std::vector<std::pair<int, double>>> rows;
    const int* lastMatrixIdx = nullptr;  // what the last matrix call passed
    // The number of SortRows calls, so a test can see whether and how often the rows were sorted.
    int prepared = 0;

private:
    // The shared body of the whole-array getters: the member pointer picks the field, and out must
    // have room for one value per item.
    template <class T>
    static void Copy(const std::vector<LpFakeItem>& items, T* out, T LpFakeItem::* field) {
        for (std::size_t k = 0; k < items.size(); ++k) out[k] = items[k].*field;
    }

    std::map<TvoParamInt, int> params_;
};

}  // namespace tvo

#endif  // TVO_TESTS_READ_LPFAKEMODEL_H

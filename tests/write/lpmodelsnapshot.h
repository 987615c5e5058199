// The library's Model and the LP tests' stand-in model: copying one into the other through the
// model's own methods, so that real models can be compared with the stand-in's helpers.
#ifndef TVO_TESTS_WRITE_LPMODELSNAPSHOT_H
#define TVO_TESTS_WRITE_LPMODELSNAPSHOT_H

#include <string>
#include <vector>

#include "model/model.h"
#include "read/lpfakemodel.h"

namespace tvo {

// Asks for the length first, then reads into a buffer with one extra character for the terminator
// and cuts that off again: a name of 2 characters needs a buffer of 3.
inline std::wstring LpConsName(Model& m, int i) {
    int len = 0;
    m.GetNameLengthConsIW(i, &len);
    std::wstring name(static_cast<std::size_t>(len) + 1, L'\0');
    m.GetNameConsIW(i, &name[0]);
    name.resize(static_cast<std::size_t>(len));
    return name;
}

// Works as LpConsName does, with the terminator's extra character.
inline std::wstring LpVarName(Model& m, int j) {
    int len = 0;
    m.GetNameLengthVarsIW(j, &len);
    std::wstring name(static_cast<std::size_t>(len) + 1, L'\0');
    m.GetNameVarsIW(j, &name[0]);
    name.resize(static_cast<std::size_t>(len));
    return name;
}

inline LpFakeModel LpSnapshotOf(Model& m) {
    LpFakeModel s;
    int rows = 0;
    int cols = 0;
    m.GetCons(&rows);
    m.GetVars(&cols);
    s.AddEmptyCons(rows);
    s.AddEmptyVars(cols);
    int value = 0;
    m.GetIntParam(TvoPrmIntObjSense, &value);
    s.SetIntParam(TvoPrmIntObjSense, value);
    int len = 0;
    m.GetObjNameLengthW(&len);
    std::wstring obj(static_cast<std::size_t>(len) + 1, L'\0');
    m.GetObjNameW(&obj[0]);
    // Assigning from the C string stops at the terminator, so the extra character needs no resize
    // here.
    s.objName = obj.c_str();
    for (int i = 0; i < rows; ++i) {
        LpFakeItem& c = s.cons[i];
        c.name = LpConsName(m, i);
        m.GetKeyConsI(i, &c.key);
        m.GetLoConsI(i, &c.lo);
        m.GetUpConsI(i, &c.up);
        int nz = 0;
        // The first call only gets the number of entries, so the arrays can be sized before the
        // second one fills them.
        m.GetANzConsI(i, &nz);
        // The extra element keeps data() from being null for an empty row.
        std::vector<int> idx(static_cast<std::size_t>(nz) + 1);
        std::vector<double> val(static_cast<std::size_t>(nz) + 1);
        m.GetAConsI(i, &nz, idx.data(), val.data());
        // Entries are appended in the order the model delivers them; nothing is sorted here.
        for (int p = 0; p < nz; ++p) s.rows[i].emplace_back(idx[p], val[p]);
    }
    for (int j = 0; j < cols; ++j) {
        LpFakeItem& v = s.vars[j];
        v.name = LpVarName(m, j);
        m.GetKeyVarsI(j, &v.key);
        m.GetLoVarsI(j, &v.lo);
        m.GetUpVarsI(j, &v.up);
        m.GetTypeVarsI(j, &v.type);
        m.GetObjVarsI(j, &v.obj);
    }
    return s;
}

// Fills an empty Model with the stand-in's problem, names and objective sense.
inline void LpLoadInto(Model& m, const LpFakeModel& s) {
    const int rows = static_cast<int>(s.cons.size());
    const int cols = static_cast<int>(s.vars.size());
    // A count of zero makes no call at all, so a problem without rows or without columns can be
    // loaded too.
    if (rows > 0) m.AddEmptyCons(rows);
    if (cols > 0) m.AddEmptyVars(cols);
    m.SetIntParam(TvoPrmIntObjSense, s.Param(TvoPrmIntObjSense));
    m.SetObjNameW(s.objName.c_str());
    // Columns are filled before the rows, whose coefficients refer to them by index.
    for (int j = 0; j < cols; ++j) {
        const LpFakeItem& v = s.vars[j];
        m.SetNameVarsIW(j, v.name.c_str());
        m.SetKeyVarsI(j, v.key);
        m.SetLoVarsI(j, v.lo);
        m.SetUpVarsI(j, v.up);
        m.SetTypeVarsI(j, v.type);
        m.SetObjVarsI(j, v.obj);
    }
    for (int i = 0; i < rows; ++i) {
        const LpFakeItem& c = s.cons[i];
        m.SetNameConsIW(i, c.name.c_str());
        m.SetKeyConsI(i, c.key);
        m.SetLoConsI(i, c.lo);
        m.SetUpConsI(i, c.up);
        std::vector<int> idx;
        std::vector<double> val;
        for (const auto& e : s.rows[i]) {
            idx.push_back(e.first);
            val.push_back(e.second);
        }
        idx.push_back(0);  // never a null array, also for an empty row
        val.push_back(0.0);
        // The end offset leaves out the padding element: a row with 3 entries has 4 in idx and
        // gets offsets 0 and 3, an empty row gets 0 and 0.
        const long long begin[] = {0, static_cast<long long>(idx.size()) - 1};
        // Sets one row per call, so the row list is just the address of i.
        m.SetAConsIdx64(1, &i, begin, idx.data(), val.data());
    }
}

}  // namespace tvo

#endif  // TVO_TESTS_WRITE_LPMODELSNAPSHOT_H

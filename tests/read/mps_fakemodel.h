// A stand-in model for the MPS reader and writer tests: the model methods the two use, with the
// semantics the model interface gives them, over plain containers; plus log capture.
#ifndef TVO_TESTS_READ_MPS_FAKEMODEL_H
#define TVO_TESTS_READ_MPS_FAKEMODEL_H

#include <algorithm>
#include <cwchar>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {
namespace mpstest {

// Keeps a problem in plain vectors, so that the reader and writer can run on it and the tests can
// inspect the result. Rows and columns share one item type, and matrix entries are stored with
// their column. Rows, columns and SOS sets have to be added before they are filled or named by
// index, since a bad index throws std::out_of_range from at(). Names pass through Rename, which
// keeps the lookup maps in step with the vectors. LogCapture stands beside the model and gathers
// what Tools logs, for comparison line by line.
struct FakeItem {
    std::wstring name;
    TvoBoundKey key = TvoBndLo;
    double lo = 0.0;
    double up = 0.0;
    TvoVarType type = TvoVarTypeCont;
    double obj = 0.0;
    std::vector<std::pair<int, double>> entries;  // columns only: (constraint, value)
};

struct FakeSos {
    int type = 0;
    std::vector<std::pair<int, double>> members;
};

class FakeMpsModel {
public:
    // Keeps a reference, so the Tools object has to outlive the model.
    explicit FakeMpsModel(Tools& tools) : tools_(tools) {}

    Tools& GetTools() { return tools_; }

    void SetNameProbW(const wchar_t* name) { probName_ = name; }
    void SetObjNameW(const wchar_t* name) { objName_ = name; }
    // The length leaves out the terminator, while GetObjNameW writes it too: a caller needs room
    // for length + 1 characters.
    void GetObjNameLengthW(int* len) { *len = static_cast<int>(objName_.size()); }
    void GetObjNameW(wchar_t* name) { std::wcscpy(name, objName_.c_str()); }
    void SetIntParam(TvoParamInt p, int v) { params_[p] = v; }
    // A parameter that was never set reads as 0, so a test that must tell "unset" from "set to 0"
    // has to set it first.
    void GetIntParam(TvoParamInt p, int* v) {
        auto it = params_.find(p);
        *v = it == params_.end() ? 0 : it->second;
    }

    void GetCons(int* n) { *n = static_cast<int>(cons_.size()); }
    void GetVars(int* n) { *n = static_cast<int>(vars_.size()); }
    // New rows start with no name, key Lo and both bounds 0, and cannot be found by name until
    // SetNameConsIW is called.
    void AddEmptyCons(int n) { cons_.resize(cons_.size() + n); }
    // Appends n columns. begin holds n + 1 offsets into idx and val: with begin {0, 2, 3} the
    // first column takes entries 0 and 1, the second takes entry 2. Null obj, keys, lo or up leave
    // the defaults of FakeItem.
    void AddVarsEx64(int n, const double* obj, const TvoBoundKey* keys, const double* lo, const double* up,
                     const long long* begin, const int* idx, const double* val) {
        // Counts calls, not columns, so a test can see how the columns were batched.
        ++addVarsCalls_;
        for (int k = 0; k < n; ++k) {
            FakeItem v;
            if (obj != nullptr) v.obj = obj[k];
            if (keys != nullptr) v.key = keys[k];
            if (lo != nullptr) v.lo = lo[k];
            v.up = up != nullptr ? up[k] : 0.0;
            // Entries keep the order they arrive in, repeated rows included; FinishMatrix sorts
            // them later.
            for (long long e = begin[k]; e < begin[k + 1]; ++e) v.entries.emplace_back(idx[e], val[e]);
            vars_.push_back(v);
        }
    }

    void SetNameConsIW(int i, const wchar_t* name) { Rename(cons_, consIdx_, i, name); }
    void SetNameVarsIW(int j, const wchar_t* name) { Rename(vars_, varsIdx_, j, name); }
    void GetNameLengthConsIW(int i, int* len) { *len = static_cast<int>(cons_.at(i).name.size()); }
    void GetNameLengthVarsIW(int j, int* len) { *len = static_cast<int>(vars_.at(j).name.size()); }
    void GetNameConsIW(int i, wchar_t* name) { std::wcscpy(name, cons_.at(i).name.c_str()); }
    void GetNameVarsIW(int j, wchar_t* name) { std::wcscpy(name, vars_.at(j).name.c_str()); }
    void GetIdxNameConsW(const wchar_t* name, int* idx) { *idx = Find(consIdx_, name); }
    void GetIdxNameVarsW(const wchar_t* name, int* idx) { *idx = Find(varsIdx_, name); }

    void SetKeyConsI(int i, TvoBoundKey k) { cons_.at(i).key = k; }
    void SetLoConsI(int i, double v) { cons_.at(i).lo = v; }
    void SetUpConsI(int i, double v) { cons_.at(i).up = v; }
    void GetKeyConsI(int i, TvoBoundKey* k) { *k = cons_.at(i).key; }
    void GetLoConsI(int i, double* v) { *v = cons_.at(i).lo; }
    void GetUpConsI(int i, double* v) { *v = cons_.at(i).up; }
    void SetKeyVarsI(int j, TvoBoundKey k) { vars_.at(j).key = k; }
    void SetLoVarsI(int j, double v) { vars_.at(j).lo = v; }
    void SetUpVarsI(int j, double v) { vars_.at(j).up = v; }
    void SetTypeVarsI(int j, TvoVarType t) { vars_.at(j).type = t; }
    void SetObjVarsI(int j, double c) { vars_.at(j).obj = c; }
    void GetKeyVarsI(int j, TvoBoundKey* k) { *k = vars_.at(j).key; }
    void GetLoVarsI(int j, double* v) { *v = vars_.at(j).lo; }
    void GetUpVarsI(int j, double* v) { *v = vars_.at(j).up; }
    void GetTypeVarsI(int j, TvoVarType* t) { *t = vars_.at(j).type; }
    void GetObjVarsI(int j, double* c) { *c = vars_.at(j).obj; }
    void SetObjFix(double c) { objFix_ = c; }
    void GetObjFix(double* c) { *c = objFix_; }

    // Counts stored entries, so explicit zeros and repeated rows count as well.
    void GetANz64(long long* nz) {
        *nz = 0;
        for (const FakeItem& v : vars_) *nz += static_cast<long long>(v.entries.size());
    }
    void GetANzVarsI(int j, int* nz) { *nz = static_cast<int>(vars_.at(j).entries.size()); }
    // Writes without a size check: idx and val need room for the count that GetANzVarsI gives.
    void GetAVarsI(int j, int* nz, int* idx, double* val) {
        const FakeItem& v = vars_.at(j);
        *nz = static_cast<int>(v.entries.size());
        for (std::size_t e = 0; e < v.entries.size(); ++e) {
            idx[e] = v.entries[e].first;
            val[e] = v.entries[e].second;
        }
    }

    void AddEmptySos(int n) {
        // A negative n would turn into a huge size or shrink the vector, so such a call does
        // nothing.
        if (n > 0) sos_.resize(sos_.size() + n);
    }
    // Fills the sets from up to, but not including, to. The arrays count from 0 whatever from is:
    // with from = 1 and to = 3, types[0] goes to set 1 and types[1] to set 2.
    void SetSosFromTo64(int from, int to, const int* types, const long long* begin, const int* idx,
                        const double* weights) {
        for (int k = 0; k < to - from; ++k) {
            FakeSos& s = sos_.at(from + k);
            s.type = types[k];
            // A second call for the same set replaces its members instead of adding to them.
            s.members.clear();
            for (long long e = begin[k]; e < begin[k + 1]; ++e) s.members.emplace_back(idx[e], weights[e]);
        }
    }
    void GetSos(int* n) { *n = static_cast<int>(sos_.size()); }
    void GetNzSosI(int i, int* nz) { *nz = static_cast<int>(sos_.at(i).members.size()); }
    void GetSosI(int i, int* nz, int* type, int* idx, double* weights) {
        const FakeSos& s = sos_.at(i);
        *type = s.type;
        *nz = static_cast<int>(s.members.size());
        for (std::size_t e = 0; e < s.members.size(); ++e) {
            idx[e] = s.members[e].first;
            weights[e] = s.members[e].second;
        }
    }

    // Sorts every column by constraint index, as the matrix's sort does.
    void FinishMatrix() {
        // Counted so that a test can check that a read finishes the matrix once.
        ++finishCalls_;
        for (FakeItem& v : vars_) {
            // The sort is stable and compares rows alone, so repeated entries keep their order:
            // (2, 5), (0, 1), (2, 7) becomes (0, 1), (2, 5), (2, 7).
            std::stable_sort(v.entries.begin(), v.entries.end(),
                             [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
                                 return a.first < b.first;
                             });
        }
    }

    // Direct views for the tests.
    const std::wstring& ProbName() const { return probName_; }
    const std::wstring& ObjName() const { return objName_; }
    double ObjFix() const { return objFix_; }
    const std::vector<FakeItem>& Cons() const { return cons_; }
    const std::vector<FakeItem>& Vars() const { return vars_; }
    // Changes made here bypass varsIdx_: a name written directly is not found by GetIdxNameVarsW.
    std::vector<FakeItem>& VarsRW() { return vars_; }
    const std::vector<FakeSos>& Sos() const { return sos_; }
    int AddVarsCalls() const { return addVarsCalls_; }
    int FinishCalls() const { return finishCalls_; }

private:
    // Renames item i and updates the lookup. The old name has to be looked up before it is
    // overwritten.
    static void Rename(std::vector<FakeItem>& items, std::unordered_map<std::wstring, int>& index, int i,
                       const wchar_t* name) {
        FakeItem& item = items.at(i);
        auto old = index.find(item.name);
        // The entry may belong to another item of the same name. If items 0 and 1 are both "x",
        // the index holds x -> 0, and renaming item 1 must leave that entry in place.
        if (old != index.end() && old->second == i) index.erase(old);
        item.name = name;
        index.emplace(item.name, i);  // the first item of a name is found
    }
    // Gives -1 for an unknown name, which no valid index can be.
    static int Find(const std::unordered_map<std::wstring, int>& index, const wchar_t* name) {
        auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    }

    Tools& tools_;
    std::wstring probName_ = L"TARVO_PROBLEM";
    std::wstring objName_ = L"TARVO_OBJ";
    std::map<int, int> params_;
    std::vector<FakeItem> cons_;
    std::vector<FakeItem> vars_;
    std::unordered_map<std::wstring, int> consIdx_;
    std::unordered_map<std::wstring, int> varsIdx_;
    std::vector<FakeSos> sos_;
    double objFix_ = 0.0;
    int addVarsCalls_ = 0;
    int finishCalls_ = 0;
};

// The reader's and writer's hooks.
inline Tools& MpsModelTools(FakeMpsModel& model) {
    return model.GetTools();
}
// Goes through FinishMatrix, so a call made by the reader shows in FinishCalls().
inline void MpsFinishMatrix(FakeMpsModel& model) {
    model.FinishMatrix();
}

// Log lines collected by stream, without prefixes.
class LogCapture {
public:
    // Registers its own address as the callback handle, so the object must stay where it is while
    // Tools may log.
    explicit LogCapture(Tools& tools) : tools_(tools) {
        tools_.SetCallbackW(&LogCapture::Collect, this);
        // Without prefixes the collected text can be compared with the bare message. The
        // destructor does not turn them on again.
        tools_.SetPrefix(false);
    }
    // Takes the callback away before the object dies, so that Tools is not left with a dangling
    // handle; Tools therefore has to live longer.
    ~LogCapture() { tools_.SetCallbackW(nullptr, nullptr); }

    // Every complete line, in order, with its stream.
    std::vector<std::pair<TvoStream, std::wstring>> Lines() const {
        std::vector<std::pair<TvoStream, std::wstring>> lines;
        for (const auto& chunk : chunks_) {
            // One chunk may hold several lines: "a\nb\n" gives "a" and "b". Text after the last
            // newline also comes back as a line.
            std::wistringstream in(chunk.second);
            std::wstring line;
            while (std::getline(in, line)) lines.emplace_back(chunk.first, line);
        }
        return lines;
    }
    std::vector<std::wstring> Lines(TvoStream s) const {
        std::vector<std::wstring> out;
        for (const auto& l : Lines()) {
            if (l.first == s) out.push_back(l.second);
        }
        return out;
    }
    void Clear() { chunks_.clear(); }

private:
    // Static because the callback is a plain function; the object comes back through handle.
    static void Collect(TvoStream s, const wchar_t* text, void* handle) {
        auto* self = static_cast<LogCapture*>(handle);
        // A message may arrive in pieces. Successive texts on one stream are joined, so "ab" and
        // then "c\n" make the single line "abc"; a text on another stream starts a new chunk,
        // which keeps the order between streams.
        if (!self->chunks_.empty() && self->chunks_.back().first == s) {
            self->chunks_.back().second += text;
        } else {
            self->chunks_.emplace_back(s, text);
        }
    }

    Tools& tools_;
    std::vector<std::pair<TvoStream, std::wstring>> chunks_;
};

}  // namespace mpstest
}  // namespace tvo

#endif  // TVO_TESTS_READ_MPS_FAKEMODEL_H

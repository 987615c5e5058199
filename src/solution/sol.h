// The solution record: status keys, basis head, primal and dual values and rays of one solution
// or start point, in double or long double precision.
//
// The class is declared here once; its members are defined by concern in the sol*.ipp files and
// instantiated for both precisions in sol.cpp:
//   sol_lifecycle.ipp    construction, copies across precisions, clearing, swap
//   sol_sizing.ipp       appending, pre-sizing and deleting constraints and variables
//   sol_status.ipp       status with its rays, sign change of the duals, per-key statistics
//   sol_display.ipp      display of single constraints and variables
//   sol_displaylist.ipp  display of all constraints or all variables
//   sol_keylist.ipp      key list by status key, fractional basic items
//   sol_quality.ipp      quality figures into the information tables, primal and dual objective
//   sol_report.ipp       quality report and status-key statistics on a log stream
//   sol_slackstart.ipp   all-slack start basis
// The measures of a solution against its model that these use are in solmeasures.h.
#ifndef TVO_SOLUTION_SOL_H
#define TVO_SOLUTION_SOL_H

#include <array>
#include <vector>

#include "memmanager/memstl.h"
#include "tarvo.h"

namespace tvo {

class Tools;
class Names;
class Matrix;
class RowColData;
template <class T>
class Info;

template <class SolReal>
class Sol {
public:
    typedef std::vector<char, MemStl<char>> KeyVec;  // one TvoStatusKey per item
    typedef std::vector<int, MemStl<int>> IdxVec;
    typedef std::vector<SolReal, MemStl<SolReal>> RealVec;

    // Key groups of the key lists and statistics, in this order: Fx, Sb, Lo, Up, Ba.
    static constexpr int kNumKeyGroups = 5;
    // Per group: min and max of |primal|, then min and max of |dual|.
    static constexpr int kNumStats = 4 * kNumKeyGroups;

    // Life cycle (sol_lifecycle.ipp). The context is borrowed and must outlive the record.
    explicit Sol(Tools* tools);
    Sol(const Sol& other);
    template <class T>
    explicit Sol(const Sol<T>& other);  // converts from the other precision
    ~Sol() = default;
    Sol& operator=(const Sol& other);

    template <class T>
    void Copy(const Sol<T>& source, bool trim);
    // Makes a record that was a copy (without trimming) of source, and since then written only
    // through ModifyKs, ModifyKx, ModifyXb, ModifyXs and ModifyXx, equal to source again: only those
    // arrays are copied back. Anything else takes the whole copy.
    void RestorePrimal(const Sol& source);
    void Clear(bool trim);
    void TrimCapacity();
    void Swap(Sol& other);
    void Undefine();

    // Sizing (sol_sizing.ipp). Arguments are the caller's to keep in range.
    void ExpandCons(int k);
    void ExpandVars(int k);
    void HintCons(int k);
    void HintVars(int k);
    void DeleteCons(int k);
    void DeleteConsFromTo(int from, int to);
    void DeleteConsIdx(int num, const int* list);
    void DeleteVars(int k);
    void DeleteVarsFromTo(int from, int to);
    void DeleteVarsIdx(int num, const int* list);

    // Status, rays, sign change and statistics (sol_status.ipp).
    void SetSolStatus(TvoSolStatus status);
    void AllocRays();
    void FreeRays();
    // A record solved into again and again (a node LP's) keeps the rays' storage when they go, so
    // that the next infeasible solve does not allocate them anew; they are empty all the same.
    void KeepRayStorage() { keepRayStorage_ = true; }
    void Maximization();
    void SetUpStats();

    // Display of one item (sol_display.ipp) or of all (sol_displaylist.ipp); names may be null.
    void DisplayConsI(TvoStream stream, int i, const Names* names) const;
    void DisplayVarsI(TvoStream stream, int j, const Names* names) const;
    void DisplayCons(TvoStream stream, const Names* names) const;
    void DisplayVars(TvoStream stream, const Names* names) const;

    // Key list (sol_keylist.ipp): constraints, then variables, each grouped by key Fx, Sb, Lo, Up,
    // Ba with ascending indices; other keys are not listed.
    void SetUpKeyList();
    // Basic items of integer type whose distance to the nearest integer exceeds tol: their basis
    // positions and fractional parts (at most m entries each).
    void GetFracBasicList(const RowColData& cons, const RowColData& vars, int* count, int* positions,
                          double* fractions, double tol) const;
    int GetNumFracBasic(const RowColData& cons, const RowColData& vars, double tol) const;

    // Quality (sol_quality.ipp). m and n are the model's counts; aRow and the three set arguments
    // are not read. Without setStatus the status found on entry is set again at the end.
    void UpdateQuality(const int& m, const int& n, const RowColData& cons, const RowColData& vars,
                       const Matrix& a, const Matrix& aRow, SolReal objConst, SolReal tolPrim,
                       SolReal tolDual, SolReal tolInt, bool maximize, Info<long long>& infoInt,
                       Info<double>& infoDb, bool mip, bool setStatus, int* numSos, int* sosTypes,
                       Matrix* sosMatrix);
    double GetPrimalObj(const int& m, const int& n, const RowColData& cons, const RowColData& vars,
                        double objConst) const;
    double GetDualObj(const int& m, const int& n, const RowColData& cons, const RowColData& vars,
                      double objConst) const;

    // Reports on a log stream (sol_report.ipp). aRow is not read; the set matrix is left stored by
    // columns.
    void DisplayQuality(TvoStream stream, const int& m, const int& n, const RowColData& cons,
                        const RowColData& vars, const Matrix& a, const Matrix& aRow, SolReal objConst,
                        SolReal tolPrim, SolReal tolDual, SolReal tolInt, bool mip, bool maximize,
                        int* numSos, int* sosTypes, Matrix* sosMatrix);
    void DisplayStatsCons(TvoStream stream);
    void DisplayStatsVars(TvoStream stream);

    // All-slack start (sol_slackstart.ipp): every constraint basic, every variable at the bound its
    // bound key names. The record must already hold the tables' m and n items.
    void SetDefaultSolution(const RowColData& cons, const RowColData& vars);

    // Counts, status and flag.
    int GetNumCons() const { return numCons_; }
    int GetNumVars() const { return numVars_; }
    TvoSolStatus GetSolStatus() const { return solStatus_; }
    void GetSolStatus(TvoSolStatus* status) const { *status = solStatus_; }
    bool IsDefined() const { return defined_; }
    void SetDefined() { defined_ = true; }

    // Read-only access; null when the array is empty.
    const char* GetKs() const { return Data(ks_); }
    const char* GetKx() const { return Data(kx_); }
    const int* GetBasisHead() const { return Data(basisHead_); }
    const SolReal* GetXb() const { return Data(xb_); }
    const SolReal* GetXs() const { return Data(xs_); }
    const SolReal* GetDualCons() const { return Data(dualCons_); }
    const SolReal* GetY() const { return Data(y_); }
    const SolReal* GetXx() const { return Data(xx_); }
    const SolReal* GetRc() const { return Data(rc_); }

    // Writable access: the record becomes defined with status TvoSolStatUnk (rays kept) and its
    // key lists and statistics stale, also when the array is empty.
    char* ModifyKs() { return Touched(ks_); }
    char* ModifyKx() { return Touched(kx_); }
    int* ModifyBasisHead() { return Touched(basisHead_); }
    SolReal* ModifyXb() { return Touched(xb_); }
    SolReal* ModifyXs() { return Touched(xs_); }
    SolReal* ModifyDualCons() { return Touched(dualCons_); }
    SolReal* ModifyY() { return Touched(y_); }
    SolReal* ModifyXx() { return Touched(xx_); }
    SolReal* ModifyRc() { return Touched(rc_); }

    // The rays exist only while the status is TvoSolStatPrimInf or TvoSolStatDualInf; whoever
    // proves that status writes them through these pointers.
    SolReal* GetRayCons1() { return Data(rayCons1_); }
    SolReal* GetRayCons2() { return Data(rayCons2_); }
    SolReal* GetRayVars1() { return Data(rayVars1_); }
    SolReal* GetRayVars2() { return Data(rayVars2_); }
    const SolReal* GetRayCons1() const { return Data(rayCons1_); }
    const SolReal* GetRayCons2() const { return Data(rayCons2_); }
    const SolReal* GetRayVars1() const { return Data(rayVars1_); }
    const SolReal* GetRayVars2() const { return Data(rayVars2_); }

private:
    template <class>
    friend class Sol;
    friend class SolTestPeer;

    template <class V>
    static auto Data(V& v) -> decltype(v.data()) {
        return v.empty() ? nullptr : v.data();
    }
    template <class V>
    auto Touched(V& v) -> decltype(v.data()) {
        keyListValid_ = false;
        statsValid_ = false;
        defined_ = true;
        solStatus_ = TvoSolStatUnk;
        return Data(v);
    }

    template <class T>
    static MemStl<T> Allocator(Tools* tools);
    template <class T>
    void CopyKeysBasisRays(const Sol<T>& source);
    template <class T>
    void CopyValues(const Sol<T>& source, bool trim);
    void ReserveForCopy(int m, int n);
    bool CopyInPlace(const Sol& source);
    void NewMarkStamp();

    void InvalidateCaches() {
        keyListValid_ = false;
        statsValid_ = false;
    }
    void DisplayValueLine(TvoStream stream, const wchar_t* label, SolReal value) const;
    void DisplayKeyLine(TvoStream stream, const wchar_t* label, char key) const;
    void DisplayHeadLines(TvoStream stream, const wchar_t* label, int index, const Names* names) const;
    void RefreshCaches();
    void DisplayStatsHalf(TvoStream stream, bool cons);

    Tools* tools_;
    int numCons_;
    int numVars_;
    bool defined_;
    TvoSolStatus solStatus_;

    KeyVec ks_;         // constraint (slack) keys, length m
    KeyVec kx_;         // variable keys, length n
    IdxVec basisHead_;  // per basis position: constraint i as i, variable j as m + j; length m
    RealVec xb_;        // basic values by basis position, length m
    RealVec xs_;        // constraint activities, length m
    RealVec xx_;        // variable values, length n
    RealVec dualCons_;  // constraint duals as the interface returns them, length m
    RealVec y_;         // slack duals, length m
    RealVec rc_;        // reduced costs, length n
    RealVec rayCons1_;  // the rays: empty, or of the lengths m and n they were allocated with
    RealVec rayCons2_;
    RealVec rayVars1_;
    RealVec rayVars2_;
    bool keepRayStorage_ = false;  // a copy starts without it
    IdxVec mark_;                  // marks of the index-list deletions, length m + n
    int markStamp_;

    bool keyListValid_;
    bool statsValid_;
    IdxVec keyList_;  // items grouped by key: constraints in 0..m-1, variables in m..m+n-1
    std::array<int, kNumKeyGroups> numKeyCons_;
    std::array<SolReal, kNumStats> statCons_;
    std::array<int, kNumKeyGroups> numKeyVars_;
    std::array<SolReal, kNumStats> statVars_;
};

// Both precisions are instantiated once, in sol.cpp.
extern template class Sol<double>;
extern template class Sol<long double>;
extern template Sol<double>::Sol(const Sol<long double>&);
extern template Sol<long double>::Sol(const Sol<double>&);
extern template void Sol<double>::Copy(const Sol<double>&, bool);
extern template void Sol<double>::Copy(const Sol<long double>&, bool);
extern template void Sol<long double>::Copy(const Sol<double>&, bool);
extern template void Sol<long double>::Copy(const Sol<long double>&, bool);

}  // namespace tvo

#endif  // TVO_SOLUTION_SOL_H

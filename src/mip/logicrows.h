// Reading constraint rows for the logic store's extraction routines: a checked view of the rows
// and the variables, the two sides of a row while terms are moved into its bounds, and the scan
// of a row whose unit binary terms form a clique or cover candidate.
#ifndef TVO_MIP_LOGICROWS_H
#define TVO_MIP_LOGICROWS_H

#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "tarvo.h"

namespace tvo {

class RowColData;

inline bool KeyHasLower(char key) {
    return key == TvoBndLo || key == TvoBndRa;
}
inline bool KeyHasUpper(char key) {
    return key == TvoBndUp || key == TvoBndRa;
}

// Direction of a free variable whose value cannot cross 0: +1 (x >= 0), -1 (x <= 0), 0 none.
// Whether a bound at 0 keeps the value on one side of 0: ZeroSideDirection(key, lo, up) != 0,
// without telling which side.
inline bool BoundAtZero(char key, double lo, double up) {
    return (KeyHasLower(key) && lo == 0.0) || ((key == TvoBndUp || key == TvoBndRa) && up == 0.0);
}
inline int ZeroSideDirection(char key, double lo, double up) {
    if ((key == TvoBndLo || key == TvoBndRa) && lo == 0.0) return 1;
    if (key == TvoBndUp && up == 0.0) return -1;
    if (key == TvoBndRa && up == 0.0) return lo < 0.0 ? -1 : 1;
    return 0;
}

// The rows each extraction rule can take something from, in row order (LogicRows::Screen fills
// them); a rule passes over the other rows unread. A free term is an unfixed one whose
// coefficient exceeds the tolerance in magnitude.
struct ScreenedRows {
    enum Rule {
        kVarBound,  // exactly two free terms, not both continuous
        kForcing,   // two or more free terms, none can cross 0, one of them binary
        kDominant,  // two or more free terms, all binary
        kClique,    // two or more unfixed binaries
        kNumRules
    };

    explicit ScreenedRows(const MemStl<int>& alloc)
        : rows(alloc), varFlags(alloc), units(alloc), forcingUntold(alloc) {}

    // Rule r's rows are the first count[r] of the block of numCons entries at r * numCons.
    TvoVector<int> rows;
    int numCons = 0;
    int count[kNumRules] = {};
    // Screen's per-variable flags, kept for the next screening.
    TvoVector<unsigned char> varFlags;
    // Per row of the clique list, what the row's reading told of the unit binary terms
    // ReadUnitRow collects, as HasUnitBinaries(i, tol, 2) would answer it.
    enum UnitCount : unsigned char { kFewerThanTwoUnits, kUnitsUntold, kTwoUnits };
    TvoVector<unsigned char> units;
    // Per row of the forcing list: 0 when the reading found no usable side with exactly one free
    // term of its sign (so no pivot), else 1 (one there, or the reading ended before it could tell).
    TvoVector<unsigned char> forcingUntold;
};

// The rows one rule reads: every row (no list) or a screened list.
struct RuleRows {
    const int* list;
    int count;
    int operator[](int k) const { return list != nullptr ? list[k] : k; }
};

// The lower side (row >= lo) and upper side (row <= up) of one row, each usable or not.
struct RowSides {
    RowSides() : loOk(false), upOk(false), lo(0.0), up(0.0) {}
    // Sides of a row of the given key, bounds multiplied by scale.
    RowSides(char key, double rowLo, double rowUp, double scale)
        : loOk(key == TvoBndLo || key == TvoBndRa || key == TvoBndFx),
          upOk(key == TvoBndUp || key == TvoBndRa || key == TvoBndFx),
          lo(loOk ? scale * rowLo : 0.0),
          up(upOk ? scale * rowUp : 0.0) {}

    bool AnyUsable() const { return loOk || upOk; }

    // A term whose value is known leaves the usable sides.
    void SubtractFixed(double v) {
        if (loOk) lo -= v;
        if (upOk) up -= v;
    }

    // Moves the term a x by the extreme activity of x: each side takes the bound of x that keeps
    // it valid and becomes unusable when that bound is infinite (by the key of x).
    void MoveTerm(double a, char key, double xLo, double xUp) {
        const bool hasLo = KeyHasLower(key);
        const bool hasUp = KeyHasUpper(key);
        // With a > 0 the upper side needs the lower bound of x and the lower side its upper bound.
        Take(upOk, up, a > 0 ? hasLo : hasUp, a * (a > 0 ? xLo : xUp));
        Take(loOk, lo, a > 0 ? hasUp : hasLo, a * (a > 0 ? xUp : xLo));
    }

    bool loOk;
    bool upOk;
    double lo;
    double up;

private:
    static void Take(bool& ok, double& side, bool boundExists, double v) {
        if (!ok) return;
        ok = boundExists;
        if (ok) side -= v;
    }
};

// The unit binary terms of one scaled row: members nCons + j with direction 1 for a positive and
// 0 for a negative coefficient (the upper side's literals), and their counts.
struct UnitRow {
    RowSides sides;
    int numPos = 0;
    int numNeg = 0;
};

// The rows and variables an extraction reads. Code 33 on construction when they cannot describe
// nCons rows over nVars variables for a store of the given dimension (the row matrix must be
// stored by rows), and for an entry naming no variable. With screened rows (from Screen on the
// same rows and bounds) a rule reads only the rows listed for it.
class LogicRows {
public:
    LogicRows(int dimension, int nCons, int nVars, const RowColData& cons, const RowColData& vars,
              const Matrix& rowMatrix, const ScreenedRows* screened = nullptr);

    int NumCons() const { return nCons_; }
    // The rows a rule reads, given its list of the screened rows.
    RuleRows Rows(ScreenedRows::Rule rule) const {
        if (screened_ == nullptr) return RuleRows{nullptr, nCons_};
        return RuleRows{screened_->rows.data() + static_cast<std::size_t>(rule) * screened_->numCons,
                        screened_->count[rule]};
    }
    // One pass over every row listing it for the rules that can take something from it (free
    // terms above tol); a row's reading stops once no list can change.
    void Screen(double tol, ScreenedRows& out) const;
    char RowKey(int i) const { return rowKeys_[i]; }
    // Read in the extraction's inner loops, hence inline; the entry check stays.
    int Length(int i) const { return rowMatrix_.GetVecLen(i); }
    // Variable of entry p of row i, checked.
    int Var(int i, int p) const { return Checked(rowMatrix_.GetVecIdx(i)[p]); }
    double Coef(int i, int p) const { return rowMatrix_.GetVecVal(i)[p]; }
    // Row i's variables (unchecked: each read goes through CheckedVar) and coefficients, for loops
    // that keep them in locals.
    const int* RowVars(int i) const { return rowMatrix_.GetVecIdx(i); }
    const double* RowCoefs(int i) const { return rowMatrix_.GetVecVal(i); }
    int CheckedVar(int j) const { return Checked(j); }
    RowSides Sides(int i, double scale) const { return RowSides(rowKeys_[i], rowLos_[i], rowUps_[i], scale); }

    bool IsFixed(int j) const { return keys_[j] == TvoBndFx; }
    bool IsBinary(int j) const { return types_[j] == TvoVarTypeBin; }
    double Lo(int j) const { return los_[j]; }
    // Whether a screened row of the clique list may have two unit binary terms: false only when
    // the screening told it has fewer (without screened rows, true).
    bool MayHaveTwoUnits(int i) const {
        return screened_ == nullptr || screened_->units[i] != ScreenedRows::kFewerThanTwoUnits;
    }
    // HasUnitBinaries(i, tol, 2), which the screening may have told already.
    bool HasTwoUnitBinaries(int i, double tol) const {
        return (screened_ != nullptr && screened_->units[i] == ScreenedRows::kTwoUnits) ||
               HasUnitBinaries(i, tol, 2);
    }
    // Whether a screened row of the forcing list may have a pivot: false only when the screening
    // told it has none (without screened rows, true).
    bool MayHaveForcingPivot(int i) const { return screened_ == nullptr || screened_->forcingUntold[i] != 0; }
    // Whether row i has at least `need` entries of unfixed binaries, whatever their coefficients.
    // The extractions that build on binary terms pass over the many rows below their need
    // without reading the row in full.
    bool HasFreeBinaries(int i, int need) const {
        const int len = Length(i);
        const int* idx = rowMatrix_.GetVecIdx(i);
        int found = 0;
        for (int p = 0; p < len && found < need; ++p) {
            const int j = Checked(idx[p]);
            if (IsBinary(j) && !IsFixed(j)) ++found;
        }
        return found >= need;
    }
    // Moves the term a x_j into the sides.
    void Move(RowSides& sides, double a, int j) const { sides.MoveTerm(a, keys_[j], los_[j], ups_[j]); }

    // Scales row i by its first free binary entry above tol and collects its unit binary terms;
    // fixed terms leave the sides, negligible ones are dropped, the rest move into the sides.
    // False when a moved term leaves no side usable (the row is abandoned).
    bool ReadUnitRow(int i, double tol, UnitRow& row, TvoVector<int>& members, TvoVector<int>& dirs) const;
    // Whether ReadUnitRow would collect at least `need` members from row i were it to read the
    // whole row (it may abandon the row before); its moves are left out, so the rows with fewer
    // members are passed over in one light pass.
    bool HasUnitBinaries(int i, double tol, int need) const;

    // ReadUnitRow's member test of a term g of the scaled row (its variable a free binary).
    static bool IsUnitTerm(double g, double tol) {
        return !(std::fabs(g) <= tol) && std::fabs(std::fabs(g) - 1.0) <= tol;
    }

private:
    [[noreturn]] static void ThrowBadEntry();
    // ReadUnitRow's scale: 1 over the first free binary entry above tol, else 1.
    double UnitScale(int len, const int* idx, const double* val, double tol) const;
    int Checked(int j) const {
        // One unsigned test: a negative j is beyond every count.
        if (static_cast<unsigned>(j) >= static_cast<unsigned>(nVars_)) ThrowBadEntry();
        return j;
    }

    int nCons_;
    int nVars_;
    const Matrix& rowMatrix_;
    const ScreenedRows* screened_;
    const char* rowKeys_;
    const double* rowLos_;
    const double* rowUps_;
    const char* keys_;
    const char* types_;
    const double* los_;
    const double* ups_;
};

}  // namespace tvo

#endif  // TVO_MIP_LOGICROWS_H

// The checked row view of the extraction routines and the scan of unit binary terms.
#include "mip/logicrows.h"

#include <cmath>

#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"

namespace tvo {

LogicRows::LogicRows(int dimension, int nCons, int nVars, const RowColData& cons, const RowColData& vars,
                     const Matrix& rowMatrix, const ScreenedRows* screened)
    : nCons_(nCons),
      nVars_(nVars),
      rowMatrix_(rowMatrix),
      screened_(screened),
      rowKeys_(cons.GetKeys()),
      rowLos_(cons.GetLos()),
      rowUps_(cons.GetUps()),
      keys_(vars.GetKeys()),
      types_(vars.GetTypes()),
      los_(vars.GetLos()),
      ups_(vars.GetUps()) {
    if (nCons < 0 || nVars < 0 || static_cast<long long>(nCons) + nVars > dimension) TVO_THROW(TvoRetPosBug);
    if (cons.n_ < nCons || vars.n_ < nVars) TVO_THROW(TvoRetPosBug);
    if (nCons > 0 && (rowMatrix.IsColOrder() || rowMatrix.GetVecNum() < nCons)) TVO_THROW(TvoRetPosBug);
    // Screened lists of other rows would be read out of range.
    if (screened != nullptr && screened->numCons != nCons) TVO_THROW(TvoRetPosBug);
}

namespace {

// What the screening asks of a variable's terms, worked out once per variable.
enum ScreenFlag : unsigned char {
    kFixed = 1,
    kBinary = 2,
    kNonBinary = 4,
    kDiscrete = 8,    // binary, integer or semi-integer
    kCrossing = 16,   // its value may cross 0
    kBelowZero = 32,  // it cannot cross 0 and stays at or below it (ZeroSideDirection -1)
};

// The type's flags by variable type (continuous, integer, binary, semi-continuous, semi-integer).
constexpr unsigned kNumTypeFlags = 5;
constexpr unsigned char kTypeFlags[kNumTypeFlags] = {kNonBinary, kNonBinary | kDiscrete, kBinary | kDiscrete,
                                                     kNonBinary, kNonBinary | kDiscrete};
static_assert(TvoVarTypeCont == 0 && TvoVarTypeInt == 1 && TvoVarTypeBin == 2 && TvoVarTypeSemiCont == 3 &&
                  TvoVarTypeSemiInt == 4,
              "kTypeFlags follows the type numbers");

}  // namespace

void LogicRows::Screen(double tol, ScreenedRows& out) const {
    out.numCons = nCons_;
    out.rows.resize(static_cast<std::size_t>(ScreenedRows::kNumRules) * static_cast<std::size_t>(nCons_));
    int* lists[ScreenedRows::kNumRules];
    for (int r = 0; r < ScreenedRows::kNumRules; ++r)
        lists[r] = out.rows.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(nCons_);
    // Each list is filled through its own end pointer: one register per list instead of a list
    // and a count, which the row loop kept on the stack.
    int* varBoundEnd = lists[ScreenedRows::kVarBound];
    int* forcingEnd = lists[ScreenedRows::kForcing];
    int* dominantEnd = lists[ScreenedRows::kDominant];
    int* cliqueEnd = lists[ScreenedRows::kClique];
    // The arrays are read through locals: the flag and list stores below could otherwise make
    // every item and row reload them.
    const int nVars = nVars_;
    const int nCons = nCons_;
    const char* keys = keys_;
    const char* types = types_;
    const double* los = los_;
    const double* ups = ups_;
    const char* rowKeys = rowKeys_;
    const long long* starts = rowMatrix_.GetVecStarts();
    const int* lens = rowMatrix_.GetVecLens();
    const int* entryIdx = rowMatrix_.GetEntryIdx();
    const double* entryVal = rowMatrix_.GetEntryVal();
    out.varFlags.resize(static_cast<std::size_t>(nVars));
    unsigned char* flags = out.varFlags.data();
    for (int j = 0; j < nVars; ++j) {
        const char key = keys[j];
        if (key == TvoBndFx) {
            flags[j] = kFixed;
            continue;
        }
        const unsigned char type = static_cast<unsigned char>(types[j]);
        unsigned char f = type < kNumTypeFlags ? kTypeFlags[type] : static_cast<unsigned char>(kNonBinary);
        if (!BoundAtZero(key, los[j], ups[j]))
            f |= kCrossing;
        else if (ZeroSideDirection(key, los[j], ups[j]) < 0)
            f |= kBelowZero;
        flags[j] = f;
    }
    out.units.resize(static_cast<std::size_t>(nCons));
    unsigned char* units = out.units.data();
    out.forcingUntold.resize(static_cast<std::size_t>(nCons));
    unsigned char* forcingUntold = out.forcingUntold.data();
    constexpr unsigned kAllDead = kCrossing | kNonBinary;
    for (int i = 0; i < nCons; ++i) {
        const int len = lens[i];
        units[i] = ScreenedRows::kUnitsUntold;
        forcingUntold[i] = 1;
        if (rowKeys[i] == TvoBndFr || len < 2) continue;
        const int* idx = entryIdx + starts[i];
        const double* val = entryVal + starts[i];
        int numFree = 0;
        int numBinaries = 0;
        unsigned seen = 0;  // the flags of the free terms, together
        // ReadUnitRow's members along the way: its scale is 1 over the first free binary entry
        // above tol. A free binary entry before that one could be a member by the later scale,
        // so such a row, like one whose reading breaks off, is left untold.
        bool scaled = false;
        double scale = 1.0;
        bool untold = false;
        int numUnits = 0;
        // The forcing rule's counts of free terms whose sign, by the side of 0 their variable
        // keeps, is positive or not (a * t > 0 there, t = -1 flipping the sign exactly).
        int numPos = 0;
        int numNeg = 0;
        for (int p = 0; p < len; ++p) {
            const int j = idx[p];
            // One unsigned test: a negative j is beyond every count.
            if (static_cast<unsigned>(j) >= static_cast<unsigned>(nVars)) ThrowBadEntry();
            const unsigned f = flags[j];
            if ((f & kFixed) != 0) continue;
            if ((f & kBinary) != 0) {
                ++numBinaries;
                const double v = val[p];
                if (!scaled) {
                    scaled = std::fabs(v) > tol;
                    if (scaled)
                        scale = 1.0 / std::fabs(v);
                    else
                        untold = true;
                }
                if (scaled && IsUnitTerm(scale * v, tol)) ++numUnits;
            }
            if (std::fabs(val[p]) <= tol) continue;
            ++numFree;
            seen |= f;
            const double a = val[p];
            if (((f & kBelowZero) != 0 ? -a : a) > 0)
                ++numPos;
            else
                ++numNeg;
            if (numFree > 2 && (seen & kAllDead) == kAllDead && numBinaries >= 2) {
                untold = true;
                break;
            }
        }
        units[i] = untold          ? ScreenedRows::kUnitsUntold
                   : numUnits >= 2 ? ScreenedRows::kTwoUnits
                                   : ScreenedRows::kFewerThanTwoUnits;
        // A forcing pivot is its usable side's one term of that side's sign.
        const char rowKey = rowKeys[i];
        const bool loOk = rowKey == TvoBndLo || rowKey == TvoBndRa || rowKey == TvoBndFx;
        const bool upOk = rowKey == TvoBndUp || rowKey == TvoBndRa || rowKey == TvoBndFx;
        forcingUntold[i] = untold || (loOk && numPos == 1) || (upOk && numNeg == 1) ? 1 : 0;
        if (numFree == 2 && (seen & kDiscrete) != 0) *varBoundEnd++ = i;
        if (numFree >= 2 && (seen & (kCrossing | kBinary)) == kBinary) *forcingEnd++ = i;
        if (numFree >= 2 && (seen & kNonBinary) == 0) *dominantEnd++ = i;
        if (numBinaries >= 2) *cliqueEnd++ = i;
    }
    out.count[ScreenedRows::kVarBound] = static_cast<int>(varBoundEnd - lists[ScreenedRows::kVarBound]);
    out.count[ScreenedRows::kForcing] = static_cast<int>(forcingEnd - lists[ScreenedRows::kForcing]);
    out.count[ScreenedRows::kDominant] = static_cast<int>(dominantEnd - lists[ScreenedRows::kDominant]);
    out.count[ScreenedRows::kClique] = static_cast<int>(cliqueEnd - lists[ScreenedRows::kClique]);
}

void LogicRows::ThrowBadEntry() {
    TVO_THROW(TvoRetPosBug);
}

bool LogicRows::ReadUnitRow(int i, double tol, UnitRow& row, TvoVector<int>& members,
                            TvoVector<int>& dirs) const {
    TVO_TRY {
        // The row's entries are read through local pointers: the member pushes below could
        // otherwise make every entry reload them.
        const int len = Length(i);
        const int* idx = rowMatrix_.GetVecIdx(i);
        const double* val = rowMatrix_.GetVecVal(i);
        const double s = UnitScale(len, idx, val, tol);
        // The sides are worked on in a local: through the reference every moved term would
        // store and reload them.
        RowSides sides = Sides(i, s);
        int numPos = 0;
        int numNeg = 0;
        bool abandoned = false;
        for (int p = 0; p < len; ++p) {
            const int j = Checked(idx[p]);
            const double g = s * val[p];
            if (IsFixed(j)) {
                sides.SubtractFixed(g * los_[j]);
            } else if (std::fabs(g) <= tol) {
                // negligible: neither a member nor moved
            } else if (IsBinary(j) && IsUnitTerm(g, tol)) {
                members.push_back(nCons_ + j);
                dirs.push_back(g > 0 ? 1 : 0);
                ++(g > 0 ? numPos : numNeg);
            } else {
                Move(sides, g, j);
                abandoned = !sides.AnyUsable();
                if (abandoned) break;
            }
        }
        row.sides = sides;
        row.numPos = numPos;
        row.numNeg = numNeg;
        return !abandoned;
    }
    TVO_CATCH
}

bool LogicRows::HasUnitBinaries(int i, double tol, int need) const {
    const int len = Length(i);
    const int* idx = rowMatrix_.GetVecIdx(i);
    const double* val = rowMatrix_.GetVecVal(i);
    const double s = UnitScale(len, idx, val, tol);
    int found = 0;
    for (int p = 0; p < len && found < need; ++p) {
        const int j = Checked(idx[p]);
        const double g = s * val[p];
        // ReadUnitRow's member test, without its moves.
        if (!IsFixed(j) && IsBinary(j) && IsUnitTerm(g, tol)) ++found;
    }
    return found >= need;
}

double LogicRows::UnitScale(int len, const int* idx, const double* val, double tol) const {
    for (int p = 0; p < len; ++p) {
        const int j = Checked(idx[p]);
        if (!IsFixed(j) && IsBinary(j) && std::fabs(val[p]) > tol) return 1.0 / std::fabs(val[p]);
    }
    return 1.0;
}

}  // namespace tvo

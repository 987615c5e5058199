// Solution record: the quality report and the status-key statistics, written to a log stream.
// Included by sol.cpp only.
#include <array>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>

#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "solution/solhelpers.h"
#include "solution/solmeasures.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr int kSolQualityField = 60;
constexpr int kSolStatsField = 30;

// One line: the log's prefix, the label padded to the field, the value.
template <class V>
void SolReportLine(Log& log, TvoStream stream, int field, const wchar_t* label, const V& value) {
    log.Logs(stream, LogSrcGeneral, false) << std::setw(field) << label << value << std::endl;
}

void SolReportTitle(Log& log, TvoStream stream, int field, const wchar_t* label) {
    log.Logs(stream, LogSrcGeneral, false) << std::setw(field) << label << std::endl;
}

// Empty lines carry no prefix.
void SolReportEmptyLine(Log& log, TvoStream stream) {
    log.GetStream(stream) << std::endl;
}

std::wostream& SolReportStream(Log& log, TvoStream stream) {
    std::wostream& os = log.GetStream(stream);
    os.setf(std::ios::left, std::ios::adjustfield);
    os.setf(std::ios::scientific, std::ios::floatfield);
    return os;
}

// Status keys that do not fit the bound key, by kind, and the basic items of one half.
struct SolKeyFaults {
    int sbInvalid = 0;
    int sbNonZero = 0;
    int loInvalid = 0;
    int upInvalid = 0;
    int fxInvalid = 0;
    int basic = 0;
};

template <class Real>
SolKeyFaults SolCountKeyFaults(const char* keys, const char* bnds, const Real* values, int count,
                               double tol) {
    SolKeyFaults f;
    for (int k = 0; k < count; ++k) {
        const char bnd = bnds[k];
        switch (keys[k]) {
            case TvoStaSb:
                if (bnd != TvoBndFr) {
                    ++f.sbInvalid;
                } else if (std::fabs(values[k]) > tol) {
                    ++f.sbNonZero;
                }
                break;
            case TvoStaLo:
                if (bnd != TvoBndLo && bnd != TvoBndRa) ++f.loInvalid;
                break;
            case TvoStaUp:
                if (bnd != TvoBndUp && bnd != TvoBndRa) ++f.upInvalid;
                break;
            case TvoStaFx:
                if (bnd != TvoBndFx) ++f.fxInvalid;
                break;
            case TvoStaBa:
                ++f.basic;
                break;
            default:
                break;
        }
    }
    return f;
}

// Integer items of one half farther than tol from the nearest integer: count and summed distance.
template <class Real>
void SolCountIntInf(const char* types, const Real* values, int count, double tol, int* numInf, Real* sumInf) {
    for (int k = 0; k < count; ++k) {
        if (!SolIsIntType(types[k])) continue;
        Real frac;
        const Real d = SolIntDistance(values[k], &frac);
        if (d > tol) {
            ++*numInf;
            *sumInf += d;
        }
    }
}

// Members of each set with a value beyond tol in magnitude; a set with more of them than its type
// allows is infeasible. The set matrix is read by rows and left stored by columns.
template <class Real>
void SolCountSetInf(Tools* tools, int numSets, const int* types, Matrix& sets, const Real* xx, int n,
                    double tol, int* numInfSets, int* numActive) {
    sets.ApiApplyCache();
    sets.ApiSetRowOrder();
    SmartPtr<int> idx(tools, MemStatOther);
    SmartPtr<double> val(tools, MemStatOther);
    for (int s = 0; s < numSets; ++s) {
        const unsigned long need = static_cast<unsigned long>(sets.ApiGetConNz(s));
        if (need > idx.count_) {
            idx.AllocPtr(need, __FILE__, __LINE__);
            val.AllocPtr(need, __FILE__, __LINE__);
        }
        int nz = 0;
        sets.AcolGetVarI(s, nz, idx.GetPtr(), val.GetPtr());
        int active = 0;
        for (int k = 0; k < nz; ++k) {
            const int j = idx.GetPtr()[k];
            TVO_ASSERT(j >= 0 && j < n);
            if (std::fabs(xx[j]) > tol) ++active;
        }
        *numActive += active;
        if (active > types[s]) ++*numInfSets;
    }
    sets.ApiSetColumnOrder();
}

}  // namespace

template <class SolReal>
void Sol<SolReal>::DisplayQuality(TvoStream stream, const int& m, const int& n, const RowColData& cons,
                                  const RowColData& vars, const Matrix& a, const Matrix& aRow,
                                  SolReal objConst, SolReal tolPrim, SolReal tolDual, SolReal tolInt,
                                  bool mip, bool maximize, int* numSos, int* sosTypes, Matrix* sosMatrix) {
    TVO_TRY {
        (void)aRow;
        const TvoSolStatus entryStatus = solStatus_;
        Log& log = tools_->GetLog();
        log.GetStream(stream);
        RefreshCaches();
        SolReportStream(log, stream);
        const int F = kSolQualityField;
        const double sense = maximize ? -1.0 : 1.0;

        if (defined_) {
            SolReportEmptyLine(log, stream);
            const double primObj = CalcSolPrimalObj(tools_, m, n, cons, vars, *this, false);
            double basViol, nonBasDist, superBasic, eqResidual;
            int numBasViol, numInvalidKeys, numEqResidual;
            CalcSolPrimalQuality(tools_, m, n, cons, vars, a, static_cast<double>(tolPrim), *this, &basViol,
                                 &nonBasDist, &superBasic, &eqResidual, &numBasViol, &numInvalidKeys,
                                 &numEqResidual);
            const SolKeyFaults fc =
                SolCountKeyFaults(ks_.data(), cons.GetKeys(), xs_.data(), m, static_cast<double>(tolPrim));
            const SolKeyFaults fv =
                SolCountKeyFaults(kx_.data(), vars.GetKeys(), xx_.data(), n, static_cast<double>(tolPrim));

            SolReportTitle(log, stream, F, L" Primal solution");
            SolReportTitle(log, stream, F, L" ---------------");
            SolReportLine(log, stream, F, L" Primal obj                                            : ",
                          sense * static_cast<double>(objConst + primObj));
            SolReportLine(log, stream, F, L" Primal basic inf.                                     : ",
                          basViol);
            SolReportLine(log, stream, F, L" Primal basic num inf.                                 : ",
                          numBasViol);
            SolReportLine(log, stream, F, L" Primal non basic bound inf.                           : ",
                          nonBasDist);
            SolReportLine(log, stream, F, L" Primal max super basic                                : ",
                          superBasic);
            SolReportLine(log, stream, F, L" Primal max eq. inf i.e ||Ax-s||                       : ",
                          eqResidual);
            SolReportLine(log, stream, F, L" Primal num eq. inf i.e ||Ax-s||                       : ",
                          numEqResidual);
            SolReportLine(log, stream, F, L" Primal invalid status keys                            : ",
                          numInvalidKeys);
            auto itemized = [&](bool show, const wchar_t* label, int count) {
                if (show && count > 0) SolReportLine(log, stream, F, label, count);
            };
            itemized(!mip, L"   -slack : TvoStaSb invalid                           : ", fc.sbInvalid);
            itemized(!mip, L"   -slack : non zero TvoStaSb                          : ", fc.sbNonZero);
            itemized(true, L"   -slack : TvoStaLo invalid                           : ", fc.loInvalid);
            itemized(true, L"   -slack : TvoStaUp invalid                           : ", fc.upInvalid);
            itemized(true, L"   -slack : TvoStaFx invalid                           : ", fc.fxInvalid);
            itemized(!mip, L"   -variable : TvoStaSb invalid                        : ", fv.sbInvalid);
            itemized(!mip, L"   -variable : non zero TvoStaSb                       : ", fv.sbNonZero);
            itemized(true, L"   -variable : TvoStaLo invalid                        : ", fv.loInvalid);
            itemized(true, L"   -variable : TvoStaUp invalid                        : ", fv.upInvalid);
            itemized(true, L"   -variable : TvoStaFx invalid                        : ", fv.fxInvalid);
            if (!mip) {
                log.Logs(stream, LogSrcGeneral, false)
                    << std::setw(F) << L" Primal num basic                                      : "
                    << fc.basic + fv.basic << L" ( " << numCons_ << L" ) " << std::endl;
                SolReportLine(log, stream, F, L"   -slack basic                                        : ",
                              fc.basic);
                SolReportLine(log, stream, F, L"   -variable basic                                     : ",
                              fv.basic);
            }
            SolReportEmptyLine(log, stream);

            if (!mip) {
                const double dualObj = CalcSolDualObj(tools_, m, n, cons, vars, a, *this);
                double basInf, nonBasBndInf, basicRc, dualResidual;
                int numSignViol, numDualResidual, numRepaired;
                CalcSolDualQuality(tools_, m, n, cons, vars, a, static_cast<double>(tolDual), *this, &basInf,
                                   &nonBasBndInf, &basicRc, &dualResidual, &numSignViol, &numDualResidual,
                                   &numRepaired, false, nullptr);
                SolReportTitle(log, stream, F, L" Dual solution");
                SolReportTitle(log, stream, F, L" -------------");
                SolReportLine(log, stream, F, L" Dual obj                                              : ",
                              sense * static_cast<double>(objConst + dualObj));
                SolReportLine(log, stream, F, L" Dual basic inf .                                      : ",
                              basInf);
                SolReportLine(log, stream, F, L" Dual basic num inf.                                   : ",
                              numSignViol);
                SolReportLine(log, stream, F, L" Dual non basic bound inf.                             : ",
                              nonBasBndInf);
                SolReportLine(log, stream, F, L" Dual max super basic                                  : ",
                              basicRc);
                SolReportLine(log, stream, F, L" Dual max eq. inf i.e max(||c-yA-rc||,||y-cb*inv(B)||) : ",
                              dualResidual);
                SolReportLine(log, stream, F, L" Dual num eq. inf i.e max(||c-yA-rc||,||y-cb*inv(B)||) : ",
                              numDualResidual);
            } else {
                int numIntInf = 0;
                SolReal sumIntInf = 0;
                const double tol = static_cast<double>(tolInt);
                SolCountIntInf(cons.GetTypes(), xs_.data(), m, tol, &numIntInf, &sumIntInf);
                SolCountIntInf(vars.GetTypes(), xx_.data(), n, tol, &numIntInf, &sumIntInf);
                int numInfSets = 0;
                int numActive = 0;
                if (numSos != nullptr && *numSos > 0) {
                    SolCountSetInf(tools_, *numSos, sosTypes, *sosMatrix, xx_.data(), numVars_,
                                   static_cast<double>(tolPrim), &numInfSets, &numActive);
                }
                SolReportLine(log, stream, F, L" Num Integer Infeasible                                : ",
                              numIntInf);
                SolReportLine(log, stream, F, L" Sum Integer Infeasible                                : ",
                              static_cast<double>(sumIntInf));
                SolReportLine(log, stream, F, L" Num Infeasible SOS sets                               : ",
                              numInfSets);
                SolReportLine(log, stream, F, L" Num active SOS vars                                   : ",
                              numActive);
            }
        } else {
            SolReportTitle(log, stream, F, L" Undefined solution");
        }
        SolReportEmptyLine(log, stream);
        SetSolStatus(entryStatus);
    }
    TVO_CATCH
}

// The counts of each key group of one half and the ranges of their non-zero magnitudes.
template <class SolReal>
void Sol<SolReal>::DisplayStatsHalf(TvoStream stream, bool cons) {
    TVO_TRY {
        RefreshCaches();
        Log& log = tools_->GetLog();
        SolReportStream(log, stream);
        const int F = kSolStatsField;
        const int total = cons ? numCons_ : numVars_;
        const std::array<int, kNumKeyGroups>& counts = cons ? numKeyCons_ : numKeyVars_;
        const std::array<SolReal, kNumStats>& stats = cons ? statCons_ : statVars_;
        static const wchar_t* const kGroupLabels[kNumKeyGroups] = {
            L" --Fixed        : ", L" --Super Basic  : ", L" --Lower        : ", L" --Upper        : ",
            L" --Basic        : "};
        static const wchar_t* const kRangeLabelsCons[4] = {L"   --Min |xs|   : ", L"   --Max |xs|   : ",
                                                           L"   --Min |y|    : ", L"   --Max |y|    : "};
        static const wchar_t* const kRangeLabelsVars[4] = {L"   --Min |xx|   : ", L"   --Max |xx|   : ",
                                                           L"   --Min |rc|   : ", L"   --Max |rc|   : "};
        const wchar_t* const* rangeLabels = cons ? kRangeLabelsCons : kRangeLabelsVars;
        const SolReal largest = static_cast<SolReal>(std::numeric_limits<double>::max());

        SolReportLine(log, stream, F, L" Stats solution : ", cons ? L"Cons" : L"Vars");
        SolReportLine(log, stream, F, L" --Total size   : ", total);
        int listed = 0;
        for (int g = 0; g < kNumKeyGroups; ++g) {
            SolReportLine(log, stream, F, kGroupLabels[g], counts[g]);
            listed += counts[g];
            if (counts[g] == 0) continue;
            for (int v = 0; v < 2; ++v) {
                const SolReal lo = stats[4 * g + 2 * v];
                const SolReal hi = stats[4 * g + 2 * v + 1];
                if (hi > 0 && lo < largest) {
                    SolReportLine(log, stream, F, rangeLabels[2 * v], lo);
                    SolReportLine(log, stream, F, rangeLabels[2 * v + 1], hi);
                } else {
                    SolReportLine(log, stream, F, rangeLabels[2 * v], L"All zero");
                    SolReportLine(log, stream, F, rangeLabels[2 * v + 1], L"All zero");
                }
            }
        }
        SolReportLine(log, stream, F, L" --Unkown       : ", total - listed);
        SolReportEmptyLine(log, stream);
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DisplayStatsCons(TvoStream stream) {
    TVO_TRY {
        DisplayStatsHalf(stream, true);
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::DisplayStatsVars(TvoStream stream) {
    TVO_TRY {
        DisplayStatsHalf(stream, false);
    }
    TVO_CATCH
}

}  // namespace tvo

// Solution record: quality figures written into the information tables, and the primal and dual
// objective. Included by sol.cpp only.
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solhelpers.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/info.h"

namespace tvo {

// Rebuilds the key list and the statistics where they are stale.
template <class SolReal>
void Sol<SolReal>::RefreshCaches() {
    TVO_TRY {
        if (!keyListValid_) SetUpKeyList();
        if (!statsValid_) SetUpStats();
    }
    TVO_CATCH
}

template <class SolReal>
double Sol<SolReal>::GetPrimalObj(const int& m, const int& n, const RowColData& cons, const RowColData& vars,
                                  double objConst) const {
    TVO_TRY {
        return objConst + CalcSolPrimalObj(tools_, m, n, cons, vars, *this, false);
    }
    TVO_CATCH
}

template <class SolReal>
double Sol<SolReal>::GetDualObj(const int& m, const int& n, const RowColData& cons, const RowColData& vars,
                                double objConst) const {
    TVO_TRY {
        return objConst + CalcSolDualObj(tools_, m, n, cons, vars, *this);
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::UpdateQuality(const int& m, const int& n, const RowColData& cons, const RowColData& vars,
                                 const Matrix& a, const Matrix& aRow, SolReal objConst, SolReal tolPrim,
                                 SolReal tolDual, SolReal tolInt, bool maximize, Info<long long>& infoInt,
                                 Info<double>& infoDb, bool mip, bool setStatus, int* numSos, int* sosTypes,
                                 Matrix* sosMatrix) {
    TVO_TRY {
        (void)aRow;
        (void)numSos;
        (void)sosTypes;
        (void)sosMatrix;
        const TvoSolStatus entryStatus = solStatus_;
        RefreshCaches();
        if (defined_) {
            const double sense = maximize ? -1.0 : 1.0;

            const double primObj = CalcSolPrimalObj(tools_, m, n, cons, vars, *this, false);
            double basViol, nonBasDist, superBasic, eqResidual;
            int numBasViol, numInvalidKeys, numEqResidual;
            CalcSolPrimalQuality(tools_, m, n, cons, vars, a, static_cast<double>(tolPrim), *this, &basViol,
                                 &nonBasDist, &superBasic, &eqResidual, &numBasViol, &numInvalidKeys,
                                 &numEqResidual);
            infoDb.Item(TvoInfoDbPrimObj).Value() = sense * static_cast<double>(objConst + primObj);
            infoDb.Item(TvoInfoDbPrimBndInf).Value() = basViol + nonBasDist;
            infoDb.Item(TvoInfoDbPrimEqInf).Value() = eqResidual;
            infoDb.Item(TvoInfoDbPrimMaxSbas).Value() = superBasic;
            infoInt.Item(TvoInfoIntPrimNumInf).Value() = numBasViol;
            infoInt.Item(TvoInfoIntPrimNumBndFail).Value() = numInvalidKeys;
            const bool primFeas =
                numBasViol == 0 && eqResidual < tolPrim && superBasic < tolPrim && numInvalidKeys == 0;
            infoInt.Item(TvoInfoIntSimPrimFeas).Value() = primFeas ? 1 : 0;

            if (mip) {
                const char* types = vars.GetTypes();
                int numInf = 0;
                SolReal sumInf = 0;
                for (int j = 0; j < n; ++j) {
                    if (!SolIsIntType(types[j])) continue;
                    SolReal frac;
                    const SolReal d = SolIntDistance(xx_[j], &frac);
                    if (d > tolInt) {
                        ++numInf;
                        sumInf += d;
                    }
                }
                infoInt.Item(TvoInfoIntIntNumInf).Value() = numInf;
                infoDb.Item(TvoInfoDbIntSumInf).Value() = static_cast<double>(sumInf);
                infoInt.Item(TvoInfoIntMipIntFeas).Value() = numInf == 0 ? 1 : 0;
            } else {
                const double dualObj = CalcSolDualObj(tools_, m, n, cons, vars, a, *this);
                double basInf, nonBasBndInf, basicRc, dualResidual, objChange;
                int numSignViol, numDualResidual, numRepaired;
                CalcSolDualQuality(tools_, m, n, cons, vars, a, static_cast<double>(tolDual), *this, &basInf,
                                   &nonBasBndInf, &basicRc, &dualResidual, &numSignViol, &numDualResidual,
                                   &numRepaired, false, &objChange);
                infoDb.Item(TvoInfoDbDualObj).Value() = sense * static_cast<double>(objConst + dualObj);
                infoDb.Item(TvoInfoDbDualBndInf).Value() = basInf + nonBasBndInf;
                infoDb.Item(TvoInfoDbDualEqInf).Value() = dualResidual;
                infoDb.Item(TvoInfoDbDualMaxSbas).Value() = basicRc;
                infoInt.Item(TvoInfoIntDualNumInf).Value() = numSignViol;
                const bool dualFeas = numSignViol == 0 && dualResidual < tolDual && basicRc < tolDual;
                infoInt.Item(TvoInfoIntSimDualFeas).Value() = dualFeas ? 1 : 0;

                if (setStatus) SetSolStatus(TvoSolStatUnk);
                TvoSolStatus basic = TvoSolStatUnk;
                if (primFeas && dualFeas) {
                    basic = TvoSolStatOpt;
                } else if (primFeas) {
                    basic = TvoSolStatPrimFeas;
                } else if (dualFeas) {
                    basic = TvoSolStatDualFeas;
                }
                infoInt.Item(TvoInfoIntBasSolSta).Value() = basic;
                if (setStatus) SetSolStatus(basic);
            }
        }
        if (!setStatus) SetSolStatus(entryStatus);
    }
    TVO_CATCH
}

}  // namespace tvo

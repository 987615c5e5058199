// The primal feasibility check behind an unbounded verdict. A dual infeasible problem (a ray along
// which the objective falls) is unbounded only when it also has a feasible point; one without is
// primal infeasible, whatever its rays. Presolve and the dual simplex prove dual infeasibility
// without looking for such a point, so before the verdict is reported the problem is solved once
// more with its objective at zero: the dual simplex then starts dual feasible and ends with a
// feasible point or with a proof that there is none.
#include <cstddef>
#include <ostream>
#include <vector>

#include "optimize/optimize.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The objective of one table at zero, its entries kept for the way back.
class ZeroedObjective {
public:
    explicit ZeroedObjective(RowColData& data) : data_(data) {
        const int n = data.GetSize();
        const double* obj = data.GetObj();
        saved_.assign(obj, obj + n);
        for (int i = 0; i < n; ++i) data.SetObjI(i, 0.0);
    }
    ~ZeroedObjective() {
        for (std::size_t i = 0; i < saved_.size(); ++i) data_.SetObjI(static_cast<int>(i), saved_[i]);
    }
    ZeroedObjective(const ZeroedObjective&) = delete;
    ZeroedObjective& operator=(const ZeroedObjective&) = delete;

private:
    RowColData& data_;
    std::vector<double> saved_;
};

// Whether a column's domain is its bounds once integrality is dropped: a semi-continuous column
// may also sit at zero outside them.
bool RelaxesToItsBounds(char type) {
    return type != static_cast<char>(TvoVarTypeSemiCont) && type != static_cast<char>(TvoVarTypeSemiInt);
}

// The column types continuous, for the check of a mixed-integer program's relaxation.
class RelaxedTypes {
public:
    RelaxedTypes(RowColData& vars, bool relax) : vars_(vars) {
        if (!relax || vars.GetSize() == 0) return;
        const char* types = vars.GetTypes();
        saved_.assign(types, types + vars.GetSize());
        char* rw = vars.GetTypesRW();
        for (std::size_t j = 0; j < saved_.size(); ++j) rw[j] = static_cast<char>(TvoVarTypeCont);
    }
    ~RelaxedTypes() {
        if (saved_.empty()) return;
        char* rw = vars_.GetTypesRW();
        for (std::size_t j = 0; j < saved_.size(); ++j) rw[j] = saved_[j];
    }
    RelaxedTypes(const RelaxedTypes&) = delete;
    RelaxedTypes& operator=(const RelaxedTypes&) = delete;

private:
    RowColData& vars_;
    std::vector<char> saved_;
};

// A parameter at its built-in value for the check, the current value put back on every way out.
class DbParamAtDefault {
public:
    DbParamAtDefault(Param<double>& params, int which)
        : value_(params.GetElem(which).Get(ParamCur)), saved_(value_) {
        value_ = params.GetElem(which).Get(ParamDef);
    }
    ~DbParamAtDefault() { value_ = saved_; }
    DbParamAtDefault(const DbParamAtDefault&) = delete;
    DbParamAtDefault& operator=(const DbParamAtDefault&) = delete;

private:
    double& value_;
    double saved_;
};

}  // namespace

bool Optimizer::ProvePrimalInfeasible(bool relax, bool keepProof) {
    TVO_TRY {
        tools_.Logs(TvoStrInfo, LogSrcOptimizer, false)
            << (relax ? L"Checking primal feasibility of the LP relaxation" : L"Checking primal feasibility")
            << std::endl;
        const Sol<double> verdict(sol_);
        Info<long long> verdictInt;
        Info<double> verdictDb;
        verdictInt.CopyItems(intInfo_);
        verdictDb.CopyItems(dbInfo_);
        const int verdictCode = returnCode_;

        TvoSolStatus status = TvoSolStatUnk;
        {
            ZeroedObjective consObj(consData_);
            ZeroedObjective varsObj(varsData_);
            RelaxedTypes types(varsData_, relax);
            // The caller's cut-offs are about the real objective: none stops the check.
            DbParamAtDefault upCut(dbParams_, TvoPrmDbSimObjUpCut);
            DbParamAtDefault loCut(dbParams_, TvoPrmDbSimObjLoCut);
            const double objConst = objConst_;
            objConst_ = 0.0;
            returnCode_ = TvoRetOk;
            try {
                sol_.Undefine();
                SolveThroughPresolve(IntParam(TvoPrmIntSimQuadPrecision) == 1);
                status = sol_.GetSolStatus();
            } catch (...) {
                objConst_ = objConst;
                throw;
            }
            objConst_ = objConst;
        }
        // Only a check that ended normally decides; its stops and limits are not the run's, and
        // the verdict it checked stands after them.
        const bool infeasible = returnCode_ == TvoRetOk && status == TvoSolStatPrimInf;
        returnCode_ = verdictCode;

        if (!infeasible || !keepProof) {
            sol_.Copy(verdict, false);
            intInfo_.CopyItems(verdictInt);
            dbInfo_.CopyItems(verdictDb);
        }
        const wchar_t* text = nullptr;
        if (infeasible) {
            text = relax ? L"No primal feasible point of the LP relaxation: problem is integer infeasible"
                         : L"No primal feasible point: problem is primal infeasible";
        } else if (status == TvoSolStatOpt) {
            text = relax ? L"LP relaxation is primal feasible" : L"Problem is primal feasible and unbounded";
        } else {
            text = L"Primal feasibility not decided";
        }
        tools_.Logs(TvoStrInfo, LogSrcOptimizer, false) << text << std::endl;
        return infeasible;
    }
    TVO_CATCH
}

void Optimizer::ConfirmDualInfeasibleLP() {
    TVO_TRY {
        if (returnCode_ != TvoRetOk || sol_.GetSolStatus() != TvoSolStatDualInf) return;
        // The proof of primal infeasibility, with its ray, replaces the dual infeasible verdict.
        ProvePrimalInfeasible(false, true);
    }
    TVO_CATCH
}

void Optimizer::ConfirmUnboundedMIP() {
    TVO_TRY {
        // With an integer solution in hand the problem has a feasible point.
        if (returnCode_ != TvoRetOk || sol_.GetSolStatus() != TvoSolStatIntUnBndInf || solPool_.GetSize() > 0)
            return;
        const char* types = varsData_.GetTypes();
        for (int j = 0; j < varsData_.GetSize(); ++j)
            if (!RelaxesToItsBounds(types[j])) return;
        // A relaxation without a feasible point leaves none for the integer program either.
        if (!ProvePrimalInfeasible(true, false)) return;
        sol_.SetSolStatus(TvoSolStatIntInf);
        solPool_.SetSolStatus(TvoSolStatIntInf);
        intInfo_.Item(TvoInfoIntMipSolSta).Value() = TvoSolStatIntInf;
    }
    TVO_CATCH
}

}  // namespace tvo

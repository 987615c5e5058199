// The primal feasibility check behind an unbounded verdict. A dual infeasible problem (a ray along
// which the objective falls) is unbounded only when it also has a feasible point; one without is
// primal infeasible, whatever its rays. Presolve and the dual simplex prove dual infeasibility
// without looking for such a point, so before the verdict is reported the problem is solved once
// more with its objective at zero: the dual simplex then starts dual feasible and ends with a
// feasible point or with a proof that there is none. A mixed-integer program whose relaxation has
// a feasible point is solved once more as that relaxation with its own objective: a finite
// optimum there leaves the program no ray, so "infeasible or unbounded" can only be infeasible.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "logging/log.h"
#include "optimize/optimize.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/simhistory.h"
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

// A parameter at its built-in value.
void ToDefault(Param<double>& params, int which) {
    ParamElem<double>& elem = params.GetElem(which);
    elem.Get(ParamCur) = elem.Get(ParamDef);
}

// The log silent while the check solves: its lines ("Solution is optimal" for a problem about to
// be reported unbounded) would read as the run's own verdict. The level comes back on every way
// out.
class SilentLog {
public:
    explicit SilentLog(Log& log) : log_(log), level_(log.GetLogLevel()) { log.SetLogLevel(0); }
    ~SilentLog() { log_.SetLogLevel(level_); }
    SilentLog(const SilentLog&) = delete;
    SilentLog& operator=(const SilentLog&) = delete;

private:
    Log& log_;
    int level_;
};

}  // namespace

int Optimizer::SolveAside(bool relax, bool zeroObjective, Sol<double>& sol, Info<long long>& intInfo,
                          Info<double>& dbInfo) {
    TVO_TRY {
        // The check solves in an optimizer of its own, over the model's rows, columns and matrix
        // but with its own parameters, history, factors, solutions and items: the passes adjust
        // those as they go, and the verdict's run and whatever follows it keep theirs.
        Param<int> intParams(intParams_);
        Param<double> dbParams(dbParams_);
        // The caller's cut-offs are about the real objective: none stops the check.
        ToDefault(dbParams, TvoPrmDbSimObjUpCut);
        ToDefault(dbParams, TvoPrmDbSimObjLoCut);
        intParams.GetElem(TvoPrmIntLogLevel).Get(ParamCur) = 0;
        intParams.GetElem(TvoPrmIntSimLogLevel).Get(ParamCur) = 0;
        SimHistory history;
        Lu<double> lu(&tools_, &matrixCols_);
        Lu<long double> luQuad(&tools_, &matrixCols_);
        lu.SetDim(numCons_);
        luQuad.SetDim(numCons_);
        Sol<long double> solQuad(solQuad_);
        sol.Undefine();
        solQuad.Undefine();
        // Nor does it move the random sequence: a re-solve on shuffled entries, or a later
        // frame, draws as it would have without it.
        Tools::Generator& generator = tools_.GetGenerator();
        const std::uint32_t draws = generator.State();

        int code = TvoRetOk;
        {
            std::unique_ptr<ZeroedObjective> consObj, varsObj;
            if (zeroObjective) {
                consObj = std::make_unique<ZeroedObjective>(consData_);
                varsObj = std::make_unique<ZeroedObjective>(varsData_);
            }
            RelaxedTypes types(varsData_, relax);
            SilentLog silent(tools_.GetLog());
            Optimizer check(tools_, numCons_, numVars_, intParams, dbParams, consData_, varsData_, 0.0,
                            matrixCols_, matrixRows_, numSos_, sosTypes_, sosMatrix_, history, mipHistory_,
                            lu, luQuad, sol, solQuad, solPool_, intInfo, dbInfo, nullptr, callback_,
                            callbackUserData_);
            // The matrices are the model's: the run after the check finds their entries in the
            // order it would have found them in.
            check.SetKeepEntryOrder(true);
            check.SolveThroughPresolve(intParams.GetElem(TvoPrmIntSimQuadPrecision).Get(ParamCur) == 1);
            code = check.GetReturnCode();
        }
        generator.Seed(draws);
        return code;
    }
    TVO_CATCH
}

bool Optimizer::ProvePrimalInfeasible(bool relax, bool keepProof) {
    TVO_TRY {
        tools_.Logs(TvoStrInfo, LogSrcOptimizer, false)
            << (relax ? L"Checking primal feasibility of the LP relaxation" : L"Checking primal feasibility")
            << std::endl;
        Sol<double> sol(sol_);
        Info<long long> intInfo(intInfo_);
        Info<double> dbInfo(dbInfo_);
        const int code = SolveAside(relax, true, sol, intInfo, dbInfo);

        // Only a check that ended normally decides; its stops and limits are not the run's.
        const TvoSolStatus status = sol.GetSolStatus();
        const bool infeasible = code == TvoRetOk && status == TvoSolStatPrimInf;
        if (infeasible && keepProof) {
            sol_.Copy(sol, false);
            intInfo_.CopyItems(intInfo);
            dbInfo_.CopyItems(dbInfo);
        }
        const wchar_t* text = nullptr;
        if (infeasible) {
            text = relax ? L"Problem is integer infeasible: the LP relaxation has no feasible point"
                         : L"Problem is primal infeasible: it has no feasible point";
        } else if (code == TvoRetOk && status == TvoSolStatOpt) {
            text = relax ? L"Found a feasible point of the LP relaxation"
                         : L"Found a feasible point: problem is unbounded";
        } else {
            text = L"Primal feasibility not decided";
        }
        tools_.Logs(TvoStrInfo, LogSrcOptimizer, false) << text << std::endl;
        return infeasible;
    }
    TVO_CATCH
}

bool Optimizer::RelaxationIsBounded() {
    TVO_TRY {
        tools_.Logs(TvoStrInfo, LogSrcOptimizer, false)
            << L"Checking whether the LP relaxation is bounded" << std::endl;
        Sol<double> sol(sol_);
        Info<long long> intInfo(intInfo_);
        Info<double> dbInfo(dbInfo_);
        const int code = SolveAside(true, false, sol, intInfo, dbInfo);
        const TvoSolStatus status = sol.GetSolStatus();
        const bool bounded = code == TvoRetOk && status == TvoSolStatOpt;
        const wchar_t* text = nullptr;
        if (bounded)
            text = L"Problem is integer infeasible: the LP relaxation is bounded";
        else if (code == TvoRetOk && status == TvoSolStatDualInf)
            text = L"The LP relaxation is unbounded";
        else
            text = L"Boundedness of the LP relaxation not decided";
        tools_.Logs(TvoStrInfo, LogSrcOptimizer, false) << text << std::endl;
        return bounded;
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
        // A relaxation without a feasible point leaves none for the integer program either. One
        // with a feasible point and a finite optimum has no ray along which the objective falls,
        // and neither has the integer program: of "infeasible or unbounded" only infeasible
        // remains.
        if (!ProvePrimalInfeasible(true, false) && !RelaxationIsBounded()) return;
        sol_.SetSolStatus(TvoSolStatIntInf);
        solPool_.SetSolStatus(TvoSolStatIntInf);
        intInfo_.Item(TvoInfoIntMipSolSta).Value() = TvoSolStatIntInf;
    }
    TVO_CATCH
}

}  // namespace tvo

// The branch-and-cut solve as the MIP solve frame drives it: built over the model's members, given
// the restart level, run once, asked for its return code, released.
//
// The frame builds its solver through a factory so that the search can be replaced (a restart
// model's sub-solve, a test). MakeMip is the library's own: a Mip over the frame's members.
#ifndef TVO_MIP_MIPSOLVER_H
#define TVO_MIP_MIPSOLVER_H

#include <memory>

#include "memmanager/memstl.h"
#include "model/callbackhandle.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
class MipHistory;
class SolutionPool;
template <class T>
class Param;
template <class T>
class Info;
template <class T>
class Sol;

// What a solver is built over, in the order the frame hands it on. The solver copies what it
// changes; results go to sol, solPool, intInfo and dbInfo.
struct MipSetup {
    double objConst;
    Tools& tools;
    int numCons;
    int numVars;
    Param<int>& intParams;
    Param<double>& dbParams;
    RowColData& consData;
    RowColData& varsData;
    Matrix& matrixCols;
    int numSos;
    TvoVector<int>& sosTypes;
    Matrix* sosMatrix;
    MipHistory& mipHistory;
    Sol<double>& sol;
    SolutionPool& solPool;
    Info<long long>& intInfo;
    Info<double>& dbInfo;
    int subMipLevel;
    Sol<double>* debugSol;
    OptimizeCallback callback;
    CallbackHandle* callbackHandle;
    void* callbackUserData;
};

class MipSolver {
public:
    virtual ~MipSolver() = default;
    // The restart depth of the model (0 for a host's model); non-zero suppresses module messages.
    virtual void SetRestartLevel(int level) = 0;
    // Presolve, reformulation, branch-and-cut, restarts and postsolve.
    virtual void Optimize() = 0;
    // 0, or the TvoReturn code with which the search stopped.
    virtual int GetReturnCode() const = 0;
};

typedef std::unique_ptr<MipSolver> (*MipFactory)(const MipSetup& setup);

std::unique_ptr<MipSolver> MakeMip(const MipSetup& setup);

}  // namespace tvo

#endif  // TVO_MIP_MIPSOLVER_H

// What every record's Postsolve works on: the presolve object's problem pieces as postsolve grows
// them back, and copies of its tolerances. Built by PostSolveLP on its own stack; owns nothing.
#ifndef TVO_PRESOLVE_POSTSOLVEWORKWRAPPER_H
#define TVO_PRESOLVE_POSTSOLVEWORKWRAPPER_H

#include <vector>

#include "presolve/internpresolve.h"

namespace tvo {

class PostsolveWorkWrapper {
public:
    explicit PostsolveWorkWrapper(InternPresolve& presolve)
        : tools_(presolve.tools_),
          presolve_(&presolve),
          numCons_(&presolve.numCons_),
          numVars_(&presolve.numVars_),
          numBin_(&presolve.numBin_),
          numInt_(&presolve.numInt_),
          intParams_(presolve.intParams_),
          dbParams_(presolve.dbParams_),
          cons_(presolve.cons_),
          vars_(presolve.vars_),
          objConst_(&presolve.objConst_),
          sol_(presolve.sol_),
          matrix_(presolve.matrix_),
          matrixT_(presolve.matrixT_),
          intInfo_(presolve.intInfo_),
          dbInfo_(presolve.dbInfo_),
          solPool_(presolve.solPool_),
          stack_(&presolve.stack_),
          tolPrim_(presolve.tolPrim_),
          tolDual_(presolve.tolDual_),
          tolInt_(presolve.tolInt_),
          tolBound_(presolve.tolBound_),
          tolZero_(presolve.tolZero_),
          tolPivot_(presolve.tolPivot_) {}
    PostsolveWorkWrapper(const PostsolveWorkWrapper&) = delete;
    PostsolveWorkWrapper& operator=(const PostsolveWorkWrapper&) = delete;

    // The solution being rebuilt, every pool solution in pool order, then the mapped debug copy.
    template <class F>
    void ForEachSol(F f) {
        presolve_->ForEachSol(f);
    }

    Tools* tools_;
    InternPresolve* presolve_;
    int* numCons_;
    int* numVars_;
    int* numBin_;
    int* numInt_;
    Param<int>* intParams_;
    Param<double>* dbParams_;
    RowColData* cons_;
    RowColData* vars_;
    double* objConst_;
    Sol<double>* sol_;
    Matrix* matrix_;
    Matrix* matrixT_;
    Info<long long>* intInfo_;
    Info<double>* dbInfo_;
    SolutionPool* solPool_;
    std::vector<PresolveAction*>* stack_;
    double tolPrim_;
    double tolDual_;
    double tolInt_;
    double tolBound_;
    double tolZero_;
    double tolPivot_;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_POSTSOLVEWORKWRAPPER_H

// The basis of the current solution as a factor the host can query and solve with: aligning the
// head with the status keys, factorizing it, reading the head and the condition figure.
#include <vector>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/simplex.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// Per item while the head is aligned: no position yet, a position, basic without a position.
enum HeadMark : int { HeadMarkFree = 0, HeadMarkPlaced = 1, HeadMarkSurplus = 2 };

}  // namespace

void Model::CheckBasisFactorReady() {
    if (!lu_.GetIsFactorized() || lu_.GetDim() != numcons_ ||
        tools_.GetMem()->GetSize(0) < static_cast<unsigned long>(numcons_))
        TVO_THROW(TvoRetBasisSolvesNotInitialized);
}

void Model::InitBasisSolves() {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [](bool) {},
        [&] {
            const TvoSolStatus status = sol_.GetSolStatus();
            const int m = numcons_;
            const int n = numvars_;
            a_.ApiSetColumnOrder();
            tools_.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                                     static_cast<unsigned long>(m) + static_cast<unsigned long>(n));
            if (!sol_.IsDefined()) {
                tools_.Logs(TvoStrError, LogSrcGeneral, false)
                    << L"No solution defined in call to InitBasisSolves" << std::endl;
                TVO_THROW(TvoRetBasisSolvesNotInitialized);
            }

            char* ks = sol_.ModifyKs();
            const char* kx = sol_.GetKx();
            int* head = sol_.ModifyBasisHead();
            const int empty = m + n;
            std::vector<int, MemStl<int>> freePos(static_cast<std::size_t>(m), 0, Alloc<int>(MemStatApi));
            std::vector<int, MemStl<int>> mark(static_cast<std::size_t>(m) + static_cast<std::size_t>(n), 0,
                                               Alloc<int>(MemStatApi));
            auto isBasic = [&](int item) {
                return item < m ? ks[item] == TvoStaBa : kx[item - m] == TvoStaBa;
            };

            // Keep every head entry that names a basic item; free the others.
            int f = 0;
            for (int k = 0; k < m; ++k) {
                const int v = head[k];
                if (v >= 0 && v < empty && isBasic(v)) {
                    mark[v] = HeadMarkPlaced;
                } else {
                    head[k] = empty;
                    freePos[f++] = k;
                }
            }
            // Basic items without a position fill the freed ones, slacks first, the last freed
            // position first; f below 0 counts the basic items left over.
            for (int item = 0; item < empty; ++item) {
                if (mark[item] != HeadMarkFree || !isBasic(item)) continue;
                if (f >= 1) {
                    --f;
                    head[freePos[f]] = item;
                    mark[item] = HeadMarkPlaced;
                } else {
                    --f;
                    mark[item] = HeadMarkSurplus;
                }
            }
            const bool logWarnings = prmint_.GetElem(TvoPrmIntLogLevel).Get(ParamCur) > 1;
            if (f < 0 && logWarnings)
                tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Too many basis variables in InitBasisSolves " << -f
                    << L" extra in basis, will be removed." << std::endl;
            if (f > 0 && logWarnings)
                tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Too few basis variables in InitBasisSolves " << f
                    << L" fewer in basis, slack(s) will be added." << std::endl;

            // A singular basis is completed with slacks of rows the factorization names. A surplus
            // slack is basic without a position, so it is shown as nonbasic while the factor is
            // built: named, it takes the position; otherwise it keeps its basic key afterwards.
            auto restoreSurplusSlacks = [&] {
                for (int i = 0; i < m; ++i)
                    if (mark[i] == HeadMarkSurplus) ks[i] = TvoStaBa;
            };
            for (int i = 0; i < m; ++i)
                if (mark[i] == HeadMarkSurplus) ks[i] = TvoStaLo;
            int simplexStatus = 0;
            try {
                FakeRowColData fakeCons(consdata_, 0);
                FakeRowColData fakeVars(varsdata_, 1);
                // The refactorization reads no row-wise copy of the matrix.
                Simplex<double> simplex(&tools_, &tools_.GetLog(), m, n, &prmint_, &prmdb_, &fakeCons,
                                        &fakeVars, objfix_, &a_, nullptr, &simhistory_, &lu_, &sol_,
                                        &infoint_, &infodb_, nullptr, nullptr, nullptr, nullptr, false,
                                        false);
                simplex.InitLu();
                simplex.SimLuRefac(true, false, false, false, nullptr, false);
                simplexStatus = simplex.GetStatus();
            } catch (...) {
                restoreSurplusSlacks();
                lu_.SetIsFactorized(false);
                throw;
            }
            restoreSurplusSlacks();
            if (simplexStatus != 0) {
                lu_.SetIsFactorized(false);
                TVO_THROW(simplexStatus);
            }
            sol_.SetSolStatus(status);
        });
}

void Model::GetBasisHead(int* head) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (numcons_ > 0) TvoDebugNULL(head);
        },
        [&] {
            if (!sol_.IsDefined()) {
                tools_.Logs(TvoStrError, LogSrcGeneral, false)
                    << L"No solution defined in call to GetBasisHead" << std::endl;
                TVO_THROW(TvoRetWrongBasisHead);
            }
            const int* solHead = sol_.GetBasisHead();
            const int items = numcons_ + numvars_;
            for (int k = 0; k < numcons_; ++k) {
                const int v = solHead[k];
                if (v < 0 || v >= items) {
                    tools_.Logs(TvoStrError, LogSrcGeneral, false)
                        << L"The index " << v << L" in basis pos " << k << L" is not valid." << std::endl;
                    TVO_THROW(TvoRetWrongBasisHead);
                }
                head[k] = v;
            }
        });
}

void Model::GetBasisCond(double* cond) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter, [&](bool) { TvoDebugNULL(cond); },
        [&] {
            CheckBasisFactorReady();
            *cond = lu_.GetCondEst();
        });
}

}  // namespace tvo

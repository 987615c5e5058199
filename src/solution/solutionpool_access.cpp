// Solution pool: entries by position and by id, status and size settings, the offer test, and the
// passes that change every pooled solution at once.
#include "solution/solutionpool.h"

#include "solution/solutionpool_lock.h"
#include "tools/exc.h"

namespace tvo {

// Reads and changes pool entries by position or id, and applies one change to the whole pool. The
// positional getters check the index against numSol_ in a body ending in ST, which takes no lock;
// the wrapper without the suffix runs that body under the pool's lock. What changes the pool, or
// hands out the means to, calls Changed() inside the exclusive section, so a generation read under
// the shared lock matches the state it describes. Changes of dimension all go through
// ChangeEverySolution.
double SolutionPool::GetObjST(int i) const {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        return entries_[i].obj_;
    }
    TVO_CATCH
}

long long SolutionPool::GetSolIdST(int i) const {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        return entries_[i].solId_;
    }
    TVO_CATCH
}

long long SolutionPool::GetNodeIdST(int i) const {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        return entries_[i].nodeId_;
    }
    TVO_CATCH
}

long long SolutionPool::GetNodeProcessIdST(int i) const {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        return entries_[i].nodeProcessId_;
    }
    TVO_CATCH
}

SolFound SolutionPool::GetFoundMethodST(int i) const {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        return entries_[i].foundMethod_;
    }
    TVO_CATCH
}

// The generation moves when the reference is handed out, not when it is written through. Ask for
// it again before a later round of writes, or readers comparing generations will miss them. A
// position out of range throws before the generation moves.
Sol<double>& SolutionPool::GetSolutionST(int i) {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        Changed();
        return *entries_[i].sol_;
    }
    TVO_CATCH
}

const Sol<double>& SolutionPool::ViewSolutionST(int i) const {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        return *entries_[i].sol_;
    }
    TVO_CATCH
}

double SolutionPool::GetObj(int i) const {
    return Shared([&] { return GetObjST(i); });
}

long long SolutionPool::GetSolId(int i) const {
    return Shared([&] { return GetSolIdST(i); });
}

long long SolutionPool::GetNodeId(int i) const {
    return Shared([&] { return GetNodeIdST(i); });
}

long long SolutionPool::GetNodeProcessId(int i) const {
    return Shared([&] { return GetNodeProcessIdST(i); });
}

SolFound SolutionPool::GetFoundMethod(int i) const {
    return Shared([&] { return GetFoundMethodST(i); });
}

// The lock covers the lookup only.
// The hand-out of a writable reference changes the generation: exclusive.
Sol<double>& SolutionPool::GetSolution(int i) {
    // The spelled-out return type keeps this a reference to the pooled solution; a plain lambda
    // would deduce a value.
    return Exclusive([&]() -> Sol<double>& { return GetSolutionST(i); });
}

const Sol<double>& SolutionPool::ViewSolution(int i) const {
    // Without the stated return type the lambda would return a copy, and the caller would get a
    // reference to a destroyed temporary.
    return Shared([&]() -> const Sol<double>& { return ViewSolutionST(i); });
}

unsigned long long SolutionPool::GetGeneration() const {
    return Shared([this] { return generation_; });
}

void SolutionPool::SetSolStatus(TvoSolStatus status) {
    Exclusive([&] {
        Changed();
        solStatus_ = status;
    });
}

TvoSolStatus SolutionPool::GetSolStatus() const {
    return Shared([this] { return solStatus_; });
}

void SolutionPool::SetMaxSol(int n) {
    Exclusive([&] {
        Changed();
        // AddST cuts the list at maxSol_. Lowered from 5 to 2 with five entries pooled, the next
        // admission sorts six and keeps the first two.
        maxSol_ = n >= 1 ? n : 1;
    });
}

int SolutionPool::GetMaxSol() const {
    return Shared([this] { return maxSol_; });
}

int SolutionPool::GetSize() const {
    return Shared([this] { return numSol_; });
}

// Takes no lock here, since FindSolId takes it and the lock is not re-entrant.
bool SolutionPool::HasSolId(long long id) const {
    return FindSolId(id) >= 0;
}

// Scans linearly because entries are ordered by objective, not id. The position holds only until
// the pool is next sorted or loses or gains an entry.
int SolutionPool::FindSolId(long long id) const {
    return Shared([&] {
        for (int k = 0; k < numSol_; ++k) {
            if (entries_[k].solId_ == id) return k;
        }
        return -1;
    });
}

void SolutionPool::Maximization() {
    Exclusive([this] {
        Changed();
        for (SolutionPoolEntry& e : entries_) e.sol_->Maximization();
    });
}

// Nothing is sorted again, so the order stays ascending only for positive d: 2 and 6 divided by 2
// give 1 and 3, but divided by -1 give -2 and -6.
void SolutionPool::DivideObj(double d) {
    Exclusive([&] {
        Changed();
        for (SolutionPoolEntry& e : entries_) e.obj_ /= d;
    });
}

// Tests the objective alone: a full pool whose worst entry is 10 accepts 9.5 but not 10. Add may
// still refuse the solution as a duplicate when it screens.
bool SolutionPool::IsCandidate(double v) {
    return Exclusive([&] { return PassesObjTest(v); });
}

// The statuses go first, on every solution, so that no ray outlives the change of dimensions.
template <class Op>
void SolutionPool::ChangeEverySolution(Op op) {
    // Both passes share one exclusive section, so with locking on no reader of the pool meets
    // solutions of differing dimensions.
    Exclusive([&] {
        Changed();
        solStatus_ = TvoSolStatUnk;
        for (SolutionPoolEntry& e : entries_) e.sol_->SetSolStatus(TvoSolStatUnk);
        for (SolutionPoolEntry& e : entries_) op(*e.sol_);
    });
}

void SolutionPool::ExpandCons(int n) {
    ChangeEverySolution([&](Sol<double>& s) { s.ExpandCons(n); });
}

void SolutionPool::DeleteCons(int n) {
    ChangeEverySolution([&](Sol<double>& s) { s.DeleteCons(n); });
}

void SolutionPool::DeleteConsFromTo(int from, int to) {
    ChangeEverySolution([&](Sol<double>& s) { s.DeleteConsFromTo(from, to); });
}

// The same index list is applied to each pooled solution, so it has to suit them all.
void SolutionPool::DeleteConsIdx(int num, const int* idx) {
    ChangeEverySolution([&](Sol<double>& s) { s.DeleteConsIdx(num, idx); });
}

void SolutionPool::ExpandVars(int n) {
    ChangeEverySolution([&](Sol<double>& s) { s.ExpandVars(n); });
}

void SolutionPool::DeleteVars(int n) {
    ChangeEverySolution([&](Sol<double>& s) { s.DeleteVars(n); });
}

void SolutionPool::DeleteVarsFromTo(int from, int to) {
    ChangeEverySolution([&](Sol<double>& s) { s.DeleteVarsFromTo(from, to); });
}

void SolutionPool::DeleteVarsIdx(int num, const int* idx) {
    ChangeEverySolution([&](Sol<double>& s) { s.DeleteVarsIdx(num, idx); });
}

}  // namespace tvo

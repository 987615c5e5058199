// The logic store facade: construction, mirrored adding, removal, fixing, merging, the
// implication lists read by propagation and the graph extraction entry points.
#include "mip/logics.h"

#include <algorithm>
#include <cmath>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Code 33 after a debug line at the first variable bound the solution's values break.
void DebugVariableBounds(Tools& tools, const VariableBounds& store, bool upper, int numCons,
                         const Sol<double>& sol) {
    // Items share one index space, so an item below numCons reads the constraint values and the
    // others read the variable values shifted down by numCons. With numCons 3, item 5 reads xx[2].
    const double* xs = sol.GetXs();
    const double* xx = sol.GetXx();
    auto value = [&](int t) { return t < numCons ? xs[t] : xx[t - numCons]; };
    for (int j = 0; j < store.GetSize(); ++j) {
        const VariableBoundsElem& e = store.GetVariableBounds(j);
        // An item can hold several bounds on different partners, and each one is tested
        // separately. The relation tested is v >= coef * partner + const, or <= when upper is set.
        for (int p = 0; p < e.GetNum(); ++p) {
            const int k = e.GetIdx()[p];
            const double bound = e.GetCoef()[p] * value(k) + e.GetConst()[p];
            const double v = value(j);
            // The tolerance is relative for large bounds and absolute for small ones: a bound of
            // 1000 allows a miss of 1e-3, while a bound of 0.2 still allows 1e-6 because of the
            // floor at 1.0.
            const double tol = 1e-6 * std::max(1.0, std::fabs(bound));
            if (upper ? v <= bound + tol : v >= bound - tol) continue;
            tools.GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Variable bound violating debugsol i : " << j << L" partner : " << k
                << (upper ? L" up : " : L" lo : ") << bound << L" xi : " << v << std::endl;
            TVO_THROW(TvoRetPosBug);
        }
    }
}

}  // namespace

// The stores are sized by numItems_, which is declared before them in the class and so is already
// set when they are built; keep that declaration order. The 0 or 1 passed to the implication and
// variable-bound stores separates the Lo from the Up store of each pair. The tools pointer is kept
// and used later by DebugSol, so the Tools object must outlive the store.
Logics::Logics(Tools* tools, int numCons, int numVars)
    : tools_(tools),
      numItems_(numCons + numVars),
      numCons_(numCons),
      numVars_(numVars),
      implGraphLo_(tools, 0, numItems_),
      implGraphUp_(tools, 1, numItems_),
      revImplGraphLo_(tools, 0, numItems_),
      revImplGraphUp_(tools, 1, numItems_),
      cliques_(tools, numItems_),
      covers_(tools, numItems_),
      varBoundsLo_(tools, 0, numItems_),
      varBoundsUp_(tools, 1, numItems_),
      revVarBoundsLo_(tools, 0, numItems_),
      revVarBoundsUp_(tools, 1, numItems_),
      screened_(MemStl<int>(&tools->GetMem()->GetMemAlloc(), kLogicStat)),
      cliqueWork_(tools, numItems_),
      keptList_(tools) {}

Logics::ImplicationList::ImplicationList(Tools* tools)
    : items(MemStl<int>(&tools->GetMem()->GetMemAlloc(), kLogicStat)),
      bounds(MemStl<double>(&tools->GetMem()->GetMemAlloc(), kLogicStat)) {}

// Forward stores and their mirrors are emptied together, since a mirror entry without its forward
// entry would break the pairing that the deletions rely on. The sizes stay as they are, and so do
// the work vectors, which hold no relations.
void Logics::Clear() {
    TVO_TRY {
        implGraphLo_.Clear();
        implGraphUp_.Clear();
        revImplGraphLo_.Clear();
        revImplGraphUp_.Clear();
        cliques_.Clear();
        covers_.Clear();
        varBoundsLo_.Clear();
        varBoundsUp_.Clear();
        revVarBoundsLo_.Clear();
        revVarBoundsUp_.Clear();
    }
    TVO_CATCH
}

// Each of the ten stores is merged with its own counterpart, mirrors included, instead of going
// through the adders. The four implication and four variable-bound stores all take the same map1,
// so a forward entry and its mirror are translated alike. The arrays list the stores in the same
// order on both sides, and index s must keep pairing equal kinds.
void Logics::Append(Logics& other, const int* map1, const int* map2) {
    TVO_TRY {
        Implications* impl[4] = {&implGraphLo_, &implGraphUp_, &revImplGraphLo_, &revImplGraphUp_};
        const Implications* otherImpl[4] = {&other.implGraphLo_, &other.implGraphUp_, &other.revImplGraphLo_,
                                            &other.revImplGraphUp_};
        VariableBounds* vb[4] = {&varBoundsLo_, &varBoundsUp_, &revVarBoundsLo_, &revVarBoundsUp_};
        const VariableBounds* otherVb[4] = {&other.varBoundsLo_, &other.varBoundsUp_, &other.revVarBoundsLo_,
                                            &other.revVarBoundsUp_};
        if (numCons_ == other.numCons_ && numVars_ == other.numVars_) {
            // With equal sizes an item number means the same in both stores, so the short forms
            // need no size arguments. The other branch passes both pairs of sizes because variable
            // j sits at numCons + j, which differs between the stores.
            for (int s = 0; s < 4; ++s) impl[s]->Append(*otherImpl[s], map1);
            cliques_.Append(other.cliques_, map1, map2);
            covers_.Append(other.covers_, map1, map2);
            for (int s = 0; s < 4; ++s) vb[s]->Append(*otherVb[s], map1);
            return;
        }
        for (int s = 0; s < 4; ++s)
            impl[s]->Append(*otherImpl[s], numCons_, numVars_, other.numCons_, other.numVars_, map1);
        cliques_.Append(other.cliques_, numCons_, numVars_, other.numCons_, other.numVars_, map1, map2);
        covers_.Append(other.covers_, numCons_, numVars_, other.numCons_, other.numVars_, map1, map2);
        for (int s = 0; s < 4; ++s)
            vb[s]->Append(*otherVb[s], numCons_, numVars_, other.numCons_, other.numVars_, map1);
    }
    TVO_CATCH
}

// The counterpart of DelVar: only the clique and cover graphs lose the item, while its
// implications and variable bounds stay. Removing an item from everything takes both calls.
void Logics::DelVarGraphs(int item) {
    TVO_TRY {
        cliques_.DelVarEntries(item);
        covers_.DelVarEntries(item);
    }
    TVO_CATCH
}

// Cliques and covers get the same fixing so that their local states agree. Items that are not
// binary are ignored, and the implication and variable-bound stores keep no local fixings.
void Logics::LocalFix(int item, bool isBinary, double value) {
    TVO_TRY {
        if (!isBinary) return;
        cliques_.LocalFix(item, value);
        covers_.LocalFix(item, value);
    }
    TVO_CATCH
}

// Uses the same filter as LocalFix, so a caller can pass isBinary unchanged to both and an item
// skipped when fixing is skipped again when unfixing.
void Logics::LocalUnFix(int item, bool isBinary, double value) {
    TVO_TRY {
        if (!isBinary) return;
        cliques_.LocalUnFix(item, value);
        covers_.LocalUnFix(item, value);
    }
    TVO_CATCH
}

// Must be matched by EndTentativeFixes, which ends the state in both graphs.
void Logics::BeginTentativeFixes() {
    TVO_TRY {
        cliques_.BeginTentative();
        covers_.BeginTentative();
    }
    TVO_CATCH
}

void Logics::EndTentativeFixes() {
    TVO_TRY {
        // Both graphs leave the tentative state, whatever the first one's end raises.
        try {
            cliques_.EndTentative();
        } catch (...) {
            // The covers are ended here and the first error is then passed on. Without this step a
            // failure in the clique graph would leave the cover graph tentative.
            covers_.EndTentative();
            throw;
        }
        covers_.EndTentative();
    }
    TVO_CATCH
}

// Every forward entry has its mirror, so the partners to visit are read from the other side.
void Logics::DelImplications(int x) {
    // Index g selects the premise, 0 for x at its lower bound and 1 for x at its upper bound;
    // fwd[g] and rev[g] are a mirrored pair.
    Implications* fwd[2] = {&implGraphLo_, &implGraphUp_};
    Implications* rev[2] = {&revImplGraphLo_, &revImplGraphUp_};
    for (int g = 0; g < 2; ++g) {
        for (char side = 0; side < 2; ++side) {
            Implications* pair[2] = {fwd[g], rev[g]};
            // Both directions are needed because x may be the premise or the implied item. If item
            // 4 implies a lower bound on 9, the forward store lists 9 under 4 and the mirror lists
            // 4 under 9. Deleting 9 finds 4 in the mirror and removes 9 from the forward list of
            // 4; deleting 4 finds 9 in the forward store and cleans the mirror.
            for (int d = 0; d < 2; ++d) {
                Implications& from = *pair[1 - d];
                Implications& to = *pair[d];
                const ImplicationElem& list =
                    side == 0 ? from.GetImplicationsLo(x) : from.GetImplicationsUp(x);
                // The list is held by reference while entries are deleted, which works because the
                // deletions go to the other store of the pair and not to the one being read.
                for (int p = 0; p < list.GetNum(); ++p) {
                    const int partner = list.GetIdx()[p];
                    // An entry of x on itself needs no visit, as it goes with the lists of x
                    // dropped at the end.
                    if (partner == x) continue;
                    if (side == 0)
                        to.DelLo(partner, x);
                    else
                        to.DelUp(partner, x);
                }
            }
        }
    }
    // The lists of x itself go last, because the loops above read them to find the partners.
    for (Implications* s : {&implGraphLo_, &implGraphUp_, &revImplGraphLo_, &revImplGraphUp_}) {
        s->DelLo(x);
        s->DelUp(x);
    }
}

void Logics::DelVariableBounds(int x) {
    // A partner may hold two entries on x (one per coefficient sign): one Del per mirror entry.
    auto drop = [x](const VariableBounds& from, VariableBounds& to) {
        // As with the implications, one store is read while the other is changed, so the reference
        // stays usable through the loop.
        const VariableBoundsElem& e = from.GetVariableBounds(x);
        for (int p = 0; p < e.GetNum(); ++p)
            if (e.GetIdx()[p] != x) to.Del(e.GetIdx()[p], x);
    };
    // The first two calls remove x as a partner from the bounds of other items; the next two
    // remove x as the bounded item from the mirrors.
    drop(revVarBoundsLo_, varBoundsLo_);
    drop(revVarBoundsUp_, varBoundsUp_);
    drop(varBoundsLo_, revVarBoundsLo_);
    drop(varBoundsUp_, revVarBoundsUp_);
    // Only now may the entries of x itself go: deleted earlier, they would leave nothing to lead
    // to the partners' entries.
    varBoundsLo_.Del(x);
    varBoundsUp_.Del(x);
    revVarBoundsLo_.Del(x);
    revVarBoundsUp_.Del(x);
}

// A binary item is fixed in both graphs and, unless keepImplications is set, loses its
// implications on both sides. For other items value, graphFlag and keepImplications have no
// effect. The variable bounds of any item go unless keepVarBounds is set.
void Logics::PermanentFix(int item, bool isBinary, bool graphFlag, bool keepImplications, bool keepVarBounds,
                          double value) {
    TVO_TRY {
        if (isBinary) {
            // The implication stores have no notion of a fixed item, so here a fixing either
            // deletes the relations or leaves them as they were.
            if (!keepImplications) DelImplications(item);
            cliques_.PermanentFix(item, value, graphFlag, false);
            covers_.PermanentFix(item, value, graphFlag, false);
        }
        if (!keepVarBounds) DelVariableBounds(item);
    }
    TVO_CATCH
}

void Logics::DelVar(int item, bool isBinary) {
    TVO_TRY {
        if (isBinary) DelImplications(item);
        DelVariableBounds(item);
    }
    TVO_CATCH
}

// Takes the fixings from the bound keys of vars alone; cons is not read. Apart from the early
// return, the local fixings are reset before the new ones are applied, so repeated calls do not
// add up fixings from earlier bounds. The loop stops at the smaller of the two variable counts, so
// columns of vars beyond the store are ignored instead of raising an error.
void Logics::FixFromBounds(const RowColData& cons, const RowColData& vars, bool permanent) {
    (void)cons;
    TVO_TRY {
        // Without cliques and covers there is nothing to fix; the stores shared with a worker at
        // every node are mostly empty.
        if (cliques_.GetNumCovers() == 0 && covers_.GetNumCovers() == 0) return;
        cliques_.ResetLocalFix();
        covers_.ResetLocalFix();
        const char* keys = vars.GetKeys();
        const char* types = vars.GetTypes();
        const double* los = vars.GetLos();
        const int n = std::min(vars.n_, numVars_);
        for (int j = 0; j < n; ++j) {
            // Only binaries with a fixed key count. A binary whose key is not fixed is skipped
            // even if its two bounds happen to be equal.
            if (keys[j] != TvoBndFx || types[j] != TvoVarTypeBin) continue;
            // The graphs are addressed by item, so the variable index is shifted past the
            // constraints: with 10 constraints, variable 2 is item 12.
            const int item = numCons_ + j;
            if (permanent) {
                cliques_.PermanentFix(item, los[j], false, false);
                covers_.PermanentFix(item, los[j], false, false);
            } else {
                cliques_.LocalFix(item, los[j]);
                covers_.LocalFix(item, los[j]);
            }
        }
    }
    TVO_CATCH
}

// The mirror keeps coef and cst unchanged and swaps only the two items. For item 7 >= 2 + 3 * item
// 4, the forward store has partner 4 under item 7 and the mirror has partner 7 under item 4, both
// with coef 3 and cst 2; the mirror is not a bound on item 4. It is written only when the forward
// store reports a change, and that report is the return value.
bool Logics::AddVariableBound(int item, bool upper, int partner, double coef, double cst) {
    TVO_TRY {
        VariableBounds& fwd = upper ? varBoundsUp_ : varBoundsLo_;
        VariableBounds& rev = upper ? revVarBoundsUp_ : revVarBoundsLo_;
        const bool changed = fwd.Add(item, partner, coef, cst);
        if (changed) rev.Add(partner, item, coef, cst);
        return changed;
    }
    TVO_CATCH
}

// Shared body of the two public adders; atUpper says whether the premise is x at 1. Returns true
// only if the forward store took something new, and false for relations that say nothing or cannot
// be expressed.
bool Logics::AddImplication(bool atUpper, int x, char side, int y, char typeY, char keyY, double loY,
                            double upY, double bound, bool contrapositive) {
    if (typeY != TvoVarTypeBin) {
        // y moves linearly between its own bound (at the other end of x) and the implied one.
        double coef, cst;
        // The line must give bound at the premise and loY at the other end of x. With loY 2 and an
        // implied y >= 5 at x = 1, coef is 3 and cst 2: 2 at x = 0 and 5 at x = 1. With the
        // premise at x = 0, coef is -3 and cst 5.
        if (side == 0) {
            // Without a finite bound on this side there is no value for the other end of x, so no
            // line can be built.
            if (!HasLoBound(keyY)) return false;
            coef = atUpper ? bound - loY : loY - bound;
            cst = atUpper ? loY : bound;
        } else {
            // The same for upper bounds: with upY 10 and y <= 4 at x = 1, coef is -6 and cst 10,
            // giving 10 at x = 0 and 4 at x = 1.
            if (!HasUpBound(keyY)) return false;
            coef = atUpper ? bound - upY : upY - bound;
            cst = atUpper ? upY : bound;
        }
        // A nearly flat line says no more than y's own bound. The absolute value is needed because
        // coef may have either sign.
        if (std::fabs(coef) <= 1e-5) return false;
        return AddVariableBound(y, side == 1, x, coef, cst);
    }
    // A binary can only take 0 or 1, so a lower bound rounds up and an upper bound rounds down,
    // each with 1e-5 of slack. y >= 0.3 becomes y >= 1 and y <= 0.7 becomes y <= 0, while y >=
    // 0.000005 rounds to 0 and is not turned into a fixing.
    const double m = side == 0 ? std::ceil(bound - 1e-5) : std::floor(bound + 1e-5);
    // A value such as y >= 1.5 rounds to 2, which no binary can meet, and is raised as an error
    // instead of being stored.
    if (m != 0.0 && m != 1.0) TVO_THROW(TvoRetPosBug);
    // y >= 0 and y <= 1 hold for every binary. Past this line m is 1 for side 0 and 0 for side 1,
    // so the implication fixes y.
    if ((side == 0 && m == 0.0) || (side == 1 && m == 1.0)) return false;
    Implications& fwd = atUpper ? implGraphUp_ : implGraphLo_;
    Implications& rev = atUpper ? revImplGraphUp_ : revImplGraphLo_;
    const bool r = fwd.Add(x, side, y, m);
    // When the forward store takes nothing, the mirror and the contrapositive are skipped as well.
    if (!r) return false;
    rev.Add(y, side, x, m);
    // Example: x = 1 implies y >= 1. Then y = 0 must imply x <= 0, so the entry goes to the Lo
    // store under y, with side 1 and bound 0.
    if (contrapositive) {
        // Not (y at its implied value) implies x away from the premise: y at its other bound
        // forces x to 1 (premise at 0) or to 0 (premise at 1).
        Implications& cfwd = side == 0 ? implGraphLo_ : implGraphUp_;
        Implications& crev = side == 0 ? revImplGraphLo_ : revImplGraphUp_;
        // These describe the bound on x, not on y: a premise at 1 is refuted by x <= 0, a premise
        // at 0 by x >= 1.
        const char xSide = atUpper ? 1 : 0;
        const double xBound = atUpper ? 0.0 : 1.0;
        // The mirror again follows only a successful forward add. Whether the contrapositive was
        // new does not affect the return value.
        if (cfwd.Add(y, xSide, x, xBound)) crev.Add(x, xSide, y, xBound);
    }
    return true;
}

bool Logics::AddImplicationLo(int x, char side, int y, char typeY, char keyY, double loY, double upY,
                              double bound, bool contrapositive, bool* flag) {
    (void)flag;
    TVO_TRY {
        return AddImplication(false, x, side, y, typeY, keyY, loY, upY, bound, contrapositive);
    }
    TVO_CATCH
}

bool Logics::AddImplicationUp(int x, char side, int y, char typeY, char keyY, double loY, double upY,
                              double bound, bool contrapositive, bool* flag) {
    (void)flag;
    TVO_TRY {
        return AddImplication(true, x, side, y, typeY, keyY, loY, upY, bound, contrapositive);
    }
    TVO_CATCH
}

// Counts the forward stores only, as the mirrors would count each relation twice. A stored
// contrapositive is a forward entry of its own and is counted.
std::int64_t Logics::GetNumImplications() const {
    return implGraphLo_.GetNumImplications() + implGraphUp_.GetNumImplications();
}

// Leaves out the mirrors for the same reason as GetNumImplications.
std::int64_t Logics::GetNumVariableBounds() const {
    return varBoundsLo_.GetNumBounds() + varBoundsUp_.GetNumBounds();
}

// The three sources are joined without merging, so for a repeated item the caller has to take the
// strongest bound itself. Entry p of items belongs to entry p of bounds, and every append must
// extend both.
void Logics::CollectImplications(bool atUpper, char side, int x, TvoVector<int>& items,
                                 TvoVector<double>& bounds, bool withVarBounds) {
    items.clear();
    bounds.clear();
    // The clique graph names its queries by the value it forces: forced to 1 (..Up) is an implied
    // lower bound, forced to 0 (..Lo) an implied upper bound.
    if (atUpper) {
        if (side == 0)
            cliques_.GetImplicationsUpUp(x, items, bounds);
        else
            cliques_.GetImplicationsUpLo(x, items, bounds);
    } else {
        if (side == 0)
            cliques_.GetImplicationsLoUp(x, items, bounds);
        else
            cliques_.GetImplicationsLoLo(x, items, bounds);
    }
    // The store is chosen by the value of x and the list within it by the side of the implied
    // bound; these are two separate choices.
    Implications& store = atUpper ? implGraphUp_ : implGraphLo_;
    const ImplicationElem& list = side == 0 ? store.GetImplicationsLo(x) : store.GetImplicationsUp(x);
    items.insert(items.end(), list.GetIdx().begin(), list.GetIdx().end());
    bounds.insert(bounds.end(), list.GetBound().begin(), list.GetBound().end());
    if (!withVarBounds) return;
    // The variable bounds x is the partner of, valued at x = 0 (cst) or x = 1 (cst + coef).
    const VariableBoundsElem& vb = (side == 0 ? revVarBoundsLo_ : revVarBoundsUp_).At(x);
    // The mirror store is read because it lists the bounded items under their partner x. An entry
    // with const 2 and coef 3 gives 2 for x at 0 and 5 for x at 1. These values are meant for a
    // binary x, since other bounds of x are not looked at.
    for (int p = 0; p < vb.GetNum(); ++p) {
        items.push_back(vb.GetIdx()[p]);
        bounds.push_back(atUpper ? vb.GetConst()[p] + vb.GetCoef()[p] : vb.GetConst()[p]);
    }
}

void Logics::GetImplicationsLoLo(int x, TvoVector<int>& items, TvoVector<double>& bounds,
                                 bool withVarBounds) {
    TVO_TRY {
        CollectImplications(false, 0, x, items, bounds, withVarBounds);
    }
    TVO_CATCH
}

void Logics::GetImplicationsLoUp(int x, TvoVector<int>& items, TvoVector<double>& bounds,
                                 bool withVarBounds) {
    TVO_TRY {
        CollectImplications(false, 1, x, items, bounds, withVarBounds);
    }
    TVO_CATCH
}

void Logics::GetImplicationsUpLo(int x, TvoVector<int>& items, TvoVector<double>& bounds,
                                 bool withVarBounds) {
    TVO_TRY {
        CollectImplications(true, 0, x, items, bounds, withVarBounds);
    }
    TVO_CATCH
}

void Logics::GetImplicationsUpUp(int x, TvoVector<int>& items, TvoVector<double>& bounds,
                                 bool withVarBounds) {
    TVO_TRY {
        CollectImplications(true, 1, x, items, bounds, withVarBounds);
    }
    TVO_CATCH
}

// Variable j is item numCons + j, so a different constraint count would shift every variable onto
// a wrong item: variable 0 is item 3 with 3 constraints but item 4 with 4. The matrices themselves
// are not checked.
void Logics::CheckSizes(int numCons, int numVars, const RowColData& cons, const RowColData& vars) const {
    if (numCons != numCons_ || numVars != numVars_ || numCons != cons.n_ || numVars != vars.n_)
        TVO_THROW(TvoRetPosBug);
}

// The tvo:: prefix is needed in these wrappers because the member of the same name would otherwise
// hide the free function. The null argument means no screened rows. The work object belongs to the
// store, so clique extractions on one store must not run at the same time.
long long Logics::ExtractCliquesMatrix(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                       const RowColData& vars, const Matrix& colMatrix,
                                       const Matrix& rowMatrix, double tol, Sol<double>* sol) {
    TVO_TRY {
        CheckSizes(numCons, numVars, cons, vars);
        return tvo::ExtractCliquesMatrix(tools, cliques_, numCons, numVars, cons, vars, colMatrix, rowMatrix,
                                         tol, sol, nullptr, &cliqueWork_);
    }
    TVO_CATCH
}

long long Logics::ExtractCliquesKnapSack(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                         const RowColData& vars, const Matrix& colMatrix,
                                         const Matrix& rowMatrix, double tol, double feasTol,
                                         Sol<double>* sol) {
    TVO_TRY {
        CheckSizes(numCons, numVars, cons, vars);
        return tvo::ExtractCliquesKnapSack(tools, cliques_, numCons, numVars, cons, vars, colMatrix,
                                           rowMatrix, tol, feasTol, sol, nullptr, &cliqueWork_);
    }
    TVO_CATCH
}

// Works on the cover graph and needs neither screened rows nor the shared clique work.
long long Logics::ExtractCoversMatrix(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                      const RowColData& vars, const Matrix& colMatrix,
                                      const Matrix& rowMatrix, double tol, Sol<double>* sol) {
    TVO_TRY {
        CheckSizes(numCons, numVars, cons, vars);
        return tvo::ExtractCoversMatrix(tools, covers_, numCons, numVars, cons, vars, colMatrix, rowMatrix,
                                        tol, sol);
    }
    TVO_CATCH
}

long long Logics::ExtractCoversKnapSack(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                        const RowColData& vars, const Matrix& colMatrix,
                                        const Matrix& rowMatrix, double tol, double feasTol,
                                        Sol<double>* sol) {
    TVO_TRY {
        CheckSizes(numCons, numVars, cons, vars);
        return tvo::ExtractCoversKnapSack(tools, covers_, numCons, numVars, cons, vars, colMatrix, rowMatrix,
                                          tol, feasTol, sol);
    }
    TVO_CATCH
}

// Hands over the whole store instead of one graph, since variable bounds live in a forward store
// and its mirror, which AddVariableBound keeps in step.
long long Logics::ExtractVariableBounds(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                        const RowColData& vars, const Matrix& colMatrix,
                                        const Matrix& rowMatrix, double tol, Sol<double>* sol) {
    TVO_TRY {
        CheckSizes(numCons, numVars, cons, vars);
        return tvo::ExtractVariableBounds(tools, *this, numCons, numVars, cons, vars, colMatrix, rowMatrix,
                                          tol, sol);
    }
    TVO_CATCH
}

long long Logics::ExtractImpliedBounds(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                       const RowColData& vars, const Matrix& colMatrix,
                                       const Matrix& rowMatrix, double tol, Sol<double>* sol) {
    TVO_TRY {
        CheckSizes(numCons, numVars, cons, vars);
        return tvo::ExtractImpliedBounds(tools, *this, numCons, numVars, cons, vars, colMatrix, rowMatrix,
                                         tol, sol);
    }
    TVO_CATCH
}

// The sizes are checked once for all four rules, then Screen fills screened_ before any rule reads
// it. The rules run with a null solution, so no debug solution is passed here. Cover extraction is
// not part of this call and has to be requested separately.
long long Logics::ExtractFromRows(Tools& tools, int numCons, int numVars, const RowColData& cons,
                                  const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                  double tol, double feasTol) {
    TVO_TRY {
        CheckSizes(numCons, numVars, cons, vars);
        LogicRows(numItems_, numCons, numVars, cons, vars, rowMatrix).Screen(tol, screened_);
        const ScreenedRows* screened = &screened_;
        long long count = tvo::ExtractVariableBounds(tools, *this, numCons, numVars, cons, vars, colMatrix,
                                                     rowMatrix, tol, nullptr, screened);
        count += tvo::ExtractImpliedBounds(tools, *this, numCons, numVars, cons, vars, colMatrix, rowMatrix,
                                           tol, nullptr, screened);
        count += tvo::ExtractCliquesMatrix(tools, cliques_, numCons, numVars, cons, vars, colMatrix,
                                           rowMatrix, tol, nullptr, screened, &cliqueWork_);
        count += tvo::ExtractCliquesKnapSack(tools, cliques_, numCons, numVars, cons, vars, colMatrix,
                                             rowMatrix, tol, feasTol, nullptr, screened, &cliqueWork_);
        return count;
    }
    TVO_CATCH
}

// The implication mirrors are checked as well, with the last flag telling Debug that the items are
// swapped. The variable-bound mirrors are left out: DebugVariableBounds takes the list owner as
// the bounded item, which in a mirror is the partner, so it would test a different relation.
void Logics::DebugSol(const Sol<double>& sol) {
    TVO_TRY {
        implGraphLo_.Debug(numCons_, numVars_, sol, true, false);
        implGraphUp_.Debug(numCons_, numVars_, sol, false, false);
        revImplGraphLo_.Debug(numCons_, numVars_, sol, true, true);
        revImplGraphUp_.Debug(numCons_, numVars_, sol, false, true);
        cliques_.Debug(numCons_, numVars_, sol);
        covers_.Debug(numCons_, numVars_, sol);
        DebugVariableBounds(*tools_, varBoundsLo_, false, numCons_, sol);
        DebugVariableBounds(*tools_, varBoundsUp_, true, numCons_, sol);
    }
    TVO_CATCH
}

}  // namespace tvo

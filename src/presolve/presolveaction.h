// Records of presolve reductions. Every reduction leaves one record on the action stack of the
// presolve object; postsolve pops them last in, first out and lets each undo its own reduction.
// Records come from, and go back to, the presolve object's pool of their class.
#ifndef TVO_PRESOLVE_PRESOLVEACTION_H
#define TVO_PRESOLVE_PRESOLVEACTION_H

namespace tvo {

struct PresolveStats;
class PostsolveWorkWrapper;

// Type codes, one per record class; code 21 is a second code of the empty-column class.
enum PresolveActionType : int {
    ActFixVariable = 1,
    ActEmptyColumn = 2,
    ActFreeRow = 3,
    ActRowSingleton = 4,
    ActColumnSingleton = 5,
    ActCompress = 6,
    ActCompact = 7,
    ActEliminator = 8,
    ActImpliedFreeElimBlock = 9,
    ActImpliedFreeElim = 10,
    ActRowDoubletonWithSingleton = 11,
    ActRowDoubletons = 12,
    ActRowTripletons = 13,
    ActForcingRow = 14,
    ActImpliedFreeVar = 15,
    ActImpliedBndVar = 16,
    ActImpliedFreeRow = 17,
    ActImpliedBndRow = 18,
    ActColumnDoubletons = 19,
    ActEmptyRow = 20,
    ActEmptyColumnAlt = 21,
    ActFreeRowsOnZeroCostVariable = 22,
    ActZeroObjColumnSingletons = 23,
    ActColumnDuplicates = 24,
    ActColumnDupElim = 25,
    ActRowDuplicates = 26,
    ActRowSparsify = 27,
    ActTightBounds = 28,
    ActScaleAll = 29,
    ActScaleObj = 30,
    ActScaleRow = 31,
    ActScaleVar = 32,
    ActTightCoeff = 33,
    ActTightOneCoeff = 34,
    ActConvert2Int = 35,
    ActConvert2Bin = 36,
    ActTypeFirst = ActFixVariable,
    ActTypeLast = ActConvert2Bin
};

// Slots of the per-kind pass and count statistics: the type codes, then the driver's own passes.
constexpr int kPresolveActionStatSlots = 66;

class PresolveAction {
public:
    explicit PresolveAction(int type) : type(type) {}
    PresolveAction(const PresolveAction&) = delete;
    PresolveAction& operator=(const PresolveAction&) = delete;
    virtual void Reserved() {}
    // Undoes this record's reduction on the problem and every carried solution, given that every
    // record pushed after it has been undone already.
    virtual void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& work) {
        (void)stats;
        (void)work;
    }
    virtual ~PresolveAction() = default;

    int type;
};

// The record classes. A class holds what its reduction needs to be undone; the reductions that
// fill them add their members and Postsolve here as they are written.
#define TVO_PRESOLVE_ACTION_CLASS(Name, code) \
    class Name : public PresolveAction {      \
    public:                                   \
        Name() : PresolveAction(code) {}      \
    };

TVO_PRESOLVE_ACTION_CLASS(PresolveCompact, ActCompact)
TVO_PRESOLVE_ACTION_CLASS(PresolveFreeRowsOnZeroCostVariable, ActFreeRowsOnZeroCostVariable)
TVO_PRESOLVE_ACTION_CLASS(PresolveTightOneCoeff, ActTightOneCoeff)

#undef TVO_PRESOLVE_ACTION_CLASS

class PresolveWorkWrapper;

}  // namespace tvo

// The records with members of their own: the aggregations, the implied free columns, the
// elementary ones (fixed columns, free rows, bounds, empty items, compression), the type
// conversions, the singleton reductions and the row sparsification.
#include "presolve/presolveaggregation.h"
#include "presolve/presolveconvert.h"
#include "presolve/presolveduplicates.h"
#include "presolve/presolveelementary.h"
#include "presolve/presolveeliminator.h"
#include "presolve/presolveimpliedfree.h"
#include "presolve/presolveimpliedrows.h"
#include "presolve/presolvescale.h"
#include "presolve/presolvesingletons.h"
#include "presolve/presolvesparsify.h"
#include "presolve/presolvetightcoeff.h"

#endif  // TVO_PRESOLVE_PRESOLVEACTION_H

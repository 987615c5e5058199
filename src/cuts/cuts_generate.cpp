// The CG/MIR generator's cut build: a base row times a factor through the standard form, the
// kind's rounding, the way back and the slack substitution, then clean-up, scaling, statistics
// and the judgement of the cut.
#include <algorithm>
#include <cfloat>

#include "cuts/cuts.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Puts the generator's scale factor back on every way out of a build.
template <class CutReal>
struct CgMirScaleRestore {
    // A reference to the generator's own member, so the destructor writes to the generator and not
    // to a copy.
    CutReal& scale;
    CutReal saved;
    // Runs on early returns and on exceptions alike; without it a scale of 2 built with factor 3
    // would stay at 6 for the next cut.
    ~CgMirScaleRestore() { scale = saved; }
};

}  // namespace

// Builds one kind of cut into its record and leaves the verdict in ret[kind]. Each stage runs only
// if the one before left that verdict Ok, so after a failure the record holds an intermediate row.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::Generate(CutsCgMirGeneratorCut kind, bool randomize, CutReal factor) {
    // Written as a negated test so that NaN is refused along with zero and negative factors.
    if (!(factor > 0)) TVO_THROW(TvoRetPosBug);
    StandardFormKeep& keep = standardFormKeep;
    const bool keptBefore = keep.valid;
    // Cleared before anything can return. The reuse branch below does not set it again, so a
    // stored form serves at most the next build, and the one after that converts afresh.
    keep.valid = false;
    CutRecord* recPtr = Record(kind);
    if (recPtr == nullptr) return;
    CutRecord& rec = *recPtr;
    CgMirScaleRestore<CutReal> restore{scale, scale};
    scale = scale * factor;
    const bool lpSpace = intPrm[2] == 1;
    const double tolPrim = worker.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
    const double violMin = 100 * tolPrim;
    const TvoVector<int>& permVars = worker.GetLpPermVars();

    // The CG kinds start from base 1, the row sum built for integer rounding, and GMI and MIR from
    // base 0.
    const bool integerBase = kind == CutsCgMirGeneratorCutCg || kind == CutsCgMirGeneratorCutStCg;
    const int b = integerBase ? 1 : 0;
    const BaseRecord& base = Base(b);
    // A failed base passes its verdict on to the kind, and the record is left without entries.
    ret[kind] = ret[b];
    rec.vec.Clear();
    if (ret[b] == CutGeneratorRetOk) {
        for (int p = 0; p < base.vec.size_; ++p)
            rec.vec.AddIdx(base.vec.items_[p].idx, base.vec.items_[p].val * factor);
        local[kind] = local[b];
    }
    rec.key = base.key;
    // Only a side that exists is multiplied; the value stored for a missing side is left alone.
    rec.lo = HasLoBound(base.key) ? base.lo * factor : base.lo;
    rec.up = HasUpBound(base.key) ? base.up * factor : base.up;
    if (ret[kind] != CutGeneratorRetOk) return;

    // The form is reused only if base, factor and the scale on entry are identical and neither
    // randomizing nor convIn asks for a different conversion. A GMI build followed by a MIR build
    // with the same factor thus converts once.
    if (keptBefore && !randomize && keep.base == b && keep.factor == factor &&
        keep.entryScale == restore.saved && !convIn[kind]) {
        rec.vec.Clear();
        for (int p = 0; p < keep.vec.size_; ++p)
            rec.vec.AddIdx(keep.vec.items_[p].idx, keep.vec.items_[p].val);
        rec.key = keep.key;
        rec.lo = keep.lo;
        rec.up = keep.up;
        local[kind] = keep.local;
        convOut[kind] = keep.convOut;
        // The conversion may have changed the scale, so the value from after it is put back along
        // with the row.
        scale = keep.scale;
        ret[kind] = keep.ret;
    } else {
        ret[kind] = ConvertStandardForm(rec.vec, rec.key, rec.lo, rec.up, local[kind], convOut[kind],
                                        convIn[kind], integerBase, randomize);
        if (!randomize && !convIn[kind]) {
            keep.vec.Clear();
            for (int p = 0; p < rec.vec.size_; ++p)
                keep.vec.AddIdx(rec.vec.items_[p].idx, rec.vec.items_[p].val);
            keep.base = b;
            keep.factor = factor;
            keep.entryScale = restore.saved;
            keep.scale = scale;
            // The verdict is stored too, so reusing a failed conversion repeats the failure
            // without doing the work again.
            keep.ret = ret[kind];
            keep.local = local[kind];
            keep.convOut = convOut[kind];
            keep.key = rec.key;
            keep.lo = rec.lo;
            keep.up = rec.up;
            keep.valid = true;
        }
    }
    if (ret[kind] != CutGeneratorRetOk) return;
    switch (kind) {
        case CutsCgMirGeneratorCutGmi:
            DoGmiRounding();
            break;
        case CutsCgMirGeneratorCutMir:
            DoMirRounding();
            break;
        case CutsCgMirGeneratorCutCg:
            DoCgRounding();
            break;
        default:
            DoStCgRounding();
            break;
    }
    if (ret[kind] != CutGeneratorRetOk) return;
    // The order is fixed: rounding needs the standard form, and the slacks are replaced only once
    // the row is back in the original variables.
    ret[kind] = ConvertBack(rec.vec, rec.key, rec.lo, rec.up);
    if (ret[kind] != CutGeneratorRetOk) return;
    switch (kind) {
        case CutsCgMirGeneratorCutGmi:
            ConvertGmiSlacks();
            break;
        case CutsCgMirGeneratorCutMir:
            ConvertMirSlacks();
            break;
        case CutsCgMirGeneratorCutCg:
            ConvertCgSlacks();
            break;
        default:
            ConvertStCgSlacks();
            break;
    }
    if (ret[kind] != CutGeneratorRetOk) return;

    // Clean-up and scaling, in the kind's order: the integral scaling and the coefficient
    // strengthening work on one copy of the row in arrays.
    const RowColData& vars = lpSpace ? worker.GetLpVars() : worker.GetGlobalVars();
    auto scaleAndTighten = [&]() {
        // Both steps only drop entries, so the row's length is all the arrays need.
        const std::size_t need = static_cast<std::size_t>(std::max(rec.vec.size_, 1));
        // These work arrays only grow and are kept between builds, which saves an allocation for
        // each cut.
        if (finishIdx.size() < need) finishIdx.resize(need);
        if (finishVal.size() < need) finishVal.resize(need);
        int* idx = finishIdx.data();
        double* val = finishVal.data();
        int nz = CopyCutToArrays(rec.vec, idx, val);
        ScaleCutIntegral(rec.key, rec.lo, rec.up, nz, idx, val, 1e-6, 1e-12, vars);
        TightenCutCoefs(rec.key, rec.lo, rec.up, nz, idx, val, 1e-6, 1e-6, 1e-12, vars);
        RefillCutFromArrays(rec.vec, nz, idx, val);
    };
    // The order decides which numbers DropTinyCoefs judges: scaled and strengthened coefficients
    // for GMI, the raw ones for the other kinds.
    if (kind == CutsCgMirGeneratorCutGmi) {
        scaleAndTighten();
        ret[kind] = DropTinyCoefs(rec.vec);
        if (ret[kind] != CutGeneratorRetOk) return;
    } else {
        ret[kind] = DropTinyCoefs(rec.vec);
        if (ret[kind] != CutGeneratorRetOk) return;
        scaleAndTighten();
    }

    CalcCutStats(kind, rec.vec, rec.key, rec.lo, rec.up);
    const double* ds = dbStat[kind];
    // The first matching test gives the verdict. With tolPrim 1e-6, a violation of 5e-7 is not
    // violated, 5e-5 is weak because it is below 1e-4, and 1e-3 goes on to the coefficient limits.
    if (ds[CgMirStatDbAbsViol] < tolPrim)
        ret[kind] = CutGeneratorRetNotViolated;
    else if (ds[CgMirStatDbAbsViol] < violMin)
        ret[kind] = CutGeneratorRetWeak;
    else if (dbPrm[4] > ds[CgMirStatDbMinCoeff])
        ret[kind] = CutGeneratorRetSmallCoef;
    else if (ds[CgMirStatDbMaxCoeff] > dbPrm[5])
        ret[kind] = CutGeneratorRetLargeCoef;
    // Comes last because the bounds and statistics above use LP column numbers. Only an accepted
    // cut is renumbered, so a rejected one keeps its LP indices.
    if (ret[kind] == CutGeneratorRetOk && lpSpace && !permVars.empty()) rec.vec.ReIndex(permVars.data());
}

template void CutsCgMirGenerator<double>::Generate(CutsCgMirGeneratorCut, bool, double);

}  // namespace tvo

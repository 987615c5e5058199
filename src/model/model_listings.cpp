// Listings of the constraints, the variables, the matrix rows and columns and the stored
// solution, each in the four access forms. The displays of the row/column data, the matrix and
// the solution write the lines; these methods choose the data, the names and the items.
//
// Indices, lists, ranges and the stream are checked before the body in every mode, so that the
// refusals further down (an index by the name table, a stream by the log) are never reached: those
// would be taken for internal errors. A call that writes nothing (an empty family, an empty list
// or range) does not look at whether the log takes the stream.
#include <climits>

#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

const wchar_t* const kConsLabel = L"Constraint";
const wchar_t* const kVarsLabel = L"Variable";

}  // namespace

void Model::CheckPrintIdx(int num, const int* idx, TvoStream stream, int count) {
    if (num > 0) TvoDebugNULL(idx);
    TvoDebugI(stream, TvoStrError, TvoStrEnd);
    TvoDebugI(num, 0, INT_MAX);
    CheckIdxList(num, idx, count, false);
    CheckPrintStream(stream, num > 0);
}

void Model::CheckPrintI(int i, TvoStream stream, int count) {
    TvoDebugI(stream, TvoStrError, TvoStrEnd);
    TvoDebugI(i, 0, count);
    CheckPrintStream(stream, true);
}

void Model::CheckPrintFromTo(int from, int to, TvoStream stream, int count) {
    TvoDebugI(stream, TvoStrError, TvoStrEnd);
    TvoDebugFromTo(from, to, 0, count + 1);
    CheckPrintStream(stream, from < to);
}

// ---- Solution ----

void Model::PrintSolCons(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, sol_.GetNumCons() > 0); },
        [&] { sol_.DisplayCons(stream, &consnames_); });
}

void Model::PrintSolConsI(int i, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintI(i, stream, numcons_); },
        [&] { sol_.DisplayConsI(stream, i, &consnames_); });
}

void Model::PrintSolConsIdx(int num, const int* idx, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintIdx(num, idx, stream, numcons_); },
        [&] {
            for (int t = 0; t < num; ++t) sol_.DisplayConsI(stream, idx[t], &consnames_);
        });
}

void Model::PrintSolConsFromTo(int from, int to, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintFromTo(from, to, stream, numcons_); },
        [&] {
            for (int i = from; i < to; ++i) sol_.DisplayConsI(stream, i, &consnames_);
        });
}

void Model::PrintSolVars(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, sol_.GetNumVars() > 0); },
        [&] { sol_.DisplayVars(stream, &varsnames_); });
}

void Model::PrintSolVarsI(int j, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintI(j, stream, numvars_); },
        [&] { sol_.DisplayVarsI(stream, j, &varsnames_); });
}

void Model::PrintSolVarsIdx(int num, const int* idx, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintIdx(num, idx, stream, numvars_); },
        [&] {
            for (int t = 0; t < num; ++t) sol_.DisplayVarsI(stream, idx[t], &varsnames_);
        });
}

void Model::PrintSolVarsFromTo(int from, int to, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintFromTo(from, to, stream, numvars_); },
        [&] {
            for (int j = from; j < to; ++j) sol_.DisplayVarsI(stream, j, &varsnames_);
        });
}

// ---- Constraint and variable data ----

void Model::PrintCons(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, consdata_.n_ > 0); },
        [&] { consdata_.Display(stream, kConsLabel, &consnames_); });
}

void Model::PrintConsI(int i, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintI(i, stream, numcons_); },
        [&] { consdata_.DisplayI(stream, i, kConsLabel, &consnames_); });
}

void Model::PrintConsIdx(int num, const int* idx, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintIdx(num, idx, stream, numcons_); },
        [&] {
            for (int t = 0; t < num; ++t) consdata_.DisplayI(stream, idx[t], kConsLabel, &consnames_);
        });
}

void Model::PrintConsFromTo(int from, int to, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintFromTo(from, to, stream, numcons_); },
        [&] {
            for (int i = from; i < to; ++i) consdata_.DisplayI(stream, i, kConsLabel, &consnames_);
        });
}

void Model::PrintVars(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, varsdata_.n_ > 0); },
        [&] { varsdata_.Display(stream, kVarsLabel, &varsnames_); });
}

void Model::PrintVarsI(int j, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintI(j, stream, numvars_); },
        [&] { varsdata_.DisplayI(stream, j, kVarsLabel, &varsnames_); });
}

void Model::PrintVarsIdx(int num, const int* idx, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintIdx(num, idx, stream, numvars_); },
        [&] {
            for (int t = 0; t < num; ++t) varsdata_.DisplayI(stream, idx[t], kVarsLabel, &varsnames_);
        });
}

void Model::PrintVarsFromTo(int from, int to, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintFromTo(from, to, stream, numvars_); },
        [&] {
            for (int j = from; j < to; ++j) varsdata_.DisplayI(stream, j, kVarsLabel, &varsnames_);
        });
}

// ---- Matrix rows and columns ----

// The whole-matrix listings select the stream before they look at the rows or columns.
void Model::PrintACons(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] { a_.ApiPrintCons(stream, &consnames_, false); });
}

void Model::PrintAConsI(int i, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintI(i, stream, numcons_); },
        [&] { a_.ApiPrintConsI(stream, i, &consnames_, false); });
}

void Model::PrintAConsIdx(int num, const int* idx, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintIdx(num, idx, stream, numcons_); },
        [&] {
            for (int t = 0; t < num; ++t) a_.ApiPrintConsI(stream, idx[t], &consnames_, false);
        });
}

// The one listing whose range is checked before its stream.
void Model::PrintAConsFromTo(int from, int to, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugFromTo(from, to, 0, numcons_ + 1);
            CheckPrintFromTo(from, to, stream, numcons_);
        },
        [&] {
            for (int i = from; i < to; ++i) a_.ApiPrintConsI(stream, i, &consnames_, false);
        });
}

void Model::PrintAVars(TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintStream(stream, true); },
        [&] { a_.ApiPrintVars(stream, &varsnames_, false); });
}

void Model::PrintAVarsI(int j, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintI(j, stream, numvars_); },
        [&] { a_.ApiPrintVarsI(stream, j, &varsnames_, false); });
}

void Model::PrintAVarsIdx(int num, const int* idx, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintIdx(num, idx, stream, numvars_); },
        [&] {
            for (int t = 0; t < num; ++t) a_.ApiPrintVarsI(stream, idx[t], &varsnames_, false);
        });
}

void Model::PrintAVarsFromTo(int from, int to, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { CheckPrintFromTo(from, to, stream, numvars_); },
        [&] {
            for (int j = from; j < to; ++j) a_.ApiPrintVarsI(stream, j, &varsnames_, false);
        });
}

}  // namespace tvo

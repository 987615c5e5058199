// Statistics of the pivots of one dual simplex run, per row and in total, split by the side on
// which the leaving variable leaves: toward its lower bound (AddLower) or from above its upper
// bound (AddUpper). The arrays come from the memory manager's pools between Init and Free: the
// per-row sums from its all-zero pools, so that a run pays only for the rows it pivots on, which
// Free sets back to zero.
#ifndef TVO_SIMPLEX_PIVOTLOG_H
#define TVO_SIMPLEX_PIVOTLOG_H

namespace tvo {

class Tools;

class PivotLog {
public:
    // Allocates nothing; kind is the pool kind of the arrays, dim the entries Init zeroes.
    PivotLog(Tools* tools, int kind, int dim);
    PivotLog(const PivotLog&) = delete;
    PivotLog& operator=(const PivotLog&) = delete;

    // Takes the eight arrays, whose first dim entries are zero, and zeroes the totals.
    void Init();
    // Gives back every array held; safe on a partly initialised log and when called twice.
    void Free();

    // One pivot of the row: objective gain, drop in primal infeasibilities, non-zeros touched.
    // No checks: the caller keeps row within 0 .. dim - 1.
    void AddLower(int row, double objgain, double infdrop, double nnz) {
        NoteRow(row);
        ++locount_[row];
        loobjgain_[row] += objgain;
        loinfdrop_[row] += infdrop;
        lonnz_[row] += nnz;
        ++lototcount_;
        lototobjgain_ += objgain;
        lototinfdrop_ += infdrop;
        lototnnz_ += nnz;
    }
    void AddUpper(int row, double objgain, double infdrop, double nnz) {
        NoteRow(row);
        ++upcount_[row];
        upobjgain_[row] += objgain;
        upinfdrop_[row] += infdrop;
        upnnz_[row] += nnz;
        ++uptotcount_;
        uptotobjgain_ += objgain;
        uptotinfdrop_ += infdrop;
        uptotnnz_ += nnz;
    }

    // Asks for the row's sums ahead of its AddLower or AddUpper (a hint only; nothing when the
    // arrays are not held): they lie in eight arrays, and the rows of a large LP are far apart.
    // Inlined early: g++ drops the call of a function whose only effect is a prefetch.
    [[gnu::always_inline]] void PrefetchRow(int row) const {
        if (locount_ == nullptr) return;
        __builtin_prefetch(locount_ + row, 1);
        __builtin_prefetch(upcount_ + row, 1);
        __builtin_prefetch(loobjgain_ + row, 1);
        __builtin_prefetch(loinfdrop_ + row, 1);
        __builtin_prefetch(lonnz_ + row, 1);
        __builtin_prefetch(upobjgain_ + row, 1);
        __builtin_prefetch(upinfdrop_ + row, 1);
        __builtin_prefetch(upnnz_ + row, 1);
    }

private:
    friend struct PivotLogTestPeer;

    // Lists a row at its first pivot of the run.
    void NoteRow(int row) {
        if (locount_[row] == 0 && upcount_[row] == 0) touched_[numtouched_++] = row;
    }

    Tools* tools_;
    int kind_;
    int dim_;
    int* locount_;
    double* loobjgain_;
    double* loinfdrop_;
    double* lonnz_;
    int* upcount_;
    double* upobjgain_;
    double* upinfdrop_;
    double* upnnz_;
    int* touched_;
    int numtouched_;
    long long lototcount_;
    double lototobjgain_;
    double lototinfdrop_;
    double lototnnz_;
    long long uptotcount_;
    double uptotobjgain_;
    double uptotinfdrop_;
    double uptotnnz_;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_PIVOTLOG_H

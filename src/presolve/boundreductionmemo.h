// What a bound reduction over all rows found at the start of its call, kept between the calls of
// a sequence of related problems whose inputs differ in few items (the node LPs and strong
// branching trials of a search, each entering the dual simplex's bound-tightened mode): per row
// its activity sums and that its visit in the propagation changes nothing, per column that its
// dual pass changes nothing. Each answer is a function of a few inputs of the call (bounds, keys,
// costs and types of items, matrix vectors, settings); the memo keeps a bitwise copy of all of
// them and, at the start of the next call, forgets every answer an input of which differs.
// During a call, a column whose bounds the call changes taints its rows: their kept answers,
// which hold for the call's start values, are neither used nor renewed until the call ends.
#ifndef TVO_PRESOLVE_BOUNDREDUCTIONMEMO_H
#define TVO_PRESOLVE_BOUNDREDUCTIONMEMO_H

#include <cstddef>
#include <vector>

#include "presolve/activitysums.h"

namespace tvo {

class Matrix;
class RowColData;

class BoundReductionMemo {
public:
    // The settings of a call that its answers depend on.
    struct Settings {
        double tol;
        double coefThreshold;
        bool roundIntegers;
    };

    // Starts a call over all m rows and n columns: compares the call's inputs (the row table, the
    // working column arrays at the start, both matrices and the settings) with the kept ones,
    // forgets what changed inputs invalidate, keeps the new inputs and clears the taints.
    void Begin(int m, int n, const RowColData& rows, const char* keys, const double* los, const double* ups,
               const double* obj, const char* types, const Matrix& colMatrix, const Matrix& rowMatrix,
               const Settings& settings);
    // Forgets everything (the next Begin starts afresh).
    void Clear() { valid_ = false; }

    // Row r's activity sums for the start values, when known and r is not tainted.
    bool KnownActivity(int r, ActivitySums& act) const {
        if (!actKnown_[r] || Tainted(r)) return false;
        act = act_[r];
        return true;
    }
    // Keeps row r's activity sums, computed from the start values (r not tainted).
    void KeepActivity(int r, const ActivitySums& act) {
        if (Tainted(r)) return;
        act_[r] = act;
        actKnown_[r] = 1;
    }
    // Whether row r's visit in the propagation is known to change nothing (r not tainted).
    bool KnownQuietRow(int r) const { return quietRow_[r] != 0 && !Tainted(r); }
    void KeepQuietRow(int r) {
        if (!Tainted(r)) quietRow_[r] = 1;
    }
    // Whether column j's dual pass is known to change nothing; the dual pass reads start values
    // only, so its answers are kept whatever the taints.
    bool KnownQuietColumn(int j) const { return quietCol_[j] != 0; }
    void KeepQuietColumn(int j, bool quiet) { quietCol_[j] = quiet ? 1 : 0; }
    // Column j's bounds changed in the call: its rows no longer have the start values.
    void Taint(int j);
    bool Tainted(int r) const { return taint_[r] == stamp_; }

private:
    // Forgets what depends on row r's activity: the row's answers and those of its columns.
    void ForgetRow(int r);
    void Reset(int m, int n);

    bool valid_ = false;
    int m_ = 0;
    int n_ = 0;
    Settings settings_ = {0, 0, false};
    // Kept inputs.
    std::vector<char> rowKeys_;
    std::vector<double> rowLos_;
    std::vector<double> rowUps_;
    std::vector<char> colKeys_;
    std::vector<double> colLos_;
    std::vector<double> colUps_;
    std::vector<double> colObj_;
    std::vector<char> colTypes_;
    // The matrices' vectors: lengths, and entries packed in vector order.
    std::vector<int> rowLens_;
    std::vector<int> rowIdx_;
    std::vector<double> rowVal_;
    std::vector<int> colLens_;
    std::vector<int> colIdx_;
    std::vector<double> colVal_;
    std::vector<std::size_t> rowStart_;
    std::vector<std::size_t> colStart_;
    // Kept answers.
    std::vector<ActivitySums> act_;
    std::vector<char> actKnown_;
    std::vector<char> quietRow_;
    std::vector<char> quietCol_;
    // Rows to forget after the column comparison of Begin, each listed once (marked).
    std::vector<int> forgetRows_;
    std::vector<char> forgetMark_;
    // Rows tainted in the current call carry its stamp.
    std::vector<unsigned> taint_;
    unsigned stamp_ = 1;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_BOUNDREDUCTIONMEMO_H

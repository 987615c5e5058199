// The guards of a solve frame: the closing of the frame and the maximization flip, both undone on
// every way out of the frame, exceptions included.
#ifndef TVO_OPTIMIZE_FRAMEGUARDS_H
#define TVO_OPTIMIZE_FRAMEGUARDS_H

#include "optimize/optimize.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

// Closes the frame on every way out: on the normal path the caller runs the epilogue itself; an
// exception leaving the frame still gets the end event, the time line and the log level back,
// written best-effort so that the exception passing through is not replaced.
class Optimizer::FrameClose {
public:
    explicit FrameClose(Optimizer& optimizer) : optimizer_(optimizer), closed_(false) {}
    ~FrameClose() {
        if (closed_) return;
        try {
            optimizer_.FrameEpilogue();
        } catch (...) {
            optimizer_.tools_.SetLogLevel(optimizer_.IntParam(TvoPrmIntLogLevel));
        }
    }
    FrameClose(const FrameClose&) = delete;
    FrameClose& operator=(const FrameClose&) = delete;

    void Close() {
        closed_ = true;
        optimizer_.FrameEpilogue();
    }

private:
    Optimizer& optimizer_;
    bool closed_;
};

// Solves a maximization as the minimization of the negated objective: objective of rows and
// columns, pool when given, solution and objective constant change sign on entry and change back on every way
// out.
class Optimizer::MaximizationFlip {
public:
    // pool: also the pooled solutions (the MIP frame), flipped between columns and solution.
    MaximizationFlip(Optimizer& optimizer, bool maximize, SolutionPool* pool = nullptr)
        : optimizer_(optimizer), pool_(pool), flipped_(false) {
        if (maximize) {
            Flip();
            flipped_ = true;
        }
    }
    ~MaximizationFlip() {
        try {
            Undo();
        } catch (...) {
            // Negating arrays in place allocates nothing; nothing to report here.
        }
    }
    MaximizationFlip(const MaximizationFlip&) = delete;
    MaximizationFlip& operator=(const MaximizationFlip&) = delete;

    void Undo() {
        if (!flipped_) return;
        flipped_ = false;
        Flip();
    }

private:
    void Flip() {
        optimizer_.consData_.NegateObj();
        optimizer_.varsData_.NegateObj();
        if (pool_ != nullptr) pool_->Maximization();
        optimizer_.sol_.Maximization();
        optimizer_.objConst_ = -optimizer_.objConst_;
    }

    Optimizer& optimizer_;
    SolutionPool* pool_;
    bool flipped_;
};

}  // namespace tvo

#endif  // TVO_OPTIMIZE_FRAMEGUARDS_H

// The pool of integer solutions of a model.
//
// Stand-in until the solution pool is built: the model owns one, sizes its limit and clears it,
// and nothing can put a solution into it yet, so it is always empty. The full class (solutions
// kept under a reader-writer lock) replaces this header.
#ifndef TVO_SOLUTION_SOLUTIONPOOL_H
#define TVO_SOLUTION_SOLUTIONPOOL_H

namespace tvo {

class Tools;

class SolutionPool {
public:
    explicit SolutionPool(Tools* tools) : tools_(tools), maxSol_(1) {}
    SolutionPool(const SolutionPool&) = delete;
    SolutionPool& operator=(const SolutionPool&) = delete;

    // The number of solutions kept, at least 1.
    void SetMaxSol(int n) { maxSol_ = n < 1 ? 1 : n; }
    int GetMaxSol() const { return maxSol_; }
    int GetSize() const { return 0; }
    void Clear() {}

private:
    Tools* tools_;
    int maxSol_;
};

}  // namespace tvo

#endif  // TVO_SOLUTION_SOLUTIONPOOL_H

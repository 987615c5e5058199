// What the dual simplex's cost perturbation derives from the costs and the column scales alone,
// kept between the runs of a sequence of related LPs (the node LPs and trials of a search): the
// mean cost magnitude and whether the magnitudes are varied enough to leave the costs as they
// are. The answers are kept with a bitwise copy of the inputs they came from and are only used
// for inputs equal to those bit for bit.
#ifndef TVO_SIMPLEX_PERTURBMEMO_H
#define TVO_SIMPLEX_PERTURBMEMO_H

#include <vector>

namespace tvo {

class PerturbMemo {
public:
    // Whether the kept answers came from exactly these n costs and column scales (null: none).
    bool Matches(int n, const double* cost, const double* scale) const;
    // Keeps the answers for these inputs; manyDistinct < 0 when it was not asked.
    void Store(int n, const double* cost, const double* scale, double avg, int manyDistinct);
    // Forgets the answers (the next Matches fails).
    void Clear();

    double Avg() const { return avg_; }
    // 1 or 0 when it was answered for the kept inputs, -1 when not.
    int ManyDistinct() const { return manyDistinct_; }
    void SetManyDistinct(bool many) { manyDistinct_ = many ? 1 : 0; }

private:
    bool valid_ = false;
    bool scaled_ = false;
    std::vector<double> cost_;
    std::vector<double> scale_;
    double avg_ = 0;
    int manyDistinct_ = -1;
};

}  // namespace tvo

#endif  // TVO_SIMPLEX_PERTURBMEMO_H

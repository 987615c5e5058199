// An independent reference for small network problems with integer data: a circulation over the
// constraint nodes and a root, made feasible by augmenting paths and optimal by cancelling
// negative cycles (Bellman-Ford). Slow and simple on purpose.
#ifndef TVO_TESTS_NETWORK_REFMINCOSTFLOW_H
#define TVO_TESTS_NETWORK_REFMINCOSTFLOW_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tvo {

struct RefArc {
    int from;
    int to;
    double lo;  // -inf allowed
    double up;  // +inf allowed
    double cost;
};

enum RefOutcome { RefOptimal, RefInfeasible, RefUnbounded };

struct RefResult {
    RefOutcome outcome;
    double objective;
};

class RefMinCostFlow {
public:
    RefResult Solve(int numNodes, const std::vector<RefArc>& arcs) {
        nodes_ = numNodes;
        edges_.clear();
        for (const RefArc& a : arcs) AddModelArc(a);
        if (!MakeFeasible()) return {RefInfeasible, 0};
        // Unbounded exactly when the arcs without upper bound hold a negative cycle.
        std::vector<int> cycle;
        if (FindNegativeCycle(cycle, true)) return {RefUnbounded, 0};
        while (FindNegativeCycle(cycle, false)) {
            double delta = std::numeric_limits<double>::infinity();
            for (int r : cycle) delta = std::min(delta, Residual(r));
            for (int r : cycle) Push(r, delta);
        }
        double obj = 0;
        for (const Edge& e : edges_) obj += e.cost * e.flow;
        return {RefOptimal, obj};
    }

private:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    // Lower bounds are finite; an infinite upper bound gives an infinite forward residual.
    struct Edge {
        int from, to;
        double lo, up, cost, flow;
    };

    static bool Finite(double v) { return std::isfinite(v); }

    void AddModelArc(const RefArc& a) {
        if (Finite(a.lo)) {
            edges_.push_back({a.from, a.to, a.lo, a.up, a.cost, 0});
        } else if (Finite(a.up)) {
            // x <= up as a reversed arc carrying -x >= -up.
            edges_.push_back({a.to, a.from, -a.up, kInfinity, -a.cost, 0});
        } else {
            edges_.push_back({a.from, a.to, 0, kInfinity, a.cost, 0});
            edges_.push_back({a.to, a.from, 0, kInfinity, -a.cost, 0});
        }
    }

    // Residual r: edge r / 2, forward when even.
    double Residual(int r) const {
        const Edge& e = edges_[r / 2];
        return r % 2 == 0 ? e.up - e.flow : e.flow - e.lo;
    }
    int Tail(int r) const { return r % 2 == 0 ? edges_[r / 2].from : edges_[r / 2].to; }
    int Head(int r) const { return r % 2 == 0 ? edges_[r / 2].to : edges_[r / 2].from; }
    double Cost(int r) const { return r % 2 == 0 ? edges_[r / 2].cost : -edges_[r / 2].cost; }
    void Push(int r, double d) { edges_[r / 2].flow += r % 2 == 0 ? d : -d; }

    // Lower bounds as node excesses, then augmenting paths from the surplus to the deficit nodes.
    bool MakeFeasible() {
        std::vector<double> excess(nodes_, 0);
        for (Edge& e : edges_) {
            if (e.lo > e.up) return false;
            e.flow = e.lo;
            excess[e.to] += e.lo;
            excess[e.from] -= e.lo;
        }
        for (;;) {
            int source = -1;
            for (int v = 0; v < nodes_ && source < 0; ++v)
                if (excess[v] > 1e-9) source = v;
            if (source < 0) return true;
            // Breadth-first search for a node with a deficit.
            std::vector<int> via(nodes_, -1);
            std::vector<int> queue{source};
            std::vector<char> seen(nodes_, 0);
            seen[source] = 1;
            int sink = -1;
            for (std::size_t q = 0; q < queue.size() && sink < 0; ++q) {
                const int v = queue[q];
                for (int r = 0; r < 2 * static_cast<int>(edges_.size()); ++r) {
                    if (Tail(r) != v || Residual(r) <= 1e-9 || seen[Head(r)]) continue;
                    seen[Head(r)] = 1;
                    via[Head(r)] = r;
                    if (excess[Head(r)] < -1e-9) {
                        sink = Head(r);
                        break;
                    }
                    queue.push_back(Head(r));
                }
            }
            if (sink < 0) return false;
            double d = std::min(excess[source], -excess[sink]);
            for (int v = sink; v != source; v = Tail(via[v])) d = std::min(d, Residual(via[v]));
            for (int v = sink; v != source; v = Tail(via[v])) Push(via[v], d);
            excess[source] -= d;
            excess[sink] += d;
        }
    }

    // A negative cycle of residual arcs, or with `uncapacitated` of forward arcs without upper bound.
    bool FindNegativeCycle(std::vector<int>& cycle, bool uncapacitated) {
        const int numResidual = 2 * static_cast<int>(edges_.size());
        std::vector<double> dist(nodes_, 0);
        std::vector<int> via(nodes_, -1);
        int changed = -1;
        for (int round = 0; round < nodes_; ++round) {
            changed = -1;
            for (int r = 0; r < numResidual; ++r) {
                if (uncapacitated ? !(r % 2 == 0 && std::isinf(edges_[r / 2].up)) : Residual(r) <= 1e-9)
                    continue;
                if (dist[Tail(r)] + Cost(r) < dist[Head(r)] - 1e-9) {
                    dist[Head(r)] = dist[Tail(r)] + Cost(r);
                    via[Head(r)] = r;
                    changed = Head(r);
                }
            }
            if (changed < 0) return false;
        }
        int v = changed;
        for (int k = 0; k < nodes_; ++k) v = Tail(via[v]);
        cycle.clear();
        int w = v;
        do {
            cycle.push_back(via[w]);
            w = Tail(via[w]);
        } while (w != v);
        return true;
    }

    int nodes_ = 0;
    std::vector<Edge> edges_;
};

}  // namespace tvo

#endif  // TVO_TESTS_NETWORK_REFMINCOSTFLOW_H

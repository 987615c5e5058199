/*
 * Turns a list of basic arcs into a rooted spanning tree and finds the flows on its arcs by
 * passing node imbalances from the leaves up to the root. SetDim has to run before Factor, and
 * Factor before SparseFtran, because the solve reads the parent, orientation, size and arc links
 * that Factor fills in. The smart pointers own the arrays and the raw members mirror their
 * addresses, so an allocation or release is followed by a refresh. Where the arcs form no tree,
 * Factor also changes the caller's basis and arc statuses.
 */
#include "network/netlu.h"

#include "memmanager/memman.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// The holders start without memory and the raw addresses null, so the tree arrays can be used only
// after SetDim.
template <class NetDataType>
NetLu<NetDataType>::NetLu(Tools& tools, Log& log)
    : pred_(nullptr),
      firstChild_(nullptr),
      nextSibling_(nullptr),
      prevSibling_(nullptr),
      subtreeSize_(nullptr),
      orient_(nullptr),
      nodeEdge_(nullptr),
      edges_(nullptr),
      tools_(tools),
      log_(log),
      dim_(0),
      predPtr_(&tools, MemStatLuFactor),
      firstChildPtr_(&tools, MemStatLuFactor),
      nextSiblingPtr_(&tools, MemStatLuFactor),
      prevSiblingPtr_(&tools, MemStatLuFactor),
      subtreeSizePtr_(&tools, MemStatLuFactor),
      orientPtr_(&tools, MemStatLuFactor),
      nodeEdgePtr_(&tools, MemStatLuFactor),
      edgesPtr_(&tools, MemStatLuFactor) {}

// Has to follow a change of the holders; an address kept from before would point into freed
// memory.
template <class NetDataType>
void NetLu<NetDataType>::RefreshAddresses() {
    pred_ = predPtr_.GetPtr();
    firstChild_ = firstChildPtr_.GetPtr();
    nextSibling_ = nextSiblingPtr_.GetPtr();
    prevSibling_ = prevSiblingPtr_.GetPtr();
    subtreeSize_ = subtreeSizePtr_.GetPtr();
    orient_ = orientPtr_.GetPtr();
    nodeEdge_ = nodeEdgePtr_.GetPtr();
    edges_ = edgesPtr_.GetPtr();
}

template <class NetDataType>
void NetLu<NetDataType>::Clear() {
    TVO_TRY {
        predPtr_.FreePtr();
        firstChildPtr_.FreePtr();
        nextSiblingPtr_.FreePtr();
        prevSiblingPtr_.FreePtr();
        subtreeSizePtr_.FreePtr();
        orientPtr_.FreePtr();
        nodeEdgePtr_.FreePtr();
        edgesPtr_.FreePtr();
        RefreshAddresses();
    }
    TVO_CATCH
}

template <class NetDataType>
void NetLu<NetDataType>::SetDim(int n) {
    TVO_TRY {
        if (n >= dim_ || dim_ > 2 * n + 2) {
            // An equal n reallocates too. With dim_ = 100, n = 49 keeps the arrays (100 > 100
            // fails) and n = 48 replaces them (100 > 98). Kept arrays still hold the old tree,
            // whose links Factor overwrites. Freeing first avoids holding old and new arrays
            // together.
            Clear();
            // The extra entry belongs to the root, node n.
            const unsigned long len = static_cast<unsigned long>(n) + 1;
            predPtr_.AllocPtr(len, __FILE__, __LINE__);
            firstChildPtr_.AllocPtr(len, __FILE__, __LINE__);
            nextSiblingPtr_.AllocPtr(len, __FILE__, __LINE__);
            prevSiblingPtr_.AllocPtr(len, __FILE__, __LINE__);
            subtreeSizePtr_.AllocPtr(len, __FILE__, __LINE__);
            orientPtr_.AllocPtr(len, __FILE__, __LINE__);
            nodeEdgePtr_.AllocPtr(len, __FILE__, __LINE__);
            edgesPtr_.AllocPtr(len, __FILE__, __LINE__);
            RefreshAddresses();
        }
        dim_ = n;
    }
    TVO_CATCH
}

// Builds adjacency lists from the arc ends, attaches nodes outward from the root, swaps slacks in
// for arcs that found no place, then sums subtree sizes. Flows are not touched, so after a repair
// the caller's values by basis position no longer match basisHead.
template <class NetDataType>
void NetLu<NetDataType>::Factor(int* basisHead, const int*, const int* slackArcOf,
                                NetEdge<NetDataType>* arcs) {
    TVO_TRY {
        const int m = dim_;
        const unsigned long len = static_cast<unsigned long>(m) + 1;
        SmartPtr<int> adjacencyPtr(&tools_, MemStatLuFactor, 2 * len, __FILE__, __LINE__);
        SmartPtr<int> degreePtr(&tools_, MemStatLuFactor, len, __FILE__, __LINE__);
        SmartPtr<int> startPtr(&tools_, MemStatLuFactor, len, __FILE__, __LINE__);
        SmartPtr<int> fillPtr(&tools_, MemStatLuFactor, len, __FILE__, __LINE__);
        SmartPtr<int> stackPtr(&tools_, MemStatLuFactor, len, __FILE__, __LINE__);
        SmartPtr<int> artificialPtr(&tools_, MemStatLuFactor, len, __FILE__, __LINE__);
        SmartPtr<int> usedPtr(&tools_, MemStatLuFactor, len, __FILE__, __LINE__);
        int* adjacency = adjacencyPtr.GetPtr();
        int* degree = degreePtr.GetPtr();
        int* start = startPtr.GetPtr();
        int* fill = fillPtr.GetPtr();
        int* stack = stackPtr.GetPtr();
        int* artificial = artificialPtr.GetPtr();
        int* used = usedPtr.GetPtr();

        for (int k = 0; k < m; ++k) {
            const NetEdge<NetDataType>& a = arcs[basisHead[k]];
            BasEdge<NetDataType>& e = edges_[k];
            e.up = a.up;
            e.lo = a.lo;
            e.cost = a.cost;
            e.from = a.from;
            e.to = a.to;
            e.boundKey = a.boundKey;
            e.pos = k;
            // The counters degree, fill and used are raised without being set first, which relies
            // on zeroed memory from SmartPtr. An arc counts at both ends, so adjacency takes 2m
            // entries.
            ++degree[a.from];
            ++degree[a.to];
        }
        start[0] = 0;
        for (int i = 1; i <= m; ++i) start[i] = start[i - 1] + degree[i - 1];
        for (int i = 0; i <= m; ++i) {
            // The root is nobody's child or sibling, so its number m can close these lists. The
            // root's own pred_ entry stays 0 and must not be followed.
            pred_[i] = 0;
            prevSibling_[i] = m;
            nextSibling_[i] = m;
            firstChild_[i] = m;
            subtreeSize_[i] = 0;
            orient_[i] = 0;
        }
        for (int k = 0; k < m; ++k) {
            // Node v's arcs begin at start[v] and fill[v] of them are placed so far; degrees 1, 2,
            // 3 give starts 0, 1, 3.
            const int ends[2] = {edges_[k].from, edges_[k].to};
            for (int end : ends) adjacency[start[end] + fill[end]++] = k;
        }

        // Traversal from the root; `fill` now marks visited nodes, subtreeSize holds depths.
        int* visited = fill;
        for (int i = 0; i <= m; ++i) visited[i] = 0;
        int stackSize = 1;
        stack[0] = m;
        int numArtificial = 0;
        int attached = 0;
        while (attached < m) {
            // The last entry fills the gap left by the first. The visiting order does not matter,
            // since depth is recorded when a node is attached.
            const int v = stack[0];
            stack[0] = stack[--stackSize];
            visited[v] = 1;
            int prevChild = -1;
            for (int t = start[v]; t < start[v] + degree[v]; ++t) {
                const int k = adjacency[t];
                BasEdge<NetDataType>& e = edges_[k];
                const int u = (e.from == v) ? e.to : e.from;
                if (visited[u]) continue;  // closes a cycle (or is a loop)
                // The first child keeps m as its previous sibling and the last keeps m as its
                // next, both from the reset above.
                if (prevChild < 0) {
                    firstChild_[v] = u;
                } else {
                    prevSibling_[u] = prevChild;
                    nextSibling_[prevChild] = u;
                }
                pred_[u] = v;
                orient_[u] = (u == e.from) ? 1 : 0;
                subtreeSize_[u] = subtreeSize_[v] + 1;
                // Marking at attachment stops a parallel arc from attaching u again and lets a
                // node enter the stack just once, so m + 1 entries suffice.
                visited[u] = 1;
                nodeEdge_[u] = &e;
                ++used[k];
                prevChild = u;
                stack[stackSize++] = u;
                ++attached;
            }
            if (stackSize == 0 && attached < m) {
                // The part reachable so far is used up, so the lowest unreached node is hung under
                // the root and the traversal goes on from there.
                int u = 0;
                while (u < m && visited[u]) ++u;
                if (u >= m) TVO_THROW(TvoRetPosBug);
                const int oldFirst = firstChild_[m];
                nextSibling_[u] = oldFirst;
                // With no earlier child oldFirst is m, the end mark, and the root's own entry must
                // stay as it is.
                if (oldFirst != m) prevSibling_[oldFirst] = u;
                firstChild_[m] = u;
                pred_[u] = m;
                // A slack arc runs from its node to the root, hence 1. The arc record follows in
                // the repair, once a basis position is free.
                orient_[u] = 1;
                subtreeSize_[u] = 1;
                visited[u] = 1;
                stack[stackSize++] = u;
                artificial[numArtificial++] = u;
                ++attached;
            }
        }

        // Repair: each arc left out of the tree makes room for the slack of an unreached node.
        if (numArtificial > 0) {
            // The m nodes are attached by basic arcs or artificially, so unused arcs and
            // artificial nodes are equal in number. With m = 3 and arcs 0-1, 0-1 and the slack of
            // 2, node 0 is artificial and the second 0-1 arc is unused. Both checks below guard
            // this balance.
            for (int k = 0; k < m; ++k) {
                if (used[k] != 0) continue;
                NetEdge<NetDataType>& a = arcs[basisHead[k]];
                switch (a.boundKey) {
                    case TvoBndFx:
                        a.status = TvoStaFx;
                        break;
                    case TvoBndUp:
                        a.status = TvoStaUp;
                        break;
                    case TvoBndFr:
                        a.status = TvoStaSb;  // rests at its current value
                        break;
                    default:
                        a.status = TvoStaLo;
                        break;
                }
                if (numArtificial == 0) TVO_THROW(TvoRetPosBug);
                const int u = artificial[--numArtificial];
                // This slack cannot be basic already: it would have linked u to the root in the
                // traversal.
                const int s = slackArcOf[u];
                NetEdge<NetDataType>& slack = arcs[s];
                slack.status = TvoStaBa;
                BasEdge<NetDataType>& e = edges_[k];
                e.up = slack.up;
                e.lo = slack.lo;
                e.cost = slack.cost;
                e.from = slack.from;
                e.to = slack.to;
                e.boundKey = slack.boundKey;
                e.pos = k;
                basisHead[k] = s;
                nodeEdge_[u] = &e;
            }
            if (numArtificial > 0) TVO_THROW(TvoRetPosBug);
        }

        // Subtree sizes: nodes deepest first, each adding itself and its descendants to its parent.
        {
            BinaryHeap<int, int, BinCmpMin<int>> heap(&tools_, false, 0);
            heap.Init();
            for (int i = 0; i < m; ++i) heap.Update(i, subtreeSize_[i]);
            int* order = stack;
            for (int t = m - 1; t >= 0; --t) {
                int node;
                int depth;
                heap.Pop(node, depth);
                // The smallest depth pops first, so filling from the back puts the deepest node at
                // order[0].
                order[t] = node;
            }
            for (int i = 0; i <= m; ++i) subtreeSize_[i] = 0;
            for (int t = 0; t < m; ++t) {
                const int u = order[t];
                // In a chain root-a-b, b has 0, a gets 1 and the root gets 2.
                subtreeSize_[pred_[u]] += subtreeSize_[u] + 1;
            }
        }
    }
    TVO_CATCH
}

// An entry of outValues first gathers the imbalance of a node's subtree and becomes the flow of
// its tree arc when the node is popped.
template <class NetDataType>
void NetLu<NetDataType>::SparseFtran(int& inCount, int* inNodes, NetDataType* inValues, int& outCount,
                                     int* outPos, int* outMark, NetDataType* outValues) {
    TVO_TRY {
        const int m = dim_;
        for (int l = 0; l < inCount; ++l) {
            // Nodes must be listed once and exclude the root: a repeat would read the zero written
            // below and wipe out the first value.
            const int v = inNodes[l];
            const int p = nodeEdge_[v]->pos;
            outPos[l] = p;
            outMark[p] = 1;
            outValues[p] = inValues[v];
            inValues[v] = 0;
        }
        outCount = inCount;
        if (inCount == 0) return;

        // Children have smaller subtrees than their parents, so they come out first.
        BinaryHeap<int, int, BinCmpMin<int>> heap(&tools_, false, 0);
        heap.Init();
        for (int l = 0; l < inCount; ++l) heap.Update(inNodes[l], subtreeSize_[inNodes[l]]);
        while (heap.Size() > 0) {
            int o;
            int size;
            heap.Pop(o, size);
            const int p = nodeEdge_[o]->pos;
            const NetDataType s = outValues[p];
            if (s == 0) continue;
            // Flow counts along the arc, so it is negated when the node is the arc's `to`. The
            // parent still receives s unchanged: 3 at a `to` node gives flow -3 and passes on 3.
            if (orient_[o] == 0) outValues[p] = -s;
            const int w = pred_[o];
            if (w == m) {
                // Entry m is never put in outPos, so a caller that clears by that list must reset
                // it separately.
                outValues[m] += s;
                continue;
            }
            const int q = nodeEdge_[w]->pos;
            const NetDataType before = outValues[q];
            outValues[q] = before + s;
            // A marked parent is already in the heap and must not be listed twice. If its sum
            // cancels to zero it stays listed, and its pop passes nothing on.
            if (outValues[q] != 0 && outMark[q] == 0 && before == 0) {
                outMark[q] = 1;
                outPos[outCount++] = q;
                heap.Update(w, subtreeSize_[w]);
            }
        }
    }
    TVO_CATCH
}

template class NetLu<double>;

}  // namespace tvo

// Covers and the cover graph of the MIP logic store.
//
// A cover is a list of binary literals with a right-hand side: at most `rhs` of its literals take
// the value 0. A literal is an index of the store's index space (constraint i is index i, variable
// j is index nCons + j) with a direction bit: 0 for the literal x, 1 for 1 - x. A clique is a
// cover of right-hand side 1 (clique.h).
//
// The graph owns copies of the covers added to it, keeps for every index the covers holding it
// plainly and complemented (occurrence lists), finds a cover by the 64-bit hash of its literal
// list, refuses duplicates and dominated covers, and keeps the sets of tight and violated covers
// that cover propagation drains. Occurrence lists are ordered by cover id (the serial number a
// cover gets when stored), never by address, so every result that follows their order is the
// same from run to run.
//
// A graph belongs to one thread: even its queries sort occurrence lists lazily.
//
// The graph is split across files by concern:
//   cover.cpp            a single cover: hash, filling, tests, permanent removal of a member
//   covergraph.cpp       the store: adding, dominance, deleting, appending, clearing
//   covergraph_fix.cpp   local and permanent fixings, the fixing test and the debug check
//   covers_extract.cpp   covers from constraint rows and the row covering search
#ifndef TVO_MIP_COVERS_H
#define TVO_MIP_COVERS_H

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "memmanager/memstl.h"
#include "mip/filleditems.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
template <class SolReal>
class Sol;

// Every list of the logic store is counted under this class.
constexpr MemStatTypes kLogicStat = MemStatMipTreeWorkers;

// One step of the literal-list hash: index m (sign-extended) then direction d folded into seed.
inline std::uint64_t CoverHashStep(std::uint64_t seed, int m, int d) {
    const std::uint64_t golden = 0x9E3779B9ULL;
    seed ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(m)) + golden + (seed << 6) + (seed >> 2);
    seed ^= static_cast<std::uint64_t>(d) + golden + (seed << 6) + (seed >> 2);
    return seed;
}

class Cover {
public:
    typedef TvoVector<int> MemberVec;
    typedef std::vector<bool, MemStl<bool>> DirectionVec;
    typedef TvoVector<std::pair<int, int>> PairVec;

    static constexpr std::int64_t kNoId = INT64_MAX;

    Cover(Tools* tools, int dimension);
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;
    virtual ~Cover();

    // Keeps the class polymorphic; Clique overrides it. Does nothing.
    virtual void Anchor() {}

    // Fills an empty cover from n members (code 33 when it has members, or for an index outside
    // [0, dimension) or listed twice). dirs null: every member complemented, members sorted in
    // place; otherwise (members, dirs) are sorted together in place by (index, direction) through
    // work, and a direction counts as complemented exactly when it is 1.
    void Init(PairVec work, int n, int* members, int* dirs, int rhs, int row) {
        InitWith(work, n, members, dirs, rhs, row);
    }
    // As Init, sorting through the caller's list, which keeps its storage for the next cover.
    void InitWith(PairVec& work, int n, int* members, int* dirs, int rhs, int row);
    // Empties the literal list; rhs, row, the fixing counts and id stay.
    void Reset();

    int GetLength() const { return length_; }
    int GetRhs() const { return rhs_; }
    int GetRow() const { return row_; }
    int GetNumAtOne() const { return numAtOne_; }
    int GetNumAtZero() const { return numAtZero_; }
    int GetNumPositive() const { return numPositive_; }
    int GetDimension() const { return dimension_; }
    std::int64_t GetId() const { return id_; }
    std::uint64_t GetHash() const { return hash_; }
    void SetNumAtOne(int v) { numAtOne_ = v; }
    void SetNumAtZero(int v) { numAtZero_ = v; }
    MemberVec& GetMembers() { return members_; }
    const MemberVec& GetMembers() const { return members_; }
    DirectionVec& GetDirections() { return directions_; }
    const DirectionVec& GetDirections() const { return directions_; }

    int GetNumFree() const { return length_ - numAtOne_ - numAtZero_; }
    // Every free member is forced to literal value 1.
    bool IsTight() const { return length_ > 0 && GetNumFree() > 0 && numAtZero_ == rhs_; }
    bool IsViolated() const { return numAtZero_ > rhs_; }
    // Some members are free, more of them than the zeros the cover still allows.
    bool IsBinding() const {
        return GetNumFree() > 0 && rhs_ > 0 && numAtZero_ < rhs_ && GetNumFree() > rhs_ - numAtZero_;
    }
    // The cover still restricts its free members and is not yet tight.
    bool IsActive() const;
    // Whether the literal lists of the two covers are equal, members and directions.
    bool SameLiterals(const Cover& other) const;
    // The hash of the current literal list.
    std::uint64_t ComputeHash() const;

    // Counts the members whose value (rowValues below nCons, else colValues) is fractional by at
    // least 1e-6, and names the most fractional one other than exclude (-1 when none).
    void GetMostFractional(int nCons, int* count, const double* rowValues, const double* colValues, int* best,
                           int exclude) const;
    // Whether the cover still holds when index var takes value x, counting the members fixed by
    // their keys (TvoBndFx) at their values. rowOther and colOther are not read.
    bool CheckFix(int var, int nCons, const char* rowKeys, const double* rowValues, const double* rowOther,
                  double x, const char* colKeys, const double* colValues, const double* colOther) const;
    // Removes member idx for good; counted: its local fixing is counted; atZero: its literal is 0,
    // which uses up one unit of rhs. The hash follows the remaining list. True when the cover is
    // now empty. value is not read.
    bool PermanentFix(int idx, double value, bool counted, bool atZero);

    // A member that a batch of permanent fixings removes: its position in the member list and
    // the two flags PermanentFix takes for it.
    struct Drop {
        int pos;
        bool counted;
        bool atZero;
    };
    // The position of member idx, -1 when the cover does not hold it.
    int FindMember(int idx) const;
    // The hash the list would have without the members at the drops' positions (ascending).
    std::uint64_t HashWithout(const Drop* drops, int n) const;
    // Removes the members at the drops' positions (distinct, ascending) with the state
    // PermanentFix leaves after removing them one at a time, in any order: the survivors keep
    // their order and the hash is computed once. True when the cover is now empty.
    bool PermanentFixAll(const Drop* drops, int n);

private:
    friend class CoverGraph;
    friend struct CoverTestPeer;

    Tools* tools_;
    int rhs_;
    int row_;
    int length_;
    int numAtOne_;
    int numAtZero_;
    int dimension_;
    int numPositive_;
    MemberVec members_;
    DirectionVec directions_;
    std::int64_t id_;
    std::uint64_t hash_;
};

class CoverGraph {
public:
    typedef TvoVector<Cover*> CoverList;
    typedef std::set<std::uint64_t, std::less<std::uint64_t>, MemStl<std::uint64_t>> HashSet;
    typedef std::pair<const std::uint64_t, std::int64_t> IndexEntry;
    typedef std::map<std::uint64_t, std::int64_t, std::less<std::uint64_t>, MemStl<IndexEntry>> HashIndex;

    CoverGraph(Tools* tools, int dimension);
    CoverGraph(const CoverGraph&) = delete;
    CoverGraph& operator=(const CoverGraph&) = delete;
    virtual ~CoverGraph();

    // Keeps the class polymorphic; CliqueGraph overrides it. Does nothing.
    virtual void Anchor() {}

    // Takes out every cover and empties every list; covers and lists keep their storage for the
    // next fill. The dimension stays.
    void Clear();

    int GetDimension() const { return dimension_; }
    std::int64_t GetNumCovers() {
        Settle();
        return numCovers_;
    }
    bool IsInfeasible() {
        Settle();
        return infeasible_;
    }
    HashSet& GetTightCovers() {
        Settle();
        return fixList_;
    }
    HashSet& GetViolatedCovers() {
        Settle();
        return infList_;
    }
    // The covers holding idx complemented (code 33 for an index outside the graph).
    CoverList& GetComplementedList(int idx);

    // Stores a copy of c unless it is redundant; true when the graph changed (a new cover, or the
    // stored one of the same literal list given c's smaller rhs and its row).
    bool AddCover(const Cover& c);
    // A stored cover with c's hash and an rhs not above c's.
    bool HasStrongerDuplicate(const Cover& c);
    // A stored cover holding every literal of c with an rhs not above c's. Sorts the lists it reads.
    bool HasStrongerCover(const Cover& c);
    // Deletes the stored cover with c's hash. skipIdx: an index whose lists the caller maintains
    // (-1 for none); slot: the cover's slot when known (-1: look it up by hash); eraseHash: remove
    // the index entry found by that lookup.
    void DelCover(const Cover& c, int skipIdx, bool eraseHash, std::int64_t slot);
    Cover* FindCoverByHashRW(std::uint64_t hash);
    void EraseTight(std::uint64_t hash) {
        Settle();
        fixList_.erase(hash);
    }
    // Erases every occurrence entry of item; nothing for a negative item; the covers stay.
    void DelVarEntries(int item);
    // The graph keeps no index by row: nothing to do.
    void DelRowCovers(int idx) { (void)idx; }

    // Adds the covers of a graph over an index space of the same size; indexMap (whole-item map)
    // and rowMap (origin-row map) may be null. Members mapped outside the space are dropped.
    void Append(CoverGraph& other, const int* indexMap, const int* rowMap);
    // Adds the covers of a graph over nCons + nVars indices when other has otherNCons constraints;
    // otherNVars is not read. Members without a place in this space are dropped.
    void Append(CoverGraph& other, int nCons, int nVars, int otherNCons, int otherNVars, const int* indexMap,
                const int* rowMap);

    // Fixings (covergraph_fix.cpp).
    void LocalFix(int idx, double value);
    void LocalUnFix(int idx, double value);
    bool CanFix(int idx, double value, const Cover** blocking);
    void ResetLocalFix();
    // Records the removal of idx, fixed at value for good, from every cover (code 33 for an
    // index outside the graph). The fixings recorded since the graph was last read are applied
    // together before any other operation reads or changes the graph, with the state that
    // applying each at once in the order of the calls leaves.
    void PermanentFix(int idx, double value, bool counted, bool detachOnly);
    // Checks every cover against the variable values of sol; the first violated one is written
    // to standard output and raises code 33. nVars is not read.
    void Debug(int nCons, int nVars, const Sol<double>& sol);

    // Tentative local fixings (covergraph_tentative.cpp). Between the two calls LocalFix and
    // LocalUnFix are only recorded; any other operation first applies what was recorded, in
    // order, as the calls would have. At the end, fixings that all were undone again leave no
    // trace when every cover's membership in the tight and violated sets agrees with its counts
    // (then the calls one at a time would have left the graph as it is); otherwise the record is
    // applied. Not nested.
    void BeginTentative();
    void EndTentative();

    // Row covering (covers_extract.cpp): the active covers holding more than rhs of the row's
    // literals (literal t: index offset + vars[t], plain when signs[t] != 0); each is appended to
    // found with the positions t it holds. Bounded by maxWork units and maxFound reports.
    void FindCovering(int offset, int n, const int* vars, const int* signs, std::vector<Cover*>& found,
                      std::vector<TvoVector<int>>& positions, bool onlyRowless, bool onlyOtherRows, int row,
                      long long maxWork, long long maxFound);

protected:
    CoverList& List(int idx, bool complemented) { return complemented ? negLists_[idx] : posLists_[idx]; }
    // Applies the recorded tentative local fixings and then the recorded permanent ones; every
    // operation but PermanentFix calls it first (that one applies the local ones itself).
    void Settle() {
        if (!tentative_.empty()) ApplyTentative();
        if (!pending_.empty()) ApplyPending();
    }
    char& SortedFlag(int idx, bool complemented) { return complemented ? negSorted_[idx] : posSorted_[idx]; }
    // Sorts the list by cover id unless it is marked sorted, then marks it.
    void SortList(int idx, bool complemented);
    void CheckIndex(int idx) const;
    MemStl<char> Alloc() const;

    Tools* tools_;
    int dimension_;
    std::int64_t numCovers_;
    std::int64_t nextId_;
    CoverList covers_;
    TvoVector<CoverList> posLists_;
    TvoVector<CoverList> negLists_;
    TvoVector<char> posSorted_;
    TvoVector<char> negSorted_;
    // The indices whose occurrence lists were filled since the last clear: a clear visits only
    // those.
    FilledItems filled_;
    HashIndex hashIndex_;
    HashSet fixList_;
    HashSet infList_;
    bool infeasible_;

private:
    friend struct CoverTestPeer;

    // Covers a clear took out, kept with their storage for the next fill: a search node empties
    // its graph and fills it again at every node.
    CoverList spare_;

    // A permanent fixing recorded and not yet applied: the arguments of PermanentFix.
    struct PendingFix {
        int idx;
        double value;
        bool counted;
        bool detachOnly;
    };
    // A cover the recorded fixings shrink: its slot, its hash before them and after them, its
    // removed members (a range of drops_ once sorted), and whether it may merge on the way.
    struct Shrunk {
        Cover* cover;
        std::int64_t slot;
        std::uint64_t oldHash;
        std::uint64_t newHash;
        std::size_t first;
        std::size_t count;
        bool merges;
    };
    // One removed member of shrunk cover `shrunk` while the fixings are gathered.
    struct ShrunkDrop {
        int shrunk;
        Cover::Drop drop;
    };
    TvoVector<PendingFix> pending_;
    TvoVector<PendingFix> applying_;
    TvoVector<Shrunk> shrunk_;
    TvoVector<ShrunkDrop> shrunkDrops_;
    TvoVector<Cover::Drop> drops_;
    TvoVector<std::pair<std::uint64_t, int>> newHashes_;
    TvoVector<int> seenItems_;
    TvoVector<char> seenTaken_;
    // For each slot, its entry in shrunk_ while fixings are applied; -1 otherwise.
    TvoVector<int> shrunkOf_;
    bool anyMerge_ = false;

    // A local fixing (delta 1) or its undo (delta -1) recorded while deferLocal_ is set. A count
    // tells values apart only as 0, 1 or other, so the record keeps that class, the index and
    // the sign in 32 bits: a batch of thousands of fixings then stays small in the cache.
    struct TentativeFix {
        std::uint32_t bits;
        int Idx() const { return static_cast<int>(bits >> 3); }
        int ValueClass() const { return static_cast<int>((bits >> 1) & 3u); }
        int Delta() const { return (bits & 1u) != 0 ? 1 : -1; }
    };
    static TentativeFix PackFix(int idx, double value, int delta) {
        const std::uint32_t cls = value == 0.0 ? 0u : value == 1.0 ? 1u : 2u;
        return TentativeFix{(static_cast<std::uint32_t>(idx) << 3) | (cls << 1) | (delta > 0 ? 1u : 0u)};
    }
    // The indices a record can name; a larger graph counts its fixings at once.
    static constexpr int kMaxTentativeDimension = 1 << 29;
    bool deferLocal_ = false;
    TvoVector<TentativeFix> tentative_;
    TvoVector<TentativeFix> replay_;
    // Per index and value class the sum of the recorded deltas while they are added up; zero
    // otherwise. Sized on first use.
    TvoVector<int> netFix_;

    // Applies the recorded local fixings in their order, as the calls would have.
    void ApplyTentative();
    // Whether applying the record visits fewer covers than the graph holds.
    bool ReplayIsCheaper() const;
    // Whether the recorded fixings cancel for every index and value class, so that every
    // cover's counts are back where they started.
    bool TentativeCancels();
    // Whether the tight and violated sets hold exactly the covers that are tight and violated.
    bool SetsFollowCounts() const;

    // Applies the fixings of pending_ with the state of applying them one at a time: each
    // cover shrinks once by all its fixed members, but the covers that may merge on the way
    // (come to equal another) go through the fixings one at a time.
    void ApplyPending();
    // Gathers the shrunk covers of applying_ into shrunk_ and drops_ and marks those that may
    // merge; false when a fixing meets an inconsistency, which the fixings one at a time report.
    bool GatherShrunk();
    // Whether idx is met for the first time in applying_ (seenItems_ and seenTaken_).
    bool TakeFirst(int idx);
    // One permanent fixing applied at once.
    void PermanentFixNow(int idx, double value, bool counted, bool detachOnly);
    // Its step for one cover c of idx's list, the member at zero when zero.
    void FixInCover(Cover* c, int idx, double value, bool zero, bool counted, bool detachOnly);

    Cover* NewCover(const Cover& c);
    void FreeCover(Cover* c);
    // The cover of an index entry; code 33 for a missing slot or a cover of another hash.
    Cover* SlotCover(std::int64_t slot, std::uint64_t hash) const;
    // Removes every stored cover whose literal list is a proper prefix of at least three literals
    // of the new cover.
    void PrunePrefixes(const Cover& added);
    // Moves the hash of c into or out of the two sets by its state.
    void EnterSets(const Cover& c);
    void RemoveEntry(int idx, bool complemented, const Cover* c);
    // One local fixing (delta 1) or its undo (delta -1) in the covers of idx, with the set upkeep.
    void CountFix(int idx, double value, int delta);
    // The rebuilt copy of a cover with mapped members in scratch, and its addition.
    void AppendMapped(const Cover& old, Cover& scratch, const int* members, int n, int row);
};

// Covers of right-hand side at least 2 from each valid side of every row; returns the number of
// additions the graph accepted. colMatrix and debugSol are not read.
long long ExtractCoversMatrix(Tools& tools, CoverGraph& graph, int nCons, int nVars, const RowColData& cons,
                              const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                              double tol, Sol<double>* debugSol);
// Knapsack covers are not extracted: returns 0.
long long ExtractCoversKnapSack(Tools& tools, CoverGraph& graph, int nCons, int nVars, const RowColData& cons,
                                const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                double tol, double feasTol, Sol<double>* debugSol);

}  // namespace tvo

#endif  // TVO_MIP_COVERS_H

#include "read/dimacs.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "model/model.h"
#include "tools/exc.h"
#include "tools/storage.h"
#include "tools/tools.h"

namespace tvo {

namespace {

const int kBucketArcs = 10000;
// Most arcs whose room is taken before their lines are read; a larger network grows as they come.
const int kReservedArcs = 1 << 16;
// The shortest arc line of each type ("a1 2 3" and a line end; five fields for minimum-cost flow).
const int kShortestArcLine = 7;
const int kShortestMinCostArcLine = 11;

std::wostream& ErrorLine(Log& log) {
    TVO_TRY {
        return log.Logs(TvoStrError, LogSrcGeneral, false);
    }
    TVO_CATCH
}

std::wostream& InfoLine(Log& log) {
    TVO_TRY {
        return log.Logs(TvoStrInfo, LogSrcGeneral, false);
    }
    TVO_CATCH
}

// Ends the read after the message line has been completed by the caller.
[[noreturn]] void FailLine(std::wostream& line) {
    line << std::endl;
    TVO_THROW(TvoRetReadNetFile);
}

// The next line tag, white space skipped; false at the end of the text. A stream that broke
// (rather than ran out) is a read error, not a silent end.
bool ReadTag(Log& log, std::basic_istream<wchar_t>& in, wchar_t& tag) {
    TVO_TRY {
        if (in >> tag) return true;
        if (in.bad()) FailLine(ErrorLine(log) << L"Could not read the network text");
        return false;
    }
    TVO_CATCH
}

// The rest of the current line, of any length, into a buffer kept from line to line (a fresh
// wide string per line costs an allocation or more).
void RestOfLine(std::basic_istream<wchar_t>& in, std::wstring& rest) {
    TVO_TRY {
        std::getline(in, rest);
    }
    TVO_CATCH
}

// Whether a zero-based node index names a row.
bool InRange(long long idx, int nodes) {
    return idx >= 0 && idx < nodes;
}

struct ArcFields {
    int tail = 0;
    int head = 0;
    double obj = 0.0;
    double lo = 0.0;
    double up = 0.0;
};

// Reads the fields an arc line of this type asks for; false when one is missing or malformed.
bool ParseArc(const std::wstring& rest, DimacsType type, ArcFields& arc) {
    TVO_TRY {
        std::wistringstream fields(rest);
        if (!(fields >> arc.tail >> arc.head)) return false;
        switch (type) {
            case DimacsTypeMinCostFlow:
                return static_cast<bool>(fields >> arc.lo >> arc.up >> arc.obj);
            case DimacsTypeMaxFlow:
                arc.lo = 0.0;
                arc.obj = 0.0;
                return static_cast<bool>(fields >> arc.up);
            default:
                arc.lo = 0.0;
                arc.up = 1.0;
                return static_cast<bool>(fields >> arc.obj);
        }
    }
    TVO_CATCH
}

// Reads a blank-ended field of the plain form: an optional minus and at most maxDigits decimal
// digits, ended by a blank or, for the last field, the end of the text. Such a field reads to the
// same value as through a stream; false for anything else (the stream then decides).
bool PlainField(const wchar_t*& p, int maxDigits, bool last, long long& value) {
    while (*p == L' ' || *p == L'\t') ++p;
    const bool negative = *p == L'-';
    if (negative) ++p;
    long long v = 0;
    int digits = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        if (++digits > maxDigits) return false;
        v = 10 * v + (*p - L'0');
    }
    // A negative zero is a double -0.0: left to the stream.
    if (digits == 0 || (negative && v == 0)) return false;
    if (!(*p == L' ' || *p == L'\t' || (last && *p == 0))) return false;
    value = negative ? -v : v;
    return true;
}

// The fields of an arc line written as blank-separated integers, as network generators write them,
// without a stream; false when the line needs the stream's reading.
bool ParsePlainArc(const std::wstring& rest, DimacsType type, ArcFields& arc) {
    // Integers within an int and within the doubles' exact range, so no value can round.
    const int kIntDigits = 9;
    const int kRealDigits = 15;
    const int fields = type == DimacsTypeMinCostFlow ? 5 : 3;
    long long v[5] = {0, 0, 0, 0, 0};
    const wchar_t* p = rest.c_str();
    for (int f = 0; f < fields; ++f) {
        if (!PlainField(p, f < 2 ? kIntDigits : kRealDigits, f == fields - 1, v[f])) return false;
    }
    arc.tail = static_cast<int>(v[0]);
    arc.head = static_cast<int>(v[1]);
    switch (type) {
        case DimacsTypeMinCostFlow:
            arc.lo = static_cast<double>(v[2]);
            arc.up = static_cast<double>(v[3]);
            arc.obj = static_cast<double>(v[4]);
            return true;
        case DimacsTypeMaxFlow:
            arc.lo = 0.0;
            arc.obj = 0.0;
            arc.up = static_cast<double>(v[2]);
            return true;
        default:
            arc.lo = 0.0;
            arc.up = 1.0;
            arc.obj = static_cast<double>(v[2]);
            return true;
    }
}

void AddArc(Model& model, DiscStorage* store, int k, TvoBoundKey key, const ArcFields& arc, bool setUp) {
    TVO_TRY {
        int ind[2] = {arc.tail, arc.head};
        double val[2] = {-1.0, 1.0};
        // A loop leaves and enters the same node: its -1 and +1 cancel, and the matrix refuses
        // a row given twice, so its column stays empty.
        const int nz = arc.tail == arc.head ? 0 : 2;
        if (store != nullptr) {
            store->FillToBucket(k, static_cast<char>(key), arc.obj, arc.lo, arc.up,
                                static_cast<char>(TvoStaUn), nz, ind, val);
            return;
        }
        model.AddEmptyVars(1);
        model.SetKeyVarsI(k, key);
        if (nz > 0) model.SetAVarsI(k, nz, ind, val);
        model.SetLoVarsI(k, arc.lo);
        if (setUp) model.SetUpVarsI(k, arc.up);
        model.SetObjVarsI(k, arc.obj);
    }
    TVO_CATCH
}

// Arcs gathered in memory and added to the model a bucket at a time, in reading order: one call
// per bucket instead of six per arc. The disc store is for networks beyond memory.
class ArcBucket {
public:
    explicit ArcBucket(Tools& tools)
        : keys_(Alloc<TvoBoundKey>(tools)),
          obj_(Alloc<double>(tools)),
          lo_(Alloc<double>(tools)),
          up_(Alloc<double>(tools)),
          begin_(Alloc<long long>(tools)),
          idx_(Alloc<int>(tools)),
          val_(Alloc<double>(tools)) {
        // Taken once: the data pointers are never null, even for a bucket of loops alone.
        keys_.reserve(kBucketArcs);
        obj_.reserve(kBucketArcs);
        lo_.reserve(kBucketArcs);
        up_.reserve(kBucketArcs);
        begin_.reserve(kBucketArcs + 1);
        idx_.reserve(2 * kBucketArcs);
        val_.reserve(2 * kBucketArcs);
        begin_.push_back(0);
    }

    // Adds an arc line's column; the model gets the bucket when it is full.
    void Add(Model& model, const ArcFields& arc) {
        keys_.push_back(TvoBndRa);
        obj_.push_back(arc.obj);
        lo_.push_back(arc.lo);
        up_.push_back(arc.up);
        // A loop's -1 and +1 cancel: its column stays empty (the matrix refuses a row given twice).
        if (arc.tail != arc.head) {
            idx_.push_back(arc.tail);
            val_.push_back(-1.0);
            idx_.push_back(arc.head);
            val_.push_back(1.0);
        }
        begin_.push_back(static_cast<long long>(idx_.size()));
        if (keys_.size() >= static_cast<std::size_t>(kBucketArcs)) Flush(model);
    }

    void Flush(Model& model) {
        if (keys_.empty()) return;
        model.AddVarsEx64(static_cast<int>(keys_.size()), obj_.data(), keys_.data(), lo_.data(), up_.data(),
                          begin_.data(), idx_.data(), val_.data());
        keys_.clear();
        obj_.clear();
        lo_.clear();
        up_.clear();
        idx_.clear();
        val_.clear();
        begin_.resize(1);
    }

private:
    template <class T>
    static TvoVector<T> Alloc(Tools& tools) {
        return TvoVector<T>(MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatRowColData));
    }

    TvoVector<TvoBoundKey> keys_;
    TvoVector<double> obj_, lo_, up_;
    TvoVector<long long> begin_;
    TvoVector<int> idx_;
    TvoVector<double> val_;
};

}  // namespace

void CheckDimacsArcRoom(Log& log, int arcs, DimacsType type, unsigned long long textBytes) {
    TVO_TRY {
        const long long declared = arcs - (type == DimacsTypeMaxFlow ? 1 : 0);
        const long long shortest = type == DimacsTypeMinCostFlow ? kShortestMinCostArcLine : kShortestArcLine;
        // The last line may end without a line end.
        const unsigned long long room = (textBytes + 1) / static_cast<unsigned long long>(shortest);
        if (declared > 0 && static_cast<unsigned long long>(declared) > room)
            FailLine(ErrorLine(log)
                     << L"The arc count in the problem declaration is more than the file can hold : "
                     << declared);
    }
    TVO_CATCH
}

void ReadDimacsFileEstimate(Model& model, Log& log, std::basic_istream<wchar_t>& in, int& nodes, int& arcs,
                            DimacsType& type) {
    TVO_TRY {
        (void)model;
        nodes = 0;
        arcs = 0;
        type = DimacsTypeNone;
        std::wstring rest;
        wchar_t tag = 0;
        while (ReadTag(log, in, tag)) {
            if (tag == L'p') {
                RestOfLine(in, rest);
                std::wistringstream fields(rest);
                std::wstring word;
                if (!(fields >> word >> nodes >> arcs))
                    FailLine(ErrorLine(log) << L"Could not read problem type declaration line : " << rest);
                if (word == L"min")
                    type = DimacsTypeMinCostFlow;
                else if (word == L"max")
                    type = DimacsTypeMaxFlow;
                else if (word == L"sp")
                    type = DimacsTypeShortestPath;
                else
                    FailLine(ErrorLine(log) << L"Unkown problem type declaration : " << word);
                break;
            }
            if (tag != L'c' && tag != L'n' && tag != L'a')
                FailLine(ErrorLine(log) << L"Unknown line identifier : " << tag);
            RestOfLine(in, rest);
        }
        if (type == DimacsTypeNone) FailLine(ErrorLine(log) << L"Network missing problem type declaration");
        // Counts that cannot size a model (the extra arc of a maximum-flow problem included).
        const int extra = type == DimacsTypeMaxFlow ? 1 : 0;
        if (nodes < 0 || arcs < 0 || arcs > INT_MAX - extra)
            FailLine(ErrorLine(log) << L"Invalid node or arc count in problem declaration : " << nodes << L" "
                                    << arcs);
        switch (type) {
            case DimacsTypeMinCostFlow:
                InfoLine(log) << L"Reading min cost flow problem with " << nodes << L" nodes and " << arcs
                              << L" arcs" << std::endl;
                break;
            case DimacsTypeMaxFlow:
                InfoLine(log) << L"Reading max flow problem with " << nodes << L" nodes and " << arcs
                              << L" arcs" << std::endl;
                InfoLine(log) << L"Added a dummy arc when reformulating to min cost flow formulation i.e "
                                 L"last arc is max flow"
                              << std::endl;
                break;
            default:
                InfoLine(log) << L"Reading shortest path problem with " << nodes << L" nodes and " << arcs
                              << L" arcs" << std::endl;
                break;
        }
        arcs += extra;
    }
    TVO_CATCH
}

void ReadDimacsFile(Model& model, Log& log, std::basic_istream<wchar_t>& in, int& nodes, int& arcs,
                    DimacsType& type, bool discStorage) {
    TVO_TRY {
        model.HintMaxCons(nodes);
        if (!discStorage) {
            // The declared count is only a claim of the text: room for more arcs than this is
            // taken as their lines arrive.
            const int reserved = std::min(arcs, kReservedArcs);
            model.HintMaxVars(reserved);
            model.HintAMaxNz64(2LL * reserved);
        }
        model.AddEmptyCons(nodes);
        for (int i = 0; i < nodes; ++i) {
            model.SetKeyConsI(i, TvoBndFx);
            model.SetLoConsI(i, 0.0);
            model.SetUpConsI(i, 0.0);
        }
        const bool flowNodes = type == DimacsTypeMinCostFlow;
        int source = -1;
        int destination = -1;
        int read = 0;

        // The store's arrays live on a context of their own, whose log copies the reader's.
        std::unique_ptr<Tools> storeTools;
        std::unique_ptr<DiscStorage> store;
        std::unique_ptr<ArcBucket> bucket;
        if (discStorage) {
            storeTools.reset(new Tools(nullptr, log));
            store.reset(new DiscStorage(storeTools.get(), kBucketArcs, arcs / kBucketArcs + 1, 2));
        } else {
            bucket.reset(new ArcBucket(model.GetTools()));
        }

        // The characters of the lines read (tag, rest and end): what the arcs had room in.
        unsigned long long textChars = 0;
        std::wstring line;
        auto restOfLine = [&]() -> const std::wstring& {
            RestOfLine(in, line);
            textChars += line.size() + 2;
            return line;
        };
        // A line that fails leaves the arcs before it in the model, as when each arc went in alone.
        auto flushBucket = [&] {
            if (bucket) bucket->Flush(model);
        };
        try {
            wchar_t tag = 0;
            while (ReadTag(log, in, tag)) {
                if (tag == L'c' || tag == L'p') {
                    restOfLine();
                } else if (tag == L'n') {
                    const std::wstring& rest = restOfLine();
                    std::wistringstream fields(rest);
                    long long number = 0;
                    if (flowNodes) {
                        double supply = 0.0;
                        if (!(fields >> number >> supply))
                            FailLine(ErrorLine(log) << L"Could not read node line : n" << rest);
                        if (!InRange(number - 1, nodes))
                            FailLine(ErrorLine(log) << L"Out of range node index : " << number - 1);
                        model.SetLoConsI(static_cast<int>(number - 1), 0.0 - supply);
                        model.SetUpConsI(static_cast<int>(number - 1), 0.0 - supply);
                    } else {
                        std::wstring role;
                        if (!(fields >> number >> role))
                            FailLine(ErrorLine(log) << L"Could not read node line : n" << rest);
                        if (role == L"s") {
                            if (!InRange(number - 1, nodes))
                                FailLine(ErrorLine(log)
                                         << L"Out of range source node index : " << number - 1);
                            source = static_cast<int>(number - 1);
                        } else if (role == L"t") {
                            if (!InRange(number - 1, nodes))
                                FailLine(ErrorLine(log)
                                         << L"Out of range destination node index : " << number - 1);
                            destination = static_cast<int>(number - 1);
                        } else {
                            FailLine(ErrorLine(log) << L"Unkown source or destination tag : " << role);
                        }
                    }
                } else if (tag == L'a') {
                    const std::wstring& rest = restOfLine();
                    ArcFields arc;
                    if (!ParsePlainArc(rest, type, arc) && !ParseArc(rest, type, arc))
                        FailLine(ErrorLine(log) << L"Could not read arc line : a" << rest);
                    arc.tail -= 1;
                    arc.head -= 1;
                    if (!InRange(arc.tail, nodes))
                        FailLine(ErrorLine(log) << L"Out of range node index : " << arc.tail);
                    if (!InRange(arc.head, nodes))
                        FailLine(ErrorLine(log) << L"Out of range node index : " << arc.head);
                    if (read == INT_MAX) FailLine(ErrorLine(log) << L"Too many arcs in the network");
                    if (bucket)
                        bucket->Add(model, arc);
                    else
                        AddArc(model, store.get(), read, TvoBndRa, arc, true);
                    ++read;
                } else {
                    FailLine(ErrorLine(log) << L"Unknown line tag  : " << tag);
                }
            }
        } catch (...) {
            try {
                flushBucket();
            } catch (...) {
                // The line's own error is the one reported.
            }
            throw;
        }
        flushBucket();

        // Where the size of the text was not known beforehand (a compressed file), a declared
        // count that it could not hold fails here, as it fails before reading otherwise.
        CheckDimacsArcRoom(log, arcs, type, textChars);
        if (type == DimacsTypeMaxFlow || type == DimacsTypeShortestPath) {
            if (source < 0) FailLine(ErrorLine(log) << L"No source node");
            if (destination < 0) FailLine(ErrorLine(log) << L"No destination node");
        }
        if (type == DimacsTypeMaxFlow) {
            if (read == INT_MAX) FailLine(ErrorLine(log) << L"Too many arcs in the network");
            ArcFields back;
            back.tail = destination;
            back.head = source;
            back.obj = -1.0;
            back.lo = 0.0;
            back.up = DBL_MAX;
            AddArc(model, store.get(), read, TvoBndLo, back, false);
        } else if (type == DimacsTypeShortestPath && source != destination) {
            // One unit leaves the source and arrives at the destination, so the optimum is the
            // shortest path rather than the zero flow.
            model.SetLoConsI(source, -1.0);
            model.SetUpConsI(source, -1.0);
            model.SetLoConsI(destination, 1.0);
            model.SetUpConsI(destination, 1.0);
        }
        InfoLine(log) << L"Tarvo dimacs reader loaded " << nodes << L" nodes and " << read << L" arcs"
                      << std::endl;
        if (store) store->Close();
    }
    TVO_CATCH
}

}  // namespace tvo

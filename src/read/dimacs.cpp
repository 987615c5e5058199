#include "read/dimacs.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "logging/log.h"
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

// The rest of the current line, of any length.
std::wstring RestOfLine(std::basic_istream<wchar_t>& in) {
    TVO_TRY {
        std::wstring rest;
        std::getline(in, rest);
        return rest;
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
        wchar_t tag = 0;
        while (ReadTag(log, in, tag)) {
            if (tag == L'p') {
                const std::wstring rest = RestOfLine(in);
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
            RestOfLine(in);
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
        if (discStorage) {
            storeTools.reset(new Tools(nullptr, log));
            store.reset(new DiscStorage(storeTools.get(), kBucketArcs, arcs / kBucketArcs + 1, 2));
        }

        // The characters of the lines read (tag, rest and end): what the arcs had room in.
        unsigned long long textChars = 0;
        auto restOfLine = [&] {
            std::wstring rest = RestOfLine(in);
            textChars += rest.size() + 2;
            return rest;
        };
        wchar_t tag = 0;
        while (ReadTag(log, in, tag)) {
            if (tag == L'c' || tag == L'p') {
                restOfLine();
            } else if (tag == L'n') {
                const std::wstring rest = restOfLine();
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
                            FailLine(ErrorLine(log) << L"Out of range source node index : " << number - 1);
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
                const std::wstring rest = restOfLine();
                ArcFields arc;
                if (!ParseArc(rest, type, arc))
                    FailLine(ErrorLine(log) << L"Could not read arc line : a" << rest);
                arc.tail -= 1;
                arc.head -= 1;
                if (!InRange(arc.tail, nodes))
                    FailLine(ErrorLine(log) << L"Out of range node index : " << arc.tail);
                if (!InRange(arc.head, nodes))
                    FailLine(ErrorLine(log) << L"Out of range node index : " << arc.head);
                if (read == INT_MAX) FailLine(ErrorLine(log) << L"Too many arcs in the network");
                AddArc(model, store.get(), read, TvoBndRa, arc, true);
                ++read;
            } else {
                FailLine(ErrorLine(log) << L"Unknown line tag  : " << tag);
            }
        }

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

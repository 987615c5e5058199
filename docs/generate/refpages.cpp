// Writes the reference pages of the interface from the tables the library is built from: the
// parameter tables (name, type, default, range, allowed values, meaning), the return codes with
// their description texts and the information items with their meanings. Run at build time:
//
//   tarvo_refpages OUTPUT-DIR
//
// writes OUTPUT-DIR/parameters.md, return-codes.md and information-items.md.
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "interface/enums.h"
#include "interface/retcodes.h"
#include "tarvo.h"
#include "tools/param.h"

namespace {

using namespace tvo;  // the parameter table names its kinds unqualified
// The bound Number compares against to print a limit as a word instead of a long row of digits.
constexpr double kDmax = std::numeric_limits<double>::max();

#include "tools/param.def"

// The tables' texts are wide and plain ASCII.
std::string Narrow(const wchar_t* text) {
    // The cast keeps one char for each wide character, so the result is right only for text in the
    // ASCII range. The text must be non-null and end in a zero; an empty one gives an empty
    // string.
    std::string out;
    for (const wchar_t* c = text; *c != L'\0'; ++c) out += static_cast<char>(*c);
    return out;
}

// Formats a default or a bound for the double table. Infinities also take the +max and -max
// branches. Other values get the stream's default six significant digits, so 0.0000001 comes out
// as 1e-07.
std::string Number(double value) {
    if (value >= kDmax) return "+max";
    if (value <= -kDmax) return "-max";
    std::ostringstream s;
    s << value;
    return s.str();
}

// The Begin and End members only mark the range of a group.
bool IsRangeMarker(const std::string& name) {
    const auto endsWith = [&](const std::string& tail) {
        // The length test has to come first: the subtraction is unsigned, and for a name shorter
        // than the tail it would wrap to a huge position, at which compare throws.
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The match is case-sensitive: a name ending in "Append" is kept, while one ending in "End" is
    // dropped whatever it stands for.
    return endsWith("Begin") || endsWith("End");
}

// The members of an enumeration group without its Begin and End markers, as "Name (value)".
std::string AllowedValues(int group) {
    std::string out;
    const wchar_t* const* names = tvo::EnumMemberNames[group];
    const int* values = tvo::EnumMemberValues[group];
    // Names and values are parallel arrays, and an empty name ends the list. A skipped marker
    // still advances k, so the two stay in step.
    for (int k = 0; names[k][0] != L'\0'; ++k) {
        const std::string name = Narrow(names[k]);
        if (IsRangeMarker(name)) continue;
        // Tests the text so far, not k, because a marker at k = 0 is skipped and the first real
        // member must not get a leading comma. Members A = 0 and B = 1 give `A` (0), `B` (1).
        if (!out.empty()) out += ", ";
        out += "`" + name + "` (" + std::to_string(values[k]) + ")";
    }
    return out;
}

void WriteParameters(std::ostream& out) {
    // This prose is fixed text. Only the rows below follow the tables, so the names, the code 39
    // and the rules quoted here have to be kept up by hand.
    out << "# Parameters\n\n"
        << "Generated from the library's parameter tables. Set them with `TvoSetIntParam` and "
           "`TvoSetDbParam`, or by\n"
        << "name with `TvoSetIntParamString` and `TvoSetDbParamString`. A value outside the range is "
           "reported and\n"
        << "clamped to the nearest bound (refused with code 39 when `TvoPrmIntDebug` is on). `max` is the "
           "largest\n"
        << "finite double.\n\n"
        << "The mixed integer search runs one worker on the calling thread: `TvoPrmIntNumThreads` does "
           "not\n"
        << "parallelise it. The MIP gaps (`TvoPrmDbMipTolRelGap`, the information item "
           "`TvoInfoDbMipGapRel`)\n"
        << "are in percent.\n\n"
        << "## Integer parameters\n\n"
        << "| Name | Index | Type | Default | Range | Values | Meaning |\n|---|---|---|---|---|---|---|\n";
// Writes one row. The slot is used twice, spelled out as the name and cast to int as the index.
// Any kind but ParamKindNumber is also the index of an enumeration group, which gives the type
// name and the allowed values; a plain number leaves the Values cell empty.
#define TVO_PARAM_INT(slot, kind, def, min, max, meaning)                                          \
    out << "| `" #slot "` | " << static_cast<int>(slot) << " | "                                   \
        << ((kind) == ParamKindNumber ? std::string("integer")                                     \
                                      : "`" + Narrow(tvo::EnumGroupNames[kind]) + "`")             \
        << " | " << (def) << " | " << (min) << " to " << (max) << " | "                            \
        << ((kind) == ParamKindNumber ? std::string() : AllowedValues(kind)) << " | " << (meaning) \
        << " |\n";
    // The table applies the row macro to its entries. The macro writes to the local name out and
    // ends in its own semicolon, so none follows here.
    TVO_PARAM_INT_TABLE(TVO_PARAM_INT)
#undef TVO_PARAM_INT
    out << "\n## Double parameters\n\n"
        << "| Name | Index | Type | Default | Range | Meaning |\n|---|---|---|---|---|---|\n";
// Six cells to match the header above, with no Values column. Default and bounds go through Number
// so that the largest double reads as max.
#define TVO_PARAM_DB(slot, def, min, max, meaning)                                                \
    out << "| `" #slot "` | " << static_cast<int>(slot) << " | double | " << Number(def) << " | " \
        << Number(min) << " to " << Number(max) << " | " << (meaning) << " |\n";
    TVO_PARAM_DB_TABLE(TVO_PARAM_DB)
#undef TVO_PARAM_DB
}

void WriteReturnCodes(std::ostream& out) {
    out << "# Return codes\n\n"
        << "Generated from the library's return-code table. Every exported function returns one of these\n"
        << "(`TvoRetOk`, 0, on success).\n\n| Code | Name | Meaning |\n|---|---|---|\n";
    const wchar_t* const* names = tvo::EnumMemberNames[tvo::EnumIdxTvoReturn];
    const int* values = tvo::EnumMemberValues[tvo::EnumIdxTvoReturn];
    for (int k = 0; names[k][0] != L'\0'; ++k) {
        const std::string name = Narrow(names[k]);
        if (IsRangeMarker(name)) continue;
        // The description is looked up by the code itself, not by the position k in the list.
        out << "| " << values[k] << " | `" << name << "` | " << Narrow(tvo::RetCodeDescription(values[k]))
            << " |\n";
    }
    // Fixed text too: no table feeds this section, so a change to which calls are refused has to
    // be carried over here.
    out << "\n## A model that is being optimized\n\n"
        << "While an optimization or a `TvoPresolve` (which calls the optimize callback too) runs on a model,\n"
        << "a call from its optimize callback that would change the model returns 52 (`TvoRetUserError`) and writes one line on the warning stream; the model and the\n"
        << "running solve stay as they were. These are the functions marked `TVO_FN_EDIT` in `tarvo_api.def`:\n"
        << "reading a problem or a solution, clearing, adding or deleting items, changing the objective,\n"
        << "bounds, sides, types, names, the matrix, parameters, the solution or the pool, logging set-up,\n"
        << "tight mode, the remote-service settings, and the optimization functions, a nested `TvoOptimize`\n"
        << "of the same model among them. `TvoClone` of the model, `TvoClone` or `TvoSwap` onto it and\n"
        << "`TvoFreeModel` of it are refused the same way. Queries, the callback functions and every call on\n"
        << "another model stay open to the callback.\n";
}

void WriteInformationItems(std::ostream& out) {
    out << "# Information items\n\n"
        << "Generated from the library's enumeration tables. Read them after a solve with `TvoGetIntInfo`\n"
        << "and `TvoGetDbInfo`.\n\n| Name | Index | Type | Meaning |\n|---|---|---|---|\n";
// The item lists hand their second argument through as the first: here the type column.
#define TVO_INFO_ROW(type, member, meaning)                                                          \
    out << "| `" #member "` | " << static_cast<int>(member) << " | " << (type) << " | " << (meaning) \
        << " |\n";
    // Both lists add rows to the one table begun above, and the Type cell tells them apart.
    TVO_INFO_INT_ITEMS(TVO_INFO_ROW, "integer")
    TVO_INFO_DB_ITEMS(TVO_INFO_ROW, "double")
#undef TVO_INFO_ROW
}

bool WritePage(const std::string& path, void (*write)(std::ostream&)) {
    // Binary mode keeps line ends as written, so the pages have the same bytes on every platform.
    // An existing page is overwritten.
    std::ofstream out(path, std::ios::binary);
    write(out);
    // Closing before the test matters, since buffered text may reach the disk only now. A failed
    // open, write or flush all leave the stream in a failed state, so the single check below
    // covers them.
    out.close();
    if (out) return true;
    std::cerr << "tarvo_refpages: cannot write " << path << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tarvo_refpages OUTPUT-DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    // The first page that fails stops the rest, and pages already written stay. The directory must
    // exist, because opening a file does not create it.
    const bool ok = WritePage(dir + "/parameters.md", WriteParameters) &&
                    WritePage(dir + "/return-codes.md", WriteReturnCodes) &&
                    WritePage(dir + "/information-items.md", WriteInformationItems);
    return ok ? 0 : 1;
}

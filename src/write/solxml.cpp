/*
 * Turns the solutions of a model into one XML document and prints it to a wide stream.
 * WriteSolutionFileIntern chooses which solutions to write and has SolutionElementWriter fill one
 * element for each. The tree is built in UTF-8 with pugixml, printed to a narrow string and only
 * then widened for the output, so a failure while building leaves the output untouched. Failed
 * pugixml allocations travel as XmlOutOfMemory up to that function, which turns them into the
 * library's own error.
 */
#include "write/solxml.h"

#include <locale>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "logging/log.h"
#include "model/model.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/utf.h"

namespace tvo {

namespace {

// Raised inside the builder when pugixml could not make a node or an attribute.
struct XmlOutOfMemory {};

// Indexed by the numeric status key, so the order has to match the key values, with TvoStaUn last.
const char* const kStatusWords[] = {"TvoStaLo", "TvoStaUp", "TvoStaBa", "TvoStaSb", "TvoStaFx", "TvoStaUn"};

// A key outside the table, including a negative one where char is signed, gives an empty status
// attribute instead of reading past the array.
const char* StatusWord(char key) {
    const int k = static_cast<int>(key);
    return (k >= 0 && k <= TvoStaUn) ? kStatusWords[k] : "";
}

// pugixml reports a failed allocation by an empty handle, not by an exception, so each handle is
// tested before it is used.
pugi::xml_node Child(pugi::xml_node parent, const char* name) {
    pugi::xml_node node = parent.append_child(name);
    if (!node) throw XmlOutOfMemory();
    return node;
}

// set_value copies the text into the document, which is why callers may pass the c_str() of a
// temporary string.
void Attribute(pugi::xml_node node, const char* name, const char* value) {
    pugi::xml_attribute attr = node.append_attribute(name);
    if (!attr || !attr.set_value(value)) throw XmlOutOfMemory();
}

// Builds one solution element from the values of sol.
class SolutionElementWriter {
public:
    // The number format is set once for the writer's lifetime. The classic locale keeps the
    // decimal point and avoids digit grouping: 0.5 becomes 5.00000000000000000000e-01.
    SolutionElementWriter(Model& model, bool generatedNames)
        : model_(model), generatedNames_(generatedNames) {
        number_.imbue(std::locale::classic());
        number_.precision(20);
        number_.setf(std::ios_base::scientific, std::ios_base::floatfield);
    }

    // m and n are the model's sizes, not the solution's. With m = 5 and a solution holding 3
    // constraints, items 3 and 4 are still written, with the default status and zeros.
    void Write(pugi::xml_node solution, const Sol<double>& sol, int m, int n) {
        pugi::xml_node cons = Child(solution, "constraints");
        for (int i = 0; i < m; ++i) {
            pugi::xml_node item = Child(cons, "conitem");
            Attribute(item, "name", Name(true, i).c_str());
            Attribute(item, "idx", std::to_string(i).c_str());
            Attribute(item, "status", StatusWord(Key(sol.GetKs(), sol.GetNumCons(), i)));
            Attribute(item, "s", Number(Value(sol.GetXs(), sol.GetNumCons(), i)).c_str());
            Attribute(item, "y", Number(Value(sol.GetDualCons(), sol.GetNumCons(), i)).c_str());
        }
        pugi::xml_node vars = Child(solution, "variables");
        for (int j = 0; j < n; ++j) {
            pugi::xml_node item = Child(vars, "varitem");
            Attribute(item, "name", Name(false, j).c_str());
            Attribute(item, "idx", std::to_string(j).c_str());
            Attribute(item, "status", StatusWord(Key(sol.GetKx(), sol.GetNumVars(), j)));
            Attribute(item, "x", Number(Value(sol.GetXx(), sol.GetNumVars(), j)).c_str());
            Attribute(item, "rc", Number(Value(sol.GetRc(), sol.GetNumVars(), j)).c_str());
        }
    }

private:
    // An item the solution does not hold reads as a never optimized one: TvoStaLo and 0.
    static char Key(const char* keys, int size, int k) {
        return keys != nullptr && k < size ? keys[k] : static_cast<char>(TvoStaLo);
    }
    static double Value(const double* values, int size, int k) {
        return values != nullptr && k < size ? values[k] : 0.0;
    }

    std::string Number(double v) {
        // Replacing the content empties the stream but keeps its locale, precision and flags.
        number_.str(std::string());
        number_ << v;
        return number_.str();
    }

    // The model's name of the item (empty when unnamed), or the generated R<i> / C<j>.
    std::string Name(bool cons, int k) {
        // Generated names use the zero-based index, so constraint 3 is R3 and variable 3 is C3,
        // and the model is not asked.
        if (generatedNames_) return (cons ? "R" : "C") + std::to_string(k);
        int len = 0;
        if (cons)
            model_.GetNameLengthConsIW(k, &len);
        else
            model_.GetNameLengthVarsIW(k, &len);
        // The buffer has one character more than the name for the closing NUL; the resize below
        // drops it again, so that it does not end up in the UTF-8 text.
        wide_.assign(static_cast<std::size_t>(len) + 1, L'\0');
        if (cons)
            model_.GetNameConsIW(k, &wide_[0]);
        else
            model_.GetNameVarsIW(k, &wide_[0]);
        wide_.resize(static_cast<std::size_t>(len));
        std::string utf8;
        TvoToUtf8(wide_, utf8);
        return utf8;
    }

    Model& model_;
    bool generatedNames_;
    // number_ and wide_ are scratch space reused for each item, so one writer must not be used
    // from two threads at once.
    std::ostringstream number_;
    std::wstring wide_;
};

}  // namespace

// A linear program gives one element from the current solution. A mixed-integer one gives an
// element per pooled solution: a pool of 3 gives three, an empty pool one, filled from the current
// solution. The name parameter selects generated names only when it is exactly 1.
template <class T>
void WriteSolutionFileIntern(Model& model, Log& log, T& out) {
    TVO_TRY {
        pugi::xml_document doc;
        int writeNames = 0, n = 0, m = 0;
        TvoProType type = TvoProTypeLp;
        model.GetIntParam(TvoPrmIntSolWriteNames, &writeNames);
        model.GetVars(&n);
        model.GetCons(&m);
        model.GetProbType(&type);
        const bool mip = type == TvoProTypeMip;
        SolutionPool& pool = model.GetSolPoolRef();
        const int poolSize = mip ? pool.GetSize() : 0;
        const int count = mip && poolSize > 1 ? poolSize : 1;
        SolutionElementWriter writer(model, writeNames == 1);
        try {
            for (int k = 0; k < count; ++k) {
                // A pooled solution is read in place; an empty pool gives the current solution.
                const Sol<double>& sol = poolSize > 0 ? pool.ViewSolution(k) : model.GetCurrentSol();
                writer.Write(Child(doc, mip ? "mipsol" : "lpsol"), sol, m, n);
            }
        } catch (const XmlOutOfMemory&) {
            // Nothing has been printed yet here, so the caller gets TvoRetSpace and no partial
            // document.
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Ran out of memory while creating a solution file" << std::endl;
            TVO_THROW(TvoRetSpace);
        }
        std::ostringstream printed;
        doc.print(printed, "\t", pugi::format_indent, pugi::encoding_utf8, 0);
        std::wstring wide;
        TvoFromUtf8(printed.str(), wide);
        out << wide;
        out.flush();
    }
    TVO_CATCH
}

// The template's body is visible only in this file, so a caller with another stream type needs an
// instantiation of its own here.
template void WriteSolutionFileIntern<std::wostream>(Model&, Log&, std::wostream&);

}  // namespace tvo

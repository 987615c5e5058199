/*
 * Parses an XML solution document and places its values into a model or a given solution.
 * ReadSolutionFileIntern drains the stream, converts it to UTF-8 and lets pugixml build the tree,
 * which SolutionDocReader then walks. For each solution element the reader fills a scratch
 * solution sized to the model and records the accepted indices, and Deliver passes the result on.
 * The parse is complete before the first delivery, so text that is not XML changes nothing, while
 * a bad item in a second element fails after the first was delivered.
 */
#include "read/solxml.h"

#include <cxxabi.h>
#include <locale.h>

#include <boost/thread/exceptions.hpp>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "model/model.h"
#include "tools/exc.h"
#include "tools/utf.h"

namespace tvo {

namespace {

// The position of a word is the status code stored for it, so the order must follow the enum
// values, with TvoStaUn last because the loop in ReadItem ends there.
const char* const kStatusWords[] = {"TvoStaLo", "TvoStaUp", "TvoStaBa", "TvoStaSb", "TvoStaFx", "TvoStaUn"};

// The longest prefix that reads as a number, 0 when there is none; always with a decimal point.
double ToDouble(const char* text) {
    // Plain strtod follows the process locale: where that uses a decimal comma, "1.5" would stop
    // at the point and give 1. The "C" locale object is made once, on the first call, and kept for
    // the life of the process.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic != static_cast<locale_t>(0) ? strtod_l(text, nullptr, classic)
                                               : std::strtod(text, nullptr);
}

// A decimal number taken as an integer; 0 when the text does not begin with one. False when the
// number lies outside the int range: cut to 32 bits it would name another item.
bool ToIndex(const char* text, int& index) {
    // strtoll sets errno on overflow but does not clear it on success, so a leftover ERANGE from
    // an earlier call would reject a good number.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // For example 4294967297 fits a long long but would become 1 when cut to 32 bits. On this path
    // index keeps its old value.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    index = static_cast<int>(value);
    return true;
}

// UTF-8 from the parser as wide text; false for bytes that are no UTF-8 (such a name matches none).
bool ToWide(const std::string& utf8, std::wstring& wide) {
    // A character takes at least one byte in UTF-8, so one wide character per byte is always room
    // enough. Three bytes that hold one two-byte character and one ASCII letter fill two places,
    // and the resize below cuts the third.
    wide.assign(utf8.size(), L'\0');
    const unsigned char* src = reinterpret_cast<const unsigned char*>(utf8.data());
    wchar_t* dst = utf8.empty() ? nullptr : &wide[0];
    const wchar_t* const begin = dst;
    if (Utf8ToUtf32(&src, src + utf8.size(), &dst, dst + utf8.size()) != UtfConversionOk) {
        wide.clear();
        return false;
    }
    wide.resize(static_cast<std::size_t>(dst - begin));
    return true;
}

// For log lines only: text that cannot be converted prints as a question mark, so a broken name
// does not stop the error message that wants to show it.
std::wstring ForLog(const std::string& utf8) {
    std::wstring wide;
    if (!ToWide(utf8, wide)) wide = L"?";
    return wide;
}

// A vector that takes its memory through the library's memory manager instead of the global heap.
template <class T>
using Counted = std::vector<T, MemStl<T>>;

// One reading call: the scratch solution collects the items of every solution element.
class SolutionDocReader {
public:
    // The model's sizes are read once and fix the length of the scratch arrays and the index range
    // ReadItem accepts, so the model must keep its size while the reader is in use.
    SolutionDocReader(Model& model, Log& log, bool quiet, Sol<double>* target)
        : model_(model),
          log_(log),
          quiet_(quiet),
          target_(target),
          m_(0),
          n_(0),
          scratch_(&model.GetTools()),
          acceptedCons_(Alloc<int>()),
          acceptedVars_(Alloc<int>()),
          keysCons_(Alloc<TvoStatusKey>()),
          keysVars_(Alloc<TvoStatusKey>()),
          counter_(0) {
        model.GetVars(&n_);
        model.GetCons(&m_);
        scratch_.ExpandCons(m_);
        scratch_.ExpandVars(n_);
        // Deliver hands the whole scratch arrays of a "mipsol" element to the pool, so items the
        // document does not mention need a definite status too.
        std::fill(scratch_.ModifyKs(), scratch_.ModifyKs() + m_, static_cast<char>(TvoStaLo));
        std::fill(scratch_.ModifyKx(), scratch_.ModifyKx() + n_, static_cast<char>(TvoStaLo));
        keysCons_.assign(static_cast<std::size_t>(m_), TvoStaLo);
        keysVars_.assign(static_cast<std::size_t>(n_), TvoStaLo);
    }

    // Walks the top level of the document in order and ignores nodes with other names. The
    // accepted lists start afresh for each element; the scratch arrays do not.
    void Read(const pugi::xml_document& doc) {
        for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
            const bool lpsol = std::strcmp(node.name(), "lpsol") == 0;
            if (!lpsol && std::strcmp(node.name(), "mipsol") != 0) continue;
            acceptedCons_.clear();
            acceptedVars_.clear();
            ++counter_;
            // The sections are told apart by position, not by name: the first child holds
            // constraints, the second variables. A missing child is a null pugixml node, which has
            // no children and no siblings, so an empty element is read as one with no items.
            const pugi::xml_node cons = node.first_child();
            ReadSection(cons, true);
            ReadSection(cons.next_sibling(), false);
            Deliver(lpsol);
            // With 3 constraints and 2 variables in the model, an element that yields 3 and 1
            // accepted items gets the warning. It comes after Deliver, so a partial solution is
            // still used.
            if (!quiet_ && (static_cast<int>(acceptedCons_.size()) != m_ ||
                            static_cast<int>(acceptedVars_.size()) != n_))
                log_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"User has provided a partial solution" << std::endl;
        }
        if (!quiet_)
            log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Model size " << m_ << L" cons and " << n_ << L" vars." << std::endl;
    }

private:
    // Called from the constructor's initialisers, so it may use only model_, which is already set
    // by then.
    template <class T>
    MemStl<T> Alloc() {
        return MemStl<T>(&model_.GetTools().GetMem()->GetMemAlloc(), MemStatSolutions);
    }

    // Failures of the library's own pass unchanged; others are named here.
    void ReadSection(pugi::xml_node section, bool cons) {
        // The handlers go from specific to general. An Exc raised by ReadItem has its log line
        // already and must keep its own return code, so it may not reach the last handler.
        try {
            for (pugi::xml_node item = section.first_child(); item; item = item.next_sibling())
                ReadItem(item, cons);
        } catch (Exc&) {
            throw;
        } catch (::abi::__forced_unwind&) {
            // Thread cancellation unwinds the stack with this exception, and the runtime aborts
            // the process when a handler swallows it.
            throw;
        } catch (boost::thread_interrupted&) {
            // Boost's interruption request is not an error of the file; caught by the last handler
            // it would be reported as one and the interruption would be lost.
            throw;
        } catch (const std::bad_alloc&) {
            log_.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Ran out of memory while parsing a solution file" << std::endl;
            TVO_THROW(TvoRetSpace);
        } catch (...) {
            log_.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Unkown error parsing solution file" << std::endl;
            TVO_THROW(TvoRetPosBug);
        }
    }

    // Collects all attributes of one item first and writes to the scratch solution only at the
    // end, because the index may come after the values. Attributes that are absent leave the
    // defaults: status TvoStaUn and zero for both numbers.
    void ReadItem(pugi::xml_node item, bool cons) {
        int index = -1;
        std::string text;
        int status = TvoStaUn;
        double first = 0.0, second = 0.0;
        const char* const firstName = cons ? "s" : "x";
        const char* const secondName = cons ? "y" : "rc";
        for (pugi::xml_attribute attr = item.first_attribute(); attr; attr = attr.next_attribute()) {
            const char* name = attr.name();
            if (std::strcmp(name, "name") == 0) {
                text = attr.value();
                if (!text.empty()) {
                    // A name that is found replaces an index already taken from "idx", and an
                    // unknown name leaves that index alone. With idx="4" followed by the name of
                    // column 2, the item goes to column 2.
                    const int found = FindName(text, cons);
                    if (found >= 0) index = found;
                }
            } else if (std::strcmp(name, "idx") == 0) {
                // Once the name has given an index, "idx" is not even parsed, so a bad number
                // there raises no error. The name therefore wins in either order of the two
                // attributes.
                if (index < 0) {
                    if (!ToIndex(attr.value(), index)) {
                        log_.Logs(TvoStrError, LogSrcGeneral, false)
                            << (cons ? L"Index out of range in lpsol.constraints section : "
                                     : L"Index out of range in lpsol.variables section : ")
                            << ForLog(attr.value()) << std::endl;
                        TVO_THROW(TvoRetReadSolFile);
                    }
                    // A negative number is a format error, whereas one beyond the model's size is
                    // dropped quietly further down.
                    if (index < 0) {
                        log_.Logs(TvoStrError, LogSrcGeneral, false)
                            << (cons ? L"Negative index in lpsol.constraints section : "
                                     : L"Negative index in lpsol.variables section : ")
                            << index << std::endl;
                        TVO_THROW(TvoRetReadSolFile);
                    }
                }
            } else if (std::strcmp(name, "status") == 0) {
                text = attr.value();
                // A word that matches no entry leaves the status as it was, TvoStaUn unless an
                // earlier attribute set it.
                for (int k = 0; k <= TvoStaUn; ++k)
                    if (text == kStatusWords[k]) status = k;
            } else if (std::strcmp(name, firstName) == 0) {
                first = ToDouble(attr.value());
            } else if (std::strcmp(name, secondName) == 0) {
                second = ToDouble(attr.value());
            } else {
                if (cons)
                    log_.Logs(TvoStrError, LogSrcGeneral, false)
                        << L"Bad xml file while reading lpsol.constraints section status ITEM : "
                        << ForLog(text) << std::endl;
                else
                    log_.Logs(TvoStrError, LogSrcGeneral, false)
                        << L"Bad xml file while reading lpsol.variables section status ITEM : "
                        << ForLog(name) << std::endl;
                TVO_THROW(TvoRetReadSolFile);
            }
        }
        // Also reached with -1 when no name matched and there was no "idx". Dropped items are not
        // counted as accepted, so they can lead to the partial-solution warning.
        if (index < 0 || index >= (cons ? m_ : n_)) return;
        const std::size_t k = static_cast<std::size_t>(index);
        if (cons) {
            scratch_.ModifyKs()[k] = static_cast<char>(status);
            scratch_.ModifyXs()[k] = first;
            // The one dual value of the file is stored in both constraint dual arrays, and
            // CopyAccepted has to carry both along.
            scratch_.ModifyDualCons()[k] = second;
            scratch_.ModifyY()[k] = second;
            acceptedCons_.push_back(index);
        } else {
            scratch_.ModifyKx()[k] = static_cast<char>(status);
            scratch_.ModifyXx()[k] = first;
            scratch_.ModifyRc()[k] = second;
            acceptedVars_.push_back(index);
        }
    }

    // Gives -1 when the name is not valid UTF-8. found also starts at -1, so a lookup that leaves
    // it unwritten counts as no match.
    int FindName(const std::string& utf8, bool cons) {
        std::wstring wide;
        if (!ToWide(utf8, wide)) return -1;
        int found = -1;
        if (cons)
            model_.GetIdxNameConsW(wide.c_str(), &found);
        else
            model_.GetIdxNameVarsW(wide.c_str(), &found);
        return found;
    }

    // The accepted items of the element into sol.
    void CopyAccepted(Sol<double>& sol) {
        // Entries not accepted keep what sol held before. An index that occurs twice is harmless:
        // the scratch solution holds the later values and they are copied twice.
        for (int i : acceptedCons_) {
            sol.ModifyKs()[i] = scratch_.GetKs()[i];
            sol.ModifyXs()[i] = scratch_.GetXs()[i];
            sol.ModifyDualCons()[i] = scratch_.GetDualCons()[i];
            sol.ModifyY()[i] = scratch_.GetY()[i];
        }
        for (int j : acceptedVars_) {
            sol.ModifyKx()[j] = scratch_.GetKx()[j];
            sol.ModifyXx()[j] = scratch_.GetXx()[j];
            sol.ModifyRc()[j] = scratch_.GetRc()[j];
        }
    }

    // A target takes elements of both kinds; only without one does the element's kind decide
    // between current solution and pool.
    void Deliver(bool lpsol) {
        const std::size_t nc = acceptedCons_.size(), nv = acceptedVars_.size();
        if (target_ != nullptr) {
            CopyAccepted(*target_);
            target_->SetDefined();
            if (!quiet_)
                log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"Debug sol read and accepted " << nc << L" lpsol.cons and " << nv
                    << L" lpsol.vars items." << std::endl;
        } else if (lpsol) {
            Sol<double>& sol = model_.GetCurrentSol();
            CopyAccepted(sol);
            // The earlier status described the values before this merge, so it is reset to
            // unknown.
            sol.SetSolStatus(TvoSolStatUnk);
            sol.SetDefined();
            if (!quiet_)
                log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"Read and accepted " << nc << L" lpsol.cons and " << nv << L" lpsol.vars items."
                    << std::endl;
        } else {
            // The scratch solution keeps statuses as char while the pool takes TvoStatusKey
            // arrays, so they are converted entry by entry over the full model size, not just for
            // accepted items.
            for (int i = 0; i < m_; ++i) keysCons_[i] = static_cast<TvoStatusKey>(scratch_.GetKs()[i]);
            for (int j = 0; j < n_; ++j) keysVars_[j] = static_cast<TvoStatusKey>(scratch_.GetKx()[j]);
            // data() of an empty vector need not be null, so a model without rows or columns
            // passes null explicitly.
            model_.AppendSolPool(m_ > 0 ? keysCons_.data() : nullptr, scratch_.GetXs(),
                                 scratch_.GetDualCons(), n_ > 0 ? keysVars_.data() : nullptr,
                                 scratch_.GetXx(), scratch_.GetRc());
            if (!quiet_) {
                log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"Mip solution added to the pool : " << counter_ << std::endl;
                log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"Read and accepted " << nc << L" mipsol.cons and " << nv << L" mipsol.vars items."
                    << std::endl;
            }
        }
    }

    // Must stay ahead of the vectors: members are initialised in declaration order, and Alloc
    // reaches the memory manager through model_.
    Model& model_;
    Log& log_;
    bool quiet_;
    Sol<double>* target_;
    int m_;
    int n_;
    Sol<double> scratch_;
    // Indices in document order, possibly repeated, for the current element only.
    Counted<int> acceptedCons_;
    Counted<int> acceptedVars_;
    Counted<TvoStatusKey> keysCons_;
    Counted<TvoStatusKey> keysVars_;
    // Numbers "lpsol" and "mipsol" elements together, starting from 1.
    int counter_;
};

}  // namespace

template <class T>
void ReadSolutionFileIntern(Model& model, Log& log, T& in, bool quiet, Sol<double>* target) {
    TVO_TRY {
        SolutionDocReader reader(model, log, quiet, target);
        const std::wstring wide((std::istreambuf_iterator<wchar_t>(in)), std::istreambuf_iterator<wchar_t>());
        // pugixml parses UTF-8; a character without a UTF-8 form makes no solution file.
        std::string utf8;
        bool encoded = true;
        try {
            TvoToUtf8(wide, utf8);
        } catch (Exc& e) {
            // Only a failed conversion is turned into the bad-file error below; other failures
            // keep their own code.
            if (e.code_ != TvoRetUtf8Conversion) throw;
            encoded = false;
        }
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed =
            encoded ? doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8)
                    : pugi::xml_parse_result();
        if (parsed.status == pugi::status_out_of_memory) {
            log.Logs(TvoStrError, LogSrcGeneral, false)
                << L"Ran out of memory reading solution file" << std::endl;
            TVO_THROW(TvoRetSpace);
        }
        if (!encoded || parsed.status != pugi::status_ok) {
            log.Logs(TvoStrError, LogSrcGeneral, false) << L"Bad solution file" << std::endl;
            TVO_THROW(TvoRetReadSolFile);
        }
        reader.Read(doc);
    }
    TVO_CATCH
}

// The template's body is visible only in this source file, so each stream type that callers use
// needs an instantiation here; a further type would compile at the call and fail to link.
template void ReadSolutionFileIntern<std::wistream>(Model&, Log&, std::wistream&, bool, Sol<double>*);
template void ReadSolutionFileIntern<std::wifstream>(Model&, Log&, std::wifstream&, bool, Sol<double>*);
template void ReadSolutionFileIntern<std::wistringstream>(Model&, Log&, std::wistringstream&, bool,
                                                          Sol<double>*);

}  // namespace tvo

/*
 * Turns a model into LP text: objective, constraints, bounds, then the integer and binary lists.
 * WriteLpText builds one writer per call, and its Write method reads the parameters, fetches the
 * sizes and settles the naming before any section is produced. Sections assemble their text in a
 * shared line buffer through AppendName and AppendNumber, and EndLine sends it to the stream. The
 * work arrays are shared as well: the row loop reuses the objective's array, and the type lists
 * depend on types fetched while the bounds are written.
 */
#include "write/lpwriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <string>

#include "logging/log.h"
#include "read/lpformat.h"
#include "smartptr/smartptr.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "write/lpwritesource.h"

namespace tvo {

namespace {

class LpWriter {
public:
    // The model, log and stream are held by reference only, so they must outlive the writer. The
    // work arrays get their memory later, in Write, once the model's size is known.
    LpWriter(LpWriteSource& model, Tools& tools, Log& log, std::wostream& out, bool quiet)
        : model_(model),
          log_(log),
          out_(out),
          quiet_(quiet),
          val_(&tools, MemStatOther),
          lo_(&tools, MemStatOther),
          up_(&tools, MemStatOther),
          idx_(&tools, MemStatOther),
          keys_(&tools, MemStatOther),
          types_(&tools, MemStatOther) {}

    void Write();

private:
    void ReadParameters();
    void DecideNames();
    // Returns null when all names of the kind can be written, otherwise the word that the log
    // message puts before "names".
    const wchar_t* FindNameProblem(bool constraints, int count);
    void WriteObjective();
    void WriteConstraints();
    void WriteBounds();
    void WriteTypeSection(const wchar_t* header, TvoVarType type);

    // Into nameBuf_: the stored name of item k (its length known), or its generic name.
    const std::wstring& StoredName(bool constraint, int k, int length);
    // Unlike StoredName, this honours generic_, so every row or variable name in the output should
    // go through it.
    void AppendName(bool constraint, int k);
    void AppendNumber(double value);
    void EndLine();

    LpWriteSource& model_;
    Log& log_;
    std::wostream& out_;
    const bool quiet_;

    int precision_ = 4;
    int numOnLine_ = 5;
    int writeNames_ = 0;
    int freeCons_ = 0;
    int varOrder_ = 1;
    int sense_ = TvoObjSenseMin;
    long long maxNameLength_ = 255;
    int m_ = 0;
    int n_ = 0;
    long long nz_ = 0;
    // Applies to the whole file: once true, rows, variables and the objective's label all use
    // generated names.
    bool generic_ = false;

    // Text waiting for EndLine. A long expression stays in here whole, with its own line breaks
    // embedded.
    std::wstring line_;
    std::wstring nameBuf_;

    // Work arrays. Bounds and keys hold the constraints first, then the variables; val_ and idx_
    // hold the objective or the current row.
    SmartPtr<double> val_;
    // With m_ = 2, the bounds of constraint 1 are at position 1 and those of variable 0 at
    // position 2.
    SmartPtr<double> lo_;
    SmartPtr<double> up_;
    SmartPtr<int> idx_;
    SmartPtr<TvoBoundKey> keys_;
    // Holds variables only, so it is indexed by j directly, without the m_ offset that the bounds
    // and keys need.
    SmartPtr<TvoVarType> types_;
};

// The order matters. The matrix is prepared before the counts are read, the counts drive both the
// name check and the array sizes, and WriteBounds has to run before WriteTypeSection because it
// fills types_.
void LpWriter::Write() {
    TVO_TRY {
        ReadParameters();
        out_.setf(std::ios_base::scientific, std::ios_base::floatfield);
        out_.precision(precision_);
        out_ << L"/* File written by Tarvo Optimization Tools */\n\n\n";

        model_.PrepareMatrix();
        model_.GetCons(&m_);
        model_.GetVars(&n_);
        model_.GetANz64(&nz_);
        DecideNames();
        if (!quiet_) {
            log_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Writing LP file " << m_ << L" cons " << n_
                                                        << L" vars " << nz_ << L" non zeroes" << std::endl;
        }

        // Never empty, so the getters always receive an array.
        const unsigned long items =
            std::max(1UL, static_cast<unsigned long>(m_) + static_cast<unsigned long>(n_));
        val_.AllocPtr(items, __FILE__, __LINE__);
        lo_.AllocPtr(items, __FILE__, __LINE__);
        up_.AllocPtr(items, __FILE__, __LINE__);
        idx_.AllocPtr(items, __FILE__, __LINE__);
        keys_.AllocPtr(items, __FILE__, __LINE__);
        types_.AllocPtr(std::max(1UL, static_cast<unsigned long>(n_)), __FILE__, __LINE__);

        WriteObjective();
        WriteConstraints();
        WriteBounds();
        WriteTypeSection(L"Generals", TvoVarTypeInt);
        WriteTypeSection(L"Binaries", TvoVarTypeBin);
        out_ << L"End\n";
    }
    TVO_CATCH
}

// The number of terms per line is raised to at least 1 because the term loops take a remainder by
// it, and a zero would divide by zero.
void LpWriter::ReadParameters() {
    TVO_TRY {
        int maxLength = 0;
        model_.GetIntParam(TvoPrmIntLpWritePrecision, &precision_);
        model_.GetIntParam(TvoPrmIntLpWriteNumOnLine, &numOnLine_);
        model_.GetIntParam(TvoPrmIntLpWriteNames, &writeNames_);
        model_.GetIntParam(TvoPrmIntLpWriteFreeCons, &freeCons_);
        model_.GetIntParam(TvoPrmIntLpWriteVarOrder, &varOrder_);
        model_.GetIntParam(TvoPrmIntObjSense, &sense_);
        model_.GetIntParam(TvoPrmIntWriteNameMaxLength, &maxLength);
        maxNameLength_ = maxLength;
        numOnLine_ = std::max(1, numOnLine_);
    }
    TVO_CATCH
}

// Naming is all or nothing. One unusable name, say a variable name of 300 characters under a limit
// of 255, switches every row and variable to generic names, so stored and generated names are not
// mixed and cannot collide. Variables are checked only when the constraints pass. A writeNames_ of
// 1 forces generic names without a log message.
void LpWriter::DecideNames() {
    TVO_TRY {
        if (writeNames_ == 1) {
            generic_ = true;
            return;
        }
        const wchar_t* problem = FindNameProblem(true, m_);
        if (problem == nullptr) problem = FindNameProblem(false, n_);
        if (problem == nullptr) return;
        generic_ = true;
        if (!quiet_) {
            log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Reverting to generic names due to " << problem << L" names" << std::endl;
        }
    }
    TVO_CATCH
}

const wchar_t* LpWriter::FindNameProblem(bool constraints, int count) {
    TVO_TRY {
        for (int k = 0; k < count; ++k) {
            int length = 0;
            if (constraints) {
                model_.GetNameLengthConsIW(k, &length);
            } else {
                model_.GetNameLengthVarsIW(k, &length);
            }
            // Length is tested before the text is fetched, so StoredName is reached from here only
            // with a positive length within the limit.
            if (length <= 0) return L"unset";
            if (length > maxNameLength_) return L"long";
            // A name the reader would split, drop or take for a keyword cannot be written as it is.
            if (!LpIsReadableName(StoredName(constraints, k, length).c_str())) return L"invalid";
        }
        return nullptr;
    }
    TVO_CATCH
}

void LpWriter::WriteObjective() {
    TVO_TRY {
        out_ << (sense_ == TvoObjSenseMax ? L"Maximize\n" : L"Minimize\n");
        if (generic_) {
            line_ = L" obj: ";
        } else {
            int length = 0;
            // The buffer has one extra character for the terminator, and the later resize cuts the
            // name at its first null, so the length test counts only real characters.
            model_.GetObjNameLengthW(&length);
            std::wstring name(static_cast<std::size_t>(std::max(0, length)) + 1, L'\0');
            model_.GetObjNameW(&name[0]);
            name.resize(std::wcslen(name.c_str()));
            // A name that would not read back as the objective's label would garble the objective.
            const bool breaks = static_cast<long long>(name.size()) > std::max(254LL, maxNameLength_) ||
                                name.find_first_of(L" \t\r\n*:\\") != std::wstring::npos;
            // Only the label falls back to "obj" here; a name such as "my cost" contains a blank
            // and is replaced, while rows and variables keep their stored names.
            line_ = breaks ? L"obj" : name;
            line_ += L": ";
        }
        double* obj = val_.GetPtr();
        model_.GetObjVars(obj);
        int count = 0;
        for (int j = 0; j < n_; ++j) {
            const double c = obj[j];
            // With varOrder_ at 1 the zero coefficients are written too, so the objective lists
            // every variable in index order. Otherwise only nonzero terms appear.
            if (c == 0.0 && varOrder_ != 1) continue;
            // Counts written terms, not variables, so skipped zeros do not shorten a line. With 5
            // per line, the break comes before the 6th and 11th terms.
            if (count > 0 && count % numOnLine_ == 0) line_ += L"\n\t";
            if (std::isinf(c)) {
                // The reader takes an infinity only with its sign attached.
                line_ += c < 0.0 ? L" -inf" : L" +inf";
            } else if (count > 0) {
                // Later terms get a spaced sign followed by the magnitude, while a positive first
                // term has no sign. Generic names, precision 4 and coefficients 3, 0, -2 with
                // zeros skipped give "obj: 3.0000e+00 x0 - 2.0000e+00 x2".
                line_ += c < 0.0 ? L" - " : L" + ";
                AppendNumber(std::fabs(c));
            } else if (c < 0.0) {
                line_ += L" - ";
                AppendNumber(-c);
            } else {
                AppendNumber(c);
            }
            line_ += L' ';
            AppendName(false, j);
            ++count;
        }
        EndLine();
        out_ << L'\n';
    }
    TVO_CATCH
}

void LpWriter::WriteConstraints() {
    TVO_TRY {
        out_ << L"Subject To\n";
        const TvoBoundKey* keys = keys_.GetPtr();
        const double* lo = lo_.GetPtr();
        const double* up = up_.GetPtr();
        model_.GetKeyCons(keys_.GetPtr());
        model_.GetLoCons(lo_.GetPtr());
        model_.GetUpCons(up_.GetPtr());
        for (int i = 0; i < m_; ++i) {
            const TvoBoundKey key = keys[i];
            // Free rows are left out unless freeCons_ is 1. Generic names use the model's own row
            // number, so after a skipped row 1 the next label is still c2.
            if (key == TvoBndFr && freeCons_ != 1) continue;
            line_ = L" ";
            AppendName(true, i);
            line_ += L':';
            // A range or free row is written with a bound on both sides; the left one must come
            // before the terms, and the switch after them adds the right one.
            if (key == TvoBndRa) {
                line_ += L' ';
                AppendNumber(lo[i]);
                line_ += L" <=";
            } else if (key == TvoBndFr) {
                line_ += L" -infinity <=";
            }

            // Repeated entries may make a row longer than the work arrays.
            int rowNz = 0;
            model_.GetANzConsI(i, &rowNz);
            // The arrays start with one slot per constraint and variable. With 2 constraints and 3
            // variables that is 5, so a row of 7 entries makes both grow to 7. Testing val_ is
            // enough because the two are always allocated with equal sizes.
            if (static_cast<unsigned long>(rowNz) > val_.count_) {
                val_.AllocPtr(static_cast<unsigned long>(rowNz), __FILE__, __LINE__);
                idx_.AllocPtr(static_cast<unsigned long>(rowNz), __FILE__, __LINE__);
            }
            // Fetched inside the loop, after the possible reallocation, since pointers taken
            // earlier could refer to the replaced arrays.
            const double* val = val_.GetPtr();
            const int* idx = idx_.GetPtr();
            model_.GetAConsI(i, &rowNz, idx_.GetPtr(), val_.GetPtr());

            int count = 0;
            for (int p = 0; p < rowNz; ++p) {
                const double v = val[p];
                if (v == 0.0) continue;
                if (count > 0 && count % numOnLine_ == 0) line_ += L"\n\t";
                const double magnitude = std::fabs(v);
                if (std::isinf(v)) {
                    line_ += v > 0.0 ? L" +inf " : L" -inf ";
                } else {
                    line_ += v > 0.0 ? L" + " : L" - ";
                    // A coefficient of exactly 1 or -1 is shown by its sign alone. Entries 1 and
                    // -2.5 in row 0 with lower bound 3 give "c0: + x0 - 2.5000e+00 x1 >=
                    // 3.0000e+00" at precision 4.
                    if (magnitude != 1.0) AppendNumber(magnitude);
                    if (count > 0 || magnitude != 1.0) line_ += L' ';
                }
                AppendName(false, idx[p]);
                ++count;
            }

            switch (key) {
                case TvoBndLo:
                    line_ += L" >= ";
                    AppendNumber(lo[i]);
                    break;
                case TvoBndFx:
                    line_ += L" = ";
                    AppendNumber(lo[i]);
                    break;
                case TvoBndFr:
                    line_ += L" <= +infinity";
                    break;
                default:  // upper bound and range
                    line_ += L" <= ";
                    AppendNumber(up[i]);
                    break;
            }
            EndLine();
        }
    }
    TVO_CATCH
}

// Variable data goes behind the m_ constraint slots of the shared arrays. Variables whose bounds
// match the reader's defaults produce no line; the defaults depend on the type, so an integer
// variable in [0, 1] is written although a binary one is not.
void LpWriter::WriteBounds() {
    TVO_TRY {
        out_ << L"\nBounds\n";
        TvoBoundKey* keys = keys_.GetPtr() + m_;
        double* lo = lo_.GetPtr() + m_;
        double* up = up_.GetPtr() + m_;
        TvoVarType* types = types_.GetPtr();
        model_.GetKeyVars(keys);
        model_.GetLoVars(lo);
        model_.GetUpVars(up);
        model_.GetTypeVars(types);
        for (int j = 0; j < n_; ++j) {
            const TvoBoundKey key = keys[j];
            const TvoVarType type = types[j];
            // The bounds the reader gives without a line.
            if (key == TvoBndLo && lo[j] == 0.0 && (type == TvoVarTypeCont || type == TvoVarTypeInt))
                continue;
            if (key == TvoBndRa && lo[j] == 0.0 && up[j] == 1.0 && type == TvoVarTypeBin) continue;
            line_ = L" ";
            switch (key) {
                case TvoBndFr:
                    AppendName(false, j);
                    line_ += L" free";
                    break;
                // The open upper side is spelled out: variable 3 with lower bound 2 gives
                // "2.0000e+00 <= x3 <= +inf".
                case TvoBndLo:
                    AppendNumber(lo[j]);
                    line_ += L" <= ";
                    AppendName(false, j);
                    line_ += L" <= +inf";
                    break;
                case TvoBndUp:
                    line_ += L"-inf <= ";
                    AppendName(false, j);
                    line_ += L" <= ";
                    AppendNumber(up[j]);
                    break;
                case TvoBndRa:
                    AppendNumber(lo[j]);
                    line_ += L" <= ";
                    AppendName(false, j);
                    line_ += L" <= ";
                    AppendNumber(up[j]);
                    break;
                // Both bounds of a fixed variable are equal, so the lower one alone is written.
                default:  // fixed
                    AppendName(false, j);
                    line_ += L" = ";
                    AppendNumber(lo[j]);
                    break;
            }
            EndLine();
        }
    }
    TVO_CATCH
}

// Relies on types_ as filled by WriteBounds. The header is written even when no variable has the
// type.
void LpWriter::WriteTypeSection(const wchar_t* header, TvoVarType type) {
    TVO_TRY {
        const TvoVarType* types = types_.GetPtr();
        out_ << L'\n' << header << L'\n';
        for (int j = 0; j < n_; ++j) {
            if (types[j] != type) continue;
            line_.clear();
            AppendName(false, j);
            EndLine();
        }
    }
    TVO_CATCH
}

// Returns a reference to the shared nameBuf_, which the next call overwrites, so callers must use
// or copy the text at once. The buffer is one character longer than the name during the fetch, to
// hold the terminator, and is then cut back.
const std::wstring& LpWriter::StoredName(bool constraint, int k, int length) {
    TVO_TRY {
        nameBuf_.assign(static_cast<std::size_t>(length) + 1, L'\0');
        if (constraint) {
            model_.GetNameConsIW(k, &nameBuf_[0]);
        } else {
            model_.GetNameVarsIW(k, &nameBuf_[0]);
        }
        nameBuf_.resize(static_cast<std::size_t>(length));
        return nameBuf_;
    }
    TVO_CATCH
}

void LpWriter::AppendName(bool constraint, int k) {
    TVO_TRY {
        if (generic_) {
            // Numbers are zero-based, and the differing prefixes keep constraint 0 (c0) apart from
            // variable 0 (x0).
            line_ += constraint ? L'c' : L'x';
            line_ += std::to_wstring(k);
            return;
        }
        int length = 0;
        if (constraint) {
            model_.GetNameLengthConsIW(k, &length);
        } else {
            model_.GetNameLengthVarsIW(k, &length);
        }
        line_ += StoredName(constraint, k, length);
    }
    TVO_CATCH
}

// Appends to line_ with precision_ digits after the point, so 1234.5 at precision 4 becomes
// "1.2345e+03" and further digits are rounded away. The longest result takes precision_ + 8
// characters (sign, digit, point and a three-digit exponent), which fits the 64-character buffer
// up to a precision of 56.
void LpWriter::AppendNumber(double value) {
    TVO_TRY {
        // Only these forms of the non-finite values read back: a signed infinity word, and no
        // word at all for a value that is not a number.
        if (std::isinf(value)) {
            line_ += value > 0.0 ? L"+inf" : L"-inf";
            return;
        }
        if (std::isnan(value)) {
            log_.Logs(TvoStrError, LogSrcGeneral, false)
                << L"The LP file cannot hold a number that is not a number" << std::endl;
            // The unfinished line is never sent, but lines already passed to EndLine remain in the
            // output.
            TVO_THROW(TvoRetNan);
        }
        // Locale-free, as the stream prints a double in scientific notation in the classic locale.
        char text[64];
        const std::to_chars_result r =
            std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, precision_);
        TVO_ASSERT(r.ec == std::errc());
        for (const char* p = text; p < r.ptr; ++p) line_.push_back(static_cast<wchar_t>(*p));
    }
    TVO_CATCH
}

// Leaves line_ empty, so the next piece of output starts from nothing.
void LpWriter::EndLine() {
    TVO_TRY {
        line_ += L'\n';
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        line_.clear();
    }
    TVO_CATCH
}

}  // namespace

void WriteLpText(LpWriteSource& model, Tools& tools, Log& log, std::wostream& out, bool quiet) {
    TVO_TRY {
        LpWriter writer(model, tools, log, out, quiet);
        writer.Write();
    }
    TVO_CATCH
}

}  // namespace tvo

// The fixed-MPS writer, for instantiation over a model type and a stream type (see
// write/mpswriter.h): the library instantiates it for Model in write/mpswriter.cpp.
#ifndef TVO_WRITE_MPSWRITER_IPP
#define TVO_WRITE_MPSWRITER_IPP

#include <algorithm>
#include <cwchar>
#include <ostream>
#include <string>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "write/mpswriter.h"

namespace tvo {

namespace mpswrite {

// Names longer than this fail; shorter ones are written whole.
constexpr int kMaxNameLength = 200;

template <class M>
class MpsWriter {
public:
    MpsWriter(M& model, Log& log, std::wostream& out, bool quiet)
        : model_(model),
          log_(log),
          out_(out),
          quiet_(quiet),
          keys_(Work<TvoBoundKey>()),
          declared_(Work<char>()),
          sosMember_(Work<char>()),
          entryIdx_(Work<int>()),
          entryVal_(Work<double>()),
          sosIdx_(Work<int>()),
          sosWeights_(Work<double>()) {}

    void Write() {
        TVO_TRY {
            out_ << L"* File written by Tarvo Optimization Tools *\n";
            out_ << L"NAME          MPSMODEL\n";
            int sense = TvoObjSenseMin;
            model_.GetIntParam(TvoPrmIntObjSense, &sense);
            if (sense == TvoObjSenseMax) out_ << L"OBJSENSE\n    MAX\n";
            out_ << L"ROWS\n";
            MpsFinishMatrix(model_);
            model_.GetCons(&m_);
            model_.GetVars(&n_);
            long long nz = 0;
            model_.GetANz64(&nz);
            ReadObjName();
            ChooseNames();
            if (!quiet_) {
                log_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Writing MPS file " << m_ << L" cons " << n_
                                                            << L" vars " << nz << L" non zeroes" << std::endl;
            }
            int freeCons = 0;
            model_.GetIntParam(TvoPrmIntMpsWriteFreeCons, &freeCons);
            writeFree_ = freeCons == 1;
            WriteRows();
            MarkSosMembers();
            WriteColumns();
            WriteRhs();
            if (ranged_) WriteRanges();
            WriteBounds();
            if (numSos_ > 0) WriteSos();
            out_ << L"ENDATA\n";
            if (semi_ > 0) {
                log_.Logs(TvoStrWarning, LogSrcGeneral, false)
                    << L"Semi-continuous and semi-integer types are not written to the mps file, variables "
                       L"written "
                       L"as continuous : "
                    << semi_ << std::endl;
            }
        }
        TVO_CATCH
    }

private:
    template <class T>
    TvoVector<T> Work() {
        return TvoVector<T>(MemStl<T>(&MpsModelTools(model_).GetMem()->GetMemAlloc(), MemStatOther));
    }

    [[noreturn]] void Fail(const wchar_t* message, int index) {
        log_.Logs(TvoStrError, LogSrcGeneral, false) << message << index << std::endl;
        TVO_THROW(TvoRetWriteMpsFile);
    }

    void ChooseNames() {
        TVO_TRY {
            int generic = 0;
            model_.GetIntParam(TvoPrmIntMpsWriteNames, &generic);
            generic_ = generic == 1;
            if (!Carried(objName_.c_str())) objName_ = L"OBJ";
            for (int i = 0; i < m_ && !generic_; ++i) {
                int len = 0;
                model_.GetNameLengthConsIW(i, &len);
                generic_ = len == 0;
            }
            for (int j = 0; j < n_ && !generic_; ++j) {
                int len = 0;
                model_.GetNameLengthVarsIW(j, &len);
                generic_ = len == 0;
            }
            if (generic_ && generic != 1 && !quiet_) {
                log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"Reverting to generic names due to unset names" << std::endl;
            }
            if (!generic_ && !NamesReadBack()) {
                generic_ = true;
                if (!quiet_) {
                    log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                        << L"Reverting to generic names due to names the MPS format cannot hold" << std::endl;
                }
            }
            // Under generic names the objective row must not take a constraint's name ("R" and an
            // index).
            if (generic_ && objName_.size() > 1 && objName_[0] == L'R' &&
                objName_.find_first_not_of(L"0123456789", 1) == std::wstring::npos) {
                objName_ = L"OBJ";
            }
        }
        TVO_CATCH
    }

    // A name is one blank-separated token, and from the second token of a line on a "$" starts a
    // comment: a name with a blank or a control character, or one starting with "$", would come
    // back as another name or not at all.
    static bool Carried(const wchar_t* name) {
        if (name[0] == L'$') return false;
        for (const wchar_t* c = name; *c != L'\0'; ++c) {
            if (*c <= L' ' || *c == 0x7F) return false;
        }
        return true;
    }

    // Whether every model name comes back from the file as the same row or column: each is carried
    // and no two rows (the objective row among them) or two columns share a name, which the
    // reader would refuse or merge. Names longer than the limit are left to fail as they always do.
    bool NamesReadBack() {
        TVO_TRY {
            TvoVector<wchar_t> text(Work<wchar_t>());
            TvoVector<std::size_t> start(Work<std::size_t>());
            auto collect = [&](int count, bool rows) {
                text.clear();
                start.clear();
                if (rows) {
                    start.push_back(0);
                    text.insert(text.end(), objName_.c_str(), objName_.c_str() + objName_.size() + 1);
                }
                for (int k = 0; k < count; ++k) {
                    int len = 0;
                    if (rows)
                        model_.GetNameLengthConsIW(k, &len);
                    else
                        model_.GetNameLengthVarsIW(k, &len);
                    if (len > kMaxNameLength) continue;
                    start.push_back(text.size());
                    text.resize(text.size() + static_cast<std::size_t>(len) + 1);
                    wchar_t* name = &text[start.back()];
                    if (rows)
                        model_.GetNameConsIW(k, name);
                    else
                        model_.GetNameVarsIW(k, name);
                    name[len] = L'\0';
                    if (!Carried(name)) return false;
                }
                const wchar_t* base = text.data();
                std::sort(start.begin(), start.end(), [base](std::size_t a, std::size_t b) {
                    return std::wcscmp(base + a, base + b) < 0;
                });
                for (std::size_t k = 1; k < start.size(); ++k) {
                    if (std::wcscmp(base + start[k - 1], base + start[k]) == 0) return false;
                }
                return true;
            };
            return collect(m_, true) && collect(n_, false);
        }
        TVO_CATCH
    }

    // An objective row without a name could not be read back.
    void ReadObjName() {
        TVO_TRY {
            int len = 0;
            model_.GetObjNameLengthW(&len);
            objName_.assign(static_cast<std::size_t>(len) + 1, L'\0');
            model_.GetObjNameW(&objName_[0]);
            objName_.resize(static_cast<std::size_t>(len));
            if (objName_.empty()) objName_ = L"OBJ";
        }
        TVO_CATCH
    }

    // The name of constraint i (or variable i) in buf; a model name longer than the limit fails
    // when asked to test.
    const wchar_t* ConName(int i, std::wstring& buf, bool test) {
        TVO_TRY {
            if (generic_) return Generic(L"R", i, buf);
            int len = 0;
            model_.GetNameLengthConsIW(i, &len);
            if (test && len > kMaxNameLength) Fail(L"Too long name on constraint : ", i);
            buf.assign(static_cast<std::size_t>(len) + 1, L'\0');
            model_.GetNameConsIW(i, &buf[0]);
            buf.resize(static_cast<std::size_t>(len));
            return buf.c_str();
        }
        TVO_CATCH
    }
    const wchar_t* VarName(int j, std::wstring& buf, bool test) {
        TVO_TRY {
            if (generic_) return Generic(L"V", j, buf);
            int len = 0;
            model_.GetNameLengthVarsIW(j, &len);
            if (test && len > kMaxNameLength) Fail(L"Too long name on variable : ", j);
            buf.assign(static_cast<std::size_t>(len) + 1, L'\0');
            model_.GetNameVarsIW(j, &buf[0]);
            buf.resize(static_cast<std::size_t>(len));
            return buf.c_str();
        }
        TVO_CATCH
    }
    // The prefix and the index ("R%d", "V%d"); the buffer's room is reused.
    static const wchar_t* Generic(const wchar_t* prefix, int index, std::wstring& buf) {
        buf.assign(prefix);
        const std::size_t first = buf.size();
        unsigned value = static_cast<unsigned>(index);
        do {
            buf.push_back(static_cast<wchar_t>(L'0' + value % 10));
            value /= 10;
        } while (value != 0);
        std::reverse(buf.begin() + static_cast<std::ptrdiff_t>(first), buf.end());
        return buf.c_str();
    }

    // A constraint's row is in the file unless it is free and free rows are not written.
    bool RowWritten(int i) const { return writeFree_ || keys_[i] != TvoBndFr; }

    void WriteRows() {
        TVO_TRY {
            WriteMpsLine(out_, L"N", objName_.c_str(), nullptr, nullptr, true, 0.0, 0.0);
            keys_.resize(static_cast<std::size_t>(m_));
            for (int i = 0; i < m_; ++i) {
                model_.GetKeyConsI(i, &keys_[i]);
                const wchar_t* type = nullptr;
                switch (keys_[i]) {
                    case TvoBndLo:
                        type = L"G";
                        break;
                    case TvoBndUp:
                        type = L"L";
                        break;
                    case TvoBndRa:
                        type = L"L";
                        ranged_ = true;
                        break;
                    case TvoBndFx:
                        type = L"E";
                        break;
                    case TvoBndFr:
                        type = writeFree_ ? L"N" : nullptr;
                        break;
                    default:
                        Fail(L"Unknown bound key on constraint : ", i);
                }
                if (type != nullptr)
                    WriteMpsLine(out_, type, ConName(i, rowName1_, true), nullptr, nullptr, true, 0, 0);
            }
        }
        TVO_CATCH
    }

    // Members of special ordered sets are declared in COLUMNS even without entries.
    void MarkSosMembers() {
        TVO_TRY {
            sosMember_.assign(static_cast<std::size_t>(n_), 0);
            model_.GetSos(&numSos_);
            for (int s = 0; s < numSos_; ++s) {
                int count = ReadSet(s);
                for (int k = 0; k < count; ++k) sosMember_[sosIdx_[k]] = 1;
            }
        }
        TVO_CATCH
    }

    // The members of set s into sosIdx_ and sosWeights_; returns their number.
    int ReadSet(int s) {
        TVO_TRY {
            int count = 0;
            model_.GetNzSosI(s, &count);
            if (sosIdx_.size() < static_cast<std::size_t>(count)) {
                sosIdx_.resize(static_cast<std::size_t>(count));
                sosWeights_.resize(static_cast<std::size_t>(count));
            }
            sosType_ = 1;
            if (count > 0)
                model_.GetSosI(s, &count, &sosType_, sosIdx_.data(), sosWeights_.data());
            else
                model_.GetSosI(s, &count, &sosType_, nullptr, nullptr);
            return count;
        }
        TVO_CATCH
    }

    void WriteColumns() {
        TVO_TRY {
            out_ << L"COLUMNS\n";
            declared_.assign(static_cast<std::size_t>(n_), 0);
            for (int j = 0; j < n_; ++j) {
                const wchar_t* name = VarName(j, varName_, true);
                int count = 0;
                model_.GetANzVarsI(j, &count);
                if (entryIdx_.size() < static_cast<std::size_t>(count)) {
                    entryIdx_.resize(static_cast<std::size_t>(count));
                    entryVal_.resize(static_cast<std::size_t>(count));
                }
                if (count > 0) model_.GetAVarsI(j, &count, entryIdx_.data(), entryVal_.data());
                TvoVarType type = TvoVarTypeCont;
                model_.GetTypeVarsI(j, &type);
                double c = 0.0;
                model_.GetObjVarsI(j, &c);
                if (type == TvoVarTypeSemiCont || type == TvoVarTypeSemiInt) ++semi_;
                if (type == TvoVarTypeInt) out_ << L"    MARK000   'MARKER'                 'INTORG'\n";
                bool objWritten = c == 0.0;
                bool lineWritten = false;
                for (int p = 0; p < count; p += 2) {
                    const bool first = EntryWritten(p);
                    const bool second = p + 1 < count && EntryWritten(p + 1);
                    if (first && second) {
                        WriteMpsLine(out_, nullptr, name, ConName(entryIdx_[p], rowName1_, false),
                                     ConName(entryIdx_[p + 1], rowName2_, false), true, entryVal_[p],
                                     entryVal_[p + 1]);
                    } else if (first || second) {
                        const int e = first ? p : p + 1;
                        const bool withObj = first && p + 1 == count && !objWritten;
                        WriteMpsLine(out_, nullptr, name, ConName(entryIdx_[e], rowName1_, false),
                                     withObj ? objName_.c_str() : nullptr, true, entryVal_[e], c);
                        objWritten = objWritten || withObj;
                    } else if (!objWritten) {
                        WriteMpsLine(out_, nullptr, name, objName_.c_str(), nullptr, true, c, 0.0);
                        objWritten = true;
                    } else {
                        continue;
                    }
                    lineWritten = true;
                }
                // A column the bounds or a set will name must be declared: a zero objective
                // entry does it when no entry of its own was written.
                if (!objWritten || (!lineWritten && (count > 0 || sosMember_[j] != 0))) {
                    WriteMpsLine(out_, nullptr, name, objName_.c_str(), nullptr, true, c, 0.0);
                    lineWritten = true;
                }
                declared_[j] = lineWritten ? 1 : 0;
                if (type == TvoVarTypeInt) out_ << L"    MARK000   'MARKER'                 'INTEND'\n";
            }
        }
        TVO_CATCH
    }

    bool EntryWritten(int p) const { return entryVal_[p] != 0.0 && RowWritten(entryIdx_[p]); }

    // The right-hand side of constraint i, when it has one.
    bool Rhs(int i, double* rhs) {
        TVO_TRY {
            switch (keys_[i]) {
                case TvoBndLo:
                case TvoBndFx:
                    model_.GetLoConsI(i, rhs);
                    return true;
                case TvoBndUp:
                case TvoBndRa:
                    model_.GetUpConsI(i, rhs);
                    return true;
                default:
                    return false;
            }
        }
        TVO_CATCH
    }

    void WriteRhs() {
        TVO_TRY {
            out_ << L"RHS\n";
            double fix = 0.0;
            model_.GetObjFix(&fix);
            if (fix != 0.0) WriteMpsLine(out_, nullptr, L"RHS1", objName_.c_str(), nullptr, true, -fix, 0.0);
            for (int i = 0; i < m_; i += 2) {
                double v[2] = {0.0, 0.0};
                int written[2];
                int k = 0;
                for (int r = i; r < i + 2 && r < m_; ++r) {
                    if (RowWritten(r) && Rhs(r, &v[k]) && v[k] != 0.0) written[k++] = r;
                }
                if (k == 0) continue;
                WriteMpsLine(out_, nullptr, L"RHS1", ConName(written[0], rowName1_, false),
                             k == 2 ? ConName(written[1], rowName2_, false) : nullptr, true, v[0], v[1]);
            }
        }
        TVO_CATCH
    }

    void WriteRanges() {
        TVO_TRY {
            out_ << L"RANGES\n";
            for (int i = 0; i < m_; ++i) {
                if (keys_[i] != TvoBndRa) continue;
                double lo = 0.0;
                double up = 0.0;
                model_.GetLoConsI(i, &lo);
                model_.GetUpConsI(i, &up);
                WriteMpsLine(out_, nullptr, L"RANGE", ConName(i, rowName1_, false), nullptr, true, up - lo,
                             0.0);
            }
        }
        TVO_CATCH
    }

    void Bound(const wchar_t* type, const wchar_t* name, double value) {
        WriteMpsLine(out_, type, L"BND1", name, nullptr, true, value, 0.0);
    }

    void WriteBounds() {
        TVO_TRY {
            out_ << L"BOUNDS\n";
            for (int j = 0; j < n_; ++j) {
                if (declared_[j] == 0) continue;
                const wchar_t* name = VarName(j, varName_, false);
                TvoVarType type = TvoVarTypeCont;
                TvoBoundKey key = TvoBndLo;
                double lo = 0.0;
                double up = 0.0;
                model_.GetTypeVarsI(j, &type);
                model_.GetKeyVarsI(j, &key);
                model_.GetLoVarsI(j, &lo);
                model_.GetUpVarsI(j, &up);
                if (type == TvoVarTypeBin) Bound(L"BV", name, 0.0);
                switch (key) {
                    case TvoBndLo:
                        if (lo != 0.0) Bound(L"LO", name, lo);
                        break;
                    case TvoBndUp:
                        Bound(L"UP", name, up);
                        Bound(L"MI", name, 0.0);
                        break;
                    case TvoBndRa:
                        if (lo != 0.0) Bound(L"LO", name, lo);
                        Bound(L"UP", name, up);
                        break;
                    case TvoBndFx:
                        Bound(L"FX", name, lo);
                        break;
                    case TvoBndFr:
                        Bound(L"FR", name, 0.0);
                        break;
                    default:
                        Fail(L"Unknown bound key on variable : ", j);
                }
            }
        }
        TVO_CATCH
    }

    // One set after the other, each under its own name; a type line wherever the type changes.
    void WriteSos() {
        TVO_TRY {
            out_ << L"SOS\n";
            int typeInForce = 0;
            std::wstring setName;
            for (int s = 0; s < numSos_; ++s) {
                const int count = ReadSet(s);
                const int type = sosType_ == 2 ? 2 : 1;
                if (type != typeInForce) {
                    WriteMpsLine(out_, type == 2 ? L"S2" : L"S1", L"SOS", nullptr, nullptr, true, 0.0, 0.0);
                    typeInForce = type;
                }
                Generic(L"SOS", s, setName);
                if (count == 0)
                    WriteMpsLine(out_, nullptr, setName.c_str(), nullptr, nullptr, true, 0.0, 0.0);
                for (int k = 0; k < count; ++k) {
                    WriteMpsLine(out_, nullptr, setName.c_str(), VarName(sosIdx_[k], varName_, false),
                                 nullptr, true, sosWeights_[k], 0.0);
                }
            }
        }
        TVO_CATCH
    }

    M& model_;
    Log& log_;
    std::wostream& out_;
    bool quiet_;
    int m_ = 0;
    int n_ = 0;
    bool generic_ = false;
    bool writeFree_ = false;
    bool ranged_ = false;
    int numSos_ = 0;
    int sosType_ = 1;
    long long semi_ = 0;
    std::wstring objName_;
    std::wstring rowName1_;
    std::wstring rowName2_;
    std::wstring varName_;
    TvoVector<TvoBoundKey> keys_;
    TvoVector<char> declared_;
    TvoVector<char> sosMember_;
    TvoVector<int> entryIdx_;
    TvoVector<double> entryVal_;
    TvoVector<int> sosIdx_;
    TvoVector<double> sosWeights_;
};

}  // namespace mpswrite

template <class M, class T>
void WriteMpsFile(M& model, Log& log, T& out, bool quiet) {
    TVO_TRY {
        mpswrite::MpsWriter<M> writer(model, log, out, quiet);
        writer.Write();
    }
    TVO_CATCH
}

}  // namespace tvo

#endif  // TVO_WRITE_MPSWRITER_IPP

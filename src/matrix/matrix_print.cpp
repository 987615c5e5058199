// Printing rows, columns and the non-zero pattern to the log. Printing applies the pending
// changes and may leave the storage in the printed order; the summary also merges repeated
// positions and packs the storage.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cwchar>
#include <iomanip>
#include <ostream>
#include <string_view>

#include "logging/log.h"
#include "logging/lognumber.h"
#include "matrix/matrix.h"
#include "names/names.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Falls back to "unset" for a missing table, an item past its end or a null name. A negative item
// is not caught here; the printing methods pass only checked or counted indices.
const wchar_t* NameOf(const Names* names, int item) {
    if (names == nullptr || item >= names->GetSize()) return L"unset";
    const wchar_t* name = names->GetName(item);
    return name != nullptr ? name : L"unset";
}

// Both settings stay on the log's stream.
void SetUpStream(Log& log, TvoStream stream) {
    // Naming the field mask clears the competing flags, such as fixed or right. SummaryLine later
    // reads the adjustment set here to decide on which side to pad.
    std::wostream& os = log.GetStream(stream);
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.setf(std::ios::left, std::ios::adjustfield);
}

// A line of the pattern summary, put together on the stack and written in one insertion: each
// field is padded to its width with the stream's fill on the side the adjustment asks for, as
// its own insertion would pad it. A stream that is not good, holds a width, asks for internal
// adjustment or delivers every insertion (unitbuf), and a number LogFormatNumber leaves to the
// stream, get the fields from there on inserted one by one.
class SummaryLine {
public:
    // The flags are read once per line, so a change to the stream's adjustment during the line is
    // not noticed. There is no destructor that writes the buffer: without End the collected text
    // is lost.
    explicit SummaryLine(std::wostream& os) : os_(os) {
        const std::ios_base::fmtflags flags = os.flags();
        direct_ = !os.good() || os.width() != 0 || (flags & std::ios_base::unitbuf) ||
                  (flags & std::ios_base::adjustfield) == std::ios_base::internal;
        left_ = (flags & std::ios_base::adjustfield) == std::ios_base::left;
    }

    SummaryLine& Text(const wchar_t* text, int width = 0) {
        if (direct_) {
            // A width of 0 is not set, so a width already waiting on the stream still applies to
            // the first field.
            if (width != 0) os_ << std::setw(width);
            os_ << text;
        } else {
            Put(text, std::wcslen(text), width);
        }
        return *this;
    }

    // The value is widened for LogFormatNumber, while the stream, if it has to print the number
    // itself, still gets an int.
    SummaryLine& Number(int value, int width = 0) {
        return PutNumber(static_cast<long long>(value), value, width);
    }
    SummaryLine& Number(double value, int width = 0) { return PutNumber(value, value, width); }

    // In direct mode the buffer is already empty, so only the line end is written.
    void End() {
        Flush();
        os_ << std::endl;
    }

private:
    static constexpr std::size_t kRoom = 256;

    // `formatted` is the value in the type LogFormatNumber takes, `value` the one the stream gets.
    template <class F, class T>
    SummaryLine& PutNumber(F formatted, T value, int width) {
        if (!direct_) {
            wchar_t digits[kLogNumberChars];
            std::size_t n = 0;
            // On success n holds the number of characters, and Put works from that length.
            if (LogFormatNumber(os_, formatted, digits, n)) {
                Put(digits, n, width);
                return *this;
            }
            // The fields collected so far must go out before the stream prints this number, or
            // they would appear behind it. From here on direct_ stays true for the rest of the
            // line.
            Flush();
            direct_ = true;
        }
        if (width != 0) os_ << std::setw(width);
        os_ << LogNumber(value);
        return *this;
    }

    // Pads but never cuts: "42" at width 10 gets 8 fill characters, while "12345" at width 3 gets
    // none and is written whole.
    void Put(const wchar_t* text, std::size_t n, int width) {
        const std::size_t pad =
            width > 0 && static_cast<std::size_t>(width) > n ? static_cast<std::size_t>(width) - n : 0;
        // A field is never split over two insertions. With 250 characters collected, a field of 10
        // would reach 260, so the buffer is written first and the field starts at 0.
        if (used_ + n + pad > kRoom) {
            Flush();
            // A field larger than the empty buffer goes straight to the stream, which does the
            // padding itself.
            if (n + pad > kRoom) {
                os_ << std::setw(width) << std::wstring_view(text, n);
                return;
            }
        }
        // The fill character is asked for only when there is padding; the blank is a filler
        // argument for the other case.
        used_ += LogPadInto(line_ + used_, text, n, n + pad, pad > 0 ? os_.fill() : L' ', left_);
    }

    void Flush() {
        if (used_ > 0) os_ << std::wstring_view(line_, used_);
        used_ = 0;
    }

    std::wostream& os_;
    // Changes only from false to true, so a line never returns to buffering.
    bool direct_;
    bool left_;
    std::size_t used_ = 0;
    // Not initialised; only the first used_ characters mean anything.
    wchar_t line_[kRoom];
};

// Accepts values within about 1e-6 of 1: 0.9999995 passes and 0.99 does not. A NaN fails both
// comparisons.
bool NearOne(double v) {
    return v + 1e-6 >= 1.0 && v - 1e-6 <= 1.0;
}
bool NearMinusOne(double v) {
    return v + 1e-6 >= -1.0 && v - 1e-6 <= -1.0;
}

}  // namespace

// The summary's tables by vector length, rows + columns + 1 entries each.
struct Matrix::PatternTables {
    // Rows plus columns stays the same when the matrix is transposed, so one set of tables serves
    // both passes. For 5 rows and 3 columns each table has 9 entries, while the passes index at
    // most up to 3 and 5.
    PatternTables(Tools* tools, MemStatTypes stat, unsigned long n)
        : count(tools, stat, n, __FILE__, __LINE__),
          minAbs(tools, stat, n, __FILE__, __LINE__),
          maxAbs(tools, stat, n, __FILE__, __LINE__),
          fx(tools, stat, n, __FILE__, __LINE__),
          ra(tools, stat, n, __FILE__, __LINE__),
          lo(tools, stat, n, __FILE__, __LINE__),
          up(tools, stat, n, __FILE__, __LINE__),
          fr(tools, stat, n, __FILE__, __LINE__),
          length(static_cast<long long>(n)) {}

    SmartPtr<int> count;
    // Smallest non-zero |a| among the vectors of that length; it keeps its start value 1e30 if
    // they have no non-zero entry.
    SmartPtr<double> minAbs;
    SmartPtr<double> maxAbs;
    // This table and the four after it count the vectors of each length by bound key.
    SmartPtr<int> fx;
    SmartPtr<int> ra;
    SmartPtr<int> lo;
    SmartPtr<int> up;
    SmartPtr<int> fr;
    long long length;
};

void Matrix::PrintVecHeader(TvoStream stream, int item, Names* names, bool network, bool rows) {
    TVO_TRY {
        const wchar_t* label =
            rows ? (network ? L"Node : " : L"Constraint : ") : (network ? L"Arc : " : L"Column : ");
        tools_.Logs(stream, LogSrcGeneral, false)
            << label << LogNumber(item) << L" name : " << NameOf(names, item) << std::endl;
    }
    TVO_CATCH
}

// Takes v in the current storage order, so the caller must have transposed to match rows, and it
// does not see pending cache changes. In network mode only entries near 1 or -1 are printed: an
// arc with -1 at node 3 and 1 at node 7 gives a From line with 3 and a To line with 7.
void Matrix::PrintVecEntries(TvoStream stream, int v, bool network, bool rows) {
    TVO_TRY {
        const wchar_t* plusOne = rows ? L" In  : " : L" To : ";
        const wchar_t* minusOne = rows ? L" Out : " : L" From   : ";
        for (int k = 0; k < size_[v]; ++k) {
            const int p = VecIdx(v)[k];
            const double x = VecVal(v)[k];
            if (!network) {
                tools_.Logs(stream, LogSrcGeneral, false) << L"  idx : " << std::setw(10) << LogNumber(p)
                                                          << L" val : " << LogNumber(x) << std::endl;
            } else if (NearOne(x) || NearMinusOne(x)) {
                tools_.Logs(stream, LogSrcGeneral, false)
                    << std::setw(10) << (NearOne(x) ? plusOne : minusOne) << std::setw(10) << LogNumber(p)
                    << std::endl;
            }
        }
    }
    TVO_CATCH
}

// The index is checked before the matrix is touched, so a bad one throws with the cache and the
// storage order unchanged. The cache is applied because PrintVecEntries reads only stored entries.
void Matrix::ApiPrintConsI(TvoStream stream, int i, Names* names, bool network) {
    TVO_TRY {
        SetUpStream(tools_, stream);
        if (i < 0 || i >= GetCons()) TVO_THROW(TvoRetPosBug);
        ApiApplyCache();
        if (colorder_) ApiTranspose();
        PrintVecHeader(stream, i, names, network, true);
        PrintVecEntries(stream, i, network, true);
    }
    TVO_CATCH
}

// vecnum_ counts rows only once the storage is row-wise, so the loop must come after the
// transpose.
void Matrix::ApiPrintCons(TvoStream stream, Names* names, bool network) {
    TVO_TRY {
        SetUpStream(tools_, stream);
        ApiApplyCache();
        if (colorder_) ApiTranspose();
        for (int i = 0; i < vecnum_; ++i) {
            PrintVecHeader(stream, i, names, network, true);
            PrintVecEntries(stream, i, network, true);
        }
    }
    TVO_CATCH
}

// Because the header goes out first, it is already in the log if applying the cache or transposing
// throws.
void Matrix::ApiPrintVarsI(TvoStream stream, int j, Names* names, bool network) {
    TVO_TRY {
        SetUpStream(tools_, stream);
        if (j < 0 || j >= GetVars()) TVO_THROW(TvoRetPosBug);
        // The column header comes before the cache is applied.
        PrintVecHeader(stream, j, names, network, false);
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        PrintVecEntries(stream, j, network, false);
    }
    TVO_CATCH
}

// Works like ApiPrintCons with the orders swapped: after the transpose v is a column, and the
// storage stays column-wise.
void Matrix::ApiPrintVars(TvoStream stream, Names* names, bool network) {
    TVO_TRY {
        SetUpStream(tools_, stream);
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        for (int j = 0; j < vecnum_; ++j) {
            PrintVecHeader(stream, j, names, network, false);
            PrintVecEntries(stream, j, network, false);
        }
    }
    TVO_CATCH
}

// Prints the column pass and then the row pass, which leaves the storage row-wise. A matrix that
// arrived column-wise is transposed back at the end; one that arrived row-wise already has its
// order again. Either data pointer may be null, and then that pass prints no bound types.
void Matrix::ApiPrintInfo(TvoStream stream, RowColData* conData, RowColData* varData, bool /*flag*/) {
    TVO_TRY {
        tools_.GetStream(stream);
        // The data must give a bound key for every row or column they stand for.
        if (varData != nullptr && varData->n_ < GetVars()) TVO_THROW(TvoRetPosBug);
        if (conData != nullptr && conData->n_ < GetCons()) TVO_THROW(TvoRetPosBug);
        const bool wasColOrder = colorder_;
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        SetUpStream(tools_, stream);

        const long long length = static_cast<long long>(sizenum_) + vecnum_ + 1;
        PatternTables tables(&tools_, stat_, static_cast<unsigned long>(length));
        PrintInfoPass(stream, true, varData, tables);
        PrintInfoPass(stream, false, conData, tables);
        if (colorder_ != wasColOrder) {
            ApiApplyCache();
            ApiTranspose();
        }
    }
    TVO_CATCH
}

// Brings the storage into the wanted order, merges and packs it, then groups the vectors by
// length. data must describe the same side as columns does, since its keys are indexed by the
// vector number.
void Matrix::PrintInfoPass(TvoStream stream, bool columns, RowColData* data, PatternTables& tables) {
    TVO_TRY {
        tools_.Logs(stream, LogSrcGeneral, false)
            << (columns ? L"Column-wise non zero pattern : " : L"Row-wise non zero pattern : ") << std::endl;
        if (colorder_ != columns) {
            ApiApplyCache();
            ApiTranspose();
            ApiApplyCache();
        }
        ElimDup(0.0);
        ElimGaps(-1.0);
        tools_.Logs(stream, LogSrcGeneral, false)
            << L" Total non-zeros     : " << LogNumber(ApiGetNz()) << std::endl;

        // A vector that repeats a position can be longer than sizenum_: it is listed under
        // sizenum_, so the tables are never indexed past their end.
        const int top = static_cast<int>(std::min(static_cast<long long>(sizenum_), tables.length - 1));
        int* count = tables.count.GetPtr();
        double* minAbs = tables.minAbs.GetPtr();
        double* maxAbs = tables.maxAbs.GetPtr();
        int* fx = tables.fx.GetPtr();
        int* ra = tables.ra.GetPtr();
        int* lo = tables.lo.GetPtr();
        int* up = tables.up.GetPtr();
        int* fr = tables.fr.GetPtr();
        for (int len = 0; len <= top; ++len) {
            // The tables still hold the previous pass's numbers, so the part in use is reset. 1e30
            // lets the first smaller non-zero value become the minimum.
            minAbs[len] = 1e30;
            maxAbs[len] = 0.0;
            count[len] = fx[len] = ra[len] = lo[len] = up[len] = fr[len] = 0;
        }

        const char* keys = data != nullptr ? data->GetKeys() : nullptr;
        for (int v = 0; v < vecnum_; ++v) {
            // With sizenum_ 3, a vector that stores 4 entries because of a repeated position is
            // counted under length 3.
            const int len = std::min(size_[v], top);
            ++count[len];
            if (keys != nullptr) {
                switch (keys[v]) {
                    case TvoBndLo:
                        ++lo[len];
                        break;
                    case TvoBndUp:
                        ++up[len];
                        break;
                    case TvoBndRa:
                        ++ra[len];
                        break;
                    case TvoBndFx:
                        ++fx[len];
                        break;
                    case TvoBndFr:
                        ++fr[len];
                        break;
                    // A key outside the five cases is not counted, so the bound counts of a length
                    // can add up to less than its vector count.
                    default:
                        break;
                }
            }
            // Runs over the full size_[v] and not over len, so entries beyond the capped length
            // still enter the minimum and maximum.
            for (int k = 0; k < size_[v]; ++k) {
                const double a = std::fabs(VecVal(v)[k]);
                // Stored zeros, such as merged repeats, would otherwise pull the minimum down to
                // 0. A NaN passes this test but fails both comparisons below and changes nothing.
                if (a == 0.0) continue;
                if (a > maxAbs[len]) maxAbs[len] = a;
                if (a < minAbs[len]) minAbs[len] = a;
            }
        }

        for (int len = 0; len <= top; ++len) {
            if (count[len] == 0) continue;
            // The temporary lives until the end of the statement, which covers the whole chain up
            // to End.
            SummaryLine(tools_.Logs(stream, LogSrcGeneral, false))
                .Text(L" non-zeros     : ")
                .Number(len, 10)
                .Text(L" count : ")
                .Number(count[len])
                .End();
            SummaryLine(tools_.Logs(stream, LogSrcGeneral, false))
                .Text(L" - numerics    : min |a| : ")
                .Number(minAbs[len])
                .Text(L" max |a| : ")
                .Number(maxAbs[len], 10)
                .End();
            // Tests data and not keys: if GetKeys gave null, the line is still printed, with all
            // counts 0.
            if (data != nullptr) {
                SummaryLine(tools_.Logs(stream, LogSrcGeneral, false))
                    .Text(L" - bound types : Fx : ")
                    .Number(fx[len], 6)
                    .Text(L" Ra : ")
                    .Number(ra[len], 6)
                    .Text(L" Lo : ")
                    .Number(lo[len], 6)
                    .Text(L" Up : ")
                    .Number(up[len], 6)
                    .Text(L" Fr : ")
                    .Number(fr[len], 6)
                    .End();
            }
            // An empty line closes the block of each length that occurs.
            tools_.Logs(stream, LogSrcGeneral, false) << std::endl;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

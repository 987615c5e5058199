// The MPS line reader: comments, fixed and free columns, fields and integer marker lines.
#include "read/mpshelper.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cwchar>
#include <ostream>

#include "logging/log.h"
#include "read/mpsnumber.h"
#include "read/mpswork.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Columns are counted from 1 as in the format's description.
constexpr int kPaddedLength = 80;
constexpr int kShortLength = 13;
const int kSeparatorColumns[] = {13, 14, 23, 24, 37, 38, 39, 48, 49, 62, 63, 64};
// First and last column of the three name fields of a fixed-column line.
const int kNameFields[3][2] = {{5, 12}, {15, 22}, {40, 47}};

bool IsBlank(wchar_t c) {
    return c == L' ';
}
bool Equal(const wchar_t* a, const wchar_t* b) {
    return a != nullptr && SameNameText(a, b);
}

// Cuts the next blank-separated token out of the text at *p; null when none is left.
wchar_t* NextToken(wchar_t** p) {
    wchar_t* s = *p;
    while (IsBlank(*s)) ++s;
    if (*s == 0) {
        *p = s;
        return nullptr;
    }
    wchar_t* token = s;
    while (*s != 0 && !IsBlank(*s)) ++s;
    if (*s != 0) *s++ = 0;
    *p = s;
    return token;
}

// The first position in [from, n) of a control character (code 0 to 31), n when there is none.
// Most lines hold none: the scan tests four characters at a time.
std::size_t FindControl(const wchar_t* text, std::size_t from, std::size_t n) {
    static_assert(sizeof(wchar_t) == 4, "wide characters of 32 bits");
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i belowZero = _mm_set1_epi32(-1);
    const __m128i blank = _mm_set1_epi32(L' ');
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i control = _mm_and_si128(_mm_cmpgt_epi32(v, belowZero), _mm_cmplt_epi32(v, blank));
        if (_mm_movemask_epi8(control) != 0) break;
    }
#endif
    for (; i < n; ++i)
        if (text[i] >= 0 && text[i] < L' ') return i;
    return n;
}

}  // namespace

MpsLineReader::MpsLineReader(Log& log, std::wistream& stream)
    : log_(&log),
      stream_(&stream),
      objSense_(TvoObjSenseMin),
      section_(MpsSecName),
      line_(0),
      error_(false),
      intMarker_(false),
      freeFormat_(false),
      numCons_(0),
      numVars_(0),
      numSos_(0),
      numSosNz_(0),
      numNz_(0) {
    ClearFields();
}

void MpsLineReader::Reset() {
    probName_.clear();
    objName_.clear();
    buffer_.clear();
    line_ = 0;
    section_ = MpsSecName;
}

void MpsLineReader::ClearFields() {
    field1_ = field2_ = field3_ = field4_ = field5_ = field6_ = nullptr;
}

bool MpsLineReader::ReadLine() {
    TVO_TRY {
        for (;;) {
            ClearFields();
            std::getline(*stream_, buffer_);
            if (stream_->fail()) return false;
            ++line_;
            if (buffer_.empty() || buffer_[0] == L'*') continue;
            // One pass: the text ends at a NUL character, as it would in a C string, and tabs and
            // line-end characters become blanks.
            wchar_t* text = &buffer_[0];
            std::size_t length = buffer_.size();
            std::size_t lastReturn = length;
            for (std::size_t i = FindControl(text, 0, length); i < length;
                 i = FindControl(text, i + 1, length)) {
                const wchar_t c = text[i];
                if (c == L'\0') {
                    length = i;
                } else if (c == L'\t' || c == L'\n' || c == L'\r') {
                    if (c == L'\r') lastReturn = i;
                    text[i] = L' ';
                }
            }
            buffer_.resize(length);
            if (length == 0) continue;
            // The short-line test looks at the text, not at the carriage return of a CRLF end.
            const std::size_t textLength = lastReturn == length - 1 ? length - 1 : length;
            if (length < static_cast<std::size_t>(kPaddedLength)) buffer_.resize(kPaddedLength, L' ');
            if (!IsBlank(buffer_[0])) {
                SplitHeaderLine();
                return true;
            }
            if (!freeFormat_) ExamineFixedColumns(textLength);
            SplitDataLine();
            if (ConsumeMarkerLine()) continue;
            return true;
        }
    }
    TVO_CATCH
}

void MpsLineReader::ExamineFixedColumns(std::size_t length) {
    TVO_TRY {
        // The line holds at least kPaddedLength characters; col(c) is column c.
        auto col = [this](int c) -> wchar_t& { return buffer_[static_cast<std::size_t>(c) - 1]; };
        int commentFrom = 0;
        if (col(15) == L'$' && IsBlank(col(14))) {
            commentFrom = 15;
        } else if (col(40) == L'$' && IsBlank(col(39))) {
            commentFrom = 40;
        }
        if (commentFrom != 0) {
            buffer_.resize(kPaddedLength);
            std::fill(buffer_.begin() + (commentFrom - 1), buffer_.end(), L' ');
        }
        bool separatorUsed = false;
        for (int c : kSeparatorColumns) separatorUsed = separatorUsed || !IsBlank(col(c));
        const bool isShort = length < static_cast<std::size_t>(kShortLength);
        if (separatorUsed && !isShort) {
            freeFormat_ = true;
            return;
        }
        bool digitInValue = false;
        for (int c = 25; c <= 36; ++c) digitInValue = digitInValue || (col(c) >= L'0' && col(c) <= L'9');
        if (digitInValue || isShort) {
            // A fixed-column name may hold blanks: they become underscores so it stays one token.
            for (const auto& field : kNameFields) {
                int first = field[0];
                int last = field[1];
                while (first <= last && IsBlank(col(first))) ++first;
                while (last >= first && IsBlank(col(last))) --last;
                for (int c = first; c <= last; ++c) {
                    if (IsBlank(col(c))) col(c) = L'_';
                }
            }
            return;
        }
        if (section_ == MpsSecColumns || section_ == MpsSecRhs || section_ == MpsSecRanges ||
            section_ == MpsSecBounds) {
            freeFormat_ = true;
        }
    }
    TVO_CATCH
}

void MpsLineReader::SplitHeaderLine() {
    wchar_t* p = &buffer_[0];
    field1_ = NextToken(&p);
    field2_ = NextToken(&p);
}

void MpsLineReader::SplitDataLine() {
    wchar_t* p = &buffer_[1];
    const wchar_t** fields[] = {&field2_, &field3_, &field4_, &field5_, &field6_};
    for (int k = 0; k < 5; ++k) {
        wchar_t* token = NextToken(&p);
        if (token == nullptr) return;
        // From the second token on, a "$" starts a comment that runs to the end of the line.
        if (k > 0 && token[0] == L'$') return;
        *fields[k] = token;
    }
}

bool MpsLineReader::ConsumeMarkerLine() {
    bool marker = Equal(field3_, L"'MARKER'");
    const wchar_t* const words[] = {field4_, field5_};
    for (int k = 0; k < 2; ++k) {
        const wchar_t* word = words[k];
        if (word == nullptr) continue;
        if (marker) {
            if (Equal(word, L"'INTORG'")) {
                intMarker_ = true;
            } else if (Equal(word, L"'INTEND'")) {
                intMarker_ = false;
            } else {
                return true;  // an unknown marker: the line is dropped without effect
            }
        }
        if (k == 0 && Equal(word, L"'MARKER'")) marker = true;
    }
    return marker;
}

void MpsLineReader::ReportSyntaxError() {
    TVO_TRY {
        Message(TvoStrError) << L"Tarvo has detected syntax error in the mps file at line : " << line_
                             << std::endl;
        section_ = MpsSecEnd;
        error_ = true;
    }
    TVO_CATCH
}

bool MpsLineReader::ConvertNumber(const wchar_t* text, double* value) {
    TVO_TRY {
        if (MpsParseNumber(text, value)) return true;
        ReportSyntaxError();
        return false;
    }
    TVO_CATCH
}

std::wostream& MpsLineReader::Message(TvoStream s) {
    return log_->Logs(s, LogSrcGeneral, false);
}

void MpsLineReader::CopyName(std::wstring& target, const wchar_t* source) {
    target.assign(source);
}

}  // namespace tvo

// The MPS line reader: comments, fixed and free columns, fields and integer marker lines.
#include "read/mpshelper.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <ostream>

#include "logging/log.h"
#include "read/filelayers.h"
#include "read/mpsnumber.h"
#include "read/mpswork.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// Columns are counted from 1 as in the format's description.
constexpr int kPaddedLength = 80;
constexpr int kShortLength = 13;
// The separator columns 13, 14, 23, 24, 37, 38, 39, 48, 49, 62, 63 and 64, as groups of four
// columns from a first one with a mask of the group's separators.
constexpr int kSeparatorGroups[][2] = {{13, 0x3}, {21, 0xC}, {37, 0x7}, {46, 0xC}, {61, 0xE}};
// The value field of a fixed-column line, columns 25 to 36, as three groups of four.
const int kValueGroups[] = {25, 29, 33};
// First columns of the three name fields of a fixed-column line, eight columns each.
const int kNameFieldStarts[] = {5, 15, 40};

bool IsBlank(wchar_t c) {
    return c == L' ';
}
bool Equal(const wchar_t* a, const wchar_t* b) {
    return a != nullptr && SameNameText(a, b);
}

// Bit k set when character k of the four at p is not a blank.
unsigned NonBlankOfFour(const wchar_t* p) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return ~static_cast<unsigned>(
               _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, _mm_set1_epi32(L' '))))) &
           0xFu;
#else
    unsigned bits = 0;
    for (int k = 0; k < 4; ++k) bits |= static_cast<unsigned>(!IsBlank(p[k])) << k;
    return bits;
#endif
}

// Bit k set when character k of the sixteen at p is not a blank.
unsigned NonBlankOfSixteen(const wchar_t* p) {
#if defined(__SSE2__)
    const __m128i* q = reinterpret_cast<const __m128i*>(p);
    // The characters narrowed with signed saturation to one byte each in order: only a blank
    // gives the blank's byte, every other code saturates or keeps another value.
    const __m128i low = _mm_packs_epi32(_mm_loadu_si128(q), _mm_loadu_si128(q + 1));
    const __m128i high = _mm_packs_epi32(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3));
    const __m128i blank = _mm_cmpeq_epi8(_mm_packs_epi16(low, high), _mm_set1_epi8(static_cast<char>(L' ')));
    return ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
#else
    return NonBlankOfFour(p) | NonBlankOfFour(p + 4) << 4 | NonBlankOfFour(p + 8) << 8 |
           NonBlankOfFour(p + 12) << 12;
#endif
}

// True when one of the four characters at p is a decimal digit.
bool DigitInFour(const wchar_t* p) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi32(v, _mm_set1_epi32(L'0' - 1)),
                                        _mm_cmplt_epi32(v, _mm_set1_epi32(L'9' + 1)));
    return _mm_movemask_epi8(digit) != 0;
#else
    bool digit = false;
    for (int k = 0; k < 4; ++k) digit |= p[k] >= L'0' && p[k] <= L'9';
    return digit;
#endif
}

// The separator columns as bits of the positions (column - 1) below 64.
constexpr std::uint64_t SeparatorBits() {
    std::uint64_t bits = 0;
    for (const auto& group : kSeparatorGroups) bits |= static_cast<std::uint64_t>(group[1]) << (group[0] - 1);
    return bits;
}

// Cuts the blank-separated tokens out of a text one after the other, each closed by a NUL in
// place of the blank that follows it. The text's non-blank characters are marked in a mask of
// 64 at a time, in which the tokens are runs of set bits.
class TokenCutter {
public:
    // The text from position from to end, where it holds a NUL (its only one from there on);
    // its first readable characters may be read, set or not, past the end.
    TokenCutter(wchar_t* text, std::size_t from, std::size_t end, std::size_t readable)
        : text_(text), end_(end), readable_(readable), base_(from), pos_(from) {
        Mark();
    }

    // The next token; null when none is left.
    wchar_t* Next() {
        for (;;) {
            if (pos_ >= end_) return nullptr;
            const std::size_t offset = pos_ - base_;
            const std::uint64_t ahead = offset < 64 ? filled_ >> offset : 0;
            if (ahead != 0) {
                pos_ += static_cast<std::size_t>(__builtin_ctzll(ahead));
                break;
            }
            Advance();
        }
        wchar_t* token = text_ + pos_;
        for (;;) {
            // Positions from the end on are unmarked, so the token stops there at the latest.
            const std::uint64_t gaps = ~filled_ >> (pos_ - base_);
            if (gaps != 0) {
                pos_ += static_cast<std::size_t>(__builtin_ctzll(gaps));
                break;
            }
            Advance();
        }
        if (pos_ < end_) text_[pos_++] = L'\0';
        return token;
    }

private:
    void Advance() {
        base_ += 64;
        pos_ = base_;
        Mark();
    }
    // Bit k of filled_: position base_ + k holds a non-blank before the end.
    void Mark() {
        filled_ = 0;
        const std::size_t stop = std::min(base_ + 64, end_);
        std::size_t i = base_;
        for (; i + 16 <= stop; i += 16)
            filled_ |= static_cast<std::uint64_t>(NonBlankOfSixteen(text_ + i)) << (i - base_);
        // The last part of the window in one more sixteen when they can be read, the marks from
        // the end on cleared.
        if (i < stop && i + 16 <= readable_) {
            filled_ |= static_cast<std::uint64_t>(NonBlankOfSixteen(text_ + i)) << (i - base_);
            filled_ &= (std::uint64_t{1} << (stop - base_)) - 1;
            return;
        }
        for (; i + 4 <= stop; i += 4)
            filled_ |= static_cast<std::uint64_t>(NonBlankOfFour(text_ + i)) << (i - base_);
        for (; i < stop; ++i) filled_ |= static_cast<std::uint64_t>(!IsBlank(text_[i])) << (i - base_);
    }

    wchar_t* text_;
    std::size_t end_;
    std::size_t readable_;
    std::size_t base_;
    std::size_t pos_;
    std::uint64_t filled_ = 0;
};

// The first position in [from, n) of a control character (code 0 to 31), n when there is none.
// Most lines hold none: the scan tests sixteen characters at a time.
std::size_t FindControl(const wchar_t* text, std::size_t from, std::size_t n) {
    static_assert(sizeof(wchar_t) == 4, "wide characters of 32 bits");
    std::size_t i = from;
#if defined(__SSE2__)
    const auto load = [&](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    };
    const __m128i belowZero = _mm_set1_epi32(-1);
    const __m128i blank = _mm_set1_epi32(L' ');
    const auto control = [&](std::size_t at) {
        const __m128i v = load(at);
        return _mm_and_si128(_mm_cmpgt_epi32(v, belowZero), _mm_cmplt_epi32(v, blank));
    };
    // Sixteen at a time, the characters narrowed with signed saturation to one byte each in
    // order, so the first set bit is the place; then four at a time. Saturation keeps 0 to 31 as
    // they are and takes every other code outside them, so the bytes are tested instead.
    const __m128i byteBelowZero = _mm_set1_epi8(-1);
    const __m128i byteBlank = _mm_set1_epi8(static_cast<char>(L' '));
    for (; i + 16 <= n; i += 16) {
        const __m128i low = _mm_packs_epi32(load(i), load(i + 4));
        const __m128i high = _mm_packs_epi32(load(i + 8), load(i + 12));
        const __m128i bytes = _mm_packs_epi16(low, high);
        const __m128i control16 =
            _mm_and_si128(_mm_cmpgt_epi8(bytes, byteBelowZero), _mm_cmplt_epi8(bytes, byteBlank));
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(control16));
        if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    for (; i + 4 <= n; i += 4) {
        const unsigned bits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(control(i))));
        if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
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
      numNz_(0),
      direct_(dynamic_cast<WideFromBytesBuf*>(stream.rdbuf())) {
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
            if (!GetLine()) return false;
            ++line_;
            if (buffer_.empty() || buffer_[0] == L'*') continue;
            // One pass: the text ends at a NUL character, as it would in a C string, and tabs and
            // line-end characters become blanks.
            wchar_t* text = &buffer_[0];
            std::size_t length = buffer_.size();
            std::size_t lastReturn = length;
            if (lineControls_ == LineControlsFinalReturn) {
                lastReturn = length - 1;
                text[lastReturn] = L' ';
            }
            for (std::size_t i = lineControls_ != LineControlsUnknown ? length : FindControl(text, 0, length);
                 i < length; i = FindControl(text, i + 1, length)) {
                const wchar_t c = text[i];
                if (c == L'\0') {
                    length = i;
                } else if (c == L'\t' || c == L'\n' || c == L'\r') {
                    if (c == L'\r') lastReturn = i;
                    text[i] = L' ';
                }
            }
            buffer_.Cut(length);
            if (length == 0) continue;
            // The short-line test looks at the text, not at the carriage return of a CRLF end.
            const std::size_t textLength = lastReturn == length - 1 ? length - 1 : length;
            buffer_.Pad(static_cast<std::size_t>(kPaddedLength));
            if (!IsBlank(buffer_[0])) {
                SplitHeaderLine(EndTextAt(length));
                return true;
            }
            LineMarks marks = MarkPaddedLine(length);
            if (!freeFormat_) ExamineFixedColumns(textLength, marks);
            SplitDataLine(EndTextAt(length), marks);
            if (ConsumeMarkerLine()) continue;
            return true;
        }
    }
    TVO_CATCH
}

std::size_t MpsLineReader::EndTextAt(std::size_t length) {
    if (length >= buffer_.size()) return buffer_.size();
    buffer_[length] = L'\0';
    return length;
}

bool MpsLineReader::GetLine() {
    lineControls_ = LineControlsUnknown;
    if (direct_ == nullptr) {
        std::getline(*stream_, streamLine_);
        buffer_.clear();
        buffer_.append(streamLine_.data(), streamLine_.size());
        return !stream_->fail();
    }
    buffer_.clear();
    // std::getline's sentry: a stream in an error or end state gives no line.
    if (!stream_->good()) {
        stream_->setstate(std::ios_base::failbit);
        return false;
    }
    typedef std::wstreambuf::traits_type Traits;
    bool extracted = false;
    try {
        for (;;) {
            const wchar_t* begin = direct_->ReadyBegin();
            const std::size_t n = static_cast<std::size_t>(direct_->ReadyEnd() - begin);
            if (n == 0) {
                if (Traits::eq_int_type(direct_->sgetc(), Traits::eof())) break;
                continue;
            }
            // The line feed is a control character: the first control found is most often it or
            // the carriage return just before it, which spares ReadLine its own scan.
            const std::size_t control = FindControl(begin, 0, n);
            const wchar_t* feed = nullptr;
            if (control < n) {
                const bool crlf = begin[control] == L'\r' && control + 1 < n && begin[control + 1] == L'\n';
                if (begin[control] == L'\n' || crlf) {
                    feed = begin + control + (crlf ? 1 : 0);
                    if (!extracted) lineControls_ = crlf ? LineControlsFinalReturn : LineControlsNone;
                } else {
                    feed = std::wmemchr(begin + control, L'\n', n - control);
                }
            }
            const std::size_t take = feed != nullptr ? static_cast<std::size_t>(feed - begin) : n;
            buffer_.append(begin, take);
            if (feed != nullptr) {
                direct_->Take(take + 1);
                return true;
            }
            direct_->Take(take);
            extracted = true;
        }
    } catch (...) {
        // As std::getline does: a failure of the buffer makes the stream bad.
        stream_->setstate(std::ios_base::badbit);
        return false;
    }
    stream_->setstate(extracted ? std::ios_base::eofbit : std::ios_base::eofbit | std::ios_base::failbit);
    return extracted;
}

MpsLineReader::LineMarks MpsLineReader::MarkPaddedLine(std::size_t length) {
    // Positions from length on up to 80 are the blanks that pad the line: only the sixteens that
    // hold some of the text are looked at.
    const wchar_t* text = &buffer_[0];
    std::uint64_t low = 0;
    for (std::size_t k = 0; k < 4 && 16 * k < length; ++k)
        low |= static_cast<std::uint64_t>(NonBlankOfSixteen(text + 16 * k)) << (16 * k);
    return LineMarks{low, length > 64 ? NonBlankOfSixteen(text + 64) : 0u};
}

void MpsLineReader::ExamineFixedColumns(std::size_t length, LineMarks& marks) {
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
            buffer_.Cut(kPaddedLength);
            std::fill(&col(commentFrom), &col(kPaddedLength) + 1, L' ');
            marks.low &= (std::uint64_t{1} << (commentFrom - 1)) - 1;
            marks.high = 0;
        }
        const bool separatorUsed = (marks.low & SeparatorBits()) != 0;
        const bool isShort = length < static_cast<std::size_t>(kShortLength);
        if (separatorUsed && !isShort) {
            freeFormat_ = true;
            return;
        }
        bool digitInValue = false;
        for (const int first : kValueGroups) digitInValue |= DigitInFour(&col(first));
        if (digitInValue || isShort) {
            // A fixed-column name may hold blanks: they become underscores so it stays one token.
            // Bit k of the mask marks a non-blank k columns into the field; the blanks between its
            // first and last non-blank are the ones to change. Most names hold none: those fields
            // have one start of a run of marks at most (the fields do not touch, so their runs
            // are cut at their edges).
            std::uint64_t fieldMarks = 0;
            for (const int start : kNameFieldStarts)
                fieldMarks |= marks.low & (std::uint64_t{0xFF} << (start - 1));
            const std::uint64_t runStarts = fieldMarks & ~(fieldMarks << 1);
            for (const int start : kNameFieldStarts) {
                const unsigned starts = static_cast<unsigned>(runStarts >> (start - 1)) & 0xFFu;
                if ((starts & (starts - 1u)) == 0) continue;
                const unsigned filled = static_cast<unsigned>(marks.low >> (start - 1)) & 0xFFu;
                const int first = __builtin_ctz(filled);
                const int last = 31 - __builtin_clz(filled);
                unsigned inner = ~filled & ((2u << last) - 1u) & ~((1u << first) - 1u);
                marks.low |= static_cast<std::uint64_t>(inner) << (start - 1);
                for (; inner != 0; inner &= inner - 1u) col(start + __builtin_ctz(inner)) = L'_';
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

void MpsLineReader::SplitHeaderLine(std::size_t end) {
    TokenCutter tokens(&buffer_[0], 0, end, buffer_.size() + 1);
    field1_ = tokens.Next();
    field2_ = tokens.Next();
}

void MpsLineReader::SplitDataLine(std::size_t end, const LineMarks& marks) {
    static constexpr const wchar_t* MpsLineReader::* kFields[] = {
        &MpsLineReader::field2_, &MpsLineReader::field3_, &MpsLineReader::field4_, &MpsLineReader::field5_,
        &MpsLineReader::field6_};
    if (end > static_cast<std::size_t>(kPaddedLength)) {
        SplitLongDataLine(end);
        return;
    }
    // The text ends within the marked positions and every position from the end on is a blank,
    // so the marks alone give the tokens: a token starts where a mark follows a blank and ends
    // where a blank follows a mark, the k-th start and the k-th end being token k's (position 0
    // is a blank). The last end lies at 80 at the latest.
    wchar_t* const text = &buffer_[0];
    const std::uint64_t carry = marks.low >> 63;
    std::uint64_t startsLow = marks.low & ~(marks.low << 1);
    std::uint64_t startsHigh = marks.high & ~((marks.high << 1) | carry);
    std::uint64_t endsLow = ~marks.low & (marks.low << 1);
    std::uint64_t endsHigh = ~marks.high & ((marks.high << 1) | carry);
    for (int k = 0; k < 5; ++k) {
        std::size_t from = 0;
        if (startsLow != 0) {
            from = static_cast<std::size_t>(__builtin_ctzll(startsLow));
            startsLow &= startsLow - 1;
        } else if (startsHigh != 0) {
            from = 64 + static_cast<std::size_t>(__builtin_ctzll(startsHigh));
            startsHigh &= startsHigh - 1;
        } else {
            return;
        }
        std::size_t to = 0;
        if (endsLow != 0) {
            to = static_cast<std::size_t>(__builtin_ctzll(endsLow));
            endsLow &= endsLow - 1;
        } else {
            to = 64 + static_cast<std::size_t>(__builtin_ctzll(endsHigh));
            endsHigh &= endsHigh - 1;
        }
        if (to < end) text[to] = L'\0';
        wchar_t* token = text + from;
        // From the second token on, a "$" starts a comment that runs to the end of the line.
        if (k > 0 && token[0] == L'$') return;
        this->*kFields[k] = token;
    }
}

void MpsLineReader::SplitLongDataLine(std::size_t end) {
    const wchar_t** fields[] = {&field2_, &field3_, &field4_, &field5_, &field6_};
    TokenCutter tokens(&buffer_[0], 1, end, buffer_.size() + 1);
    for (int k = 0; k < 5; ++k) {
        wchar_t* token = tokens.Next();
        if (token == nullptr) return;
        if (k > 0 && token[0] == L'$') return;
        *fields[k] = token;
    }
}

bool MpsLineReader::ConsumeMarkerLine() {
    // A marker line names 'MARKER' in its second or third token; most lines quote neither.
    const bool quoted3 = field3_ != nullptr && field3_[0] == L'\'';
    const bool quoted4 = field4_ != nullptr && field4_[0] == L'\'';
    if (!quoted3 && !quoted4) return false;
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

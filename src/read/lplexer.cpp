/*
 * Splits one line of LP text into keywords, labels, names, senses and numbers by moving a cursor
 * over it. The small character tests at the top decide where tokens end, and the public functions
 * are built on them, so a change to the blank or number characters shifts token borders
 * everywhere. Nothing is kept between calls except the C locale that number conversion uses.
 */
#include "read/lplexer.h"

#include <locale.h>
#include <stdlib.h>
#ifdef __APPLE__
#include <xlocale.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cwchar>

namespace tvo {

// Entries must be lower case, because MatchKeyword folds the text and not the keyword. Their order
// does not matter for prefixes: 's.t.' fails on the entry 's.t', as a point and not a blank
// follows there, and matches the next one.
LpKeywordGroup LpKeysMax = {L"max", L"maximize", nullptr};
LpKeywordGroup LpKeysMin = {L"min", L"minimize", nullptr};
LpKeywordGroup LpKeysSubjectTo = {L"subject to",       L"s.t", L"s.t.", L"such that", L"lazy con",
                                  L"lazy constraints", nullptr};
LpKeywordGroup LpKeysBounds = {L"bounds", L"bound", nullptr};
LpKeywordGroup LpKeysGenerals = {L"gen", L"generals", nullptr};
LpKeywordGroup LpKeysIntegers = {L"int", L"integer", nullptr};
LpKeywordGroup LpKeysBinaries = {L"binaries", L"bin", L"binary", nullptr};
LpKeywordGroup LpKeysEnd = {L"end", nullptr};

namespace {

// The blanks all lie below code 64: tab, line feed, carriage return, space, asterisk.
constexpr std::uint64_t kBlankMask = (1ULL << 9) | (1ULL << 10) | (1ULL << 13) | (1ULL << 32) | (1ULL << 42);

inline std::uint32_t Code(wchar_t c) {
    return static_cast<std::uint32_t>(c);
}

// The range test must come first, since shifting a 64-bit value by 64 or more is undefined. The
// unsigned code also keeps negative wide characters out of the mask.
inline bool IsBlank(wchar_t c) {
    return Code(c) < 64 && ((kBlankMask >> Code(c)) & 1U) != 0;
}

inline bool IsBlankOrEnd(wchar_t c) {
    return c == L'\0' || IsBlank(c);
}

inline bool IsNumberChar(wchar_t c) {
    return c == L'+' || c == L'-' || c == L'.' || (c >= L'0' && c <= L'9');
}

inline bool IsSenseChar(wchar_t c) {
    return c == L'<' || c == L'>' || c == L'=';
}

// Keywords are ASCII; folding only A-Z keeps the match independent of the host's locale.
inline wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

// Length of the keyword when it stands at pos followed by a blank or the end, else 0.
std::size_t MatchKeyword(const wchar_t* pos, const wchar_t* keyword) {
    std::size_t k = 0;
    for (; keyword[k] != L'\0'; ++k) {
        if (pos[k] == L'\0' || AsciiLower(pos[k]) != keyword[k]) return 0;
    }
    // This end test keeps a name such as 'bin1' from matching 'bin'.
    return IsBlankOrEnd(pos[k]) ? k : 0;
}

std::size_t MatchGroup(const wchar_t* pos, const wchar_t* const* group) {
    for (; *group != nullptr; ++group) {
        const std::size_t len = MatchKeyword(pos, *group);
        if (len != 0) return len;
    }
    return 0;
}

// The characters at pos lower-case to word (which is lower-case ASCII); none may be the end.
bool MatchesWord(const wchar_t* pos, const char* word) {
    for (std::size_t k = 0; word[k] != '\0'; ++k) {
        if (pos[k] == L'\0' || AsciiLower(pos[k]) != static_cast<wchar_t>(word[k])) return false;
    }
    return true;
}

// The C locale, made once: number text is decimal with a point whatever the host installed.
locale_t ClassicLocale() {
    // Made on first use and kept until the program ends. If newlocale fails, the result is 0 and
    // ConvertNumber refuses all numbers.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// One whole decimal number in [begin, end), as a stream extraction would take it: the text must
// be used up and the value must not overflow (an underflow gives its rounded value).
bool ConvertNumber(const wchar_t* begin, const wchar_t* end, double& value) {
    const std::ptrdiff_t len = end - begin;
    // The upper limit keeps the text and its terminator inside the buffer below.
    if (len <= 0 || len > kLpMaxNumberLength) return false;
    char text[kLpMaxNumberLength + 1];
    for (std::ptrdiff_t k = 0; k < len; ++k) text[k] = static_cast<char>(begin[k]);  // number characters only
    text[len] = '\0';
    const locale_t loc = ClassicLocale();
    if (loc == static_cast<locale_t>(0)) return false;
    char* stop = nullptr;
    const int savedErrno = errno;
    // Cleared so that an ERANGE left by earlier code is not taken for an overflow; the caller's
    // value is put back after the conversion.
    errno = 0;
    const double v = strtod_l(text, &stop, loc);
    // ERANGE is reported for underflow as well, so the infinite result is what tells the two
    // apart: '1e-400' is accepted, '1e+400' is not.
    const bool overflow = errno == ERANGE && std::isinf(v);
    errno = savedErrno;
    // Signs count as number characters, so '3+4' arrives as one run; strtod_l stops at the '+' and
    // the run is refused.
    if (stop != text + len || overflow) return false;
    value = v;
    return true;
}

const wchar_t* SkipNumberRun(const wchar_t* p) {
    while (IsNumberChar(*p)) ++p;
    return p;
}

}  // namespace

bool LpIsEnd(const wchar_t* pos) {
    return *pos == L'\0';
}

bool LpIsSpace(const wchar_t* pos) {
    return IsBlank(*pos);
}

void LpSkipSpace(const wchar_t*& cursor) {
    while (IsBlank(*cursor)) ++cursor;
}

void LpDropCommentLine(wchar_t* pos) {
    for (const wchar_t* p = pos; *p != L'\0'; ++p) {
        if (*p == L'\\') {
            *pos = L'\0';
            return;
        }
    }
}

bool LpIsKeyword(const wchar_t* pos, const wchar_t* const* group) {
    return MatchGroup(pos, group) != 0;
}

bool LpReadKeyword(const wchar_t*& cursor, const wchar_t* const* group) {
    const std::size_t len = MatchGroup(cursor, group);
    if (len == 0) return false;
    cursor += len;
    return true;
}

bool LpIsSense(const wchar_t* pos) {
    return IsSenseChar(*pos);
}

bool LpReadSense(const wchar_t*& cursor, TvoBoundKey& sense) {
    LpSkipSpace(cursor);
    const wchar_t c = *cursor;
    if (c == L'<') {
        sense = TvoBndUp;
    } else if (c == L'>') {
        sense = TvoBndLo;
    } else if (c == L'=') {
        const wchar_t next = cursor[1];
        // '=<' and '=>' read like '<=' and '>='; a single '=' or '==' is an equality.
        sense = next == L'<' ? TvoBndUp : (next == L'>' ? TvoBndLo : TvoBndFx);
    } else {
        return false;
    }
    while (IsSenseChar(*cursor)) ++cursor;
    LpSkipSpace(cursor);
    return true;
}

// The colon must close the token: 'c1:' is a label, 'c1:x' and 'c1 :' are not.
bool LpIsLabel(const wchar_t* pos) {
    if (!LpIsNameStart(pos)) return false;
    const wchar_t* p = pos;
    while (!IsBlankOrEnd(*p)) ++p;
    return p[-1] == L':';  // p > pos: the first character is not a blank
}

// 'a:b:' gives the label 'a' and leaves the cursor on 'b:'. On false the cursor and the label may
// already have changed, so test with LpIsLabel first. A label that was read is never empty,
// because a colon cannot start a name.
bool LpReadLabel(const wchar_t*& cursor, std::wstring& label) {
    if (!LpIsNameStart(cursor)) return false;
    label.clear();
    while (*cursor != L':') {
        if (IsBlankOrEnd(*cursor)) return false;
        label.push_back(*cursor);
        ++cursor;
    }
    ++cursor;
    LpSkipSpace(cursor);
    return true;
}

bool LpIsNameStart(const wchar_t* pos) {
    static const wchar_t kPunctuation[] = L"!\"#$%&()/,;?@_|{}~";
    const wchar_t c = *pos;
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) return true;
    // wcschr also finds the terminator of the list, so the end of the line has to be ruled out
    // first.
    return c != L'\0' && std::wcschr(kPunctuation, c) != nullptr;
}

// A sense character does not end a name: 'x<=3' is one name, so an operator behind a name needs a
// blank in front of it. On false the name is empty and the cursor has not moved.
bool LpReadName(const wchar_t*& cursor, std::wstring& name) {
    const wchar_t* p = cursor;
    while (!IsBlankOrEnd(*p) && *p != L'+' && *p != L'-') ++p;
    name.assign(cursor, p);
    if (p == cursor) return false;
    cursor = p;
    LpSkipSpace(cursor);
    return true;
}

bool LpIsNumberStart(const wchar_t* pos) {
    return IsNumberChar(*pos);
}

bool LpReadNumber(const wchar_t*& cursor, double& value) {
    LpSkipSpace(cursor);
    value = 0.0;
    const wchar_t first = *cursor;
    const bool signChar = first == L'+' || first == L'-';
    // The sign must touch the word: '+ inf' is a bare sign followed by a name. Text behind the
    // three letters is not tested, so '+infinity' reads the same as '+inf'.
    if (signChar && MatchesWord(cursor + 1, "inf")) {
        LpSkipToken(cursor);
        value = first == L'+' ? kLpInfinity : -kLpInfinity;
        return true;
    }
    const bool negative = first == L'-';
    if (signChar) {
        ++cursor;
        // Blanks may separate the sign from its digits, as in '- 3'. A second sign belongs to the
        // number run, so '- -3' gives 3.
        LpSkipSpace(cursor);
    }
    const wchar_t* begin = cursor;
    const wchar_t* end = SkipNumberRun(begin);
    // '2e+3' gives 2000, but '2e3' stops before the 'e' and gives 2, with 'e3' left over as the
    // next name.
    if (*end == L'e' && (end[1] == L'+' || end[1] == L'-')) end = SkipNumberRun(end + 2);
    // Moved before the conversion, so the cursor has passed the run even when the answer is false.
    cursor = end;
    if (end == begin) {
        if (!signChar) return false;
        value = negative ? -1.0 : 1.0;
        LpSkipSpace(cursor);
        return true;
    }
    double v = 0.0;
    if (!ConvertNumber(begin, end, v)) return false;
    value = negative ? -v : v;
    LpSkipSpace(cursor);
    return true;
}

bool LpIsFree(const wchar_t* pos) {
    return MatchesWord(pos, "free");
}

void LpSkipToken(const wchar_t*& cursor) {
    while (!IsBlankOrEnd(*cursor)) ++cursor;
    LpSkipSpace(cursor);
}

}  // namespace tvo

// Token functions of the LP text format.
//
// Stateless helpers over one zero-terminated line of wide characters. A test function looks at a
// position and never moves it; a read function takes a cursor by reference and, on success, leaves
// it on the next token (usually after the blanks behind the one just read). None of them reports
// an error: every answer is true or false and the reader decides what a false means.
#ifndef TVO_READ_LPLEXER_H
#define TVO_READ_LPLEXER_H

#include <string>

#include "tarvo.h"

namespace tvo {

// A keyword group: wide keywords in search order, ended by a null entry.
typedef const wchar_t* const LpKeywordGroup[];

extern LpKeywordGroup LpKeysMax;
extern LpKeywordGroup LpKeysMin;
extern LpKeywordGroup LpKeysSubjectTo;
extern LpKeywordGroup LpKeysBounds;
extern LpKeywordGroup LpKeysGenerals;
extern LpKeywordGroup LpKeysIntegers;
extern LpKeywordGroup LpKeysBinaries;
extern LpKeywordGroup LpKeysEnd;

// The value a signed infinity in the text reads as.
constexpr double kLpInfinity = 1e50;
// Longest number text, in characters, that a number read accepts.
constexpr int kLpMaxNumberLength = 255;

bool LpIsEnd(const wchar_t* pos);
// Tab, line feed, carriage return, space and the asterisk.
bool LpIsSpace(const wchar_t* pos);
void LpSkipSpace(const wchar_t*& cursor);
// A line holding a backslash anywhere reads as empty: the character at pos becomes the terminator.
void LpDropCommentLine(wchar_t* pos);

// A keyword of the group, in any case, followed by a blank or the end of the line.
bool LpIsKeyword(const wchar_t* pos, const wchar_t* const* group);
// As LpIsKeyword; on true the cursor moves by the keyword's length (the blank behind stays).
bool LpReadKeyword(const wchar_t*& cursor, const wchar_t* const* group);

bool LpIsSense(const wchar_t* pos);
// '<' reads as TvoBndUp, '>' as TvoBndLo, '=' as decided by the character behind it. The cursor
// always passes the leading blanks; on true it also passes the whole operator run and blanks.
bool LpReadSense(const wchar_t*& cursor, TvoBoundKey& sense);

// A name-start character whose token (up to a blank or the end) ends with a colon.
bool LpIsLabel(const wchar_t* pos);
// The text up to the first colon, into label; on true the cursor passes the colon and blanks.
bool LpReadLabel(const wchar_t*& cursor, std::wstring& label);

bool LpIsNameStart(const wchar_t* pos);
// The longest run without blanks, '+' and '-'; on true the cursor passes it and the blanks.
bool LpReadName(const wchar_t*& cursor, std::wstring& name);

// '+', '-', '.' or a digit.
bool LpIsNumberStart(const wchar_t* pos);
// A number, a bare sign (1 or -1) or a signed infinity. An exponent is only a lower-case 'e'
// followed by a sign. On false the value is 0.
bool LpReadNumber(const wchar_t*& cursor, double& value);

// The four characters at pos are "free" in any case; what follows is not looked at.
bool LpIsFree(const wchar_t* pos);
// Moves to the next blank or the end, then past the blanks.
void LpSkipToken(const wchar_t*& cursor);

}  // namespace tvo

#endif  // TVO_READ_LPLEXER_H

/*
 * Parses LP text line by line into lists of terms, rows, bounds and variable types, and calls
 * Build once the text has ended. Read takes a content line through DispatchKeyword, which may
 * switch section_, then LineStart, which looks for a label, then TokenLoop, where section_ picks
 * the step that handles the next token. The steps share cursor_, which points into line_, so
 * reading another line moves them all to new text. Terms may run over a line end; start_,
 * waiting_, bareSign_ and coef_ carry their state across steps and lines. Errors are logged with
 * the line number and end the read with TvoRetReadLpFile.
 */
#include "read/lpreader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <ostream>

#include "logging/log.h"
#include "memmanager/memman.h"
#include "read/lplexer.h"
#include "read/lpreaderstate.h"
#include "read/lpreadtarget.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The messages end in a blank because RaiseAtLine writes the line number straight behind them.
const wchar_t* const kMsgTwoObjectives = L"The LP reader has detected more than one objective sense at line ";
const wchar_t* const kMsgNoObjective = L"The LP reader has detected missing objective at ";
const wchar_t* const kMsgTwoSubjectLines = L"The LP reader has detected more than one subject line at line ";
const wchar_t* const kMsgTwoBoundSections =
    L"The LP reader has detected more than one bound section at line ";
const wchar_t* const kMsgBadCoefficient = L"The LP reader can not read a coefficient at line ";
const wchar_t* const kMsgLineBreak = L"The LP reader detected wrong linebreak at line ";
const wchar_t* const kMsgObjectiveToken = L"The LP reader expected a coefficient at line ";
const wchar_t* const kMsgConstraintToken =
    L"The LP reader expected a either coefficient or equality marker at line ";
const wchar_t* const kMsgNoRhs = L"The LP reader expected a coefficient as RHS at line ";
const wchar_t* const kMsgBadRhs = L"The LP reader could not read a coefficient as RHS at line ";
const wchar_t* const kMsgInvalidBounds = L"The LP reader detected invalid bounds at line ";
const wchar_t* const kMsgNoBoundName = L"The LP reader expected a variable name at line ";
const wchar_t* const kMsgTooMany = L"The LP reader detected more items than it can hold at line ";

// Names and labels shorter than this are always accepted, whatever the name-length parameter.
constexpr long long kMinNameBuffer = 255;

template <class T>
MemStl<T> Counted(Tools& tools, MemStatTypes stat) {
    // The vectors take their memory from the memory manager of tools, booked under the given
    // statistics type.
    return MemStl<T>(&tools.GetMem()->GetMemAlloc(), stat);
}

// A keyword line of a section other than the objective.
bool StartsOtherSection(const wchar_t* pos) {
    // DispatchKeyword relies on this list to end the objective before it changes section_. A
    // section keyword left out here would lose a constant that still waits at the end of the
    // objective.
    const wchar_t* const* groups[] = {LpKeysSubjectTo, LpKeysBounds,   LpKeysGenerals,
                                      LpKeysIntegers,  LpKeysBinaries, LpKeysEnd};
    return std::any_of(std::begin(groups), std::end(groups),
                       [pos](const wchar_t* const* group) { return LpIsKeyword(pos, group); });
}

}  // namespace

// The reader object lives for one call. Read appends to lists that start out empty, so a second
// text needs a new reader.
void ReadLpText(LpReadTarget& model, Tools& tools, Log& log, std::wistream& in, bool unused, bool quiet) {
    TVO_TRY{
        (void)unused;
        LpReader reader(model, tools, log);
        reader.Read(in, quiet);
    }  // namespace tvo
    TVO_CATCH
}

// The sides start with the values ResetSides gives them, so an absent side has an infinite value
// on its own end even before the first row.
LpReader::LpReader(LpReadTarget& model, Tools& tools, Log& log)
    : model_(model),
      log_(log),
      in_(nullptr),
      cursor_(nullptr),
      lineNumber_(0),
      maxNameLength_(kMinNameBuffer - 1),
      section_(LpSecNone),
      coef_(1.0),
      start_(false),
      waiting_(false),
      bareSign_(false),
      objConst_(0.0),
      hasObjConst_(false),
      left_{kLpNoSense, -kLpInfThreshold},
      right_{kLpNoSense, kLpInfThreshold},
      objectiveLines_(0),
      constraintLines_(0),
      boundsLines_(0),
      rowCount_(0),
      varCount_(0),
      nonZeros_(0),
      varNames_(tools),
      objIdx_(Counted<int>(tools, MemStatOther)),
      objVal_(Counted<double>(tools, MemStatOther)),
      termIdx_(Counted<int>(tools, MemStatOther)),
      termVal_(Counted<double>(tools, MemStatOther)),
      rowBegin_(Counted<long long>(tools, MemStatOther)),
      matIdx_(Counted<int>(tools, MemStatOther)),
      matVal_(Counted<double>(tools, MemStatOther)),
      entryOf_(Counted<long long>(tools, MemStatOther)),
      rowKey_(Counted<TvoBoundKey>(tools, MemStatOther)),
      rowLo_(Counted<double>(tools, MemStatOther)),
      rowUp_(Counted<double>(tools, MemStatOther)),
      nameRow_(Counted<int>(tools, MemStatOther)),
      nameText_(Counted<LpCountedName>(tools, MemStatRowColData)),
      bndIdx_(Counted<int>(tools, MemStatOther)),
      bndKey_(Counted<TvoBoundKey>(tools, MemStatOther)),
      bndLo_(Counted<double>(tools, MemStatOther)),
      bndUp_(Counted<double>(tools, MemStatOther)),
      intIdx_(Counted<int>(tools, MemStatOther)),
      binIdx_(Counted<int>(tools, MemStatOther)) {}

// The name limit never falls below 254: a parameter of 100 gives max(255, 101) - 1 = 254, one of
// 500 gives 500. rowBegin_ gets a leading 0 so that row i always spans rowBegin_[i] up to
// rowBegin_[i + 1]. The sense is set to minimisation before the first line, and a max keyword
// overrides it later.
void LpReader::Read(std::wistream& in, bool quiet) {
    TVO_TRY {
        int maxLength = 0;
        model_.GetIntParam(TvoPrmIntWriteNameMaxLength, &maxLength);
        // 64-bit: the parameter may be INT_MAX.
        maxNameLength_ = std::max(kMinNameBuffer, static_cast<long long>(maxLength) + 1) - 1;
        rowBegin_.push_back(0);
        model_.SetIntParam(TvoPrmIntObjSense, TvoObjSenseMin);

        in_ = &in;
        while (ReadLine()) {
            if (LpIsEnd(cursor_)) continue;
            // False means the end keyword; text behind it is not read.
            if (!DispatchKeyword()) break;
            LpSkipSpace(cursor_);
            // A keyword may stand alone on its line. section_ is already switched, so the next
            // content line is treated as the first of the section.
            if (LpIsEnd(cursor_)) continue;
            LineStart();
            TokenLoop();
        }
        EndObjective();
        Build(quiet);
    }
    TVO_CATCH
}

// Comment and blank lines are counted too, so lineNumber_ matches the text. The call replaces the
// contents of line_, so pointers taken from the old cursor_ must not be used afterwards.
bool LpReader::ReadLine() {
    TVO_TRY {
        if (!std::getline(*in_, line_)) {
            line_.clear();
            // At the end of the text the cursor stands on an empty string, so callers can still
            // test it: a missing right side then fails as a normal error.
            cursor_ = line_.c_str();
            return false;
        }
        ++lineNumber_;
        wchar_t* begin = line_.data();
        LpDropCommentLine(begin);
        cursor_ = begin;
        LpSkipSpace(cursor_);
        return true;
    }
    TVO_CATCH
}

// Lines fetched here skip DispatchKeyword. After 'x + y <=' a line 'bounds' is therefore not a
// section start but a missing right side.
void LpReader::NextContentLine() {
    TVO_TRY {
        while (ReadLine()) {
            if (!LpIsEnd(cursor_)) return;
        }
    }
    TVO_CATCH
}

// Runs for content lines of any section, so a keyword as the first word of a line switches the
// section even where a term was meant to go on. That is why LpIsReadableName refuses keywords as
// names.
bool LpReader::DispatchKeyword() {
    TVO_TRY {
        const bool max = LpIsKeyword(cursor_, LpKeysMax);
        if (StartsOtherSection(cursor_)) EndObjective();
        if (max || LpIsKeyword(cursor_, LpKeysMin)) {
            if (objectiveLines_ > 0) Fail(kMsgTwoObjectives);
            ++objectiveLines_;
            section_ = LpSecObjName;
            start_ = true;
            LpSkipToken(cursor_);
            if (max) model_.SetIntParam(TvoPrmIntObjSense, TvoObjSenseMax);
        } else if (LpIsKeyword(cursor_, LpKeysSubjectTo)) {
            if (objectiveLines_ == 0) Fail(kMsgNoObjective);
            if (constraintLines_ > 0) Fail(kMsgTwoSubjectLines);
            ++constraintLines_;
            section_ = LpSecConsStart;
            // Moves by the length of the match, since these keywords may hold a blank; LpSkipToken
            // would stop in front of the 'to' of 'subject to'.
            LpReadKeyword(cursor_, LpKeysSubjectTo);
        } else if (LpIsKeyword(cursor_, LpKeysBounds)) {
            if (objectiveLines_ == 0) Fail(kMsgNoObjective);
            if (boundsLines_ > 0) Fail(kMsgTwoBoundSections);
            ++boundsLines_;
            section_ = LpSecBounds;
            LpSkipToken(cursor_);
        } else if (LpIsKeyword(cursor_, LpKeysGenerals) || LpIsKeyword(cursor_, LpKeysIntegers)) {
            // Integer and binary sections may come back several times, so there is no line counter
            // for them as there is for bounds.
            if (objectiveLines_ == 0) Fail(kMsgNoObjective);
            section_ = LpSecInts;
            LpSkipToken(cursor_);
        } else if (LpIsKeyword(cursor_, LpKeysBinaries)) {
            if (objectiveLines_ == 0) Fail(kMsgNoObjective);
            section_ = LpSecBins;
            LpSkipToken(cursor_);
        } else if (LpIsKeyword(cursor_, LpKeysEnd)) {
            LpSkipToken(cursor_);
            return false;
        }
        return true;
    }
    TVO_CATCH
}

// Handles what may stand only at the start of a line. In LpSecCons this is the one place where a
// label is recognised, so a second labelled row has to begin on a new line.
void LpReader::LineStart() {
    TVO_TRY {
        switch (section_) {
            case LpSecObjName:
                // Only a label names the objective; any other first word is already a term.
                if (LpIsLabel(cursor_)) {
                    ReadLabel();
                    model_.SetObjNameW(label_.c_str());
                    label_.clear();
                }
                // Switched on the first content behind the keyword, with or without a label, so a
                // later label is not taken for the objective's name.
                section_ = LpSecObj;
                break;
            case LpSecConsStart:
                // Drops any side left from earlier text before the first row begins.
                ResetSides();
                break;
            case LpSecCons:
                if (LpIsLabel(cursor_)) {
                    ReadLabel();
                    start_ = true;
                    // TokenLoop moves on from this state at the next token. If the label stands
                    // alone on its line, the state lasts until the next content line, and label_
                    // keeps the name until the row is closed.
                    section_ = LpSecConsStart;
                }
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// Each pass must either move the cursor or change the state that picks the next step, otherwise
// the loop would not end.
void LpReader::TokenLoop() {
    TVO_TRY {
        while (!LpIsEnd(cursor_)) {
            // Has to be tested before the steps, because ';' also counts as a name start and would
            // be read as a variable.
            if (*cursor_ == L';') {
                ++cursor_;
                continue;
            }
            if (LpIsSpace(cursor_)) {
                LpSkipSpace(cursor_);
                continue;
            }
            switch (section_) {
                case LpSecObj:
                    ObjectiveStep();
                    break;
                case LpSecConsStart:
                    if (LpIsLabel(cursor_)) {
                        ReadLabel();
                        // rowCount_ is the index of the row about to be read, as it grows only
                        // when a row is closed.
                        RecordRowName(rowCount_, label_);
                        label_.clear();
                    }
                    // start_ lets the first term go without a sign or number and lets a value in
                    // front be taken as a left side. The cursor stays put; the next pass reads the
                    // token as part of the row.
                    start_ = true;
                    section_ = LpSecCons;
                    break;
                case LpSecCons:
                    ConstraintStep();
                    break;
                case LpSecBounds:
                    BoundsEntry();
                    break;
                case LpSecInts:
                    TypeEntry(intIdx_, L"integer");
                    break;
                case LpSecBins:
                    TypeEntry(binIdx_, L"binary");
                    break;
                default:  // before the objective line
                    // Text ahead of the objective keyword is ignored without an error.
                    DropRestOfLine();
                    break;
            }
        }
    }
    TVO_CATCH
}

// While start_ is set a token that looks like a label is read as a name, because LineStart has
// already had its chance to take the objective's label. Later on, a word without a sign or number
// in front is an error unless a coefficient waits for it.
void LpReader::ObjectiveStep() {
    TVO_TRY {
        if (LpIsLabel(cursor_) && !start_) {
            // A label ends the objective and opens a constraint; its first term needs a sign or
            // number. A number waiting before it is the objective's constant, never its coefficient.
            EndObjective();
            ReadLabel();
            section_ = LpSecCons;
        } else if (LpIsNumberStart(cursor_) || waiting_ || start_) {
            TermStep(false);
        } else {
            Fail(kMsgObjectiveToken);
        }
    }
    TVO_CATCH
}

// A number still waiting here never met a name, so 'max x + 5' followed by 'subject to' adds 5 to
// the constant, while a lone sign is dropped. Clearing waiting_ makes repeated calls harmless:
// 'end' leaves section_ unchanged, so Read calls this a second time and nothing is added twice.
void LpReader::EndObjective() {
    if (section_ != LpSecObj && section_ != LpSecObjName) return;
    if (waiting_ && !bareSign_) {
        objConst_ += coef_;
        hasObjConst_ = true;
    }
    waiting_ = false;
    bareSign_ = false;
}

// Collects terms until a sense operator appears; the number behind it closes the row. For '2 <= x
// + y <= 8' TermStep stores the left side and both terms, then this method reads 8 and gets the
// range 2 to 8. Once start_ and waiting_ are clear, a token that is neither a number nor an
// operator is an error.
void LpReader::ConstraintStep() {
    TVO_TRY {
        if (LpIsNumberStart(cursor_) || waiting_ || start_) {
            TermStep(true);
            return;
        }
        LpSkipSpace(cursor_);
        TvoBoundKey sense = TvoBndFx;
        if (!LpReadSense(cursor_, sense)) Fail(kMsgConstraintToken);
        right_.sense = sense;
        if (LpIsEnd(cursor_)) NextContentLine();  // 'x + y <=' then '4' on the next line
        if (!LpIsNumberStart(cursor_)) Fail(kMsgNoRhs);
        if (!LpReadNumber(cursor_, right_.value)) Fail(kMsgBadRhs);
        TvoBoundKey key = TvoBndFr;
        double lo = 0.0;
        double up = 0.0;
        CombineSides(key, lo, up);
        CompleteRow(key, lo, up);
    }
    TVO_CATCH
}

// Reads one term, or the part of it that the line holds. A number without a name behind it may
// become a left side, a constant of the objective or a coefficient that waits. start_ is true
// until something of the expression has been read; waiting_ is true while coef_ still lacks its
// variable.
void LpReader::TermStep(bool constraint) {
    TVO_TRY {
        bool coefRead = false;
        if (LpIsNumberStart(cursor_)) {
            const double previous = coef_;
            const bool previousBare = bareSign_;
            const bool startsWithSign = *cursor_ == L'+' || *cursor_ == L'-';
            const wchar_t* const begin = cursor_;
            if (!LpReadNumber(cursor_, coef_)) Fail(kMsgBadCoefficient);
            // A bare sign gives 1 or -1 without a digit in its text. The value test is needed as
            // well, because '+inf' has no digit either, and the digit test tells '+' from '+ 1'.
            bareSign_ = std::fabs(coef_) == 1.0 &&
                        std::none_of(begin, cursor_, [](wchar_t c) { return c >= L'0' && c <= L'9'; });
            if (waiting_ && !constraint && !previousBare && startsWithSign) {
                // 'x + 3 + y': the number that waited was a constant term, not a coefficient.
                objConst_ += previous;
                hasObjConst_ = true;
            } else if (waiting_) {
                // Only a bare sign may wait for a number on the next line.
                if (std::fabs(previous) != 1.0) Fail(kMsgLineBreak);
                // A '-' at the end of one line and '3 y' on the next give -1 * 3 = -3.
                coef_ *= previous;
            }
            // Tested before start_ is cleared, since a value counts as a left side only in front
            // of the first term. start_ stays set on return, so the first name may still follow
            // without a sign.
            if (constraint && start_ && LpIsSense(cursor_)) {
                // 'value sense' in front of the expression: the left side.
                TvoBoundKey sense = TvoBndFx;
                LpReadSense(cursor_, sense);
                left_ = LpSide{sense, coef_};
                // Terms pending from before would otherwise join the row that this side opens.
                // FlushRow leaves the sides alone, so left_ remains for the new row.
                if (!termIdx_.empty()) FlushRow();
                return;
            }
            coefRead = true;
            start_ = false;
        } else {
            // No number here, so a coefficient kept from an earlier step, if there is one, now
            // belongs to what follows.
            coefRead = waiting_;
            waiting_ = false;
        }

        if (LpIsNameStart(cursor_)) {
            ReadName();
            if (!coefRead) {
                // A first term such as the 'x' in 'x + y' has no coefficient of its own, and coef_
                // may still hold an older value.
                coef_ = 1.0;
                start_ = false;
            }
            const int j = FindVariable(true);
            if (constraint) {
                termIdx_.push_back(j);
                termVal_.push_back(coef_);
                // Counts terms as they are read, before MoveTermsToMatrix merges repeated
                // variables.
                ++nonZeros_;
                start_ = false;
            } else {
                objIdx_.push_back(j);
                objVal_.push_back(coef_);
            }
            waiting_ = false;
            return;
        }

        if (constraint && !coefRead) {
            // Nothing to a term here: the same character opens the right side.
            waiting_ = false;
            // With start_ and waiting_ both clear and the cursor unmoved, ConstraintStep reads the
            // same character as an operator next. This lets a row such as 'c1: <= 4' have no
            // terms.
            start_ = false;
            return;
        }
        if (!constraint && !bareSign_ && (*cursor_ == L'+' || *cursor_ == L'-')) {
            // A number followed by the sign of the next term: a constant term.
            objConst_ += coef_;
            hasObjConst_ = true;
            waiting_ = false;
            return;
        }
        if (waiting_) {
            // A coefficient can wait once. With '+', '3' and 'y' on three lines, the 3 takes up
            // the waiting sign but finds no name on its own line, and the read fails there.
            RaiseAtLine(ErrorLine() << L"The LP reader can not read a variable name for coefficient " << coef_
                                    << L" at line ");
        }
        waiting_ = true;
        if (constraint) start_ = false;
        PassOneCharacter();
    }
    TVO_CATCH
}

// Reads one entry of the form 'value sense name sense value', where either side may be absent;
// TokenLoop calls again for further entries on the line. Unlike a row, an entry cannot go on to
// the next line. A name with no side at all gives a free bound, as 'free' does.
void LpReader::BoundsEntry() {
    TVO_TRY {
        left_.sense = kLpNoSense;
        right_.sense = kLpNoSense;
        bool free = false;
        if (LpIsNumberStart(cursor_)) {
            if (!LpReadNumber(cursor_, left_.value)) Fail(kMsgBadCoefficient);
            TvoBoundKey sense = TvoBndFx;
            if (LpIsSense(cursor_) && LpReadSense(cursor_, sense)) left_.sense = sense;
        }
        if (!LpIsNameStart(cursor_)) Fail(kMsgNoBoundName);
        ReadName();
        if (LpIsFree(cursor_)) {
            // 'free' overrides a left side already read, so the senses are cleared and
            // CombineSides yields TvoBndFr.
            left_.sense = kLpNoSense;
            right_.sense = kLpNoSense;
            free = true;
        } else if (LpIsSense(cursor_)) {
            TvoBoundKey sense = TvoBndFx;
            LpReadSense(cursor_, sense);
            right_.sense = sense;
            if (!LpIsNumberStart(cursor_)) Fail(kMsgNoRhs);
            if (!LpReadNumber(cursor_, right_.value)) Fail(kMsgBadRhs);
        }
        TvoBoundKey key = TvoBndFr;
        double lo = 0.0;
        double up = 0.0;
        CombineSides(key, lo, up);
        const int j = FindVariable(false);
        if (j < 0) FailUnknownName(L"bounds");
        bndIdx_.push_back(j);
        bndKey_.push_back(key);
        bndLo_.push_back(lo);
        bndUp_.push_back(up);
        ResetSides();
        if (free) DropRestOfLine();  // the rest of a 'free' line is ignored
    }
    TVO_CATCH
}

// Opposed senses end the read, while a reversed chain is kept with a warning: '5 <= x <= 2'
// becomes the range 2 to 5.
void LpReader::CombineSides(TvoBoundKey& key, double& lo, double& up) {
    TVO_TRY {
        bool reversed = false;
        if (!LpCombineSides(left_, right_, key, lo, up, reversed)) Fail(kMsgInvalidBounds);
        if (reversed) {
            // The side rule reads the chain as the range between its values; say so, since the
            // writer of the text may have meant an empty one.
            log_.Logs(TvoStrWarning, LogSrcGeneral, false)
                << L"The LP reader exchanged the bounds " << left_.value << L" and " << right_.value
                << L" of a chain given in reverse order at line " << lineNumber_ << std::endl;
        }
    }
    TVO_CATCH
}

void LpReader::TypeEntry(TvoVector<int>& list, const wchar_t* section) {
    TVO_TRY {
        if (!LpIsNameStart(cursor_)) {
            // Characters that cannot start a name, such as digits, are stepped over without an
            // error.
            PassOneCharacter();
            return;
        }
        ReadName();
        const int j = FindVariable(false);
        if (j < 0) FailUnknownName(section);
        list.push_back(j);
    }
    TVO_CATCH
}

// Callers have tested LpIsLabel, so LpReadLabel cannot fail and its answer is not checked. An
// empty label_ can therefore stand for a row without a name.
void LpReader::ReadLabel() {
    TVO_TRY {
        LpReadLabel(cursor_, label_);
        CheckNameLength(label_);
    }
    TVO_CATCH
}

// Callers have tested LpIsNameStart, which rules out blanks and signs, so the name has at least
// one character.
void LpReader::ReadName() {
    TVO_TRY {
        LpReadName(cursor_, name_);
        CheckNameLength(name_);
    }
    TVO_CATCH
}

void LpReader::CheckNameLength(const std::wstring& token) {
    TVO_TRY {
        if (static_cast<long long>(token.size()) > maxNameLength_) {
            RaiseAtLine(ErrorLine() << L"The LP reader detected a name longer than " << maxNameLength_
                                    << L" characters at line ");
        }
    }
    TVO_CATCH
}

// Looks among the names of this read first, then in the model. With create set, an unknown name
// gets the current varCount_ as its index; AddName and the increment must stay paired so that
// later lookups agree with the indices stored in the terms. Without create, an unknown name gives
// a negative index, which callers turn into an error.
int LpReader::FindVariable(bool create) {
    TVO_TRY {
        int j = varNames_.GetIdx(name_.c_str());
        if (j >= 0) return j;
        model_.GetIdxNameVarsW(name_.c_str(), &j);
        if (j >= 0 || !create) return j;
        if (varCount_ == INT_MAX) Fail(kMsgTooMany);
        varNames_.AddName(name_.c_str());
        return varCount_++;
    }
    TVO_CATCH
}

// nameRow_ and nameText_ grow together, so entry k of one belongs to entry k of the other. Rows
// without a label have no entry.
void LpReader::RecordRowName(int row, const std::wstring& name) {
    TVO_TRY {
        nameRow_.push_back(row);
        nameText_.emplace_back(name.data(), name.size(), MemStl<wchar_t>(nameText_.get_allocator()));
    }
    TVO_CATCH
}

// The name has to be recorded before MoveTermsToMatrix, which raises rowCount_ to the next row.
// Resetting the sides afterwards keeps a left side of this row from bounding the next one.
void LpReader::CompleteRow(TvoBoundKey key, double lo, double up) {
    TVO_TRY {
        if (!label_.empty()) {
            RecordRowName(rowCount_, label_);
            label_.clear();
        }
        rowKey_.push_back(key);
        rowLo_.push_back(lo);
        rowUp_.push_back(up);
        MoveTermsToMatrix();
        ResetSides();
        section_ = LpSecCons;
    }
    TVO_CATCH
}

void LpReader::FlushRow() {
    TVO_TRY {
        if (!label_.empty()) RecordRowName(rowCount_, label_);
        label_.clear();
        // The terms become a row of their own; it has no sides, so it is free.
        rowKey_.push_back(TvoBndFr);
        rowLo_.push_back(-kLpInfThreshold);
        rowUp_.push_back(kLpInfThreshold);
        MoveTermsToMatrix();
    }
    TVO_CATCH
}

// Closes the current row: its terms go to the matrix lists, rowBegin_ gets the row's end and
// rowCount_ grows. The caller must have added exactly one key, lower and upper value, or the row
// lists and rowCount_ drift apart.
void LpReader::MoveTermsToMatrix() {
    TVO_TRY {
        if (rowCount_ == INT_MAX) Fail(kMsgTooMany);
        // A variable named twice in a row gets one entry with the sum of its coefficients: the
        // model keeps one entry per variable and row.
        const long long rowStart = static_cast<long long>(matIdx_.size());
        for (std::size_t t = 0; t < termIdx_.size(); ++t) {
            const int j = termIdx_[t];
            if (static_cast<std::size_t>(j) >= entryOf_.size())
                entryOf_.resize(static_cast<std::size_t>(j) + 1, -1);
            long long& entry = entryOf_[static_cast<std::size_t>(j)];
            // entryOf_ holds the last matrix position of each variable, with -1 for none, and is
            // never cleared between rows. If the row starts at 5, a stored 3 is from an earlier
            // row and a new entry is made, while a stored 5 or more gets the coefficient added: '2
            // x + 3 x' leaves one entry of 5.
            if (entry >= rowStart) {
                matVal_[static_cast<std::size_t>(entry)] += termVal_[t];
                continue;
            }
            entry = static_cast<long long>(matIdx_.size());
            matIdx_.push_back(j);
            matVal_.push_back(termVal_[t]);
        }
        rowBegin_.push_back(static_cast<long long>(matIdx_.size()));
        termIdx_.clear();
        termVal_.clear();
        ++rowCount_;
    }
    TVO_CATCH
}

// The absent sides get the values -1e30 and 1e30, which LpCombineSides passes on as the open end
// of a one-sided or free result.
void LpReader::ResetSides() {
    left_ = LpSide{kLpNoSense, -kLpInfThreshold};
    right_ = LpSide{kLpNoSense, kLpInfThreshold};
}

// Lets a step get past a character it cannot use. At the end of the line it does nothing, since
// the cursor must not leave the terminated text.
void LpReader::PassOneCharacter() {
    if (!LpIsEnd(cursor_)) ++cursor_;
}

void LpReader::DropRestOfLine() {
    while (!LpIsEnd(cursor_)) ++cursor_;
}

// INT_MAX itself still passes; anything above it could not be held in an int.
void LpReader::CheckCount(std::size_t count) {
    TVO_TRY{
        if (count > static_cast<std::size_t>(INT_MAX)) Fail(kMsgTooMany);
    }
    TVO_CATCH
}

std::wostream& LpReader::ErrorLine() {
    TVO_TRY {
        return log_.Logs(TvoStrError, LogSrcGeneral, false);
    }
    TVO_CATCH
}

// Takes the stream that already holds the message, adds the last line read and throws. After a
// search for a right side that is the line where the search stopped, not the one with the
// operator.
void LpReader::RaiseAtLine(std::wostream& os) {
    os << lineNumber_ << std::endl;
    TVO_THROW(TvoRetReadLpFile);
}

// Ends in a throw, so callers rely on it not returning and go on without an else branch.
void LpReader::Fail(const wchar_t* message) {
    RaiseAtLine(ErrorLine() << message);
}

// Reports name_, so it has to be called before another name is read.
void LpReader::FailUnknownName(const wchar_t* section) {
    RaiseAtLine(ErrorLine() << L"The LP reader detected unknown variable name \"" << name_ << L"\" in "
                            << section << L" section at line ");
}

}  // namespace tvo

/*
 * Splits the lines of a LineReader into tagged records. One physical line is always held ahead in
 * line_, so that NextLine can tell whether the following line is a continuation (a leading blank)
 * and join it before the record is done. Fields end with ';' and are empty, quoted text with
 * backslash escapes, or an unquoted run classed as number or name by its first character. A read
 * error, an overlong line or a malformed field goes through Fail, which empties the record and
 * sets tag -1 with a message id; done_ then freezes the record.
 */
#include "document/ICrunch.h"

#include <algorithm>
#include <climits>

#include "document/TagNames.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"

namespace vyn {

namespace {

constexpr int kMsgCannotRead = 3101;
constexpr int kMsgBadStructure = 3102;

// GetField returns a reference, so a missing field needs an empty string that outlives every
// caller.
const std::string kNoField;

bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StartsNumber(unsigned char c)
{
    // The decimal character in force also starts a number: under ',' the field ",5" is a number
    // field.
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
           c == static_cast<unsigned char>(gDecimalChar);
}

}  // namespace

ICrunch::ICrunch(LineReader& reader) : reader_(reader)
{
    if (reader_.IsError()) {
        Fail(kMsgCannotRead);
        return;
    }
    // NextLine parses line_, the line already read, and reads on only to look for continuations;
    // without this first read it would have nothing to parse.
    if (!ReadAhead()) return;
    NextLine();
}

void ICrunch::Fail(int message)
{
    // The fields are emptied as well, so after an error GetCount is 0 and every GetField reads "".
    tag_ = -1;
    message_ = message;
    done_ = true;
    fields_.clear();
    kinds_.clear();
}

bool ICrunch::ReadAhead()
{
    reader_.ReadLine(line_, kMaxTaggedLine);
    // Kept for each line read, because the reader's flag changes with every ReadLine and NextLine
    // needs the flag of the line it is parsing.
    lineOverflow_ = reader_.IsOverflow();
    if (reader_.IsError()) {
        Fail(kMsgCannotRead);
        return false;
    }
    return true;
}

const std::string& ICrunch::GetField(int i) const
{
    return i >= 0 && i < GetCount() ? fields_[static_cast<std::size_t>(i)] : kNoField;
}

int ICrunch::GetKind(int i) const
{
    return i >= 0 && i < GetCount() ? kinds_[static_cast<std::size_t>(i)] : 0;
}

bool ICrunch::ReadReal(int i, double& value) const
{
    double v = NoValue;
    switch (ReadFileNumber(GetField(i), v)) {
    // A number past the double range is no missing value: taking it for one would empty a
    // well without a word.
    case fnCut:
    case fnOutOfRange: return false;
    case fnNumber: value = v; return true;
    default: value = NoValue; return true;
    }
}

bool ICrunch::ReadWhole(int i, long& value) const
{
    long long v = 0;
    switch (ReadFileWhole(GetField(i), v)) {
    case fnEmpty: value = 0; return true;
    case fnNumber:
        // Where long has 32 bits, a field "3000000000" reads as 2147483647.
        value = static_cast<long>(std::clamp<long long>(v, LONG_MIN, LONG_MAX));
        return true;
    default: return false;
    }
}

// Reads a quoted text from the character after its opening quote up to and including the
// ';' that ends the field, following its continuation lines.
bool ICrunch::ReadQuoted(std::size_t& pos, std::string& text)
{
    for (;;) {
        // The characters of the text up to its closing quote, all on this line.
        for (;;) {
            if (pos >= line_.size()) {
                Fail(kMsgBadStructure);
                return false;
            }
            unsigned char c = static_cast<unsigned char>(line_[pos++]);
            // The closing quote; a quote inside the text arrives as \' and is handled by the
            // escape branch below.
            if (c == '\'') break;
            if (c == '\\') {
                if (pos >= line_.size()) {
                    Fail(kMsgBadStructure);
                    return false;
                }
                c = static_cast<unsigned char>(line_[pos++]);
                if (c < 32) {
                    Fail(kMsgBadStructure);
                    return false;
                }
                text.push_back(c == 't' ? '\t' : static_cast<char>(c));
                continue;
            }
            if (c < 32) {
                Fail(kMsgBadStructure);
                return false;
            }
            text.push_back(static_cast<char>(c));
        }
        while (pos < line_.size() && line_[pos] == ' ') ++pos;
        // After the closing quote only blanks may follow on this line: then a ';' must end the
        // field, and if the line ends instead the text continues on the next one.
        if (pos < line_.size()) {
            if (line_[pos] != ';') {
                Fail(kMsgBadStructure);
                return false;
            }
            ++pos;
            return true;
        }
        // The text goes on in a continuation line: a blank, any blanks, a quote.
        if (!ReadAhead()) return false;
        // A text cut at the end of a line needs a readable continuation that fits and starts with
        // a blank; otherwise the whole block is damaged.
        if (reader_.IsEnd() || lineOverflow_ || line_.empty() || line_[0] != ' ') {
            Fail(kMsgBadStructure);
            return false;
        }
        // Position 0 is the blank that marks the line as a continuation.
        pos = 1;
        while (pos < line_.size() && line_[pos] == ' ') ++pos;
        if (pos >= line_.size() || line_[pos] != '\'') {
            Fail(kMsgBadStructure);
            return false;
        }
        ++pos;
    }
}

void ICrunch::NextLine()
{
    if (done_) return;
    fields_.clear();
    kinds_.clear();
    if (reader_.IsError()) return Fail(kMsgCannotRead);
    if (reader_.IsEnd()) {
        tag_ = 0;
        done_ = true;
        fileEnd_ = true;
        return;
    }
    // Field parsing starts at position 4, after the tag, so a shorter line is refused before
    // FindTag reads it.
    if (lineOverflow_ || line_.size() < 4) return Fail(kMsgBadStructure);
    const int tag = FindTag(line_.c_str());
    if (tag < 0) return Fail(kMsgBadStructure);

    std::size_t pos = 4;
    for (;;) {
        if (pos >= line_.size()) {
            // This read both looks for a continuation and, when there is none, leaves the next
            // record's line ahead for the following call.
            if (!ReadAhead()) return;
            // A line without a leading blank belongs to the next record; it stays in line_ and the
            // record is complete.
            if (reader_.IsEnd() || line_.empty() || line_[0] != ' ') break;
            // Overflow is checked only once the line is known to be a continuation; an overlong
            // line that begins a record is refused when that record is parsed.
            if (lineOverflow_) return Fail(kMsgBadStructure);
            pos = 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(line_[pos]);
        if (c == ' ') {
            ++pos;
        } else if (c < 32) {
            return Fail(kMsgBadStructure);
        } else if (c == ';') {
            fields_.emplace_back();
            kinds_.push_back(kFieldEmpty);
            ++pos;
        } else if (c == '\'') {
            std::string text;
            ++pos;
            if (!ReadQuoted(pos, text)) return;
            fields_.push_back(std::move(text));
            kinds_.push_back(kFieldText);
        } else if (StartsNumber(c) || c == '_' || IsLetter(c)) {
            // An unquoted field ends at the next ';' on the same physical line, with trailing
            // blanks dropped: "ab  ;" gives "ab".
            const std::size_t semi = line_.find(';', pos);
            if (semi == std::string::npos) return Fail(kMsgBadStructure);
            std::size_t end = semi;
            while (end > pos && line_[end - 1] == ' ') --end;
            fields_.push_back(line_.substr(pos, end - pos));
            // Only the first character decides: "1e3" and "-x" are number fields, "ABC" and "_x"
            // name fields.
            kinds_.push_back(StartsNumber(c) ? kFieldNumber : kFieldName);
            pos = semi + 1;
        } else {
            return Fail(kMsgBadStructure);
        }
    }
    tag_ = tag;
    // After a QEND record done_ stops further NextLine calls while fileEnd_ stays false, which is
    // how IsFileEnd tells QEND from the real end.
    done_ = tag == kTagQEND;
}

}  // namespace vyn

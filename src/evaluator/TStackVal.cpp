/*
 * Implements the language's single value type: building it, copying it, changing its kind, filling
 * vectors and rendering it as text. The kind lives in the flag bits, and only the content field
 * that matches the kind is read; the setters clear the other content through DropContent. Copy and
 * move assignment keep the receiver's own name and named bit, while the move constructor and
 * MoveFrom carry everything over and leave the source as nothing. A vector is built by
 * MakeNumberVector or MakeTextVector, then Append calls that write at the fill index.
 */
#include "evaluator/TStackVal.h"

#include <cstring>
#include <utility>

#include "evaluator/NoValue.h"
#include "evaluator/NumberText.h"
#include "platform/core/StringTable.h"

namespace vyn {

namespace {
// TextAt returns a reference, so an out-of-range index needs an empty text that outlives the call.
const std::string kEmptyText;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" (two bytes) counts as
// one character; SetTextRight pads by this count.
std::size_t Utf8Length(std::string_view s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

TStackVal::TStackVal(double number) : fFlags(svNumber), fNumber(number) {}

TStackVal TStackVal::Named(std::string_view name)
{
    TStackVal v;
    v.fFlags = svNamed;
    v.fName.assign(name);
    return v;
}

TStackVal TStackVal::Text(std::string_view text)
{
    TStackVal v;
    v.fFlags = svText;
    v.fText.assign(text);
    return v;
}

TStackVal::TStackVal(const TStackVal& other) { *this = other; }

TStackVal::TStackVal(TStackVal&& other) noexcept
    : fFlags(other.fFlags),
      fName(std::move(other.fName)),
      fNumber(other.fNumber),
      fText(std::move(other.fText)),
      fNumbers(std::move(other.fNumbers)),
      fTexts(std::move(other.fTexts)),
      fFill(other.fFill),
      fCouldBe(std::move(other.fCouldBe))
{
    other.Clear();
}

TStackVal& TStackVal::operator=(const TStackVal& other)
{
    if (this == &other) return *this;
    DropContent();
    // The named bit comes from this value and every other bit comes from the other value, kind and
    // error included. Example: a reference named "x" assigned the number 5 gets flags
    // svNamed|svNumber and keeps the name "x".
    fFlags = (fFlags & svNamed) | (other.fFlags & ~std::uint32_t(svNamed));
    fNumber = other.fNumber;
    // The fill index is not copied; it restarts at 0.
    fFill = 0;
    fCouldBe = other.fCouldBe;
    if (other.IsVector()) {
        // Only the list that matches the kind is copied. The {} literal has both bits and copies
        // neither, and DropContent has already left both empty.
        if (other.HasNumbers() && !other.HasTexts()) fNumbers = other.fNumbers;
        else if (other.HasTexts() && !other.HasNumbers()) fTexts = other.fTexts;
    } else if (other.HasTexts()) {
        fText = other.fText;
    }
    return *this;
}

TStackVal& TStackVal::operator=(TStackVal&& other) noexcept
{
    if (this == &other) return *this;
    DropContent();
    fFlags = (fFlags & svNamed) | (other.fFlags & ~std::uint32_t(svNamed));
    fNumber = other.fNumber;
    fFill = 0;
    fCouldBe = std::move(other.fCouldBe);
    fText = std::move(other.fText);
    fNumbers = std::move(other.fNumbers);
    fTexts = std::move(other.fTexts);
    // Clearing the source also drops its name, so it becomes nothing.
    other.Clear();
    return *this;
}

void TStackVal::MoveFrom(TStackVal&& other) noexcept
{
    // Unlike assignment, this replaces the name, the named bit and the fill index too.
    if (this == &other) return;
    fFlags = other.fFlags;
    fName = std::move(other.fName);
    fNumber = other.fNumber;
    fText = std::move(other.fText);
    fNumbers = std::move(other.fNumbers);
    fTexts = std::move(other.fTexts);
    fFill = other.fFill;
    fCouldBe = std::move(other.fCouldBe);
    other.Clear();
}

void TStackVal::DropContent()
{
    fCouldBe.reset();
    fText.clear();
    fNumbers.clear();
    fTexts.clear();
}

int TStackVal::Count() const
{
    if (!IsVector()) return 0;
    // A text vector counts its texts. A number vector and the {} literal count fNumbers, which
    // stays empty for {}.
    return static_cast<int>(HasTexts() && !HasNumbers() ? fTexts.size() : fNumbers.size());
}

double TStackVal::NumberAt(int i) const
{
    // This also gives NoValue for every index of a text vector, whose fNumbers is empty.
    if (i < 0 || static_cast<std::size_t>(i) >= fNumbers.size()) return NoValue;
    return fNumbers[static_cast<std::size_t>(i)];
}

const std::string& TStackVal::TextAt(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= fTexts.size()) return kEmptyText;
    return fTexts[static_cast<std::size_t>(i)];
}

void TStackVal::Clear()
{
    fFlags = 0;
    fName.clear();
    fNumber = 0.0;
    fFill = 0;
    DropContent();
}

void TStackVal::SetName(std::string_view name)
{
    fName.assign(name);
    fFlags |= svNamed;
}

void TStackVal::SetErrorFlag(bool on)
{
    if (on) fFlags |= svError;
    else fFlags &= ~std::uint32_t(svError);
}

void TStackVal::SetRestsOnMissing(bool on)
{
    if (on) fFlags |= svRestsOnMissing;
    else fFlags &= ~std::uint32_t(svRestsOnMissing);
}

void TStackVal::SetNumber(double number)
{
    DropContent();
    // Only the kind bits change; the named, error and rests-on-missing bits stay.
    fFlags = (fFlags & ~std::uint32_t(svKindMask)) | svNumber;
    fNumber = number;
}

void TStackVal::SetText(std::string_view text)
{
    DropContent();
    fFlags = (fFlags & ~std::uint32_t(svKindMask)) | svText;
    fText.assign(text);
}

void TStackVal::SetTextRight(std::string_view text, int width)
{
    std::size_t len = Utf8Length(text);
    // When the width is 0 or less, or the text already fills it, the text is left unpadded.
    // Example: "ab" with width 5 becomes "   ab".
    if (width > 0 && len < static_cast<std::size_t>(width)) {
        std::string field(static_cast<std::size_t>(width) - len, ' ');
        field.append(text);
        SetText(field);
    } else {
        SetText(text);
    }
}

void TStackVal::SetEmptyVector()
{
    DropContent();
    // Unlike the other setters, this also drops the named and error bits.
    fFlags = svEmptyVector;
    fFill = 0;
}

void TStackVal::MakeNumberVector(int n)
{
    DropContent();
    fFlags = (fFlags & ~std::uint32_t(svKindMask)) | svNumberVector;
    // A negative n gives an empty vector; items stay 0 until they are appended.
    fNumbers.assign(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0);
    fFill = 0;
}

void TStackVal::MakeTextVector(int n)
{
    DropContent();
    fFlags = (fFlags & ~std::uint32_t(svKindMask)) | svTextVector;
    fTexts.assign(n > 0 ? static_cast<std::size_t>(n) : 0, std::string());
    fFill = 0;
}

void TStackVal::AppendNumber(double number)
{
    // A builder that appends more than it announced grows the vector instead of writing
    // past its end.
    auto at = static_cast<std::size_t>(fFill);
    if (at < fNumbers.size()) fNumbers[at] = number;
    else fNumbers.push_back(number);
    ++fFill;
}

void TStackVal::AppendText(std::string_view text)
{
    auto at = static_cast<std::size_t>(fFill);
    if (at < fTexts.size()) fTexts[at].assign(text);
    else fTexts.emplace_back(text);
    ++fFill;
}

void TStackVal::ConcatText(const TStackVal& other) { fText += other.fText; }

void TStackVal::AppendVector(const TStackVal& other)
{
    if (!other.IsVector() || other.Count() == 0) return;
    if (IsEmptyVectorLiteral() || (IsVector() && Count() == 0)) {
        // An empty vector takes the kind of what is appended.
        fFlags = (fFlags & ~std::uint32_t(svKindMask)) | other.Kind();
        fNumbers.clear();
        fTexts.clear();
    }
    // When the kinds differ, nothing is appended.
    if (IsNumberVector() && other.IsNumberVector())
        fNumbers.insert(fNumbers.end(), other.fNumbers.begin(), other.fNumbers.end());
    else if (IsTextVector() && other.IsTextVector())
        fTexts.insert(fTexts.end(), other.fTexts.begin(), other.fTexts.end());
}

std::string TStackVal::Format() const
{
    if (IsError()) return "ERROR";
    if (IsVector() && Count() == 0) return "{}";
    // Only a bare reference with no content prints "VAR"; a resolved named value prints its
    // content.
    if (fFlags == svNamed) return "VAR";
    if (!HasNumbers() && !HasTexts()) return "NOTHING";
    if (IsVector()) {
        std::string out = "{";
        if (IsTextVector()) {
            for (const std::string& t : fTexts) {
                out += t;
                out += ',';
            }
        } else {
            for (double d : fNumbers) {
                out += FormatG(d);
                out += ',';
            }
        }
        // The vector is known to be non-empty here, so the last character is a comma: {1,2,
        // becomes {1,2}.
        out.back() = '}';
        return out;
    }
    if (HasNumbers()) return FormatG(fNumber);
    return fText;
}

int TStackVal::Format(char* buffer, int size) const
{
    if (!buffer || size <= 0) return 0;
    // One byte is kept back for the terminator. Example: "hello" with size 4 writes "hel" and
    // returns 4.
    std::string cut = CutUtf8(Format(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<int>(cut.size()) + 1;
}

}  // namespace vyn

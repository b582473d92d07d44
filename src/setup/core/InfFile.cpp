/*
 * Parses a setup information file into named sections of lines, each line a key and a list of
 * fields, and answers lookups with %name% and %number% references replaced. Parse splits the bytes
 * into physical lines, joins those ending in a backslash and strips comments. It hands each
 * logical line to ParseLogicalLine, which opens sections or splits a line into key and values; the
 * Strings section is collected afterwards and CheckStrings refuses references to undefined
 * strings. Every failure goes through Fail, which closes the file, so after a failed parse
 * FindSection and every lookup built on it find nothing. Directory numbers come from
 * SetDirectoryId and are looked up only when a field is substituted, so they may be set after the
 * file is read.
 */
#include "setup/core/InfFile.h"

#include <cerrno>
#include <charconv>

#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "setup/core/SetupResIds.h"
#include "setup/core/SetupText.h"

namespace vyn {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment; false when a quotation mark is not closed.
bool StripComment(std::string_view line, std::string_view& out)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ';' && !quoted) {
            out = line.substr(0, i);
            return true;
        }
    }
    out = line;
    return !quoted;
}

// True only for a nonempty run of ASCII digits, with no sign or blank.
bool IsAllDigits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Closes the file first, so an error leaves no half-read sections. The message is the resource
// string with the place filled in, and the result is always false so callers can return it
// directly.
bool InfFile::Fail(int id, const std::string& where)
{
    Close();
    errorId_ = id;
    error_ = FormatWithArg(GetResString(id), where.c_str());
    return false;
}

// Only the sections and strings go; the directory numbers set by SetDirectoryId, path_ and name_
// stay.
void InfFile::Close()
{
    open_ = false;
    sections_.clear();
    strings_.clear();
}

// path_ is kept even when the file cannot be read.
bool InfFile::Open(const std::string& path)
{
    path_ = path;
    Close();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return Fail(kIdsInfCannotOpen, path);
    return Parse(bytes, path);
}

bool InfFile::Parse(std::string_view bytes, const std::string& name)
{
    Close();
    name_ = FileNameOf(name);
    errorId_ = 0;
    error_.clear();
    // The size limit applies to the raw bytes, before the byte order mark is dropped.
    if (bytes.size() > kMaxFileSize) return Fail(kIdsInfTooLarge, name_);
    bytes = WithoutByteOrderMark(bytes);

    InfSection* current = nullptr;
    std::string logical;
    int logicalStart = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    // The last line need not end in a newline, and a file ending in '\n' gives no empty extra
    // line: for "a\n", pos becomes 2 after the first line and the loop ends.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Checked before decoding, so that a huge line is refused without being copied.
        if (raw.size() > kMaxLineLength || logical.size() + raw.size() > kMaxLineLength)
            return Fail(kIdsInfLineTooLong, name_ + ", line " + std::to_string(logical.empty() ? lineNo : logicalStart));
        // A NUL byte marks the line as damaged; it is reported by its physical line number, not
        // the logical one.
        if (raw.find('\0') != std::string_view::npos)
            return Fail(kIdsInfDamagedLine, name_ + ", line " + std::to_string(lineNo));
        std::string text = Utf8FromLegacyBytes(raw);
        // A logical line is reported by the number of its first physical line.
        if (logical.empty()) logicalStart = lineNo;
        std::string_view body;
        if (!StripComment(text, body)) {
            // A quote left open by a continued line may close on the next one only when the
            // continuation was inside quotes, which the file format does not allow.
            return Fail(kIdsInfUnclosedQuote, name_ + ", line " + std::to_string(lineNo));
        }
        body = TrimBlanks(body);
        // A trailing backslash continues the line. The body without the backslash is joined to the
        // next line, with the blanks before it kept: 'a \' followed by 'b' gives 'a b'. Comments
        // are stripped from each physical line separately.
        if (!body.empty() && body.back() == '\\') {
            body.remove_suffix(1);
            logical.append(body);
            // Checked again after decoding, since the converted text may be longer than its bytes.
            if (logical.size() > kMaxLineLength)
                return Fail(kIdsInfLineTooLong, name_ + ", line " + std::to_string(logicalStart));
            continue;
        }
        logical.append(body);
        if (logical.size() > kMaxLineLength)
            return Fail(kIdsInfLineTooLong, name_ + ", line " + std::to_string(logicalStart));
        if (!ParseLogicalLine(logical, logicalStart, current)) return false;
        logical.clear();
    }
    // A file that ends in a continued line still has its last logical line parsed.
    if (!logical.empty() && !ParseLogicalLine(logical, logicalStart, current)) return false;

    // ParseLogicalLine merges sections of one name, so there is a single Strings section. Only its
    // lines with a key and a value count, and each key is stored in lower case so that lookups
    // ignore case. For example, a value "50%%" is stored as "50%".
    for (const InfSection& s : sections_)
        if (EqualsNoCase(s.name, "Strings"))
            for (const InfLine& l : s.lines)
                if (l.hasKey && l.fields.size() > 1) {
                    // A string's value is not substituted again; only its "%%" gives one '%'.
                    std::string v;
                    for (std::size_t i = 0; i < l.fields[1].size(); ++i) {
                        v += l.fields[1][i];
                        if (l.fields[1][i] == '%' && i + 1 < l.fields[1].size() && l.fields[1][i + 1] == '%') ++i;
                    }
                    strings_.emplace(LowerAscii(l.fields[0]), v);
                }
    // The file counts as open only when every reference is defined.
    if (!CheckStrings()) return false;
    open_ = true;
    return true;
}

bool InfFile::ParseLogicalLine(std::string_view text, int lineNo, InfSection*& current)
{
    const std::string where = name_ + ", line " + std::to_string(lineNo);
    text = TrimBlanks(text);
    if (text.empty()) return true;
    // A header names a section. A name met again, in any case, reopens that section and appends to
    // its lines, so sections_ never holds the same name twice.
    if (text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos) return Fail(kIdsInfUnclosedSection, where);
        if (!TrimBlanks(text.substr(close + 1)).empty()) return Fail(kIdsInfTextAfterSection, where);
        std::string_view name = TrimBlanks(text.substr(1, close - 1));
        if (name.empty()) return Fail(kIdsInfDamagedLine, where);
        for (InfSection& s : sections_)
            if (EqualsNoCase(s.name, name)) {
                current = &s;
                return true;
            }
        // current points into sections_ and is reset here, each time the push_back may move the
        // vector.
        sections_.push_back(InfSection{std::string(name), {}});
        current = &sections_.back();
        return true;
    }
    // Lines before the first header are refused.
    if (!current) return Fail(kIdsInfOutsideSection, where);

    InfLine line;
    line.lineNo = lineNo;
    // fields[0] is the key, which stays empty without '='; the values start at index 1.
    line.fields.emplace_back();  // the key
    std::string field;
    bool quoted = false;
    bool inKey = true;
    // Blanks are kept inside quotes and between words, dropped around each field.
    std::string pendingBlanks;
    bool fieldStarted = false;
    auto endField = [&] {
        line.fields.push_back(field);
        field.clear();
        pendingBlanks.clear();
        fieldStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Inside quotes everything is kept, ';' and ',' included, and a doubled quote gives one
        // quote.
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // An opening quote keeps the blanks between it and earlier text of the same field.
        if (c == '"') {
            field += pendingBlanks;
            pendingBlanks.clear();
            quoted = true;
            fieldStarted = true;
        } else if (c == '=' && inKey) {
            line.hasKey = true;
            line.fields[0] = field;
            field.clear();
            pendingBlanks.clear();
            fieldStarted = false;
            inKey = false;
        } else if (c == ',') {
            inKey = false;
            endField();
        } else if (IsBlank(c)) {
            if (fieldStarted) pendingBlanks += c;
        } else {
            field += pendingBlanks;
            pendingBlanks.clear();
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) return Fail(kIdsInfUnclosedQuote, where);
    // A key with nothing after '=' still has one (empty) value.
    if (line.hasKey || fieldStarted || line.fields.size() > 1 || !field.empty()) line.fields.push_back(field);
    current->lines.push_back(std::move(line));
    return true;
}

// Each %name% pair in any field outside Strings, keys included, must name a defined string; an
// empty pair (%%) and a digit name, which is a directory number, pass. Pairs are taken left to
// right, as Substitute takes them: in 'a%x%b%' only x is checked and the last '%' stays.
bool InfFile::CheckStrings()
{
    for (const InfSection& s : sections_) {
        if (EqualsNoCase(s.name, "Strings")) continue;
        for (const InfLine& l : s.lines)
            for (const std::string& f : l.fields) {
                std::size_t p = 0;
                while ((p = f.find('%', p)) != std::string::npos) {
                    std::size_t q = f.find('%', p + 1);
                    if (q == std::string::npos) break;  // a lone '%' stays as it is
                    std::string_view name(f.data() + p + 1, q - p - 1);
                    if (!name.empty() && !IsAllDigits(name) && !strings_.count(LowerAscii(name)))
                        return Fail(kIdsInfUndefinedString,
                                    "%" + std::string(name) + "% (" + name_ + ", line " + std::to_string(l.lineNo) + ")");
                    p = q + 1;
                }
            }
    }
    return true;
}

// Replaces each pair once, left to right, with no further substitution of what it inserts. %%
// gives '%', a registered directory number gives its path, and a known string (any case) gives its
// value. Anything unknown, and an unpaired '%', stays as written.
std::string InfFile::Substitute(const std::string& raw) const
{
    std::string out;
    std::size_t p = 0;
    while (p < raw.size()) {
        std::size_t a = raw.find('%', p);
        if (a == std::string::npos) break;
        std::size_t b = raw.find('%', a + 1);
        if (b == std::string::npos) break;
        out.append(raw, p, a - p);
        std::string name = raw.substr(a + 1, b - a - 1);
        if (name.empty()) {
            out += '%';
        } else if (IsAllDigits(name)) {
            int id = 0;
            auto r = std::from_chars(name.data(), name.data() + name.size(), id);
            // A number too large for int is left as written.
            auto it = r.ec == std::errc() ? dirIds_.find(id) : dirIds_.end();
            if (it != dirIds_.end()) {
                std::string dir = it->second;
                // "%66000%/file" must not give a doubled slash.
                if (!dir.empty() && dir.back() == '/' && b + 1 < raw.size() && raw[b + 1] == '/') dir.pop_back();
                out += dir;
            } else {
                out += raw.substr(a, b - a + 1);
            }
        } else {
            auto it = strings_.find(LowerAscii(name));
            out += it != strings_.end() ? it->second : raw.substr(a, b - a + 1);
        }
        p = b + 1;
    }
    out.append(raw, p, std::string::npos);
    return out;
}

const InfSection* InfFile::FindSection(std::string_view name) const
{
    // Nothing is found unless the last Open or Parse succeeded.
    if (!open_) return nullptr;
    for (const InfSection& s : sections_)
        if (EqualsNoCase(s.name, name)) return &s;
    return nullptr;
}

const InfLine* InfFile::FindLine(std::string_view section, std::string_view key) const
{
    const InfSection* s = FindSection(section);
    if (!s) return nullptr;
    for (const InfLine& l : s->lines)
        if (l.hasKey && EqualsNoCase(Substitute(l.fields[0]), key)) return &l;
    return nullptr;
}

// Index 0 is the key; out is left untouched when the index is out of range.
bool InfFile::GetField(const InfLine& line, int index, std::string& out) const
{
    if (index < 0 || index >= static_cast<int>(line.fields.size())) return false;
    out = Substitute(line.fields[static_cast<std::size_t>(index)]);
    return true;
}

// The substituted values, without the key, joined by commas.
std::string InfFile::LineText(const InfLine& line) const
{
    std::string out;
    for (std::size_t i = 1; i < line.fields.size(); ++i) {
        if (i > 1) out += ',';
        out += Substitute(line.fields[i]);
    }
    return out;
}

void InfFile::SetDirectoryId(int id, const std::string& path) { dirIds_[id] = path; }

// Uses the section's DestinationDirs line, else DefaultDestDir. Its first value must be a whole
// decimal number registered with SetDirectoryId to a nonempty path; an optional second value names
// a sub-folder of that path. For example, 10 set to /opt/app with 'bin/' gives /opt/app/bin, the
// trailing slash dropped.
bool InfFile::GetTargetPath(std::string_view section, std::string& out) const
{
    const InfLine* l = FindLine("DestinationDirs", section);
    if (!l) l = FindLine("DestinationDirs", "DefaultDestDir");
    std::string idText;
    if (!l || !GetField(*l, 1, idText)) return false;
    int id = 0;
    auto r = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // Text after the number, as in '10x', is refused, as is a leading blank or sign.
    if (r.ec != std::errc() || r.ptr != idText.data() + idText.size()) return false;
    auto it = dirIds_.find(id);
    if (it == dirIds_.end() || it->second.empty()) return false;
    std::string path = it->second;
    std::string sub;
    if (GetField(*l, 2, sub) && !sub.empty()) {
        // A sub-folder stays inside its directory.
        if (sub.front() == '/' || sub == ".." || sub.find("../") != std::string::npos ||
            (sub.size() >= 3 && sub.compare(sub.size() - 3, 3, "/..") == 0))
            return false;
        EnsureTrailingSlash(path);
        path += sub;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    out = path;
    return true;
}

// A file that is not open, or a missing line, gives the default, and a null default gives an empty
// string.
std::string GetInfString(const InfFile& inf, std::string_view section, std::string_view key, const char* defaultText)
{
    if (inf.IsOpen())
        if (const InfLine* l = inf.FindLine(section, key)) return inf.LineText(*l);
    return defaultText ? defaultText : "";
}

}  // namespace vyn

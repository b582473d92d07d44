#include "document/QMetod.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "document/ICrunch.h"
#include "platform/core/Utf8Text.h"
#include "document/LineReader.h"
#include "document/MethodPaths.h"
#include "document/OCrunch.h"
#include "document/PlateFile.h"
#include "document/TagNames.h"
#include "plate/QPlate.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"

namespace vyn {

long gLastMethodOffset = -1;

namespace {

bool HasTag(const std::string& line, const char* tag)
{
    return line.size() >= 4 && std::memcmp(line.data(), tag, 4) == 0;
}

// The MNAM record of an edited method, folded as the tagged-line writer folds every record.
bool RenderNameLine(const std::string& name, const std::string& comment, std::string& line)
{
    const int fd = ::memfd_create("vyn-mnam", MFD_CLOEXEC);
    if (fd < 0) return false;
    OCrunch out(fd);
    out.BeginTag(kTagMNAM);
    out.PutString(name);
    out.PutString(comment);
    bool ok = out.Finish() >= 0 && ::lseek(fd, 0, SEEK_SET) == 0;
    char buffer[4096];
    ssize_t n;
    while (ok && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0) ok = false;
        else line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

// Where the library's lines end for every reader of it: at its first Ctrl-Z, else at the end of
// the file. What follows such a mark is never read, so a method added behind it would be lost
// from view.
std::size_t ReadableEnd(const std::string& bytes)
{
    const std::size_t mark = bytes.find('\x1a');
    return mark == std::string::npos ? bytes.size() : mark;
}

// A line that carries nothing: a library may hold them between its methods.
bool IsEmptyLine(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

QMetod::QMetod() : QMetod(GetMtwFilePath()) {}

QMetod::QMetod(std::string libraryPath) : library_(std::move(libraryPath)) {}

int QMetod::Fail(int id, int error)
{
    messageId_ = id;
    message_ = WithWriteFault(GetResString(id), error);
    return id;
}

std::string QMetod::ListStateText() const
{
    return state_ == mlRead ? std::string() : GetResStringStd(967 + state_);
}

std::string QMetod::ListingMessage() const
{
    if (state_ == mlCannotRead && readError_ != 0)
        return FormatWithArg(GetResString(kMsgLibraryUnreadable), library_.c_str()) + " " + ReadFaultText(readError_);
    if (Damaged()) return GetResStringStd(kMsgLibraryDamaged);
    if (inUse_) return GetResStringStd(kMsgLibraryInUse);
    return {};
}

int QMetod::FindOffset(long offset) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].offset == offset) return static_cast<int>(i);
    return -1;
}

int QMetod::Scan(const std::string& bytes, std::vector<QMethodEntry>& entries)
{
    entries.clear();
    LineReader r;
    r.OpenMemory(bytes);
    int state = mlRead;
    std::string line;
    // Lines are read whole: one between the methods must be seen to carry nothing.
    auto next = [&] {
        r.ReadLine(line);
        return !r.IsError();
    };
    bool pending = false;  // line already holds the next line to look at
    bool replaced = false; // inside a replaced version, up to its QEND
    for (;;) {
        if (!pending && !next()) return mlCannotRead;
        pending = false;
        if (r.IsEnd()) break;
        if (!HasTag(line, "MNAM")) {
            // Between the methods stand only their replaced versions and empty lines. Anything
            // else is a part nobody can read (a method whose name line lost its tag, the rest of
            // one) that a rewrite would drop for good: the library is damaged.
            if (HasTag(line, "MNAD")) replaced = true;
            else if (replaced) replaced = !HasTag(line, "QEND");
            else if (!IsEmptyLine(line)) state = mlWrongStructure;
            continue;
        }
        replaced = false;

        QMethodEntry e;
        e.offset = r.GetLineOffset();
        if (!r.Seek(-1)) return mlCannotRead;
        {
            ICrunch in(r);
            if (in.GetTag() != kTagMNAM || in.GetCount() != 2 || in.GetKind(0) != ICrunch::kFieldText ||
                in.GetKind(1) != ICrunch::kFieldText) {
                if (in.GetMessage() == 3101) return mlCannotRead;
                // A name line this program cannot read: the method is left out, the scan goes on
                // behind that line, and the library is damaged.
                state = mlWrongStructure;
                if (!r.Seek(e.offset) || !next()) return mlCannotRead;
                continue;
            }
            e.name = TextFromFile(in.GetField(0));
            e.comment = TextFromFile(in.GetField(1));
        }
        // The tokenizer has read the line after the record ahead: look at it again.
        if (r.IsError()) return mlCannotRead;
        if (r.IsEnd()) {
            // A block cut short after its name.
            state = mlWrongStructure;
            break;
        }
        if (!r.Seek(-1)) return mlCannotRead;
        bool complete = false;
        for (;;) {
            if (!next()) break;
            if (r.IsEnd()) break;
            if (HasTag(line, "QEND")) {
                complete = true;
                const std::size_t eol = bytes.find('\n', static_cast<std::size_t>(r.GetLineOffset()));
                const std::size_t end = eol == std::string::npos ? bytes.size() : eol + 1;
                e.block = bytes.substr(static_cast<std::size_t>(e.offset), end - static_cast<std::size_t>(e.offset));
                break;
            }
            // A block that stops before its QEND, as a write cut short leaves it, ends where
            // the next block begins.
            if (HasTag(line, "MNAM") || HasTag(line, "MNAD")) {
                pending = true;
                break;
            }
            if (HasTag(line, "SMQS") || HasTag(line, "SMNS")) ++e.seqCount;
        }
        if (r.IsError()) return mlCannotRead;
        if (complete) entries.push_back(std::move(e));
        // What is left of a block cut short is a part of the library nobody can read any more.
        else state = mlWrongStructure;
        if (!pending && r.IsEnd()) break;
    }
    // An end-of-file mark may close the library; anything behind it is hidden from every list.
    if (bytes.find_first_not_of("\x1a\r\n \t", ReadableEnd(bytes)) != std::string::npos) state = mlWrongStructure;
    return state;
}

int QMetod::List()
{
    entries_.clear();
    marked_ = 0;
    edited_ = 0;
    listed_.clear();
    listedFile_ = false;
    inUse_ = false;
    readError_ = 0;
    // One state of the file, never half of another program's change. A library this program
    // may only read is listed all the same.
    const SharedRead read = ReadShared(library_, listed_);
    inUse_ = read.inUse;
    if (!read.exists) {
        listed_.clear();
        state_ = mlNoFile;
        return state_;
    }
    if (!read.read) {
        state_ = mlCannotRead;
        readError_ = read.error;
        return state_;
    }
    listedFile_ = true;
    state_ = Scan(listed_, entries_);
    // A library that could not be read at all lists nothing; a damaged one lists every method
    // it still holds whole, which can be chosen for a plate but is never written over.
    if (state_ == mlCannotRead) entries_.clear();
    return state_;
}

int QMetod::RefuseDamaged(const std::string& now)
{
    std::vector<QMethodEntry> entries;
    return Scan(now, entries) == mlRead ? 0 : Fail(kMsgLibraryDamaged);
}

int QMetod::Relist(int keep)
{
    const std::vector<QMethodEntry> old = std::move(entries_);
    List();
    // A method is the same one when its lines are: another program may have moved it, but
    // one it changed or replaced is another method now, and the user's choice does not go
    // over to it.
    std::vector<bool> taken(entries_.size(), false);
    int kept = -1;
    for (std::size_t i = 0; i < old.size(); ++i) {
        for (std::size_t j = 0; j < entries_.size(); ++j) {
            if (taken[j] || entries_[j].block != old[i].block) continue;
            taken[j] = true;
            if (old[i].marked) ToggleMark(static_cast<int>(j));
            if (old[i].edited) Rename(static_cast<int>(j), old[i].name, old[i].comment);
            if (static_cast<int>(i) == keep) kept = static_cast<int>(j);
            break;
        }
    }
    return kept;
}

int QMetod::HoldUnchanged(FileHold& hold, std::string& now, int keep)
{
    switch (HoldAsListed(hold, library_, listed_, listedFile_, now)) {
    case HeldAsListed::Same: return RefuseDamaged(now);
    case HeldAsListed::Busy: return Fail(kMsgLibraryBusy);
    case HeldAsListed::Failed: return Fail(kMsgLibraryOpen, hold.Error());
    // Nothing is known of the file: the list and the user's marks stay for the next try.
    case HeldAsListed::NotAnswering: return Fail(kMsgLibraryOpen, errno);
    case HeldAsListed::Changed: break;
    }
    chosenAfter_ = Relist(keep);
    return Fail(kMsgLibraryChanged);
}

int QMetod::StepLimit(const std::string& text, int step, int count)
{
    long long value = count;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && *first == ' ') ++first;
    if (first != last && *first == '+') ++first;
    long long parsed = 0;
    const auto result = std::from_chars(first, last, parsed);
    // Only a whole number is the edit's value: "2,5" or "2abc" holds none, and steps from the
    // count as an empty text does, rather than from its leading digits.
    const char* rest = result.ptr;
    while (rest != last && *rest == ' ') ++rest;
    if (rest != last) value = count;
    else if (result.ec == std::errc()) value = parsed;
    // A number too long to convert lies beyond either end of the range.
    else if (result.ec == std::errc::result_out_of_range) value = *first == '-' ? -(1LL << 40) : (1LL << 40);
    value += step;
    if (value < 0) return 0;
    return value > count ? count : static_cast<int>(value);
}

int QMetod::SelectMethod(int entry, int typedLimit, LineReader& reader, int* limit)
{
    message_.clear();
    messageId_ = 0;
    if (entry < 0 || entry >= EntryCount()) {
        reader.Close();
        return 0;
    }
    const QMethodEntry& e = entries_[static_cast<std::size_t>(entry)];
    // The file may have changed since it was listed: the method is read from the library as it
    // is now, and only when the listed method still stands at its place.
    std::string now;
    if (const SharedRead read = ReadShared(library_, now); !read.read) {
        reader.Close();
        // A folder that does not answer is said as the reason; other read faults keep the message alone.
        Fail(kMsgLibraryRead, IsGivenUp(read.error) ? read.error : 0);
        return 0;
    }
    if (e.block.empty() || static_cast<std::size_t>(e.offset) > now.size() ||
        now.compare(static_cast<std::size_t>(e.offset), e.block.size(), e.block) != 0) {
        reader.Close();
        chosenAfter_ = Relist(entry);
        Fail(kMsgLibraryChanged);
        return 0;
    }
    reader.OpenMemory(std::move(now));
    if (!reader.Seek(e.offset)) {
        reader.Close();
        Fail(kMsgLibraryRead);
        return 0;
    }
    const int count = e.seqCount;
    if (limit) *limit = typedLimit < 0 ? 0 : typedLimit > count ? count : typedLimit;
    gLastMethodOffset = e.offset;
    return 1;
}

int QMetod::SelectEmpty(LineReader& reader, int* limit)
{
    // Closed without an error, even before any method was ever chosen in this run: the new
    // plate meets the end at once and is empty, where a reader never opened would fail.
    reader.OpenMemory({});
    reader.Close();
    if (limit) *limit = -1;
    return 2;
}

int QMetod::AddMethod(QPlate& plate, const std::string& name, const std::string& comment,
                      int replaceEntry)
{
    message_.clear();
    messageId_ = 0;
    if (replaceEntry >= EntryCount()) return Fail(kMsgLibraryUpdate);
    std::string bad;
    if (CheckPlateForFile(plate, &bad) != 0) {
        message_ = FormatResString(kMsgNameNotStorable, CutUtf8(bad, 40).c_str());
        return kMsgNameNotStorable;
    }
    // The block carries the new name; the plate takes it only once the block is stored, so a
    // failed store leaves the plate's method exactly as it was.
    std::string block;
    {
        const std::string oldName = plate.methodName, oldInfo = plate.methodInfo;
        plate.methodName = name;
        plate.methodInfo = comment;
        std::string why;
        const bool rendered = RenderPlateBlock(plate, pwMethod, block, &why);
        plate.methodName = oldName;
        plate.methodInfo = oldInfo;
        if (!rendered) {
            message_ = why;
            return kMsgErrorWritingFile;
        }
    }

    // The method goes into the library as it stands, with every other writer kept out until it
    // is done. A change replaces the method the user chose only while the library is still what
    // the user was shown; a new method depends on nothing listed.
    FileHold hold;
    std::string now;
    bool created = false;
    if (replaceEntry >= 0) {
        if (const int id = HoldUnchanged(hold, now, replaceEntry)) return id;
    } else {
        // The first method makes the library; one another program made meanwhile is kept.
        const FileHold::State held = hold.HoldCreating(library_, FileHold::ChangeWaitMs(), created);
        if (held == FileHold::Busy) return Fail(kMsgLibraryBusy);
        if (held != FileHold::Held) return Fail(kMsgLibraryOpen, hold.Error());
        // Nothing is added behind a part of the library that cannot be read: the next rewrite
        // would drop it for good.
        if (!hold.Read(now)) return Fail(kMsgLibraryRead, IsGivenUp(errno) ? errno : 0);
        if (const int id = RefuseDamaged(now)) return id;
    }
    FileAppend file(library_);
    auto fail = [&](int id) {
        const int error = file.Result().error;
        file.Rollback();
        // A library made here for nothing goes again, so a failed first add leaves no empty file.
        if (created) hold.RemoveHeld();
        return Fail(id, error);
    };
    if (!file.Open()) return fail(kMsgLibraryOpen);
    file.KeepHeld(hold);
    const off_t oldLength = file.OldLength();
    const long replacedOffset = replaceEntry >= 0 ? entries_[static_cast<std::size_t>(replaceEntry)].offset : -1;
    if (replacedOffset >= 0) {
        char tag[4];
        if (!file.ReadAt(replacedOffset, tag, 4) || std::memcmp(tag, "MNAM", 4) != 0) return fail(kMsgLibraryUpdate);
    }
    // The new method goes where the library's lines end: over an end-of-file mark, which every
    // reader stops at, rather than behind it. A last line without its line end (a file cut
    // short) must not swallow the new MNAM.
    const off_t end = static_cast<off_t>(ReadableEnd(now));
    if (end > oldLength) return fail(kMsgLibraryAppend);
    std::string data;
    if (end > 0) {
        char last = 0;
        if (!file.ReadAt(end - 1, &last, 1)) return fail(kMsgLibraryAppend);
        if (last != '\n') data = "\r\n";
    }
    const long offset = static_cast<long>(end) + static_cast<long>(data.size());
    data += block;

    // The mark's bytes are written over, the rest is added; a mark longer than the method
    // leaves its last bytes behind it, where they end the library as before.
    const std::size_t over = std::min(static_cast<std::size_t>(oldLength - end), data.size());
    if (over > 0 && !file.Patch(end, std::string_view(data).substr(0, over))) return fail(kMsgErrorWritingFile);
    if (over < data.size() && !file.Append(std::string_view(data).substr(over))) return fail(kMsgErrorWritingFile);
    // Only now that the new version is whole may the old one stop being listed.
    if (replacedOffset >= 0 && !file.Patch(replacedOffset, "MNAD")) return fail(kMsgLibraryUpdate);
    if (!file.Commit()) return fail(kMsgErrorWritingFile);
    hold.Release();
    plate.methodName = name;
    plate.methodInfo = comment;
    gLastMethodOffset = offset;
    List();
    return 0;
}

bool QMetod::ToggleMark(int entry)
{
    if (entry < 0 || entry >= EntryCount()) return false;
    QMethodEntry& e = entries_[static_cast<std::size_t>(entry)];
    e.marked = !e.marked;
    marked_ += e.marked ? 1 : -1;
    return e.marked;
}

bool QMetod::Rename(int entry, const std::string& name, const std::string& comment)
{
    if (entry < 0 || entry >= EntryCount()) return false;
    QMethodEntry& e = entries_[static_cast<std::size_t>(entry)];
    if (e.marked) return false;
    e.name = name;
    e.comment = comment;
    e.edited = true;
    ++edited_;
    return true;
}

std::string QMetod::MarkText() const
{
    return std::string(static_cast<std::size_t>(marked_ < 31 ? marked_ : 31), '+');
}

int QMetod::Rewrite(int selected)
{
    message_.clear();
    messageId_ = 0;
    FileHold hold;
    std::string now;
    if (const int id = HoldUnchanged(hold, now, selected)) return id;

    LineReader r;
    r.OpenMemory(now);
    std::string out;
    long newSelected = -1;
    std::string line;
    // Lines are copied whole, however long, so that nothing of a method is cut.
    auto next = [&] {
        r.ReadLine(line);
        return !r.IsError() && !r.IsEnd();
    };
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const QMethodEntry& e = entries_[i];
        if (e.marked) continue;
        if (static_cast<int>(i) == selected) newSelected = static_cast<long>(out.size());
        if (!r.Seek(e.offset) || !next() || !HasTag(line, "MNAM")) return Fail(kMsgLibraryRead);
        if (e.edited) {
            if (!RenderNameLine(e.name, e.comment, out)) return Fail(kMsgLibraryTempWrite);
        } else {
            out += line;
            out += "\r\n";
        }
        for (;;) {
            if (!next()) return Fail(kMsgLibraryRead);
            if (line.empty() || line[0] != ' ') break;
            if (!e.edited) {
                out += line;
                out += "\r\n";
            }
        }
        for (;;) {
            out += line;
            out += "\r\n";
            if (HasTag(line, "QEND")) break;
            if (!next()) return Fail(kMsgLibraryRead);
        }
    }
    r.Close();

    // The temporary file has a name of its own beside the library (beside the file a linked
    // library names), so two programs rewriting at once never write into one file.
    const FileResult written = hold.Replace(out);
    if (!written)
        return Fail(written.step == FileStep::Open ? kMsgLibraryTempCreate
                    : written.step == FileStep::Rename ? kMsgLibraryRename
                                                       : kMsgLibraryTempWrite,
                    written.error);
    hold.Release();
    gLastMethodOffset = newSelected;
    List();
    return 0;
}

}  // namespace vyn

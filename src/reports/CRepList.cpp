#include "reports/CRepList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "reports/ByteIO.h"
#include "reports/RPReport.h"

namespace vyn {

namespace {

constexpr char kMagic[4] = {'Q', 'R', 'P', 'M'};

// A stream header whose version and texts a list accepts; name and description out.
bool ParseStreamHeader(const std::uint8_t* h, std::string& name, std::string& description)
{
    if (GetU32(h + 12) > 0x1FFFF || GetU16(h + 66) != 0 || GetU16(h + 146) != 0) return false;
    name = StreamHeaderText(h + 24, 44);
    description = StreamHeaderText(h + 72, 76);
    return true;
}

bool CheckHeader(const std::vector<std::uint8_t>& b)
{
    // The entries begin behind the header: a first entry inside it would read the header as a
    // report, and a write there would replace the header.
    return b.size() >= kLibraryHeaderSize && std::memcmp(b.data(), kMagic, 4) == 0 && GetU32(b.data() + 4) <= 0x1FFFF &&
           GetU32(b.data() + 8) >= kLibraryHeaderSize && GetU32(b.data() + 12) <= kMaxLibraryEntries;
}

// Whether the header's end offset names the terminating entry header that stands where the
// walk over the counted entries ended. A new report is written there: an end offset anywhere
// else would have it written over stored reports or the header itself, and entries that go on
// behind the counted ones would stay hidden from every list.
bool EndsWhereHeaderSays(const std::vector<std::uint8_t>& b, std::uint64_t walkedTo)
{
    return GetU32(b.data() + 16) == walkedTo && walkedTo <= b.size() && b.size() - walkedTo >= kEntryHeaderSize &&
           GetU32(b.data() + walkedTo) == 0;
}

std::string_view AsText(const std::vector<std::uint8_t>& b)
{
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

std::vector<std::uint8_t> NewLibrary()
{
    std::vector<std::uint8_t> b(kLibraryHeaderSize + kEntryHeaderSize, 0);
    std::memcpy(b.data(), kMagic, 4);
    PutU32(b.data() + 4, 0x00010000);
    PutU32(b.data() + 8, kLibraryHeaderSize);
    PutU32(b.data() + 12, 0);
    PutU32(b.data() + 16, kLibraryHeaderSize);
    return b;
}

}  // namespace

CRepList::CRepList(std::string path) : path_(std::move(path)) { Close(); }

CRepList::~CRepList() { Close(); }

void CRepList::Close()
{
    listed_.clear();
    listedExists_ = false;
    descrs_.clear();
    status = deletedCount = pendingCount = changedCount = skippedCount = 0;
    damaged = false;
    inUse = false;
    readError = 0;
}

const SRepDescr& CRepList::GetDescr(int index) const
{
    static const SRepDescr empty;
    if (index < 0 || index >= Count()) return empty;
    return descrs_[static_cast<std::size_t>(index)];
}

int CRepList::Open(bool includeDeleted)
{
    Close();
    includeDeleted_ = includeDeleted;
    status = lsFailed;
    // The library is held only for the moment of a read or a change, never while a dialog
    // stands open: another workstation lists and stores meanwhile, and every change checks
    // under the lock that the library is still what its user was shown.
    std::string bytes;
    const SharedRead read = ReadShared(path_, bytes);
    inUse = read.inUse;
    // An empty file is what a first store cut short before its first byte leaves: nothing in
    // it can be lost, and the next store makes the library there.
    if (!read.exists || (read.read && bytes.empty())) {
        status = lsMissing;
        return 0;
    }
    if (!read.read) {
        status = read.inUse || read.error == EACCES || read.error == EPERM ? lsShared : lsFailed;
        readError = read.error;
        return -1;
    }
    listed_.assign(bytes.begin(), bytes.end());
    listedExists_ = true;
    if (Load() != 0) {
        const bool shared = inUse;
        Close();
        inUse = shared;
        status = lsBadFile;
        return -1;
    }
    status = lsOpen;
    return 0;
}

int CRepList::Load()
{
    const std::vector<std::uint8_t>& b = listed_;
    if (!CheckHeader(b)) return -1;
    const std::uint32_t count = GetU32(b.data() + 12);
    std::uint64_t pos = GetU32(b.data() + 8);
    std::uint32_t read = 0;
    // Every entry that can be read whole is listed. One whose frame holds but whose report
    // cannot be read is left out and the walk goes on behind it; one whose headers cannot be
    // read, or whose size does not lead on to the next entry, ends the walk. Either makes the
    // library damaged: nothing is ever written over it.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (pos > b.size() || b.size() - pos < kEntryHeaderSize + kStreamHeaderSize) {
            damaged = true;
            break;
        }
        const std::uint8_t* e = b.data() + pos;
        const std::uint32_t size = GetU32(e);
        // An entry must hold its own header and its report's header: a shorter one would
        // never move the walk on, or would lend its name to the next entry's bytes.
        if (size < kEntryHeaderSize + kStreamHeaderSize) {
            damaged = true;
            break;
        }
        const bool whole = size <= b.size() - pos;
        // An entry holds its report and nothing else: a size that disagrees with the report's
        // own hides bytes behind the report or cuts it, and where the next entry begins is lost.
        const bool framed = size - kEntryHeaderSize == GetU32(e + kEntryHeaderSize + 4);
        SRepDescr d;
        RPReport report;
        const std::size_t streamSize = (whole ? size : b.size() - pos) - kEntryHeaderSize;
        if (!ParseStreamHeader(e + kEntryHeaderSize, d.name, d.description) ||
            report.ReadStream(e + kEntryHeaderSize, streamSize) != 0) {
            damaged = true;
        } else {
            d.deleted = (GetU32(e + 4) & kEntryDeleted) ? 1 : 0;
            d.offset = static_cast<std::uint32_t>(pos);
            ++read;
            if (d.deleted && !includeDeleted_) {
                ++skippedCount;
            } else {
                if (d.deleted) ++deletedCount;
                descrs_.push_back(std::move(d));
            }
        }
        if (!whole) {
            damaged = true;
            break;
        }
        if (!framed) damaged = true;
        pos += size;
    }
    // A library whose header disagrees with its entries is damaged as much as one cut short.
    if (!damaged && !EndsWhereHeaderSays(b, pos)) damaged = true;
    return damaged && read == 0 ? -1 : 0;
}

const std::uint8_t* CRepList::StreamOf(const SRepDescr& d, std::size_t& size) const
{
    // Open saw every listed entry's headers; the last one of a damaged library may end early.
    const std::uint8_t* e = listed_.data() + d.offset;
    size = std::min<std::size_t>(GetU32(e), listed_.size() - d.offset) - kEntryHeaderSize;
    return e + kEntryHeaderSize;
}

int CRepList::HoldListed(FileHold& hold)
{
    std::string now;
    const std::string_view listed(reinterpret_cast<const char*>(listed_.data()), listed_.size());
    switch (HoldAsListed(hold, path_, listed, listedExists_, now)) {
    case HeldAsListed::Same: return damaged ? kListDamaged : 0;
    case HeldAsListed::Busy: return kListBusy;
    case HeldAsListed::Failed: writeError = hold.Error(); return -1;
    // Nothing is known of the file: the list and the user's marks stay for the next try.
    case HeldAsListed::NotAnswering: writeError = errno; return -1;
    case HeldAsListed::Changed: break;
    }
    Reload();
    return kListChanged;
}

void CRepList::Reload()
{
    struct Kept {
        std::vector<std::uint8_t> stream;
        SRepDescr d;
    };
    std::vector<Kept> kept;
    for (const SRepDescr& d : descrs_) {
        if (!d.pendingToggle && !d.changed) continue;
        std::size_t size = 0;
        const std::uint8_t* p = StreamOf(d, size);
        kept.push_back({std::vector<std::uint8_t>(p, p + size), d});
    }
    Open(includeDeleted_);
    // A report is the same one only while its stream is: what the other writer changed or
    // replaced is another report now, and the user's marks do not go over to it.
    for (Kept& k : kept) {
        for (int i = 0; i < Count(); ++i) {
            const SRepDescr& d = descrs_[static_cast<std::size_t>(i)];
            std::size_t size = 0;
            const std::uint8_t* p = StreamOf(d, size);
            if (d.pendingToggle || d.changed || size != k.stream.size() || !std::equal(p, p + size, k.stream.begin()))
                continue;
            if (d.deleted != k.d.deleted) ToggleMark(i);
            if (k.d.changed) SetStrings(i, k.d.name, k.d.description);
            break;
        }
    }
}

RepLibraryEntry CRepList::EntryOf(int index) const
{
    if (index < 0 || index >= Count()) return {};
    const SRepDescr& d = descrs_[static_cast<std::size_t>(index)];
    std::size_t size = 0;
    const std::uint8_t* p = StreamOf(d, size);
    return {d.offset, std::vector<std::uint8_t>(p, p + size)};
}

int CRepList::FindEntry(const RepLibraryEntry& entry) const
{
    if (entry.stream.empty()) return -1;
    // Reports of one layout differ only in their names and comments, so a report renamed in the
    // list cannot be told from another one: only the same name and content make the same report.
    int found = -1;
    for (int i = 0; i < Count(); ++i) {
        std::size_t size = 0;
        const std::uint8_t* p = StreamOf(descrs_[static_cast<std::size_t>(i)], size);
        if (size != entry.stream.size() || !std::equal(p, p + size, entry.stream.begin())) continue;
        if (descrs_[static_cast<std::size_t>(i)].offset == entry.offset) return i;
        if (found < 0) found = i;
    }
    return found;
}

void CRepList::ToggleMark(int index)
{
    if (index < 0 || index >= Count()) return;
    SRepDescr& d = descrs_[static_cast<std::size_t>(index)];
    d.deleted ^= 1;
    d.pendingToggle ^= 1;
    deletedCount += d.deleted ? 1 : -1;
    pendingCount += d.pendingToggle ? 1 : -1;
}

bool CRepList::SetStrings(int index, const std::string& name, const std::string& description)
{
    if (index < 0 || index >= Count()) return false;
    SRepDescr& d = descrs_[static_cast<std::size_t>(index)];
    if (d.name == name && d.description == description) return false;
    d.name = name;
    d.description = description;
    if (!d.changed) {
        d.changed = 1;
        ++changedCount;
    }
    return true;
}

bool CRepList::RevertEntry(int index)
{
    if (index < 0 || index >= Count() || status != lsOpen) return false;
    SRepDescr& d = descrs_[static_cast<std::size_t>(index)];
    if (!d.changed) return false;
    // The name and comment as listed from the file.
    const std::uint8_t* h = listed_.data() + d.offset + kEntryHeaderSize;
    if (GetU32(h + 12) >= 0x20000) return false;
    std::string name, description;
    if (!ParseStreamHeader(h, name, description)) return false;
    d.name = name;
    d.description = description;
    d.changed = 0;
    --changedCount;
    return true;
}

int CRepList::Commit()
{
    writeError = 0;
    if (status != lsOpen || pendingCount + changedCount == 0) return 0;
    FileHold hold;
    if (const int r = HoldListed(hold)) return r;
    std::vector<std::uint8_t> b = listed_;
    for (const SRepDescr& d : descrs_) {
        if (static_cast<std::size_t>(d.offset) + kEntryHeaderSize + kStreamHeaderSize > b.size()) return -1;
        std::uint8_t* e = b.data() + d.offset;
        if (d.pendingToggle) PutU32(e + 4, GetU32(e + 4) ^ kEntryDeleted);
        if (d.changed) {
            // A text left as it was keeps its bytes: one an older installation wrote in the
            // Windows code page may take more bytes in UTF-8 than its field holds.
            std::uint8_t* h = e + kEntryHeaderSize;
            if (d.name != StreamHeaderText(h + 24, 44)) PutStreamHeaderText(h + 20, 48, 44, d.name, kReportNameField);
            if (d.description != StreamHeaderText(h + 72, 76))
                PutStreamHeaderText(h + 68, 80, 76, d.description, kReportDescriptionField);
        }
    }
    if (const FileResult written = hold.Replace(AsText(b)); !written) {
        writeError = written.error;
        return -1;
    }
    // The list goes on with the library as it now stands.
    listed_ = std::move(b);
    for (SRepDescr& d : descrs_) {
        d.pendingToggle = 0;
        d.changed = 0;
    }
    pendingCount = changedCount = 0;
    return 1;
}

int CRepList::AppendBytes(std::vector<std::uint8_t>& b, const RPReport& report, std::uint32_t& oldEnd) const
{
    if (!CheckHeader(b)) return -1;
    // Guarded here: a library of more entries would no longer open.
    if (GetU32(b.data() + 12) >= kMaxLibraryEntries) return kListFull;
    oldEnd = GetU32(b.data() + 16);
    if (static_cast<std::uint64_t>(oldEnd) + kEntryHeaderSize > b.size()) return -1;
    const std::vector<std::uint8_t> stream = report.WriteStream();
    if (stream.empty()) return -1;
    b.resize(oldEnd + kEntryHeaderSize);
    b.insert(b.end(), stream.begin(), stream.end());
    b.insert(b.end(), kEntryHeaderSize, 0);
    PutU32(b.data() + oldEnd, static_cast<std::uint32_t>(kEntryHeaderSize + stream.size()));
    PutU32(b.data() + oldEnd + 4, 0);
    PutU32(b.data() + 16, static_cast<std::uint32_t>(oldEnd + kEntryHeaderSize + stream.size()));
    PutU32(b.data() + 12, GetU32(b.data() + 12) + 1);
    return 0;
}

int CRepList::Append(const RPReport& report)
{
    // A new report depends on nothing listed: it goes into the library as it stands now, with
    // whatever another workstation stored meanwhile, once that program's change has ended. The
    // first report makes the library; one another program made meanwhile is added to.
    writeError = 0;
    FileHold hold;
    bool created = false;
    const FileHold::State held = hold.HoldCreating(path_, FileHold::ChangeWaitMs(), created);
    auto end = [this](int result) {
        Close();
        if (result == -1) status = lsFailed;
        return result;
    };
    if (held == FileHold::Busy) return end(kListBusy);
    if (held != FileHold::Held) {
        writeError = hold.Error();
        return end(-1);
    }
    std::string now;
    if (!hold.Read(now)) return end(-1);
    std::vector<std::uint8_t> b;
    if (now.empty()) {
        b = NewLibrary();
    } else {
        // Nothing is added to a library with a part that cannot be read, nor to one of another
        // kind or version: the file stays exactly as it is.
        Close();
        listed_.assign(now.begin(), now.end());
        includeDeleted_ = true;
        if (Load() != 0 || damaged) return end(kListDamaged);
        b = listed_;
    }
    std::uint32_t oldEnd = 0;
    const int appended = AppendBytes(b, report, oldEnd);
    FileResult written;
    if (appended == 0) written = hold.Replace(AsText(b));
    writeError = written.error;
    if (appended != 0 || !written) {
        // A library made here for nothing goes again.
        if (created) hold.RemoveHeld();
        return end(appended == kListFull ? kListFull : -1);
    }
    return end(0);
}

int CRepList::Replace(const RPReport& report, int index)
{
    writeError = 0;
    if (status != lsOpen || index < 0 || index >= Count()) return -1;
    // The entry chosen is the one listed: it is replaced only while the library is still what
    // was listed.
    FileHold hold;
    if (const int r = HoldListed(hold)) return r;
    std::vector<std::uint8_t> b = listed_;
    std::uint32_t oldEnd = 0;
    const std::uint32_t entry = descrs_[static_cast<std::size_t>(index)].offset;
    // A replaced report is written anew behind the others: it needs a free entry too.
    const int appended = AppendBytes(b, report, oldEnd);
    if (appended == kListFull) {
        Close();
        return kListFull;
    }
    if (appended != 0 || entry + 8u > b.size()) {
        Close();
        status = lsFailed;
        return -1;
    }
    PutU32(b.data() + entry + 4, GetU32(b.data() + entry + 4) | kEntryDeleted);
    const FileResult written = hold.Replace(AsText(b));
    writeError = written.error;
    Close();
    if (!written) status = lsFailed;
    return written ? 0 : -1;
}

int CRepList::Consolidate()
{
    writeError = 0;
    if (status != lsOpen) return -1;
    // What is dropped for good is what the user was shown as deleted.
    FileHold hold;
    if (const int r = HoldListed(hold)) {
        // A folder that does not answer keeps the list for the next try.
        if (r != kListChanged && !(r == -1 && IsGivenUp(writeError))) Close();
        return r;
    }
    const std::vector<std::uint8_t> src = listed_;
    if (!CheckHeader(src)) {
        Close();
        return -1;
    }
    const std::uint32_t first = GetU32(src.data() + 8);
    if (first < kLibraryHeaderSize || first > src.size()) {
        Close();
        return -1;
    }
    std::vector<std::uint8_t> out(src.begin(), src.begin() + first);
    std::uint64_t pos = first;
    std::uint32_t live = 0;
    std::uint32_t walked = 0;
    const std::uint32_t listed = GetU32(src.data() + 12);
    for (;;) {
        if (pos > src.size() || src.size() - pos < kEntryHeaderSize) {
            Close();
            return -1;
        }
        const std::uint8_t* e = src.data() + pos;
        const std::uint32_t size = GetU32(e);
        if (size == 0) {
            // Entries past the header's count were never listed: a library whose header and
            // entries disagree is damaged, and consolidating it would bring back what nobody saw.
            if (walked != listed) {
                Close();
                return -1;
            }
            PutU32(out.data() + 16, static_cast<std::uint32_t>(out.size()));
            PutU32(out.data() + 12, live);
            out.insert(out.end(), e, e + kEntryHeaderSize);
            break;
        }
        if (size < kEntryHeaderSize + kStreamHeaderSize || size > src.size() - pos) {
            Close();
            return -1;
        }
        if (!(GetU32(e + 4) & kEntryDeleted)) {
            out.insert(out.end(), e, e + size);
            ++live;
        }
        ++walked;
        pos += size;
    }
    const FileResult written = hold.Replace(AsText(out));
    writeError = written.error;
    if (written || (written.error != ETIMEDOUT && written.error != ECANCELED)) Close();
    return written ? 0 : -1;
}

int CRepList::ReadReport(int index, RPReport& report) const
{
    if (index < 0 || index >= Count()) return 1;
    // The report as it was listed, whatever another writer did to the file since, and only
    // from its own entry.
    std::size_t size = 0;
    const std::uint8_t* p = StreamOf(descrs_[static_cast<std::size_t>(index)], size);
    return report.ReadStream(p, size);
}

}  // namespace vyn

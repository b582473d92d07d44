/*
 * Keeps the install's undo records in memory, each naming a copied file, a made folder, a shortcut
 * or a registry key, and converts them to and from the fixed 304-byte little-endian layout of the
 * record file. The Record* methods log each step to the optional SetupLog, fill a record and pass
 * it to Append, which enforces the count and path limits. Load reads the file through Deserialize,
 * which sets the mark to the number of records read, and then refreshes the record file's own
 * stamp. LastRecord followed by PrevRecord walks the records from the end, using walk_ as the
 * cursor. TakeEarlier puts a previous installation's records in front of the new ones, and Save
 * replaces the file with Serialize's bytes in one step.
 */
#include "setup/core/UninstallList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "setup/core/SetupLog.h"
#include "setup/core/SetupRegistry.h"
#include "setup/core/SetupText.h"

namespace vyn {

namespace {

constexpr std::uint64_t kEpochDiff = 11644473600ull;  // seconds from 1601 to 1970

// b must already hold at least at + 4 bytes, because the value is written in place with the lowest
// byte first: 0x01020304 becomes the bytes 04 03 02 01.
void Put32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& b, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Each byte passes through unsigned char before it is shifted, so a byte of 0x80 or above is not
// sign-extended into the higher bits.
std::uint32_t Get32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}
std::uint64_t Get64(const std::string& b, std::size_t at)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// This is the indented log line under each recorded step: the system's text for a nonzero error,
// or OK for zero.
std::string ErrorLine(std::uint32_t error) { return error ? "   " + SystemErrorText(static_cast<int>(error)) + "\r\n" : "   OK\r\n"; }

}  // namespace

// Moves the Unix epoch back to 1601 and counts in 100-ns ticks: tv_sec 0 with tv_nsec 500 gives
// 11644473600 * 10^7 + 5. A time before 1970 gives 0 instead of wrapping the unsigned sum.
std::uint64_t FileTimeOf(const timespec& ts)
{
    if (ts.tv_sec < 0) return 0;
    return (static_cast<std::uint64_t>(ts.tv_sec) + kEpochDiff) * 10000000ull + static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

bool ReadFileStamp(const std::string& path, std::uint64_t& creation, std::uint64_t& lastWrite, std::uint32_t& size)
{
    // Looked at by name only: opening a pipe or a device could block or act on it.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return false;
    // The change time stands in for the creation time, which is only kept and never compared.
    creation = FileTimeOf(st.st_ctim);
    lastWrite = FileTimeOf(st.st_mtim);
    // Only the low 32 bits of st_size are kept, so a file of 4 GiB + 10 bytes records size 10.
    // StillAsRecorded compares the same cut value.
    size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu);
    return true;
}

bool StillAsRecorded(const struct stat& st, const UninstallRecord& r)
{
    // The low half of the last-write time and the size, as the record has always been compared.
    const std::uint64_t written = FileTimeOf(st.st_mtim);
    const auto size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu);
    // The creation time takes no part, and two last-write times that differ only above bit 31
    // compare equal.
    return (written & 0xFFFFFFFFu) == (r.lastWriteTime & 0xFFFFFFFFu) && size == r.size;
}

// With walk_ at -1, PrevRecord returns null until LastRecord starts a new walk.
void UninstallList::Clear()
{
    records_.clear();
    mark_ = 0;
    walk_ = -1;
}

bool UninstallList::Append(const UninstallRecord& r)
{
    // A path cut to fit would name another file at uninstall; such a record is not made.
    if (RecordCount() >= kMaxRecords || r.path.size() >= kPathSize || r.path.find('\0') != std::string::npos) return false;
    records_.push_back(r);
    return true;
}

bool UninstallList::RecordCopiedFile(const std::string& path, std::uint32_t copyError)
{
    UninstallRecord r;
    r.kind = kRecCopiedFile;
    r.code = copyError;
    r.path = path;
    // The limits are tested before logging and stat, so a record that cannot be kept leaves no log
    // line.
    if (RecordCount() >= kMaxRecords || path.size() >= kPathSize) return false;
    if (log_) log_->Printf("%s\r\n", path);
    // A file that cannot be stat'ed is still recorded, with zero stamps and the errno value as its
    // error.
    if (!ReadFileStamp(path, r.creationTime, r.lastWriteTime, r.size)) r.error = static_cast<std::uint32_t>(errno);
    if (log_) log_->Print(ErrorLine(r.error));
    struct stat st{};
    // A read-only copy gets the owner's write bit added and keeps its other mode bits. The stamp
    // was taken just before, and chmod changes only the change time, not the last-write time that
    // StillAsRecorded compares.
    if (::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
    return Append(r);
}

bool UninstallList::RecordCreatedFolder(const std::string& path, std::uint32_t error)
{
    if (RecordCount() >= kMaxRecords || path.size() >= kPathSize) return false;
    if (log_) {
        log_->Printf("Create dir: %s\r\n", path);
        log_->Print(ErrorLine(error));
    }
    UninstallRecord r;
    r.kind = kRecCreatedFolder;
    r.path = path;
    r.error = error;
    return Append(r);
}

bool UninstallList::RecordShortcut(const std::string& path, std::uint32_t error)
{
    if (RecordCount() >= kMaxRecords || path.size() >= kPathSize) return false;
    if (log_) {
        log_->Printf("Create Shortcut: %s\r\n", path);
        log_->Print(ErrorLine(error));
    }
    UninstallRecord r;
    r.kind = kRecShortcut;
    r.path = path;
    r.error = error;
    return Append(r);
}

bool UninstallList::RecordRegistryKey(RegRoot root, const std::string& subKey, bool onlyWhenEmpty)
{
    UninstallRecord r;
    // The only-when-empty flag lies above the low byte, so TakeEarlier's test of kind & 0xFF still
    // sees a registry key.
    r.kind = kRecRegistryKey | (onlyWhenEmpty ? kRecKeyOnlyWhenEmpty : 0);
    // For key records code holds the root; for copied files it holds the copy error.
    r.code = static_cast<std::uint32_t>(root);
    r.path = subKey;
    return Append(r);
}

bool UninstallList::RecordRegistryKeyByName(const std::string& rootName, const std::string& subKey, bool onlyWhenEmpty)
{
    RegRoot root;
    // An unknown root name appends nothing.
    if (!RootKeyFromName(rootName, root)) return false;
    return RecordRegistryKey(root, subKey, onlyWhenEmpty);
}

const UninstallRecord* UninstallList::FindRecordByPath(const std::string& path) const
{
    // The match ignores case and covers every record, not only those below the mark; the first
    // match wins.
    for (const UninstallRecord& r : records_)
        if (EqualsNoCase(r.path, path)) return &r;
    return nullptr;
}

std::string UninstallList::FindCopiedFile(const std::string& name) const
{
    // Only records below the mark set by MarkRecordCount, TakeEarlier or Deserialize are searched.
    // The name is compared with the text after the last slash, and a path without a slash is
    // skipped.
    for (int i = 0; i < mark_ && i < RecordCount(); ++i) {
        const UninstallRecord& r = records_[static_cast<std::size_t>(i)];
        if (r.kind != kRecCopiedFile) continue;
        std::size_t slash = r.path.rfind('/');
        if (slash == std::string::npos) continue;
        if (EqualsNoCase(std::string_view(r.path).substr(slash + 1), name)) return r.path;
    }
    return {};
}

void UninstallList::TakeEarlier(const std::vector<UninstallRecord>& earlier)
{
    // With no earlier records, the current list and the mark are left as they are.
    if (earlier.empty()) return;
    std::vector<UninstallRecord> merged;
    for (const UninstallRecord& r : earlier)
        if (r.kind != 0 && !r.path.empty()) merged.push_back(r);
    for (const UninstallRecord& r : records_) {
        // Kind and path must match exactly, so case matters here, unlike in FindRecordByPath. Key
        // records must also have the same root in code.
        auto same = std::find_if(merged.begin(), merged.end(), [&](const UninstallRecord& m) {
            return m.kind == r.kind && m.path == r.path && ((r.kind & 0xFF) != kRecRegistryKey || m.code == r.code);
        });
        if (same == merged.end()) {
            merged.push_back(r);
        } else {
            // The newer record overwrites the earlier one in place, so the earlier position in the
            // undo order is kept. A folder keeps error 0 if either installation created it: an
            // earlier error of 0 and a nonzero error now still gives 0.
            bool made = r.kind == kRecCreatedFolder && (same->error == 0 || r.error == 0);
            *same = r;
            if (made) same->error = 0;
        }
    }
    // Beyond 200 records, the unmatched new records at the end are the ones cut.
    if (merged.size() > static_cast<std::size_t>(kMaxRecords)) merged.resize(kMaxRecords);
    records_ = std::move(merged);
    // The mark covers the whole merged list.
    mark_ = RecordCount();
}

std::string UninstallList::Serialize() const
{
    // The buffer is zero-filled, so the path padding and the bytes after the error field stay
    // zero.
    std::string out(records_.size() * kRecordSize, '\0');
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const UninstallRecord& r = records_[i];
        std::size_t at = i * kRecordSize;
        Put32(out, at + 0, r.kind);
        Put32(out, at + 4, r.code);
        // At most 259 bytes are copied, which leaves the terminator from the zero fill.
        std::memcpy(&out[at + 8], r.path.data(), std::min(r.path.size(), kPathSize - 1));
        Put64(out, at + 268, r.creationTime);
        Put64(out, at + 276, r.lastWriteTime);
        Put32(out, at + 284, r.size);
        Put32(out, at + 288, r.error);
    }
    return out;
}

void UninstallList::Deserialize(const std::string& bytes)
{
    Clear();
    // Only whole records are read: 700 bytes gives two records, and the last 92 bytes are ignored.
    std::size_t count = std::min<std::size_t>(bytes.size() / kRecordSize, kMaxRecords);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = i * kRecordSize;
        UninstallRecord r;
        r.kind = Get32(bytes, at + 0);
        r.code = Get32(bytes, at + 4);
        const char* p = &bytes[at + 8];
        // The search stays inside the 260-byte slot and never reaches into the stamps.
        const void* nul = std::memchr(p, 0, kPathSize);
        // A path without its terminating zero is damaged: the record keeps its place in the
        // walk but acts on nothing.
        if (nul) r.path.assign(p, static_cast<const char*>(nul));
        else r.kind = 0;
        r.creationTime = Get64(bytes, at + 268);
        r.lastWriteTime = Get64(bytes, at + 276);
        r.size = Get32(bytes, at + 284);
        r.error = Get32(bytes, at + 288);
        records_.push_back(r);
    }
    mark_ = RecordCount();
}

int UninstallList::Save(const std::string& path) const
{
    // Replaced in one step; a link planted in its place is replaced, never written through.
    ReplaceOptions options;
    options.followLink = false;
    return ReplaceFile(path, Serialize(), options).error;
}

int UninstallList::Load(const std::string& path)
{
    Clear();
    // Only a regular file is read; a pipe named here would block the uninstall for ever.
    const int fd = OpenForReading(path);
    // An open that fails with EISDIR is reported to the caller as EINVAL.
    if (fd < 0) return errno == EISDIR ? EINVAL : errno;
    // The buffer holds 200 records, so bytes past 60800 are never read.
    std::string bytes(kMaxRecords * kRecordSize, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        // On a read error the descriptor is closed and the list stays empty.
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    Deserialize(bytes);
    // The record file was rewritten after its own record was taken; its stamp is taken again
    // so that it is removed without a question.
    struct stat st{};
    // fstat works on the open descriptor, so the stamp belongs to the file just read. Only the
    // first copied-file record whose path matches, ignoring case, is refreshed.
    if (::fstat(fd, &st) == 0)
        for (UninstallRecord& r : records_)
            if (r.kind == kRecCopiedFile && EqualsNoCase(r.path, path)) {
                r.creationTime = FileTimeOf(st.st_ctim);
                r.lastWriteTime = FileTimeOf(st.st_mtim);
                r.size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu);
                break;
            }
    ::close(fd);
    return 0;
}

const UninstallRecord* UninstallList::LastRecord()
{
    // The walk starts at the last record; with no records walk_ becomes -1 and null is returned.
    walk_ = RecordCount() - 1;
    return walk_ >= 0 ? &records_[static_cast<std::size_t>(walk_)] : nullptr;
}

const UninstallRecord* UninstallList::PrevRecord()
{
    // At the first record, or when no walk has been started, the walk ends with null, and only
    // LastRecord can start it again.
    if (walk_ <= 0) {
        walk_ = -1;
        return nullptr;
    }
    --walk_;
    return &records_[static_cast<std::size_t>(walk_)];
}

}  // namespace vyn

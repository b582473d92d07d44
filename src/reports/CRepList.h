#pragma once
// The report library "VYN.MRW": a 64-byte header (magic "QRPM"), entries of a 64-byte entry
// header (size, deleted flag) and a report stream, and a terminating zero entry header.
// An open list keeps the bytes it listed; the library's lock is taken only for the moment of a
// read or a change (ReadShared, HoldAsListed), so that another workstation lists and stores
// while a dialog stands open here. Every change is made on the library as it stands on disk:
// a new report is added to it as it is (a waiting writer waits a short while for another's
// change to end); a change that depends on the list is made only while the library is still
// what was listed (otherwise the list is read again and the change is refused with
// kListChanged, marks and names kept on the reports still there). Each is written to a
// temporary file of its own beside the library and renamed over it: a failed write at any
// point leaves the former library whole. A library with a part that cannot be read is listed
// as far as it can be and never written (kListDamaged).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"

namespace vyn {

class RPReport;

struct SRepDescr {
    int deleted = 0;
    int pendingToggle = 0;
    int changed = 0;
    std::string name;
    std::string description;
    std::uint32_t offset = 0;
    bool operator==(const SRepDescr& o) const { return offset == o.offset; }
};

inline constexpr int kLibraryHeaderSize = 64;
inline constexpr int kEntryHeaderSize = 64;
inline constexpr std::uint32_t kMaxLibraryEntries = 1024;
inline constexpr std::uint32_t kEntryDeleted = 0x80000000u;

// The library entry a report was read from: its place when it was read and its report stream
// as it stood there (the report's name and content), by which it is found again wherever a
// compaction has moved it.
struct RepLibraryEntry {
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> stream;
};

enum CRepListStatus : int { lsOpen = 1, lsMissing = 0, lsFailed = -1, lsShared = -2, lsBadFile = -3 };

class CRepList {
public:
    // path: the library file.
    explicit CRepList(std::string path);
    ~CRepList();
    CRepList(const CRepList&) = delete;
    CRepList& operator=(const CRepList&) = delete;

    int Open(bool includeDeleted);
    void Close();
    int Count() const { return static_cast<int>(descrs_.size()); }
    const SRepDescr& GetDescr(int index) const;
    void ToggleMark(int index);
    bool SetStrings(int index, const std::string& name, const std::string& description);
    bool RevertEntry(int index);
    int Commit();
    // 0 done, kListFull when the list already holds its kMaxLibraryEntries entries (the file is
    // left as it was), -1 any other failure.
    static constexpr int kListFull = -2;
    // The library on disk is no longer what was listed: the list has been read again.
    static constexpr int kListChanged = -4;
    // The library has a part that cannot be read: nothing was written.
    static constexpr int kListDamaged = -5;
    // Another program kept the library for longer than a change takes: nothing was written.
    static constexpr int kListBusy = -6;
    int Append(const RPReport& report);
    int Replace(const RPReport& report, int index);
    int Consolidate();
    // Reads the report of an entry of the open list: 0 done, 1 refused.
    int ReadReport(int index, RPReport& report) const;
    RepLibraryEntry EntryOf(int index) const;
    // The listed entry that holds the report of entry: the same report stream (name and
    // content) at the same place, else anywhere; -1 when it is no longer in the library.
    int FindEntry(const RepLibraryEntry& entry) const;
    const std::string& GetFileName() const { return path_; }

    int status = 0;
    int deletedCount = 0;
    int pendingCount = 0;
    int changedCount = 0;
    int skippedCount = 0;
    // The library is open, but its walk ended at an entry it could not follow (the file cut
    // short, or counting more entries than it holds), or its header disagrees with the entries
    // walked (an end offset that is not the end mark behind them, an entry size that is not its
    // report's): what could be read is listed, and nothing is ever written over such a library.
    bool damaged = false;
    // Another program kept the library locked for longer than a change takes when it was
    // opened: it is listed as it stood.
    bool inUse = false;
    // Why a library that stands there could not be read at all (an errno: a folder, a pipe, a
    // file this user may not read), 0 otherwise.
    int readError = 0;
    // Why the last change could not be written (an errno of the disk: no space left, no
    // permission), for the dialogs to say; 0 when it was not the disk that refused it.
    int writeError = 0;

private:
    // Lists listed_: 0, or -1 when not one entry of it can be read (sets damaged).
    int Load();
    // Holds the library for a change that depends on the list: 0 when it is still what was
    // listed and whole; else the answer for the caller (after kListChanged the list has been
    // read again with the pending marks and names kept on the reports still there).
    int HoldListed(FileHold& hold);
    void Reload();
    const std::uint8_t* StreamOf(const SRepDescr& d, std::size_t& size) const;
    int AppendBytes(std::vector<std::uint8_t>& bytes, const RPReport& report, std::uint32_t& oldEnd) const;

    std::string path_;
    bool includeDeleted_ = false;
    std::vector<std::uint8_t> listed_;
    bool listedExists_ = false;
    std::vector<SRepDescr> descrs_;
};

}  // namespace vyn

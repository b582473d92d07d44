// The report library: listing, marks, renames, add, replace and compaction, with a write
// failure injected at every step of every rewrite; the former library must stay whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../common/AsOtherUser.h"
#include "ReportFixtures.h"
#include "StallingFolder.h"
#include "platform/core/AtomicFile.h"
#include "reports/ByteIO.h"
#include "reports/CRepList.h"

namespace vyn {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct LibDir {
    LibDir()
    {
        char name[] = "/tmp/vyn_replib_XXXXXX";
        dir = ::mkdtemp(name) ? name : "/tmp";
        path = dir + "/VYN.MRW";
    }
    ~LibDir()
    {
        std::remove(path.c_str());
        std::remove((dir + "/VYN.MR~").c_str());
        ::rmdir(dir.c_str());
    }
    Bytes Read() const { return test::ReadAll(path); }
    void Write(const Bytes& b) const { test::WriteAll(path, b); }
    // What the folder holds: a companion or temporary file left behind shows here.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
    std::string dir, path;
};

void Named(RPReport& r, const std::string& name)
{
    r.SetName(name);
    r.SetDescription("about " + name);
}

// A library of three reports, the second one deleted.
void MakeLibrary(const LibDir& d)
{
    for (const char* n : {"one", "two", "three"}) {
        CRepList list(d.path);
        list.Open(false);
        RPReport r;
        Named(r, n);
        ASSERT_EQ(list.Append(r), 0);
    }
    CRepList list(d.path);
    ASSERT_EQ(list.Open(false), 0);
    list.ToggleMark(1);
    ASSERT_EQ(list.Commit(), 1);
}

std::vector<std::string> Names(const std::string& path, bool deleted)
{
    CRepList list(path);
    list.Open(deleted);
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list.GetDescr(i).name + (list.GetDescr(i).deleted ? "*" : ""));
    return v;
}

TEST(ReportLibrary, MissingLibraryIsCreatedByTheFirstAppend)
{
    LibDir d;
    CRepList list(d.path);
    EXPECT_EQ(list.Open(false), 0);
    EXPECT_EQ(list.status, lsMissing);
    RPReport r;
    Named(r, "first");
    ASSERT_EQ(list.Append(r), 0);
    const Bytes b = d.Read();
    EXPECT_EQ(b.size(), 64 + 64 + r.WriteStream().size() + 64);
    EXPECT_EQ(GetU32(b.data() + 12), 1u);
    EXPECT_EQ(GetU32(b.data() + 16), b.size() - 64);
}

TEST(ReportLibrary, MarksRenamesReplaceAndConsolidate)
{
    LibDir d;
    MakeLibrary(d);
    EXPECT_EQ(Names(d.path, true), (std::vector<std::string>{"one", "two*", "three"}));
    {
        CRepList list(d.path);
        list.Open(false);
        EXPECT_EQ(list.skippedCount, 1);
        EXPECT_EQ(list.Count(), 2);
        list.ToggleMark(0);
        list.ToggleMark(0);
        EXPECT_EQ(list.pendingCount, 0);
        EXPECT_EQ(list.Commit(), 0) << "marking twice writes nothing";
        EXPECT_TRUE(list.SetStrings(1, std::string(50, 'x'), "new"));
        EXPECT_FALSE(list.SetStrings(1, std::string(50, 'x'), "new"));
        EXPECT_TRUE(list.RevertEntry(1));
        EXPECT_EQ(list.GetDescr(1).name, "three");
        list.SetStrings(1, std::string(50, 'x'), "new");
        EXPECT_EQ(list.Commit(), 1);
    }
    EXPECT_EQ(Names(d.path, false), (std::vector<std::string>{"one", std::string(42, 'x')}));
    {
        CRepList list(d.path);
        list.Open(false);
        RPReport r;
        Named(r, "one again");
        ASSERT_EQ(list.Replace(r, 0), 0);
    }
    EXPECT_EQ(Names(d.path, true), (std::vector<std::string>{"one*", "two*", std::string(42, 'x'), "one again"}));
    {
        CRepList list(d.path);
        list.Open(true);
        ASSERT_EQ(list.Consolidate(), 0);
    }
    const Bytes b = d.Read();
    EXPECT_EQ(GetU32(b.data() + 12), 2u);
    EXPECT_EQ(GetU32(b.data() + GetU32(b.data() + 16)), 0u) << "end offset points at the terminator";
    EXPECT_EQ(GetU32(b.data() + 16) + 64, b.size());
    EXPECT_EQ(Names(d.path, true), (std::vector<std::string>{std::string(42, 'x'), "one again"}));
    CRepList list(d.path);
    list.Open(false);
    RPReport back;
    ASSERT_EQ(list.ReadReport(1, back), 0);
    EXPECT_EQ(back.Description(), "about one again");
}

// A name and description renamed in the list are written into their header fields as whole
// characters, as many as the fields hold; what an older installation wrote in the Windows code
// page is listed as the characters it meant.
TEST(ReportLibrary, RenamedTextsKeepWholeCharactersAndOldOnesRead)
{
    LibDir d;
    {
        CRepList list(d.path);
        list.Open(false);
        RPReport r;
        Named(r, "R");
        ASSERT_EQ(list.Append(r), 0);
    }
    auto times = [](const std::string& c, int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += c;
        return t;
    };
    const std::string name = "a" + times("\xC3\xA9", 41), info = times("\xF0\x9D\x84\x9E", 30);
    {
        CRepList list(d.path);
        ASSERT_EQ(list.Open(false), 0);
        ASSERT_TRUE(list.SetStrings(0, name, info));
        ASSERT_EQ(list.Commit(), 1);
    }
    Bytes b = d.Read();
    const std::size_t header = 64 + 64;
    const std::string storedName(reinterpret_cast<const char*>(b.data() + header + 24));
    EXPECT_EQ(storedName, "a" + times("\xC3\xA9", 20)) << "41 bytes: the 21st character would not fit whole";
    EXPECT_EQ(GetU16(b.data() + header + 22), 41u);
    const std::string storedInfo(reinterpret_cast<const char*>(b.data() + header + 72));
    EXPECT_EQ(storedInfo, times("\xF0\x9D\x84\x9E", 18));
    EXPECT_EQ(Names(d.path, false), (std::vector<std::string>{storedName}));

    // 40 characters of the Windows code page, 45 bytes in UTF-8: listed whole, and kept as they
    // stand when only the description is changed.
    const std::string legacy = "M\xFCller " + std::string(29, 'x') + "\xE4\xF6\xFC\xC4";
    std::fill(b.begin() + header + 24, b.begin() + header + 24 + 44, 0);
    std::copy(legacy.begin(), legacy.end(), b.begin() + header + 24);
    d.Write(b);
    const std::string legacyRead = "M\xC3\xBCller " + std::string(29, 'x') + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84";
    EXPECT_EQ(Names(d.path, false), (std::vector<std::string>{legacyRead}));
    {
        CRepList list(d.path);
        ASSERT_EQ(list.Open(false), 0);
        ASSERT_TRUE(list.SetStrings(0, list.GetDescr(0).name, "new comment"));
        ASSERT_EQ(list.Commit(), 1);
    }
    b = d.Read();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + header + 24)), legacy) << "the name's own bytes";
    EXPECT_EQ(Names(d.path, false), (std::vector<std::string>{legacyRead}));
}

TEST(ReportLibrary, FailedWritesLeaveTheOldLibraryWhole)
{
    struct Op {
        const char* name;
        int (*run)(CRepList&);
    };
    const std::vector<Op> ops = {
        {"append", [](CRepList& l) { RPReport r; test::BuildRichReport(r); return l.Append(r); }},
        {"replace", [](CRepList& l) { RPReport r; Named(r, "new"); return l.Replace(r, 0); }},
        {"delete mark", [](CRepList& l) { l.ToggleMark(0); return l.Commit() == 1 ? 0 : -1; }},
        {"rename", [](CRepList& l) { l.SetStrings(1, "renamed", "d"); return l.Commit() == 1 ? 0 : -1; }},
        {"consolidate", [](CRepList& l) { return l.Consolidate(); }},
    };
    for (const Op& op : ops) {
        LibDir d;
        MakeLibrary(d);
        const Bytes before = d.Read();
        int failures = 0;
        // Each step of the disk fails in turn until the change gets through.
        for (int failAt = 1;; ++failAt) {
            CRepList list(d.path);
            ASSERT_EQ(list.Open(true), 0) << op.name;
            int rc = 0;
            {
                FileFault fault(FileStep::None, failAt);
                rc = op.run(list);
            }
            if (rc == 0) break;
            ++failures;
            EXPECT_EQ(list.writeError, EIO) << op.name << " failing at step " << failAt << ": why, for the dialogs to say";
            EXPECT_EQ(d.Read(), before) << op.name << " failing at step " << failAt;
            EXPECT_EQ(d.Files(), std::set<std::string>{"VYN.MRW"}) << op.name << " failing at step " << failAt;
            ASSERT_LT(failAt, 50) << op.name;
        }
        EXPECT_GE(failures, 1) << op.name;
        EXPECT_NE(d.Read(), before) << op.name << " finally succeeds";
    }
}

TEST(ReportLibrary, HostileLibraries)
{
    LibDir d;
    MakeLibrary(d);
    const Bytes good = d.Read();
    // A damaged library lists the entries before the one it could not follow; one that cannot
    // even show its first entry is a bad file.
    struct Row {
        const char* name;
        void (*apply)(Bytes&);
        int status;
        int listed;
        bool damaged;
    };
    const std::vector<Row> rows = {
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }, lsBadFile, 0, false},
        {"version 0x20000", [](Bytes& b) { PutU32(b.data() + 4, 0x20000); }, lsBadFile, 0, false},
        {"count 1025", [](Bytes& b) { PutU32(b.data() + 12, 1025); }, lsBadFile, 0, false},
        {"count past the entries", [](Bytes& b) { PutU32(b.data() + 12, 4); }, lsOpen, 3, true},
        {"truncated header", [](Bytes& b) { b.resize(30); }, lsBadFile, 0, false},
        {"truncated entry", [](Bytes& b) { b.resize(200); }, lsBadFile, 0, false},
        {"first entry past the end", [](Bytes& b) { PutU32(b.data() + 8, 0x7FFFFFF0); }, lsBadFile, 0, false},
        {"entry size 0", [](Bytes& b) { PutU32(b.data() + 64, 0); }, lsBadFile, 0, false},
        // Found by fuzzing: an entry no longer than its own header took its report's name from
        // the next entry, and renaming it wrote into that entry.
        {"entry without room for its report", [](Bytes& b) { PutU32(b.data() + 64, 64); }, lsBadFile, 0, false},
        {"entry size past the end", [](Bytes& b) { PutU32(b.data() + 64, 0x7FFFFFF0); }, lsOpen, 1, true},
        {"name not terminated", [](Bytes& b) { b[64 + 64 + 66] = 'z'; }, lsOpen, 2, true},
        {"second entry's name not terminated",
         [](Bytes& b) { b[64 + GetU32(b.data() + 64) + 64 + 66] = 'z'; }, lsOpen, 2, true},
        {"untouched", [](Bytes&) {}, lsOpen, 3, false},
    };
    for (const Row& row : rows) {
        Bytes b = good;
        row.apply(b);
        d.Write(b);
        CRepList list(d.path);
        list.Open(true);
        EXPECT_EQ(list.status, row.status) << row.name;
        EXPECT_EQ(list.Count(), row.listed) << row.name;
        EXPECT_EQ(list.damaged, row.damaged) << row.name;
    }
}

// A library with a part that cannot be read, whichever part: every report it still holds whole
// is listed and reads, the damaged one is left out, and every command that writes the library
// refuses (kListDamaged) and leaves the file byte for byte as it was.
TEST(ReportLibrary, ADamagedLibraryListsWhatItCanReadAndIsNeverWritten)
{
    LibDir d;
    for (const char* n : {"first", "second", "third"}) {
        CRepList list(d.path);
        list.Open(false);
        RPReport r;
        test::BuildRichReport(r);
        Named(r, n);
        ASSERT_EQ(list.Append(r), 0);
    }
    const Bytes good = d.Read();
    const std::uint32_t second = 64 + GetU32(good.data() + 64);
    struct Row {
        const char* name;
        Bytes bytes;
        std::vector<std::string> listed;
    };
    Bytes cut(good.begin(), good.end() - 312);
    Bytes counted = good;
    PutU32(counted.data() + 12, 253);
    // The second report's stream header counts 253 records: its frame holds, its report does not.
    Bytes records = good;
    PutU32(records.data() + second + 64 + 148, 253);
    Bytes nameCut = good;
    nameCut[second + 64 + 66] = 'z';
    const std::vector<Row> rows = {
        {"cut short in the last report", cut, {"first", "second"}},
        {"counting more entries than it holds", counted, {"first", "second", "third"}},
        {"a report's record count 253", records, {"first", "third"}},
        {"a report's name not terminated", nameCut, {"first", "third"}},
    };
    struct Writer {
        const char* name;
        int (*write)(CRepList&);
    };
    const std::vector<Writer> writers = {
        {"delete mark", [](CRepList& l) { l.ToggleMark(0); return l.Commit(); }},
        {"rename", [](CRepList& l) { l.SetStrings(1, "renamed", ""); return l.Commit(); }},
        {"append", [](CRepList& l) { RPReport r; Named(r, "new"); return l.Append(r); }},
        {"replace", [](CRepList& l) { RPReport r; Named(r, "new"); return l.Replace(r, 1); }},
        {"consolidate", [](CRepList& l) { return l.Consolidate(); }},
    };
    for (const Row& row : rows) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(row.name) + " / " + w.name);
            d.Write(row.bytes);
            CRepList list(d.path);
            ASSERT_EQ(list.Open(true), 0);
            ASSERT_EQ(list.status, lsOpen);
            EXPECT_TRUE(list.damaged);
            std::vector<std::string> listed;
            for (int i = 0; i < list.Count(); ++i) {
                listed.push_back(list.GetDescr(i).name);
                RPReport r;
                EXPECT_EQ(list.ReadReport(i, r), 0) << list.GetDescr(i).name << " reads";
                EXPECT_EQ(r.Name(), list.GetDescr(i).name);
            }
            EXPECT_EQ(listed, row.listed);
            EXPECT_EQ(w.write(list), CRepList::kListDamaged);
            EXPECT_EQ(d.Read(), row.bytes) << "the damaged library stays as it was";
        }
    }
    // A list of the sound library, when another program has damaged it meanwhile: a new report
    // is not added behind the damaged part either.
    d.Write(good);
    CRepList list(d.path);
    ASSERT_EQ(list.Open(false), 0);
    EXPECT_FALSE(list.damaged);
    d.Write(records);
    RPReport r;
    Named(r, "new");
    EXPECT_EQ(list.Append(r), CRepList::kListDamaged);
    EXPECT_EQ(d.Read(), records);
}

// Found by fuzzing: a header that counts fewer entries than the library holds lists only
// those, and consolidating must not bring the unlisted ones back nor drop them: it refuses.
TEST(ReportLibrary, ConsolidateRefusesAHeaderThatUndercountsItsEntries)
{
    LibDir d;
    MakeLibrary(d);
    Bytes b = d.Read();
    PutU32(b.data() + 12, 2);
    d.Write(b);
    CRepList list(d.path);
    ASSERT_EQ(list.Open(true), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.damaged);
    EXPECT_EQ(list.Consolidate(), CRepList::kListDamaged);
    EXPECT_EQ(d.Read(), b);
}

// A library this user may not read is no library in use by another program: the list keeps why
// it could not be read, for the dialogs to say, and nothing is written to it.
TEST(ReportLibrary, ALibraryThisUserMayNotReadKeepsWhy)
{
    if (!test::CanBecomeOtherUser()) GTEST_SKIP() << "file modes bind only a user without root's powers";
    LibDir d;
    MakeLibrary(d);
    const Bytes before = d.Read();
    ASSERT_EQ(::chmod(d.dir.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(d.path.c_str(), 0), 0);
    EXPECT_EQ(test::AsOtherUser([&d] {
                  CRepList list(d.path);
                  RPReport r;
                  Named(r, "new");
                  return list.Open(false) == -1 && list.readError == EACCES && !list.inUse && list.Count() == 0 &&
                         list.Append(r) != 0;
              }),
              0);
    ::chmod(d.path.c_str(), 0644);
    EXPECT_EQ(d.Read(), before);
}

// A library whose folder stops answering as the user confirms: refused as a folder that does not
// answer, never as a library another program changed; the list and the user's marks stay for the
// next try, and once the folder answers the same confirmation goes through.
TEST(ReportLibrary, AFolderThatDoesNotAnswerKeepsTheListAndTheMarks)
{
    LibDir made;
    MakeLibrary(made);
    LibDir d;
    test::StallingFolder folder(d.dir);
    if (!folder.Works()) GTEST_SKIP() << folder.Why();
    const Bytes bytes = made.Read();
    folder.Put("VYN.MRW", std::string(bytes.begin(), bytes.end()));
    SetRequestWaitMs(1500);
    CRepList list(d.path);
    ASSERT_EQ(list.Open(false), 0);
    ASSERT_EQ(list.Count(), 2);
    list.ToggleMark(0);
    for (const char* step : {"confirm", "consolidate"}) {
        SCOPED_TRACE(step);
        folder.Stall();
        const int r = std::string(step) == "confirm" ? list.Commit() : list.Consolidate();
        EXPECT_EQ(r, -1);
        EXPECT_TRUE(IsGivenUp(list.writeError)) << list.writeError;
        EXPECT_NE(WriteFaultText(list.writeError).find("does not answer"), std::string::npos);
        EXPECT_EQ(list.status, lsOpen) << "the list was dropped";
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.pendingCount, 1) << "the user's mark was lost";
        folder.Answer();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!EveryFolderAnswers() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(folder.Content("VYN.MRW"), std::string(bytes.begin(), bytes.end())) << "written after all";
    }
    SetRequestWaitMs(-1);
    EXPECT_EQ(list.Commit(), 1) << "confirmed again once the folder answers";
    list.Close();
    const std::string now = folder.Content("VYN.MRW");
    made.Write(Bytes(now.begin(), now.end()));
    EXPECT_EQ(Names(made.path, true), (std::vector<std::string>{"one*", "two*", "three"}));
}

// Each change of the report library (a report appended, one replaced, marks confirmed, the file
// consolidated) on a folder that stalls at the write or at the rename and then answers again, and
// an append on a folder answering each request after 0.3 s: what the caller was told is what
// stands in the folder afterwards. A write under way when the folder was given up on is told as
// not known, and then as what became of it; nothing told as not written lands later.
TEST(ReportLibrary, EachChangeOnASlowOrStallingFolderTellsWhatStandsThere)
{
    using SlowFs = test::StallingFolder;
    struct Change {
        const char* what;
        // Runs the change on the listed library; answers whether it was told as done.
        bool (*run)(CRepList& list);
    } changes[] = {
        {"append", [](CRepList& list) {
             RPReport r;
             Named(r, "SlowA");
             return list.Append(r) == 0;
         }},
        {"replace", [](CRepList& list) {
             RPReport r;
             Named(r, "SlowB");
             return list.Replace(r, 0) == 0;
         }},
        {"confirm", [](CRepList& list) {
             list.ToggleMark(0);
             return list.Commit() == 1;
         }},
        {"consolidate", [](CRepList& list) { return list.Consolidate() == 0; }},
    };
    struct Late {
        std::mutex m;
        std::vector<bool> landed;
    };
    static Late* late = nullptr;
    Late heard;
    late = &heard;
    SetLandedLateHook([](const std::string&, bool landed) {
        std::lock_guard<std::mutex> guard(late->m);
        late->landed.push_back(landed);
    });
    LibDir made;
    MakeLibrary(made);
    const Bytes bytes = made.Read();
    const std::string before(bytes.begin(), bytes.end());
    for (const char* state : {"0.3 s a request", "stalled at the write", "stalled at the rename"}) {
        for (const Change& change : changes) {
            // Every change rewrites the library the same way: one of them on the slow folder.
            if (std::string(state) == "0.3 s a request" && std::string(change.what) != "append") continue;
            SCOPED_TRACE(std::string(change.what) + ", " + state);
            LibDir d;
            std::optional<SlowFs> folder(std::in_place, d.dir);
            if (!folder->Works()) GTEST_SKIP() << folder->Why();
            folder->Put("VYN.MRW", before);
            CRepList list(d.path);
            ASSERT_EQ(list.Open(true), 0);
            {
                std::lock_guard<std::mutex> guard(heard.m);
                heard.landed.clear();
            }
            const std::string how = state;
            SetRequestWaitMs(how == "0.3 s a request" ? -1 : 1500);
            if (how == "0.3 s a request") folder->SlowBy(std::chrono::milliseconds(300));
            else folder->StallAt(how == "stalled at the write" ? SlowFs::Step::Write : SlowFs::Step::Rename);
            const bool done = change.run(list);
            const int error = list.writeError;
            folder->SlowBy(std::chrono::milliseconds(0));
            folder->Answer();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!EveryFolderAnswers() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            list.Close();
            const std::string after = folder->Content("VYN.MRW");
            if (how == "0.3 s a request") {
                EXPECT_TRUE(done) << "gave up on a slow folder: " << WriteFaultText(error);
            } else {
                EXPECT_FALSE(done) << "done on a folder that stalled";
            }
            if (error == EINPROGRESS) {
                std::lock_guard<std::mutex> guard(heard.m);
                ASSERT_EQ(heard.landed.size(), 1u) << "what became of the write was never told";
                EXPECT_EQ(after != before, heard.landed[0]) << "told as it did not turn out";
            } else {
                EXPECT_EQ(after != before, done) << (done ? "said written, and the old library stands"
                                                          : "said not written, and the new library stands: ")
                                                 << WriteFaultText(error);
            }
            if (!done) {
                EXPECT_NE(WriteFaultText(error).find(d.path), std::string::npos) << WriteFaultText(error);
            }
            for (const std::string& name : folder->Names())
                EXPECT_TRUE(name == "VYN.MRW" || name == "VYN.MRW.lock") << "left in the folder: " << name;
            SetRequestWaitMs(-1);
            folder.reset();
        }
    }
    SetLandedLateHook(nullptr);
    late = nullptr;
}

// A library another program keeps locked for longer than a change takes is listed as it stands
// and said to be in use, never shown empty; every write waits the change wait and then refuses
// with nothing written, and goes through once the other program lets go.
TEST(ReportLibrary, ALibraryAnotherProgramKeepsIsListedAndInUse)
{
    LibDir d;
    MakeLibrary(d);
    const Bytes before = d.Read();
    FileHold::SetChangeWaitMs(100);
    const int fd = ::open(d.path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    CRepList list(d.path);
    EXPECT_EQ(list.Open(false), 0);
    EXPECT_EQ(list.status, lsOpen);
    EXPECT_TRUE(list.inUse);
    EXPECT_EQ(list.Count(), 2);
    list.ToggleMark(0);
    EXPECT_EQ(list.Commit(), CRepList::kListBusy);
    RPReport r;
    Named(r, "mine");
    EXPECT_EQ(list.Replace(r, 1), CRepList::kListBusy);
    EXPECT_EQ(CRepList(d.path).Append(r), CRepList::kListBusy);
    EXPECT_EQ(d.Read(), before);
    ::close(fd);
    EXPECT_EQ(list.Commit(), 1) << "confirmed again once the other program is done";
    EXPECT_EQ(CRepList(d.path).Append(r), 0);
    FileHold::SetChangeWaitMs(-1);
    EXPECT_EQ(Names(d.path, true), (std::vector<std::string>{"one*", "two*", "three", "mine"}));
}

// Two workstations store a report at the same moment, into a library that exists and into one
// that neither has made yet: each waits for the other's change and adds to the library as the
// other left it, so the library ends whole with every report of both.
TEST(ReportLibrary, TwoProgramsStoringAtOnceKeepBothReports)
{
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "the library exists" : "neither has made it yet");
        LibDir d;
        if (exists) MakeLibrary(d);
        std::vector<std::string> expected = exists ? std::vector<std::string>{"one", "two*", "three"}
                                                   : std::vector<std::string>{};
        for (int round = 0; round < 4; ++round) {
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            std::vector<pid_t> programs;
            for (const char* who : {"A", "B"}) {
                const std::string name = std::string(who) + std::to_string(round);
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::close(go[1]);
                    char c;
                    (void)::read(go[0], &c, 1);  // both start when the pipe closes
                    CRepList list(d.path);
                    list.Open(false);
                    RPReport r;
                    Named(r, name);
                    ::_exit(list.Append(r) == 0 ? 0 : 1);
                }
                programs.push_back(pid);
            }
            ::close(go[0]);
            ::close(go[1]);
            for (pid_t pid : programs) {
                int status = 0;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
            }
            std::vector<std::string> names = Names(d.path, true);
            const std::size_t kept = expected.size();
            ASSERT_EQ(names.size(), kept + 2) << "round " << round;
            EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(kept)), expected);
            std::set<std::string> added(names.begin() + static_cast<long>(kept), names.end());
            EXPECT_EQ(added, (std::set<std::string>{"A" + std::to_string(round), "B" + std::to_string(round)}));
            expected = names;
        }
        EXPECT_EQ(d.Files(), std::set<std::string>{"VYN.MRW"}) << "no temporary file left";
    }
}

// A link planted under the companion's name is never written through; a library that is a
// link stays one, and the file it names gets the change.
TEST(ReportLibrary, RewritesNeverFollowAPlantedCompanionAndWriteThroughALinkedLibrary)
{
    LibDir d;
    MakeLibrary(d);
    const std::string victim = d.dir + "/victim";
    test::WriteAll(victim, Bytes{'v'});
    ASSERT_EQ(::symlink(victim.c_str(), (d.dir + "/VYN.MR~").c_str()), 0);
    {
        CRepList list(d.path);
        ASSERT_EQ(list.Open(true), 0);
        list.SetStrings(0, "renamed", "d");
        ASSERT_EQ(list.Commit(), 1);
    }
    EXPECT_EQ(test::ReadAll(victim), Bytes{'v'});
    EXPECT_EQ(Names(d.path, false), (std::vector<std::string>{"renamed", "three"}));

    const std::string link = d.dir + "/linked.mrw";
    ASSERT_EQ(::symlink("VYN.MRW", link.c_str()), 0);
    {
        CRepList list(link);
        ASSERT_EQ(list.Open(true), 0);
        ASSERT_EQ(list.Consolidate(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Names(d.path, true), (std::vector<std::string>{"renamed", "three"}));
    // Rewrites go through temporary files of their own: the planted name is not even touched.
    EXPECT_EQ(d.Files(), (std::set<std::string>{"VYN.MRW", "VYN.MR~", "linked.mrw", "victim"}));
    std::remove(link.c_str());
    std::remove(victim.c_str());
}

// Append adds the report to the library as it stands, whether or not this list opened it (a
// new report depends on nothing listed), and never replaces a library it cannot read: one of
// another version stays byte for byte as it was.
TEST(ReportLibrary, AppendAddsToTheLibraryAsItStandsAndNeverReplacesIt)
{
    struct Row {
        const char* name;
        void (*prepare)(const LibDir&, CRepList&);
        int answer;
    };
    const std::vector<Row> rows = {
        {"never opened", [](const LibDir&, CRepList&) {}, 0},
        {"newer version",
         [](const LibDir& d, CRepList& l) {
             Bytes b = d.Read();
             PutU32(b.data() + 4, 0x20000);
             d.Write(b);
             EXPECT_EQ(l.Open(false), -1);
             EXPECT_EQ(l.status, lsBadFile);
         },
         CRepList::kListDamaged},
        {"closed after open", [](const LibDir&, CRepList& l) {
             l.Open(false);
             l.Close();
         }, 0},
    };
    for (const Row& row : rows) {
        LibDir d;
        MakeLibrary(d);
        CRepList list(d.path);
        row.prepare(d, list);
        const Bytes before = d.Read();
        RPReport r;
        Named(r, "added");
        EXPECT_EQ(list.Append(r), row.answer) << row.name;
        if (row.answer != 0) EXPECT_EQ(d.Read(), before) << row.name;
        else EXPECT_EQ(Names(d.path, true), (std::vector<std::string>{"one", "two*", "three", "added"})) << row.name;
    }
}

}  // namespace
}  // namespace vyn

namespace vyn {
namespace {

// Another writer whose lock does not reach this list (a shared drive that passes no locks on)
// stores a report and puts its library in place while the list is open.
void StoreBehindTheList(const LibDir& d, const std::string& name)
{
    const std::string copy = d.path + ".other";
    test::WriteAll(copy, d.Read());
    {
        CRepList other(copy);
        ASSERT_EQ(other.Open(false), 0);
        RPReport r;
        Named(r, name);
        ASSERT_EQ(other.Append(r), 0);
    }
    ASSERT_EQ(std::rename(copy.c_str(), d.path.c_str()), 0);
}

// Every change of an open list meets a library another writer changed: one that rests on what
// the list shows (marks, names, the entry replaced, what compaction drops) writes nothing and
// reads the list again, the marks and names kept on the reports still there; a new report is
// added to the library as it is now. Nothing the other writer stored is lost.
TEST(ReportLibrary, ChangesMeetALibraryAnotherWriterChanged)
{
    struct Row {
        const char* name;
        int (*change)(CRepList&);
        int answer;
        std::vector<std::string> listedAfter;  // with deleted entries: Open(true)
        std::vector<std::string> after;
    };
    const std::vector<Row> rows = {
        {"confirm",
         [](CRepList& l) {
             l.ToggleMark(0);
             l.SetStrings(2, "renamed", "d");
             return l.Commit();
         },
         CRepList::kListChanged, {"one*", "two*", "renamed", "other"}, {"one", "two*", "three", "other"}},
        {"replace",
         [](CRepList& l) {
             RPReport r;
             Named(r, "new three");
             return l.Replace(r, 1);
         },
         CRepList::kListChanged, {"one", "two*", "three", "other"}, {"one", "two*", "three", "other"}},
        {"consolidate", [](CRepList& l) { return l.Consolidate(); }, CRepList::kListChanged,
         {"one", "two*", "three", "other"}, {"one", "two*", "three", "other"}},
        {"append",
         [](CRepList& l) {
             RPReport r;
             Named(r, "four");
             return l.Append(r);
         },
         0, {}, {"one", "two*", "three", "other", "four"}},
    };
    for (const Row& row : rows) {
        LibDir d;
        MakeLibrary(d);
        CRepList list(d.path);
        ASSERT_EQ(list.Open(true), 0) << row.name;
        StoreBehindTheList(d, "other");
        EXPECT_EQ(row.change(list), row.answer) << row.name;
        std::vector<std::string> listed;
        for (int i = 0; i < list.Count(); ++i)
            listed.push_back(list.GetDescr(i).name + (list.GetDescr(i).deleted ? "*" : ""));
        EXPECT_EQ(listed, row.listedAfter) << row.name;
        list.Close();  // the library opens to nobody else while this list holds it
        EXPECT_EQ(Names(d.path, true), row.after) << row.name;
    }
    // Confirmed again on the list as it is now, the marks and names go through.
    LibDir d;
    MakeLibrary(d);
    CRepList list(d.path);
    ASSERT_EQ(list.Open(true), 0);
    StoreBehindTheList(d, "other");
    EXPECT_EQ(rows[0].change(list), CRepList::kListChanged);
    EXPECT_EQ(list.Commit(), 1);
    list.Close();
    EXPECT_EQ(Names(d.path, true), (std::vector<std::string>{"one*", "two*", "renamed", "other"}));
}

}  // namespace
}  // namespace vyn

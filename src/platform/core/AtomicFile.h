#pragma once
// The one way this program changes a file on disk. Every writer goes through here, so that a
// full disk, a crash or a planted link is handled the same way for plates, libraries,
// settings, reports, exports and the installer, and a fault mended here is mended for all.
//
// - A whole-file rewrite goes to a temporary file in a hidden folder of its own beside the target,
//   is flushed to disk and then renamed over the target (a watcher of the folder sees only the
//   finished file arrive): a reader, or the next start after a crash, finds either the
//   old content or the new one. On any failure the old file stays whole and the temporary file
//   is removed.
// - An append remembers the old length and cuts the file back to it on any failure.
// - A path that is a symbolic link is written through: the link stays a link and the file it
//   names gets the content. A temporary or companion file is never opened through a link (it
//   is made afresh, exclusively, without following one).
// - A file that is replaced keeps its permission bits, and is replaced only when the user may
//   write it: a rename needs only the folder's permission, and would silently replace a file
//   its owner made read-only.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

namespace vyn {

// The steps of a write at which a disk can fail; the failed step tells a writer which of its
// messages to show.
enum class FileStep {
    None,      // nothing failed
    Open,      // making the temporary file, or opening the file to append to
    Write,     // writing content (each block of it is a step of its own)
    Sync,      // flushing the content to disk
    Close,     // closing the written file
    Rename,    // putting the temporary file in place of the target
    Truncate,  // cutting an append back to the old length
};

struct FileResult {
    FileStep step = FileStep::None;
    int error = 0;  // errno of the failed step
    explicit operator bool() const { return step == FileStep::None; }
};

// --- the fault seam for tests ---
// Called before every step of every write in the process; answering an errno makes that step
// fail with it (0: go on). A test may also end the process there to play a crash.
using FileFaultHook = int (*)(FileStep step);
void SetFileFaultHook(FileFaultHook hook);

// Makes the nth step of a kind (counted from 1, from construction on) fail with error, as a
// full disk would, until destruction; FileStep::None counts every step. Fired() tells whether
// the write got that far, so a test can fail each step in turn until a write gets through.
class FileFault {
public:
    FileFault(FileStep step, int nth, int error = EIO);
    ~FileFault();
    FileFault(const FileFault&) = delete;
    FileFault& operator=(const FileFault&) = delete;
    bool Fired() const;
};

// --- whole-file rewrite ---
struct ReplaceOptions {
    // The temporary file under a fixed name, for formats whose companion file has a name of its
    // own: a file name is placed beside the target, a path is taken as it stands (it must lie
    // on the target's file system); empty: a fresh unique name beside the target. Never for a
    // file that two programs may rewrite at once (the libraries): both would write into one
    // temporary file.
    std::string companion;
    // Only when no file stands at the target yet: an existing one is never replaced (EEXIST).
    bool createOnly = false;
    // Write through a link at the target (the rule for every document); false replaces a link
    // itself, for the installer, which must never write outside its own folders.
    bool followLink = true;
    // The permission bits of a new file, the umask applied (a replaced file keeps its own).
    int newMode = 0644;
    // Permission bits and modification time the new file takes whatever stood there (the
    // installer keeps its source file's); -1 / nullptr: not used.
    int forceMode = -1;
    const struct timespec* times = nullptr;  // access and modification time, as for futimens
};

// The one check of a file's own write permission before new content takes its place: 0 when the
// program's user may write the file (or nothing stands there: a new file is the folder's
// business), else the errno that opening it for writing would give (EACCES, EROFS, ...). Root
// passes wherever an open for writing would let it.
int WriteRefusal(const std::string& path);

// A fresh name for a temporary file beside target: target's name with a unique suffix, the name
// shortened when the suffix would make it longer than its folder allows.
std::string TemporaryNameFor(const std::string& target);

// The file a write to path lands on: a link is followed (relative links from the link's own
// folder) to the file it names, which need not exist yet.
std::string ResolveWriteTarget(const std::string& path);

// A rewrite in steps, for writers that produce their content piece by piece or that place
// several files at once. Destroying it before Commit removes the temporary file.
class AtomicFile {
public:
    explicit AtomicFile(const std::string& path, ReplaceOptions options = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open();
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    // Flushes and closes the temporary file; the new content then waits under its name.
    bool Finish();
    // Finishes if needed and puts the new content in place of the target.
    bool Commit();
    // Removes the temporary file; the target is untouched.
    void Discard();

    const FileResult& Result() const { return result_; }
    const std::string& Target() const { return target_; }
    const std::string& TempPath() const { return temp_; }

private:
    bool Fail(FileStep step, int error);

    std::string target_;
    std::string temp_;
    std::string tempDir_;  // the hidden folder the temporary file stands in, removed with it
    ReplaceOptions options_;
    int fd_ = -1;
    bool finished_ = false;
    bool committed_ = false;
    FileResult result_;
};

// Replaces the whole file with content in one step, on a helper within kWriteWaitMs: a folder
// that does not answer fails it with ETIMEDOUT (Open), and what was given up on is never put in
// place later.
FileResult ReplaceFile(const std::string& path, std::string_view content, const ReplaceOptions& options = {});

// The same, for writers that only need to know whether it worked.
inline bool WriteFileAtomic(const std::string& path, std::string_view content)
{
    return static_cast<bool>(ReplaceFile(path, content));
}

// A descriptor shared by its owner and the helpers at work on it (defined in AtomicFile.cpp).
struct SharedDescriptor;
class FileHold;

// --- append with cut-back ---
// Writes at the end of a file (created when missing, written through a link) and may change
// bytes it already holds; unless Commit succeeds, destruction puts those bytes back and cuts
// the file to its old length, so a failed append leaves the file as it was.
//
// Every step runs on a helper within a rewrite's bound (kWriteWaitMs): a folder that stops
// answering fails the step with ETIMEDOUT and holds only the helper. The append is then the
// helper's: once the folder answers, it puts the file back as it was before anything else is
// asked of that folder, so a change the caller was told was left out never lands, not even half.
class FileAppend {
public:
    explicit FileAppend(const std::string& path, int newMode = 0644);
    ~FileAppend();
    FileAppend(const FileAppend&) = delete;
    FileAppend& operator=(const FileAppend&) = delete;

    bool Open();
    // The lock the append works under (the library held for the change) is kept until a change
    // given up on has been put back, so that no other writer comes between.
    void KeepHeld(const FileHold& hold);
    off_t OldLength() const { return oldLength_; }
    // Reads bytes the file held before; false when they are not all there (Result() tells why
    // when the file could not be read).
    bool ReadAt(off_t at, void* to, std::size_t size);
    // Appends and flushes to disk.
    bool Append(std::string_view data);
    // Overwrites bytes of the old content (they are put back on failure) and flushes.
    bool Patch(off_t at, std::string_view data);
    // Closes the file with its new content.
    bool Commit();
    // Puts the old content back now; false when the cut-back itself failed or was left to a
    // helper whose folder did not answer.
    bool Rollback();

    const FileResult& Result() const { return result_; }
    struct State;

private:
    bool Fail(FileStep step, int error);
    // Runs step on the open file within waitMs; 0 or the step's errno, ETIMEDOUT when the
    // folder did not answer (the append is given up on and put back by a helper).
    int Run(std::function<int(State& file)> step, int waitMs);

    std::string path_;
    int newMode_;
    off_t oldLength_ = 0;
    std::shared_ptr<State> state_;
    FileResult result_;
};

// Opens a file for reading without ever waiting: only a regular file is opened (a pipe, a
// device or a socket is refused with EINVAL, a folder with EISDIR, and a device is not even
// opened), and a read that would wait, as one of a kernel message file under /proc does,
// fails with EAGAIN instead. A folder that does not answer within a look's bound fails it with
// ETIMEDOUT. The descriptor, or -1 with errno set.
int OpenForReading(const std::string& path);

// Reads a whole file (opened as OpenForReading opens it), within a look's bound. False when it
// cannot be read (ETIMEDOUT: its folder did not answer, and a file is taken to stand there);
// exists tells a missing file apart.
bool ReadWholeFile(const std::string& path, std::string& content, bool* exists = nullptr);

// Reads one of the program's own settings files (the settings, the registry store) as
// ReadWholeFile does. The program reads them one value at a time, the whole file for each (the
// start reads hundreds of values): on a folder answering each request after seconds that was
// minutes of waiting. While reads are held per step, what a read gave is kept until the step
// ends, when the user's thread turns to its events again (SettingsStepOver), or until the program
// writes a file: one step reads each file once, the next reads it as it stands then. A rewrite's
// own read under its lock (ReadForRewrite) always reads the file.
bool ReadSettingsFile(const std::string& path, std::string& content, bool* exists = nullptr);
void HoldSettingsReadsPerStep(bool on);
void SettingsStepOver();

// Whether a read of path was given up on in this run (its folder did not answer). The program
// then holds its own values in place of what the file holds, and a file of the user's settings
// is not written over with them: settings a slow start could not read stay as the user left them.
bool ReadGivenUpOn(const std::string& path);
// Forgets them (tests).
void ForgetReadsGivenUpOn();
// While one stands, the reads of this thread are those of a rewrite reading the file it changes
// under its lock: given up on, they hold nothing in place of the file and are not counted above.
class ReadForRewrite {
public:
    ReadForRewrite();
    ~ReadForRewrite();
    ReadForRewrite(const ReadForRewrite&) = delete;
    ReadForRewrite& operator=(const ReadForRewrite&) = delete;
};
// Why such a file is left as it stands, for the message that names it.
std::string NotReadNotReplacedText();

// The one check of whether a file the program keeps for itself can be read: 0 when it can be
// read whole, or when nothing stands under the name; else the errno that reading it gives
// (EISDIR a folder, EINVAL not a plain file, EACCES, ...), for ReadFaultText.
int ReadRefusal(const std::string& path);

// The one spelling of the file a name reaches: made absolute against the current folder, links
// followed and "." and ".." taken as the system takes them (".." after a link leads to the
// parent of the link's target, not back to the link's folder). The part of the name that does
// not exist yet is taken as written, its "." and ".." resolved in the text, so a file about to
// be made has its one spelling too.
std::string FilePathIdentity(const std::string& path);
// The same spelling for a name that must stand whole: 0 with resolved set, or the errno of the
// first part that cannot be looked at (ENOENT, ELOOP, ...), or a folder given up on. Each part
// looked at is one request of its folder, waited for as one.
int ResolvedNameWithin(const std::string& path, std::string& resolved);

// Looks at a name (stat: links followed) on a helper: a folder that stops answering (a network
// home that hangs, a file system whose daemon stalls) holds only a helper thread, never the
// caller. 0 with st filled, the errno of the look, or ETIMEDOUT when it did not answer in time; a
// folder that did not answer is not waited for again until its look has ended. A look is one
// request of the folder and is waited for as one (kAsRequest): for the request bound, with the
// wait shown on the user's thread and its Cancel (ECANCELED), so that a folder that only answers
// slowly is never taken for one that does not answer. A caller that must not wait that long (a
// look it can do without) gives a bound of its own, waitMs in all, and no wait is shown.
inline constexpr int kAsRequest = -1;
// A short bound in all, for a look the caller can do without.
inline constexpr int kLookWaitMs = 2000;
int StatWithin(const std::string& path, struct stat& st, int waitMs = kAsRequest);
// The same for any one look at path: look runs on the helper thread and owns all it touches;
// its result (0 or an errno) is answered, or ETIMEDOUT (ECANCELED).
int LookWithin(const std::string& path, std::function<int()> look, int waitMs = kAsRequest);
// The same for a change or a read of a file, a step of many requests: waitMs bounds each request
// of the folder, not the whole step, so a folder that answers slowly is waited for as long as it
// answers, and one that leaves a request unanswered for waitMs is given up on (ETIMEDOUT). On the
// user's thread the wait shows once it lasts (SetFileWaitShow), and its Cancel gives it up
// (ECANCELED). Given up is set once the caller stopped waiting: the change then leaves out the
// step that would make it seen (AtomicFile::Commit refuses its rename) and cleans up what it
// made, so that a write the user was told was left out never lands later. Where that step had
// begun already, the outcome is not known (EINPROGRESS), and the hook of SetLandedLateHook hears
// what became of it. A folder that did not answer is not asked again until that change has
// ended; a folder below it neither. A look or change within another's helper is part of it.
int ChangeWithin(const std::string& path, std::function<int(const std::atomic<bool>& givenUp)> change,
                 int waitMs = kAsRequest);
// Within the body of a look or a change on its helper: one request of the folder was answered.
// A body of several requests (a name looked at part by part, a channel examined and then bound)
// says so after each, so that its waiter waits for each request, not for their sum. Elsewhere it
// does nothing.
void RequestAnswered();
// How long one request of a read or a write of a file (one call of the system) may go unanswered
// before its folder counts as not answering: longer than a look, as a busy disk flushes slowly,
// and long enough for a network folder that answers each of its own requests after seconds (a
// rename out of the hidden folder of a rewrite asks it four times where names are not kept).
inline constexpr int kWriteWaitMs = 20000;
// The bound every read and write of the user's files uses: kWriteWaitMs, shorter in tests that
// play a folder that stops answering.
int RequestWaitMs();
void SetRequestWaitMs(int ms);
// While the program ends, the saves the user asks for at the end and its last writes give a
// folder up after this: the end has a bound of its own, shorter than a request's, so that a
// data folder that stalls as the program is asked to end (a logout) is said within seconds and
// the user may end without it.
inline constexpr int kEndRequestWaitMs = 5000;
// The same for the start, until its window stands and what it found is told: the settings, the
// registry store, the instance lock, the hand-over and the demo files. A folder that stalls from
// the start holds the user no longer than this before the window comes; one that answers each
// request, however slowly, is still waited for.
inline constexpr int kStartRequestWaitMs = 5000;
// Lowers the request bound to ms for every thread (RequestWaitMs answers the lower one); 0 lifts
// it again. untilAnswered (the start's): a folder that has answered a request in this run, or
// one below it, is not held to it: it is slow, not stalled, and one system call there may be
// several requests of a network folder, each of seconds; it is waited for under the request
// bound, as during work.
void CapRequestWaitMs(int ms, bool untilAnswered = false);

// What the user's thread shows while it waits on a folder: Waiting is called every few
// milliseconds with how long the wait has lasted (it may run events and show a window with
// Cancel once the wait lasts) and answers true once the user gave the wait up; Done ends it.
class FileWaitShow {
public:
    virtual ~FileWaitShow() = default;
    virtual bool Waiting(const std::string& path, long long waitedMs) = 0;
    virtual void Done() = 0;
};
// Shows the waits of the calling thread (the user's) through show; nullptr: none shown.
void SetFileWaitShow(FileWaitShow* show);
// The show installed (nullptr: none).
FileWaitShow* InstalledFileWaitShow();
// Told, on the helper's thread, what became of a write whose waiter gave up while it was being
// put in place (EINPROGRESS): landed true when it was written after all.
void SetLandedLateHook(std::function<void(const std::string& path, bool landed)> hook);
// Whether an errno tells of a folder given up on (not answering, the wait stopped, or the outcome
// not known): nothing is known of what stands there.
bool IsGivenUp(int error);
// The file of this thread's last read or write given up on, for the message that names it.
const std::string& GivenUpPath();
// The mount points of the system, from the kernel's own list, which never waits on a folder.
std::set<std::string> MountPoints();
// Whether the folder, or one above it, did not answer its last look (the look has not ended).
bool FolderAnswers(const std::string& folder);
// Whether no look or change is still waiting on a folder that did not answer.
bool EveryFolderAnswers();

// Whether two names reach one file: the same device and inode when both exist, else the same
// spelling as FilePathIdentity gives it. Names are compared case-sensitively, as the file system
// compares them; a folder that ignores case is still caught by the inode. A name in a folder that
// does not answer (StatWithin) is compared by its spelling alone.
bool SameFile(const std::string& a, const std::string& b);
// A name looked at once, for comparing it with many others as SameFile does: on a slow folder
// every look is a request the user waits for, and a check of one name against each of the
// program's own files would otherwise look at that name once a file.
class LookedAtName {
public:
    explicit LookedAtName(std::string path);
    bool SameAs(const LookedAtName& other) const;

private:
    const std::string& Identity() const;
    std::string path_;
    struct stat st_ {};
    int error_ = 0;
    mutable std::string identity_;  // FilePathIdentity, when first asked for
    mutable bool identified_ = false;
};

// What stands at the name of a lock the program keeps beside others' files (the instance lock,
// a serial device's lock file): a lock is only ever a regular file of its own, with this one
// name. Anything else there was placed by somebody and is never opened, followed or waited on.
enum class LockNameFault { None, Folder, Link, NotPlainFile, MoreNames, CannotOpen };

// Opens the lock file at path without ever waiting or following a link: made (mode 0600) when
// create is set and nothing stands there, else only an existing one. A descriptor for reading,
// or -1 with fault set (error: the errno of a failed open; ENOENT for a missing file that was
// not to be made, with fault CannotOpen).
int OpenLockName(const std::string& path, bool create, LockNameFault& fault, int& error);
// The user's sentence for a fault ("It is a folder.", ...).
std::string LockNameFaultText(LockNameFault fault, int error);
// The same sentence for a file that could not be read: error is the errno of OpenForReading or
// of the read (EISDIR a folder, EINVAL not a plain file).
std::string ReadFaultText(int error);
// Why a write failed, in the same sentences for a folder (EISDIR) or what is not a plain file
// (EINVAL), else "It cannot be written: No space left on device." with the system's words for
// the error; empty for 0.
std::string WriteFaultText(int error);
// A writer's own message followed by why the write failed: every writer of a file the user
// chose or the program keeps (plates, methods, exports, reports, settings, libraries) says the
// reason this way, so the user learns whether the disk is full or the file is not theirs. A
// write whose outcome is not known yet (EINPROGRESS) is told by that alone, without the
// writer's message that it failed.
std::string WithWriteFault(const std::string& message, int error);
// The reason for a writer whose interface only tells whether it worked (the settings file):
// the errno of this thread's last write that failed, 0 once a write went through.
int LastWriteFault();
void NoteWriteFault(int error);

// The one way the program asks for a lock on a file that other programs share: an exclusive
// flock and an exclusive fcntl lock of the open file (other programs take either kind), both
// asked for again every 10 ms until waitMs has passed, never waited for in the kernel. Held when
// both were granted; Busy when another holder kept one past the wait (nothing held then);
// Failed with error otherwise.
enum class LockWait { Held, Busy, Failed };
LockWait LockWithin(int fd, int waitMs, int& error);

// An exclusive advisory lock on "<path>.lock" for a read-modify-write of path, held until
// destruction. The kernel drops it when the process dies, so no stale lock survives. It is
// waited for at most FileHold::ChangeWaitMs: a lock another program keeps past that is given up
// on (Locked false, Busy true) and the write left out. A lock given up on is not waited for again
// for a minute, so that a run of writes (the settings at the end) waits once, not once a key.
// A lock name that is not a plain file of its own (a pipe, a folder, a link) is never opened
// for waiting: the lock fails at once with the reason.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    FileLock(const std::string& path, int waitMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Locked() const { return held_ != nullptr; }
    // Another program kept the lock past the wait.
    bool Busy() const { return busy_; }
    // Why the lock was not had, in the user's words (the lock file named); empty when held.
    std::string FaultText() const;
    const std::string& LockPath() const { return lockPath_; }

private:
    std::string lockPath_;
    std::shared_ptr<SharedDescriptor> held_;  // let go within a look's bound
    bool busy_ = false;
    LockNameFault fault_ = LockNameFault::None;
    int error_ = 0;
};

// Why the last change of a file the program keeps for itself (the settings, the registry store)
// was left out, for the message that says so later; empty when it was made. Noted by the file's
// writer, read by whoever tells the user.
void NoteLeftOut(const std::string& path, const std::string& why);
std::string LeftOutWhy(const std::string& path);

// The lock for files that are changed by putting a new file in their place (the method and
// report libraries, which several workstations may share): an exclusive lock on the file that
// stands under the name at the moment the lock is granted. A writer that waited while another
// replaced the file holds the new file, never the one that was replaced; Replace puts new
// content in place and goes on holding it, so no other writer slips in between. Every writer
// of such a file reads and changes it only while holding it. The kernel drops the lock when the
// process dies.
class FileHold {
public:
    enum State { Held, Missing, Busy, Failed };
    FileHold() = default;
    ~FileHold() { Release(); }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // How long a writer waits for another writer's change to end.
    static constexpr int kChangeWaitMs = 5000;
    // The wait every library reader and writer uses: kChangeWaitMs, shorter in tests that play
    // a program keeping the lock.
    static int ChangeWaitMs();
    static void SetChangeWaitMs(int ms);

    // Opens the file for reading and writing and waits at most waitMs for its lock (0: not at
    // all). Missing when no file stands there; Busy when another holder kept it; Failed with
    // Error() otherwise.
    State Hold(const std::string& path, int waitMs);
    // The same, first making an empty file where none stands (the file a link names, for a
    // link); created tells whether this call made it. One another writer made meanwhile is held
    // as it is.
    State HoldCreating(const std::string& path, int waitMs, bool& created);
    // Removes the held file from its name, while the name still leads to it; the hold ends.
    void RemoveHeld();
    bool IsHeld() const { return held_ != nullptr; }
    int Fd() const;
    int Error() const { return error_; }
    // Whether the held file still stands under the name: false when a writer that does not
    // take the lock put another file there.
    bool Current() const;
    // The whole held file, within a look's bound (errno ETIMEDOUT when its folder did not answer).
    bool Read(std::string& content) const;
    // Puts content in place of the held file through a temporary file and holds the new file.
    FileResult Replace(std::string_view content, ReplaceOptions options = {});
    // Lets the file go (and its lock with it) within a look's bound.
    void Release();

private:
    friend class FileAppend;
    std::string path_;
    // Shared with the helpers at work on it: every step after the open runs on one within a
    // look's bound, closing included.
    std::shared_ptr<SharedDescriptor> held_;
    int error_ = 0;
};

// --- files that several programs share (the method and report libraries) ---
// Every reader and writer of such a file goes through these two, so that a second workstation
// on one data folder meets the same rule in both libraries: a list is one state of the file,
// a change waits a short while for another program's change to end, and a change that depends
// on what its user was shown is made only while the file still holds exactly that.

struct SharedRead {
    bool exists = false;  // a file stands under the name
    bool read = false;    // and its content was read whole
    bool inUse = false;   // another program kept its lock for longer than a change takes
    int error = 0;        // why a file that stands there could not be read (an errno)
};
// Reads the file under its lock when the lock is granted within the change wait. A file another
// program keeps locked, or that this user may only read, is read as it stands: its writers only
// ever replace it whole, so that too is one state of it.
SharedRead ReadShared(const std::string& path, std::string& content);

enum class HeldAsListed {
    Same,     // held, and holding exactly what was listed (now has it)
    Changed,  // another program changed it since: nothing held
    Busy,     // another program kept it for longer than the change wait: nothing held
    Failed,   // it could not be opened for writing: nothing held
    NotAnswering,  // its folder did not answer (or the wait was stopped): nothing held, nothing known;
                   // errno tells which (IsGivenUp)
};
// Holds the file for a change that depends on what its user was shown: listed is the content
// the list was read from, listedExists false when there was no file then.
HeldAsListed HoldAsListed(FileHold& hold, const std::string& path, std::string_view listed, bool listedExists,
                          std::string& now);

}  // namespace vyn

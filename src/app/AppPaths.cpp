#include "app/AppPaths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "document/MethodPaths.h"
#include "plate/Profile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ConfigDir.h"
#include "platform/core/ResFiles.h"

namespace vyn {

namespace {
std::string gDataDir, gSysDir, gMrw, gMrwTemp, gLastPlate;
const std::string kHelpFile = "help/vyn.html";

// Looked at as a name in the folder itself ("/."), as MakeDirectories looks: a data folder that
// does not answer is taken as not answering, not its parent, whose other folders (the settings)
// may well answer.
int LookAtFolder(const std::string& p, struct stat& st)
{
    return p.empty() ? ENOENT : StatWithin(p + "/.", st);
}

bool IsDir(const std::string& p)
{
    struct stat st {};
    return LookAtFolder(p, st) == 0 && S_ISDIR(st.st_mode);
}

// A folder that may be remembered for a later start: whole (a relative one would mean
// wherever that start happens to be) and there.
bool RememberableFolder(const std::string& p) { return !p.empty() && p[0] == '/' && IsDir(p); }

std::string RegDir(const char* name)
{
    char buf[4096];
    if (RegReadValue(HKEY_LOCAL_MACHINE, kSetupKey, name, buf, sizeof buf) <= 1) return {};
    std::string dir = buf;
    return RememberableFolder(dir) ? dir : std::string();
}

// The data folders of this run, the start's first and the one last chosen at the end.
std::vector<std::string> gFollowed;

void Follow(const std::string& dir)
{
    if (!RememberableFolder(dir)) return;
    if (!gFollowed.empty() && gFollowed.back() == dir) return;
    gFollowed.push_back(dir);
}

// The current folder whole, or empty when it has none (it was removed).
std::string WholeCurrentDirectory()
{
    char* dir = ::getcwd(nullptr, 0);
    if (!dir) return {};
    std::string out = dir;
    std::free(dir);
    return out;
}

}  // namespace

std::string CurrentDirectory()
{
    const std::string dir = WholeCurrentDirectory();
    return dir.empty() ? std::string(".") : dir;
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    std::string d = dir.empty() ? std::string(".") : dir;
    if (d.back() != '/') d += '/';
    return d + name;
}

std::string DefaultDataDir()
{
    if (const char* v = std::getenv("VYN_DATA_DIR"); v && *v) return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/vyn";
}

void InitAppPaths()
{
    // The environment names the data folder for this run whatever the last run stored.
    const char* env = std::getenv("VYN_DATA_DIR");
    std::string data = env && *env ? std::string() : RegDir("IniDataDir");
    if (data.empty()) {
        data = DefaultDataDir();
        MakeDirectories(data);
    }
    struct stat st {};
    const int looked = LookAtFolder(data, st);
    if (looked == 0 && S_ISDIR(st.st_mode) && ::chdir(data.c_str()) == 0) gDataDir = CurrentDirectory();
    // A data folder that does not answer stays the data folder: what belongs there (the demo of
    // the first start) is left out and said, never put into whatever folder is current.
    else if (looked == ETIMEDOUT) gDataDir = data;
    else gDataDir = CurrentDirectory();
    gFollowed.clear();
    Follow(WholeCurrentDirectory());
    std::string sys = RegDir("SysFilesDir");
    if (sys.empty()) sys = gDataDir;
    gSysDir = sys;
    SetSysFilesDir(gSysDir);
    gMrw = JoinPath(gSysDir, "VYN.MRW");
    gMrwTemp = JoinPath(gSysDir, "VYN.MR~");
    gLastPlate = JoinPath(gSysDir, "__LAST__.PLT");
}

bool FollowDataFolder(const std::string& dir)
{
    if (::chdir(dir.c_str()) != 0) return false;
    Follow(WholeCurrentDirectory());
    return true;
}

void SaveIniDataDir()
{
    // The folder the user ended in, or, when it has been removed meanwhile, the last one of
    // this run that is still there; none at all leaves the stored value as it was.
    Follow(WholeCurrentDirectory());
    for (auto it = gFollowed.rbegin(); it != gFollowed.rend(); ++it)
        if (RememberableFolder(*it)) {
            RegWriteString(HKEY_LOCAL_MACHINE, kSetupKey, "IniDataDir", it->c_str());
            return;
        }
}

const std::string& GetDataDir() { return gDataDir; }
const std::string& GetSysDir() { return gSysDir; }
const std::string& GetMrwFilePath() { return gMrw; }
const std::string& GetMrwTempPath() { return gMrwTemp; }
const std::string& GetLastPlatePath() { return gLastPlate; }
const std::string& GetHelpFilePath() { return kHelpFile; }

int InstallDemoData()
{
    struct stat st {};
    const std::string library = GetMtwFilePath();
    // Looked at within a bound: a data folder that does not answer installs nothing and is said.
    const int error = StatWithin(library, st);
    if (error == 0) return 0;  // not the first start
    if (error == ETIMEDOUT) {
        NoteWriteFault(ETIMEDOUT);
        return -1;
    }
    int written = 0;
    const std::pair<const char*, std::string> files[] = {
        {"demo/VYN.MTW", library},
        {"demo/Demo.plt", JoinPath(gDataDir.empty() ? CurrentDirectory() : gDataDir, "Demo.plt")},
    };
    for (const auto& [res, target] : files) {
        std::string bytes;
        if (StatWithin(target, st) == 0 || !ReadResFile(res, bytes)) continue;
        const std::size_t slash = target.find_last_of('/');
        if (slash != std::string::npos && slash > 0) MakeDirectories(target.substr(0, slash));
        if (!WriteFileAtomic(target, bytes)) return -1;
        ++written;
    }
    return written;
}

}  // namespace vyn

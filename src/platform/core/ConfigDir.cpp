#include "platform/core/ConfigDir.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"

namespace vyn {

namespace {
std::string NonEmptyEnv(const char* name)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

std::string HomeDir()
{
    std::string home = NonEmptyEnv("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}
}  // namespace

std::string ConfigDir()
{
    if (std::string dir = NonEmptyEnv("VYN_CONFIG_DIR"); !dir.empty()) return dir;
    if (std::string xdg = NonEmptyEnv("XDG_CONFIG_HOME"); !xdg.empty()) return xdg + "/vyn";
    return HomeDir() + "/.config/vyn";
}

namespace {
bool MakeDirectoriesNow(const std::string& path)
{
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectoriesNow(path.substr(0, slash))) return false;
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}
}  // namespace

bool MakeDirectories(const std::string& path, const std::string& forFile)
{
    if (path.empty()) return false;
    // Looked at as a name in the folder itself: a folder that does not answer is taken as not
    // answering, not its parent, whose other folders may well answer. Part of a write, it waits
    // as long as a write's request does: a look's short bound would take a slow folder for one
    // that does not answer.
    const int error = ChangeWithin(forFile.empty() ? path + "/." : forFile, [path](const std::atomic<bool>&) {
        errno = 0;
        return MakeDirectoriesNow(path) ? 0 : errno ? errno : ENOTDIR;
    }, RequestWaitMs());
    errno = error;
    return error == 0;
}

}  // namespace vyn

/*
 * Keeps a setup log in a fixed-named file in the temporary folder. OpenAt creates or empties it
 * and writes a header with the local time and the file's path. Later Print and Printf calls append
 * text. Any failed write closes the file, after which every print is ignored.
 */
#include "setup/core/SetupLog.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/core/SetupText.h"

namespace vyn {

namespace {

// Gives the last two digits of v, zero-padded: 7 gives "07", 2024 gives "24".
std::string TwoDigits(int v) { return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10); }

}  // namespace

std::string SetupLog::TempFolder()
{
    const char* t = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string dir = t && *t ? t : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool SetupLog::Open() { return OpenAt(TempFolder() + "vst1.tmp"); }

bool SetupLog::OpenAt(const std::string& path)
{
    Close();
    // The temporary folder is shared with other users: never follow a link planted there, and
    // never wait on a pipe or write into a device placed under the name.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd_ < 0) return false;
    struct stat st {};
    // The file is opened without O_TRUNC, so it is emptied only after fstat shows it is a regular
    // file.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd_, 0) != 0) {
        Close();
        return false;
    }
    path_ = path;
    if (!WriteAll("Vyn setup logging information.\r\n")) {
        Close();
        return false;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int year = tm.tm_year + 1900;
    std::string y = TwoDigits(year / 100) + TwoDigits(year % 100);
    Print("Time: " + y + "." + TwoDigits(tm.tm_mon + 1) + "." + TwoDigits(tm.tm_mday) + "  " + TwoDigits(tm.tm_hour) +
          ":" + TwoDigits(tm.tm_min) + "\r\n");
    Printf("File: %s\r\n", path_);
    // The header prints can close the log on failure, so the result is checked again here.
    return IsOpen();
}

void SetupLog::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SetupLog::WriteAll(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure, which keeps the loop from spinning.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SetupLog::Print(const std::string& text)
{
    // Texts longer than kMaxLine are dropped whole, not cut.
    if (fd_ < 0 || text.empty() || text.size() > kMaxLine) return;
    if (!WriteAll(text)) Close();
}

void SetupLog::Printf(const std::string& pattern, const std::string& arg) { Print(FormatTexts(pattern, {arg})); }

}  // namespace vyn

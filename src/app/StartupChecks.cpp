#include "app/StartupChecks.h"

#include "app/AppPaths.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ConfigDir.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/ProfileFile.h"
#include "plate/Profile.h"
#include "platform/core/StringTable.h"

namespace vyn {

namespace {
constexpr int kMsgDataFolder = 21097;
constexpr int kMsgSettingsFolder = 21098, kMsgSettingsNotRead = 21161, kMsgSettingsFolderNotAnswering = 21163;
}  // namespace

bool SettingsFolderUsable()
{
    const std::string dir = ConfigDir();
    if (!MakeDirectories(dir)) return false;
    // A probe file tells a folder that exists but takes nothing (read-only, full, foreign). It
    // is written as every settings file is, and dropped before it takes the probe's name.
    // Made within a write's bound: a folder that stops answering meanwhile is no usable one.
    const std::string name = dir + "/.vyn-probe";
    return ChangeWithin(name, [name](const std::atomic<bool>&) {
        AtomicFile probe(name);
        return probe.Open() && probe.Write("ok") && probe.Finish() ? 0 : EIO;
    }, kWriteWaitMs) == 0;
}

std::string InstanceLockProblem(const TInstanceLock& lock, bool settingsUsable)
{
    // A settings folder that takes no file at all has its own message: nothing is kept there.
    if (lock.Acquired() || lock.HeldElsewhere() || !settingsUsable) return {};
    return FormatWithArg(GetResString(kMsgInstanceLockUnusable), lock.Path().c_str()) + "\n\n" + lock.FaultText();
}

std::vector<std::string> StartupProblems(int demoResult, bool settingsUsable, bool handOverPossible, int demoFault)
{
    std::vector<std::string> out;
    if (demoResult < 0) out.push_back(WithWriteFault(FormatResString(kMsgDataFolder, GetDataDir().c_str()), demoFault));
    if (!settingsUsable) {
        const std::string dir = ConfigDir();
        // A folder that does not answer may answer later. Settings this run could not read are
        // never written over (the program holds its own in their place), so their changes are
        // not kept; where the settings were read after all, what becomes of this run's changes
        // is not known, and is not told as if it were.
        const std::string settings = ProfileFile::ResolvePath(kProfileName);
        if (FolderAnswers(dir))
            out.push_back(FormatResString(kMsgSettingsFolder, dir.c_str()));
        else
            out.push_back(FormatWithArgs(GetResString(ReadGivenUpOn(settings) ? kMsgSettingsNotRead : kMsgSettingsFolderNotAnswering),
                                         {dir.c_str(), settings.c_str()}));
    }
    else if (!handOverPossible) out.push_back(GetResStringStd(kMsgNoHandOverId));
    return out;
}

}  // namespace vyn

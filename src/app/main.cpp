// The program's entry: one running instance per configuration. A second start hands its file
// names to the running instance and ends; the first sets up its folders and runs.
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/FileHandOver.h"
#include "app/StartupChecks.h"
#include "app/vynwApp.h"
#include "evaluator/FpeHandler.h"
#include "platform/core/EndWatch.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ConfigDir.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/ProcessStart.h"
#include "platform/core/StringTable.h"
#include "platform/gui/HandOverChannel.h"
#include "platform/gui/Application.h"
#include "platform/gui/MsgBox.h"

int main(int argc, char** argv)
{
    using namespace vyn;
    StartProcess();
    // Until the window stands, a folder is waited for within the start's own bound (lifted once
    // the start has told what it found).
    CapRequestWaitMs(kStartRequestWaitMs, true);
    // The settings are read a value at a time: each step of the program reads each file once.
    HoldSettingsReadsPerStep(true);
    const std::string commandLine = JoinArguments(argc, argv, CurrentDirectory());
    const std::string channel = HandOverNameFor(DefaultInstanceLockPath());
    // A running program is looked for on its channel before the lock is taken: the lock's file
    // may have been removed under it, and a fresh lock would let this start run beside it.
    // A settings folder that does not answer (a network home that hangs) holds up neither the
    // start nor anything after it: the program runs as on a folder that takes nothing, without
    // its lock and its channel, and says so. Every later look there is answered at once.
    struct stat seen {};
    const bool settingsAnswer = StatWithin(ConfigDir() + "/.", seen) != ETIMEDOUT;
    std::optional<TInstanceLock> held;
    if (settingsAnswer && !HandOverAnswers(channel)) held.emplace(DefaultInstanceLockPath());
    if (settingsAnswer && (!held || held->HeldElsewhere())) {
        const std::vector<THandOverRecord> records = SecondStartRecords(commandLine);
        bool refused = false;
        std::string fault;
        int code = 0;
        if (!SendHandOver(channel, records, kHandOverTimeoutMs, &refused, &fault)) {
            // The running program did not take the names (it is ending, it did not answer in
            // time, or the channel's folder stopped answering): this start says which were not
            // opened, rather than ending as if they had been.
            if (const std::vector<std::string> lost = HandedNames(records); !lost.empty()) {
                std::string text;
                if (!fault.empty())
                    text = FormatWithArg(GetResString(kMsgChannelUnreachable), channel.c_str()) + "\n" + fault + "\n";
                text += GetResStringStd(refused ? kMsgHandOverRefused : kMsgHandOverLost);
                for (const std::string& name : lost) text += "\n  " + name;
                std::fprintf(stderr, "%s\n", text.c_str());
                code = 1;
            }
        }
        // A helper still waits on a folder that did not answer: this start ends without the
        // static destructors, as the program's own end does.
        if (!EveryFolderAnswers()) {
            std::fflush(nullptr);
            ::_exit(code);
        }
        return code;
    }
    const bool settingsUsable = settingsAnswer && SettingsFolderUsable();
    if (const std::string problem = held ? InstanceLockProblem(*held, settingsUsable) : std::string(); !problem.empty()) {
        // Said on the terminal too: a start from a script has no one at the screen.
        std::fprintf(stderr, "%s\n", problem.c_str());
        TApplication shell(argc, argv);
        MessageBox(nullptr, problem, GetResStringStd(21090), MB_OK | MB_ICONSTOP);
        return 1;
    }
    InitAppPaths();
    const int demo = InstallDemoData();
    const int demoFault = demo < 0 ? LastWriteFault() : 0;
    InstallFpeHandler();
    int code = 0;
    {
        const bool handOver = held && held->Acquired() && !channel.empty();
        vynwApp app(GetResStringStd(21090), argc, argv, commandLine, handOver ? channel : std::string());
        for (const std::string& text : StartupProblems(demo, settingsUsable, handOver, demoFault))
            MessageBox(nullptr, text, GetResStringStd(21090), MB_OK | MB_ICONEXCLAMATION);
        code = app.Run();
        // The windows are gone: the last writes may take no longer than their bound, whatever
        // their folder does.
        WatchTheEndWrites(code);
        SaveIniDataDir();
    }
    StopEndWatch();
    RemoveFpeHandler();
    // A helper still waits on a folder that does not answer: the process ends without running
    // the static destructors, which would take the helper's state from under it should the
    // folder answer meanwhile (and a leak check would wait on the helper for ever).
    if (!EveryFolderAnswers()) {
        held.reset();
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}

#pragma once
// What the start-up could not set up, told to the user once a message can be shown: a data
// folder the demo cannot be installed in, a settings folder that cannot be used (no settings
// kept, no guard against a second running instance), and no safe place for the hand-over.
#include <string>
#include <vector>

namespace vyn {

inline constexpr int kMsgNoHandOverId = 21099;
// Follows 21099 when the channel could not be opened; the reason follows it.
inline constexpr int kMsgChannelUnusable = 21108;
inline constexpr int kMsgInstanceLockUnusable = 21103;

class TInstanceLock;

// True when the settings folder exists (made when needed) and takes a new file.
bool SettingsFolderUsable();
// Why this start must not run: the instance lock could neither be taken nor found held by a
// running program, in a settings folder that is otherwise usable, so a second program could
// start beside this one unseen. Empty when the start may run.
std::string InstanceLockProblem(const TInstanceLock& lock, bool settingsUsable);
// The messages, in the order to show them. demoResult is InstallDemoData's answer and
// demoFault why its write failed (LastWriteFault right after it; 0: not known);
// handOverPossible: later starts have a safe place to hand their files over.
std::vector<std::string> StartupProblems(int demoResult, bool settingsUsable, bool handOverPossible, int demoFault = 0);

}  // namespace vyn

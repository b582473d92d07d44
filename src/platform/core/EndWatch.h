#pragma once
// The bound of the program's last writes. Once the windows are gone, the program writes its
// settings and its registry store; a folder that stops answering (a network home that hangs)
// would keep it there, holding its instance lock, with nobody to see it. The watch, started when
// those writes begin, ends the process once the bound has passed: it says on the terminal what
// was left out and ends with the given code. Every write the program makes replaces its file
// whole, so one cut short leaves the old file as it was.
#include <string>

namespace vyn {

// How long the last writes may take: both shared files' lock waits and some time to spare.
inline constexpr int kEndWritesBoundMs = 15000;

// Starts the watch; told: what the terminal is told when the bound passes. A watch that runs
// already keeps its bound.
void StartEndWatch(int boundMs, const std::string& told, int code);
// The writes are over (or what follows waits for the user at the screen): the watch ends.
void StopEndWatch();

}  // namespace vyn

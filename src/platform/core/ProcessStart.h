#pragma once
// What every program of the system does first in main, and the signals with which it is asked
// from outside to end.
#include <span>

namespace vyn {

// Opens each of the standard descriptors 0, 1 and 2 that is closed (as some launchers start a
// program) on /dev/null, before anything else is opened: a file, socket or X connection opened
// later would otherwise take its number, and a message to the standard error would be written
// into it. Also makes a write to a pipe or socket whose reader has gone fail with EPIPE rather
// than end the process. Call it first in main.
void StartProcess();

// The signals by which a user, a terminal or the session asks a running program to end, whose
// default would end it at once: SIGTERM (kill, the session's end), SIGINT (Ctrl+C in the
// terminal it was started from) and SIGHUP (that terminal closed). The program takes each the
// way its own Exit goes. SIGQUIT is not among them: it keeps its meaning, an end with a core.
std::span<const int> EndRequestSignals();

}  // namespace vyn

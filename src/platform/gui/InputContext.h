#pragma once
// Private to the platform: the input context the toolkit is given, one for every state of the
// input method's daemon.
//
// Asked for ibus, the toolkit takes the daemon's input context only when the daemon answers as
// the program starts; otherwise it composes with its own handling for the whole run, which reads
// the user's compose table on the user's thread at the first key (a FIFO or a home folder that
// stalls would hold the program for good), drops the accent of a dead key the next key does not
// complete, and never takes up a daemon started later. So the toolkit is given the program's
// own context: it speaks through the daemon's context while there is one, hands every key on
// while there is none, so that the program composes it (InputMethodWatch.cpp), and takes the
// daemon up once it answers. Asked for the toolkit's own compose handling (or for none named,
// which means the same to the toolkit), the program composes the keys in the same way.
#include <QString>

namespace vyn::InputContext {

// Before the toolkit starts: the toolkit is to ask for the program's context, which speaks
// through the daemon's when `ibus`.
void Prepare(bool ibus);
// Once the toolkit runs: programs the program starts are given the input method as it was asked.
void Started();
// The user's thread: the daemon answers (it has started, or come back); its context is taken up
// when the toolkit has none of it.
void DaemonAnswers();
// The user's thread: what the daemon shows as being composed (empty when nothing).
void DaemonShows(const QString& shown);
// Whether the toolkit speaks through the daemon's context now.
bool ThroughDaemon();

}  // namespace vyn::InputContext

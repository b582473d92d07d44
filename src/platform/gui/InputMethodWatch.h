#pragma once
// Private to the platform: keeps the user's thread from waiting long on the ibus input method's
// daemon or on the desktop's session bus when one does not answer (stopped, hung, far too slow).
//
// Under ibus the toolkit hands each key to the daemon and waits for its answer before the key
// goes on (the order of the keys depends on that wait). A daemon that does not answer would hold
// the program for the call's time-out, 25 s a key, and the toolkit would then drop the key. So a
// thread of its own watches: when the user's thread has been held since a key for a moment and
// the daemon does not answer a question of the watch's own within a short bound either, the
// toolkit's line to the daemon is cut. The key waiting on it, and every key after it, go to the
// program in the order typed, composed by the program itself from the user's compose table (a
// dead key and the key after it, compose sequences; an accent the daemon showed as it went away
// goes on waiting for the next key). Once the daemon answers again, the toolkit is made to
// connect anew, as when the daemon restarts, and the daemon composes again.
//
// The toolkit finds the daemon through its address file; it is pointed at a copy the program
// keeps, which follows the daemon's own file and which the watch rewrites to make it connect anew.
//
// The toolkit waits on the session bus the same way, and not only for keys: for the desktop's
// global menu as a menu bar comes and goes (at the program's end too), for accessibility as its
// launcher registers, for the input method through a portal. The same watch keeps the bus,
// whenever the user's thread is held, whatever holds it: a bus that does not answer within the
// bound while it does nothing (stopped, hung), or that has not answered for a few seconds at
// work, is gone on without until it answers again. The toolkit does not connect to a session bus
// anew once its line is lost, so it speaks to the bus through a relay of the program's own
// (BusRelay.h), which answers for a bus gone on without and lets everything through again once
// the watch finds it answering. A bus that is only slow, its daemon waiting for a processor on a
// busy machine, is waited for and kept; one that is not there at all is no bus that does not
// answer, and nothing of it is gone on without.
#include <string>
#include <vector>

namespace vyn::InputMethodWatch {

// Before the toolkit starts, once a session bus that does not answer has been left out: the
// session bus is kept when there is one, the toolkit pointed at the relay before it; under the ibus input method the copy of the daemon's
// address file is made and named to the toolkit, and its watch starts, unless the input method
// is reached through a portal (over the session bus).
void Prepare();
// Once the toolkit runs: the watch hears of each key and of the user's thread.
void Start();
// The event loop has returned: the user's thread is watched while the program ends.
void Ending();
// Once the toolkit has gone: the watch ends and its copy of the address file is removed.
void Stop();

// What a field shows after the keys (keysyms) typed into it as the program composes them
// itself, under the user's compose table read anew on the calling thread: each key's character,
// the characters sequences compose, the accent given back before a key that completes nothing;
// BackSpace takes back a key of a sequence under way, else the character before it.
std::string ComposedBy(const std::vector<unsigned>& keysyms);

}  // namespace vyn::InputMethodWatch

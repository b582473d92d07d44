#pragma once
// Private to the platform: keeps the keyboard live while the ibus input method's daemon does not
// answer (stopped, hung, far too slow).
//
// Under ibus the toolkit hands each key to the daemon and waits for its answer before the key
// goes on (the order of the keys depends on that wait). A daemon that does not answer would hold
// the program for the call's time-out, 25 s a key, and the toolkit would then drop the key. So a
// thread of its own watches: when the user's thread has been held since a key for a moment and
// the daemon does not answer a question of the watch's own within a short bound either, the
// toolkit's line to the daemon is cut. The key waiting on it, and every key after it, go to the
// program as typed, without the input method, in the order typed. Once the daemon answers again,
// the toolkit is made to connect anew, as when the daemon restarts, and composes again.
//
// The toolkit finds the daemon through its address file; it is pointed at a copy the program
// keeps, which follows the daemon's own file and which the watch rewrites to make it connect anew.
namespace vyn::InputMethodWatch {

// Before the toolkit starts: under the ibus input method, the copy of the address file is made
// and named to the toolkit, and the watch starts; through a portal (the input method reached over
// the session bus) the watch keeps the bus instead, and a line cut stays cut; nothing otherwise.
void Prepare();
// Once the toolkit runs: the watch hears of each key and of the user's thread.
void Start();
// The watch ends and its copy of the address file is removed.
void Stop();

}  // namespace vyn::InputMethodWatch

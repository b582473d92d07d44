#pragma once
// The environment every test program runs in is its own, whoever starts it: in a desktop
// session, in a terminal of a laboratory's machine or in CI. What the program and the programs
// it starts read from the environment (the print server, the input method, the session bus and
// the session manager, the locale, the time zone, the display, the home and the XDG folders,
// the program's own VYN_ settings, the temporary folder, the toolkit's look) is set to the
// test's own values or removed before the first test, so that no test meets the caller's
// print server, input method or display. A test that needs one of them (its own cupsd, its own
// ibus-daemon on its own bus, its own X server) sets it itself.
namespace vyn::test {

// Sets the environment as above; the home folder and XDG_RUNTIME_DIR are a fresh folder of the
// program's own, removed when it ends. Called once by every test program's entry point, before
// any thread starts.
void UseOwnEnvironment();

}  // namespace vyn::test

#pragma once
// The program's part in the desktop's session (X session management): the session manager
// asks it to save its state, lets it ask the user before a logout, tells it to die, and
// restarts it when the session is restored. Without a session manager nothing happens.
#include <functional>
#include <string>
#include <vector>

namespace vyn {

struct TSessionParty {
    // The files the program shows: a restored session starts it with them.
    std::function<std::vector<std::string>()> openFiles;
    // Whether the end of the session needs the user's word (changed documents).
    std::function<bool()> wantsToAsk;
    // The session is ending and the user may be asked now: the program asks and answers with
    // SessionAnswered.
    std::function<void()> ask;
    // The session ends: the program ends.
    std::function<void()> die;
    // The session does not end after all (the user, or another program, cancelled the logout).
    std::function<void()> cancelled;
};

// Registers the program with the session manager named in its environment, in the session
// it was restarted in (the toolkit's -session option, taken by TApplication's constructor).
// Losing the manager later ends nothing: the program goes on outside the session.
void JoinSession(TSessionParty party);
// The user's answer to the question TSessionParty::ask asked: cancelled keeps the session.
void SessionAnswered(bool cancelled);
// Leaves the session as the program ends.
void LeaveSession();
// Whether the program is registered with a session manager.
bool InSession();

namespace session_detail {
// Called by TApplication's constructor before the toolkit reads the command line: notes the
// session to rejoin and keeps the toolkit from registering on its own.
void BeforeToolkit(int argc, char** argv);
void AfterToolkit();
}  // namespace session_detail

}  // namespace vyn

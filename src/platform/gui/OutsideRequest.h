#pragma once
// Requests that come to the program from outside its windows (a signal to end, the session
// manager's save and die, a second start's names) travel another way than the keys and clicks
// the user gave just before them, and can overtake them: a key still on its way from the
// window system would then meet the window the request opens, not the field it was typed into,
// and a value half typed would be taken for the whole one.
#include <functional>

namespace vyn {

// Runs the action from the message loop once the program has taken in every key and click the
// window system had sent it when the request came: a round trip to the window system shows
// where they end. The wait is bounded: a window system that does not answer delays the action
// a few seconds at most. Actions run in the order asked, each on its own from the loop, never
// inside the caller. Without a window system the action runs from the loop at once.
void AfterInputSoFar(std::function<void()> action);

}  // namespace vyn

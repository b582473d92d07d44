#pragma once
// Private to the platform: each key the user types acts where the keys before it left the
// keyboard, however busy the program was while they were typed.
//
// The toolkit takes a key in two steps: it reads the window system's key and hands it to the
// input method at once, with the control that has the keyboard at that moment (the input method
// composes a dead key with the next key and types the result into that control), and it queues
// the key itself, which acts when the queue is delivered. A program that was busy finds several
// keys waiting: the toolkit reads them all before it delivers the first, so a Tab and the dead key
// after it both reach the input method while the control the Tab leaves still has the keyboard,
// and the composed character is typed there. So before a key is read, what the keys before it
// left queued is delivered, and so is the program's own work they left (the text ibus sends back
// for a key comes that way): the keys are taken one after the other, as when the program keeps up.
//
// A key delivered meanwhile may open a modal window (a question, a dialog), whose own loop reads
// the keys after it while the key that was being read waits for the window to close. The waiting
// key, and every key after it until it is back, go once more through the window system to the
// program, so that they are read in the order typed, in the modal window. A key typed into a
// window that the keys before it closed (a menu closed by Return) goes where the keyboard is now.
// So does a key that the window system still gives to a window the keys before it have since
// made modal-blocked (a dialog they opened, whose keyboard the window manager has not handed over
// yet) or hidden (a dialog they closed): the toolkit would drop it. The window that has the
// keyboard now is told so through the window system, and the key follows, once, in its order.
//
// A key that another program sends to a window as an event (automation and remote-input tools)
// is not typed: it names its window, and acts there whichever window has the keyboard, or nowhere
// when that window cannot take keys (hidden, going, blocked by a modal window).
namespace vyn::KeysInOrder {

// Starts keeping the order, once, when the toolkit takes its keys from X; later calls do nothing.
void Install();

// The property that marks a timer of the keyboard's own way to the windows (true): such a timer
// runs even where the program's other timers wait (a step waiting on a folder).
inline constexpr const char* kInputPlumbing = "vynInputPlumbing";

}  // namespace vyn::KeysInOrder

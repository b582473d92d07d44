#pragma once
// Private to the platform: where the keyboard goes as the program's windows come and go.
//
// The window system gives the keyboard to a window it maps only when someone asks (Qt asks for
// a modal window alone), and when the window that has the keyboard is unmapped it hands it to no
// window of the program: every later key is lost until the user clicks. So one watch over every
// top-level window of the program (dialogs, message boxes, file dialogs, the preview, wizards,
// the designer's windows) asks for it:
// - when the window that has the keyboard goes, the window that was active before it opened gets
//   the activation back, and the control focused there gets the keyboard, whatever happened
//   while the window was open (a control focused from inside it, say);
// - a window shown gets the keyboard when no other window of the program has it and no modal
//   window keeps it.
// - a key typed ahead of a popup that has closed, which still comes addressed to the popup,
//   goes to where the keyboard is now.
#include <functional>

class QWidget;

namespace vyn {

class TKeyboardReturn {
public:
    // Starts the watch over the application, once; later calls do nothing.
    static void Install();
    // The window takes the activation, from the window system as well as in the program's own
    // view, and its focused control hears that it has the keyboard. While the user is in another
    // program nothing is asked of the window system: the keyboard stays there, and the program
    // counts itself inactive.
    static void GiveTo(QWidget* window);

    // While the keyboard is being handed to a window, the window system may give it first to
    // another window (a window manager's own pick when a window goes) and only then to the one
    // asked for. That passing loss is not the user's doing, and a window told of it would throw
    // away what is being typed in it. Whether the window's loss (of the activation, or its
    // control's of the keyboard with it) is held: tell is then called only if the loss lasts
    // past the hand-over.
    static bool HoldsLoss(QWidget* window, std::function<void()> tell);
    // Whether the window's activation undoes a loss that was held: the window never lost it.
    // Any activation of the window ends its hand-over.
    static bool UndoesHeldLoss(QWidget* window);

    // The window lends the keyboard for a moment to a window that the program shows without the
    // user asking for it (a message that a paste got nothing): while meanwhile runs, the window's
    // loss of the activation and its control's loss of the keyboard are held as during a
    // hand-over, so that nothing it holds open (an edit, what is typed in a field) is committed or
    // closed; afterwards the keyboard is given back to it, and a loss that lasts past that
    // hand-over is told then.
    static void Lend(QWidget* window, const std::function<void()>& meanwhile);
};

}  // namespace vyn

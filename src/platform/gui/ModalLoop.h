#pragma once
// Modal runs. While one goes on (a dialog, a message box, a file dialog, a modal frame such as
// the print preview, a print job) the windows of the program it blocks take no input, as the
// window framework disables a modal window's owner: a close request the window system makes for
// such a window is refused, and work that arrives meanwhile from outside (names handed over by a
// second start) waits until the last run has ended.
#include <functional>

class QWidget;

namespace vyn {

class TWindow;

// A modal loop for a window that is not a dialog (a frame such as the print preview): while it
// runs, the other windows of the program take no input, and it ends when EndModal is called,
// from a command of the window or from a message posted before the loop began.
// Shows the window, runs the loop until EndModal and answers the result given there. The
// window is hidden when the loop has ended; its creator destroys or shows it again.
int BeginModal(TWindow& window);
// For a window that shows before its modal loop begins (the preview lays itself out on the
// screen first): makes it modal from its first showing, so the loop need not show it anew.
// Call it before the window is shown.
void ShownModalFromTheStart(TWindow& window);
// Ends the innermost running loop with the result; nothing happens when none runs.
void EndModal(int result);
bool InModalLoop();

// One modal run, for as long as the object lives. window is the run's own window (input to it
// and to its children goes on); none for a run that has no window of its own yet, which blocks
// every window.
class TModalRun {
public:
    explicit TModalRun(QWidget* window = nullptr);
    ~TModalRun();
    TModalRun(const TModalRun&) = delete;
    TModalRun& operator=(const TModalRun&) = delete;
    // The run's window, once it has one.
    void SetWindow(QWidget* window);
    // How the run ends as its Cancel (Escape, the Abort of a question) ends it: what
    // EndModalRunsFrom does to it. A run without one is left to end by itself.
    void SetCancel(std::function<void()> cancel);
    // Whether the run was ended as its Cancel by EndModalRunsFrom, or began inside a run that
    // was: such a run is not shown at all, and answers as its Cancel would.
    bool Cancelled() const { return cancelled_; }

private:
    friend bool EndModalRunsFrom(QWidget* window);
    bool cancelled_ = false;
};

// Ends the modal run of the window and every run begun inside it (the questions and messages it
// shows for its work, and theirs), innermost first, each as its Cancel ends it; a run that
// begins inside it from now on, until it has ended, is not shown and answers as its Cancel. For
// a request to end the program that meets an operation which is no question of the user's (a
// reader operation): what the operation stands in is answered as its Abort, so that nothing it
// asked acts after the end. False when the window runs no modal run.
bool EndModalRunsFrom(QWidget* window);

// A loop the program's code runs inside one of its steps while the step waits (for another
// program's answer on the clipboard, for the keys typed meanwhile), held for the loop's
// duration. It has no window and blocks no input of its own; but what comes from outside
// meanwhile (a request to end, names handed over) waits as under a modal run: acting inside the
// wait, it would close the windows the step goes on with once its wait is over.
class TInnerWait {
public:
    TInnerWait();
    ~TInnerWait();
    TInnerWait(const TInnerWait&) = delete;
    TInnerWait& operator=(const TInnerWait&) = delete;
};

// Whether a modal run goes on: one of ours, a modal window of the toolkit, a disabled main
// window (a job that keeps the program waiting), or an inner wait.
bool ModalRunActive();
// Whether the top-level window takes no input now because a modal run blocks it (or it is
// disabled). The run's own window and the windows inside it are not blocked.
bool BlockedByModalRun(QWidget* window);
// The same for a window of the program: whether a modal run (a question, a message, a dialog
// opened over it) keeps the keyboard from it now.
bool BlockedByModalRun(const TWindow& window);
// Runs the action once no modal run goes on: at once when none does, else after the last one
// has ended, in the order given.
void WhenModalRunsEnd(std::function<void()> action);

// An operation that lets events run while the user waits for it (a print job, a long layout),
// held for its duration: a modal run of its own. With a window (a print job's abort window)
// that window is shown in front, application-modal, and is the only one that takes input;
// without one, the program's windows take none. With busy (every long layout), the screen is
// drawn at once with the wait cursor, which shows meanwhile.
class TWaitRun {
public:
    explicit TWaitRun(TWindow* window, bool busy = false);
    ~TWaitRun();
    TWaitRun(const TWaitRun&) = delete;
    TWaitRun& operator=(const TWaitRun&) = delete;

    // The window of a running wait run again in front and modal after a dialog of the run hid
    // it, without taking the keyboard from the window that has it; nothing for another window.
    static void ShowAgain(TWindow& window);

    // Whether a run with the wait cursor is under way.
    static bool Busy();

private:
    TWindow* window_;
    QWidget* widget_ = nullptr;
    TWaitRun* outer_;
    int modalityBefore_ = 0;
    bool busy_;
    TModalRun run_;
};

// A modal dialog shown while a busy run waits, held while the dialog is up: the normal cursor
// over the dialog, and once the dialog has gone the wait cursor again and the screen drawn
// without it.
class TDialogInBusyRun {
public:
    TDialogInBusyRun();
    ~TDialogInBusyRun();
    TDialogInBusyRun(const TDialogInBusyRun&) = delete;
    TDialogInBusyRun& operator=(const TDialogInBusyRun&) = delete;
    // Called once the dialog is hidden.
    void DialogGone();

private:
    bool busy_;
};

}  // namespace vyn

#pragma once
// A modal loop for a window that is not a dialog (a frame such as the print preview): while it
// runs, the other windows of the program take no input, and it ends when EndModal is called,
// from a command of the window or from a message posted before the loop began.
//
// A modal run is the wider notion: anything the user must wait for while the program keeps
// handling events (a modal loop, a modal dialog, a print job, a long layout). While one runs,
// no window it blocks takes input, and nothing may close a document from under it: a close
// request, a handed-over name or a timer's action for a blocked window is refused or kept
// until the run has ended.
class QWidget;

namespace vyn {

class TWindow;

// Shows the window, runs the loop until EndModal and answers the result given there. The
// window is hidden when the loop has ended; its creator destroys or shows it again.
int BeginModal(TWindow& window);
// Ends the innermost running loop with the result; nothing happens when none runs.
void EndModal(int result);
bool InModalLoop();

// An operation that lets events run while the user waits for it, held for its duration.
// With a window (a print job's abort window) that window is shown in front, application-modal,
// and is the only one that takes input; without one, the program's windows take none (the
// operation handles no input). With busy, the wait cursor shows meanwhile.
class TModalRun {
public:
    explicit TModalRun(TWindow* window, bool busy = false);
    ~TModalRun();
    TModalRun(const TModalRun&) = delete;
    TModalRun& operator=(const TModalRun&) = delete;

    // The window of a running modal run again in front and modal after a dialog of the run hid
    // it, without taking the keyboard from the window that has it; nothing for another window.
    static void ShowAgain(TWindow& window);

    // Whether a run with the wait cursor is under way.
    static bool Busy();

private:
    TWindow* window_;
    QWidget* widget_ = nullptr;
    TModalRun* outer_;
    int modalityBefore_ = 0;
    bool busy_;
};

// A modal dialog shown while a busy run waits, held while the dialog is up: the normal cursor
// over the dialog, and the screen drawn again once the dialog has gone.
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

// Whether a modal loop, a modal dialog or a modal run is under way.
bool InModalRun();
// Whether a running modal loop, dialog or run keeps input from the window (its own window and
// the windows it owns are not blocked).
bool BlockedByModalRun(const TWindow& window);

}  // namespace vyn

// Modal runs ended from outside, as a request to end the program ends an operation's run: the
// run and the runs begun inside it (a dialog's question, a message over the question) return
// as their Cancel, innermost first; a run its owner begins afterwards inside them is never
// shown and answers as its Cancel; the runs around it (the user's own dialog) go on. Real
// loops, no test hook: the fault was a loop that stood inside another one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include "platform/gui/Dialog.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"

namespace vyn {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ModalRunsEnded, TheRunAndWhatItStandsInAnswerAsCancelAndTheRunsAroundItGoOn)
{
    const TDialogTemplate& tmpl = res::kDialogTable[0];
    TDialog user(nullptr, tmpl), operation(nullptr, tmpl), question(nullptr, tmpl);
    int operationAnswer = 0, questionAnswer = 0, boxAnswer = 0, laterBoxAnswer = 0, laterQuestionAnswer = 0;
    long laterMs = -1;
    // Whatever still stands after a while is answered with its default (OK): a run that was not
    // ended says so through its answer, and the test never hangs.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->defaultButton())
            box->defaultButton()->click();
        else if (auto* d = qobject_cast<QDialog*>(w))
            d->done(IDOK);
    });
    watchdog.start(3000);

    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                QTimer::singleShot(0, [&] {
                    // The request to end meets the operation with its question and the
                    // question's message open.
                    EXPECT_TRUE(EndModalRunsFrom(operation.Widget()));
                });
                boxAnswer = MessageBox(&question, "Insert a plate.", "Test", MB_OKCANCEL);
                // The owner goes on after its box: what it shows now is not shown at all.
                const auto asked = Clock::now();
                laterBoxAnswer = MessageBox(&question, "Anything more?", "Test", MB_OKCANCEL);
                laterQuestionAnswer = TDialog(&question, tmpl).Execute();
                laterMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count());
            });
            questionAnswer = question.Execute();
        });
        operationAnswer = operation.Execute();
        // The user's own dialog around the operation still stands, and is answered by the user.
        EXPECT_TRUE(user.Widget() && user.Widget()->isVisible()) << "the runs around the operation were ended too";
        user.CloseWindow(IDOK);
    });
    const int userAnswer = user.Execute();
    watchdog.stop();

    EXPECT_EQ(boxAnswer, IDCANCEL) << "the message over the question";
    EXPECT_EQ(questionAnswer, IDCANCEL) << "the operation's question";
    EXPECT_EQ(operationAnswer, IDCANCEL) << "the operation";
    EXPECT_EQ(laterBoxAnswer, IDCANCEL) << "a message begun inside the ended runs";
    EXPECT_EQ(laterQuestionAnswer, IDCANCEL) << "a dialog begun inside the ended runs";
    EXPECT_LT(laterMs, 1000) << "what was begun inside the ended runs was shown";
    EXPECT_EQ(userAnswer, IDOK) << "the user's own dialog";
    EXPECT_FALSE(ModalRunActive());
    // A window that runs no modal run: nothing to end.
    EXPECT_FALSE(EndModalRunsFrom(operation.Widget()));
}

}  // namespace
}  // namespace vyn

#include "platform/gui/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/gui/ModalLoop.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/Window.h"

namespace vyn {

namespace {
struct BoxButton {
    int id;
    QMessageBox::StandardButton qt;
};

std::vector<BoxButton> ButtonsOf(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
    case MB_YESNOCANCEL: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_YESNO: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
    case MB_RETRYCANCEL: return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
    default: return {{IDOK, QMessageBox::Ok}};
    }
}
}  // namespace

int MessageBox(TWindow* parent, const std::string& text, const std::string& caption, unsigned flags)
{
    auto buttons = ButtonsOf(flags);
    size_t def = std::min<size_t>((flags & MB_DEFMASK) >> 8, buttons.size() - 1);
    // The box is a modal run from its first moment: what comes meanwhile waits for its answer.
    TModalRun run;
    int escapeId = buttons.size() == 1 ? buttons[0].id : IDCANCEL;
    // Begun inside a run that is being ended: never shown, answered as its Escape.
    if (run.Cancelled()) return escapeId;
    if (TTestHook::Active()) {
        const int answer = TTestHook::ShowMessage(text, caption, flags, buttons[def].id);
        return run.Cancelled() ? escapeId : answer;
    }

    QMessageBox box(parent ? parent->Widget() : QApplication::activeWindow());
    ShowWindowTitle(box, caption);
    // A message is plain text, as the program writes it: a file name that looks like markup is
    // shown as it is, not obeyed.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& b : buttons) all |= b.qt;
    box.setStandardButtons(all);
    box.setDefaultButton(buttons[def].qt);
    for (const auto& b : buttons)
        if (b.id == escapeId) box.setEscapeButton(b.qt);
    run.SetWindow(&box);
    run.SetCancel([&box] { box.done(QMessageBox::NoButton); });
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    box.hide();
    if (run.Cancelled()) return escapeId;
    for (const auto& b : buttons)
        if (b.qt == pressed) return b.id;
    return escapeId;
}

void MessageBeep(unsigned)
{
    if (TTestHook::Active()) {
        TTestHook::Get().CountBeep();
        return;
    }
    QApplication::beep();
}

}  // namespace vyn

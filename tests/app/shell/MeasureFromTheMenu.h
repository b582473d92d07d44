#pragma once
// A measurement as the user starts it in the running program, over an emulated reader: Action >
// Measure... at 405 nm, with the instrument's waits shortened so that a plate takes a moment.
#include <string>

#include "Patience.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/UserInput.h"
#include "reader_dialogs/QMeaDlg.h"
#include "readers/QCommSettings.h"
#include "readers/QFoto.h"
#include "readers/ReaderTiming.h"
#include "readers/TComm.h"

namespace vyn::test {

// The instrument's waits shortened and a short read timeout (longer on a busy machine, where the
// emulated reader may not run for a while); the reader's settings as they were
// again after.
struct FastReader {
    FastReader()
    {
        SetReaderTimeScale(2);
        gComm.SetReadTimeout(static_cast<unsigned>(150 * Patience()));
    }
    ~FastReader()
    {
        SetReaderTimeScale(100);
        gComm.SetReadTimeout(800);
        gCommSettings = QCommSettings();
        gReaderType = gReaderSubType = 0;
    }
    FastReader(const FastReader&) = delete;
    FastReader& operator=(const FastReader&) = delete;
};

// Action > Measure... from the main window's menu: 405 nm typed into the measure dialog, its
// automatic processing unticked first when asked (the plate then keeps exactly what was
// measured), and OK. The text the measure dialog shows when it stays open; empty when it closed.
inline std::string MeasureFromTheMenu(TTestHook& hook, TWindow& main, bool unprocessed)
{
    std::string shown;
    hook.AnswerDialog(1, IDCANCEL, [&](TDialog& d) {
        EXPECT_TRUE(TypeIntoField(*d.GetDlgItem(102), "405"));
        if (unprocessed) {
            auto& autoBox = dynamic_cast<TCheckBox&>(*d.GetDlgItem(111));
            if (autoBox.GetCheck() == TCheckBox::BF_CHECKED) ClickReaches(autoBox, 6, autoBox.GetClientRect().Height() / 2);
        }
        EXPECT_TRUE(ClickDlgItem(d, IDOK));
        if (!d.HasEnded()) shown = dynamic_cast<QMeaDlg&>(d).MessageText();
    });
    hook.AnswerDialog(4, 0, [](TDialog& d) { EXPECT_TRUE(WaitUntil([&] { return d.HasEnded(); }, 8000)); });
    EXPECT_TRUE(ClickMenuItem(main, "Action", "Measure..."));
    TTestHook::ProcessEvents();
    return shown;
}

}  // namespace vyn::test

// Names of files and documents where the windows show them: the Windows menu's list of child
// windows, the child frames' title bars and the main window's title over a maximised child. A
// name holds what a file name may hold ('&', a tabulator, a line feed, "[*]") and is shown as it
// is, on one line, while the menu's own numbers stay its mnemonics.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/gui/Application.h"
#include "platform/gui/DecoratedFrame.h"
#include "platform/gui/MDI.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"

namespace vyn {
namespace {

struct NamedWindowsFixture {
    TApplication app;
    TTestHook hook;
    TMDIClient* client = new TMDIClient;
    TMDIFrame frame{"main", 110, *client};

    QMenuBar* Bar() { return static_cast<QMainWindow*>(frame.Widget())->menuBar(); }
    // The Windows popup opened by a click on its title, as a user opens it; none when it did not open.
    QMenu* OpenWindowsMenu()
    {
        for (QAction* a : Bar()->actions())
            if (a->menu() && a->text() == QStringLiteral("&Window")) {
                ClickAt(ScreenPoint(Bar(), Bar()->actionGeometry(a).center()));
                QMenu* m = a->menu();
                return WaitUntil([m] { return m->isVisible(); }) ? m : nullptr;
            }
        return nullptr;
    }
};

const std::string kTab = "\xE2\x86\x92", kLineFeed = "\xE2\x86\xB5";  // "→", "↵"

TEST(ShownNames, WindowsMenuAndTitleBarsShowNamesAsTheyAre)
{
    NamedWindowsFixture f;
    ASSERT_TRUE(f.frame.Create());
    f.frame.ShowWindow(SW_SHOW);
    struct Row {
        std::string name, shown;
    };
    const std::vector<Row> rows = {
        {"/data/R&D.plt", "/data/R&D.plt"},
        {"/data/a\tb.plt", "/data/a" + kTab + "b.plt"},
        {"/data/two\nlines.plt", "/data/two" + kLineFeed + "lines.plt"},
        {"/data/x[*]y.plt", "/data/x[*]y.plt"},
    };
    std::vector<TMDIChild*> children;
    for (const Row& r : rows) {
        children.push_back(new TMDIChild(*f.client, r.name, new TWindow(nullptr)));
        ASSERT_TRUE(children.back()->Create());
    }
    f.client->CascadeChildren();
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(ShownCaption(*children[i]), rows[i].shown) << "title bar of " << rows[i].shown;

    QMenu* menu = f.OpenWindowsMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> listed;
    for (const std::string& line : ShownLines(menu))
        if (line.size() > 2 && line[0] >= '1' && line[0] <= '9' && line[1] == ' ') listed.push_back(line);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < rows.size(); ++i) expected.push_back(std::to_string(i + 1) + " " + rows[i].shown);
    EXPECT_EQ(listed, expected) << "one line per window, nothing in the accelerator column";

    // The numbers stay the items' mnemonics.
    TypeText("1");
    EXPECT_TRUE(WaitUntil([&] { return f.client->GetActiveMDIChild() == children[0]; }));

    // Maximised, the child's name goes into the main window's title.
    ASSERT_TRUE(ClickTitleBarButton(*children[3], TitleBarButton::Maximise));
    ASSERT_TRUE(WaitUntil([&] { return f.client->GetActiveMDIChild() == children[3]; }));
    EXPECT_NE(ShownCaption(*children[3]).find("[" + rows[3].shown + "]"), std::string::npos) << ShownCaption(*children[3]);
}

TEST(ShownNames, TopLevelTitleShowsTheNameOnOneLine)
{
    NamedWindowsFixture f;
    ASSERT_TRUE(f.frame.Create());
    f.frame.ShowWindow(SW_SHOW);
    f.frame.SetWindowText("R&D [*]\tnew\nline");
    EXPECT_EQ(ShownCaption(f.frame), "R&D [*]" + kTab + "new" + kLineFeed + "line");
}

// A message names a file as it is: markup in the name is neither obeyed nor hidden. The box is a
// real one (no test hook), read as it paints and answered with the keyboard.
TEST(ShownNames, AMessageBoxShowsANameWithMarkupAsItIs)
{
    TApplication app;
    const std::string name = "/data/<b>R&D</b> <i>x</i>.plt";
    std::vector<std::string> lines;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        WaitUntil([&box] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            return box != nullptr;
        });
        if (!box) return;
        lines = ShownLines(box);
        ClickAt(ScreenPoint(box->button(QMessageBox::Ok)));
    });
    EXPECT_EQ(MessageBox(nullptr, name + "\nFile not found.", "Vyn", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace vyn

/*
 * Hosts a client window and gadget-window decorations inside a QMainWindow, shows a menu bar built
 * from a menu description, and routes menu commands and enablers from the focused window in the
 * frame. MakeWidget builds a central widget whose vertical layout holds a middle row (found again
 * by its object name); SetupWindow puts the client in that row and places every decoration, while
 * Insert after setup places a decoration at once. Hovering a menu item swaps its hint into the
 * status bar and keeps the earlier text until the menu hides. CleanupWindow clears main_ and
 * outer_, so most methods return early until the window is made again. The MDI frame shows the
 * active child's menu, refills the window menu with one item per child, and starts command routing
 * at the active child or its view.
 */
#include "platform/gui/DecoratedFrame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QProxyStyle>
#include <QUrl>

#include "platform/gui/GadgetWindow.h"
#include "platform/gui/MDI.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/WindowBridge.h"
#include "platform/core/StringTable.h"

namespace vyn {

namespace {

// Takes file drops for the frame: only local files count.
class TDropFilter : public QObject {
public:
    // Parented to the given object, so the filter is deleted with it.
    TDropFilter(QObject* parent, std::function<void(const std::vector<std::string>&)> onDrop)
        : QObject(parent), onDrop_(std::move(onDrop))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Any URL list is accepted while dragging; non-local URLs are dropped only at drop time,
        // so a drop of only remote URLs calls onDrop_ with an empty list.
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->mimeData() && d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
            return false;
        }
        // Other events return false and reach the widget as usual.
        if (e->type() != QEvent::Drop) return false;
        auto* d = static_cast<QDropEvent*>(e);
        std::vector<std::string> files;
        if (d->mimeData())
            for (const QUrl& url : d->mimeData()->urls())
                if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
        d->acceptProposedAction();
        if (onDrop_) onDrop_(files);
        return true;
    }

private:
    std::function<void(const std::vector<std::string>&)> onDrop_;
};

// Object name of the middle row widget; Place and SetupWindow find the row by this name, so it
// must match the one set in MakeWidget.
const char* const kMiddle = "vynFrameMiddle";

// F1 on an open menu: help on the item under the mouse or the keyboard's highlight.
// Like a bar's tip filter, it lives with its popup, which Qt may delete after the frame: the
// window layer detaches it when the frame lets its widget go.
class TMenuHelpFilter : public QObject, public TWindowLink {
public:
    // Parented to its popup, so it dies with it; frame_ is cleared through Detach when the frame
    // lets its widget go.
    TMenuHelpFilter(QMenu* menu, TWindow* frame) : QObject(menu), menu_(menu), frame_(frame) {}

    void Detach() override { frame_ = nullptr; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Once detached, F1 passes on to the menu untouched.
        if (!frame_) return false;
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1) return false;
        QAction* a = menu_->activeAction();
        const unsigned id = a ? MenuActionId(*a) : 0;
        // F1 with no highlighted item, or on one without a command id, is swallowed and no help is
        // asked for.
        if (id == 0) return true;
        THelpInfo info;
        info.contextType = HELPINFO_MENUITEM;
        info.ctrlId = static_cast<int>(id);
        info.contextId = id;
        // The popup is closed before WM_HELP is sent, so it is not left open while the help
        // request is handled.
        menu_->close();
        frame_->SendMessage(WM_HELP, 0, reinterpret_cast<TParam2>(&info));
        return true;
    }

private:
    QMenu* menu_;
    TWindow* frame_;
};

// Menus whose greyed items can still take the highlight, from the keyboard or the mouse: the
// user learns from the status hint and from F1 what an item does and why it may be greyed. A
// greyed item still does nothing when chosen.
class TMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Returning 1 lets disabled items take the highlight; every other hint goes to the base
        // style.
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    static TMenuStyle* Instance()
    {
        // One style is shared by all popups; QPointer turns null if it is destroyed, and a new one
        // is then made, parented to qApp.
        static QPointer<TMenuStyle> style;
        if (!style) {
            style = new TMenuStyle;
            style->setParent(qApp);
        }
        return style;
    }
};

}  // namespace

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const std::string& title, TWindow* client)
    : TWindow(parent, 0, title), client_(client)
{
    if (client_) client_->SetCommandTarget(this);
}

TDecoratedFrame::~TDecoratedFrame()
{
    // The client's window goes before the frame's, which holds it.
    if (IsWindow()) Destroy();
    // The frame owns client_ and deletes it here.
    delete client_;
}

void TDecoratedFrame::Insert(TGadgetWindow& decoration, TLocation location)
{
    // Always recorded; it is placed now only when the layout exists, otherwise SetupWindow places
    // it. order counts earlier decorations at the same location, e.g. two Top bars already present
    // give order 2.
    decorations_.emplace_back(&decoration, location);
    if (outer_ && decoration.Widget()) {
        int order = 0;
        for (auto& [d, loc] : decorations_)
            if (loc == location && d != &decoration) ++order;
        Place(decoration, location, order);
    }
}

void TDecoratedFrame::SetMenuDescr(const TMenuDescr& menu)
{
    menu_ = menu;
    RefreshMenu(true);
}

void TDecoratedFrame::RefreshMenu(bool force)
{
    if (!main_) return;
    const int id = MenuToShow();
    // Unless forced, the bar is rebuilt only when a different menu is wanted.
    if (!force && id == shownMenu_) return;
    bool built = BuildMenuBar(
        *main_->menuBar(), id, [this](unsigned cmd) { RouteCommand(cmd); },
        [this](TCommandEnabler& ce) { RouteCommandEnable(ce); });
    // After a failed build shownMenu_ is 0, so the next refresh tries again.
    shownMenu_ = built ? id : 0;
    if (built) HookWindowMenu();
}

TStatusBar* TDecoratedFrame::StatusBar() const
{
    for (auto& [d, loc] : decorations_)
        if (auto* s = dynamic_cast<TStatusBar*>(d)) return s;
    return nullptr;
}

void TDecoratedFrame::SetStatusText(const std::string& text)
{
    TStatusBar* status = StatusBar();
    if (!status) return;
    // While a hint is shown, new text is kept and appears when the hint ends.
    if (hinting_) savedStatus_ = text;
    else status->SetText(text);
}

std::string TDecoratedFrame::GetStatusText() const
{
    TStatusBar* status = StatusBar();
    if (!status) return {};
    return hinting_ ? savedStatus_ : status->GetText();
}

void TDecoratedFrame::SetHintCommand(int id)
{
    TStatusBar* status = StatusBar();
    if (!status) return;
    // Only ids 1..0x7FFF are looked up; 0, as sent when a popup hides, ends the hint and puts the
    // saved text back.
    const char* text = id > 0 && id < 0x8000 ? FindResString(id) : nullptr;
    if (text && *text) {
        // Saved only on the first hint, so moving from item to item keeps the text that was there
        // before the menu.
        if (!hinting_) savedStatus_ = status->GetText();
        hinting_ = true;
        status->SetText(StatusHintPart(text));
    } else if (hinting_) {
        hinting_ = false;
        status->SetText(savedStatus_);
    }
}

void TDecoratedFrame::HookWindowMenu()
{
    for (QAction* top : main_->menuBar()->actions()) {
        QMenu* m = top->menu();
        if (!m) continue;
        // The item under the mouse explains itself in the status bar; F1 on it asks for its help.
        QList<QMenu*> popups = m->findChildren<QMenu*>();
        popups.append(m);
        for (QMenu* popup : popups) {
            QObject::connect(popup, &QMenu::hovered, popup, [this](QAction* a) { SetHintCommand(static_cast<int>(MenuActionId(*a))); });
            QObject::connect(popup, &QMenu::aboutToHide, popup, [this] { SetHintCommand(0); });
            popup->installEventFilter(new TMenuHelpFilter(popup, this));
            popup->setStyle(TMenuStyle::Instance());
        }
        bool windows = false;
        for (QAction* a : m->actions()) {
            unsigned id = MenuActionId(*a);
            // A top menu holding any id from CM_CASCADECHILDREN to CM_CLOSECHILDREN is the window
            // menu; it is refilled each time it opens.
            windows = windows || (id >= CM_CASCADECHILDREN && id <= CM_CLOSECHILDREN);
        }
        if (windows) QObject::connect(m, &QMenu::aboutToShow, m, [this, m] { FillWindowMenu(*m); });
    }
}

bool TDecoratedFrame::ReplaceMenuPopup(int position, int popupResId)
{
    return main_ && ReplaceMenuBarPopup(*main_->menuBar(), position, popupResId);
}

TDecoratedFrame* TDecoratedFrame::FrameOf(const TWindow& w)
{
    int steps = 0;
    // Follows the command route from w itself; the 64-step cap ends the walk if the route loops.
    for (const TWindow* p = &w; p && steps < 64; p = p->NextOnRoute(), ++steps)
        if (auto* f = dynamic_cast<const TDecoratedFrame*>(p)) return const_cast<TDecoratedFrame*>(f);
    return nullptr;
}

TWindow* TDecoratedFrame::FocusInFrame() const
{
    QWidget* f = QApplication::focusWidget();
    // Focus outside this frame's main window counts as none, and routing then starts with a null
    // focus window.
    if (!main_ || !f || !main_->isAncestorOf(f)) return nullptr;
    return FromWidget(f);
}

void TDecoratedFrame::RouteCommand(unsigned id) { RouteUserCommand(FocusInFrame(), CommandStart(), id); }

void TDecoratedFrame::RouteCommandEnable(TCommandEnabler& ce) { RouteUserEnable(FocusInFrame(), CommandStart(), ce); }

bool TDecoratedFrame::IsZoomed() const { return main_ && main_->isMaximized(); }
bool TDecoratedFrame::IsIconic() const { return main_ && main_->isMinimized(); }

void TDecoratedFrame::BringToForeground()
{
    if (!main_) return;
    if (main_->isMinimized()) main_->showNormal();
    main_->raise();
    main_->activateWindow();
}

void TDecoratedFrame::ShowWaitCursor(bool wait)
{
    if (!qApp) return;
    // Qt stacks override cursors, so each ShowWaitCursor(true) needs its own
    // ShowWaitCursor(false).
    if (wait) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QApplication::restoreOverrideCursor();
}

void TDecoratedFrame::DragAcceptFiles(std::function<void(const std::vector<std::string>&)> onDrop)
{
    if (!main_) return;
    main_->setAcceptDrops(true);
    // The filter is parented to main_; each call installs one more filter.
    main_->installEventFilter(new TDropFilter(main_, std::move(onDrop)));
}

bool TDecoratedFrame::IdleAction(long idleCount)
{
    if (!main_) return false;
    // On idle the menu bar's items are updated and each created decoration gets its idle turn;
    // false is returned in every case.
    UpdateMenuBar(*main_->menuBar());
    for (auto& [d, loc] : decorations_)
        if (d->IsWindow()) d->IdleAction(idleCount);
    return false;
}

TWindow* TDecoratedFrame::CommandStart() { return this; }

QWidget* TDecoratedFrame::MakeWidget(QWidget* parentWidget)
{
    // Widget tree: QMainWindow, central widget with the outer vertical layout, and in it the
    // middle row that holds the client with stretch 1.
    main_ = new QMainWindow(parentWidget);
    auto* central = new QWidget(main_);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* middle = new QWidget(central);
    middle->setObjectName(kMiddle);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addWidget(middle, 1);
    main_->setCentralWidget(central);
    outer_ = outer;
    main_->resize(800, 600);
    return main_;
}

void TDecoratedFrame::Place(TWindow& w, TLocation location, int order)
{
    QVBoxLayout* outer = outer_;
    QWidget* middle = main_->centralWidget()->findChild<QWidget*>(kMiddle);
    auto* row = static_cast<QHBoxLayout*>(middle->layout());
    int middleAt = outer->indexOf(middle);
    // -1 from indexOf (client widget not in the row) makes Right append to the row end.
    int clientAt = client_ && client_->Widget() ? row->indexOf(client_->Widget()) : row->count();
    switch (location) {
    // Top goes at its order, keeping earlier Top bars above; Bottom always goes just after middle,
    // so with middle at 1 a second Bottom bar also lands at 2, above the first. Right inserts next
    // to the client, so later Right bars sit nearer the client.
    case Top: outer->insertWidget(order, w.Widget()); break;
    case Bottom: outer->insertWidget(middleAt + 1, w.Widget()); break;
    case Left: row->insertWidget(order, w.Widget()); break;
    case Right: row->insertWidget(clientAt < 0 ? row->count() : clientAt + 1, w.Widget()); break;
    }
    w.Widget()->show();
}

void TDecoratedFrame::SetupWindow()
{
    TWindow::SetupWindow();
    if (client_) {
        client_->Create();
        if (QWidget* cw = client_->Widget()) {
            QWidget* middle = main_->centralWidget()->findChild<QWidget*>(kMiddle);
            cw->setParent(middle);
            // Stretch 1 gives the client the spare width while side decorations keep their size.
            static_cast<QHBoxLayout*>(middle->layout())->addWidget(cw, 1);
            cw->show();
        }
    }
    // One counter per location, indexed by the location value, gives each decoration its order
    // among those already placed at that location.
    std::vector<int> counts(4, 0);
    for (auto& [d, loc] : decorations_) {
        if (!d->Widget()) d->Create();
        if (d->Widget()) Place(*d, loc, counts[loc]++);
    }
    // Forced because the menu bar belongs to the new main window.
    RefreshMenu(true);
}

void TDecoratedFrame::CleanupWindow()
{
    if (client_) client_->Destroy();
    TWindow::CleanupWindow();
    // shownMenu_ reset so the next window's bar is built even for the same menu id.
    main_ = nullptr;
    outer_ = nullptr;
    shownMenu_ = 0;
}

// --- MDI frame -----------------------------------------------------------------------------

TMDIFrame::TMDIFrame(const std::string& title, int menuResId, TMDIClient& client)
    : TDecoratedFrame(nullptr, title, &client)
{
    // Back pointer for the client; the destructor clears it so the client never keeps a pointer to
    // a destroyed frame.
    client.frame_ = this;
    SetMenuDescr(TMenuDescr(menuResId));
}

TMDIFrame::~TMDIFrame()
{
    if (TMDIClient* c = GetMDIClient()) c->frame_ = nullptr;
}

int TMDIFrame::MenuToShow() const
{
    // A valid menu of the active child replaces the frame's own menu.
    if (TMDIClient* c = GetMDIClient())
        if (TMDIChild* child = c->GetActiveMDIChild())
            if (child->GetMenuDescr().IsValid()) return child->GetMenuDescr().GetId();
    return TDecoratedFrame::MenuToShow();
}

void TMDIFrame::FillWindowMenu(QMenu& menu)
{
    // Items added here carry this property, so each opening removes only them and leaves the
    // menu's fixed items alone.
    const char* const kChildItem = "vynChildItem";
    for (QAction* a : menu.actions())
        if (a->property(kChildItem).isValid()) {
            menu.removeAction(a);
            RetireMenuObject(a);
        }
    TMDIClient* c = GetMDIClient();
    if (!c || c->Children().empty()) return;
    auto addItem = [&](QAction* a) {
        a->setProperty(kChildItem, true);
        menu.addAction(a);
    };
    auto* sep = new QAction(&menu);
    sep->setSeparator(true);
    addItem(sep);
    int n = 0;
    for (TMDIChild* child : c->Children()) {
        ++n;
        // Children 1..9 get an ampersand mnemonic; from 10 the number is plain.
        QString number = n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n);
        auto* a = new QAction(number + QString::fromStdString(MenuItemName(child->GetWindowText())), &menu);
        a->setCheckable(true);
        a->setChecked(child == c->GetActiveMDIChild());
        // c and child are captured as raw pointers, so the child is looked up among the live
        // children before it is activated.
        QObject::connect(a, &QAction::triggered, a, [c, child] {
            RunMenuCommand([c, child] {
                // The child may have gone while the menu was open.
                for (TMDIChild* live : c->Children())
                    if (live == child) c->ActivateChild(*child);
            });
        });
        addItem(a);
    }
}

TMDIClient* TMDIFrame::GetMDIClient() const { return static_cast<TMDIClient*>(GetClientWindow()); }

void TMDIFrame::EvActivate(unsigned active, bool minimized, TWindow* other)
{
    if (TMDIClient* c = GetMDIClient())
        if (TMDIChild* child = c->GetActiveMDIChild()) child->EvFrameActivate(active, minimized, other);
    // The active child hears of the activation before the frame's own handling.
    TDecoratedFrame::EvActivate(active, minimized, other);
}

TWindow* TMDIFrame::CommandStart()
{
    // Commands start at the active child's command view, else the child, else the frame itself.
    if (TMDIClient* c = GetMDIClient())
        if (TMDIChild* child = c->GetActiveMDIChild()) {
            if (TWindow* view = child->GetCommandView()) return view;
            return child;
        }
    return this;
}

}  // namespace vyn

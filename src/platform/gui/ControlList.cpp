/*
 * Wraps a Qt combo box for the framework's TComboBox. TComboBox keeps its own item list (text plus
 * a data word) and the selected index sel_, and copies every change into the widget. While the
 * program changes the widget, programSelect_ is set, so only the user's changes reach the parent
 * as CBN_SELCHANGE. In an owner-drawn box, both the open list and the closed field are painted by
 * drawing into an off-screen image through PaintItem, which hands the virtual DrawItem a
 * TDrawItem. The heights of the field, the rows and the whole dropped control are tracked apart
 * from Qt's own geometry.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/gui/ControlList.h"
#include "platform/gui/Dc.h"
#include "platform/gui/WindowBridge.h"

namespace vyn {

namespace {

// Paints each row of the open list by letting the combo box draw it into an image, then copies
// that image into the view. After Detach clears box_, paint draws nothing and sizeHint falls back
// to the default size.
class TOwnerDrawDelegate : public QStyledItemDelegate, public TWindowLink {
public:
    TOwnerDrawDelegate(TComboBox* box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}
    void Detach() override { box_ = nullptr; }
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        if (!box_) return;
        QImage img(opt.rect.right() + 1, opt.rect.height(), QImage::Format_RGB32);
        img.fill(Qt::white);
        unsigned state = 0;
        // Only the selected and focused states are passed on; no other item state reaches the
        // owner.
        if (opt.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (opt.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        // List items start at x = 0 in the list's client area, as the owner expects.
        box_->PaintItem(img, index.row(), TRect(0, 0, opt.rect.width(), opt.rect.height()), state);
        // The owner draws at the image's origin, so only the row-sized top-left part of the image
        // is copied to the row's place.
        p->drawImage(opt.rect.topLeft(), img, QRect(0, 0, opt.rect.width(), opt.rect.height()));
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        if (!box_) return QStyledItemDelegate::sizeHint(opt, index);
        // Any row index gets the one shared item height, because GetItemHeight treats only -1
        // differently.
        return QSize(opt.rect.width(), box_->GetItemHeight(index.row()));
    }

private:
    TComboBox* box_;
};

// Tells whether the open list's highlight last moved by a key: the arrows, Page Up and Down,
// Home, End and a typed letter choose as they move, but the pointer passing over the items
// only shows where a click would choose. Installed after the list's own filters, so it sees
// each event before they act on it.
class TListKeyWatch : public QObject {
public:
    using QObject::QObject;
    bool Keyed() const { return keyed_; }
    void Reset() { keyed_ = false; }
    // Never consumes an event, so the list still handles every key and pointer event itself.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: keyed_ = true; break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::Enter:
        case QEvent::Wheel: keyed_ = false; break;
        default: break;
        }
        return false;
    }

private:
    bool keyed_ = false;
};

// Reports the list opening and closing to TComboBox, and paints the closed field of an owner-drawn
// box.
class TQtCombo : public QComboBox, public TWindowLink {
public:
    TQtCombo(TComboBox* box, QWidget* parent) : QComboBox(parent), box_(box) {}
    void Detach() override { box_ = nullptr; }
    TListKeyWatch* keyWatch = nullptr;
    void showPopup() override
    {
        // Clears the flag left from an earlier opening, so a freshly opened list starts out as
        // driven by the pointer.
        if (keyWatch) keyWatch->Reset();
        QComboBox::showPopup();
        if (box_) box_->OnListShown(true);
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (box_) box_->OnListShown(false);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!box_ || !box_->IsOwnerDrawn()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // Drops the text and icon so the style draws only the frame and the arrow; the field's
        // content comes from the owner.
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // The image matches the whole widget, so the owner draws at the field's own coordinates
        // and the same field rectangle is copied back to the same place.
        QImage img(width(), height(), QImage::Format_RGB32);
        img.fill(Qt::white);
        // The field is always marked as the combo's edit part; having the focus shows it as both
        // focused and selected.
        unsigned state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_FOCUS | ODS_SELECTED : 0);
        // TRect takes left, top, right and bottom; for example, a field at (3,3) of size 100×20
        // gives (3,3,103,23).
        TRect r(field.left(), field.top(), field.left() + field.width(), field.top() + field.height());
        box_->PaintItem(img, currentIndex(), r, state);
        painter.drawImage(field.topLeft(), img, field);
    }

private:
    TComboBox* box_;
};

}  // namespace

TComboBox::TComboBox(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}

// The height given at creation counts as the control together with its dropped list.
TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, unsigned style)
    : TControl(parent, id, {}, x, y, w, h, style), dropHeight_(h)
{
}

QWidget* TComboBox::MakeControl(QWidget* parentWidget)
{
    auto* c = new TQtCombo(this, parentWidget);
    if (dropHeight_ == 0) dropHeight_ = rect_.Height();
    // The field is as tall as the smaller of the rect and Qt's preferred height; for example, a
    // rect 120 tall with a hint of 22 gives 22.
    if (fieldHeight_ == 0) fieldHeight_ = std::min(rect_.Height(), c->sizeHint().height());
    if (itemHeight_ == 0) itemHeight_ = fieldHeight_;
    if (IsOwnerDrawn()) c->setItemDelegate(new TOwnerDrawDelegate(this, c));
    if (IsEditable()) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    for (const auto& it : items_) c->addItem(QString::fromStdString(it.text));
    // A sel_ of -1 leaves no item current. This is set before the connection below exists, so it
    // sends no notification.
    c->setCurrentIndex(sel_);
    if (IsEditable()) c->setEditText(QString::fromStdString(text_));
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [this](int) {
        if (!programSelect_) OnUserSelChange();
    });
    // A key moving through the open list changes the selection at every step; the pointer
    // passing over it changes nothing, so that a list closed without a choice (Escape, a click
    // outside, the window losing the activation) leaves the choice it had.
    c->keyWatch = new TListKeyWatch(c);
    c->view()->installEventFilter(c->keyWatch);
    c->view()->viewport()->installEventFilter(c->keyWatch);
    QObject::connect(c, &QComboBox::highlighted, c, [c](int index) {
        // Follows the highlight only while the list is open, the last move came from a key, and
        // the index differs. setCurrentIndex then emits currentIndexChanged, which sends
        // CBN_SELCHANGE for each step.
        if (c->view()->isVisible() && c->keyWatch->Keyed() && index != c->currentIndex()) c->setCurrentIndex(index);
    });
    // The control's rect shrinks to the field; the full height stays in dropHeight_ for
    // GetDroppedControlRect.
    rect_.bottom = rect_.top + fieldHeight_;
    return c;
}

void TComboBox::OnUserSelChange()
{
    auto* c = static_cast<QComboBox*>(Widget());
    // sel_ is updated before notifying, so a parent that calls GetSelIndex on CBN_SELCHANGE gets
    // the new index.
    sel_ = c->currentIndex();
    NotifyAtChild(CBN_SELCHANGE);
}

void TComboBox::OnListShown(bool shown) { NotifyAtChild(shown ? CBN_DROPDOWN : CBN_CLOSEUP); }

int TComboBox::AddString(const std::string& text)
{
    items_.push_back({text, 0});
    if (auto* c = static_cast<QComboBox*>(Widget())) {
        programSelect_ = true;
        c->addItem(QString::fromStdString(text));
        // Adding a first item can make it current in Qt; restoring sel_ keeps the stored
        // selection, for example -1.
        c->setCurrentIndex(sel_);
        programSelect_ = false;
    }
    // Items are always appended, so the result is the last index.
    return GetCount() - 1;
}

int TComboBox::AddItemData(std::uintptr_t data)
{
    // Adds an item with empty text that carries only the data word, for boxes whose owner draws
    // the items.
    int i = AddString({});
    items_[static_cast<size_t>(i)].data = data;
    return i;
}

void TComboBox::ClearList()
{
    items_.clear();
    sel_ = -1;
    if (auto* c = static_cast<QComboBox*>(Widget())) {
        programSelect_ = true;
        c->clear();
        programSelect_ = false;
    }
}

std::string TComboBox::GetString(int index) const
{
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].text : std::string();
}

std::uintptr_t TComboBox::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].data : 0;
}

int TComboBox::GetSelIndex() const { return sel_; }

int TComboBox::SetSelIndex(int index)
{
    // Any index outside the list clears the selection.
    sel_ = index >= 0 && index < GetCount() ? index : -1;
    if (auto* c = static_cast<QComboBox*>(Widget())) {
        programSelect_ = true;
        c->setCurrentIndex(sel_);
        programSelect_ = false;
    }
    // With 3 items, SetSelIndex(5) clears the selection and returns CB_ERR, while SetSelIndex(-1)
    // clears it and returns -1.
    return sel_ < 0 && index != -1 ? CB_ERR : sel_;
}

int TComboBox::GetItemHeight(int index) const { return index == -1 ? fieldHeight_ : itemHeight_; }

bool TComboBox::SetItemHeight(int index, int height)
{
    // Only heights from 1 to 255 are accepted; any other value changes nothing and returns false.
    if (height <= 0 || height > 255) return false;
    if (index == -1) {
        fieldHeight_ = height;
        // The control shows the field and its frame; the list drops below it.
        if (Widget()) Widget()->setFixedHeight(height + 6);
    } else {
        itemHeight_ = height;
        // Lays the rows out again, so the delegate's sizeHint applies the new height.
        if (auto* c = static_cast<QComboBox*>(Widget())) c->view()->doItemsLayout();
    }
    return true;
}

void TComboBox::ShowList(bool show)
{
    if (auto* c = static_cast<QComboBox*>(Widget())) show ? c->showPopup() : c->hidePopup();
}

bool TComboBox::GetDroppedState() const
{
    auto* c = static_cast<QComboBox*>(Widget());
    // The box counts as dropped while its popup view is visible; without a widget it is not
    // dropped.
    return c && c->view()->isVisible();
}

TRect TComboBox::GetDroppedControlRect() const
{
    TRect w = GetWindowRect();
    return TRect(w.left, w.top, w.right, w.top + dropHeight_);
}

bool TComboBox::SetWindowPos(TWindow* insertAfter, int x, int y, int cx, int cy, unsigned flags)
{
    // The framework's height of a drop-down combo box is that of the control with its list.
    if (!(flags & SWP_NOSIZE)) {
        dropHeight_ = cy;
        if (itemHeight_ > 0 && Widget())
            static_cast<QComboBox*>(Widget())->setMaxVisibleItems(std::max(1, (cy - fieldHeight_) / itemHeight_));
        // The widget keeps its current height; the rest of cy only sets the list's length.
        cy = Widget() ? Widget()->height() : cy;
    }
    return TControl::SetWindowPos(insertAfter, x, y, cx, cy, flags);
}

std::string TComboBox::WidgetText() const
{
    // An editable box returns what its field shows; otherwise the text of the selected item, or
    // empty if none is selected.
    if (IsEditable())
        if (auto* c = static_cast<QComboBox*>(Widget())) return c->currentText().toStdString();
    return sel_ >= 0 ? GetString(sel_) : std::string();
}

void TComboBox::SetWidgetText(const std::string& text)
{
    if (!IsEditable()) return;
    if (auto* c = static_cast<QComboBox*>(Widget())) {
        programSelect_ = true;
        // findText gives -1 for text not in the list. The selection is then cleared, but the text
        // still goes into the field.
        const int i = c->findText(QString::fromStdString(text));
        sel_ = i;
        c->setCurrentIndex(i);
        c->setEditText(QString::fromStdString(text));
        programSelect_ = false;
    }
}

void TComboBox::PaintItem(QImage& image, int index, const TRect& rect, unsigned state)
{
    TDC dc(image);
    dc.SelectObject(TFont());  // the control's font, not the bold system font of a bare DC
    // An index past the end becomes -1, and the data comes from GetItemData, which gives 0 outside
    // the list.
    TDrawItem item{static_cast<unsigned>(GetId()), index < GetCount() ? index : -1, ODA_DRAWENTIRE, state, dc, rect,
                   GetItemData(index)};
    DrawItem(item);
}

void TComboBox::DrawItem(TDrawItem& item)
{
    // The default drawing fills the item navy with white text when selected, otherwise white with
    // black text, and indents the text 2 pixels.
    item.dc.FillRect(item.rcItem, TBrush(item.itemState & ODS_SELECTED ? TColor(0, 0, 128) : TColor::White));
    item.dc.SetTextColor(item.itemState & ODS_SELECTED ? TColor::White : TColor::Black);
    item.dc.SetBkMode(TRANSPARENT);
    item.dc.TextOut(item.rcItem.left + 2, item.rcItem.top, GetString(item.itemId));
}

// Does nothing; item heights come only from SetItemHeight and the defaults set in MakeControl.
void TComboBox::MeasureItem(TMeasureItem&) {}

}  // namespace vyn

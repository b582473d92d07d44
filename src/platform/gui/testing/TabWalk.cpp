/*
 * Drives a dialog with key presses as a user would and reports where the focus and the check marks
 * land, as one fault line per problem. Tab stops come from a walk of the control tree; radio
 * groups and label targets come from the dialog's template, whose lines are paired index by index
 * with TemplateControls(), so a dialog whose two lists differ in length is skipped. Each walk
 * presses a key with PressKeys, then reads TWindow::GetFocus. The walks leave the focus moved; the
 * radio walk checks its starting choice again, and the letter-and-Enter walk turns check boxes
 * back.
 */
#include "platform/gui/testing/TabWalk.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/gui/Control.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/UserInput.h"

namespace vyn {

namespace {

bool Contains(const std::vector<TWindow*>& v, const TWindow* w) { return std::find(v.begin(), v.end(), w) != v.end(); }

// The tab stops: a group of radio buttons is one, at the button where Tab enters it.
void CollectStops(const TWindow& w, std::vector<TWindow*>& stops)
{
    // Depth first and in child order, into the children of every child, stops or not; several
    // buttons of one radio group map through GroupEntry to one entry, which is added only once.
    for (TWindow* c : w.Children()) {
        auto* control = dynamic_cast<TControl*>(c);
        if (control && (control->GetStyle() & dlgstyle::TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled())
            if (TWindow* stop = TDialog::GroupEntry(c); !Contains(stops, stop)) stops.push_back(stop);
        CollectStops(*c, stops);
    }
}

// Null gives "nothing"; a control with id 1001 and text "OK" gives: control 1001 "OK".
std::string Name(const TWindow* w)
{
    if (!w) return "nothing";
    std::ostringstream s;
    s << "control " << w->GetId();
    if (auto* c = dynamic_cast<const TControl*>(w); c && !c->GetWindowText().empty())
        s << " \"" << c->GetWindowText() << "\"";
    return s.str();
}

// The prefix of every fault line, e.g. "dialog 7: ".
std::string DialogName(const TDialog& d)
{
    std::ostringstream s;
    s << "dialog " << d.GetResId() << ": ";
    return s.str();
}

// The letter after a single '&' of the text, upper case; 0 without one.
char MarkedLetter(const std::string& text)
{
    // A trailing '&' has no letter after it, so the loop stops one short; "&&" is a literal
    // ampersand and both are skipped: "A&&B&c" skips the pair at 1–2 and returns 'C' from the '&'
    // at 4.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

// Shown, enabled widgets of the window that answer Alt and the letter: labels with a buddy, buttons, group boxes.
int OwnersOfLetter(QWidget* top, char letter)
{
    int n = 0;
    // Counts across the whole top-level window, pages included; a label counts only with a buddy.
    // 0 means no widget answers the letter; 1 means one widget owns it.
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        if (!text.isEmpty() && MarkedLetter(text.toStdString()) == letter) ++n;
    }
    return n;
}

// One round of n presses of Tab (or Shift+Tab) from start; faults are added, the order met returned.
std::vector<TWindow*> Round(TDialog& d, const std::vector<TWindow*>& stops, TWindow* start, bool forward,
                            std::vector<std::string>& faults)
{
    // With n stops, n presses from start should meet every stop once and end on start: stops A, B,
    // C from A give B, C, A.
    const char* key = forward ? "Tab" : "Shift+Tab";
    std::vector<TWindow*> met;
    TWindow* at = start;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        PressKeys(VK_TAB, forward ? 0u : MK_SHIFT);
        TWindow* now = TWindow::GetFocus();
        // A single stop may keep the focus; with more, staying put is a fault.
        if (!Contains(stops, now))
            faults.push_back(DialogName(d) + key + " from " + Name(at) + " went to " + Name(now) +
                             ", not a shown, enabled tab stop");
        else if (now == at && stops.size() > 1)
            faults.push_back(DialogName(d) + key + " stayed on " + Name(at));
        met.push_back(now);
        at = now;
        // Returns at the first fault, so a focus that has gone astray does not pile up further
        // faults.
        if (!faults.empty()) return met;
    }
    // Reached only when no press faulted.
    if (at != start)
        faults.push_back(DialogName(d) + std::to_string(stops.size()) + " presses of " + key + " from " + Name(start) +
                         " ended on " + Name(at) + ", not back at the start");
    for (TWindow* s : stops)
        if (!Contains(met, s)) faults.push_back(DialogName(d) + key + " never reached " + Name(s));
    return met;
}

// The dialog and the pages shown in it.
std::vector<TDialog*> ShownDialogs(TDialog& d)
{
    // Only visible direct children that are dialogs count as shown pages.
    std::vector<TDialog*> out{&d};
    for (TWindow* c : d.Children())
        if (auto* page = dynamic_cast<TDialog*>(c); page && page->IsWindowVisible()) out.push_back(page);
    return out;
}

bool TakesKeys(const TWindow* w)
{
    // Null, hidden, disabled, widgetless or NoFocus windows take no keys.
    return w && w->Widget() && w->IsWindowVisible() && w->IsWindowEnabled() && w->Widget()->focusPolicy() != Qt::NoFocus;
}

bool Checked(const TWindow* w)
{
    auto* b = dynamic_cast<const TCheckBox*>(w);
    // Only a TCheckBox in the checked state counts; any other window is unchecked.
    return b && b->GetCheck() == TCheckBox::BF_CHECKED;
}

// The radio buttons of each group of the shown dialogs that take the keyboard, in template order.
std::vector<std::vector<TWindow*>> RadioGroups(TDialog& d)
{
    std::vector<std::vector<TWindow*>> groups;
    for (TDialog* dd : ShownDialogs(d)) {
        const TDialogTemplate* t = dd->GetTemplate();
        const std::vector<TWindow*>& lines = dd->TemplateControls();
        // The template line at index i is taken to have made TemplateControls()[i]; when the
        // counts differ, the pairing cannot hold and the dialog is skipped.
        if (!t || lines.size() != static_cast<std::size_t>(t->controlCount)) continue;
        std::vector<TWindow*> group;
        for (int i = 0; i <= t->controlCount; ++i) {
            if (i == t->controlCount || (t->controls[i].style & dlgstyle::GROUP)) {
                if (!group.empty()) groups.push_back(group);
                group.clear();
            }
            if (i < t->controlCount && t->controls[i].kind == TControlKind::RADIOBUTTON && TakesKeys(lines[static_cast<std::size_t>(i)]))
                group.push_back(lines[static_cast<std::size_t>(i)]);
        }
    }
    return groups;
}

std::size_t IndexIn(const std::vector<TWindow*>& v, const TWindow* w)
{
    // Gives v.size() when w is absent; it is used here only for a w known to be in v.
    return static_cast<std::size_t>(std::find(v.begin(), v.end(), w) - v.begin());
}

// One group walked; faults added.
void WalkRadioGroup(TDialog& d, const std::vector<TWindow*>& ring, std::size_t stopCount, std::vector<std::string>& faults)
{
    const std::size_t n = ring.size();
    const std::size_t before = faults.size();
    // The last checked button, or the first button when none is checked.
    TWindow* start = ring.front();
    for (TWindow* r : ring)
        if (Checked(r)) start = r;
    // Tab comes round to the group.
    TWindow* now = nullptr;
    // stopCount + 2 presses bring the focus round every stop from anywhere, with slack; the check
    // for nullptr before the first press is false, since no button is null.
    for (std::size_t k = 0; k < stopCount + 2 && !Contains(ring, now); ++k) {
        PressKeys(VK_TAB);
        now = TWindow::GetFocus();
    }
    if (!Contains(ring, now)) {
        faults.push_back(DialogName(d) + "Tab never came into the group of " + Name(ring.front()));
        return;
    }
    // A wrong entry point is reported, but the walk goes on from where Tab landed.
    if (now != start) faults.push_back(DialogName(d) + "Tab entered the group at " + Name(now) + ", not at " + Name(start));
    std::size_t at = IndexIn(ring, now);
    std::vector<bool> reached(n, false);
    // n presses of Down should visit each button once and end where Tab entered; the loop ends at
    // the first new fault.
    for (std::size_t k = 0; k < n && faults.size() == before; ++k) {
        PressKeys(VK_DOWN);
        TWindow* f = TWindow::GetFocus();
        // Wraps to the first button: at = 2 with n = 3 wants ring[0].
        const std::size_t want = (at + 1) % n;
        if (f != ring[want]) {
            faults.push_back(DialogName(d) + "Down from " + Name(ring[at]) + " went to " + Name(f) + ", not to " + Name(ring[want]) +
                             (Contains(ring, f) ? "" : ": it left the group"));
            return;
        }
        at = want;
        if (!Checked(f)) faults.push_back(DialogName(d) + "Down onto " + Name(f) + " did not check it");
        for (TWindow* r : ring)
            if (r != f && Checked(r)) faults.push_back(DialogName(d) + "Down onto " + Name(f) + " left " + Name(r) + " checked");
        // A button counts as reached only when Down both focused and checked it.
        reached[at] = Checked(f);
    }
    // With one button or one stop, Tab has nowhere else to go, so the out-and-back test is
    // skipped.
    if (n > 1 && stopCount > 1 && faults.size() == before) {
        // The next choice checked, Tab leaves the group and Shift+Tab comes back to it.
        PressKeys(VK_DOWN);
        // Down moves to and checks the next button, so at is stepped without reading the focus.
        at = (at + 1) % n;
        PressKeys(VK_TAB);
        TWindow* out = TWindow::GetFocus();
        if (Contains(ring, out)) faults.push_back(DialogName(d) + "Tab from " + Name(ring[at]) + " stayed in its group, on " + Name(out));
        PressKeys(VK_TAB, MK_SHIFT);
        if (TWindow::GetFocus() != ring[at])
            faults.push_back(DialogName(d) + "Shift+Tab from " + Name(out) + " came back to " + Name(TWindow::GetFocus()) +
                             ", not to the checked " + Name(ring[at]));
        PressKeys(VK_UP);
        // Adds n before subtracting to avoid unsigned underflow: at = 0, n = 3 gives 2.
        at = (at + n - 1) % n;
        if (TWindow::GetFocus() != ring[at] || !Checked(ring[at]))
            faults.push_back(DialogName(d) + "Up went to " + Name(TWindow::GetFocus()) + ", not to " + Name(ring[at]) + " checked");
    }
    // Reported only when nothing else went wrong, since an earlier fault cut the walk short.
    for (std::size_t i = 0; i < n; ++i)
        if (!reached[i] && faults.size() == before) faults.push_back(DialogName(d) + Name(ring[i]) + " was never checked from the keyboard");
    // The choice the dialog had is checked again.
    for (std::size_t k = 0; k < n && TWindow::GetFocus() != start && Contains(ring, TWindow::GetFocus()); ++k) PressKeys(VK_DOWN);
}

}  // namespace

std::vector<std::string> CheckOpeningFocus(TDialog& d)
{
    std::vector<std::string> faults;
    const TDialogTemplate* t = d.GetTemplate();
    const std::vector<TWindow*>& lines = d.TemplateControls();
    if (!t || lines.size() != static_cast<std::size_t>(t->controlCount)) return faults;
    TWindow* first = nullptr;
    // The first template line that is neither a static nor a group box, has the tab-stop style and
    // takes keys; a tab-stop line that takes no keys is passed over.
    for (int i = 0; i < t->controlCount && !first; ++i) {
        const TControlTemplate& c = t->controls[i];
        if (c.kind == TControlKind::STATIC || c.kind == TControlKind::GROUPBOX || !(c.style & dlgstyle::TABSTOP)) continue;
        if (TakesKeys(lines[static_cast<std::size_t>(i)])) first = lines[static_cast<std::size_t>(i)];
    }
    TWindow* want = nullptr;
    // A null first is in no group. When first is not a radio button, want stays null and nothing
    // is checked.
    for (const std::vector<TWindow*>& ring : RadioGroups(d)) {
        if (!Contains(ring, first)) continue;
        want = ring.front();
        for (TWindow* r : ring)
            if (Checked(r)) want = r;
    }
    // The focus is judged only for a dialog whose first tab stop is a radio button.
    if (!want) return faults;
    if (TWindow* at = TWindow::GetFocus(); at != want)
        faults.push_back(DialogName(d) + "opened with the focus on " + Name(at) + ", not on " + Name(want) +
                         (Checked(want) ? ", the checked choice of its group" : ""));
    return faults;
}

std::vector<std::string> WalkRadioGroups(TDialog& d)
{
    std::vector<std::string> faults;
    std::vector<TWindow*> stops;
    // The stop count bounds the Tab presses each group walk makes to reach its group.
    CollectStops(d, stops);
    for (const std::vector<TWindow*>& ring : RadioGroups(d))
        if (TakesKeys(ring.front())) WalkRadioGroup(d, ring, stops.size(), faults);
    return faults;
}

std::vector<std::string> PressSpaceOnButtons(TDialog& d, const std::function<int(int id)>& pressesHeard)
{
    std::vector<std::string> faults;
    for (TDialog* dd : ShownDialogs(d))
        for (TWindow* c : dd->Children()) {
            // Push buttons only: TButton windows that are not TCheckBox windows and take keys.
            if (!dynamic_cast<TButton*>(c) || dynamic_cast<TCheckBox*>(c) || !TakesKeys(c)) continue;
            c->SetFocus();
            // The count is read before and after, so only this press is judged; zero presses and
            // two presses are both faults.
            const int before = pressesHeard(c->GetId());
            PressKeys(VK_SPACE);
            const int presses = pressesHeard(c->GetId()) - before;
            if (presses != 1)
                faults.push_back(DialogName(d) + "Space on " + Name(c) + " pressed it " + std::to_string(presses) + " times");
        }
    return faults;
}

std::vector<std::string> PressUnmarkedAltLetters(TDialog& d)
{
    std::vector<std::string> faults;
    if (!d.Widget()) return faults;
    QWidget* top = d.Widget()->window();
    std::string letters;
    // Letters no shown, enabled widget of the window marks, so Alt with them should do nothing.
    for (char l = 'A'; l <= 'Z'; ++l)
        if (OwnersOfLetter(top, l) == 0) letters += l;
    for (TDialog* dd : ShownDialogs(d))
        for (TWindow* c : dd->Children()) {
            QWidget* w = c->Widget();
            auto* combo = qobject_cast<QComboBox*>(w);
            const bool typed = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || (combo && combo->isEditable());
            if (!typed || !TakesKeys(c)) continue;
            c->SetFocus();
            const std::string text = c->GetWindowText();
            // Stops at the first letter that changes the field, giving at most one fault per
            // field; each letter is judged against the text the field had when it got the focus.
            for (char l : letters) {
                PressKeys(static_cast<unsigned>(l), TTestHook::kAlt);
                if (c->GetWindowText() == text) continue;
                faults.push_back(DialogName(d) + "Alt+" + l + " in " + Name(c) + " changed its text from \"" + text + "\" to \"" +
                                 c->GetWindowText() + "\"");
                break;
            }
        }
    return faults;
}

std::vector<std::string> PressMarkedLettersThenEnter(TDialog& d, const std::function<int(int id)>& checkSeenAtEnter)
{
    std::vector<std::string> faults;
    if (!d.Widget()) return faults;
    QWidget* top = d.Widget()->window();
    for (TDialog* dd : ShownDialogs(d))
        for (TWindow* c : dd->Children()) {
            auto* b = dynamic_cast<TCheckBox*>(c);
            const char letter = b ? MarkedLetter(b->GetWindowText()) : 0;
            // Only a letter owned by exactly one widget, so Alt with it can reach nothing but this
            // control.
            if (!letter || !TakesKeys(c) || OwnersOfLetter(top, letter) != 1) continue;
            const bool radio = dynamic_cast<TRadioButton*>(c) != nullptr;
            // A radio button should end checked; a check box should turn over, so an unchecked box
            // wants BF_CHECKED and a checked one wants BF_UNCHECKED.
            const int want = radio || b->GetCheck() != TCheckBox::BF_CHECKED ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED;
            PressKeys(static_cast<unsigned>(letter), TTestHook::kAlt);
            PressKeys(VK_RETURN);
            const int seen = checkSeenAtEnter(c->GetId());
            if (seen != want)
                faults.push_back(DialogName(d) + "Alt+" + letter + " and Enter at once: the dialog read " + Name(c) + " as " +
                                 std::to_string(seen) + ", not " + std::to_string(want));
            // A second Alt+letter turns the check box back; radio buttons are left checked.
            if (!radio) PressKeys(static_cast<unsigned>(letter), TTestHook::kAlt);
        }
    return faults;
}

std::vector<std::string> WalkWithTab(TDialog& d)
{
    std::vector<std::string> faults;
    std::vector<TWindow*> stops;
    CollectStops(d, stops);
    if (stops.empty()) return faults;
    TWindow* start = TWindow::GetFocus();
    // A focus off the stops gets one Tab to reach one; if that fails, there is nothing to walk.
    if (!Contains(stops, start)) {
        PressKeys(VK_TAB);
        start = TWindow::GetFocus();
        if (!Contains(stops, start)) {
            faults.push_back(DialogName(d) + "Tab put the focus on " + Name(start) + ", not a shown, enabled tab stop");
            return faults;
        }
    }
    // The backward round runs only after a clean forward round.
    const std::vector<TWindow*> ahead = Round(d, stops, start, true, faults);
    if (!faults.empty()) return faults;
    std::vector<TWindow*> back = Round(d, stops, start, false, faults);
    if (!faults.empty()) return faults;
    // Shift+Tab meets the controls in the opposite order: the start last, the one before it first.
    std::vector<TWindow*> expected(ahead.rbegin() + 1, ahead.rend());
    expected.push_back(start);
    if (back != expected) {
        std::string s = DialogName(d) + "Shift+Tab does not go back the way Tab came:";
        // Both rounds made stops.size() presses, so the two lists are the same length; each
        // mismatch is marked with (!).
        for (std::size_t i = 0; i < back.size(); ++i) s += " " + Name(back[i]) + (back[i] == expected[i] ? "" : " (!)");
        faults.push_back(s);
    }
    return faults;
}

std::vector<std::string> PressLabelMnemonics(TDialog& d)
{
    std::vector<std::string> faults;
    const TDialogTemplate* tmpl = d.GetTemplate();
    if (!tmpl || !d.Widget()) return faults;
    // The template's lines and the controls made for them, in the same order.
    std::vector<TWindow*> made;
    std::vector<TWindow*> labels;
    // Only direct TControl children of the dialog, so labels on its pages are not matched.
    for (TWindow* c : d.Children())
        if (dynamic_cast<TControl*>(c)) made.push_back(c);
    for (int i = 0; i < tmpl->controlCount; ++i) {
        const TControlTemplate& t = tmpl->controls[i];
        // Only statics with marked text and without the no-prefix style have a mnemonic.
        if (t.kind != TControlKind::STATIC || (t.style & dlgstyle::NOPREFIX) || !t.text || !MarkedLetter(t.text)) continue;
        // The label of this line: the shown static with its text.
        TWindow* label = nullptr;
        // Several statics may share an id, so the text must match too, and a label already used is
        // passed over.
        for (TWindow* c : made)
            if (dynamic_cast<TStatic*>(c) && c->GetId() == t.id && c->GetWindowText() == t.text && !Contains(labels, c))
                label = c;
        if (!label || !label->IsWindowVisible() || !label->IsWindowEnabled()) continue;
        labels.push_back(label);
        TWindow* want = nullptr;
        // The first later line whose id finds a shown, enabled tab-stop control; lines with id -1
        // are skipped, since GetDlgItem cannot tell them apart.
        for (int j = i + 1; j < tmpl->controlCount && !want; ++j) {
            const TControlTemplate& n = tmpl->controls[j];
            auto* c = n.id == -1 ? nullptr : dynamic_cast<TControl*>(d.GetDlgItem(n.id));
            if (c && (c->GetStyle() & dlgstyle::TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled()) want = c;
        }
        if (!want) continue;
        const char letter = MarkedLetter(t.text);
        // A letter shared by several widgets is pressed up to as many times as it has owners (at
        // least once), stopping once the focus reaches want: with two owners, the second press
        // must get there.
        const int owners = std::max(1, OwnersOfLetter(d.Widget()->window(), letter));
        TWindow* now = nullptr;
        for (int k = 0; k < owners && now != want; ++k) {
            PressKeys(static_cast<unsigned>(letter), TTestHook::kAlt);
            now = TWindow::GetFocus();
        }
        if (now != want)
            faults.push_back(DialogName(d) + "Alt+" + letter + " of the label \"" + t.text + "\" put the focus on " +
                             Name(now) + ", not on " + Name(want));
    }
    return faults;
}

}  // namespace vyn

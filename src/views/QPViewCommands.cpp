// The plate view's commands, its command enabler and the document's notifications, with the
// operations the commands run: data entry, deletion, the insertion tools, dilution letters,
// renumbering, import, export and the clipboard.
#include <algorithm>
#include <cstring>

#include "controls/QGCombo.h"
#include "controls/QGEdit.h"
#include "document/QDoc.h"
#include "platform/core/AsciiText.h"
#include "evaluator/NoValue.h"
#include "evaluator/NumFormat.h"
#include "platform/core/StringTable.h"
#include "platform/gui/MsgBox.h"
#include "plate/QPlate.h"
#include "plate/TextFieldCodec.h"
#include "plate/Utilities.h"
#include "views/QPView.h"

namespace vyn {

namespace {

// The resource numbers of the stored-calibration question and the not-a-number message.
constexpr int kMsgStoredCalibration = 1724;
constexpr int kMsgNotANumber = 3250;
constexpr int kLabelControls = 3160;
constexpr int kLabelStandards = 3161;

// Also true for an empty string, since find_first_not_of then returns npos; EntryNotify treats
// such text as a cleared well.
bool OnlySpaces(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

// --- notifications --------------------------------------------------------------------------

bool QPView::VnNotify(int event, long item)
{
    switch (event) {
    case vnPlateChanged: RepaintChangedWells(); break;
    case vnSampleRemoved: {
        // The tool's pattern may have been the sample taken out.
        bool alive = Pattern == &Plate->globSample || Pattern == &Plate->stdSample;
        for (int i = 0; !alive && i < Plate->sampleCount; ++i) alive = Plate->GetSample(i) == Pattern;
        if (!alive) Pattern = nullptr;
        break;
    }
    case vnSampleSelected:
    case vnSampleFocused: SampleSelected(item); break;
    case vnTransformChanged:
        // A changed transform swaps a shown measured layer for the data layer, e.g. layers 9
        // (layout and measured) become 5 (layout and data).
        if (Layers & plMeasured) SetLayers((Layers & ~static_cast<unsigned>(plMeasured)) | plData);
        break;
    case vnPresentationChanged:
        // Item 8 is ignored; bit 4 also applies the plate's cell width again as the cell scale.
        if (item == 8) break;
        if (IsWindow()) Invalidate(false);
        if (item & 4) ApplyCellScale(Plate->cellWidth);
        break;
    default: break;
    }
    return true;
}

void QPView::RepaintChangedWells()
{
    // Without a window nothing is invalidated, since there is nothing to repaint.
    if (!IsWindow()) return;
    for (int i = 0; i < Wells; ++i) {
        const QSample* s = Plate->wells[static_cast<std::size_t>(i)].sample;
        // A well is repainted when it changed itself or when the sample it belongs to changed.
        if (Plate->rst.WellChanged(i) || (s && s->index >= 0 && Plate->rst.SampleChanged(s->index))) InvalidateWell(i);
    }
}

void QPView::SampleSelected(long index)
{
    // Always clears first, so an index outside the list leaves nothing selected.
    ClearSelection();
    if (index >= 0 && index < Plate->sampleCount)
        if (QSample* s = Plate->GetSample(static_cast<int>(index))) SelectSampleWells(*s);
}

// --- commands -------------------------------------------------------------------------------

void QPView::TakeFocus()
{
    if (IsWindow() && !HasFocus()) SetFocus();
}

void QPView::SwitchToLayout()
{
    if (Mode != pmLayout) SetMode(pmLayout, Mode);
}

TResult QPView::EvCommand(unsigned id, TWindow* control, unsigned notifyCode)
{
    // Whether the plate holds measured values; subtraction needs them.
    const bool measured = Plate->measuredCount > 0;
    switch (id) {
    case cmConfirmEntry:
    case cmCancelEntry: entryBox_->ConfirmOrCancel(id); return 0;
    case cmImportData:
        TakeFocus();
        ImportOrExport(true);
        return 0;
    case cmExportData:
        TakeFocus();
        ImportOrExport(false);
        return 0;
    case cmSubtractData:
        if (!measured) return 0;
        TakeFocus();
        ShowLayer(2486);
        if (Shell().subtractData) Shell().subtractData(*Doc);
        // In data entry, the entry box is passed to EntryNotify again once the subtraction has
        // been run.
        if (Mode == pmDataEntry) EntryNotify(0);
        return 0;
    case cmPlateMatrix: return 0;
    case cmEntryBox:
        // The box's own notices (its text changing, its focus) are not its hand-over.
        if (notifyCode == QGEdit::kEnded || notifyCode == QGEdit::kChanged) EntryNotify(notifyCode);
        return 0;
    case cmStopEntry:
        if (Mode == pmDataEntry) SetMode(pmDisplay, pmDataEntry);
        TakeFocus();
        return 0;
    case cmEditCell:
        if (Mode == pmDataEntry) EditCell();
        return 0;
    case cmDataEntry:
        // In display mode this starts data entry; in data entry it opens the current cell instead.
        if (Mode == pmDisplay) StartDataEntry();
        else if (Mode == pmDataEntry) EditCell();
        return 0;
    case cmLayoutMode:
        if (Mode != pmDisplay) return 0;
        // The layers shown are saved before layout mode shows only layout and ident; cmNormalView
        // restores them, e.g. 5 saved, 3 shown, 5 restored.
        SavedLayers = Layers;
        SetLayers(plLayout | plIdent);
        SetMode(pmLayout, pmDisplay);
        return 0;
    case cmNormalView:
        if (Mode != pmLayout) return 0;
        SetLayers(SavedLayers);
        SetMode(pmDisplay, pmLayout);
        return 0;
    // Returns to plain layout mode from any mode.
    case cmPointer: SetMode(pmLayout, Mode); return 0;
    case cmControls:
        // pmPickMask covers repeat, edit and renumber: while one of these is active, no insertion
        // tool starts.
        if (!NoPickTool()) return 0;
        SwitchToLayout();
        // The controls tool starts with the plate's global sample in use as its pattern; the
        // qualitative and quantitative tools start with none.
        BeginTool(Plate->globInUse, pmControls);
        return 0;
    case cmQualitative:
        if (!NoPickTool()) return 0;
        SwitchToLayout();
        BeginTool(nullptr, pmQualitative);
        return 0;
    case cmStandards: CmStandards(); return 0;
    case cmQuantitative:
        if (!NoPickTool()) return 0;
        SwitchToLayout();
        BeginTool(nullptr, pmQuantitative);
        return 0;
    case cmRepeat:
        if (Mode != pmRepeat) {
            SwitchToLayout();
            SetMode(pmRepeat, Mode);
        }
        // Pressing repeat while already repeating starts a fresh pick.
        RestartRepeat();
        return 0;
    case cmEditSample:
        if (Mode == pmEdit) return 0;
        SwitchToLayout();
        SetMode(pmEdit, Mode);
        return 0;
    case cmRenumber:
        if (Mode == pmRenumber) {
            // While renumbering, the command moves on rather than starting over.
            RenumberNext();
        } else {
            SwitchToLayout();
            StartRenumber();
        }
        return 0;
    case cmDelete:
        if (Mode == pmDataEntry) {
            DeleteValue();
        } else if (Mode == pmLayout) {
            DeleteSelection();
        } else if (Mode & pmInsertMask) {
            // With a selection the wells go first; either way the tool starts afresh.
            const unsigned tool = Mode & pmInsertMask;
            DeleteSelection();
            SetMode(pmLayout, Mode);
            // The tool starts again with the same pattern its own command would give it.
            BeginTool(tool == pmControls ? static_cast<QSample*>(Plate->globInUse)
                      : tool == pmStandards ? static_cast<QSample*>(Plate->stdInUse) : nullptr,
                      tool);
        }
        return 0;
    case cmNextName: nameBox_->SelectNext(); return 0;
    case cmPrevName: nameBox_->SelectPrev(); return 0;
    case cmNextDilution: StepDilution(1); return 0;
    case cmPrevDilution: StepDilution(-1); return 0;
    case cmReplication: ToggleReplication(); return 0;
    default: break;
    }
    if (id >= cmLayerFirst && id <= cmLayerLast) {
        // Layer commands toggle only in display mode; elsewhere they are swallowed.
        if (Mode == pmDisplay) ToggleLayer(id);
        return 0;
    }
    if (id >= cmArrangeFirst && id <= cmArrangeLast) {
        // The arrangement number is the command's offset from cmArrangeFirst.
        CmArrangement(static_cast<int>(id - cmArrangeFirst));
        return 0;
    }
    if (id == cmNames) {
        CmNames();
        return 0;
    }
    if (id == cmTransform) {
        CmTransform();
        return 0;
    }
    if (id == cmHelp) {
        CmHelp();
        return 0;
    }
    return TWindow::EvCommand(id, control, notifyCode);
}

void QPView::EvCommandEnable(TCommandEnabler& ce)
{
    const unsigned id = ce.GetId();
    // This fixed id range is always enabled, whatever the mode.
    if (id >= 2001 && id <= 2009) return ce.Enable(true);
    // The mode text is sent on each enable query: layout modes give 1, data entry gives 2, display
    // mode sends nothing.
    if (Shell().setModeText) {
        if (Mode & pmLayoutMask) Shell().setModeText(1);
        else if (Mode & pmDataEntry) Shell().setModeText(2);
    }
    const bool measured = Plate->measuredCount > 0;
    const bool anyValues = measured || Plate->dataCount > 0;
    if (id >= cmLayerFirst && id <= cmLayerLast) {
        // The check follows bit (id - cmLayerFirst) of Layers, e.g. cmLayerFirst + 2 tests bit 4,
        // the data layer; id 2486 is off in measured data mode.
        ce.Enable(Mode == pmDisplay && (id != 2486 || Plate->dataMode != dmMeasured));
        ce.SetCheck((Layers & (1u << (id - cmLayerFirst))) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
        return;
    }
    if (id == cmPlateMatrix || id == cmSampleList || id == cmCalibrationCurve || id == cmSampleGraph) {
        // This view is the plate matrix; the sample graph cannot be switched to from here.
        ce.SetCheck(id == cmPlateMatrix ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
        ce.Enable(id != cmSampleGraph);
        return;
    }
    switch (id) {
    case 24310: case 24331: case 24332: case 24334: case 24336: case 24337: case 24339: case 24340:
        return ce.Enable(true);
    case cmSave: return TWindow::EvCommandEnable(ce);
    case 2216: case 2217: case 2218: case 2245: return ce.Enable(true);
    default: break;
    }
    if (Mode == pmDisplay) {
        switch (id) {
        case cmSubtractData: return ce.Enable(measured);
        case cmImportData: return ce.Enable(true);
        case cmExportData: return ce.Enable(anyValues);
        // The same condition that CmTransform checks before it does anything.
        case cmTransform: return ce.Enable(Plate->dataMode != dmMeasured && measured);
        case cmDataEntry:
        case cmLayoutMode: return ce.Enable(true);
        default: return TWindow::EvCommandEnable(ce);
        }
    }
    if (Mode == pmDataEntry) {
        // The index is formed before the range check but only used inside it.
        const int i = CurRow * Cols + CurCol;
        switch (id) {
        case cmDelete: {
            bool has = false;
            if (CurCol >= 0 && CurCol < Cols && CurRow >= 0 && CurRow < Rows) {
                const QWellRecord& w = Plate->wells[static_cast<std::size_t>(i)];
                // Delete is offered only when the current cell holds a value in the layer being
                // typed.
                has = (EntryLayer == plMeasured ? w.measured : w.data) != NoValue;
            }
            return ce.Enable(has);
        }
        case cmSubtractData: return ce.Enable(measured);
        case cmConfirmEntry:
        case cmCancelEntry: return ce.Enable(entryBox_->IsWindow() && entryBox_->HasFocus());
        case cmImportData: return ce.Enable(true);
        case cmExportData: return ce.Enable(anyValues);
        case cmStopEntry:
        case cmEditCell:
        case cmDataEntry: return ce.Enable(true);
        // Everything not listed is disabled while typing.
        default: return ce.Enable(false);
        }
    }
    // Outside layout modes, and outside display and data entry, every remaining command is
    // disabled.
    if ((Mode & pmLayoutMask) == 0) return ce.Enable(false);

    // The tool is the layout bits without the pending flag, so the check marks still show while a
    // replication is pending.
    const unsigned tool = Mode & pmLayoutMask & ~static_cast<unsigned>(pmPatternPending);
    const bool pending = (Mode & pmPatternPending) != 0;
    const bool anySample = Plate->globInUse || Plate->stdInUse || Plate->sampleCount > 0;
    switch (id) {
    case cmControls: ce.SetCheck(tool == pmControls); break;
    case cmQualitative: ce.SetCheck(tool == pmQualitative); break;
    case cmStandards: ce.SetCheck(tool == pmStandards); break;
    case cmQuantitative: ce.SetCheck(tool == pmQuantitative); break;
    case cmRepeat: ce.SetCheck(tool == pmRepeat); break;
    case cmEditSample: ce.SetCheck(tool == pmEdit); break;
    case cmRenumber: ce.SetCheck(tool == pmRenumber); break;
    default:
        if (id >= cmArrangeFirst && id <= cmArrangeLast) ce.SetCheck(Arrangement == static_cast<int>(id - cmArrangeFirst));
        break;
    }
    if (id >= cmArrangeFirst && id <= cmArrangeLast) return ce.Enable(true);
    switch (id) {
    // Edit needs some sample to edit, and cannot start over another pick tool.
    case cmEditSample: return ce.Enable((NoPickTool() || Mode == pmEdit) && anySample);
    case cmPointer:
    case cmNames:
    case cmNormalView: return ce.Enable(true);
    case cmControls:
    case cmQualitative:
    case cmStandards:
    case cmQuantitative: return ce.Enable(NoPickTool());
    case cmRepeat: return ce.Enable((NoPickTool() || Mode == pmRepeat) && Plate->sampleCount > 0);
    case cmRenumber: return ce.Enable((NoPickTool() || Mode == pmRenumber) && Plate->sampleCount > 0);
    case cmDelete: return ce.Enable(SelectedCount > 0);
    case cmNextName:
    // Name stepping is off while a replication pattern is pending and the name box is hidden.
    case cmPrevName: return ce.Enable(!pending);
    case cmNextDilution:
    // Dilution letters exist only in arrangement 3.
    case cmPrevDilution: return ce.Enable(Arrangement == 3 && !pending);
    case cmReplication:
        ce.Enable(Arrangement == 3 && Pattern);
        ce.SetCheck(Arrangement == 3 && Pattern && pending);
        return;
    default: return ce.Enable(false);
    }
}

void QPView::CmNames()
{
    const unsigned tool = Mode & pmInsertMask;
    // The name kind for the active tool: controls 1, qualitative 2, standards 4, quantitative 8,
    // and 0 outside a tool.
    const int kind = tool == pmControls ? 1 : tool == pmStandards ? 4 : tool == pmQualitative ? 2 : tool == pmQuantitative ? 8 : 0;
    const int r = Shell().editSampleNames ? Shell().editSampleNames(*Doc, kind) : 0;
    // Only a successful dialog with a tool active refills the name box for that kind.
    if (r && kind) {
        FillNameBox(static_cast<unsigned>(kind));
        BarsChanged();
        TakeFocus();
    }
}

void QPView::CmTransform()
{
    if (Mode != pmDisplay || Plate->dataMode == dmMeasured || Plate->measuredCount == 0) return;
    // Falls back to the document's own blanking without a hook; when it succeeds, the data layer
    // is shown so the result is visible.
    const int r = Shell().calculateBlanking ? Shell().calculateBlanking(*Doc) : Doc->CalculateBlanking();
    if (r) SetLayers(Layers | plData);
}

void QPView::CmHelp()
{
    if (Shell().help) Shell().help(GetContextHelpId());
}

void QPView::CmStandards()
{
    if (!NoPickTool()) return;
    // A stored calibration must be reset before standards are placed: Cancel, the default button,
    // leaves everything as it was.
    if (Plate->calibr.stored) {
        const int answer = MessageBox(this, GetResString(kMsgStoredCalibration), "Vyn32",
                                      MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer != IDOK) return;
        Doc->ResetCalibration();
    }
    SwitchToLayout();
    BeginTool(Plate->stdInUse, pmStandards);
}

void QPView::CmArrangement(int arrangement)
{
    // Picking the arrangement already active does nothing.
    if (arrangement == Arrangement) return;
    nameBox_->ShowWindow(SW_SHOW);
    // The bars record the name box as shown only while an insertion tool is active, even though
    // the window itself is always shown here.
    bars_.nameBoxShown = (Mode & pmInsertMask) != 0;
    const unsigned tool = Mode & pmInsertMask;
    // Leaving arrangement 3 with any tool except standards restarts that tool; only controls get
    // their pattern back.
    if (Arrangement == 3 && tool && tool != pmStandards) {
        Arrangement = arrangement;
        SetMode(pmLayout, Mode);
        BeginTool(tool == pmControls ? Plate->globInUse : nullptr, tool);
        return;
    }
    ClearSelection();
    // A pending replication does not carry over to the new arrangement.
    Mode &= ~static_cast<unsigned>(pmPatternPending);
    Arrangement = arrangement;
    if (arrangement == 3 && Pattern) SelectSampleWells(*Pattern);
    if (tool == pmStandards || tool == pmQuantitative) {
        // The next letter follows the pattern's last well group, e.g. last group 2 gives group 3,
        // letter "d".
        DilutionGroup = Pattern ? LastDilutionGroup() + 1 : 0;
        UpdateDilutionLetter();
    }
    BarsChanged();
}

// --- data entry -----------------------------------------------------------------------------

void QPView::StartDataEntry()
{
    if (Mode != pmDisplay) return;
    unsigned layer = plData;
    const unsigned shown = Layers & (plData | plMeasured);
    // Only the measured layer shown: typing goes there. Only data shown, or the measured data
    // mode, types data; otherwise the user is asked.
    if (shown == plMeasured) {
        layer = plMeasured;
    } else if (shown != plData && Plate->dataMode != dmMeasured) {
        const int choice = Shell().askDataType ? Shell().askDataType(3138) : static_cast<int>(plData);
        if (choice == 0) return;
        // Choice 8 means measured, any other non-zero choice means data; without the hook the
        // answer is data.
        layer = choice == plMeasured ? plMeasured : plData;
    }
    EntryLayer = layer;
    // The values being typed must be visible.
    SetLayers(Layers | layer);
    SetMode(pmDataEntry, pmDisplay);
    // SetMode may refuse the switch, so the box is loaded only if data entry really began.
    if (Mode == pmDataEntry) EntryNotify(QGEdit::kEnded);
}

void QPView::EditCell()
{
    if (Mode != pmDataEntry) return;
    // The entry label names the well under the cell cursor.
    bars_.entryLabel = Plate->WellName(CurRow * Cols + CurCol);
    BarsChanged();
    // Opened without a text, the box asks the view for the cell's value.
    entryBox_->OpenFocused(nullptr);
}

void QPView::EntryNotify(unsigned code)
{
    // With the cursor outside the grid there is no well to read or write.
    if (CurCol < 0 || CurCol >= Cols || CurRow < 0 || CurRow >= Rows) return;
    // Wells are stored row by row, e.g. with 12 columns, row 1 column 3 is well 15.
    const int i = CurRow * Cols + CurCol;
    const bool measured = EntryLayer == plMeasured;
    if (code == QGEdit::kEnded) {
        bars_.entryLabel = Plate->WellName(i);
        const QWellRecord& w = Plate->wells[static_cast<std::size_t>(i)];
        const double v = measured ? w.measured : w.data;
        // A text that reads back as the very value: Return on it as shown keeps the value.
        entryBox_->Open(EditText(v).c_str());
        BarsChanged();
        return;
    }
    // The whole text, however long: its first characters alone may be a number where the whole
    // is none.
    const std::string text = entryBox_->GetWindowText();
    // Text made only of spaces stores NoValue, which clears the well.
    double value = NoValue;
    if (!OnlySpaces(text)) {
        // A typo must not wipe the well: only a whole number is stored, an empty box clears it.
        // nan and infinities are no numbers either: the plate file could not hold them.
        if (ReadTypedNumber(text.c_str(), value) != tnNumber) {
            // The well keeps its value; what was typed stays in the box to be mended. The text is
            // named by its first 40 bytes, as every refused number is: a long text pasted into the
            // box would fill the screen.
            const std::string shown = FormatResString(kMsgNotANumber, CutUtf8(text, 40).c_str());
            entryBox_->Refuse([&] { MessageBox(this, shown, "Vyn32", MB_OK | MB_ICONEXCLAMATION); });
            return;
        }
    }
    // The value goes through the document into the layer chosen when entry started.
    Doc->SetPlateValue(value, i, measured);
}

void QPView::DeleteValue()
{
    if (Mode != pmDataEntry || CurCol < 0 || CurCol >= Cols || CurRow < 0 || CurRow >= Rows) return;
    // Delete clears the well's value in that layer and empties the box.
    Doc->SetPlateValue(NoValue, CurRow * Cols + CurCol, EntryLayer == plMeasured);
    entryBox_->Open("");
}

void QPView::DeleteSelection()
{
    if (SelectedCount == 0) return;
    std::vector<unsigned char> selection = Selected;
    // The selection is cleared and the blanking followed only when the document cleared the wells;
    // a refusal keeps the selection.
    if (!Doc->ClearSelectedWells(selection)) return;
    ClearSelection();
    TrackBlanks();
}

std::string QPView::BlankName() const
{
    const std::string setting = Shell().autoBlankName ? Shell().autoBlankName() : std::string();
    if (setting.empty()) return {};
    // The setting matches case-insensitively against descriptors with kind bit 1, returning the
    // descriptor's own spelling, e.g. setting "blank" with descriptor "Blank" gives "Blank"; with
    // no match the setting is returned as typed.
    for (const auto& d : Plate->descs)
        if (d && (d->kind & 1) && EqualsNoCase(d->name, setting)) return d->name;
    return setting;
}

void QPView::TrackBlanks()
{
    const std::string name = BlankName();
    if (name.empty()) return;
    int n = 0;
    // Counts the global sample's wells whose descriptor is that blank.
    if (Plate->globInUse)
        for (const QSegm& e : Plate->globInUse->wells)
            if (e.desc && (e.desc->kind & 1) && EqualsNoCase(e.desc->name, name)) ++n;
    // Measured mode counts as class 0, simple mode is classified by the hook (3 without it), any
    // other mode is 3 and so is left alone.
    int kind = Plate->dataMode == dmMeasured ? 0 : 3;
    if (Plate->dataMode == dmSimple) kind = Shell().classifyBlank ? Shell().classifyBlank(Plate->blankExpr, name) : 3;
    // A blanking the user wrote himself is left alone.
    if (kind == 3) return;
    // With no blank wells left, the mode goes back to measured with the expression kept; otherwise
    // a simple blanking is written, averaged once two or more wells hold the blank.
    if (n == 0) {
        Doc->SetBlanking(dmMeasured, Plate->blankExpr);
    } else if (Shell().blankText) {
        Doc->SetBlanking(dmSimple, Shell().blankText(n >= 2, name));
    }
}

void QPView::ImportOrExport(bool import)
{
    bool measured = false;
    if (Mode == pmDisplay) {
        const unsigned shown = Layers & (plData | plMeasured);
        // The same choice of layer as StartDataEntry, with its own prompt for import and export.
        if (shown == plMeasured || shown == plData) {
            measured = shown == plMeasured;
        } else if (Plate->dataMode != dmMeasured) {
            const int choice = Shell().askDataType ? Shell().askDataType(import ? 3137 : 3136) : static_cast<int>(plData);
            if (choice == 0) return;
            measured = choice == plMeasured;
        }
    } else if (Mode == pmDataEntry) {
        measured = EntryLayer == plMeasured;
    } else {
        // Layout modes neither import nor export.
        return;
    }
    const auto& hook = import ? Shell().importData : Shell().exportData;
    if (hook) hook(*Doc, measured);
    // After an import in data entry, the entry box is passed to EntryNotify again.
    if (import && Mode == pmDataEntry) EntryNotify(0);
}

// --- tools ----------------------------------------------------------------------------------

int QPView::LastDilutionGroup() const { return Pattern && !Pattern->wells.empty() ? Pattern->wells.back().group : -1; }

void QPView::UpdateDilutionLetter()
{
    // The group is clamped to 0..25, so the letter stays within "a".."z"; e.g. 27 gives "z".
    bars_.dilutionLetter = std::string(1, static_cast<char>('a' + std::clamp(DilutionGroup, 0, 25)));
    BarsChanged();
}

std::string QPView::ToolLabel() const
{
    const unsigned tool = Mode & pmInsertMask;
    if (tool == pmControls) return GetResStringStd(kLabelControls);
    if (tool == pmStandards) return GetResStringStd(kLabelStandards);
    // With no pattern the label is the next sequential number, e.g. 10 samples of which 2 are
    // fixed give "9:".
    if (!Pattern) return std::to_string(Plate->sampleCount - Plate->fixedCount + 1) + ":";
    if (Pattern->IsFixed()) return Pattern->ident;
    return std::to_string(Pattern->SeqNumber()) + ":" + Pattern->ident;
}

void QPView::BeginTool(QSample* sample, unsigned tool)
{
    SetMode(tool, Mode);
    // SetMode may refuse the tool; then nothing else changes.
    if (Mode != tool) return;
    // Without names of the tool's kind nothing could be placed: the user defines them first.
    if (nameBox_->GetCount() == 0) CmNames();
    nameBox_->SetSelIndex(0);
    // The pattern is set after any name dialog so that dialog cannot replace it.
    Pattern = sample;
    ClearSelection();
    if (tool == pmStandards || tool == pmQuantitative) {
        DilutionGroup = Pattern ? LastDilutionGroup() + 1 : 0;
        UpdateDilutionLetter();
    }
    // Controls always show their pattern's wells; other tools only in arrangement 3.
    if ((tool == pmControls || Arrangement == 3) && Pattern) SelectSampleWells(*Pattern);
    SetToolText(ToolLabel());
}

void QPView::RestartRepeat()
{
    // Repeat starts with no pattern and the label "?" until a sample is picked.
    Pattern = nullptr;
    ClearSelection();
    PickKind = 6;
    bars_.repeatPicture = 0;
    SetToolText("?");
}

void QPView::StartRenumber()
{
    // With no samples, renumbering never starts.
    if (Plate->sampleCount == 0) return;
    SetMode(pmRenumber, Mode);
    ClearSelection();
    PickKind = 6;
    RenumberNext_ = 0;
    // Numbering starts with the sequential part, at the first index after the fixed samples.
    RenumberFirst = Plate->fixedCount;
    RenumberFixedPart = false;
    SetRenumberLabel();
}

void QPView::SetRenumberLabel()
{
    // The sequential part counts from 1; the fixed part by the fixed samples' letters.
    bars_.renumberText = RenumberFixedPart ? IndexToLetters(RenumberNext_) : std::to_string(RenumberNext_ + 1);
    SetToolText(bars_.renumberText);
}

void QPView::RenumberNext()
{
    if (Mode != pmRenumber) return;
    // Pressing again before anything was numbered switches parts; with no fixed samples this ends
    // the renumbering at once, because 0 >= 0.
    if (RenumberNext_ == 0) {
        // Nothing numbered yet in this part: the other part is numbered instead.
        RenumberFixedPart = !RenumberFixedPart;
        RenumberFirst = RenumberFixedPart ? 0 : Plate->fixedCount;
        if (RenumberDone()) EndRenumber();
        else SetRenumberLabel();
        return;
    }
    // Otherwise the current position is counted as done and numbering moves on.
    CountRenumbered();
}

void QPView::CountRenumbered()
{
    ++RenumberNext_;
    if (RenumberDone()) EndRenumber();
    else SetRenumberLabel();
}

bool QPView::RenumberDone() const
{
    if (RenumberFixedPart) return RenumberNext_ >= Plate->fixedCount;
    // E.g. 2 fixed of 5 samples: the sequential part is done after 3 positions, since 2 + 3 >= 5.
    return RenumberFirst + RenumberNext_ >= Plate->sampleCount;
}

void QPView::EndRenumber()
{
    SetMode(pmLayout, Mode);
    ClearSelection();
}

bool QPView::AcceptRenumber(const QSample& sample) const
{
    // Only samples not numbered yet in this part may take the next position.
    const int position = RenumberFirst + RenumberNext_;
    // E.g. position 3 of 5 samples in the sequential part accepts indices 3 and 4.
    if (RenumberFixedPart) return sample.index >= position && sample.index < Plate->fixedCount;
    return sample.index >= position && sample.index < Plate->sampleCount;
}

void QPView::StepDilution(int step)
{
    const int last = Pattern ? LastDilutionGroup() + 1 : 0;
    // The group is kept between 0 and one past the pattern's last group, e.g. last group 1 allows
    // 0 to 2; without a pattern it stays 0.
    DilutionGroup = std::clamp(DilutionGroup + step, 0, std::max(0, last));
    nameBox_->SetSelIndex(0);
    UpdateDilutionLetter();
}

void QPView::ToggleReplication()
{
    const unsigned tool = Mode & pmInsertMask;
    // Replication applies only to the standards and quantitative tools.
    if (tool != pmStandards && tool != pmQuantitative) return;
    // The first press needs a pattern: it moves to the next group, hides the name box and marks a
    // pattern as pending; the second press clears the flag and shows the box again.
    if (!(Mode & pmPatternPending) && Pattern) {
        DilutionGroup = LastDilutionGroup() + 1;
        UpdateDilutionLetter();
        nameBox_->SetSelIndex(0);
        nameBox_->ShowWindow(SW_HIDE);
        bars_.nameBoxShown = false;
        Mode |= pmPatternPending;
    } else if (Mode & pmPatternPending) {
        Mode &= ~static_cast<unsigned>(pmPatternPending);
        nameBox_->ShowWindow(SW_SHOW);
        bars_.nameBoxShown = true;
    }
    BarsChanged();
}

// --- clipboard ------------------------------------------------------------------------------

bool QPView::ClipboardLayer(bool& measured) const
{
    if (Mode == pmDataEntry) {
        measured = EntryLayer == plMeasured;
        return true;
    }
    // Outside display and data entry, or with neither value layer shown, there is nothing to
    // exchange.
    if (Mode != pmDisplay || (Layers & (plData | plMeasured)) == 0) return false;
    // Data wins when both layers are shown, e.g. layers 13 give data; measured only when data is
    // hidden.
    measured = (Layers & plData) == 0;
    return true;
}

void QPView::CopyPlate()
{
    bool measured = false;
    if (!ClipboardLayer(measured)) return;
    std::string text;
    // One text line per plate row, ended with CR LF.
    for (int r = 0; r < Rows; ++r) text += FormatCellRow(*Plate, r, !measured) + "\r\n";
    if (Shell().setClipboardText) Shell().setClipboardText(text);
}

void QPView::PastePlate()
{
    bool measured = false;
    // Both clipboard hooks are needed, and an empty clipboard pastes nothing.
    if (!ClipboardLayer(measured) || !Shell().clipboardText || !Shell().pastePlate) return;
    const std::string text = Shell().clipboardText();
    if (text.empty()) return;
    Shell().pastePlate(*Doc, text, measured);
    // After a paste in data entry, the entry box is passed to EntryNotify again.
    if (Mode == pmDataEntry) EntryNotify(0);
}

}  // namespace vyn

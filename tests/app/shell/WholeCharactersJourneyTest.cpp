// A text the user enters is kept whole in every file the program writes: each edit whose text
// goes into a place of limited size takes no more than that place keeps (so many characters, and
// for a fixed field of a binary file so many bytes of UTF-8), and the file then holds exactly
// what the edit showed, never a character cut in half, whatever the characters: two, three or
// four bytes of UTF-8, typed, composed or pasted, up to the limit and past it. A fixed-width
// export counts its fields in characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/QAppDlg.h"
#include "app/QDefPres.h"
#include "app/QDlgDesc.h"
#include "app/QDlgNameInfo.h"
#include "document/QDoc.h"
#include "plate/Profile.h"
#include "plate/QPlate.h"
#include "plate/QSample.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ControlListBox.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/UserInput.h"
#include "report_designer/DesignerDialogs.h"
#include "report_designer/QRepView.h"
#include "report_designer/RPListDialogs.h"
#include "reports/RPReport.h"

using namespace vyn;

namespace whole_characters {

// Two, three and four bytes of UTF-8; the last is two units of UTF-16.
const std::string kWide[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9D\x84\x9E"};  // é, 中, 𝄞

std::string Repeat(const std::string& c, std::size_t n)
{
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += c;
    return t;
}

enum class Entry { Typed, Pasted };
const char* Name(Entry e) { return e == Entry::Typed ? "typed" : "pasted"; }

void Press(TDialog& d, int id) { EXPECT_TRUE(ClickDlgItem(d, id)) << "control " << id; }

// Into the edit of an open dialog as the user enters it: a click into it, its whole text taken,
// and the text typed over it key by key (a character beyond the keyboard's plane composed by the
// input method) or pasted over it. Answers what the edit shows then.
std::string Enter(TDialog& d, int id, const std::string& text, Entry how)
{
    TWindow* edit = d.GetDlgItem(id);
    EXPECT_NE(edit, nullptr) << id;
    if (!edit) return {};
    EXPECT_TRUE(ClickReaches(*edit)) << id;
    PressKeys(VK_HOME);
    PressKeys(VK_END, MK_SHIFT);
    if (how == Entry::Pasted) {
        EXPECT_TRUE(Clipboard::SetText(text));
        PressKeys('V', MK_CONTROL);
    } else {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t n = Utf8SequenceAt(text, i);
            if (n == 0) n = 1;
            const std::string c = text.substr(i, n);
            if (n == 4) EXPECT_TRUE(TypeComposed(c));
            else TypeText(c);
            i += n;
        }
    }
    TTestHook::ProcessEvents();
    return d.GetDlgItemText(id);
}

// The report library's entries as its bytes hold them: the text of the name (at 24 in the stream
// header) or description field (at 72) of each, up to its first zero. A field whose length word
// does not count its bytes, or whose rest is not zero, gives a text that says so.
std::vector<std::string> LibraryFields(int at, std::size_t size)
{
    const std::string b = FileText(ReportLibraryPath());
    auto u32 = [&b](std::size_t p) {
        std::uint32_t v = 0;
        for (std::size_t i = 4; i-- > 0;) v = v << 8 | (p + i < b.size() ? static_cast<unsigned char>(b[p + i]) : 0u);
        return v;
    };
    std::vector<std::string> texts;
    std::size_t pos = u32(8);
    for (std::uint32_t i = 0, count = u32(12); i < count && pos + 64 + 196 <= b.size(); ++i) {
        const std::size_t field = pos + 64 + static_cast<std::size_t>(at);
        std::size_t n = 0;
        while (n < size && b[field + n] != 0) ++n;
        const std::uint32_t length = u32(field - 2) & 0xFFFF;
        std::string text = b.substr(field, n);
        if (length != n) text = "<length " + std::to_string(length) + " for " + std::to_string(n) + " bytes>";
        if (b.find_first_not_of('\0', field + n) < field + size) text = "<field not zero-padded>";
        texts.push_back(text);
        const std::uint32_t entry = u32(pos);
        if (entry == 0) break;
        pos += entry;
    }
    return texts;
}

// The value of key in the settings file as its bytes hold it.
std::string SettingsValue(const ShownDemo& demo, const std::string& key)
{
    const std::string text = FileText(demo.shell.env.config + "/VYN.INI");
    const std::string begin = "\n" + key + "=";
    const std::size_t at = text.find(begin);
    if (at == std::string::npos) return "<no " + key + ">";
    const std::size_t from = at + begin.size();
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

// A place that keeps a text of the user's: how much it keeps, how the user enters a text there
// (answering with what the edit showed when it was confirmed), and what the file then holds.
// Each entry has a tag of its own, a capital letter, by which the place finds its text where
// several stand side by side.
struct Place {
    std::string name;
    TextLimit limit;
    std::function<std::string(ShownDemo&, const std::string& text, Entry how, char tag)> enter;
    std::function<std::string(ShownDemo&, char tag)> stored;
    // The text's first characters, plain ASCII: a sample name begins with a letter and differs
    // from the others.
    std::function<std::string(char tag)> first = [](char) { return std::string("a"); };
};

// The plate saved, closed and opened again through the menu: the document read from the file,
// whose bytes are UTF-8.
const QPlate* PlateFromFile(ShownDemo& demo)
{
    QDoc* again = demo.SaveCloseAndOpen();
    EXPECT_NE(again, nullptr);
    if (!again) return nullptr;
    demo.doc = again;
    EXPECT_TRUE(IsValidUtf8(FileText(demo.path))) << "the plate file";
    return &again->GetPlate();
}

// A new report in the designer (Definition > Reports..., New, the sections as offered), stored
// with File > Save in report list under name and info, one of them entered as the user enters it.
std::string SaveInReportList(ShownDemo& demo, int edit, const std::string& text, Entry how)
{
    demo.hook.AnswerDialog(kDlgRepManager, 104);
    demo.hook.AnswerDialog(idRPSecDlg, IDOK);
    EXPECT_TRUE(ChooseMenuItem(demo.Main(), CM_REPORTS));
    std::string shown;
    demo.hook.AnswerDialog(kDlgRepAdd, 0, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        if (edit != 121) Enter(d, 121, "R", Entry::Typed);
        shown = Enter(d, edit, text, how);
        Press(d, 103);  // Append
    });
    EXPECT_TRUE(ChooseMenuItem(demo.Main(), cmRepSaveInList));
    TTestHook::ProcessEvents();
    return shown;
}

// Definition > Reports... on a library of one report: Name... on it, the edit's text entered,
// OK, and Confirm.
std::string RenameInReportList(ShownDemo& demo, int edit, const std::string& text, Entry how)
{
    std::remove(ReportLibraryPath().c_str());
    SaveInReportList(demo, 121, "R", Entry::Typed);
    std::string shown;
    demo.hook.AnswerDialog(kDlgRepName, 0, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        shown = Enter(d, edit, text, how);
        Press(d, IDOK);
    });
    demo.hook.AnswerDialog(kDlgRepManager, 0, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        auto& list = dynamic_cast<TListBox&>(*d.GetDlgItem(101));
        ASSERT_EQ(list.GetCount(), 1);
        list.UserSelect(0);
        Press(d, 106);  // Name...
        Press(d, 103);  // Confirm
    });
    EXPECT_TRUE(ChooseMenuItem(demo.Main(), CM_REPORTS));
    return shown;
}

// Tools > Names... on the plate: on the controls page a new name typed on the list's last row;
// with info, that name given and then the info entered.
std::string EnterSampleName(ShownDemo& demo, const std::string& text, Entry how, bool info, const std::string& name)
{
    std::string shown;
    demo.hook.AnswerDialog(QDlgDesc::kResId, 0, [&](TDialog& d) {
        TTestHook::ProcessEvents();
        Press(d, 201);
        PressKeys(VK_END);
        TTestHook::ProcessEvents();
        shown = Enter(d, 701, info ? name : text, info ? Entry::Typed : how);
        if (info) shown = Enter(d, 703, text, how);
        Press(d, IDOK);
    });
    EXPECT_TRUE(ChooseMenuItem(demo.Main(), CM_NAMES));
    return shown;
}

const QDesc* FindDesc(const QPlate& p, const std::string& begin)
{
    for (const auto& d : p.descs)
        if (d->name.rfind(begin, 0) == 0) return d.get();
    return nullptr;
}

std::vector<Place> Places()
{
    auto dialogEdit = [](unsigned command, int dialog, std::vector<int> prep, int edit) {
        return [=](ShownDemo& demo, const std::string& text, Entry how, char) {
            std::string shown;
            demo.hook.AnswerDialog(dialog, 0, [&](TDialog& d) {
                TTestHook::ProcessEvents();
                for (int id : prep) Press(d, id);
                shown = Enter(d, edit, text, how);
                Press(d, IDOK);
            });
            EXPECT_TRUE(ChooseMenuItem(demo.Main(), command));
            return shown;
        };
    };
    return {
        {"report name, Save in report list", kReportNameField,
         [](ShownDemo& demo, const std::string& text, Entry how, char) { return SaveInReportList(demo, 121, text, how); },
         [](ShownDemo&, char) { const auto names = LibraryFields(24, 44); return names.empty() ? "<none>" : names.back(); }},
        {"report info, Save in report list", kReportDescriptionField,
         [](ShownDemo& demo, const std::string& text, Entry how, char) { return SaveInReportList(demo, 122, text, how); },
         [](ShownDemo&, char) { const auto infos = LibraryFields(72, 76); return infos.empty() ? "<none>" : infos.back(); }},
        {"report name, Report List Manipulation > Name...", kReportNameField,
         [](ShownDemo& demo, const std::string& text, Entry how, char) { return RenameInReportList(demo, 121, text, how); },
         [](ShownDemo&, char) { const auto names = LibraryFields(24, 44); return names.size() == 1 ? names[0] : "<not one entry>"; }},
        {"report info, Report List Manipulation > Name...", kReportDescriptionField,
         [](ShownDemo& demo, const std::string& text, Entry how, char) { return RenameInReportList(demo, 122, text, how); },
         [](ShownDemo&, char) { const auto infos = LibraryFields(72, 76); return infos.size() == 1 ? infos[0] : "<not one entry>"; }},
        {"sample name, Tools > Names...", CharLimit(62),
         [](ShownDemo& demo, const std::string& text, Entry how, char) { return EnterSampleName(demo, text, how, false, ""); },
         [](ShownDemo& demo, char tag) {
             const QPlate* p = PlateFromFile(demo);
             const QDesc* d = p ? FindDesc(*p, std::string("Z") + tag) : nullptr;
             return d ? d->name : std::string("<no name>");
         },
         [](char tag) { return std::string("Z") + tag; }},
        {"sample information, Tools > Names...", CharLimit(62),
         [](ShownDemo& demo, const std::string& text, Entry how, char tag) {
             return EnterSampleName(demo, text, how, true, std::string("Info") + tag);
         },
         [](ShownDemo& demo, char tag) {
             const QPlate* p = PlateFromFile(demo);
             const QDesc* d = p ? FindDesc(*p, std::string("Info") + tag) : nullptr;
             return d ? d->info : std::string("<no name>");
         }},
        {"units, Result Presentation", CharLimit(64), dialogEdit(CM_RESULTPRESENTATION, QDefPres::kResId, {}, 113),
         [](ShownDemo& demo, char) {
             const QPlate* p = PlateFromFile(demo);
             return p ? p->units : "<no plate>";
         }},
        {"method name, Method Info", CharLimit(QDlgNameInfo::kMaxText), dialogEdit(CM_METHODINFO, QDlgNameInfo::kResId, {}, 113),
         [](ShownDemo& demo, char) {
             const QPlate* p = PlateFromFile(demo);
             return p ? p->methodName : "<no plate>";
         }},
        {"method comment, Method Info", CharLimit(QDlgNameInfo::kMaxText), dialogEdit(CM_METHODINFO, QDlgNameInfo::kResId, {}, 112),
         [](ShownDemo& demo, char) {
             const QPlate* p = PlateFromFile(demo);
             return p ? p->methodInfo : "<no plate>";
         }},
        {"export text below the range, Options", CharLimit(kMaxResultText), dialogEdit(CM_APPLICATION, QAppDlg::kResId, {105}, 605),
         [](ShownDemo& demo, char) {
             const std::string value = SettingsValue(demo, "exp_under");
             EXPECT_EQ(GetAppSettings().expUnder, value) << "the settings hold what the file does";
             return value;
         }},
        {"result text above the range, Options", CharLimit(kMaxResultText), dialogEdit(CM_APPLICATION, QAppDlg::kResId, {102}, 307),
         [](ShownDemo& demo, char) { return SettingsValue(demo, "res_over"); }},
    };
}

// One place of the table a test of its own, each on a demo of its own.
class PlaceOfLimitedSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PlaceOfLimitedSize, KeepsWhatItsEditShowed)
{
    const Place place = Places()[GetParam()];
    QAppDlg::ResetLastPage();
    ShownDemo demo;
    ASSERT_NE(demo.doc, nullptr);
    std::remove(ReportLibraryPath().c_str());
    const AppSettings settingsBefore = GetAppSettings();
    char tag = 'A';
    for (const std::string& c : kWide) {
        for (Entry how : {Entry::Typed, Entry::Pasted}) {
            for (const bool past : {false, true}) {
                // How many of c fit after the first characters; the text up to the limit, or
                // three characters past it.
                const std::string first = place.first(tag);
                const std::size_t fit =
                    std::min(place.limit.chars - first.size(), (place.limit.bytes - first.size()) / c.size());
                const std::string text = first + Repeat(c, fit + (past ? 3 : 0));
                const std::string kept = first + Repeat(c, fit);
                SCOPED_TRACE(place.name + ", " + Name(how) + " " + first + " and " + std::to_string(fit + (past ? 3 : 0)) +
                             " x " + c);
                const std::string shown = place.enter(demo, text, how, tag);
                const std::string stored = place.stored(demo, tag);
                ++tag;
                EXPECT_TRUE(IsValidUtf8(stored)) << "no character cut in half";
                EXPECT_TRUE(FitsLimit(stored, place.limit)) << CharCount(stored) << " characters, " << stored.size() << " bytes";
                EXPECT_TRUE(stored == shown) << "what the edit showed is what the file holds: " << shown.size() << " bytes shown, "
                                             << stored.size() << " stored";
                EXPECT_TRUE(stored == kept) << "the edit takes what fits and no more: " << CharCount(stored) << " characters kept of "
                                            << CharCount(kept);
            }
        }
    }
    EXPECT_TRUE(demo.hook.MessageTexts().empty());
    EXPECT_EQ(demo.hook.UnansweredDialogs(), 0);
    GetAppSettings() = settingsBefore;
}

// Each place is named by its words, e.g. ReportNameSaveInReportList.
INSTANTIATE_TEST_SUITE_P(WholeCharacters, PlaceOfLimitedSize, ::testing::Range<std::size_t>(0, Places().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return test::CaseName(Places()[info.param].name); });

// The export text below the range as the options dialog shows it on its page of exports; the
// dialog is cancelled.
void ShownExportTextBelowTheRange(ShownDemo& demo, std::string& shown)
{
    demo.hook.AnswerDialog(QAppDlg::kResId, IDCANCEL, [&shown](TDialog& d) {
        TTestHook::ProcessEvents();
        Press(d, 105);
        shown = d.GetDlgItemText(605);
    });
    ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_APPLICATION));
}

// A result text written into the settings file by hand, longer than the options take, of
// characters of two bytes.
const std::string kLongUnder = "a" + Repeat(kWide[0], 200);
void LongUnderText() { ProfileWriteString(kAppSection, "exp_under", kLongUnder.c_str()); }

// Texts of the settings file are read as whole characters, however many bytes they take: the
// program takes the text the file holds (up to 255 characters), and the options dialog shows as
// much of it as it keeps.
TEST(WholeCharacters, SettingsTextsAreReadAsWholeCharacters)
{
    QAppDlg::ResetLastPage();
    ShownDemo demo(LongUnderText);
    ASSERT_NE(demo.doc, nullptr);
    const AppSettings settingsBefore = GetAppSettings();
    EXPECT_TRUE(GetAppSettings().expUnder == kLongUnder) << GetAppSettings().expUnder.size() << " bytes read of " << kLongUnder.size();
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(ShownExportTextBelowTheRange(demo, shown));
    EXPECT_EQ(shown, FittingText(kLongUnder, CharLimit(kMaxResultText)));
    GetAppSettings() = settingsBefore;
    QAppDlg::ResetLastPage();
}

// A settings file an older installation wrote in the Windows code page: its texts are read as the
// characters they are, not as bytes that begin no character.
void OlderUnderText() { ProfileWriteString(kAppSection, "exp_under", "<\xB5g M\xFCller"); }

TEST(WholeCharacters, SettingsTextsOfAnOlderInstallationAreReadAsCharacters)
{
    QAppDlg::ResetLastPage();
    ShownDemo demo(OlderUnderText);
    ASSERT_NE(demo.doc, nullptr);
    const AppSettings settingsBefore = GetAppSettings();
    const std::string meant = "<\xC2\xB5g M\xC3\xBCller";
    EXPECT_EQ(GetAppSettings().expUnder, meant);
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(ShownExportTextBelowTheRange(demo, shown));
    EXPECT_EQ(shown, meant);
    GetAppSettings() = settingsBefore;
    QAppDlg::ResetLastPage();
}

// The lines of a text as a file holds them, without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Identifications imported from another program's file, in UTF-8 or in the Windows code page,
// onto the demo plate's four sequential samples, exported in fixed fields (Options > Results >
// Width): each line holds the identification's first 36 characters, filled up with blanks to 36,
// and the result in the 20 characters after them, whatever the characters' bytes.
TEST(WholeCharacters, FixedWidthExportCountsCharacters)
{
    QAppDlg::ResetLastPage();
    const struct {
        const char* what;
        std::string file;  // as the other program wrote it
        std::vector<std::string> ids;  // as they mean
    } files[] = {
        {"UTF-8",
         "M\xC3\xBCller-Gr\xC3\xB6\xC3\x9F" "e-\xC3\x85sa-\xC5\x81ukasz-\xC3\x98re-\xC3\x91" "and\xC3\xBA-\xC3\x89\xC3\x88\xC3\x87-12\r\n" +
             std::string(35, 'a') + "\xC3\xA9\r\n" + Repeat(kWide[1], 37) + "\r\n" + Repeat(kWide[2], 40) + "\r\n",
         {"M\xC3\xBCller-Gr\xC3\xB6\xC3\x9F" "e-\xC3\x85sa-\xC5\x81ukasz-\xC3\x98re-\xC3\x91" "and\xC3\xBA-\xC3\x89\xC3\x88\xC3\x87-12",
          std::string(35, 'a') + "\xC3\xA9", Repeat(kWide[1], 37), Repeat(kWide[2], 40)}},
        {"Windows-1252", "M\xFCller-Gr\xF6\xDF" "e-\xC5sa-\xD8re-\xD1" "and\xFA-\xC9\xC8\xC7-12-\x80\x80\x80\r\n",
         {"M\xC3\xBCller-Gr\xC3\xB6\xC3\x9F" "e-\xC3\x85sa-\xC3\x98re-\xC3\x91" "and\xC3\xBA-\xC3\x89\xC3\x88\xC3\x87-12-\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        ShownDemo demo;
        ASSERT_NE(demo.doc, nullptr);
        const AppSettings settingsBefore = GetAppSettings();
        const std::string ids = demo.shell.env.data + "/ids.txt";
        std::ofstream(ids, std::ios::binary) << f.file;
        SetFileDialogAnswer([ids](bool, const std::string&) { return ids; });
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_IMPORTIDS));
        SetFileDialogAnswer(nullptr);
        demo.shell.app->IdleAction(0);
        PressShortcut("F9");
        TTestHook::ProcessEvents();
        demo.hook.AnswerDialog(QAppDlg::kResId, 0, [](TDialog& d) {
            TTestHook::ProcessEvents();
            Press(d, 103);  // Results
            Press(d, 402);  // Width
            Press(d, IDOK);
        });
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_APPLICATION));
        ASSERT_EQ(GetAppSettings().expFixFields, 1);
        const std::string results = demo.shell.env.root + "/results.txt";
        SetFileDialogAnswer([results](bool, const std::string&) { return results; });
        ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_EXPORTRESULTS));
        SetFileDialogAnswer(nullptr);
        TTestHook::ProcessEvents();
        const std::string exported = FileText(results);
        ASSERT_TRUE(IsValidUtf8(exported));
        const std::vector<std::string> lines = Lines(exported);
        for (const std::string& line : lines) {
            if (!line.empty()) {
                EXPECT_EQ(CharCount(line), 56u) << "every line 36 + 20 characters: " << line;
            }
        }
        for (const std::string& id : f.ids) {
            SCOPED_TRACE(id);
            std::string field = FittingText(id, CharLimit(36));
            field += std::string(36 - CharCount(field), ' ');
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(field, 0) == 0; });
            ASSERT_NE(line, lines.end()) << "the identification's first 36 characters begin a line";
            const std::string result = line->substr(field.size());
            EXPECT_EQ(CharCount(result), 20u) << "the result field begins at character 37: " << *line;
            EXPECT_NE(result.find_first_not_of(' '), std::string::npos) << "it holds the result";
        }
        EXPECT_TRUE(demo.hook.MessageTexts().empty());
        GetAppSettings() = settingsBefore;
        QAppDlg::ResetLastPage();
    }
}

}  // namespace whole_characters

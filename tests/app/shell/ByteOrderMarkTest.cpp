// Text files as other programs write them: a spreadsheet, an editor or a laboratory system often
// puts the UTF-8 byte-order mark before the first line, and ends lines with CR LF. Every reader
// of such a text takes the text after the mark, whatever it reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "app/vynwApp.h"
#include "document/MethodPaths.h"
#include "document/QDoc.h"
#include "document/QMetod.h"
#include "evaluator/NumFormat.h"
#include "plate/FilterTable.h"
#include "plate/Profile.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Registry.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FileDialogInput.h"
#include "platform/gui/testing/UserInput.h"
#include "setup/core/InfFile.h"
#include "setup/core/InstallRegistry.h"
#include "views/ViewCommands.h"

namespace byte_order_mark {

using namespace vyn;

namespace {

// The mark that the loop at the end writes in front of each row's bytes before that row's reader
// runs.
const std::string kBom = "\xEF\xBB\xBF";

// Reads the file in binary, so CR LF and any mark come back unchanged. A file that cannot be
// opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writing in binary and truncating puts the bytes down exactly as given, with no line-end
// translation, replacing whatever the file held.
void PutBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The settings file as an editor saved it: its first section is the program's own.
void WriteMarkedSettings()
{
    // This runs as the fixture's setup, before the shell starts. The settings are therefore first
    // read with the mark already in front of the first section, which the first check of the test
    // relies on.
    PutBytes(std::string(std::getenv("VYN_CONFIG_DIR")) + "/" + kProfileName,
             kBom + "[application]\r\ncomma=1\r\n");
}

struct Shell : ShellFixture {
    // The main window is shown so that OpenThroughDialog can choose menu items on it.
    Shell() : ShellFixture(WriteMarkedSettings) { app->ShowMainWindow(); }
};

// The name typed into the program's own open dialog for a command.
void OpenThroughDialog(unsigned command, const std::string& path)
{
    // The answer is registered before the item is chosen, because the dialog runs inside the
    // command. If the dialog is still open after the name is accepted, it is cancelled so that the
    // command cannot wait on it.
    WhenFileDialogRuns([path] {
        AcceptFileName(path);
        if (FileDialogOpen()) CancelFileDialog();
    });
    EXPECT_TRUE(ChooseMenuItem(*gApp->GetMainFrame(), command));
    TTestHook::ProcessEvents();
}

}  // namespace

TEST(ByteOrderMark, EveryReaderOfOutsideTextSkipsIt)
{
    TTestHook hook;
    Shell s;
    // The settings were read at the start, before any row.
    EXPECT_EQ(gDecimalChar, ',') << "the first section of a settings file with a byte-order mark";
    // A point is set so that the data-import row formats 1.5 as "1.500". It is set back again at
    // the end.
    gDecimalChar = '.';
    // Demo.plt is the plate the import rows write into, and it also supplies the marked plate
    // file's bytes.
    const std::string demo = s.env.data + "/Demo.plt";
    ASSERT_NE(s.app->OpenPlate(demo), nullptr);
    TTestHook::ProcessEvents();
    const std::string dir = s.env.root;

    struct Row {
        const char* reader;
        std::string file;
        std::string bytes;  // after the mark
        std::function<std::string(const std::string& path)> read;
        std::string expected;
    };
    // Row contents and expected values are built here, before the loop marks any file. The plate
    // and library rows therefore take both their bytes and their expected names from the files as
    // they were before marking.
    const std::vector<Row> rows = {
        {"identification import", dir + "/ids.txt", "ID-1\r\nID-2\r\n",
         [](const std::string& path) {
             OpenThroughDialog(CM_IMPORTIDS, path);
             const QPlate& p = gCurrentDoc->GetPlate();
             // The first sample after the fixed ones receives the first identifier. "ID-1" there
             // shows that the first line was read without the mark.
             return p.GetSample(p.fixedCount)->ident;
         },
         "ID-1"},
        {"data import", dir + "/values.txt", "1.5\t2.5\r\n3\t4\r\n",
         [](const std::string& path) {
             // Into the values the plate view shows: Demo.plt's data values.
             OpenThroughDialog(cmImportData, path);
             return gCurrentDoc->GetPlate().FormatData(0);
         },
         "1.500"},
        {"plate file", dir + "/Marked.plt", FileBytes(demo),
         [](const std::string& path) {
             auto* doc = dynamic_cast<QDoc*>(gApp->OpenPlate(path));
             TTestHook::ProcessEvents();
             // A refused file gives "not opened", so the row fails the comparison instead of
             // dereferencing null.
             return doc ? doc->GetPlate().methodName : std::string("not opened");
         },
         gCurrentDoc->GetPlate().methodName},
        {"method library", GetMtwFilePath(), FileBytes(GetMtwFilePath()),
         [](const std::string& path) {
             QMetod library(path);
             library.List();
             return library.EntryCount() > 0 ? library.Entries().front().name : std::string("none listed");
         },
         [] {
             QMetod library(GetMtwFilePath());
             library.List();
             return library.Entries().at(0).name;
         }()},
        {"filter table in the settings", std::string(std::getenv("VYN_CONFIG_DIR")) + "/" + kProfileName,
         "[filters]\r\nf1=405\r\nf2=492\r\n",
         [](const std::string&) {
             // The settings file is overwritten, this time with a filters section first, and the
             // table is loaded again. Filter 0 must come back as f1's 405.
             QFilterTable::Instance().Load();
             return std::to_string(QFilterTable::Instance().GetFilter(0));
         },
         "405"},
        {"private profile", dir + "/private.ini", "[sec]\r\nkey=5\r\n",
         [](const std::string& path) {
             // With a default of 0, a key that was missed behind the mark reads as "0", not "5".
             return std::to_string(GetPrivateProfileInt("sec", "key", 0, path.c_str()));
         },
         "5"},
        {"installer's INF", dir + "/vyn.inf", "[Version]\r\nSignature=\"$CHICAGO$\"\r\n",
         [](const std::string& path) {
             InfFile inf;
             inf.Open(path);
             return std::string(inf.HasSection("Version") ? "Version" : "none");
         },
         "Version"},
        {"program version", dir + "/version.txt", "1.2.3.4\r\n",
         [](const std::string& path) {
             std::string text;
             unsigned char bin[8] = {};
             ReadProgramVersion(path, text, bin);
             return text;
         },
         "1.2.3.4"},
        {"registry store", RegistryFilePath(HKEY_CURRENT_USER),
         [] {
             // The value is stored first so the store file exists with content. Its bytes, taken
             // here, are then written back behind the mark and must still read as "kept".
             const std::string value = "kept";
             RegCreateKey(HKEY_CURRENT_USER, "Software\\Marked");
             RegSetValue(HKEY_CURRENT_USER, "Software\\Marked", "v", REG_SZ, value.c_str(), value.size() + 1);
             return FileBytes(RegistryFilePath(HKEY_CURRENT_USER));
         }(),
         [](const std::string&) {
             std::vector<unsigned char> data;
             std::uint32_t type = 0;
             if (RegQueryValue(HKEY_CURRENT_USER, "Software\\Marked", "v", &type, data) != ERROR_SUCCESS) return std::string("unread");
             // The stored size included the terminating null, so the bytes can be read as a C
             // string.
             return std::string(reinterpret_cast<const char*>(data.data()));
         },
         "kept"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reader);
        PutBytes(row.file, kBom + row.bytes);
        EXPECT_EQ(row.read(row.file), row.expected);
    }
    // None of the readers may leave a dialog waiting for an answer.
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
    gDecimalChar = '.';
}

}  // namespace byte_order_mark

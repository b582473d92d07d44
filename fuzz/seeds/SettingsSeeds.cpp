// Seeds of the targets that read settings and small records: the settings file with the page
// settings, the filter table and the port as the program saves them, the registry store, the
// hand-over records of a second start, the installer's uninstall records and information file,
// and the reader options texts of each family.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Seeds.h"
#include "app/FileHandOver.h"
#include "plate/FilterTable.h"
#include "plate/Profile.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Registry.h"
#include "platform/core/SerialPort.h"
#include "platform/gui/HandOverChannel.h"
#include "printing/PageSettings.h"
#include "readers/QCommSettings.h"
#include "readers/QFotoMul.h"
#include "readers/QFotoOstrel.h"
#include "readers/QFotoSlt.h"
#include "setup/core/UninstallList.h"

namespace vyn::seeds {

namespace {

// The settings file as the program leaves it, written into the settings folder in use.
std::string SettingsFile(const std::vector<int>& filters, const char* port)
{
    const std::string path = ProfileFile::ResolvePath(kProfileName);
    std::remove(path.c_str());
    ResetPrintSettings();
    gPageMargins[pkResults] = {50, 75, 120, 200};
    gPageFonts[pkReport].lfHeight = 100;
    gPageFonts[pkReport].lfFaceName = "Liberation Sans";
    QFilterTable::Instance().SetFilters(filters);
    QCommSettings comm;
    if (!SavePrintSettings(kProfileName) || !QFilterTable::Instance().Save() || !comm.SetSettingsText(port) ||
        !ProfileFile(kProfileName).Write("application", "port", comm.GetSettingsText()) ||
        !ProfileFile(kProfileName).Write("ports", "COM1", "/dev/ttyUSB0"))
        Fail("cannot write the settings file " + path);
    ResetPrintSettings();
    return ReadBytes(path);
}

}  // namespace

void WriteSettingsSeeds(const fs::path& out, const fs::path& source, const fs::path& work)
{
    fs::create_directories(work);
    setenv("VYN_CONFIG_DIR", work.c_str(), 1);

    const fs::path profiles = TargetFolder(out, "fuzz_profile"), filters = TargetFolder(out, "fuzz_filter_table");
    const std::string plain = SettingsFile({340, 405, 450, 492, 620, 690}, "COM1:9600,E,7,2");
    // A gap in the filter wheel and a full table.
    std::vector<int> full;
    for (int i = 0; i < QFilterTable::kMaxFilters; ++i) full.push_back(i == 3 ? 0 : 340 + 10 * i);
    const std::string gaps = SettingsFile(full, "COM2:19200,N,8,1");
    for (const fs::path& dir : {profiles, filters}) {
        Put(dir / "plain.ini", plain);
        Put(dir / "full.ini", gaps);
    }

    const fs::path pages = TargetFolder(out, "fuzz_page_settings");
    Put(pages / "margins.txt", FormatMarginsText(PageMargins{}));
    Put(pages / "margins-narrow.txt", FormatMarginsText(PageMargins{25, 0, 40, 1000}));
    TLogFont font;
    font.lfHeight = 100;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfFaceName = "Liberation Sans";
    Put(pages / "font.txt", FormatFontText(font));
    Put(pages / "no-font.txt", FormatFontText(NoPageFont()));

    const fs::path ports = TargetFolder(out, "fuzz_port_settings");
    int n = 0;
    for (const char* text : {"COM1:9600,E,7,2", "COM9:19200,N,8,1", "COM3:1200,O,7,1"}) {
        QCommSettings comm;
        if (!comm.SetSettingsText(text)) Fail(std::string("port settings refused: ") + text);
        Put(ports / ("port-" + std::to_string(n++) + ".txt"), comm.GetSettingsText());
    }

    // The user's print settings as the print tools write them: lpoptions with a default and a
    // printer's paper, and a client configuration naming a server, a user and the encryption.
    const fs::path print = TargetFolder(out, "fuzz_print_settings");
    Put(print / "lpoptions-0.txt", "Default VynA4 media=A4\nDest VynLetter PageSize=Letter sides=one-sided\nDest VynA4/draft media=Letter\n");
    Put(print / "client-0.txt", "ServerName /run/cups/cups.sock\nUser someone\nEncryption IfRequested\n");

    // Serial lock files as the serial programs write them: this program's, a short one, one
    // without a line end, one with the program's name after the id, four binary bytes.
    const fs::path locks = TargetFolder(out, "fuzz_lock_file");
    const std::int32_t binaryPid = 4261;
    std::string binary(sizeof binaryPid, '\0');
    std::memcpy(binary.data(), &binaryPid, sizeof binaryPid);
    n = 0;
    for (const std::string& lock : {std::string("      4261\n"), std::string("301\n"), std::string("4261"),
                                    std::string("  4261 reader-tool lab\n"), binary}) {
        if (SerialPort::LockFileOwner(lock) <= 0) Fail("lock file seed names no process");
        Put(locks / ("lock-" + std::to_string(n++)), lock);
    }

    // The registry store with a value of every type, in keys two levels deep.
    const std::string root = "Software\\Vyn\\Vyn";
    const std::uint32_t number = 1;
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    const char text[] = "C:\\VYN", expand[] = "%ProgramFiles%\\VYN";
    if (RegCreateKey(HKEY_CURRENT_USER, root + "\\Settings") != ERROR_SUCCESS ||
        RegSetValue(HKEY_CURRENT_USER, root, "Path", REG_SZ, text, sizeof text) != ERROR_SUCCESS ||
        RegSetValue(HKEY_CURRENT_USER, root, "", REG_EXPAND_SZ, expand, sizeof expand) != ERROR_SUCCESS ||
        RegSetValue(HKEY_CURRENT_USER, root + "\\Settings", "Count", REG_DWORD, &number, sizeof number) != ERROR_SUCCESS ||
        RegSetValue(HKEY_CURRENT_USER, root + "\\Settings", "Bits", REG_BINARY, bytes, sizeof bytes) != ERROR_SUCCESS)
        Fail("cannot write the registry store");
    Put(TargetFolder(out, "fuzz_registry") / "store.reg", ReadBytes(RegistryFilePath(HKEY_CURRENT_USER)));

    // What second starts send: names, a quoted name with blanks, and no name at all.
    const fs::path handover = TargetFolder(out, "fuzz_handover");
    n = 0;
    for (const char* line : {"/data/Demo.plt /data/Other.plt", "\"/data/My plates/A \\\"1\\\".plt\"", ""})
        Put(handover / ("second-start-" + std::to_string(n++)), EncodeHandOver(SecondStartRecords(line)));
    Put(handover / "drop", EncodeHandOver(DropRecords({"/data/Demo.plt"})));

    // An installation's uninstall records, and the information files the installer reads.
    UninstallList list;
    const std::string installed = (source / "resources" / "demo" / "Demo.plt").string();
    if (!list.RecordCreatedFolder("/opt/Vyn", 0) || !list.RecordCopiedFile(installed, 0) ||
        !list.RecordShortcut("/usr/share/applications/vyn.desktop", 0) ||
        !list.RecordRegistryKey(HKEY_LOCAL_MACHINE, root, true) || !list.RecordCopiedFile("/opt/Vyn/missing", 2))
        Fail("cannot record the uninstall list");
    Put(TargetFolder(out, "fuzz_uninstall_list") / "install.lst", list.Serialize());
    const fs::path inf = TargetFolder(out, "fuzz_inf");
    Put(inf / "vyn.inf", ReadBytes(source / "resources" / "setup" / "vyn.inf"));

    // The reader options texts of each family as their dialogs write them.
    const fs::path options = TargetFolder(out, "fuzz_reader_text");
    Put(options / "slt.txt", SltOptions{30, 1, 2}.Format());
    Put(options / "ostrel.txt", OstrelOptions{20, 3, 1}.Format());
    Put(options / "mul.txt", MulOptions{10, 1, true}.Format());
    Put(options / "cut.txt", "SHAKE 10 3.5");
    Put(options / "cut-first.txt", "SHAKE 10x 3 STPW");

    unsetenv("VYN_CONFIG_DIR");
}

}  // namespace vyn::seeds

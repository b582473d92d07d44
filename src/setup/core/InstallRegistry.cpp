/*
 * Writes the installer's registry entries from the setup information file. Keyed AddReg and DelReg
 * lines in a section name further sections, and each line of those sections is applied.
 * InstallRegistry then adds the program's version, product name, App Paths, uninstall and
 * file-type keys. Keys meant for later removal are handed to ctx.records as they are made.
 * WriteKeyDirSection stores resolved target folders as string values and records nothing. A
 * failure is logged or the line skipped; it never stops the run.
 */
#include "setup/core/InstallRegistry.h"

#include <cerrno>
#include <charconv>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "setup/core/SetupContext.h"
#include "setup/core/SetupRegistry.h"
#include "setup/core/SetupResIds.h"
#include "setup/core/SetupText.h"

namespace vyn {

namespace {

constexpr const char* kVynKey = "Software\\Talvorne\\Vyn";
constexpr const char* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kDefaultName = "Vyn Immunochemical Processing";

// Reads a decimal or 0x-prefixed hexadecimal number after trimming spaces; an empty field counts
// as 0. The whole text must be used: "0x1A" gives 26, but "0x" alone is too short for the hex
// branch, so base 10 stops at the 'x' and the call fails.
bool ParseNumber(std::string text, std::uint32_t& out)
{
    TrimSpaces(text);
    if (text.empty()) {
        out = 0;
        return true;
    }
    int base = 10;
    std::size_t skip = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        skip = 2;
    }
    auto r = std::from_chars(text.data() + skip, text.data() + text.size(), out, base);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Applies one AddReg line: root, subkey, value name, flags, then data from field 5 on. The key is
// created before any flag is looked at, so every branch leaves at least the key. The flags are
// tested in this order, so 0x10 wins over 0x4, and the exact value 0x10001 wins over the plain 0x1
// test.
long ApplyAddReg(const InfFile& inf, const InfLine& l)
{
    std::string rootName, subKey, name, flagText;
    inf.GetField(l, 1, rootName);
    inf.GetField(l, 2, subKey);
    inf.GetField(l, 3, name);
    inf.GetField(l, 4, flagText);
    RegRoot root;
    std::uint32_t flags = 0;
    if (!RootKeyFromName(rootName, root) || !ParseNumber(flagText, flags)) return ERROR_INVALID_PARAMETER;
    if (long rc = RegCreateKey(root, subKey)) return rc;
    int count = InfFile::FieldCount(l);
    if (flags & 0x10) return ERROR_SUCCESS;                  // the key only
    if (flags & 0x4) {
        long rc = RegDeleteValue(root, subKey, name);
        // Deleting a value that is not there counts as done.
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
    }
    if (count < 5 && name.empty()) return ERROR_SUCCESS;     // no value: the key only
    if (flags & 0x2) {
        std::uint32_t type;
        std::vector<unsigned char> old;
        // With flag 0x2, an existing value of any type is left untouched.
        if (RegQueryValue(root, subKey, name, &type, old) == ERROR_SUCCESS) return ERROR_SUCCESS;
    }
    std::string value;
    inf.GetField(l, 5, value);
    // Only this exact flag value stores a 32-bit number. Its bytes go low first, so 0x01020304 is
    // written as 04 03 02 01.
    if (flags == 0x10001) {
        std::uint32_t n = 0;
        if (!ParseNumber(value, n)) return ERROR_INVALID_PARAMETER;
        unsigned char b[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                              static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
        return RegSetValue(root, subKey, name, REG_DWORD, b, 4);
    }
    if (flags & 0x1) {
        std::vector<unsigned char> bytes;
        // Each field from 5 to the last is one hex byte, so fields "de" and "ad" give two bytes.
        // An empty field, or one above FF, rejects the whole line and nothing is written.
        for (int f = 5; f <= count; ++f) {
            std::string hex;
            inf.GetField(l, f, hex);
            std::uint32_t b = 0;
            TrimSpaces(hex);
            auto r = std::from_chars(hex.data(), hex.data() + hex.size(), b, 16);
            if (hex.empty() || r.ec != std::errc() || r.ptr != hex.data() + hex.size() || b > 0xFF) return ERROR_INVALID_PARAMETER;
            bytes.push_back(static_cast<unsigned char>(b));
        }
        return RegSetValue(root, subKey, name, REG_BINARY, bytes.data(), bytes.size());
    }
    std::uint32_t type = (flags & 0x20000) ? REG_EXPAND_SZ : REG_SZ;
    // The size counts the terminating NUL of the string.
    return RegSetValue(root, subKey, name, type, value.c_str(), value.size() + 1);
}

// Applies one DelReg line: when field 3 is present only that value goes, otherwise the whole
// subkey tree. An empty subkey is refused rather than passed on, and a missing key or value counts
// as success.
long ApplyDelReg(const InfFile& inf, const InfLine& l)
{
    std::string rootName, subKey, name;
    inf.GetField(l, 1, rootName);
    inf.GetField(l, 2, subKey);
    RegRoot root;
    if (!RootKeyFromName(rootName, root) || subKey.empty()) return ERROR_INVALID_PARAMETER;
    long rc = inf.GetField(l, 3, name) ? RegDeleteValue(root, subKey, name) : RegDeleteTree(root, subKey);
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

// Maps the registry codes returned here to system error texts; any other code is shown by its
// number.
std::string RegErrorText(long rc)
{
    switch (rc) {
    case ERROR_FILE_NOT_FOUND: return SystemErrorText(ENOENT);
    case ERROR_ACCESS_DENIED: return SystemErrorText(EACCES);
    case ERROR_WRITE_FAULT: return SystemErrorText(EIO);
    case ERROR_INVALID_PARAMETER: return SystemErrorText(EINVAL);
    default: return "error " + std::to_string(rc);
    }
}

}  // namespace

// Runs the AddReg and DelReg directives of one section, matching the substituted key
// case-insensitively. Work goes on past failures, and the result is the first failing code. A
// named section that does not exist gives ERROR_FILE_NOT_FOUND, as does a missing top section,
// which returns at once.
long ApplyRegistryDirectives(const InfFile& inf, const std::string& section)
{
    const InfSection* s = inf.FindSection(section);
    if (!s) return ERROR_FILE_NOT_FOUND;
    long first = ERROR_SUCCESS;
    for (const InfLine& l : s->lines) {
        if (!l.hasKey) continue;
        std::string key = inf.Substitute(l.fields[0]);
        bool add = EqualsNoCase(key, "AddReg"), del = EqualsNoCase(key, "DelReg");
        if (!add && !del) continue;
        for (int f = 1; f <= InfFile::FieldCount(l); ++f) {
            std::string name;
            inf.GetField(l, f, name);
            // Empty names are skipped without counting as an error.
            const InfSection* regs = name.empty() ? nullptr : inf.FindSection(name);
            if (!regs) {
                if (!name.empty() && first == ERROR_SUCCESS) first = ERROR_FILE_NOT_FOUND;
                continue;
            }
            for (const InfLine& rl : regs->lines) {
                long rc = add ? ApplyAddReg(inf, rl) : ApplyDelReg(inf, rl);
                if (rc != ERROR_SUCCESS && first == ERROR_SUCCESS) first = rc;
            }
        }
    }
    return first;
}

// Takes the first line of the version file as dotted text and packs up to four decimal parts, each
// at most 0xFFFF, into two little-endian 32-bit words. Missing parts are 0, so "2.5.13" gives 05
// 00 02 00 00 00 0D 00. A missing or empty file fails, as does one of 4096 bytes or more.
bool ReadProgramVersion(const std::string& versionFile, std::string& text, unsigned char bin[8])
{
    std::string content;
    if (versionFile.empty() || !ReadWholeFile(versionFile, content)) return false;
    content.erase(0, ByteOrderMarkLength(content));
    if (content.empty() || content.size() >= 4096) return false;
    std::size_t end = content.find_first_of("\r\n");
    text = content.substr(0, end);
    TrimSpaces(text);
    std::uint32_t parts[4] = {0, 0, 0, 0};
    std::size_t pos = 0;
    // A trailing dot leaves an empty part that from_chars rejects, so "1.2." fails.
    for (int i = 0; i < 4 && pos <= text.size(); ++i) {
        std::size_t dot = text.find('.', pos);
        if (dot == std::string::npos) dot = text.size();
        auto r = std::from_chars(text.data() + pos, text.data() + dot, parts[i]);
        if (r.ec != std::errc() || r.ptr != text.data() + dot || parts[i] > 0xFFFF) return false;
        pos = dot + 1;
        if (dot == text.size()) break;
    }
    // More than four parts, as in "1.2.3.4.5", leave text unread and fail.
    if (pos < text.size()) return false;
    std::uint32_t ms = (parts[0] << 16) | parts[1], ls = (parts[2] << 16) | parts[3];
    for (int i = 0; i < 4; ++i) {
        bin[i] = static_cast<unsigned char>(ms >> (8 * i));
        bin[4 + i] = static_cast<unsigned char>(ls >> (8 * i));
    }
    return true;
}

// Writes the registry for an install in a fixed order. Only the first step's outcome is logged;
// the other steps skip what they cannot do, and the function returns 0 in every case.
int InstallRegistry(SetupContext& ctx)
{
    InfFile& inf = ctx.inf;
    SetupLog& log = ctx.log;

    // 1. The install section's own registry lines.
    long rc = ApplyRegistryDirectives(inf, "VynInstall");
    if (rc == ERROR_SUCCESS) {
        log.Print(" Add regs by SetupInstallFromInfSection(...) OK\r\n");
    } else {
        log.Print(" Add regs by SetupInstallFromInfSection(...) failed:\r\n");
        log.Printf("   %s\r\n", RegErrorText(rc));
    }

    // 2. Keys to remove at uninstall.
    if (const InfSection* s = inf.FindSection("KeysToDelete"))
        for (const InfLine& l : s->lines) {
            // Each line needs field 2: the subkey is in field 0, the root name in field 1, and the
            // flag's first character being '1' passes true. An empty field, or a flag of 16
            // characters or more, skips the line.
            if (InfFile::FieldCount(l) < 2) continue;
            std::string subKey, rootName, flag;
            inf.GetField(l, 0, subKey);
            inf.GetField(l, 1, rootName);
            inf.GetField(l, 2, flag);
            if (subKey.empty() || rootName.empty() || flag.empty() || flag.size() >= 16) continue;
            ctx.records.RecordRegistryKeyByName(rootName, subKey, flag[0] == '1');
        }

    // 3. Version and product name of the main program.
    std::string app = CutUtf8(GetInfString(inf, "MainVynSetup", "VynApplication", "vyn"), 63);
    std::string appPath = ctx.records.FindCopiedFile(app);
    if (!appPath.empty()) {
        std::string version;
        unsigned char bin[8];
        // The version file is found among the copied files as the program name plus ".version". If
        // it fails to parse, neither version value is written, but the product name still is.
        if (ReadProgramVersion(ctx.records.FindCopiedFile(app + ".version"), version, bin)) {
            WriteRegBinary(HKEY_LOCAL_MACHINE, kVynKey, "VersionBin", bin, sizeof bin);
            WriteRegString(HKEY_LOCAL_MACHINE, kVynKey, "Version", version);
        }
        WriteRegString(HKEY_LOCAL_MACHINE, kVynKey, "ProductName", GetInfString(inf, "MainVynSetup", "VynProductName", kDefaultName));

        // 4. App Paths.
        std::string key = std::string(kAppPaths) + "\\" + app;
        // The App Paths key is recorded only when its default value was written.
        if (CreateRegString(HKEY_LOCAL_MACHINE, key, "", appPath) == ERROR_SUCCESS)
            ctx.records.RecordRegistryKey(HKEY_LOCAL_MACHINE, key, false);
    }

    // 5. Add/Remove Programs.
    std::string uninstKey = std::string(kUninstallKey) + "\\" + GetInfString(inf, "MainVynSetup", "VynUninstKey", kDefaultName);
    // The uninstall key is recorded even when no setup copy was found. The uninstaller accepts
    // such a key only when its UninstallString names the destination.
    if (RegCreateKey(HKEY_LOCAL_MACHINE, uninstKey) == ERROR_SUCCESS) {
        WriteRegString(HKEY_LOCAL_MACHINE, uninstKey, "DisplayName", GetInfString(inf, "MainVynSetup", "VynUninstDisp", kDefaultName));
        std::string setupCopy = ctx.records.FindCopiedFile(GetInfString(inf, "MainVynSetup", "VynSetupApp", "vynsetup"));
        // The quotes keep a path with spaces whole, and -U starts the copied setup in uninstall
        // mode.
        if (!setupCopy.empty()) WriteRegString(HKEY_LOCAL_MACHINE, uninstKey, "UninstallString", "\"" + setupCopy + "\" -U");
        ctx.records.RecordRegistryKey(HKEY_LOCAL_MACHINE, uninstKey, false);
    }

    // 6. File types.
    if (const InfSection* s = inf.FindSection("VynRegisterExt"))
        for (const InfLine& l : s->lines) {
            // Each line needs field 3: extension, type name, description and icon index. A field
            // that is empty or over its length limit below skips the line.
            if (InfFile::FieldCount(l) < 3) continue;
            std::string ext, type, desc, icon;
            inf.GetField(l, 0, ext);
            inf.GetField(l, 1, type);
            inf.GetField(l, 2, desc);
            inf.GetField(l, 3, icon);
            if (ext.empty() || type.empty() || desc.empty() || icon.empty() || ext.size() > 7 || type.size() > 31 ||
                desc.size() > 31 || icon.size() > 7)
                continue;
            std::vector<unsigned char> bound;
            std::uint32_t vt = 0;
            // The extension's current default value names the class it is bound to now; it is read
            // as bytes and cut at the first NUL.
            if (RegQueryValue(HKEY_CLASSES_ROOT, ext, "", &vt, bound) == ERROR_SUCCESS && bound.size() <= 64) {
                std::string now(bound.begin(), bound.end());
                if (std::size_t nul = now.find('\0'); nul != std::string::npos) now.resize(nul);
                if (!now.empty()) {
                    std::vector<unsigned char> cmd;
                    // The current class counts as this program's when its open command contains
                    // the program name anywhere. Otherwise the user is asked, and any answer but
                    // yes leaves this extension as it is.
                    bool ours = RegQueryValue(HKEY_CLASSES_ROOT, now + "\\shell\\open\\command", "", &vt, cmd) == ERROR_SUCCESS &&
                                std::string(cmd.begin(), cmd.end()).find(app) != std::string::npos;
                    if (!ours) {
                        std::string q = FormatTexts(GetResString(kIdsFileTypeUsed), {ext, app});
                        if (ctx.Message(q, GetResString(kIdsCaptionProblem), kBoxYesNo | kIconQuestion) != kAnswerYes) continue;
                        RegDeleteTree(HKEY_CLASSES_ROOT, now);
                    }
                }
            }
            // Both trees are cleared before writing, so no values of an earlier binding remain.
            // Without a program path, the extension stays unbound.
            RegDeleteTree(HKEY_CLASSES_ROOT, ext);
            RegDeleteTree(HKEY_CLASSES_ROOT, type);
            if (appPath.empty()) continue;
            // The && chain stops at the first failed write. The icon value is the program path, a
            // comma and the icon field, such as "/opt/app,1".
            bool ok = CreateRegString(HKEY_CLASSES_ROOT, ext, "", type) == ERROR_SUCCESS &&
                      CreateRegString(HKEY_CLASSES_ROOT, type, "", desc) == ERROR_SUCCESS &&
                      CreateRegString(HKEY_CLASSES_ROOT, type + "\\DefaultIcon", "", appPath + "," + icon) == ERROR_SUCCESS &&
                      CreateRegString(HKEY_CLASSES_ROOT, type + "\\shell\\open\\command", "", "\"" + appPath + "\" \"%1\"") == ERROR_SUCCESS;
            if (ok) {
                ctx.records.RecordRegistryKey(HKEY_CLASSES_ROOT, ext, false);
                ctx.records.RecordRegistryKey(HKEY_CLASSES_ROOT, type, false);
            } else {
                // A partial registration is removed again and nothing is recorded.
                RegDeleteTree(HKEY_CLASSES_ROOT, ext);
                RegDeleteTree(HKEY_CLASSES_ROOT, type);
            }
        }
    return 0;
}

// For each line, stores the target folder of another section as a string value. A line gives
// subkey, root name, value name and folder section. Lines with an unknown root, a missing section
// or an empty path are skipped, and nothing is recorded for uninstall.
void WriteKeyDirSection(SetupContext& ctx, const std::string& section)
{
    InfFile& inf = ctx.inf;
    const InfSection* s = inf.FindSection(section);
    if (!s) return;
    for (const InfLine& l : s->lines) {
        if (InfFile::FieldCount(l) < 3) continue;
        std::string subKey, rootName, valueName, dirSection, path;
        inf.GetField(l, 0, subKey);
        inf.GetField(l, 1, rootName);
        inf.GetField(l, 2, valueName);
        inf.GetField(l, 3, dirSection);
        RegRoot root;
        if (subKey.empty() || rootName.empty() || !RootKeyFromName(rootName, root)) continue;
        if (valueName.empty() || dirSection.empty() || !inf.HasSection(dirSection)) continue;
        if (!inf.GetTargetPath(dirSection, path) || path.empty()) continue;
        WriteRegString(root, subKey, valueName, path);
    }
}

}  // namespace vyn

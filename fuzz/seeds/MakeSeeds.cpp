// Writes the seed corpora of every fuzz target, one folder per target: report files, bare report
// streams, report libraries and clipboard blocks made by the program's own report writers here,
// the rest by the writers in the other files of this folder (Seeds.h). Without them a fuzzer
// starting from nothing must guess a file header, the stream offset it names and the stream
// header behind it all at once, and never reaches the record readers.
//
//   make_fuzz_seeds OUTDIR SOURCE_DIR  ->  OUTDIR/<target>/ for every target
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Seeds.h"
#include "reports/CRepList.h"
#include "reports/ByteIO.h"
#include "reports/QRepDoc.h"
#include "tests/reports/ReportFixtures.h"
#include "tests/reports/WmfFixture.h"

namespace vyn::seeds {

namespace {

using Seed = std::pair<std::string, std::unique_ptr<RPReport>>;

// One report per object kind, so that each kind's reader has a small input of its own.
std::vector<Seed> Reports()
{
    std::vector<Seed> seeds;
    auto add = [&seeds](const char* name) -> RPReport& {
        seeds.emplace_back(name, std::make_unique<RPReport>());
        return *seeds.back().second;
    };
    add("empty");
    test::BuildRichReport(add("rich"));

    RPReport& text = add("textbox");
    text.SetName("Text");
    auto* t = test::Add<RPObjectTextBox>(text, bandPageHeader, 0, 0, 2880, 400);
    t->StoreContents("Result of =S.x for plate");
    t->StoreCondition("=S.f(1) > 0.5");
    QRSource global;
    global.Set(srGlobal, "", "");
    t->StoreSource(global);

    RPReport& rect = add("rectangle");
    test::Add<RPObjectRectangle>(rect, bandReportHeader, 100, 100, 1440, 720)->StoreStyles(1, 2, 1, 1);

    RPReport& line = add("line");
    test::Add<RPObjectLine>(line, bandDetail, 0, 0, 1440, 0)->StoreSlant(1);

    RPReport& graph = add("graph");
    auto* g = test::Add<RPObjectGraph>(graph, bandReportFooter, 0, 0, 4320, 2880);
    RPAxisSpec y;
    y.Set(2, 0, 4, 0.01, 3.0, NoValue);
    g->SetAxisY(y);
    g->SetDrawAxes(1);
    g->SetDrawLabels(1);

    RPReport& picture = add("picture");
    test::Add<RPObjectPicture>(picture, bandPageFooter, 0, 0, 1440, 720)
        ->SetPicture(test::GreenRectangleWmf(), 8, 1000, 500);

    RPReport& pageBreak = add("pagebreak");
    test::Add<RPObjectPgBreak>(pageBreak, bandDetail, 0, 200, 720, 0);
    return seeds;
}

}  // namespace

fs::path TargetFolder(const fs::path& out, const std::string& target)
{
    const fs::path dir = out / target;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty()) Fail("nothing written for " + path.string());
    test::WriteAll(path.string(), bytes);
}

void Put(const fs::path& path, const std::string& bytes)
{
    Put(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
    std::exit(1);
}

std::string ReadBytes(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = test::ReadAll(path.string());
    return std::string(bytes.begin(), bytes.end());
}

void WriteReportSeeds(const fs::path& out)
{
    const fs::path docs = TargetFolder(out, "fuzz_report_doc"), streams = TargetFolder(out, "fuzz_report_file"),
                   libraries = TargetFolder(out, "fuzz_report_library"),
                   clipboard = TargetFolder(out, "fuzz_report_clipboard");
    const std::vector<Seed> reports = Reports();
    for (const auto& [name, report] : reports) {
        Put(docs / (name + ".qrp"), QRepDoc::FileBytes(*report));
        Put(streams / (name + ".stream"), report->WriteStream());
    }

    // A file whose header places the stream further on than the writer does.
    std::vector<std::uint8_t> moved = QRepDoc::FileBytes(*reports[1].second);
    moved.insert(moved.begin() + kReportFileHeaderSize, 64, 0);
    PutU32(moved.data() + 8, 2 * kReportFileHeaderSize);
    PutU32(moved.data() + 16, static_cast<std::uint32_t>(moved.size()));
    Put(docs / "rich-offset128.qrp", moved);

    // A library holding every report, and one whose entries were renamed and replaced, so
    // that deleted entries and changed strings are in the corpus too.
    const fs::path all = libraries / "all.mrw", edited = libraries / "edited.mrw";
    for (const auto& path : {all, edited}) {
        for (const auto& [name, report] : reports) {
            CRepList list(path.string());
            if (fs::exists(path)) list.Open(true);
            if (list.Append(*report) != 0) Fail("cannot append to " + path.string());
        }
    }
    CRepList list(edited.string());
    list.Open(true);
    if (list.status != lsOpen || !list.SetStrings(0, "Renamed", "A changed description") || list.Commit() != 1 ||
        list.Replace(*reports[2].second, 1) != 0)
        Fail("cannot edit " + edited.string());
    // The whole library cut short in its last report, its headers still whole: it lists and is
    // never written.
    std::vector<std::uint8_t> cut = test::ReadAll(all.string());
    cut.resize(cut.size() - 312);
    Put(libraries / "cut.mrw", cut);

    // The designer's clipboard: each report's objects copied as one block (a count, then the
    // objects' records), and a placeable metafile as a picture.
    for (const auto& [name, report] : reports) {
        std::vector<std::uint8_t> block(4, 0);
        std::uint32_t count = 0;
        for (int band = bandPageHeader; band <= bandPageFooter; ++band)
            for (const auto& object : report->Band(band).Objects()) {
                const std::size_t at = block.size();
                block.resize(at + static_cast<std::size_t>(object->Write(nullptr)));
                object->Write(block.data() + at);
                ++count;
            }
        PutU32(block.data(), count);
        if (count > 0) Put(clipboard / (name + ".block"), block);
    }
    Put(clipboard / "green.wmf", test::GreenRectangleWmf());
}

// Text files as other programs write them begin with a byte-order mark: each target that reads
// such a text gets every one of its seeds once more with the mark before it.
void AddByteOrderMarkSeeds(const fs::path& out)
{
    for (const char* target : {"fuzz_text_import", "fuzz_plate_file", "fuzz_tagged_lines", "fuzz_method_library",
                               "fuzz_profile", "fuzz_filter_table", "fuzz_page_settings", "fuzz_inf", "fuzz_registry"}) {
        const fs::path folder = out / target;
        if (!fs::is_directory(folder)) Fail("no seeds for " + folder.string());
        std::vector<fs::path> seeds;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) seeds.push_back(e.path());
        for (const fs::path& seed : seeds) Put(folder / ("bom-" + seed.filename().string()), "\xEF\xBB\xBF" + ReadBytes(seed));
    }
}

// Texts a user types into a number or length field: numbers under either decimal character, with
// blanks, exponents and units, and the texts that are refused.
void WriteTypedNumberSeeds(const fs::path& out)
{
    const fs::path folder = TargetFolder(out, "fuzz_typed_numbers");
    int n = 0;
    for (const char* text : {"2.5", "2,5", " 2 ", "1e3", "  ", "2,5x", "1,234.5", "nan", "-1e999", "2,5 cm", "10pt",
                             "1 PT", "100 he", "0x1A", "0,25", "information", "-", "12", "2.0"})
        Put(folder / ("typed-" + std::to_string(n++)), std::string(text));
}

// Bus addresses as desktop sessions set them, and broken ones.
void WriteMessageBusSeeds(const fs::path& out)
{
    const fs::path folder = TargetFolder(out, "fuzz_message_bus");
    int n = 0;
    for (const char* text : {"unix:path=/run/user/1000/bus", "unix:abstract=/tmp/dbus-XyZ,guid=0123456789abcdef",
                             "unix:path=/tmp/a%20b;unix:path=/run/bus", "tcp:host=127.0.0.1,port=4711,family=ipv4",
                             "autolaunch:", "unix:path=/tmp/%zz", "unix", ";;", "unix:path", "disabled:"})
        Put(folder / ("address-" + std::to_string(n++)), std::string(text));
}

// One message as a bus sends it, in either byte order: a reply or error to a serial, with its
// body's signature and body.
std::string BusMessageBytes(bool big, char type, std::uint32_t serial, std::uint32_t replySerial,
                            const std::string& signature, const std::string& body)
{
    std::string m = {big ? 'B' : 'l', type, 1, 1};
    const auto u32 = [&](std::uint32_t v) {
        while (m.size() % 4) m += '\0';
        for (int i = 0; i < 4; ++i) m += static_cast<char>((v >> (8 * (big ? 3 - i : i))) & 0xFF);
    };
    u32(static_cast<std::uint32_t>(body.size()));
    u32(serial);
    u32(0);
    const std::size_t fieldsAt = m.size();
    m += std::string("\x05\x01u\0", 4);
    u32(replySerial);
    if (!signature.empty()) {
        m += std::string("\x08\x01g\0", 4);
        m += static_cast<char>(signature.size());
        m += signature;
        m += '\0';
    }
    const auto length = static_cast<std::uint32_t>(m.size() - fieldsAt);
    for (int i = 0; i < 4; ++i) m[12 + i] = static_cast<char>((length >> (8 * (big ? 3 - i : i))) & 0xFF);
    while (m.size() % 8) m += '\0';
    return m + body;
}

// What a session bus and the accessibility launcher send back: the name given, a boolean
// property, an address, an error; in both byte orders, one after another, and cut short.
void WriteBusMessageSeeds(const fs::path& out)
{
    const fs::path folder = TargetFolder(out, "fuzz_bus_message");
    int n = 0;
    for (const bool big : {false, true}) {
        const auto str = [&](const std::string& text) {
            std::string b;
            const auto v = static_cast<std::uint32_t>(text.size());
            for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * (big ? 3 - i : i))) & 0xFF);
            return b + text + '\0';
        };
        const std::string name = BusMessageBytes(big, 2, 1, 1, "s", str(":1.42"));
        const std::string on = BusMessageBytes(big, 2, 2, 2, "v", std::string("\x01" "b\0\0", 4) + (big ? std::string("\0\0\0\x01", 4) : std::string("\x01\0\0\0", 4)));
        const std::string address = BusMessageBytes(big, 2, 3, 4, "s", str("unix:path=/run/user/1000/at-spi/bus,guid=0123"));
        const std::string error = BusMessageBytes(big, 3, 4, 2, "s", str("The name is not activatable"));
        for (const std::string& bytes : {name, on, address, error, name + on + address, name.substr(0, 20)})
            Put(folder / ("message-" + std::to_string(n++)), bytes);
    }
}

// A connection through the relay between the toolkit and a bus, as fuzz_bus_relay reads it:
// pieces each way, the bus held stuck and answering again between them.
void WriteBusRelaySeeds(const fs::path& out)
{
    const fs::path folder = TargetFolder(out, "fuzz_bus_relay");
    const auto piece = [](bool fromBus, bool toggle, const std::string& bytes) {
        std::string p(1, static_cast<char>((fromBus ? 1 : 0) | (toggle ? 2 : 0)));
        p += static_cast<char>(bytes.size() & 0xFF);
        p += static_cast<char>((bytes.size() >> 8) & 0xFF);
        return p + bytes;
    };
    const auto str = [](const std::string& text) {
        std::string b;
        const auto v = static_cast<std::uint32_t>(text.size());
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return b + text + '\0';
    };
    // A call the toolkit waits on (the flag of one that waits for nothing cleared).
    const auto call = [](std::uint32_t serial) {
        std::string m = BusMessageBytes(false, 1, serial, 0, "", "");
        m[2] = 0;
        return m;
    };
    // A key handed to the input method's input context, which waits for its answer.
    const auto key = [](std::uint32_t serial) {
        std::string m = {'l', 1, 0, 1};
        const auto u32 = [&](std::uint32_t v) {
            while (m.size() % 4) m += '\0';
            for (int i = 0; i < 4; ++i) m += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        u32(0);
        u32(serial);
        u32(0);
        const std::size_t fieldsAt = m.size();
        const auto field = [&](char code, char type, const std::string& text) {
            while (m.size() % 8) m += '\0';
            m += {code, 1, type, '\0'};
            u32(static_cast<std::uint32_t>(text.size()));
            m += text;
            m += '\0';
        };
        field(1, 'o', "/org/freedesktop/IBus/InputContext_1");
        field(2, 's', "org.freedesktop.IBus.InputContext");
        field(3, 's', "ProcessKeyEvent");
        field(6, 's', "org.freedesktop.portal.IBus");
        const auto length = static_cast<std::uint32_t>(m.size() - fieldsAt);
        for (int i = 0; i < 4; ++i) m[12 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        while (m.size() % 8) m += '\0';
        return m;
    };
    const std::string opening = piece(false, false, std::string(1, '\0') + "AUTH EXTERNAL 30\r\n") +
                                piece(true, false, "OK 0123456789abcdef\r\n") + piece(false, false, "NEGOTIATE_UNIX_FD\r\n") +
                                piece(false, false, "BEGIN\r\n" + call(1)) +
                                piece(true, false, BusMessageBytes(false, 2, 1, 1, "s", str(":1.42")));
    const std::string asked = piece(false, false, call(2));
    const std::string stuck = piece(false, true, call(3));
    const std::string late = piece(true, true, BusMessageBytes(false, 2, 9, 2, "s", str("late")) + BusMessageBytes(false, 3, 10, 3, "", ""));
    // A key in flight as the bus is held stuck, another handed meanwhile; a key handed once it
    // answers again, held back; the bus's late answer to the first, then to the relay's own call
    // that clears the input context, which lets the held key go; the answer to that key.
    const std::string keyed = piece(false, false, key(4)) + piece(false, true, key(5)) + piece(false, true, key(6)) +
                              piece(true, false, BusMessageBytes(false, 2, 11, 4, "b", std::string(4, '\0'))) +
                              piece(true, false, BusMessageBytes(false, 2, 12, 0x80000001u, "", "")) +
                              piece(true, false, BusMessageBytes(false, 2, 13, 6, "b", std::string(4, '\0')));
    int n = 0;
    for (const std::string& bytes : {opening, opening + asked, opening + asked + stuck + late, opening + asked + late,
                                     opening.substr(0, 30), opening + keyed})
        Put(folder / ("relay-" + std::to_string(n++)), bytes);
}

}  // namespace vyn::seeds

int main(int argc, char** argv)
{
    using namespace vyn::seeds;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTDIR SOURCE_DIR\n");
        return 2;
    }
    const fs::path out = argv[1], source = argv[2], work = out / ".work";
    fs::remove_all(work);
    WriteReportSeeds(out);
    WriteDocumentSeeds(out, source);
    WriteSettingsSeeds(out, source, work / "settings");
    WriteReaderSeeds(out, work / "readers");
    AddByteOrderMarkSeeds(out);
    WriteTypedNumberSeeds(out);
    WriteMessageBusSeeds(out);
    WriteBusMessageSeeds(out);
    WriteBusRelaySeeds(out);
    fs::remove_all(work);
    return 0;
}

// vyn_reader_emulator: plays a plate reader on a pseudo-terminal (or a given serial device)
// so that the program can be tried without an instrument. Point "COMn" in the "ports"
// section of VYN.INI at the path it prints.
#include <csignal>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "ReaderEmulator.h"

namespace {

// Set by the signal handler and polled by the main loop; sig_atomic_t makes the write from a
// handler well defined.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

void Usage()
{
    std::fprintf(stderr,
                 "usage: vyn_reader_emulator --family slt|mul|ostrel [--subtype N] [--framed]\n"
                 "       [--model TEXT] [--fault NAME] [--busy N] [--slow MS] [--device PATH]\n"
                 "       [--over-range WELL[,WELL...]] [--flow-control] [--noise] [--wrong-check BYTE]\n"
                 "faults: none no-answer garbage cut hangup bad-checksum bad-length long-line\n"
                 "        reject device-error no-plate nak\n"
                 "--over-range (ostrel only): the wells, e.g. A1,H12, read the reader's over-range\n"
                 "        code at the measurement filter (9998 or 99998 by the field width)\n"
                 "--flow-control: XON and XOFF inside every reply, as a reader with software flow\n"
                 "        control sends them (XOFF after character 15, XON after character 40, ...)\n"
                 "--noise: stray bytes inside the plate's data replies, as on a noisy line\n"
                 "--wrong-check (ostrel only): the first plate block's first sending carries this\n"
                 "        check byte (e.g. 0x13); with --fault bad-checksum, its second one too\n");
}

// Exact, case-sensitive match on the table's names; on no match fault is left as it was and false
// is returned.
bool ParseFault(const char* name, vyn::emu::Fault& fault)
{
    using vyn::emu::Fault;
    static const struct {
        const char* name;
        Fault fault;
    } table[] = {{"none", Fault::None},           {"no-answer", Fault::NoAnswer},
                 {"garbage", Fault::Garbage},     {"cut", Fault::CutMidPlate},
                 {"hangup", Fault::HangUp},       {"bad-checksum", Fault::BadChecksum},
                 {"bad-length", Fault::BadLength}, {"long-line", Fault::LongLine},
                 {"reject", Fault::Reject},       {"device-error", Fault::DeviceError},
                 {"no-plate", Fault::NoPlate},    {"nak", Fault::NakAlways}};
    for (const auto& row : table) {
        if (std::strcmp(row.name, name) == 0) {
            fault = row.fault;
            return true;
        }
    }
    return false;
}

// Well names such as "A1,H12" as indexes row after row; false on anything else.
bool ParseWells(const char* text, std::vector<int>& wells)
{
    // Each comma-separated name is a letter A to H in either case and a column 1 to 12, e.g. "b3"
    // gives 1 * 12 + 3 - 1 = 14. An empty item, as after a trailing comma, fails. Indexes are
    // appended, so repeated --over-range options add up.
    std::string all = text;
    std::size_t at = 0;
    while (at <= all.size()) {
        std::size_t comma = all.find(',', at);
        if (comma == std::string::npos) comma = all.size();
        const std::string name = all.substr(at, comma - at);
        if (name.size() < 2 || name.size() > 3) return false;
        const int row = std::toupper(static_cast<unsigned char>(name[0])) - 'A';
        char* end = nullptr;
        const long col = std::strtol(name.c_str() + 1, &end, 10);
        if (row < 0 || row > 7 || *end != '\0' || col < 1 || col > 12) return false;
        wells.push_back(row * 12 + static_cast<int>(col) - 1);
        at = comma + 1;
    }
    return !wells.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace vyn::emu;
    Script script;
    std::string device;
    std::vector<int> overRange;
    bool familyGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The flags without a value are handled before value is required, so a lone --framed as
        // the last argument is accepted.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--framed") {
            script.framed = true;
            continue;
        }
        if (arg == "--flow-control" || arg == "--noise") {
            // Both flags append, so giving both puts flow-control and noise bytes into the same
            // replies.
            for (const LineBytes& b : arg == "--noise" ? NoiseBytes() : FlowControlBytes()) script.lineBytes.push_back(b);
            continue;
        }
        if (!value) {
            Usage();
            return 2;
        }
        // The value is consumed here for every remaining option, unknown ones included.
        ++i;
        if (arg == "--family") {
            familyGiven = true;
            if (std::strcmp(value, "slt") == 0) script.family = Family::Slt;
            else if (std::strcmp(value, "mul") == 0) script.family = Family::Mul;
            else if (std::strcmp(value, "ostrel") == 0) script.family = Family::Ostrel;
            else familyGiven = false;
        } else if (arg == "--subtype") {
            script.subType = std::atoi(value);
        } else if (arg == "--model") {
            script.model = value;
        } else if (arg == "--busy") {
            script.busyPolls = std::atoi(value);
        } else if (arg == "--slow") {
            script.byteDelayMs = std::atoi(value);
        } else if (arg == "--wrong-check") {
            // Base 0 takes 0x13, 023 or 19 alike; only the low byte is kept, so 0x113 also gives
            // 0x13.
            script.wrongCheck = static_cast<int>(std::strtol(value, nullptr, 0)) & 0xFF;
        } else if (arg == "--device") {
            device = value;
        } else if (arg == "--over-range") {
            if (!ParseWells(value, overRange)) {
                Usage();
                return 2;
            }
        } else if (arg != "--fault" || !ParseFault(value, script.fault)) {
            Usage();
            return 2;
        }
    }
    // --over-range and --wrong-check are accepted only with the ostrel family.
    if (!familyGiven || ((!overRange.empty() || script.wrongCheck >= 0) && script.family != Family::Ostrel)) {
        Usage();
        return 2;
    }
    // A plate that is easy to recognise: row r, column c reads r.c in optical density.
    for (int i = 0; i < 96; ++i) {
        // Well B2 (i = 13) gets 1 * 100 + 1 * 10 + 50 = 160, A1 gets 50 and H12 gets 860.
        script.plate[static_cast<std::size_t>(i)] = (i / 12) * 100 + (i % 12) * 10 + 50;
        // A flat reference of 40, so a two-filter difference for A1 is 50 - 40 = 10.
        script.refPlate[static_cast<std::size_t>(i)] = 40;
    }
    // Applied after the pattern so the over-range code replaces the pattern's value.
    for (int well : overRange) script.plate[static_cast<std::size_t>(well)] = kOverRange;
    ReaderEmulator emu(script, device);
    if (!emu.Ok()) {
        std::fprintf(stderr, "vyn_reader_emulator: cannot open %s\n", device.empty() ? "a pseudo-terminal" : device.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The path goes to stdout alone and is flushed at once, so a script reading the pipe can open
    // it while the emulator runs; the command echo goes to stderr.
    std::printf("%s\n", emu.SlavePath().c_str());
    std::fflush(stdout);
    emu.Start();
    std::size_t shown = 0;
    // Every 100 ms the log is copied and the commands not yet shown are echoed; shown carries over
    // between rounds.
    while (!gStop) {
        ::usleep(100000);
        const auto commands = emu.Commands();
        for (; shown < commands.size(); ++shown) std::fprintf(stderr, "< %s\n", commands[shown].c_str());
    }
    emu.Stop();
    return 0;
}

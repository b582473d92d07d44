// Seeds of the reader reply target: every family's driver runs each operation against the
// reader emulator, as the program runs it against an instrument, and what the reader answered
// is kept as the replies the target hands the same driver in memory.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "ReaderEmulator.h"
#include "Seeds.h"
#include "plate/FilterTable.h"
#include "readers/QFoto.h"
#include "readers/QFotoMul.h"
#include "readers/QFotoOstrel.h"
#include "readers/QFotoSlt.h"
#include "readers/ReaderTiming.h"
#include "readers/TComm.h"

namespace vyn::seeds {

namespace {

// The program's end of the emulator's line, keeping every byte the reader sent.
class ReplyTap : public CommLink {
public:
    explicit ReplyTap(const std::string& device) : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY))
    {
        termios raw{};
        if (fd_ < 0 || tcgetattr(fd_, &raw) != 0) Fail("cannot open the emulator's line " + device);
        cfmakeraw(&raw);
        tcsetattr(fd_, TCSANOW, &raw);
    }
    ~ReplyTap() override { ::close(fd_); }
    ReplyTap(const ReplyTap&) = delete;
    ReplyTap& operator=(const ReplyTap&) = delete;

    bool Read(void* buffer, std::size_t count, std::size_t& got, unsigned timeoutMs, int&) override
    {
        got = 0;
        pollfd wait{fd_, POLLIN, 0};
        while (got < count && ::poll(&wait, 1, static_cast<int>(timeoutMs)) > 0) {
            const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + got, count - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        replies.append(static_cast<const char*>(buffer), got);
        return true;
    }
    bool Write(const void* bytes, std::size_t count, unsigned, int&) override
    {
        return ::write(fd_, bytes, count) == static_cast<ssize_t>(count);
    }

    std::string replies;

private:
    int fd_;
};

// The target's drivers, in the order of its first byte, and the emulated reader of each.
struct Driver {
    const char* name;
    emu::Family family;
    int subType;
    std::unique_ptr<QFoto> (*make)();
};

template <class T, int SubType>
std::unique_ptr<QFoto> Make()
{
    gReaderSubType = static_cast<std::uint8_t>(SubType);
    return std::make_unique<T>();
}

const Driver kDrivers[] = {
    {"slt", emu::Family::Slt, 0, Make<QFotoSlt, 0>},
    {"ostrel0", emu::Family::Ostrel, 0, Make<QFotoOstrel, 0>},
    {"ostrel1", emu::Family::Ostrel, 1, Make<QFotoOstrel, 1>},
    {"ostrel2", emu::Family::Ostrel, 2, Make<QFotoOstrel, 2>},
    {"mul", emu::Family::Mul, 1, Make<QFotoMul, 1>},
};

// The target's wavelength indexes: 405 and 620 nm, and its filter table.
constexpr int kMeasure = 1, kReference = 4;
constexpr int kTable[6] = {340, 405, 450, 492, 620, 690};

enum Operation { opMeasure = 0, opReadFilters = 1, opWriteFilters = 2, opMovePlate = 3 };

// One operation of the driver against the emulated reader: the target's three leading bytes,
// the options text and the reader's replies.
std::string Conversation(const Driver& d, const emu::Script& script, Operation op, bool useRef,
                         const std::string& options)
{
    emu::ReaderEmulator reader(script);
    if (!reader.Ok()) Fail("the reader emulator has no line");
    reader.Start();
    std::unique_ptr<QFoto> driver = d.make();
    SetFilters(kTable, 6);
    std::vector<double> values(96, -7.0);
    driver->SetRequest(values.data(), 8, 12, kTable[kMeasure], kTable[kReference], useRef ? 1 : 0, options);
    ReplyTap tap(reader.SlavePath());
    gComm.Open(tap);
    QFotoStatus status = fsError;
    switch (op) {
    case opMeasure:
        driver->BeforeMeasure();
        status = driver->Measure();
        if (status == fsDone) driver->AfterMeasure();
        break;
    case opReadFilters: status = driver->ReadFilters(); break;
    case opWriteFilters: status = driver->WriteFilters(); break;
    case opMovePlate: status = driver->MovePlate(false); break;
    }
    gComm.Close();
    QFoto::ConcludeOperation(status);
    reader.Stop();
    const auto index = static_cast<std::size_t>(&d - kDrivers);
    std::string seed{static_cast<char>(index), static_cast<char>(op | (useRef ? 4 : 0) | kMeasure << 3),
                     static_cast<char>(kReference | static_cast<int>(options.size()) << 3)};
    return seed + options + tap.replies;
}

}  // namespace

void WriteReaderSeeds(const fs::path& out, const fs::path& work)
{
    fs::create_directories(work);
    setenv("VYN_CONFIG_DIR", work.c_str(), 1);
    SetReaderTimeScale(0);
    const fs::path replies = TargetFolder(out, "fuzz_reader_replies");
    const fs::path texts = out / "fuzz_reader_text";
    for (const Driver& d : kDrivers) {
        emu::Script script;
        script.family = d.family;
        script.subType = d.subType;
        for (int i = 0; i < 96; ++i) {
            script.plate[static_cast<std::size_t>(i)] = 50 + (i / 12) * 100 + (i % 12) * 10;
            script.refPlate[static_cast<std::size_t>(i)] = 40;
        }
        const std::string options = d.family == emu::Family::Slt      ? SltOptions{5, 0, 1}.Format()
                                    : d.family == emu::Family::Ostrel ? OstrelOptions{5, 1, 1}.Format()
                                                                      : MulOptions{5, 1, true}.Format();
        auto put = [&](const std::string& name, const std::string& seed) {
            Put(replies / (std::string(d.name) + "-" + name), seed);
            // The replies are texts of the readers too (their folder is the settings writers').
            const std::string text = seed.substr(3 + (static_cast<unsigned char>(seed[2]) >> 3));
            if (!text.empty()) Put(texts / (std::string(d.name) + "-" + name), text);
        };
        put("measure", Conversation(d, script, opMeasure, false, ""));
        put("measure-reference-options", Conversation(d, script, opMeasure, true, options));
        // The operations the driver has; the others say so without a word to the reader.
        const std::unique_ptr<QFoto> driver = d.make();
        if (driver->CanReadFilters()) put("read-filters", Conversation(d, script, opReadFilters, false, ""));
        if (driver->CanWriteFilters()) put("write-filters", Conversation(d, script, opWriteFilters, false, ""));
        if (driver->CanMovePlate()) put("move-plate", Conversation(d, script, opMovePlate, false, ""));
        for (const auto& [name, fault] : {std::pair{"device-error", emu::Fault::DeviceError},
                                          std::pair{"bad-checksum", emu::Fault::BadChecksum},
                                          std::pair{"no-plate", emu::Fault::NoPlate}}) {
            emu::Script faulty = script;
            faulty.fault = fault;
            put(name, Conversation(d, faulty, opMeasure, false, ""));
        }
        // A line that carries flow control and noise inside the replies.
        for (const auto& [name, bytes] : {std::pair{"flow-control", emu::FlowControlBytes()},
                                          std::pair{"noise", emu::NoiseBytes()}}) {
            emu::Script carried = script;
            carried.lineBytes = bytes;
            put(std::string(name) + "-measure", Conversation(d, carried, opMeasure, true, ""));
        }
        if (d.family == emu::Family::Slt) {
            script.framed = true;
            put("framed-measure", Conversation(d, script, opMeasure, true, options));
            put("framed-read-filters", Conversation(d, script, opReadFilters, false, ""));
        }
    }
    unsetenv("VYN_CONFIG_DIR");
}

}  // namespace vyn::seeds

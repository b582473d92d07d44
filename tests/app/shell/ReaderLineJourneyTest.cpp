// A Multiscan reader measured from the menu over a line that carries more than its replies. With
// software flow control its plate lines hold XOFF after character 15 and XON after character 40:
// the plate gets every well as the reader sent it. On a noisy line the measurement is refused
// with "Data garbled." in the measure dialog, and the plate keeps what it had.
#include <gtest/gtest.h>

#include "MeasureFromTheMenu.h"
#include "ReaderEmulator.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "document/QDoc.h"
#include "platform/core/ProfileFile.h"
#include "platform/gui/TestHook.h"
#include "plate/Profile.h"

using namespace vyn;

namespace reader_line_journey {

void UseMultiscanEx()
{
    ProfileWriteString("application", "reader_type", "5");
    ProfileWriteString("application", "reader_subtype", "1");
    ProfileWriteString("filters", "F01", "405");
    ProfileWriteString("filters", "F02", "620");
}

std::array<int, 96> Ramp()
{
    std::array<int, 96> p{};
    for (int i = 0; i < 96; ++i) p[static_cast<std::size_t>(i)] = 50 + (i / 12) * 100 + (i % 12) * 10;
    return p;
}

}  // namespace reader_line_journey

namespace rlj = reader_line_journey;

TEST(ReaderLineJourney, MultiscanPlateLinesWithFlowControlReadWholeAndNoiseIsRefused)
{
    TTestHook hook;
    test::FastReader fast;
    ShellFixture s(rlj::UseMultiscanEx);
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    s.Main().MoveWindow(0, 0, 1100, 800);
    s.Main().ShowWindow(SW_SHOW);
    TTestHook::ProcessEvents();

    // One measurement from the menu at 405 nm without automatic processing; the text the
    // measure dialog shows when it stays open.
    auto measure = [&](const std::vector<emu::LineBytes>& lineBytes) {
        emu::Script script;
        script.family = emu::Family::Mul;
        script.subType = 1;
        script.plate = rlj::Ramp();
        script.lineBytes = lineBytes;
        emu::ReaderEmulator reader(script);
        EXPECT_TRUE(reader.Ok());
        reader.Start();
        ProfileFile("VYN.INI").Write("ports", "COM1", reader.SlavePath());
        return test::MeasureFromTheMenu(hook, s.Main(), true);
    };
    auto wells = [] {
        std::vector<double> v;
        for (const auto& w : gCurrentDoc->GetPlate().wells) v.push_back(w.measured);
        return v;
    };

    const std::string xon(1, '\x11'), xoff(1, '\x13');
    EXPECT_EQ(measure({{15, xoff, true}, {40, xon, true}}), "");
    const std::array<int, 96> sent = rlj::Ramp();
    const std::vector<double> measured = wells();
    ASSERT_GE(measured.size(), 96u);
    for (int i = 0; i < 96; ++i)
        EXPECT_DOUBLE_EQ(measured[static_cast<std::size_t>(i)], sent[static_cast<std::size_t>(i)] * 0.001)
            << "well " << char('A' + i / 12) << i % 12 + 1;

    EXPECT_EQ(measure(emu::NoiseBytes()), "Data garbled.");
    EXPECT_EQ(wells(), measured) << "nothing of the refused plate is taken";
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
}

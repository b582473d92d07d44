// Characters the keyboard composes (a dead key and the key after it) typed into the program's
// lists under each input context a desktop may give it: none (a dead key types nothing), Qt's
// own compose handling, XIM, and the ibus input method with its daemon, which shows the accent
// while it waits for the next key. Each composed character arrives once, the keys around it
// arrive too and in order, and the program lives: read from the plate it saved. Typed first on
// a list, a composed character opens the list's edit, a move of the focus while the character
// is being taken.
#include "HeldBack.h"
#include "WindowSystemFixture.h"

#include <deque>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace keyboard_comes_back {

class ComposedText : public KeyboardComesBack {
protected:
    void TearDown() override
    {
        KeyboardComesBack::TearDown();
        EndInputContext();
    }

    // The ibus daemon and its bus end, when the test started them, and the line before the daemon.
    void EndInputContext()
    {
        EndLineBeforeIbus();
        if (ibus_ > 0) ::kill(ibus_, SIGCONT);
        Stop(ibus_);
        if (bus_ > 0) ::kill(bus_, SIGTERM);
        bus_ = -1;
    }

    // The program's input context from its next start: "none", "compose", "xim", or "ibus",
    // whose daemon runs on a session bus of its own, on this test's display, with the keyboard
    // layout set before it; false when it does not come up. Stopped with the test.
    bool UnderInputContext(const std::string& context)
    {
        extraEnv_["QT_IM_MODULE"] = context;
        if (context != "ibus") return true;
        if (InPath("ibus-daemon").empty() || InPath("ibus").empty()) {
            ADD_FAILURE() << "ibus is needed (scripts/install-deps.sh)";
            return false;
        }
        const SessionBus bus = StartSessionBus();
        if (bus.address.empty()) return false;
        bus_ = bus.pid;
        extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = bus.address;
        return StartIbus();
    }

    // The program's next start under ibus with no daemon: the session bus is there, the daemon
    // is not (it may be started later with StartIbus).
    bool UnderIbusWithoutItsDaemon()
    {
        extraEnv_["QT_IM_MODULE"] = "ibus";
        const SessionBus bus = StartSessionBus();
        if (bus.address.empty()) return false;
        bus_ = bus.pid;
        extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = bus.address;
        return true;
    }

    // The ibus daemon, up once it has chosen its engine for the keyboard; false when it does not.
    bool StartIbus()
    {
        // The daemon ends when its parent does: this test is its parent.
        ibus_ = StartOther({"/bin/sh", "-c", "exec \"$0\" >/dev/null 2>&1", InPath("ibus-daemon")});
        const std::string cli = InPath("ibus");
        // A machine that runs much beside the test starts the daemon late: a minute is its bound.
        const bool up = Within(60000, [&] { return Run({cli, "engine"}).rfind("xkb:", 0) == 0; });
        EXPECT_TRUE(up) << "ibus-daemon chose no engine";
        return up;
    }

    // The ibus daemon ends, as when the desktop restarts it.
    void StopIbus() { Stop(ibus_); }

    // The ibus daemon stops answering, as a hung one does (stopped, not gone), and goes on again.
    [[nodiscard]] bool IbusHangs() const { return vyn::test::HoldStill(ibus_); }
    void IbusGoesOn() const { ::kill(ibus_, SIGCONT); }

    // The ibus daemon is held back for `ms`, as a busy machine holds it (HeldBack.h). The loop's
    // process; -1 when the daemon could not be held back.
    pid_t HoldIbusBack(int ms) const { return vyn::test::HoldBack(ibus_, ms); }

    // A line of the test's own (LineBefore) between the program and the ibus daemon, standing in
    // for a daemon that answers late or not at all. The program finds it through an address file
    // of its own (IBUS_ADDRESS_FILE), and so does the daemon's command line. Through the portal the
    // line stands before the session bus instead, which the program finds by its address and which
    // carries the input method. Ended with the input context.
    enum class Before { Daemon, Portal };
    bool LineBeforeIbus(int delayMs, Before before = Before::Daemon)
    {
        const std::string address =
            before == Before::Daemon ? Run({InPath("ibus"), "address"}) : extraEnv_["DBUS_SESSION_BUS_ADDRESS"];
        if (!LineBefore(address, delayMs)) return false;
        if (before == Before::Portal) {
            extraEnv_["DBUS_SESSION_BUS_ADDRESS"] = LineAddress();
            extraEnv_["IBUS_USE_PORTAL"] = "1";
            return true;
        }
        std::ofstream(lineFolder_ + "/address") << "IBUS_ADDRESS=" << LineAddress() << "\nIBUS_DAEMON_PID=" << ibus_ << "\n";
        extraEnv_["IBUS_ADDRESS_FILE"] = lineFolder_ + "/address";
        return true;
    }
    void EndLineBeforeIbus()
    {
        EndLine();
        extraEnv_.erase("IBUS_ADDRESS_FILE");
        extraEnv_.erase("IBUS_USE_PORTAL");
    }

    // Whether the program and the ibus daemon have dealt with everything between them, a few
    // looks in a row: neither has written what the other has not read, and the program's thread
    // sleeps. The keys typed before have then been answered by the daemon and handled.
    bool AtRestWithIbus() const
    {
        int still = 0;
        return Within(10000, [&] {
            std::ifstream stat("/proc/" + std::to_string(Program()) + "/stat");
            std::string all((std::istreambuf_iterator<char>(stat)), {});
            const auto close = all.rfind(')');
            const bool asleep = close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'S';
            still = asleep && !SentUnread(Program()) && !SentUnread(ibus_) ? still + 1 : 0;
            return still >= 3;
        });
    }

    // The program's lines to the ibus daemon, as the system lists its sockets: the program's ends
    // whose other end the daemon holds (or the line before it, when the program speaks through one).
    std::set<std::string> LinesToIbus() const
    {
        const pid_t daemon = linePasser_ > 0 ? linePasser_ : ibus_;
        std::map<std::string, std::string> programs;  // the program's end -> the other end
        std::set<std::string> daemons;
        std::stringstream lines(Run({InPath("ss"), "-xpn"}));
        for (std::string line; std::getline(lines, line);) {
            std::stringstream words(line);
            std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
            const auto pid = line.find("pid=");
            if (w.size() < 8 || pid == std::string::npos) continue;
            const pid_t owner = static_cast<pid_t>(std::atol(line.c_str() + pid + 4));
            if (owner == Program()) programs[w[5]] = w[7];
            if (owner == daemon) daemons.insert(w[5]);
        }
        std::set<std::string> ends;
        for (const auto& [end, other] : programs)
            if (daemons.count(other)) ends.insert(end);
        return ends;
    }

    // The daemon answers (as its own command line shows; a stopped daemon on a busy machine takes a
    // while to catch up), and the program has a line to it that it did not have `before`.
    void IbusAnswersAndTheProgramConnectsAnew(const std::set<std::string>& before) const
    {
        ASSERT_TRUE(Within(20000, [&] { return Run({InPath("ibus"), "engine"}).rfind("xkb:", 0) == 0; }))
            << "the daemon does not answer again";
        ASSERT_TRUE(Within(10000, [&] {
            for (const std::string& line : LinesToIbus())
                if (!before.count(line)) return true;
            return false;
        })) << "the program did not connect to the daemon again";
    }

    // Sample Names, typed into while the daemon does not answer: the dialog takes the keys and
    // its OK at once, as without an input method. How long until it has gone.
    Clock::duration TypedIntoSampleNamesWhileIbusHangs(const std::vector<std::string>& keys)
    {
        Clock::time_point from;
        TypedIntoSampleNames([&] {
            Keys({"Tab", "End"});
            ASSERT_TRUE(IbusHangs());
            from = Clock::now();
            Keys(keys);
        });
        return Clock::now() - from;
    }

    // The program with the demo plate, with the keyboard, under the context; the keyboard laid
    // out as in Switzerland (or as the layout given). Under ibus, the program speaks to the daemon
    // through a line of the test's own with that delay, when one is given.
    void StartWithTheDemoPlate(const std::string& context, std::optional<int> lineDelayMs = std::nullopt,
                               Before lineBefore = Before::Daemon, const std::string& layout = "ch")
    {
        const std::string setxkbmap = InPath("setxkbmap");
        ASSERT_FALSE(setxkbmap.empty()) << "setxkbmap is needed (scripts/install-deps.sh)";
        Run({setxkbmap, layout});
        ASSERT_TRUE(UnderInputContext(context));
        if (lineDelayMs) {
            ASSERT_TRUE(LineBeforeIbus(*lineDelayMs, lineBefore));
        }
        ASSERT_TRUE(StartProgram({"Demo.plt"}));
        ASSERT_TRUE(HasKeyboard(main_));
    }

    // The journey under the context, the keyboard laid out as in Switzerland. Each text is what
    // the plate must hold afterwards: the calculation, the validation and the sample name typed.
    void TypeComposedIntoTheLists(const std::string& context, const std::string& calculation, const std::string& validation,
                                  const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate(context));
        // Definition > Advanced calculations..., the Calculations page, its list, its new row: the
        // double quote that diaeresis and Space make opens the edit. Return gives the keyboard
        // back to the list, which keeps it on the Validations page; there the same, with an e
        // circumflex between the quotes.
        ASSERT_NO_FATAL_FAILURE(TypedIntoTheMethodSheet({"ctrl+Tab", "ctrl+Tab", "Tab", "End", "dead_diaeresis", "space", "a",
                                                         "b", "c", "dead_diaeresis", "space", "Return", "ctrl+Tab", "ctrl+Tab",
                                                         "End", "dead_diaeresis", "space", "dead_circumflex", "e",
                                                         "dead_diaeresis", "space", "Return", "Return"}));
        ASSERT_TRUE(Lives()) << endedHow_;
        // Definition > Names..., the list of the controls, its new row: a name begins with a plain
        // letter, so one is put before the composed character. OK is clicked.
        ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] { Keys({"Tab", "End", "dead_circumflex", "e", "Home", "x", "Return"}); }));
        Keys({"ctrl+s"});
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "FDEF blank;'gblank';fct2;'" + calculation + "';")) << Saved();
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "VALI cond1;'blank < 0.1';cond2;'" + validation + "';")) << Saved();
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;" + name + ";")) << Saved();
        EXPECT_TRUE(Lives()) << endedHow_;
    }

    // A table's rows each start from the demo plate as the first row found it: it is kept once,
    // and put back as each row ends with the program and the input context.
    void KeepTheDemoPlate(std::string& demo) const
    {
        if (!demo.empty()) return;
        std::ifstream in(Data("Demo.plt"), std::ios::binary);
        demo.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(demo.empty());
    }
    void EndRow(const std::string& demo)
    {
        StopProgram();
        EndInputContext();
        std::ofstream(Data("Demo.plt"), std::ios::binary | std::ios::trunc) << demo;
    }

    // How long the window took to take a key: Alt+F, from the keys reaching the X server until
    // the File menu shows (ShownAfter); Escape closes the menu, a second one leaves the menu bar.
    void FileMenuShown(long long& took)
    {
        const std::set<std::string> before = Shown();
        const auto sent = KeysSent({"alt+f"});
        const std::string menu = NewWindowSince(before);
        ASSERT_FALSE(menu.empty()) << "Alt+F opened no menu";
        took = ShownAfter(sent);
        Keys({"Escape"});
        ASSERT_TRUE(Gone(menu, 10000)) << "Escape left the menu open";
        Keys({"Escape"});
    }

    // Whether the program still runs; how it ended is kept when it does not.
    bool Lives()
    {
        Ended(0);
        return endedHow_ == "it has not ended";
    }

    // The plate's sample names, as saved, in their order.
    std::vector<std::string> SampleNames() const
    {
        std::ifstream in(Data("Demo.plt"), std::ios::binary);
        std::vector<std::string> names;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("DESC G;", 0) == 0) names.push_back(line.substr(7, line.find(';', 7) - 7));
        return names;
    }

    // The plate's lines of definitions and names, as saved.
    std::string Saved() const
    {
        std::ifstream in(Data("Demo.plt"), std::ios::binary);
        std::string all = "the plate holds:", line;
        while (std::getline(in, line))
            if (line.rfind("FDEF", 0) == 0 || line.rfind("VALI", 0) == 0 || line.rfind("DESC G", 0) == 0) all += "\n" + line;
        return all;
    }

private:
    pid_t ibus_ = -1, bus_ = -1;
};

// Without an input context a dead key types nothing: the Space and the letter after it come as
// they are.
TEST_P(ComposedText, ArrivesAsTypedWithoutAnInputContext) { TypeComposedIntoTheLists("none", " abc", " e", "xe"); }

TEST_P(ComposedText, ArrivesOnceUnderQtsComposeHandling)
{
    TypeComposedIntoTheLists("compose", "\"abc\"", "\"\xC3\xAA\"", "x\xC3\xAA");
}

// This toolkit has no XIM context of its own: asked for one, it composes by itself.
TEST_P(ComposedText, ArrivesOnceUnderXim) { TypeComposedIntoTheLists("xim", "\"abc\"", "\"\xC3\xAA\"", "x\xC3\xAA"); }

// The input method shows the accent until the next key and lets go of it only once the program
// has taken the composed character: the focus move to the list's edit must not type it again.
TEST_P(ComposedText, ArrivesOnceUnderIbus) { TypeComposedIntoTheLists("ibus", "\"abc\"", "\"\xC3\xAA\"", "x\xC3\xAA"); }

// The input method's daemon ends while the user types, as when the desktop restarts it, and
// comes back: every key typed meanwhile and afterwards acts once, in the order typed. Typed as the
// program keeps up, with the first key after the daemon is back released late (a busy machine
// holds the typing hand between press and release); and typed while the program is held still
// (as a busy machine holds it) from before the daemon goes until after it is back, so that the
// keys, the daemon's going and its return all wait for the program at once.
TEST_P(ComposedText, NoKeyIsLostWhileTheIbusDaemonIsAwayOrBack)
{
    std::string demo;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the program held still" : "a key released late");
        ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate("ibus"));
        ASSERT_NO_FATAL_FAILURE(KeepTheDemoPlate(demo));
        // Definition > Names..., the list of the controls, its new row, a name typed there.
        ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] {
            Keys({"Tab", "End", "dead_circumflex", "e", "Home", "x", "End", "a", "b"});
            if (held) {
                ASSERT_TRUE(vyn::test::HoldStill(Program()));
            }
            StopIbus();
            Keys({"c", "d", "e", "f", "g", "h"});
            ASSERT_TRUE(StartIbus());
            if (held) {
                Keys({"i"});
            } else {
                X({"keydown", "i"});
                std::this_thread::sleep_for(std::chrono::milliseconds(900));
                X({"keyup", "i"});
            }
            Keys({"j", "k", "l", "m", "n"});
            if (held) {
                ASSERT_EQ(::kill(Program(), SIGCONT), 0);
            }
        }));
        Keys({"ctrl+s"});
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;x\xC3\xAA" "abcdefghijklmn;")) << Saved();
        EXPECT_TRUE(Lives()) << endedHow_;
        EndRow(demo);
    }
}

// The input method's daemon stops answering while the user types (SIGSTOP, as a hung daemon) and
// goes on later. The program does not wait for it more than a moment: the window takes each key
// and click at once, the keys typed meanwhile arrive as typed and in order in every field, and
// once the daemon answers again the program composes again.
TEST_P(ComposedText, KeysGoOnWhileTheIbusDaemonHangs)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate("ibus"));
    const std::set<std::string> before = LinesToIbus();
    ASSERT_FALSE(before.empty()) << "the program has no line to the ibus daemon";
    // A name in Sample Names, its OK clicked: the daemon stops before the first letter.
    // The daemon stays stopped until both are timed. The program gives up on it after its own
    // bound, once; a program that waited on it would wait D-Bus's 25 s at each key typed into a
    // field (and lose the key). The rest is the program's and the test's work on the windows and
    // the keys, which the machine's load stretches: at ten times the cores' load in the sanitizer
    // build, twenty seconds and more.
    constexpr long long kGivesUpMs = 650, kDbusTimeOutMs = 25000;
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    const auto names = TypedIntoSampleNamesWhileIbusHangs({"x", "a", "b", "c", "Return"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LT(ms(names), vyn::test::OwnBoundLimitMs(kGivesUpMs, 5000, 4 * kDbusTimeOutMs))  // x a b c
        << "the dialog took the keys and its OK after " << ms(names) << " ms";
    // The method sheet's list of calculations, its edit opened by the first letter typed: timed
    // from the keys on, once the sheet has the keyboard, until it has gone.
    Clock::time_point from;
    ASSERT_NO_FATAL_FAILURE(TypedIntoTheMethodSheet({}, [&] {
        from = Clock::now();
        Keys({"ctrl+Tab", "ctrl+Tab", "Tab", "End", "q", "r", "s", "Return", "Return"});
    }));
    const auto sheet = Clock::now() - from;
    EXPECT_LT(ms(sheet), vyn::test::OwnBoundLimitMs(kGivesUpMs, 6000, 3 * kDbusTimeOutMs))  // q r s
        << "the sheet took the keys after " << ms(sheet) << " ms";
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    // The daemon answers again: the program connects to it anew, and composes.
    IbusGoesOn();
    ASSERT_NO_FATAL_FAILURE(IbusAnswersAndTheProgramConnectsAnew(before));
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] { Keys({"Tab", "End", "y", "dead_circumflex", "o", "Return"}); }));
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;xabc;")) << Saved();
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;y\xC3\xB4;")) << Saved();
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "FDEF blank;'gblank';fct2;'qrs';")) << Saved();
    EXPECT_TRUE(Lives()) << endedHow_;
}

// The daemon hangs (stopped, not gone) or ends while it shows the accent of a dead key, waiting
// for the letter after it. The program goes on without it and composes the accent with the
// letter itself, as the daemon would have: the character arrives once, and nothing of the accent
// comes later, when the keyboard leaves the field or once the daemon answers again (or a new one
// has started) and composes again.
TEST_P(ComposedText, TheAccentShownWhenTheIbusDaemonGoesAwayIsComposedWithTheNextKey)
{
    std::string demo;
    for (const bool hangs : {true, false}) {
        SCOPED_TRACE(hangs ? "the daemon hangs" : "the daemon ends");
        ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate("ibus"));
        ASSERT_NO_FATAL_FAILURE(KeepTheDemoPlate(demo));
        const std::set<std::string> before = LinesToIbus();
        ASSERT_FALSE(before.empty()) << "the program has no line to the ibus daemon";
        ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] {
            Keys({"Tab", "End", "y", "dead_circumflex"});
            ASSERT_TRUE(AtRestWithIbus()) << "the daemon did not answer the dead key";
            if (hangs) {
                ASSERT_TRUE(IbusHangs());
            } else {
                StopIbus();
            }
            Keys({"o", "Return"});
        }));
        if (hangs) IbusGoesOn();
        else ASSERT_TRUE(StartIbus());
        ASSERT_NO_FATAL_FAILURE(IbusAnswersAndTheProgramConnectsAnew(before));
        ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] { Keys({"Tab", "End", "z", "dead_circumflex", "e", "Return"}); }));
        Keys({"ctrl+s"});
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;y\xC3\xB4;")) << Saved();
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;z\xC3\xAA;")) << Saved();
        EXPECT_TRUE(Lives()) << endedHow_;
        EndRow(demo);
    }
}

// The ibus daemon hangs (stopped) while the user types into the edit of the Calculations list
// (F2), the keyboard laid out as in Germany: each dead key typed meanwhile is composed with the
// letter after it, by the layout's dead keys and the user's own compose table (a sequence of the
// user's ~/.XCompose), in the order typed; a dead key the next key does not compose with gives
// its accent back before that key. Once the daemon answers again, it composes again.
TEST_P(ComposedText, DeadKeysTypedWhileTheIbusDaemonHangsAreComposed)
{
    // The user's table: the locale's, and one sequence of the user's own.
    std::ofstream(Home(".XCompose")) << "include \"%L\"\n<dead_circumflex> <x> : \"\xE1\xBA\x8B\"\n";
    ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate("ibus", std::nullopt, Before::Daemon, "de"));
    const std::set<std::string> before = LinesToIbus();
    ASSERT_FALSE(before.empty()) << "the program has no line to the ibus daemon";
    ASSERT_NO_FATAL_FAILURE(TypedIntoTheMethodSheet({}, [&] {
        Keys({"ctrl+Tab", "ctrl+Tab", "Tab", "End", "F2"});
        ASSERT_TRUE(AtRestWithIbus());
        ASSERT_TRUE(IbusHangs());
        // Between double quotes, a text the calculation takes as it is.
        Keys({"quotedbl", "a", "dead_circumflex", "e", "b", "1", "dead_circumflex", "e", "2", "dead_circumflex", "x",
              "dead_circumflex", "q", "quotedbl", "Return", "Return"});
    }));
    IbusGoesOn();
    ASSERT_NO_FATAL_FAILURE(IbusAnswersAndTheProgramConnectsAnew(before));
    ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] { Keys({"Tab", "End", "y", "dead_circumflex", "o", "Return"}); }));
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "FDEF blank;'gblank';fct2;'\"a\xC3\xAA" "b1\xC3\xAA" "2\xE1\xBA\x8B^q\"';")) << Saved();
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;y\xC3\xB4;")) << Saved();
    EXPECT_TRUE(Lives()) << endedHow_;
}

// The ibus daemon answers late (0.3 s or 3 s each way) or not at all, as the program sees it
// through a line of the test's own: from the start, or changing while the program runs, with
// keys typed into Sample Names in each state. The window takes its first key at once whatever
// the daemon does, and the plate holds every name as typed, each key once and in order, with
// no accent left over. A daemon that holds the user's thread past the program's bound is gone
// on without: from the start, the toolkit composes by itself; while the program runs, the
// program composes the keys itself until the daemon answers in time again, and then the daemon
// composes again. At 0.3 s each way a key is answered just within the program's bound, so the
// program may wait for the daemon or go on without it, at any key: composed either way. Through
// the portal the line stands before the session bus, and so it goes: once gone on without while
// the program runs, the program composes the keys until the bus answers in time again, and then
// the bus, with the portal on it, is taken back on the connection the toolkit had.
TEST_P(ComposedText, KeysGoOnWhileTheIbusDaemonIsSlowOrStuck)
{
    enum class Comes { Composed, AsTyped, EitherWay };
    struct State {
        int delayMs;
        Comes comes;
    };
    struct Row {
        const char* name;
        Before before;
        std::vector<State> states;
    };
    const Row rows[] = {
        {"slow 0.3 s each way", Before::Daemon, {{300, Comes::Composed}}},
        {"slow 3 s each way", Before::Daemon, {{3000, Comes::Composed}}},
        {"stuck", Before::Daemon, {{kStuck, Comes::Composed}}},
        {"up, 0.3 s, 3 s, stuck, up",
         Before::Daemon,
         {{0, Comes::Composed}, {300, Comes::Composed}, {3000, Comes::Composed}, {kStuck, Comes::Composed}, {0, Comes::Composed}}},
        {"through the portal: stuck", Before::Portal, {{kStuck, Comes::Composed}}},
        {"through the portal: up, 0.3 s, 3 s, stuck, up",
         Before::Portal,
         {{0, Comes::Composed}, {300, Comes::Composed}, {3000, Comes::Composed}, {kStuck, Comes::Composed}, {0, Comes::Composed}}},
    };
    // The program gives up on the daemon after its own bound; a key it waited for would hold the
    // window a round trip through the line, or D-Bus's 25 s when nothing comes back. A round trip
    // within the bound may be waited for, a key at a time. The margin is for the program's and
    // the test's own work, which the machine's load stretches.
    constexpr long long kGivesUpMs = 650, kDbusTimeOutMs = 25000;
    const auto stallMs = [](int delayMs) {
        return delayMs == kStuck ? kDbusTimeOutMs : 2 * delayMs > kGivesUpMs ? 2LL * delayMs : vyn::test::kNeverAnswers;
    };
    std::string demo;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate("ibus", row.states.front().delayMs, row.before));
        ASSERT_NO_FATAL_FAILURE(KeepTheDemoPlate(demo));
        std::vector<std::string> expected{"BL"};
        std::map<std::size_t, std::string> orAsTyped;  // names that may also come as typed
        std::set<std::string> lines = LinesToIbus();
        for (std::size_t i = 0; i < row.states.size(); ++i) {
            const State& state = row.states[i];
            SCOPED_TRACE("state " + std::to_string(i) + ", " + std::to_string(state.delayMs) + " ms");
            if (i > 0) {
                LineDelays(state.delayMs);
                // Answering in time again after it was gone on without: the program connects anew.
                if (state.delayMs == 0 && row.states[i - 1].delayMs == kStuck && row.before == Before::Daemon) {
                    ASSERT_NO_FATAL_FAILURE(IbusAnswersAndTheProgramConnectsAnew(lines));
                }
                if (state.delayMs == 0 && row.states[i - 1].delayMs == kStuck && row.before == Before::Portal) {
                    ASSERT_TRUE(Within(10000, [&] { return ProgramSaid().find("The session bus answers again") != std::string::npos; }))
                        << "the session bus was not taken back: " << ProgramSaid();
                }
            }
            long long took = 0;
            ASSERT_NO_FATAL_FAILURE(FileMenuShown(took));
            EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kGivesUpMs, 3000, stallMs(state.delayMs)))
                << "the window took its first key after " << took << " ms";
            // A name of its own in each state: y, o under the dead circumflex, a letter.
            const std::string letter(1, static_cast<char>('a' + i));
            ASSERT_NO_FATAL_FAILURE(
                TypedIntoSampleNames([&] { Keys({"Tab", "End", "y", "dead_circumflex", "o", letter, "Return"}); }));
            const std::string composed = "y\xC3\xB4" + letter, asTyped = "yo" + letter;
            expected.push_back(state.comes == Comes::AsTyped ? asTyped : composed);
            if (state.comes == Comes::EitherWay) orAsTyped[expected.size() - 1] = asTyped;
            lines = LinesToIbus();
        }
        Keys({"ctrl+s"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        const std::vector<std::string> names = SampleNames();
        for (const auto& [at, asTyped] : orAsTyped)
            if (at < names.size() && names[at] == asTyped) expected[at] = asTyped;
        EXPECT_EQ(names, expected) << Saved() << "\nThe program said:\n" << ProgramSaid();
        EXPECT_TRUE(Lives()) << endedHow_;
        EndRow(demo);
    }
}

// Through the portal, the session bus stops answering just as a dead key is handed to the input
// method: the program goes on without the bus and composes the dead key with the next key itself.
// The dead key still reaches the input method once the bus answers again, on the connection the
// toolkit kept; the key after that is the input method's again, and its accent is not typed a
// second time before it.
TEST_P(ComposedText, ADeadKeyHandedAsTheSessionBusStopsAnsweringIsComposedOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate("ibus", 0, Before::Portal));
    const auto said = [&](const char* what) { return ProgramSaid().find(what) != std::string::npos; };
    ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] {
        Keys({"Tab", "End", "y"});
        ASSERT_TRUE(AtRestWithIbus()) << "the input method did not answer the first key";
        LineDelays(kStuck);
        Keys({"dead_circumflex", "o"});
        ASSERT_TRUE(Within(20000, [&] { return said("The session bus did not answer"); }))
            << "the program did not go on without the bus: " << ProgramSaid();
        LineDelays(0);
        ASSERT_TRUE(Within(20000, [&] { return said("The session bus answers again"); }))
            << "the bus was not taken back: " << ProgramSaid();
        Keys({"b", "Return"});
    }));
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;y\xC3\xB4" "b;")) << Saved() << "\nThe program said:\n" << ProgramSaid();
    EXPECT_TRUE(Lives()) << endedHow_;
}

// The ibus daemon is slow, not hung: the machine gives the processor it runs on to other work for
// a second and a half (the daemon gets it only when nothing else wants it, and a loop of the test's own
// wants it all that time), as a busy machine holds a daemon back. The program waits for it, and
// the dead key typed meanwhile is composed with the letter after it.
TEST_P(ComposedText, ADeadKeyTypedWhileTheIbusDaemonIsHeldBackIsComposed)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate("ibus"));
    ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] {
        Keys({"Tab", "End"});
        const pid_t loop = HoldIbusBack(1500);
        ASSERT_GT(loop, 0);
        Keys({"y", "dead_circumflex", "o"});
        int status = 0;
        ::waitpid(loop, &status, 0);
        Keys({"Return"});
    }));
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;y\xC3\xB4;")) << Saved();
    EXPECT_TRUE(Lives()) << endedHow_;
}

// Keys typed while the program is busy keep their order: each acts where the keys before it left
// the keyboard. The program is held still while the keys are typed, as a busy machine holds it,
// so that they all wait for it at once. A dead key typed just after a key that moves the focus
// (Tab, a page of the sheet, a letter that opens a list's edit) is composed where the focus went,
// and the keys after the composed character come after it.
TEST_P(ComposedText, KeysTypedWhileTheProgramIsBusyActInTheOrderTyped)
{
    std::string demo;
    for (const char* context : {"compose", "ibus"}) {
        SCOPED_TRACE(context);
        ASSERT_NO_FATAL_FAILURE(StartWithTheDemoPlate(context));
        ASSERT_NO_FATAL_FAILURE(KeepTheDemoPlate(demo));
        const auto held = [&](const std::vector<std::string>& keys) {
            ASSERT_TRUE(vyn::test::HoldStill(Program()));
            Keys(keys);
            ASSERT_EQ(::kill(Program(), SIGCONT), 0);
        };
        // The sheet's Calculations page, its list's new row: a double quote that diaeresis and
        // Space make opens the edit, the letters follow it, Return ends the edit; Return again
        // ends the sheet once the held keys are in.
        ASSERT_NO_FATAL_FAILURE(TypedIntoTheMethodSheet({"Return"}, [&] {
            held({"ctrl+Tab", "ctrl+Tab", "Tab", "End", "dead_diaeresis", "space", "a", "b", "c", "dead_diaeresis",
                  "space", "Return"});
        }));
        // Sample Names: a letter opens the list's edit, the composed one follows it.
        ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] { held({"Tab", "End", "y", "dead_circumflex", "o", "Return"}); }));
        Keys({"ctrl+s"});
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "FDEF blank;'gblank';fct2;'\"abc\"';")) << Saved();
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;y\xC3\xB4;")) << Saved();
        EXPECT_TRUE(Lives()) << endedHow_;
        EndRow(demo);
    }
}

// Dead keys and compose sequences typed into the Calculations list's edit (F2), the keyboard laid
// out as in Germany, in every state of the input method and every form of the user's compose
// table: the field holds what the keyboard library's compose handling gives for the same keys
// from the same table (a line it cannot use passed over), the accent given back before a key
// that completes nothing, BackSpace taking back only the accent; no key lost or doubled, and the
// window takes its first key at once (a FIFO or a folder where the table is expected holds no
// table, and is never waited on). A daemon started after the program is taken up, and composes.
// (The table named by XCOMPOSEFILE comes before ~/.XCompose, and is read the same way.)
// After an accent the daemon shows, Tab moves on and the accent stays typed.
TEST_P(ComposedText, KeysComposeAsTheDesktopDoesInEveryStateOfTheInputMethodAndTheTable)
{
    enum class Daemon { Up, StartedLater, Never };
    enum class Table { Locales, Own, BadLine, Fifo, Folder };
    struct Row {
        const char* name;
        const char* context;  // QT_IM_MODULE; "" leaves it unset
        Daemon daemon;
        Table table;
    };
    const Row rows[] = {
        {"ibus, the daemon never started, the locale's table", "ibus", Daemon::Never, Table::Locales},
        {"ibus, the daemon never started, the user's table with a line the library cannot use", "ibus", Daemon::Never, Table::BadLine},
        {"ibus, the daemon never started, a FIFO for the table", "ibus", Daemon::Never, Table::Fifo},
        {"ibus, the daemon never started, a folder for the table", "ibus", Daemon::Never, Table::Folder},
        {"ibus, the daemon started after the program, the user's table", "ibus", Daemon::StartedLater, Table::Own},
        {"ibus, the daemon up, the user's table", "ibus", Daemon::Up, Table::Own},
        {"no input method named, a FIFO for the table", "", Daemon::Never, Table::Fifo},
        {"the toolkit's compose handling, the user's table with a line the library cannot use", "compose", Daemon::Never, Table::BadLine},
    };
    const std::string ownSequence = "<dead_circumflex> <x> : \"\xE1\xBA\x8B\"\n";
    std::string demo;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(Home(".XCompose"));
        std::filesystem::remove_all(Home("compose-fifo"));
        extraEnv_.erase("XCOMPOSEFILE");
        switch (row.table) {
        case Table::Locales:
            break;
        case Table::Own:
            std::ofstream(Home(".XCompose")) << "include \"%L\"\n" << ownSequence;
            break;
        case Table::BadLine:
            std::ofstream(Home(".XCompose")) << "include \"%L\"\n<Multi_key> <nosuchkeysym> : \"bad\"\n" << ownSequence;
            break;
        case Table::Fifo:
            // Named to the program alone: the window manager, which shares the home folder,
            // would wait on a FIFO at ~/.XCompose itself as it opens its own input method.
            ASSERT_EQ(::mkfifo(Home("compose-fifo").c_str(), 0600), 0);
            extraEnv_["XCOMPOSEFILE"] = Home("compose-fifo");
            break;
        case Table::Folder:
            std::filesystem::create_directories(Home(".XCompose"));
            break;
        }
        const bool own = row.table == Table::Own || row.table == Table::BadLine;
        // With a compose key of its own, as a user who types compose sequences has: xdotool
        // would otherwise map the key for a moment and take it back, and a program that is
        // slow to read the first change (a loaded machine) reads the keyboard map without it.
        ASSERT_TRUE(Run({InPath("setxkbmap"), "de", "-option", "", "-option", "compose:ralt"}).empty());
        if (row.daemon == Daemon::Up) {
            ASSERT_TRUE(UnderInputContext(row.context));
        } else if (std::string(row.context) == "ibus") {
            ASSERT_TRUE(UnderIbusWithoutItsDaemon());
        } else if (*row.context) {
            ASSERT_TRUE(UnderInputContext(row.context));
        } else {
            extraEnv_.erase("QT_IM_MODULE");
        }
        ASSERT_TRUE(StartProgram({"Demo.plt"}));
        ASSERT_TRUE(HasKeyboard(main_));
        ASSERT_NO_FATAL_FAILURE(KeepTheDemoPlate(demo));
        long long took = 0;
        ASSERT_NO_FATAL_FAILURE(FileMenuShown(took));
        EXPECT_LT(took, vyn::test::OwnBoundLimitMs(650, 3000, vyn::test::kNeverAnswers))
            << "the window took its first key after " << took << " ms";
        if (row.daemon == Daemon::StartedLater) {
            ASSERT_TRUE(StartIbus());
            ASSERT_TRUE(Within(10000, [&] { return !LinesToIbus().empty(); })) << "the daemon started later was not taken up";
        }
        // Between double quotes, a text the calculation takes as it is.
        std::vector<std::string> keys{"quotedbl", "a", "dead_circumflex", "e", "b", "x", "dead_circumflex", "q", "x",
                                      "dead_circumflex", "BackSpace", "x", "Multi_key", "t", "m"};
        std::string shows = "\"a\xC3\xAA" "bx^qxx\xE2\x84\xA2";
        if (own) {
            keys.insert(keys.end(), {"dead_circumflex", "x"});
            shows += "\xE1\xBA\x8B";
        }
        keys.insert(keys.end(), {"quotedbl", "Return", "Return"});
        shows += "\"";
        ASSERT_NO_FATAL_FAILURE(TypedIntoTheMethodSheet(keys, [&] { Keys({"ctrl+Tab", "ctrl+Tab", "Tab", "End", "F2"}); }));
        Keys({"ctrl+s"});
        EXPECT_TRUE(FileHolds(Data("Demo.plt"), "FDEF blank;'gblank';fct2;'" + shows + "';")) << Saved();
        if (row.daemon != Daemon::Never) {
            // Tab after the accent the daemon shows: the accent stays, and the keyboard moves on
            // out of the edit (the sheet opens again on the Calculations page), so that Return is
            // the sheet's OK, which asks whether to keep the expression "y^" as it is: Yes.
            ASSERT_NO_FATAL_FAILURE(TypedIntoTheMethodSheet({}, [&] {
                Keys({"Tab", "End", "F2", "y", "dead_circumflex"});
                ASSERT_TRUE(AtRestWithIbus()) << "the daemon did not answer the dead key";
                Keys({"Tab", "Return"});
                const std::string box = WaitForWindow("^Warning$", 10000);
                ASSERT_FALSE(box.empty()) << "Return after Tab did not end the sheet: the Tab was lost; shown:" << ShownTitles();
                Keys({"alt+y"});
            }));
            Keys({"ctrl+s"});
            EXPECT_TRUE(FileHolds(Data("Demo.plt"), "fct3;'y^';")) << Saved();
        }
        EXPECT_TRUE(Lives()) << endedHow_;
        EndRow(demo);
    }
    std::filesystem::remove_all(Home(".XCompose"));
    std::filesystem::remove_all(Home("compose-fifo"));
    extraEnv_.erase("XCOMPOSEFILE");
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, ComposedText, ::testing::Values("bare", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace keyboard_comes_back

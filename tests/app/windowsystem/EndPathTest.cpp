// The program's end meets what another program or the system made of its own files: the
// settings' lock and the registry store's lock held by another program (flock, and fcntl), each
// lock a pipe, the settings file a pipe, and the settings folder stalled (a file system of the
// test's own that never answers, mounted over it while the program runs). Asked to end with a
// changed plate, the program asks about it, saves it as answered, ends within its bound and says
// on its terminal what was left out. With the plate's own folder stalled, Yes is told within the
// rewrite's bound that the plate could not be saved, and the program keeps it. And an end asked while a reader operation runs
// answers what it stands in as its Abort and asks. Bare and under a window manager.
#include "LockHolder.h"
#include "SessionManagerDriver.h"
#include "StalledFolder.h"

namespace keyboard_comes_back {

namespace {

std::string EndPathBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_P(KeyboardComesBack, TheEndWaitsNeitherOnAHeldLockNorAPipeNorAStalledFolder)
{
    enum class State { Flock, Fcntl, Pipe, Stalled, DataStalled };
    struct Row {
        const char* what;
        const char* file;  // in the configuration folder
        State state;
        const char* said;  // on the terminal
        int boundMs;       // from the answer to the end
    };
    const Row rows[] = {
        {"the settings' lock held with flock", "VYN.INI.lock", State::Flock, "VYN.INI.lock locked", 5000},
        {"the settings' lock held with fcntl", "VYN.INI.lock", State::Fcntl, "VYN.INI.lock locked", 5000},
        {"the registry's lock held with flock", "registry/HKEY_LOCAL_MACHINE.reg.lock", State::Flock, "HKEY_LOCAL_MACHINE.reg.lock locked", 5000},
        {"the registry's lock held with fcntl", "registry/HKEY_LOCAL_MACHINE.reg.lock", State::Fcntl, "HKEY_LOCAL_MACHINE.reg.lock locked", 5000},
        {"the settings' lock a pipe", "VYN.INI.lock", State::Pipe, "not a plain file", 2000},
        {"the registry's lock a pipe", "registry/HKEY_LOCAL_MACHINE.reg.lock", State::Pipe, "not a plain file", 2000},
        {"the settings file a pipe", "VYN.INI", State::Pipe, "not a plain file", 2000},
        {"the settings folder stalled", "", State::Stalled, "does not answer", 15000},
        // The plate's own folder: Yes cannot save it, which is said within the end's own bound
        // on a request (shorter than the one a save outside the end waits); the program keeps
        // the plate, and ends once the user gives it up.
        {"the data folder stalled", "", State::DataStalled, "", 5000},
    };
    std::string original;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!original.empty()) std::ofstream(Data("Demo.plt"), std::ios::binary) << original;
        fs::remove(Config("VYN.INI"));
        ASSERT_TRUE(StartProgram({"Demo.plt"}));
        if (original.empty()) original = EndPathBytes(Data("Demo.plt"));
        // Tools > Data simulation: 0.5 into the first well.
        ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped(""));

        std::unique_ptr<vyn::test::LockHolder> holder;
        std::unique_ptr<vyn::test::StalledFolder> stalled;
        const std::string file = Config(row.file);
        switch (row.state) {
        case State::Flock:
        case State::Fcntl:
            holder = std::make_unique<vyn::test::LockHolder>(
                row.state == State::Fcntl ? vyn::test::LockHolder::Kind::Fcntl : vyn::test::LockHolder::Kind::Flock, file);
            ASSERT_TRUE(holder->Held()) << "the other program did not take " << file;
            break;
        case State::Pipe:
            fs::remove(file);
            fs::create_directories(fs::path(file).parent_path());
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            break;
        case State::Stalled:
        case State::DataStalled:
            stalled = std::make_unique<vyn::test::StalledFolder>(
                fs::path(row.state == State::Stalled ? Config("VYN.INI") : Data("Demo.plt")).parent_path().string());
            if (!stalled->Stalls()) {
                std::cout << "[ skipped row ] " << row.what << ": " << stalled->Why() << "\n";
                StopProgram();
                continue;
            }
            break;
        }
        const std::set<std::string> before = Shown();
        ASSERT_EQ(::kill(Program(), SIGTERM), 0);
        const std::string question = NewWindowSince(before, "Vyn32", Kind::Dialog, 20000);
        ASSERT_FALSE(question.empty()) << "the end asked nothing; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(question));
        const auto answered = Clock::now();
        Keys({"y"});
        if (row.state == State::DataStalled) {
            const std::set<std::string> asked = Shown();
            const std::string refused = NewWindowSince(asked, "Vyn32", Kind::Dialog, row.boundMs + 15000);
            const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - answered).count();
            ASSERT_FALSE(refused.empty()) << "the save that could not be made was not said; shown:" << ShownTitles();
            EXPECT_LT(tookMs, row.boundMs + 5000) << "the save waited on the folder";
            Keys({"Return"});
            EXPECT_FALSE(Ended(2000)) << "the end went on without the plate: " << endedHow_;
            stalled.reset();
            EXPECT_EQ(EndPathBytes(Data("Demo.plt")), original) << "the plate was written after all";
            // Asked once more, the changes given up: the program ends.
            const std::set<std::string> again = Shown();
            ASSERT_EQ(::kill(Program(), SIGTERM), 0);
            const std::string second = NewWindowSince(again, "Vyn32", Kind::Dialog, 20000);
            ASSERT_FALSE(second.empty()) << "the second end asked nothing; shown:" << ShownTitles();
            Keys({"n"});
            ASSERT_TRUE(Ended(20000)) << endedHow_;
            continue;
        }
        const bool ended = Ended(row.boundMs + 15000);
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - answered).count();
        stalled.reset();
        holder.reset();
        ASSERT_TRUE(ended) << endedHow_ << " (" << tookMs << " ms after the answer)";
        EXPECT_NE(EndPathBytes(Data("Demo.plt")), original) << "Yes did not save the plate";
        const std::string said = EndPathBytes(fs::path(Data("x")).parent_path().parent_path().string() + "/vyn.log");
        EXPECT_NE(said.find(row.said), std::string::npos) << "the terminal was not told what was left out:\n" << said;
        if (row.state == State::Pipe) {
            struct stat st {};
            EXPECT_TRUE(::lstat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe was replaced";
            fs::remove(file);
        }
    }
}

// A request to end while a reader operation runs: SIGTERM, the session's end, the logout, or the
// window manager's close of the main window, met by the operation busy with the reader and by
// each question or message a reader operation shows (the scanning reader's "Insert a plate and
// click Confirm", the port's lock refused, the simulated reader's message during the filters'
// calibration). What the operation stands in is answered as its Abort: its windows and the
// dialog it was started from go, nothing more reaches the reader, the port's lock is let go,
// and the end asks about the changed plate; Yes saves it and the program ends.
TEST_P(KeyboardComesBack, AnEndAskedDuringAReaderOperationAnswersWhatItStandsInAsAbortAndAsks)
{
    // StartedAfterTheEnd: the end is asked while the Measure dialog stands, and Start pressed then.
    enum class Stands { Busy, Confirm, LockRefused, Message, StartedAfterTheEnd };
    enum class Asker { Signal, Session, Logout, WindowManager };
    struct Row {
        const char* what;
        Stands stands;
        Asker asker;
    };
    const Row rows[] = {
        {"a busy measurement, SIGTERM", Stands::Busy, Asker::Signal},
        {"a busy measurement, the session's end", Stands::Busy, Asker::Session},
        {"a busy measurement, the window manager's close of the main window", Stands::Busy, Asker::WindowManager},
        {"the scanning reader's Confirm, SIGTERM", Stands::Confirm, Asker::Signal},
        {"the scanning reader's Confirm, the session's end", Stands::Confirm, Asker::Session},
        {"the scanning reader's Confirm, the logout", Stands::Confirm, Asker::Logout},
        {"the scanning reader's Confirm, the window manager's close of the main window", Stands::Confirm, Asker::WindowManager},
        {"the port's lock refused, the session's end", Stands::LockRefused, Asker::Session},
        {"the simulated reader's message, SIGTERM", Stands::Message, Asker::Signal},
        {"a measurement started while SIGTERM waits for the Measure dialog", Stands::StartedAfterTheEnd, Asker::Signal},
    };
    std::string original;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.asker == Asker::WindowManager && !UnderWindowManager()) continue;
        const bool session = row.asker == Asker::Session || row.asker == Asker::Logout;
#ifndef VYN_SESSION_MANAGER
        if (session) continue;
#else
        SessionManager manager;
        extraEnv_.erase("SESSION_MANAGER");
        if (session) {
            ASSERT_TRUE(manager.Start()) << "the session manager did not start";
            extraEnv_["SESSION_MANAGER"] = manager.Address();
        }
#endif
        if (!original.empty()) std::ofstream(Data("Demo.plt"), std::ios::binary) << original;
        for (const auto& e : fs::directory_iterator(LockFolder()))
            if (e.path().filename().string().rfind("LCK..", 0) == 0) fs::remove_all(e.path());
        vyn::emu::Script script;
        script.family = vyn::emu::Family::Mul;
        std::string readerSettings = "reader_type=5\n";
        if (row.stands == Stands::Confirm || row.stands == Stands::StartedAfterTheEnd) {
            script.family = vyn::emu::Family::Ostrel;
            script.subType = 1;
            script.model = "FSCH";
            readerSettings = "reader_type=2\nreader_subtype=1\n";
        } else if (row.stands == Stands::Message) {
            readerSettings = "reader_type=0\n";
        }
        vyn::emu::ReaderEmulator& reader = OwnReader(script, readerSettings);
        std::string device = fs::canonical(reader.SlavePath()).string().substr(5);  // past "/dev/"
        std::replace(device.begin(), device.end(), '/', '_');
        const std::string lock = LockFolder() + "/LCK.." + device;
        // A folder where the port's lock file belongs: the lock is refused, and said.
        if (row.stands == Stands::LockRefused) fs::create_directories(lock);
        ASSERT_TRUE(StartProgram({"Demo.plt"}));
#ifdef VYN_SESSION_MANAGER
        if (session) {
            ASSERT_FALSE(manager.Await("save-done ", 20000).empty()) << manager.Said();
        }
#endif
        if (original.empty()) original = EndPathBytes(Data("Demo.plt"));
        ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped(""));
        // Tools > Stop entry: the plate can be measured again.
        Keys({"alt+t", "Up", "Return"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());

        // The operation's windows, the dialog it was started from first.
        std::vector<std::string> windows;
        const std::set<std::string> beforeOperation = Shown();
        if (row.stands == Stands::Message) {
            // Definition > Photometer, Calibrate.
            Keys({"alt+d", "Up", "Return"});
            const std::string setup = WaitForWindow("^Setup - ", 20000);
            ASSERT_FALSE(setup.empty()) << "Photometer showed no dialog; shown:" << ShownTitles();
            ASSERT_TRUE(HasKeyboard(setup));
            Keys({"alt+c"});
            const std::string progress = WaitForWindow("^Progress", 20000);
            ASSERT_FALSE(progress.empty()) << "Calibrate showed no progress; shown:" << ShownTitles();
            windows = {setup, progress};
        } else if (row.stands == Stands::StartedAfterTheEnd) {
            Keys({"alt+a", "m"});
            const std::string measure = WaitForWindow("^Measure - ", 20000);
            ASSERT_FALSE(measure.empty()) << "no Measure dialog; shown:" << ShownTitles();
            ASSERT_TRUE(HasKeyboard(measure));
            X({"type", "405"});
            // The end waits for the user's dialog; Start is the user's answer, and the reader
            // operation it starts is no question of the user's.
            const std::set<std::string> beforeEnd = Shown();
            ASSERT_EQ(::kill(Program(), SIGTERM), 0);
            EXPECT_TRUE(NewWindowSince(beforeEnd, "Vyn32", Kind::Dialog, 1500).empty()) << "the end closed the user's dialog";
            ASSERT_FALSE(Gone(measure, 0)) << "the end closed the user's dialog";
            Keys({"Return"});
            windows = {measure};
        } else {
            Measuring measuring;
            // The lock's box comes before the progress window could take the keyboard; the
            // scanning reader's Confirm may come before it was looked at.
            ASSERT_NO_FATAL_FAILURE(StartMeasuring(measuring, "405", row.stands == Stands::Busy));
            windows = {measuring.measure, measuring.progress};
        }
        const char* question = row.stands == Stands::Confirm       ? "Confirm"
                               : row.stands == Stands::LockRefused ? "Vyn32"
                               : row.stands == Stands::Message     ? "Test"
                                                                   : nullptr;
        if (question) {
            const std::string shown = NewWindowSince(beforeOperation, question, Kind::Dialog, 20000);
            ASSERT_FALSE(shown.empty()) << "the operation asked nothing; shown:" << ShownTitles();
            ASSERT_TRUE(HasKeyboard(shown));
            windows.push_back(shown);
        }
        const std::vector<std::string> sent = reader.Commands();

        // Asked before Start, the end's question may already have come.
        const std::set<std::string> before = row.stands == Stands::StartedAfterTheEnd ? beforeOperation : Shown();
        switch (row.asker) {
        case Asker::Session:
#ifdef VYN_SESSION_MANAGER
            manager.Send("die");
#endif
            break;
        case Asker::Logout:
#ifdef VYN_SESSION_MANAGER
            manager.Send("save both 1 any 0");
#endif
            break;
        case Asker::Signal:
            if (row.stands != Stands::StartedAfterTheEnd) {
                ASSERT_EQ(::kill(Program(), SIGTERM), 0);
            }
            break;
        case Asker::WindowManager: WindowManagerClose(main_); break;
        }
        for (const std::string& window : windows)
            EXPECT_TRUE(Gone(window)) << X({"getwindowname", window}) << " stayed: the operation still waits for a user";
        const std::string asked = NewWindowSince(before, "Vyn32", Kind::Dialog, 20000);
        ASSERT_FALSE(asked.empty()) << "the end asked nothing about the changed plate; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(asked));
        // Standing at a question, the operation has said its last to the reader; a busy one
        // may still be in the middle of an exchange when the end comes.
        const bool asking = question != nullptr;
        if (asking) {
            EXPECT_EQ(reader.Commands(), sent) << "the reader was sent more after the end was asked";
        }
        if (row.stands != Stands::LockRefused) {
            EXPECT_FALSE(fs::exists(lock)) << "the port's lock is still held";
        }
        Keys({"y"});
#ifdef VYN_SESSION_MANAGER
        if (row.asker == Asker::Logout) {
            EXPECT_EQ(manager.Await("interact-done ", 20000).rfind("interact-done ", 0), 0u) << manager.Said();
            manager.Send("die");
        }
#endif
        ASSERT_TRUE(Ended(20000)) << endedHow_ << "; shown:" << ShownTitles();
        EXPECT_NE(EndPathBytes(Data("Demo.plt")), original) << "Yes did not save the plate";
        if (asking) {
            EXPECT_EQ(reader.Commands(), sent) << "the reader was sent more once the end was answered";
        }
        EXPECT_FALSE(reader.Received("SgG")) << "a plate was started after the end was asked";
    }
}

}  // namespace keyboard_comes_back

namespace keyboard_comes_back {

// The settings folder stops answering (a file system of the test's own that never answers), from
// the start or during work: the start shows its windows within its own bound and says why; a
// settings write during work (Page setup's OK) shows its wait within a moment, its Cancel gives
// the write up and the user is told; and the end ends.
TEST_P(KeyboardComesBack, AFolderThatStopsAnsweringHoldsNeitherTheStartNorTheWork)
{
    enum class When { FromTheStart, DuringWork };
    struct Row {
        const char* what;
        bool settings;  // else the data folder
        When when;
    };
    const Row rows[] = {
        {"the settings folder stalled from the start", true, When::FromTheStart},
        {"the settings folder stalled during work", true, When::DuringWork},
        // Started from another folder (a start from the data folder would wait in its change
        // into it): the start says the folder does not answer and installs nothing there.
        {"the data folder stalled from the start", false, When::FromTheStart},
    };
    auto listing = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(e.path().string());
        return names;
    };
    // Answers every box the program shows until none comes within the time; how many there were.
    auto answerBoxes = [this](int ms, std::set<std::string> seen) {
        int answered = 0;
        for (; answered < 8; ++answered) {
            const std::string box = NewWindowSince(seen, "Vyn32", Kind::Dialog, ms);
            if (box.empty()) break;
            seen.insert(box);
            Keys({"Return"});
        }
        return answered;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = fs::path(row.settings ? Config("VYN.INI") : Data("Demo.plt")).parent_path().string();
        std::unique_ptr<vyn::test::StalledFolder> stalled;
        const std::set<std::string> held = listing(folder);
        if (row.when == When::FromTheStart) {
            stalled = std::make_unique<vyn::test::StalledFolder>(folder);
            if (!stalled->Stalls()) {
                std::cout << "[ skipped row ] " << row.what << ": " << stalled->Why() << "\n";
                continue;
            }
            const auto start = Clock::now();
            ASSERT_TRUE(row.settings ? StartProgram({"Demo.plt"}) : StartProgram({}, User::Own, Home()))
                << "the start waited on the folder";
            EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count(), 30);
            // The start says why it keeps nothing there: a box, shown before the main window.
            EXPECT_GE(answerBoxes(8000, {}), 1) << "the start did not say the folder does not answer";
            main_ = WaitForWindow("^Vyn32$", 10000);
            ASSERT_FALSE(main_.empty());
        } else {
            ASSERT_TRUE(StartProgram({"Demo.plt"}));
            stalled = std::make_unique<vyn::test::StalledFolder>(folder);
            if (!stalled->Stalls()) {
                std::cout << "[ skipped row ] " << row.what << ": " << stalled->Why() << "\n";
                StopProgram();
                continue;
            }
            // File > Page setup, OK: the print settings are written. A folder that may only be
            // slow is waited for, in a window that shows within a moment and whose Cancel gives
            // the write up; the user is then told that the settings were left out.
            std::set<std::string> before = Shown();
            Keys({"alt+f", "g"});
            const std::string setup = NewWindowSince(before, "", Kind::Dialog, 20000);
            ASSERT_FALSE(setup.empty()) << "Page setup did not open; shown:" << ShownTitles();
            before = Shown();
            const auto ok = Clock::now();
            Keys({"Return"});
            const std::string waiting = NewWindowSince(before, "Waiting for a folder: VYN.INI", Kind::Any, 20000);
            const auto waitShownMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ok).count();
            ASSERT_FALSE(waiting.empty()) << "the wait on the folder did not show; shown:" << ShownTitles();
            EXPECT_LT(waitShownMs, 1000 + 3000) << "the window stood still before the wait showed";
            ASSERT_TRUE(HasKeyboard(waiting));
            before = Shown();
            Keys({"Return"});  // its Cancel
            const std::string told = NewWindowSince(before, "Vyn32", Kind::Dialog, 10000);
            ASSERT_FALSE(told.empty()) << "the settings left out were not said; shown:" << ShownTitles();
            EXPECT_TRUE(Gone(waiting, 5000)) << "the wait stayed after its Cancel";
            Keys({"Return"});
            ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        }
        // File > Exit: what was not kept is said, and the program ends.
        const std::set<std::string> before = Shown();
        Keys({"alt+F4"});
        answerBoxes(8000, before);
        const auto asked = Clock::now();
        const bool ended = Ended(20000);
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        stalled.reset();
        ASSERT_TRUE(ended) << endedHow_;
        EXPECT_LT(tookMs, 2000 + 5000) << "the end waited on the folder";
        if (!row.settings) {
            EXPECT_EQ(listing(folder), held) << "something was installed in the data folder after all";
        }
    }
}

}  // namespace keyboard_comes_back

namespace keyboard_comes_back {

// SIGTERM while a paste waits on a holder of the clipboard that never sends the data: the end
// does not act inside the paste's wait. The paste says that the holder does not answer; once that
// is answered, the end asks about the changed plate, Yes saves it and the program ends.
TEST_P(KeyboardComesBack, AnEndAskedWhileAPasteWaitsLetsThePasteSayItsOutcomeFirst)
{
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    const std::string original = EndPathBytes(Data("Demo.plt"));
    ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped(""));
    std::ofstream(Data("cells.txt")) << "0.5\t1\n";
    const std::string offers = Data("offers.log");
    ASSERT_TRUE(HolderAnswers("stall", "UTF8_STRING", Data("cells.txt"), "CLIPBOARD", offers));
    const std::set<std::string> before = Shown();
    // The request to end comes once the paste has asked the holder for its data: sent together
    // with the paste key, either may reach the program first, and an end taken first rightly asks
    // at once. Should the paste have given up before the signal comes, its message stands, and the
    // end waits for it all the same.
    Keys({"ctrl+v"});
    ASSERT_TRUE(Within(10000, [&] {
        std::error_code none;
        const auto size = std::filesystem::file_size(offers + ".data", none);
        return !none && size > 0;
    }))
        << "the paste did not ask the holder for its data";
    const auto askedForData = Clock::now();
    ASSERT_EQ(::kill(Program(), SIGTERM), 0);
    // The paste gives the holder a second for its data. A busy machine may hold the program up
    // just as that second ends, between the wait and the message that tells what became of the
    // paste, with the end's request taken meanwhile; the window system stalled across that moment
    // holds the program up there on any machine.
    std::this_thread::sleep_until(askedForData + std::chrono::milliseconds(800));
    ASSERT_NO_FATAL_FAILURE(WindowSystemStalled(700));
    const std::string told = NewWindowSince(before, "", Kind::Dialog, 20000);
    ASSERT_FALSE(told.empty()) << "nothing was said; shown:" << ShownTitles();
    EXPECT_NE(X({"getwindowname", told}), "Vyn32") << "the end asked inside the paste's wait";
    ASSERT_TRUE(HasKeyboard(told));
    const std::set<std::string> beforeEnd = Shown();
    Keys({"Return"});
    ASSERT_TRUE(Gone(told));
    const std::string asked = NewWindowSince(beforeEnd, "Vyn32", Kind::Dialog, 20000);
    ASSERT_FALSE(asked.empty()) << "the end asked nothing about the changed plate; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(asked));
    Keys({"y"});
    ASSERT_TRUE(Ended(20000)) << endedHow_ << "; shown:" << ShownTitles();
    EXPECT_NE(EndPathBytes(Data("Demo.plt")), original) << "Yes did not save the plate";
}

}  // namespace keyboard_comes_back

// The real program, started headless in an empty directory, ended by SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "test_cfg_support.h"
#include "test_process_support.h"

namespace {

namespace fs = std::filesystem;


fs::path MakeRunDirectory(bool WithSounds, const std::string& Scenario = "tyrvane.cfg") {
    char Template[] = "/tmp/tyrvane-e2e-XXXXXX";
    if (mkdtemp(Template) == nullptr) return {};
    const fs::path Dir = Template;
    std::ofstream(Dir / "tyrvane.ini") << "configuration file=" << Scenario << "\nenable log file=1\nmaximize=0\n";
    // A built-in scenario other than the default one comes as it is installed.
    if (Scenario != "tyrvane.cfg") fs::copy_file(fs::path(TYRVANE_BIN_DIR) / "run" / Scenario, Dir / Scenario);
    if (WithSounds)
        for (const auto& Entry : fs::directory_iterator(fs::path(TYRVANE_BIN_DIR) / "run"))
            if (Entry.path().extension() == ".wav") fs::copy_file(Entry.path(), Dir / Entry.path().filename());
    return Dir;
}

// The wait status of Child once it has ended; -1, after killing it, when it
// did not end within ten seconds.
int AwaitEnd(pid_t Child) {
    for (int I = 0; I < 1000; ++I) {
        int Status = 0;
        if (waitpid(Child, &Status, WNOHANG) == Child) return Status;
        usleep(10000);
    }
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
    return -1;
}

// Runs Program in Dir until it runs its game and Ready holds (or for at
// most a minute), calls BeforeSignal, sends Signal and returns the wait
// status, or -1 when it did not end within ten seconds after the signal.
// What the game writes to standard error goes to Dir/stderr.
int RunAndTerminate(const fs::path& Dir, const std::function<bool()>& Ready, int Signal = SIGTERM,
                    const char* Program = TYRVANE_BINARY, const std::function<void()>& BeforeSignal = {}) {
    const pid_t Child = fork();
    if (Child < 0) return -2;
    if (Child == 0) {
        if (chdir(Dir.c_str()) != 0) _exit(99);
        if (std::freopen("stderr", "w", stderr) == nullptr) _exit(97);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(Program, "tyrvane", static_cast<char*>(nullptr));
        _exit(98);
    }
    // What never comes is the test's failure, shown by its checks.
    AwaitWhileRunning(Child, [&] { return GameRuns(Child, Program) && Ready(); });
    if (BeforeSignal) BeforeSignal();
    kill(Child, Signal);
    return AwaitEnd(Child);
}

// Whether standard error, as far as the game has written it, holds Text.
std::function<bool()> ErrorsHold(const fs::path& Dir, std::string Text) {
    return [Dir, Text = std::move(Text)] { return ReadText(Dir / "stderr").find(Text) != std::string::npos; };
}

// The ticks in a log, and the last cycle a tick line names.
struct LogTicks {
    int Ticks = 0;
    int LastCycle = 0;
};
LogTicks TicksIn(const std::string& Log) {
    static const std::regex TickLine("time = (\\d+), cycle = (\\d+)\n");
    LogTicks Result;
    for (auto It = std::sregex_iterator(Log.begin(), Log.end(), TickLine); It != std::sregex_iterator(); ++It) {
        ++Result.Ticks;
        Result.LastCycle = std::stoi((*It)[2]);
    }
    return Result;
}

// Demo: nobody steers, so the first game starts at once.
TEST(EndToEnd, RunsLogsAndEndsCleanlyOnSigterm) {
    const fs::path Dir = MakeRunDirectory(true, "demo.cfg");
    ASSERT_FALSE(Dir.empty());
    // Ended once the log (which the game writes in blocks) shows it has
    // played past the thresholds below.
    const auto PlayedOn = [&Dir] {
        const LogTicks Seen = TicksIn(ReadText(Dir / "tyrvane.log"));
        return Seen.Ticks > 20 && Seen.LastCycle > 10;
    };
    const int Status = RunAndTerminate(Dir, PlayedOn);
    ASSERT_NE(Status, -1) << "did not end after SIGTERM";
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(Status), 0);

    const std::string Log = ReadText(Dir / "tyrvane.log");
    EXPECT_NE(Log.find("\nNew Game\n"), std::string::npos);
    const LogTicks Seen = TicksIn(Log);
    EXPECT_GT(Seen.Ticks, 20);        // about 33 a second
    EXPECT_GT(Seen.LastCycle, 10);    // the game thread kept up

    const std::string Cfg = ReadText(Dir / "demo.cfg");
    EXPECT_NE(Cfg.find("asteroid breakup distance=15\n"), std::string::npos);
    EXPECT_NE(Cfg.find("enable auto play=1\n"), std::string::npos);
    EXPECT_EQ(ReadText(Dir / "tyrvane.ini"), "configuration file=demo.cfg\nenable log file=1\nmaximize=0\n");
    fs::remove_all(Dir);
}

// The full duel, which the player steers: its first game is set up and
// then waits for a game key, which nobody presses here; the timer ticks on.
TEST(EndToEnd, TheFirstGameThePlayerSteersWaitsForAKey) {
    const fs::path Dir = MakeRunDirectory(false);
    ASSERT_FALSE(Dir.empty());
    const auto Ticked = [&Dir] { return TicksIn(ReadText(Dir / "tyrvane.log")).Ticks > 10; };
    const int Status = RunAndTerminate(Dir, Ticked);
    ASSERT_NE(Status, -1) << "did not end after SIGTERM";
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    const std::string Log = ReadText(Dir / "tyrvane.log");
    EXPECT_NE(Log.find("\nNew Game\n"), std::string::npos);
    const LogTicks Seen = TicksIn(Log);
    EXPECT_GT(Seen.Ticks, 10);
    EXPECT_EQ(Seen.LastCycle, 0) << "a cycle ran before any key was pressed";
    const std::string Cfg = ReadText(Dir / "tyrvane.cfg");
    EXPECT_NE(Cfg.find("wrap screen=0\n"), std::string::npos);
    EXPECT_EQ(ReadText(Dir / "tyrvane.ini"), "configuration file=tyrvane.cfg\nenable log file=1\nmaximize=0\n");
    fs::remove_all(Dir);
}

// Each way of being told to end from outside, also a closed terminal or
// the end of the session (SIGHUP), writes the settings and ends with
// status 0, on the desktop platform and headless.
TEST(EndToEnd, EveryEndingSignalKeepsTheSettings) {
    for (const char* Program : {TYRVANE_BINARY, TYRVANE_HEADLESS_BINARY}) {
        for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(Program) + " " + strsignal(Signal));
            const fs::path Dir = MakeRunDirectory(true);
            ASSERT_FALSE(Dir.empty());
            // The settings the start wrote go, so only the end can write them.
            const int Status = RunAndTerminate(
                Dir, [] { return true; }, Signal, Program, [&Dir] { fs::remove(Dir / "tyrvane.ini"); });
            ASSERT_NE(Status, -1) << "did not end after the signal";
            ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
            EXPECT_EQ(WEXITSTATUS(Status), 0) << ReadText(Dir / "stderr");
            EXPECT_EQ(ReadText(Dir / "tyrvane.ini"), "configuration file=tyrvane.cfg\nenable log file=1\nmaximize=0\n");
            fs::remove_all(Dir);
        }
    }
}

// A log on a full disk: told once on standard error, and the game plays on.
TEST(EndToEnd, ALogOnAFullDiskIsToldOnce) {
    const fs::path Dir = MakeRunDirectory(true);
    ASSERT_FALSE(Dir.empty());
    fs::create_symlink("/dev/full", Dir / "tyrvane.log");
    const int Status = RunAndTerminate(Dir, ErrorsHold(Dir, "logging stopped"), SIGTERM, TYRVANE_HEADLESS_BINARY);
    ASSERT_NE(Status, -1);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    const std::string Errors = ReadText(Dir / "stderr");
    const std::string Told = "Warning: Unable to write file 'tyrvane.log': No space left on device; logging stopped\n";
    const std::size_t First = Errors.find(Told);
    EXPECT_NE(First, std::string::npos) << Errors;
    EXPECT_EQ(Errors.find(Told, First + 1), std::string::npos) << "told more than once:\n" << Errors;
    fs::remove_all(Dir);
}

// A copy of the game started where one runs already, headless (where the
// question goes to standard error and the copy goes on): it names the first,
// leaves the log to it and writes no settings; the first keeps both. A lock
// left by a copy that is gone is taken over.
pid_t StartGame(const fs::path& Dir, const char* Errors) {
    const pid_t Child = fork();
    if (Child == 0) {
        if (chdir(Dir.c_str()) != 0) _exit(99);
        if (std::freopen(Errors, "w", stderr) == nullptr) _exit(97);
        execl(TYRVANE_HEADLESS_BINARY, "tyrvane", static_cast<char*>(nullptr));
        _exit(98);
    }
    return Child;
}

// SIGTERM once the game runs (before, the signal would find no handler of
// the game's), then the wait status; -1 when it did not end within ten
// seconds.
int EndGame(pid_t Child) {
    AwaitWhileRunning(Child, [&] { return GameRuns(Child, TYRVANE_HEADLESS_BINARY); });
    kill(Child, SIGTERM);
    return AwaitEnd(Child);
}

bool WaitFor(const std::function<bool()>& Done) {
    for (int I = 0; I < 1000; ++I) {
        if (Done()) return true;
        usleep(10000);
    }
    return false;
}

TEST(EndToEnd, ASecondCopyInTheDirectoryLeavesTheLogAndTheSettingsToTheFirst) {
    const fs::path Dir = MakeRunDirectory(true);
    ASSERT_FALSE(Dir.empty());
    const pid_t First = StartGame(Dir, "first.err");
    const std::string Pid = std::to_string(First) + "\n";
    ASSERT_TRUE(WaitFor([&] { return ReadText(Dir / "tyrvane.lock") == Pid; })) << "no lock file names the first";
    ASSERT_TRUE(WaitFor([&] { return ReadText(Dir / "tyrvane.log").find("time = ") != std::string::npos; }));
    // The scenario edited meanwhile, with a line the game cannot read: the
    // second copy must neither rewrite it nor back it up.
    const std::string Edited = ReadText(Dir / "tyrvane.cfg") + "no such parameter=1\n";
    std::ofstream(Dir / "tyrvane.cfg", std::ios::trunc) << Edited;
    fs::remove(Dir / "tyrvane.cfg.bak");
    const pid_t Second = StartGame(Dir, "second.err");
    const std::string Told = "Warning: Another copy of Tyrvane is running in the folder '" +
                             fs::canonical(Dir).string() + "' (process " + std::to_string(First) + ").";
    EXPECT_TRUE(WaitFor([&] { return ReadText(Dir / "second.err").find(Told) != std::string::npos; }))
        << ReadText(Dir / "second.err");
    // The second neither started the log anew nor writes the settings.
    const std::size_t LogBefore = fs::file_size(Dir / "tyrvane.log");
    fs::remove(Dir / "tyrvane.ini");
    const int SecondStatus = EndGame(Second);
    ASSERT_TRUE(WIFEXITED(SecondStatus));
    EXPECT_EQ(WEXITSTATUS(SecondStatus), 0);
    EXPECT_FALSE(fs::exists(Dir / "tyrvane.ini")) << "the second copy wrote the settings";
    EXPECT_EQ(ReadText(Dir / "tyrvane.cfg"), Edited) << "the second copy rewrote the scenario";
    EXPECT_FALSE(fs::exists(Dir / "tyrvane.cfg.bak")) << "the second copy backed up the scenario";
    EXPECT_GE(fs::file_size(Dir / "tyrvane.log"), LogBefore) << "the second copy started the log anew";
    EXPECT_EQ(ReadText(Dir / "tyrvane.lock"), Pid) << "the lock stays the first copy's";
    const int FirstStatus = EndGame(First);
    ASSERT_TRUE(WIFEXITED(FirstStatus));
    EXPECT_EQ(WEXITSTATUS(FirstStatus), 0);
    EXPECT_EQ(ReadText(Dir / "tyrvane.ini"), "configuration file=tyrvane.cfg\nenable log file=1\nmaximize=0\n");
    EXPECT_FALSE(fs::exists(Dir / "tyrvane.lock")) << "the first copy left its lock file";
    EXPECT_EQ(ReadText(Dir / "first.err").find("Another copy"), std::string::npos);

    // A lock file left by a copy that was killed.
    const pid_t Gone = fork();
    if (Gone == 0) _exit(0);
    waitpid(Gone, nullptr, 0);
    std::ofstream(Dir / "tyrvane.lock") << Gone << "\n";
    const pid_t Third = StartGame(Dir, "third.err");
    EXPECT_TRUE(WaitFor([&] { return ReadText(Dir / "tyrvane.lock") == std::to_string(Third) + "\n"; }));
    const int ThirdStatus = EndGame(Third);
    ASSERT_TRUE(WIFEXITED(ThirdStatus));
    EXPECT_EQ(ReadText(Dir / "third.err").find("Another copy"), std::string::npos) << ReadText(Dir / "third.err");
    fs::remove_all(Dir);
}

TEST(EndToEnd, SigtermEndsItEvenWhileAnErrorBoxWaits) {
    // Without the wave files start-up reports an error: on a screen a box
    // that nobody answers; headless, as here, on standard error.
    const fs::path Dir = MakeRunDirectory(false);
    ASSERT_FALSE(Dir.empty());
    const int Status = RunAndTerminate(Dir, ErrorsHold(Dir, "Error: Cannot open WAVE file 'bounce.wav'"));
    ASSERT_NE(Status, -1) << "did not end after SIGTERM";
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_TRUE(fs::exists(Dir / "tyrvane.ini"));
    const std::string Errors = ReadText(Dir / "stderr");
    EXPECT_NE(Errors.find("Error: Cannot open WAVE file 'bounce.wav': No such file or directory\n"), std::string::npos)
        << Errors;
    fs::remove_all(Dir);
}

// Before the window system exists no box can be shown: what goes wrong at
// start-up is said on standard error, and the user's edit is kept.
// Without any display: no platform named, DISPLAY and WAYLAND_DISPLAY unset,
// or DISPLAY naming a server that is not there. The game must say so in one
// line and end with status 1 by itself, not in Qt's abort.
TEST(EndToEnd, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusOne) {
    const struct {
        const char* What;
        const char* Display;   // null: unset
    } Cases[] = {
        {"no display at all", nullptr},
        {"a display that is not there", ":9871"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const fs::path Dir = MakeRunDirectory(false);
        ASSERT_FALSE(Dir.empty());
        const pid_t Child = fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            if (chdir(Dir.c_str()) != 0) _exit(99);
            if (std::freopen("stderr", "w", stderr) == nullptr) _exit(97);
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("WAYLAND_DISPLAY");
            if (Case.Display != nullptr) setenv("DISPLAY", Case.Display, 1);
            else unsetenv("DISPLAY");
            execl(TYRVANE_BINARY, "tyrvane", static_cast<char*>(nullptr));
            _exit(98);
        }
        int Status = -1;
        for (int I = 0; I < 2000 && waitpid(Child, &Status, WNOHANG) != Child; ++I) usleep(10000);
        if (!WIFEXITED(Status) && !WIFSIGNALED(Status)) {
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
            FAIL() << "it did not end by itself";
        }
        const std::string Errors = ReadText(Dir / "stderr");
        EXPECT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status) << ": " << Errors;
        EXPECT_EQ(WEXITSTATUS(Status), 1) << Errors;
        // One line, which names what it needs.
        std::string Line;
        for (std::istringstream Lines(Errors); std::getline(Lines, Line);)
            if (Line.find("DISPLAY") != std::string::npos) break;
        EXPECT_NE(Line.find("WAYLAND_DISPLAY"), std::string::npos) << Errors;
        EXPECT_NE(Line.find("needs a display"), std::string::npos) << Errors;
        EXPECT_EQ(Errors.find("Reinstalling"), std::string::npos) << Errors;
        // It ends before it touches a file.
        EXPECT_FALSE(fs::exists(Dir / "tyrvane.cfg"));
        EXPECT_FALSE(fs::exists(Dir / "tyrvane.log"));
        fs::remove_all(Dir);
    }
}

TEST(EndToEnd, StartUpProblemsAreReportedOnStandardError) {
    const fs::path Dir = MakeRunDirectory(true);
    ASSERT_FALSE(Dir.empty());
    std::ofstream(Dir / "tyrvane.ini") << "configuration file=Mine.cfg\nenable log file=1\nmaximize=0\n";
    std::ofstream(Dir / "Mine.cfg") << "gravity=lots\nspeed=2\n";
    fs::create_directory(Dir / "tyrvane.log");   // the log cannot be opened
    const auto BothReported = [&Dir] {
        const std::string Errors = ReadText(Dir / "stderr");
        return Errors.find("'tyrvane.log'") != std::string::npos && Errors.find("'Mine.cfg.bak'") != std::string::npos;
    };
    const int Status = RunAndTerminate(Dir, BothReported);
    ASSERT_NE(Status, -1) << "did not end after SIGTERM";
    const std::string Errors = ReadText(Dir / "stderr");
    EXPECT_NE(Errors.find("Error: Unable to open file 'tyrvane.log': Is a directory\n"), std::string::npos) << Errors;
    EXPECT_NE(Errors.find("Warning: File 'Mine.cfg' has lines that could not be read; the old file is kept as "
                          "'Mine.cfg.bak':\nline 1: gravity=lots\n"),
              std::string::npos)
        << Errors;
    EXPECT_EQ(ReadText(Dir / "Mine.cfg.bak"), "gravity=lots\nspeed=2\n");
    EXPECT_NE(ReadText(Dir / "Mine.cfg").find("speed=2\n"), std::string::npos);

    // A scenario path that is a directory: reported, and left alone.
    fs::remove_all(Dir / "tyrvane.log");
    fs::remove(Dir / "Mine.cfg");
    fs::create_directory(Dir / "Mine.cfg");
    ASSERT_NE(RunAndTerminate(Dir, ErrorsHold(Dir, "Unable to read file 'Mine.cfg'")), -1);
    const std::string Again = ReadText(Dir / "stderr");
    EXPECT_NE(Again.find("Error: Unable to read file 'Mine.cfg': Is a directory\n"), std::string::npos) << Again;
    EXPECT_EQ(Again.find("Unable to write"), std::string::npos) << Again;
    EXPECT_TRUE(fs::is_directory(Dir / "Mine.cfg"));
    fs::remove_all(Dir);
}

}  // namespace

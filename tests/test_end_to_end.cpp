// The real program, started headless in an empty directory, ended by SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>
#include <sstream>
#include <string>

#include "test_cfg_support.h"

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

// Runs the game in Dir for Seconds, sends SIGTERM and returns the wait
// status, or -1 when it did not end within ten seconds after the signal.
// What the game writes to standard error goes to Dir/stderr.
int RunAndTerminate(const fs::path& Dir, unsigned Seconds) {
    const pid_t Child = fork();
    if (Child < 0) return -2;
    if (Child == 0) {
        if (chdir(Dir.c_str()) != 0) _exit(99);
        if (std::freopen("stderr", "w", stderr) == nullptr) _exit(97);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(TYRVANE_BINARY, "tyrvane", static_cast<char*>(nullptr));
        _exit(98);
    }
    sleep(Seconds);
    kill(Child, SIGTERM);
    for (int I = 0; I < 1000; ++I) {
        int Status = 0;
        if (waitpid(Child, &Status, WNOHANG) == Child) return Status;
        usleep(10000);
    }
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
    return -1;
}

// The cycle numbers of the log's tick lines.
std::vector<int> LoggedCycles(const std::string& Log) {
    const std::regex TickLine("time = (\\d+), cycle = (\\d+)\n");
    std::vector<int> Cycles;
    for (auto It = std::sregex_iterator(Log.begin(), Log.end(), TickLine); It != std::sregex_iterator(); ++It)
        Cycles.push_back(std::stoi((*It)[2]));
    return Cycles;
}

// Demo: nobody steers, so the first game starts at once.
TEST(EndToEnd, RunsLogsAndEndsCleanlyOnSigterm) {
    const fs::path Dir = MakeRunDirectory(true, "demo.cfg");
    ASSERT_FALSE(Dir.empty());
    // Long enough for a sanitizer build on a loaded machine to start and
    // play well past the thresholds below.
    const int Status = RunAndTerminate(Dir, 5);
    ASSERT_NE(Status, -1) << "did not end after SIGTERM";
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(Status), 0);

    const std::string Log = ReadText(Dir / "tyrvane.log");
    EXPECT_NE(Log.find("\nNew Game\n"), std::string::npos);
    const std::vector<int> Cycles = LoggedCycles(Log);
    EXPECT_GT(Cycles.size(), 20u);   // about 33 a second
    ASSERT_FALSE(Cycles.empty());
    EXPECT_GT(Cycles.back(), 10);    // the game thread kept up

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
    const int Status = RunAndTerminate(Dir, 3);
    ASSERT_NE(Status, -1) << "did not end after SIGTERM";
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    const std::string Log = ReadText(Dir / "tyrvane.log");
    EXPECT_NE(Log.find("\nNew Game\n"), std::string::npos);
    const std::vector<int> Cycles = LoggedCycles(Log);
    EXPECT_GT(Cycles.size(), 10u);
    for (const int Cycle : Cycles) EXPECT_EQ(Cycle, 0) << "a cycle ran before any key was pressed";
    const std::string Cfg = ReadText(Dir / "tyrvane.cfg");
    EXPECT_NE(Cfg.find("wrap screen=0\n"), std::string::npos);
    EXPECT_EQ(ReadText(Dir / "tyrvane.ini"), "configuration file=tyrvane.cfg\nenable log file=1\nmaximize=0\n");
    fs::remove_all(Dir);
}

TEST(EndToEnd, SigtermEndsItEvenWhileAnErrorBoxWaits) {
    // Without the wave files start-up reports an error: on a screen a box
    // that nobody answers; headless, as here, on standard error.
    const fs::path Dir = MakeRunDirectory(false);
    ASSERT_FALSE(Dir.empty());
    const int Status = RunAndTerminate(Dir, 3);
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
TEST(EndToEnd, StartUpProblemsAreReportedOnStandardError) {
    const fs::path Dir = MakeRunDirectory(true);
    ASSERT_FALSE(Dir.empty());
    std::ofstream(Dir / "tyrvane.ini") << "configuration file=Mine.cfg\nenable log file=1\nmaximize=0\n";
    std::ofstream(Dir / "Mine.cfg") << "gravity=lots\nspeed=2\n";
    fs::create_directory(Dir / "tyrvane.log");   // the log cannot be opened
    const int Status = RunAndTerminate(Dir, 3);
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
    ASSERT_NE(RunAndTerminate(Dir, 3), -1);
    const std::string Again = ReadText(Dir / "stderr");
    EXPECT_NE(Again.find("Error: Unable to read file 'Mine.cfg': Is a directory\n"), std::string::npos) << Again;
    EXPECT_EQ(Again.find("Unable to write"), std::string::npos) << Again;
    EXPECT_TRUE(fs::is_directory(Dir / "Mine.cfg"));
    fs::remove_all(Dir);
}

}  // namespace

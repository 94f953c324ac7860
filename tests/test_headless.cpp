// The game on the null platform: it plays, logs and ends on SIGTERM without a
// window system, and its boxes go to stderr.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_cfg_support.h"

namespace {

namespace fs = std::filesystem;


int CountOf(const std::string& Text, const std::string& Part) {
    int Count = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++Count;
    return Count;
}

TEST(Headless, PlaysLogsAndEndsOnSigtermWithBoxesOnStderr) {
    char Template[] = "/tmp/tyrvane-headless-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    const fs::path Dir = Template;
    std::ofstream(Dir / "tyrvane.ini") << "configuration file=demo.cfg\nenable log file=1\nmaximize=0\n";

    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        const int Err = open((Dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (chdir(Dir.c_str()) != 0 || Err < 0 || dup2(Err, 2) < 0) _exit(99);
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(TYRVANE_HEADLESS_BINARY, "tyrvane_headless", static_cast<char*>(nullptr));
        _exit(98);
    }
    // Until the game has played a while: forty ticks and a new game logged.
    for (int Wait = 0; Wait < 2000; ++Wait) {
        const std::string Log = ReadText(Dir / "tyrvane.log");
        if (CountOf(Log, "time = ") >= 40 && CountOf(Log, "\nNew Game\n") >= 1) break;
        usleep(10000);
    }
    kill(Child, SIGTERM);
    int Status = -1;
    for (int Wait = 0; Wait < 1000 && waitpid(Child, &Status, WNOHANG) != Child; ++Wait) usleep(10000);
    if (!WIFEXITED(Status)) {
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
        FAIL() << "did not end after SIGTERM";
    }
    EXPECT_EQ(WEXITSTATUS(Status), 0);

    const std::string Log = ReadText(Dir / "tyrvane.log");
    EXPECT_GE(CountOf(Log, "time = "), 40);
    EXPECT_NE(Log.find("\nNew Game\n"), std::string::npos);
    // No wave files here: the report that a box would show is on stderr.
    EXPECT_NE(ReadText(Dir / "stderr.txt").find("Error: Cannot open WAVE file 'bounce.wav': No such file or directory\n"),
              std::string::npos);
    EXPECT_EQ(CountOf(ReadText(Dir / "demo.cfg"), "\n"), 44);
    EXPECT_EQ(ReadText(Dir / "tyrvane.ini"), "configuration file=demo.cfg\nenable log file=1\nmaximize=0\n");
    fs::remove_all(Dir);
}

}  // namespace

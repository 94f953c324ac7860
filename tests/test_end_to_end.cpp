// The real program, started headless in an empty directory with the log
// enabled, ended by SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream In(Path);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

TEST(EndToEnd, RunsLogsAndEndsCleanlyOnSigterm) {
    char Template[] = "/tmp/tyrvane-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    const std::filesystem::path Dir = Template;
    std::ofstream(Dir / "tyrvane.ini") << "configuration file=tyrvane.cfg\nenable log file=1\nmaximize=0\n";

    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        if (chdir(Template) != 0) _exit(99);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(TYRVANE_BINARY, "tyrvane", static_cast<char*>(nullptr));
        _exit(98);
    }
    sleep(2);
    kill(Child, SIGTERM);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(Status), 0);

    const std::string Log = ReadFile(Dir / "tyrvane.log");
    EXPECT_NE(Log.find("\nNew Game\n"), std::string::npos);
    std::smatch Tick;
    const std::regex TickLine("time = (\\d+), cycle = (\\d+)\n");
    ASSERT_TRUE(std::regex_search(Log, Tick, TickLine));
    int Ticks = 0, LastCycle = 0;
    for (auto It = std::sregex_iterator(Log.begin(), Log.end(), TickLine); It != std::sregex_iterator(); ++It) {
        ++Ticks;
        LastCycle = std::stoi((*It)[2]);
    }
    EXPECT_GT(Ticks, 20);        // about 66 in two seconds
    EXPECT_GT(LastCycle, 10);    // the game thread kept up

    const std::string Cfg = ReadFile(Dir / "tyrvane.cfg");
    EXPECT_NE(Cfg.find("asteroid breakup distance=15\n"), std::string::npos);
    EXPECT_NE(Cfg.find("wrap screen=0\n"), std::string::npos);
    EXPECT_EQ(ReadFile(Dir / "tyrvane.ini"), "configuration file=tyrvane.cfg\nenable log file=1\nmaximize=0\n");
    std::filesystem::remove_all(Dir);
}

}  // namespace

// Runs every test headless: Qt on its offscreen platform, SDL on its dummy
// audio driver, desktop preferences in a directory of their own, and
// message boxes answered by the tests.
//
// All tests share one process, so each must leave the process as it found
// it. After every test the runner looks for what tests tend to leave behind
// and names the test; any leftover makes the run fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "globals.h"
#include "platform/window.h"

namespace {

std::string EnvironmentValue(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value != nullptr ? Value : "(unset)";
}

struct ProcessState {
    std::string Directory;
    std::string QtPlatform;
    std::string AudioDriver;
};

ProcessState Current() {
    std::error_code Ignored;
    return {std::filesystem::current_path(Ignored).string(), EnvironmentValue("QT_QPA_PLATFORM"),
            EnvironmentValue("SDL_AUDIODRIVER")};
}

class LeftoverCheck : public ::testing::EmptyTestEventListener {
public:
    explicit LeftoverCheck(ProcessState AtStart) : Start(std::move(AtStart)) {}
    bool Found = false;

private:
    void OnTestEnd(const ::testing::TestInfo& Test) override {
        std::vector<std::string> Left;
        const ProcessState Now = Current();
        if (Now.Directory != Start.Directory) Left.push_back("the working directory " + Now.Directory);
        if (Now.QtPlatform != Start.QtPlatform || Now.AudioDriver != Start.AudioDriver)
            Left.push_back("a changed QT_QPA_PLATFORM or SDL_AUDIODRIVER");
        // There is one main window at most; without it the client rectangle is empty.
        const Rect Client = QueryWindowRect(MainClientWindow);
        if (Client.xRight != Client.xLeft) Left.push_back("a main window");
        if (MainFrameWindow != 0 || MainClientWindow != 0) Left.push_back("the main window handles");
        if (ObjectList != nullptr || FreeList != nullptr) Left.push_back("object records");
        if (LogFile != nullptr || EnableLogFile != 0) Left.push_back("the log file");
        if (Left.empty()) return;
        Found = true;
        std::string Text;
        for (const std::string& L : Left) Text += (Text.empty() ? "" : ", ") + L;
        std::fprintf(stderr, "LEFTOVER after %s.%s: %s\n", Test.test_suite_name(), Test.name(), Text.c_str());
    }
    ProcessState Start;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The desktop preferences of this process and the games it starts go to
    // a directory of its own, never the user's. A death test's child, which
    // may end without exit processing, uses its parent's.
    static char ConfigHome[] = "/tmp/tyrvane-config-XXXXXX";
    if (std::getenv("TYRVANE_TEST_CONFIG_HOME") == nullptr && mkdtemp(ConfigHome) != nullptr) {
        setenv("XDG_CONFIG_HOME", ConfigHome, 1);
        setenv("TYRVANE_TEST_CONFIG_HOME", ConfigHome, 1);
        std::atexit([] {
            std::error_code Ignored;
            std::filesystem::remove_all(ConfigHome, Ignored);
        });
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    PlatformInitialize();
    auto* Check = new LeftoverCheck(Current());
    ::testing::UnitTest::GetInstance()->listeners().Append(Check);
    const int Result = RUN_ALL_TESTS();
    if (Check->Found) {
        std::fprintf(stderr, "Some tests left state behind (LEFTOVER lines above).\n");
        return 1;
    }
    return Result;
}

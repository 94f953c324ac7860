/*
 * Puts the game's global state into a known condition before a test and clears the test's traces
 * from the process afterwards. GameTest::SetUp enters a new directory, installs a message box hook
 * and ends with ResetWorld, which replaces the canvas; TearDown takes the hook out, goes back and
 * deletes the directory. The hook reads BoxAnswer at the moment a box is shown, so a test can
 * change the answer between boxes. CountPixels and CanvasIsBlack read whichever canvas
 * MainPresentationSpace names at the time.
 */
#include "platform/canvas.h"
#include "platform/messagebox.h"
#include "test_support.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "options.h"
#include "tyrvane.h"
#include "utils.h"

std::vector<RecordedBox> RecordedBoxes;
int BoxAnswer = MBID_OK;

void ResetWorld(int Width, int Height) {
    SetDefaultOptions();
    Maximize = 0;     // as the program starts
    CfgChanged = 0;   // likewise; a mark left by another test would make Open and Exit ask
    ResetGame();
    SeedRandom(RANDOM_DEFAULT_SEED);
    // Zero means no canvas yet. A test that points MainPresentationSpace at a window's canvas must
    // set it back to 0, or the next reset destroys that one.
    if (MainPresentationSpace != 0) CanvasDestroy(MainPresentationSpace);
    MainPresentationSpace = CanvasCreate(Width, Height);
    Screen.Store(Rect{0, 0, Width, Height});
}

namespace {

// The directory of the test under way. A death test's child runs SetUp but
// never TearDown; it ends through exit, which removes the directory then.
std::string RunningTestDirectory;

void RemoveRunningTestDirectory() {
    if (RunningTestDirectory.empty()) return;
    std::error_code Ignored;
    std::filesystem::remove_all(RunningTestDirectory, Ignored);
}

}  // namespace

void GameTest::SetUp() {
    // The static registers the handler once per process, however many tests run.
    [[maybe_unused]] static const bool RemovedAtExit = std::atexit(RemoveRunningTestDirectory) == 0;
    char Template[] = "/tmp/tyrvane-test-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Directory = Template;
    RunningTestDirectory = Directory;
    OldDirectory = std::filesystem::current_path().string();
    std::filesystem::current_path(Directory);
    RecordedBoxes.clear();
    BoxAnswer = MBID_OK;
    SetMessageBoxHook([](const char* Title, const char* Text, MessageBoxIcon Icon, MessageBoxButtons Buttons) {
        RecordedBoxes.push_back({Title, Text, Icon, Buttons});
        return BoxAnswer;
    });
    ResetWorld();
}

void GameTest::TearDown() {
    ResetGame();
    SetMessageBoxesShown(1);
    SetMessageBoxHook(nullptr);
    // The process leaves the directory before it is deleted.
    std::filesystem::current_path(OldDirectory);
    std::error_code Ignored;
    std::filesystem::remove_all(Directory, Ignored);
    // An empty name turns the exit handler into a no-op once the directory is gone.
    RunningTestDirectory.clear();
}

ScopedEnvironment::ScopedEnvironment(const char* N, const std::string& Value) : Name(N) {
    const char* Current = std::getenv(N);
    // A variable set to "" counts as present, so it comes back as empty and is not unset.
    HadValue = Current != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv gave.
    if (HadValue) Old = Current;
    setenv(N, Value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (HadValue) setenv(Name.c_str(), Old.c_str(), 1);
    else unsetenv(Name.c_str());
}

int CountPixels(int Color) {
    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    int Count = 0;
    for (int C : Pixels.Colors) Count += C == Color;
    return Count;
}

bool CanvasIsBlack() {
    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    for (int C : Pixels.Colors)
        if (C != CLR_BLACK) return false;
    return true;
}

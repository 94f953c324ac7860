// Shared set-up for the tests: a fresh game world on a canvas of its own, and
// message boxes answered by the test and recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "globals.h"
#include "platform/messagebox.h"

struct RecordedBox {
    std::string Title;
    std::string Text;
    MessageBoxIcon Icon;
    MessageBoxButtons Buttons;
};

// Every box shown while the fixture lives is recorded here and answered with
// BoxAnswer (MBID_OK unless a test changes it; a question needs one of its
// own answers, such as MBID_SAVE).
extern std::vector<RecordedBox> RecordedBoxes;
extern int BoxAnswer;

// The Tyrvane defaults, Maximize 0, the game's start state (ResetGame), the
// default random seed, and a black canvas of the given size as
// MainPresentationSpace with Screen set to match.
void ResetWorld(int Width = 800, int Height = 600);

// Runs a test in a fresh temporary directory that is removed afterwards, with
// the world reset and boxes recorded. What the test left in the game's state
// is reset again at the end.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Directory;   // the temporary working directory
private:
    std::string OldDirectory;
};

// Sets an environment variable until the object goes, then puts back what
// was there before (or removes it again).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* Name, const std::string& Value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
private:
    std::string Name;
    std::string Old;
    bool HadValue;
};

// The number of pixels of a colour on the main canvas.
int CountPixels(int Color);
// True when no pixel of the main canvas is anything but black.
bool CanvasIsBlack();

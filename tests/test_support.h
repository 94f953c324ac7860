// Shared set-up for the tests: a fresh game world on a canvas of its own, and
// message boxes answered by the test and recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "globals.h"
#include "platform/platform.h"

struct RecordedBox {
    std::string Title;
    std::string Text;
    MessageBoxIcon Icon;
};

// Every box shown while the fixture lives is recorded here and answered with
// BoxAnswer (MBID_OK unless a test changes it).
extern std::vector<RecordedBox> RecordedBoxes;
extern int BoxAnswer;

// The Tyrvane defaults, the sine and cosine tables, the rotated images, empty
// object lists, the default random seed, Cycle 0, and a black canvas of the
// given size as MainPresentationSpace with Screen set to match.
void ResetWorld(int Width = 800, int Height = 600);

// Runs a test in a fresh temporary directory that is removed afterwards, with
// the world reset and boxes recorded.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Directory;   // the temporary working directory
private:
    std::string OldDirectory;
};

// The number of pixels of a colour on the main canvas.
int CountPixels(int Color);
// True when no pixel of the main canvas is anything but black.
bool CanvasIsBlack();

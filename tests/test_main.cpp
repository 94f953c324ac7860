// Runs every test headless: Qt on its offscreen platform, SDL on its dummy
// audio driver, and message boxes answered by the tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    PlatformInitialize();
    return RUN_ALL_TESTS();
}

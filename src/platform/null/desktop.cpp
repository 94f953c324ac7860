// The null platform's desktop services: a title, full screen and a banner
// that nobody sees but the tests can ask for, preferences that
// live only as long as the process, and no game controllers.
#include <string>

#include "../desktop.h"
#include "../gamecontroller.h"
#include "../preferences.h"

namespace {

int Preferences[NUM_DESKTOP_PREFERENCES] = {
    DESKTOP_PREFERENCE_DEFAULTS[0], DESKTOP_PREFERENCE_DEFAULTS[1], DESKTOP_PREFERENCE_DEFAULTS[2]};
bool FullScreenNow = false;
std::string Banner;

}  // namespace

void SetMainWindowTitle(const char*, int) {}

void SetMainWindowMinimumSize(int, int) {}

void SetMainWindowFullScreen(int FullScreen) { FullScreenNow = FullScreen != 0; }

int MainWindowFullScreen() { return FullScreenNow ? 1 : 0; }

void SetClientBanner(const char* Text) { Banner = Text != nullptr ? Text : ""; }

const char* ClientBanner() { return Banner.c_str(); }

void ReleaseHeldKeys() {}

int DesktopPreferenceValue(DesktopPreference Preference) {
    return Preference >= 0 && Preference < NUM_DESKTOP_PREFERENCES ? Preferences[Preference] : 0;
}

void SetDesktopPreference(DesktopPreference Preference, int Value) {
    if (Preference >= 0 && Preference < NUM_DESKTOP_PREFERENCES) Preferences[Preference] = Value;
}

void SetPreferencesDirectory(const char*) {
    for (int P = 0; P < NUM_DESKTOP_PREFERENCES; ++P) Preferences[P] = DESKTOP_PREFERENCE_DEFAULTS[P];
}

int StartGameControllers(WindowId, std::uint32_t) { return 0; }

void StopGameControllers() {}

void PollGameControllers() {}

int GameControllerCount() { return 0; }

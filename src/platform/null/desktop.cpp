// The null platform's desktop services: a title, full screen and a banner
// that nobody sees but the tests can ask for, no other window to bring to
// the front, preferences that live only as long as the process, and no
// game controllers.
#include <string>

#include "../desktop.h"
#include "../gamecontroller.h"
#include "../preferences.h"

namespace {

struct Defaults {
    int Values[NUM_DESKTOP_PREFERENCES];
    constexpr Defaults() : Values() {
        for (int P = 0; P < NUM_DESKTOP_PREFERENCES; ++P) Values[P] = DESKTOP_PREFERENCE_RANGES[P].Default;
    }
};
Defaults Preferences;
bool FullScreenNow = false;
std::string Banner;

}  // namespace

void SetMainWindowTitle(const char*, int) {}

void SetMainWindowMinimumSize(int, int) {}

void SetMainWindowFullScreen(int FullScreen) { FullScreenNow = FullScreen != 0; }

// The null window keeps its fixed size and shows nothing: the game's field
// is what it stores in Screen.
void SetMainWindowFieldSize(int, int) {}

double MainWindowFieldScale() { return 1.0; }

int MainWindowFullScreen() { return FullScreenNow ? 1 : 0; }

void SetClientBanner(const char* Text) { Banner = Text != nullptr ? Text : ""; }

const char* ClientBanner() { return Banner.c_str(); }

void ReleaseHeldKeys() {}

// No window system: no other copy's window either.
int BringProcessWindowToFront(int) { return -1; }

int DesktopPreferenceValue(DesktopPreference Preference) {
    return Preference >= 0 && Preference < NUM_DESKTOP_PREFERENCES ? Preferences.Values[Preference] : 0;
}

void SetDesktopPreference(DesktopPreference Preference, int Value) {
    if (Preference < 0 || Preference >= NUM_DESKTOP_PREFERENCES) return;
    const DesktopPreferenceRange& R = DESKTOP_PREFERENCE_RANGES[Preference];
    Preferences.Values[Preference] =
        R.Lowest == 0 && R.Highest == 1 ? (Value != 0 ? 1 : 0) : DesktopPreferenceInRange(Preference, Value);
}

void SetPreferencesDirectory(const char*) {
    Preferences = Defaults{};
}

int StartGameControllers(WindowId, std::uint32_t) { return 0; }

void StopGameControllers() {}

void PollGameControllers() {}

int GameControllerCount() { return 0; }

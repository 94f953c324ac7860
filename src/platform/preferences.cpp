// The desktop preferences in Qt's settings: one file in the user's
// configuration directory, tyrvane/desktop.ini, which the help window's
// size shares (desktop_settings.h). Each value is read once, when first asked for, and written
// when it changes, so a run that changes nothing writes nothing.
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "desktop_settings.h"
#include "messagebox.h"
#include "preferences.h"

namespace {

const char* const Keys[NUM_DESKTOP_PREFERENCES] = {
    "window/statusLine",
    "window/pauseWhenInactive",
    "window/fullScreen",
    "game/pilotSkill",
    "game/secondPlayer",
    "secondPlayerKeys/fire",
    "secondPlayerKeys/rotateCCW",
    "secondPlayerKeys/rotateCW",
    "secondPlayerKeys/shield",
    "secondPlayerKeys/thrust",
};

struct Cached {
    bool Read = false;
    int Value = 0;
};
Cached Values[NUM_DESKTOP_PREFERENCES];
// A failed write is told once a run (once per preferences directory).
bool FailureTold = false;

bool Known(DesktopPreference Preference) { return Preference >= 0 && Preference < NUM_DESKTOP_PREFERENCES; }

int Normalised(DesktopPreference Preference, int Value) {
    const DesktopPreferenceRange& R = DESKTOP_PREFERENCE_RANGES[Preference];
    if (R.Lowest == 0 && R.Highest == 1) return Value != 0 ? 1 : 0;
    return DesktopPreferenceInRange(Preference, Value);
}

}  // namespace

QSettings DesktopSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tyrvane"), QStringLiteral("desktop"));
}

void SetPreferencesDirectory(const char* Directory) {
    const QString Path = Directory != nullptr
                             ? QString::fromLocal8Bit(Directory)
                             : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Path);
    for (Cached& C : Values) C = Cached{};
    FailureTold = false;
}

int DesktopPreferenceValue(DesktopPreference Preference) {
    if (!Known(Preference)) return 0;
    Cached& C = Values[Preference];
    if (!C.Read) {
        bool Valid = false;
        const int Value = DesktopSettings().value(QString::fromLatin1(Keys[Preference])).toInt(&Valid);
        C.Value = Valid ? DesktopPreferenceInRange(Preference, Value) : DESKTOP_PREFERENCE_RANGES[Preference].Default;
        C.Read = true;
    }
    return C.Value;
}

void SetDesktopPreference(DesktopPreference Preference, int Value) {
    if (!Known(Preference)) return;
    Cached& C = Values[Preference];
    C.Value = Normalised(Preference, Value);
    C.Read = true;
    QSettings S = DesktopSettings();
    S.setValue(QString::fromLatin1(Keys[Preference]), C.Value);
    // Written now, so that a failure is known now (a read-only home, a full
    // disk) rather than lost in QSettings' destructor.
    S.sync();
    if (S.status() == QSettings::NoError || FailureTold) return;
    FailureTold = true;
    const QString Text = QStringLiteral("Unable to write file '%1': the desktop preferences (status line, pause "
                                        "when inactive, full screen) are kept for this run only")
                             .arg(QDir::toNativeSeparators(S.fileName()));
    ShowMessageBox(0, "Warning", Text.toLocal8Bit().constData(), MB_ICON_WARNING);
}

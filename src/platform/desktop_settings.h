// The one file of the desktop preferences, for the parts of the desktop
// platform that keep their own there (the help window's size). Not for the
// game.
#pragma once

#include <QSettings>

// Qt's settings in tyrvane/desktop.ini of the preferences directory.
QSettings DesktopSettings();

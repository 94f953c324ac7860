// What the game sets in its own environment before Qt starts: each setting
// saves work at start-up or on every frame, and a user's own choice of a
// variable stands.
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include "window_internal.h"

namespace {

// Where no session bus runs, the bus library starts one of its own for the
// X display (dbus-launch), which outlives the game, as soon as Qt's
// accessibility or SDL asks for the bus at start-up. Told that there is
// none, they go on at once without one. A session that has a bus names it,
// or has it in the runtime directory, and is left as it is.
void NoPrivateSessionBus() {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!Runtime.isEmpty() && QFileInfo::exists(Runtime + QStringLiteral("/bus"))) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// On X, Qt sends the window's picture through shared memory and then waits
// for the server to be done with it before the next paint may touch it: a
// round trip to the server and two more thread wake-ups every frame, for
// the few kilobytes a frame changes. Sent over the connection instead, as
// where no shared memory is available, the frame costs less on both sides.
void NoSharedMemoryImages() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace

void PrepareStartUpEnvironment() {
    NoPrivateSessionBus();
    NoSharedMemoryImages();
}

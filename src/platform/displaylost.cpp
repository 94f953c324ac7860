// The end of the display under the program. When its connection to the X
// server breaks, Qt's xcb layer says so on standard error and calls exit(1)
// from the message loop, with no signal and no event to the program first.
// The exit handler registered here runs then (before the destructors of
// statics); it asks the connection whether it broke, so that an ordinary
// exit runs nothing.
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

#include "window.h"

namespace {

void (*Handler)() = nullptr;
bool Registered = false;

void AtExit() {
    auto* Application = qGuiApp;
    if (Handler == nullptr || Application == nullptr) return;
    auto* X = Application->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* Connection = X != nullptr ? X->connection() : nullptr;
    if (Connection == nullptr || xcb_connection_has_error(Connection) == 0) return;
    void (*Run)() = Handler;
    Handler = nullptr;
    Run();
}

}  // namespace

void SetDisplayLostHandler(void (*H)()) {
    Handler = H;
    if (!Registered && std::atexit(AtExit) == 0) Registered = true;
}

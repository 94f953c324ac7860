// For the tests on the desktop platform: the main window as Qt's widgets,
// and letting the message loop run.
#pragma once

#include <QApplication>
#include <QMainWindow>

#include "platform/kernel.h"
#include "platform/window.h"

// The game's main window, or null while there is none.
inline QMainWindow* MainFrame() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* M = qobject_cast<QMainWindow*>(W)) return M;
    return nullptr;
}

// The client window inside it, which shows the canvas.
inline QWidget* MainClient() {
    QMainWindow* Main = MainFrame();
    return Main != nullptr ? Main->centralWidget() : nullptr;
}

// Delivers messages and Qt's events for about Milliseconds, then once more.
inline void Pump(int Milliseconds = 20) {
    for (int I = 0; I < Milliseconds / 5; ++I) {
        ProcessPendingMessages();
        SleepMilliseconds(5);
    }
    ProcessPendingMessages();
}

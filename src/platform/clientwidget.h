// The main window's client widget: it turns Qt's events into the client
// procedure's messages (ticks, paint requests, keys, posted messages) and
// shows the canvas frame by frame, with the banner over it. Not for the
// game.
//
// On X the field has a window of its own, into which the game thread puts
// each frame's changed parts as it finishes the frame (fieldwindow.h).
// Elsewhere, when the game thread finishes a frame the canvas's listener
// wakes the main thread, which repaints the changed parts at once, provided
// the frame is still the one the canvas holds (see canvas_internal.h).
//
// Threads: main thread only, but for the wake-ups (WakeForMessages and the
// canvas's frame listener), which come from any thread.
#pragma once

#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

#include "canvas_internal.h"
#include "keys.h"
#include "types.h"

class ClientWidget : public QWidget {
public:
    explicit ClientWidget(QWidget* Parent);
    ~ClientWidget() override;

    // The message queue's wake-up (window_common.h): Context is the client.
    static void WakeForMessages(void* Context);

    // The banner over the field, for the client that shows it (null for
    // none yet); it stays for a client made later.
    static void SetBanner(ClientWidget* Shown, const std::string& Text);
    static const std::string& Banner();

    void RequestPaint();

    // The field the game sees, in its own coordinates, whatever the
    // client's size (SetMainWindowFieldSize); an empty size for the
    // client's own, which the game sees otherwise. While one is held the
    // canvas has that size. Where the client has another size the field is
    // scaled (FieldScaled): the picture is painted through Qt at
    // FieldScale(), never through the field window or straight into the
    // backing store, and what lies beside it is black.
    void HoldField(QSize Field);
    QSize FieldSize() const;
    bool FieldScaled() const;
    double FieldScale() const;
    // Every held key goes up, with a WM_CHAR for each.
    void ReleaseAll();

    CanvasId Canvas;
    // The window's timers: our identifier by Qt's, which is all a timer
    // event carries. Timer events reach the widget without the signal and
    // slot machinery a QTimer adds to every tick.
    std::map<int, std::uint32_t> Timers;

    bool Painted = false;
    QEventLoop* ShownLoop = nullptr;   // waiting for the first paint

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    // Without the focus no release would ever come, so every held key goes up.
    void focusOutEvent(QFocusEvent*) override;
    // Tab is a key like any other here, not a move of the focus.
    bool focusNextPrevChild(bool) override;

private:
    QFont BannerFont() const;
    QRect BannerRect() const;
    static void DrawBanner(QPainter& Painter, const QFont& Font, const QRect& Box, const QString& Text);
    void SetFieldOverlay();
    void FitCanvas();
    QRect FieldArea() const;
    bool PlaceFieldWindow(bool MayOpen);
    void PresentFrame();
    bool CopyIntoBackingStore(const CanvasFrame& Finished);

    QSize HeldField;
    bool PaintRequested = true;
    bool Presenting = false;
    std::uint64_t PresentingNumber = 0;
    HeldKeys Keys;
};

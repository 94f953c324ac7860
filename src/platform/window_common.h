// What the desktop and the null window layers share: the main window's
// queue of posted messages, and the answers of boxes that are not shown.
// Free of Qt; not for the game.
#pragma once

#include "messagebox.h"
#include "window.h"

// The handles of the main window: its frame and its client.
constexpr WindowId FRAME_WINDOW_ID = 1;
constexpr WindowId CLIENT_WINDOW_ID = 2;

// ---------------------------------------------------------------------------
// Posted messages
//
// PostWindowMessage (any thread) queues a message while a window takes
// them, and wakes the main thread, which takes them in order. The queue's
// own lock is what hands each message over between the threads.

struct PostedMessage {
    std::uint32_t Mess;
    MessageParam Parm1;
    MessageParam Parm2;
};

// Wakes the main thread for the queue (a message has been queued) or for
// whatever else its window is told through WithOpenMessageQueue. Called
// under the queue's lock, so the window that Context stands for stays while
// it runs; it must not post.
using MessageQueueWake = void (*)(void* Context);

// The main window takes posted messages from now on; Wake(Context) is
// called for each one queued. Main thread.
void OpenMessageQueue(MessageQueueWake Wake, void* Context);
// It takes none any more; those waiting are dropped. Main thread.
void CloseMessageQueue();
// Takes the oldest message waiting; false when none waits. Main thread.
bool TakePostedMessage(PostedMessage* Message);
// True when a message waits. Main thread.
bool PostedMessageWaiting();
// Runs Use with the queue's Context under its lock while the queue is open;
// false, without running it, when it is closed. Any thread.
bool WithOpenMessageQueue(MessageQueueWake Use);

// ---------------------------------------------------------------------------
// Signals

// SIGINT, SIGTERM and SIGHUP (a closed terminal, the end of the session)
// go to Handler, which may only do what a signal handler may: both
// platforms write a byte that wakes their main thread.
void CatchTerminationSignals(void (*Handler)(int));

// ---------------------------------------------------------------------------
// Boxes

// Answers a box that is not to be shown and returns true: after
// SetMessageBoxesShown(0) by writing its text to standard error (MBID_ERROR),
// else when a test has set a hook by asking the hook. False when the box is
// to be shown.
bool AnswerMessageBoxWithoutShowing(const char* Title, const char* Text, MessageBoxIcon Icon,
                                     MessageBoxButtons Buttons, int* Answer);

// "Title: text" (or the text alone without a title) on standard error.
void ReportOnStandardError(const char* Title, const char* Text);

// What both window layers share: the queue of posted messages, the message
// box hook and the default window procedure.
#include <csignal>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

#include "messagebox.h"
#include "window.h"
#include "window_common.h"

namespace {

// Shared with the other threads, under PostedLock: the queue and whether a
// window takes it.
std::mutex PostedLock;
std::deque<PostedMessage> Posted;
// False before OpenMessageQueue and after CloseMessageQueue: a post is then refused rather than
// kept for a window that opens later.
bool QueueOpen = false;
MessageQueueWake QueueWake = nullptr;
void* QueueContext = nullptr;

// Guards BoxHook and stays held while the hook runs, so boxes reach the hook one at a time and a
// hook must not set another hook.
std::mutex HookLock;
MessageBoxButtonsHook BoxHook;
std::atomic<bool> BoxesShown{true};

}  // namespace

void OpenMessageQueue(MessageQueueWake Wake, void* Context) {
    std::lock_guard<std::mutex> Guard(PostedLock);
    QueueOpen = true;
    QueueWake = Wake;
    QueueContext = Context;
}

void CloseMessageQueue() {
    std::lock_guard<std::mutex> Guard(PostedLock);
    QueueOpen = false;
    QueueWake = nullptr;
    QueueContext = nullptr;
    // Cleared under the same lock that shuts the queue, so no post slips in between and a window
    // opened later starts with nothing waiting.
    Posted.clear();
}

// The handle is only tested for zero and is not stored, because one queue serves both the frame
// and the client.
int PostWindowMessage(WindowId Window, std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    if (Window == 0) return 0;
    std::lock_guard<std::mutex> Guard(PostedLock);
    if (!QueueOpen) return 0;
    Posted.push_back({Mess, Parm1, Parm2});
    // Still under the lock, so CloseMessageQueue has to wait until the wake is done with its
    // context.
    if (QueueWake != nullptr) QueueWake(QueueContext);
    return 1;
}

bool TakePostedMessage(PostedMessage* Message) {
    std::lock_guard<std::mutex> Guard(PostedLock);
    if (Posted.empty()) return false;
    *Message = Posted.front();
    Posted.pop_front();
    return true;
}

bool PostedMessageWaiting() {
    std::lock_guard<std::mutex> Guard(PostedLock);
    return !Posted.empty();
}

bool WithOpenMessageQueue(MessageQueueWake Use) {
    std::lock_guard<std::mutex> Guard(PostedLock);
    if (!QueueOpen) return false;
    Use(QueueContext);
    return true;
}

void ReportOnStandardError(const char* Title, const char* Text) {
    if (Title != nullptr && Title[0] != '\0') std::fprintf(stderr, "%s: %s\n", Title, Text);
    else std::fprintf(stderr, "%s\n", Text);
}

bool AnswerMessageBoxWithoutShowing(const char* Title, const char* Text, MessageBoxIcon Icon,
                                     MessageBoxButtons Buttons, int* Answer) {
    // Looked at before the hook: with boxes switched off, the hook is not asked even when one is
    // set.
    if (!BoxesShown.load()) {
        ReportOnStandardError(Title, Text);
        *Answer = MBID_ERROR;
        return true;
    }
    std::lock_guard<std::mutex> Guard(HookLock);
    if (!BoxHook) return false;
    *Answer = BoxHook(Title, Text, Icon, Buttons);
    return true;
}

void SetMessageBoxesShown(int Shown) { BoxesShown.store(Shown != 0); }

void SetMessageBoxHook(MessageBoxButtonsHook Hook) {
    std::lock_guard<std::mutex> Guard(HookLock);
    BoxHook = std::move(Hook);
}

void SetMessageBoxHook(MessageBoxHook Hook) {
    // An empty hook must not be wrapped: the lambda around it would count as a set hook and then
    // call nothing.
    if (!Hook) {
        SetMessageBoxHook(nullptr);
        return;
    }
    // Adapts the three-argument hook to the stored four-argument form by dropping the buttons.
    SetMessageBoxHook(MessageBoxButtonsHook(
        [Answer = std::move(Hook)](const char* Title, const char* Text, MessageBoxIcon Icon, MessageBoxButtons) {
            return Answer(Title, Text, Icon);
        }));
}

void SetMessageBoxHook(std::nullptr_t) { SetMessageBoxHook(MessageBoxButtonsHook()); }

MessageResult DefaultWindowProcedure(WindowId Window, std::uint32_t Mess, MessageParam, MessageParam) {
    if (Mess == WM_CLOSE) PostWindowMessage(Window, WM_QUIT, 0, 0);
    return 0;
}

void CatchTerminationSignals(void (*Handler)(int)) {
    struct sigaction Action {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    // System calls that a signal interrupts are restarted where the system allows it, instead of
    // failing with EINTR.
    Action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
    // A closed terminal or the end of the session: the same ordered end,
    // which keeps the settings.
    sigaction(SIGHUP, &Action, nullptr);
}

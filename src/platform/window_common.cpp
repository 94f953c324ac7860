// What both window layers share: the message box hook and the default
// window procedure.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "window_common.h"

namespace {

std::mutex HookLock;
MessageBoxHook BoxHook;
std::atomic<bool> BoxesShown{true};

}  // namespace

void ReportOnStandardError(const char* Title, const char* Text) {
    if (Title != nullptr && Title[0] != '\0') std::fprintf(stderr, "%s: %s\n", Title, Text);
    else std::fprintf(stderr, "%s\n", Text);
}

bool AnswerMessageBoxWithoutShowing(const char* Title, const char* Text, MessageBoxIcon Icon, int* Answer) {
    if (!BoxesShown.load()) {
        ReportOnStandardError(Title, Text);
        *Answer = MBID_ERROR;
        return true;
    }
    std::lock_guard<std::mutex> Guard(HookLock);
    if (!BoxHook) return false;
    *Answer = BoxHook(Title, Text, Icon);
    return true;
}

void SetMessageBoxesShown(int Shown) { BoxesShown.store(Shown != 0); }

void SetMessageBoxHook(MessageBoxHook Hook) {
    std::lock_guard<std::mutex> Guard(HookLock);
    BoxHook = std::move(Hook);
}

MessageResult DefaultWindowProcedure(WindowId Window, std::uint32_t Mess, MessageParam, MessageParam) {
    if (Mess == WM_CLOSE) PostWindowMessage(Window, WM_QUIT, 0, 0);
    return 0;
}

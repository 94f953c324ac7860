// What both window layers share: the message box hook and the default
// window procedure.
#include <mutex>
#include <utility>

#include "window_common.h"

namespace {

std::mutex HookLock;
MessageBoxHook BoxHook;

}  // namespace

bool AnswerMessageBoxByHook(const char* Title, const char* Text, MessageBoxIcon Icon, int* Answer) {
    std::lock_guard<std::mutex> Guard(HookLock);
    if (!BoxHook) return false;
    *Answer = BoxHook(Title, Text, Icon);
    return true;
}

void SetMessageBoxHook(MessageBoxHook Hook) {
    std::lock_guard<std::mutex> Guard(HookLock);
    BoxHook = std::move(Hook);
}

MessageResult DefaultWindowProcedure(WindowId Window, std::uint32_t Mess, MessageParam, MessageParam) {
    if (Mess == WM_CLOSE) PostWindowMessage(Window, WM_QUIT, 0, 0);
    return 0;
}

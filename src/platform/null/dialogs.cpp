// The null platform's dialogs: there is no window system to show one, so a
// dialog cannot be run (RunDialog says so with DID_ERROR) and no control
// exists. The file dialog asks the test's hook, and without one is
// cancelled.
//
// This is the place for the null forms of everything the desktop platform
// shows in windows of its own (dialogs, the help viewer): each call of
// platform.h needs one here, so that the null platform links with any game.
#include <string.h>

#include <mutex>
#include <string>
#include <utility>

#include "../platform.h"

namespace {

std::mutex HookLock;
FileDialogHook FileHook;

}  // namespace

int RunDialog(WindowId, int, DialogProcedure) { return DID_ERROR; }

void DismissDialog(WindowId, int) {}

std::uint32_t DefaultDialogProcedure(WindowId, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }

int QueryDialogId(WindowId) { return 0; }

int SetDialogFocus(WindowId, int) { return 0; }

void SetDialogHook(DialogHook) {}

int SetDialogItemText(WindowId, int, const char*) { return 0; }

int QueryDialogItemText(WindowId, int, int Size, char* Buffer) {
    if (Buffer != nullptr && Size > 0) Buffer[0] = '\0';
    return -1;
}

int QueryDialogItemTextLength(WindowId, int) { return -1; }

int EnableDialogItem(WindowId, int, int) { return 0; }

int IsDialogItemEnabled(WindowId, int) { return 0; }

std::intptr_t SendDialogItemMessage(WindowId, int, std::uint32_t, DialogParam, DialogParam) { return 0; }

char* ShowFileDialog(WindowId, const char* Title, const char* InitialName, const char*, int Open) {
    std::string Chosen;
    {
        std::lock_guard<std::mutex> Guard(HookLock);
        if (!FileHook) return nullptr;
        Chosen = FileHook(Title, InitialName, Open);
    }
    return Chosen.empty() ? nullptr : strdup(Chosen.c_str());
}

void SetFileDialogHook(FileDialogHook Hook) {
    std::lock_guard<std::mutex> Guard(HookLock);
    FileHook = std::move(Hook);
}

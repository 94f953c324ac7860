/*
 * Runs test dialogs and logs the messages their procedures receive, sharing state through globals.
 * RunFields stores a field table and builds its map, then hands over to RunDriven, which installs
 * a hook and runs the dialog. While it runs, FieldProcedure passes messages to the field framework
 * using that same table and map, so both must be set before the dialog starts. Notifications and
 * Commands then filter the log, which is emptied only in SetUp.
 */
#include "platform/dialogs.h"
#include "platform/window.h"
#include "test_dialog_support.h"

#include <cstring>

namespace {

// Each entry of the included list becomes one array element, its comma supplied by the macro.
#define DIALOG(...) DialogRow(__VA_ARGS__),
#define CONTROL(...) ControlRow(__VA_ARGS__),
#define DIALOG_END() DialogEndRow(),
constexpr DialogTemplateRow TestTemplates[] = {
#include "test_dialogs.inc"
};
#undef DIALOG
#undef CONTROL
#undef DIALOG_END

}  // namespace

std::vector<DialogMessage> DialogMessages;
std::function<std::uint32_t(WindowId Dialog)> InitDialog;
std::function<void()> BeforeDrive;
const FieldDescriptorStruct* FieldTable = nullptr;
FieldMap FieldTableMap;
int InitResult = -1;

std::uint32_t RecordingProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    DialogMessages.push_back({Mess, Parm1, Parm2});
    if (Mess == WM_INITDLG && InitDialog) return InitDialog(Dialog);
    return DefaultDialogProcedure(Dialog, Mess, Parm1, Parm2);
}

std::uint32_t FieldProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    DialogMessages.push_back({Mess, Parm1, Parm2});
    switch (Mess) {
    case WM_INITDLG:
        InitResult = DialogInitialize(Dialog, FieldTable, FieldTableMap);
        return 0;
    case WM_COMMAND:
        // Capture comes before the default procedure, which dismisses the dialog on a command.
        if ((Parm1 & 0xffff) == DID_OK) DialogCapture(Dialog, FieldTable, FieldTableMap);
        break;
    case WM_CONTROL:
        DialogRespond(Dialog, Mess, Parm1, Parm2, FieldTableMap);
        DialogValidate(Dialog, Mess, Parm1, Parm2, FieldTableMap);
        break;
    default:
        break;
    }
    return DefaultDialogProcedure(Dialog, Mess, Parm1, Parm2);
}

void DialogTest::SetUp() {
    SetExtraDialogTemplates(TestTemplates, static_cast<int>(std::size(TestTemplates)));
    DialogMessages.clear();
    InitDialog = nullptr;
    std::memset(FieldTableMap, 0, sizeof FieldTableMap);
    FieldTable = nullptr;
    // Stays -1 until WM_INITDLG stores what DialogInitialize returned.
    InitResult = -1;
}

void DialogTest::TearDown() {
    SetDialogHook(nullptr);
    SetExtraDialogTemplates(nullptr, 0);
    InitDialog = nullptr;
    std::memset(FieldTableMap, 0, sizeof FieldTableMap);
    FieldTable = nullptr;
}

int RunDriven(int ResourceId, DialogProcedure Procedure, std::function<void(WindowId Dialog)> Drive) {
    SetDialogHook([Drive](WindowId Dialog, int) {
        if (BeforeDrive) BeforeDrive();
        Drive(Dialog);
    });
    const int Result = RunDialog(0, ResourceId, Procedure);
    // Without this, a later RunDialog in the same test would be driven by the old hook.
    SetDialogHook(nullptr);
    return Result;
}

int RunFields(int ResourceId, const FieldDescriptorStruct* Fields, const std::function<void(WindowId Dialog)>& Edit) {
    FieldTable = Fields;
    InitFieldMap(Fields, FieldTableMap);
    // Capturing Edit by reference works because the hook is removed before RunDriven returns.
    return RunDriven(ResourceId, FieldProcedure, [&](WindowId Dialog) {
        Edit(Dialog);
        SendDialogItemMessage(Dialog, DID_OK, BM_CLICK, 0, 0);
    });
}

FieldDescriptorStruct EntryField(int Id, void* Value, int Flags, int MaxLineSize) {
    return {ENTRY_CONTROL, Id, Value, Flags, nullptr, 0, MaxLineSize, nullptr, nullptr, nullptr, nullptr, nullptr};
}

std::string DialogText(WindowId Dialog, int Id) {
    char Buffer[1000];
    // A negative result means no text could be read; an empty control gives "" instead.
    return QueryDialogItemText(Dialog, Id, sizeof Buffer, Buffer) >= 0 ? Buffer : "<none>";
}

std::vector<std::pair<int, int>> Notifications() {
    std::vector<std::pair<int, int>> Result;
    // Parm1 packs the control id in its low 16 bits and the code above them: 0x00040065 becomes
    // (101, 4).
    for (const DialogMessage& M : DialogMessages)
        if (M.Mess == WM_CONTROL) Result.emplace_back(static_cast<int>(M.Parm1 & 0xffff), static_cast<int>(M.Parm1 >> 16));
    return Result;
}

std::vector<std::uint32_t> Commands() {
    std::vector<std::uint32_t> Result;
    for (const DialogMessage& M : DialogMessages)
        if (M.Mess == WM_COMMAND) Result.push_back(M.Parm1 & 0xffff);
    return Result;
}

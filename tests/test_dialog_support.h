// Test dialogs on either platform: templates of the tests' own, a procedure
// that records what it receives, a procedure that runs a field table, and
// the hook that drives a dialog. Nothing here needs Qt.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogfields.h"
#include "platform/dialogs.h"

// The resource ids of the test templates (tests/test_dialogs.inc).
enum : int {
    FORM_DIALOG = 9001,     // labels, entry fields, a check box, OK, Cancel, Help
    KINDS_DIALOG = 9002,    // one control of every other kind
    EMPTY_DIALOG = 9003,    // no control at all
    KEYS_DIALOG = 9004,     // a labelled entry field that takes key presses, OK
};

struct DialogMessage {
    std::uint32_t Mess;
    std::uint32_t Parm1;
    std::uint32_t Parm2;
};

// Everything RecordingProcedure and FieldProcedure received, in order.
extern std::vector<DialogMessage> DialogMessages;
// Records the message; WM_INITDLG may be answered by InitDialog; the rest
// goes to DefaultDialogProcedure, so every command dismisses with its id.
std::uint32_t RecordingProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2);
extern std::function<std::uint32_t(WindowId Dialog)> InitDialog;

// The test templates are in place and the recording empty while a test of
// this fixture runs; hooks, templates and the field map are gone afterwards.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs the dialog with Drive as its hook (Drive must end it). BeforeDrive,
// when set, runs first (the desktop's tests wait there for the window).
int RunDriven(int ResourceId, DialogProcedure Procedure, std::function<void(WindowId Dialog)> Drive);
extern std::function<void()> BeforeDrive;

// A dialog procedure over a field table, as the option dialogs use one:
// DialogInitialize on WM_INITDLG (its result in InitResult), DialogCapture
// on OK, DialogRespond and DialogValidate on every WM_CONTROL.
extern const FieldDescriptorStruct* FieldTable;
extern FieldMap FieldTableMap;
extern int InitResult;
std::uint32_t FieldProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2);
// Shows Fields in the dialog, lets Edit change the controls, then presses
// OK (unless Edit has ended the dialog itself).
int RunFields(int ResourceId, const FieldDescriptorStruct* Fields,
              const std::function<void(WindowId Dialog)>& Edit = [](WindowId) {});

// An entry field's descriptor.
FieldDescriptorStruct EntryField(int Id, void* Value, int Flags, int MaxLineSize = 0);

// A control's text ("<none>" when there is no such control).
std::string DialogText(WindowId Dialog, int Id);
// The notifications of WM_CONTROL recorded so far, as (id, code) pairs, and
// the commands.
std::vector<std::pair<int, int>> Notifications();
std::vector<std::uint32_t> Commands();

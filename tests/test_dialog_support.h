// Test dialogs: templates of the tests' own, a procedure that records what
// it receives, and the keys and widgets of an open dialog.
#pragma once

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/platform.h"

// The resource ids of the test templates (tests/test_dialogs.inc).
enum : int {
    FORM_DIALOG = 9001,     // labels, entry fields, a check box, OK, Cancel, Help
    KINDS_DIALOG = 9002,    // one control of every other kind
    EMPTY_DIALOG = 9003,    // no control at all
};

struct DialogMessage {
    std::uint32_t Mess;
    std::uint32_t Parm1;
    std::uint32_t Parm2;
};

// Everything RecordingProcedure received, in order.
extern std::vector<DialogMessage> DialogMessages;
// Records the message; WM_INITDLG may be answered by InitDialog; the rest
// goes to DefaultDialogProcedure, so every command dismisses with its id.
std::uint32_t RecordingProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2);
extern std::function<std::uint32_t(WindowId Dialog)> InitDialog;

// The test templates are in place and the recording empty while a test of
// this fixture runs; hooks and templates are gone afterwards.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs the dialog with Drive as its hook (Drive must end it).
int RunDriven(int ResourceId, DialogProcedure Procedure, std::function<void(WindowId Dialog)> Drive);

// The open dialog's window and one of its controls.
QWidget* DialogWindow();
QWidget* ControlWidget(int Id);
// A key pressed and released on whatever has the focus (the dialog itself
// when nothing has).
void Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
void Type(const char* Text);
// The notifications of WM_CONTROL recorded so far, as (id, code) pairs.
std::vector<std::pair<int, int>> Notifications();
std::vector<std::uint32_t> Commands();

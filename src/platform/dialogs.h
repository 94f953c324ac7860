// platform dialogs: modal dialogs built from templates, and their controls.
//
// A dialog is a template (resources/tyrvane_dialogs.inc) plus one dialog
// procedure of the same form as a window procedure. The procedure receives
// WM_INITDLG once the controls exist, WM_COMMAND when a push button is
// pressed (Enter presses the default button; Escape and closing the dialog
// give DID_CANCEL), WM_CONTROL for control notifications and WM_HELP for F1.
// What it does not finish itself it hands to DefaultDialogProcedure.
//
// Controls are addressed by the dialog and the control id of the template.
// Positions and sizes in templates are dialog units with the origin at the
// bottom left; a horizontal unit is a quarter of the dialog font's average
// character width, a vertical unit an eighth of its height, so a dialog
// grows with the font and the screen scale and nothing clips.
//
// Threads: dialogs belong to the main thread and run modally there; every
// call here is for the main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "types.h"

// ---------------------------------------------------------------------------
// Dialog messages (sent to a dialog procedure)

enum : std::uint32_t {
    WM_INITDLG = 0x003b,   // the controls exist; nothing is shown yet
    WM_CONTROL = 0x0030,   // Parm1: control id in the low 16 bits, notification in the high 16
    WM_HELP = 0x0022,      // F1; Parm1: id of the control that has the focus (0 for none)
};

// Notification codes of WM_CONTROL (high 16 bits of Parm1).
enum : std::uint16_t {
    EN_SETFOCUS = 0x0001,    // entry field or multi-line edit gained the focus
    EN_KILLFOCUS = 0x0002,   // ... lost it
    EN_CHANGE = 0x0004,      // ... its text changed
    EN_KEY = 0x0008,         // a key-taking entry field (DS_KEYCAPTURE): a key was pressed in it;
                             // Parm2: the key's 16-bit code, as WM_CHAR gives it
    BN_CLICKED = 0x0001,     // check box (or push button) clicked
    LN_SELECT = 0x0001,      // combo box selection changed
    SPBN_CHANGE = 0x0020,    // spin button value changed
};

// Push button ids with a meaning of their own.
enum : int {
    DID_OK = 1,
    DID_CANCEL = 2,
    DID_ERROR = 0xffff,      // RunDialog: the dialog could not be shown
};

// ---------------------------------------------------------------------------
// Templates: one row per dialog and per control, in the order of
// resources/tyrvane_dialogs.inc. The platform reads the table; the game names
// dialogs by their resource id.
//
//   DIALOG(ResourceId, FrameId, "Title", Width, Height)
//     CONTROL(Kind, Id, "Text", X, Y, Width, Height, Styles, TextLimit)
//   DIALOG_END()
//
// Text carries its mnemonic after a tilde ("~OK"; "~~" is a tilde itself).
// TextLimit (entry fields) is the number of characters the field takes, 0
// for the default of 32. The template's height includes a title bar of
// DIALOG_TITLE_UNITS; the window manager draws its own above the dialog's
// area, so that area is lower by as much, yet always reaches
// DIALOG_MARGIN_UNITS above the highest control. Controls appear in the order of their rows, and
// Tab visits the tab stops in that order. A static text's mnemonic gives the
// focus to the next control of the template; a static text beside a taller
// control of its row is centred on that control's line. A control whose
// style needs more height than its template gives it grows about its centre.

enum DialogControlKind : int {
    DLG_PUSH_BUTTON,
    DLG_ENTRY_FIELD,
    DLG_CHECK_BOX,
    DLG_STATIC_TEXT,
    DLG_COMBO_BOX,
    DLG_SPIN_BUTTON,
    DLG_MULTILINE_EDIT,
};

// Style bits of a control row.
enum : std::uint32_t {
    DS_DEFAULT = 0x0001,        // push button: the default button (Enter)
    DS_TABSTOP = 0x0002,        // reached by Tab
    DS_GROUP = 0x0004,          // starts a group (arrow keys move within one)
    DS_AUTOCHECKBOX = 0x0008,   // check box that toggles itself when clicked
    DS_CENTER = 0x0010,         // static text: centred
    DS_LEFT = 0x0020,           // entry field: text left-aligned
    DS_READONLY = 0x0040,       // entry field or multi-line edit: not editable
    DS_KEYCAPTURE = 0x0080,     // entry field: a key without a character (an arrow, F2, Home...) or
                                // Space is not typed but reported (EN_KEY); characters, Backspace,
                                // Tab, Enter, Escape, F1 and keys with Ctrl or Alt work as ever
};

constexpr int DIALOG_TITLE_UNITS = 10;
constexpr int DIALOG_MARGIN_UNITS = 4;

// The rows as data. A file of DIALOG/CONTROL/DIALOG_END lines becomes a
// table when its includer defines the three names as these makers:
//   #define DIALOG(...) DialogRow(__VA_ARGS__),
//   #define CONTROL(...) ControlRow(__VA_ARGS__),
//   #define DIALOG_END() DialogEndRow(),
enum DialogRowKind : int { DLG_ROW_DIALOG, DLG_ROW_CONTROL, DLG_ROW_END };

struct DialogTemplateRow {
    DialogRowKind Row;
    DialogControlKind Kind;   // control rows
    int Id;                   // the resource id of a dialog row, the control id of a control row
    int FrameId;              // dialog rows: the dialog's own window id
    const char* Text;         // the title, or the control's text
    int X, Y, Width, Height;  // dialog units, origin bottom left (a dialog row: its size)
    std::uint32_t Styles;
    int TextLimit;
};

constexpr DialogTemplateRow DialogRow(int ResourceId, int FrameId, const char* Title, int Width, int Height) {
    return {DLG_ROW_DIALOG, DLG_PUSH_BUTTON, ResourceId, FrameId, Title, 0, 0, Width, Height, 0, 0};
}
constexpr DialogTemplateRow ControlRow(DialogControlKind Kind, int Id, const char* Text, int X, int Y, int Width,
                                       int Height, std::uint32_t Styles, int TextLimit) {
    return {DLG_ROW_CONTROL, Kind, Id, 0, Text, X, Y, Width, Height, Styles, TextLimit};
}
constexpr DialogTemplateRow DialogEndRow() {
    return {DLG_ROW_END, DLG_PUSH_BUTTON, 0, 0, nullptr, 0, 0, 0, 0, 0, 0};
}

// Templates of the caller's own (tests), looked up before the program's:
// Count rows of whole dialogs. The rows must stay valid until they are
// replaced; a null table (or 0 rows) removes them.
void SetExtraDialogTemplates(const DialogTemplateRow* Rows, int Count);

// ---------------------------------------------------------------------------
// Running a dialog

using DialogProcedure = std::uint32_t (*)(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1,
                                          std::uint32_t Parm2);

// Builds the dialog ResourceId from its template, centred on Owner (the main
// window), sends it WM_INITDLG and runs it modally until DismissDialog.
// Returns the dismissal result, or DID_ERROR when there is no such template
// or no window system. Ends at once (with DID_CANCEL) when the program quits.
int RunDialog(WindowId Owner, int ResourceId, DialogProcedure Procedure);
// Ends the modal loop of RunDialog, which then returns Result.
void DismissDialog(WindowId Dialog, int Result);
// WM_COMMAND: dismisses with the command id. WM_INITDLG: returns 0 (the
// first tab stop gets the focus). Everything else: 0.
std::uint32_t DefaultDialogProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1,
                                     std::uint32_t Parm2);
// The frame id of the dialog's template (its own window id).
int QueryDialogId(WindowId Dialog);
// Gives the keyboard focus to a control (ControlId 0: the dialog itself).
// Returns 1 on success. A control that loses or gains the focus this way
// notifies as it does when the user moves the focus.
int SetDialogFocus(WindowId Dialog, int ControlId);
// The id of the control that has the focus, 0 when none has.
int QueryDialogFocus(WindowId Dialog);

// Tests drive dialogs here instead of a person: the hook runs inside the
// modal loop once the dialog is shown (WM_INITDLG done) and may type into it,
// press keys and buttons (through the controls' own calls below, BM_CLICK,
// or real key events) and must end it: a dialog still open when the hook
// returns ends with DID_ERROR. An empty hook shows real dialogs.
using DialogHook = std::function<void(WindowId Dialog, int ResourceId)>;
void SetDialogHook(DialogHook Hook);

// ---------------------------------------------------------------------------
// Controls

// The text of a control (entry field, multi-line edit, static text, check
// box, button; a combo box's or spin button's shown entry). Texts are
// Latin-1; a character beyond it reads as '?'. An entry field keeps at most
// its text limit of a text that is set.
// SetDialogItemText returns 1 on success, 0 for no such control (or a combo
// box or spin button, whose entries are set by their messages).
int SetDialogItemText(WindowId Dialog, int ControlId, const char* Text);
// Copies at most Size - 1 characters and a terminating zero into Buffer;
// returns the number copied, or -1 for no such control.
int QueryDialogItemText(WindowId Dialog, int ControlId, int Size, char* Buffer);
// The label of a control: the text of the static text that comes before it
// in the template, without its mnemonic's tilde ("" when none does), as
// QueryDialogItemText copies; -1 for no such control. Messages about a
// field name it so.
int QueryDialogItemLabel(WindowId Dialog, int ControlId, int Size, char* Buffer);
// The length of the control's whole text, or -1 for no such control.
int QueryDialogItemTextLength(WindowId Dialog, int ControlId);
// The tip a control shows while the pointer rests on it, also its
// description for screen readers; "" removes it. Latin-1, as texts are.
// Returns 1 on success, 0 for no such control.
int SetDialogItemTip(WindowId Dialog, int ControlId, const char* Text);
// Enables (Enable != 0) or disables a control; returns 1 on success.
int EnableDialogItem(WindowId Dialog, int ControlId, int Enable);
int IsDialogItemEnabled(WindowId Dialog, int ControlId);

// Control messages, as the field framework sends them. Parameters and the
// result are wide enough for a pointer. Sending to no such control, or a
// message the control's kind does not take, returns 0.
using DialogParam = std::uintptr_t;

enum ControlMessage : std::uint32_t {
    EM_SETTEXTLIMIT = 1,      // P1: characters; returns 1
    BM_SETCHECK,              // P1: 0 or 1; returns the previous state
    BM_QUERYCHECK,            // returns 0 or 1
    LM_INSERTITEM,            // P1: index (LIT_END: at the end), P2: const char*; returns the index
    LM_SELECTITEM,            // P1: index, P2: 1 select / 0 deselect; returns 1
    LM_QUERYSELECTION,        // returns the selected index, or LIT_NONE
    SPBM_SETARRAY,            // P1: const char* const* entries, P2: count; returns 1 (0 on failure)
    SPBM_SETCURRENTVALUE,     // P1: index; returns 1 (0 when out of range)
    SPBM_QUERYVALUE,          // P1: int* the current index; returns 1 on success
    MLM_SETIMPORTEXPORT,      // P1: char* transfer buffer, P2: its size; returns 1
    MLM_FORMAT,               // P1: MLFIE_NOTRANS; returns 1
    MLM_DELETE,               // P1: first character, P2: count; returns the number deleted
    MLM_IMPORT,               // P1: int* insertion point (advanced), P2: length; returns the number imported
    MLM_EXPORT,               // P1: int* first character (advanced), P2: int* count (left to export); returns the number exported
    BM_CLICK,                 // push button or check box: clicked as by the user; returns 1
    EM_KEYPRESS,              // P1: a key's 16-bit code: a DS_KEYCAPTURE entry field takes it as
                              // pressed (EN_KEY) and returns 1; 0 for a key it leaves to typing
    BM_SETDEFAULT,            // push button: becomes the default button (Enter), in place of the
                              // one before; returns 1
};

// Whether a key-taking entry field reports the key of this code rather
// than leaving it to typing (see DS_KEYCAPTURE).
bool KeyIsCaptured(std::uint16_t Code);

constexpr DialogParam LIT_END = static_cast<DialogParam>(-1);
constexpr std::intptr_t LIT_NONE = -1;
constexpr DialogParam MLFIE_NOTRANS = 1;

std::intptr_t SendDialogItemMessage(WindowId Dialog, int ControlId, std::uint32_t Message,
                                    DialogParam Parm1, DialogParam Parm2);

// The null platform's dialogs: a dialog whose controls live in memory.
//
// There is no one to look at a dialog here, so a dialog runs only when a
// test's hook drives it: RunDialog builds the controls from the template,
// sends WM_INITDLG, gives the first tab stop the focus as if the dialog were
// shown, runs the hook, and returns what the dialog was dismissed with.
// Without a hook it returns DID_ERROR at once. The controls take the same
// messages as the desktop's and notify the same way, with no keyboard: the
// hook sets texts, clicks (BM_CLICK) and moves the focus (SetDialogFocus).
// The file dialog asks the test's hook, and without one is cancelled.
//
// This is the place for the null forms of the dialogs and the file dialog:
// each call of dialogs.h and filedialog.h needs one here, so that the null
// platform links with any game.
#include <string.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "../dialog_common.h"
#include "../dialogs.h"
#include "../filedialog.h"
#include "../window.h"

namespace {

constexpr int DEFAULT_TEXT_LIMIT = 32;

struct Control {
    const DialogTemplateRow* Row = nullptr;
    std::string Text;
    bool Enabled = true;
    int TextLimit = DEFAULT_TEXT_LIMIT;   // entry fields
    int Check = 0;                        // check boxes
    std::vector<std::string> Items;       // combo boxes: the list; spin buttons: the entries
    int Selection = -1;                   // combo boxes: the selected item; spin buttons: the entry shown
    MultilineBuffer Exchange;             // multi-line edits
};

struct Dialog {
    WindowId Handle = 0;
    DialogTemplate Template;
    DialogProcedure Procedure = nullptr;
    std::vector<Control> Controls;
    int Focus = -1;        // index of the control with the focus
    bool Shown = false;    // focus moves notify only once the dialog is up
    bool Ended = false;
    int Result = DID_ERROR;
};

std::map<WindowId, Dialog*> OpenDialogs;
WindowId NextHandle = 0x10000;
DialogHook Hook;

std::mutex FileHookLock;
FileDialogHook FileHook;

Dialog* FindDialog(WindowId Handle) {
    const auto Found = OpenDialogs.find(Handle);
    return Found != OpenDialogs.end() ? Found->second : nullptr;
}

int IndexOf(const Dialog& D, int Id) {
    for (std::size_t I = 0; I < D.Controls.size(); ++I)
        if (D.Controls[I].Row->Id == Id) return static_cast<int>(I);
    return -1;
}

Control* FindControl(WindowId Handle, int Id, Dialog** Owner = nullptr) {
    Dialog* D = FindDialog(Handle);
    if (D == nullptr) return nullptr;
    if (Owner != nullptr) *Owner = D;
    const int I = IndexOf(*D, Id);
    return I >= 0 ? &D->Controls[static_cast<std::size_t>(I)] : nullptr;
}

void Send(Dialog& D, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    if (!D.Ended && D.Procedure != nullptr) D.Procedure(D.Handle, Mess, Parm1, Parm2);
}

void Notify(Dialog& D, const Control& C, std::uint16_t Code) {
    Send(D, WM_CONTROL, (static_cast<std::uint32_t>(Code) << 16) | (static_cast<std::uint32_t>(C.Row->Id) & 0xffff), 0);
}

bool TakesText(const Control& C) { return C.Row->Kind == DLG_ENTRY_FIELD || C.Row->Kind == DLG_MULTILINE_EDIT; }

bool CanFocus(const Control& C) { return C.Enabled && C.Row->Kind != DLG_STATIC_TEXT; }

// Moves the focus to control Index (-1: the dialog itself), with the
// notifications of the fields it leaves and enters.
void MoveFocus(Dialog& D, int Index) {
    if (Index == D.Focus) return;
    const int From = D.Focus;
    D.Focus = Index;
    if (!D.Shown) return;
    if (From >= 0 && TakesText(D.Controls[static_cast<std::size_t>(From)]))
        Notify(D, D.Controls[static_cast<std::size_t>(From)], EN_KILLFOCUS);
    if (Index >= 0 && D.Focus == Index && TakesText(D.Controls[static_cast<std::size_t>(Index)]))
        Notify(D, D.Controls[static_cast<std::size_t>(Index)], EN_SETFOCUS);
}

// The first tab stop that can take the focus, else any control that can;
// searched from Start on, round the dialog.
int NextFocus(const Dialog& D, int Start) {
    const int Count = static_cast<int>(D.Controls.size());
    for (bool TabStopsOnly : {true, false})
        for (int K = 0; K < Count; ++K) {
            const Control& C = D.Controls[static_cast<std::size_t>((Start + K) % Count)];
            if (CanFocus(C) && (!TabStopsOnly || (C.Row->Styles & DS_TABSTOP) != 0)) return (Start + K) % Count;
        }
    return -1;
}

void SetText(Dialog& D, Control& C, std::string Text) {
    if (C.Row->Kind == DLG_ENTRY_FIELD && static_cast<int>(Text.size()) > C.TextLimit)
        Text.resize(static_cast<std::size_t>(C.TextLimit));
    if (Text == C.Text) return;
    C.Text = std::move(Text);
    if (TakesText(C)) Notify(D, C, EN_CHANGE);
}

void Select(Dialog& D, Control& C, int Index, std::uint16_t Code) {
    if (Index == C.Selection) return;
    C.Selection = Index;
    Notify(D, C, Code);
}

// A multi-line edit's text in memory; each change notifies as a typed one.
class StoredText final : public MultilineText {
public:
    StoredText(Dialog& Owner, Control& Field) : D(Owner), C(Field) {}
    std::string Text() const override { return C.Text; }
    void Erase(int First, int Count) override {
        std::string Text = C.Text;
        Text.erase(static_cast<std::size_t>(First), static_cast<std::size_t>(Count));
        SetText(D, C, std::move(Text));
    }
    void Insert(int At, const char* Added, int Count) override {
        std::string Text = C.Text;
        Text.insert(static_cast<std::size_t>(At), Added, static_cast<std::size_t>(Count));
        SetText(D, C, std::move(Text));
    }

private:
    Dialog& D;
    Control& C;
};

}  // namespace

int RunDialog(WindowId, int ResourceId, DialogProcedure Procedure) {
    DialogTemplate Template;
    if (!Hook || !FindDialogTemplate(ResourceId, &Template)) return DID_ERROR;
    Dialog D;
    D.Handle = NextHandle++;
    D.Template = Template;
    D.Procedure = Procedure;
    for (int I = 0; I < Template.ControlCount; ++I) {
        const DialogTemplateRow& Row = Template.Controls[I];
        Control C;
        C.Row = &Row;
        C.Text = Row.Text != nullptr ? Row.Text : "";
        if (Row.Kind == DLG_ENTRY_FIELD) {
            C.TextLimit = Row.TextLimit > 0 ? std::min(Row.TextLimit, MAX_TEXT_LIMIT) : DEFAULT_TEXT_LIMIT;
            C.Text.resize(std::min(C.Text.size(), static_cast<std::size_t>(C.TextLimit)));
        }
        if (Row.Kind == DLG_COMBO_BOX || Row.Kind == DLG_SPIN_BUTTON) C.Text.clear();
        D.Controls.push_back(std::move(C));
    }
    OpenDialogs[D.Handle] = &D;
    if (D.Procedure != nullptr && D.Procedure(D.Handle, WM_INITDLG, 0, 0) == 0 && !D.Ended)
        D.Focus = NextFocus(D, 0);
    if (!D.Ended) {
        // Shown: the field with the focus hears of it.
        D.Shown = true;
        if (D.Focus >= 0 && TakesText(D.Controls[static_cast<std::size_t>(D.Focus)]))
            Notify(D, D.Controls[static_cast<std::size_t>(D.Focus)], EN_SETFOCUS);
        const DialogHook Run = Hook;
        Run(D.Handle, ResourceId);
        if (!D.Ended) {
            D.Ended = true;
            D.Result = DID_ERROR;
        }
    }
    OpenDialogs.erase(D.Handle);
    return D.Result;
}

void DismissDialog(WindowId Handle, int Result) {
    Dialog* D = FindDialog(Handle);
    if (D == nullptr || D->Ended) return;
    D->Ended = true;
    D->Result = Result;
}

int QueryDialogId(WindowId Handle) {
    const Dialog* D = FindDialog(Handle);
    return D != nullptr ? D->Template.Dialog->FrameId : 0;
}

int SetDialogFocus(WindowId Handle, int ControlId) {
    Dialog* D = FindDialog(Handle);
    if (D == nullptr) return 0;
    if (ControlId == 0) {
        MoveFocus(*D, -1);
        return 1;
    }
    const int I = IndexOf(*D, ControlId);
    if (I < 0 || !CanFocus(D->Controls[static_cast<std::size_t>(I)])) return 0;
    MoveFocus(*D, I);
    return 1;
}

int QueryDialogFocus(WindowId Handle) {
    const Dialog* D = FindDialog(Handle);
    return D != nullptr && D->Focus >= 0 ? D->Controls[static_cast<std::size_t>(D->Focus)].Row->Id : 0;
}

bool OpenDialogTemplate(WindowId Handle, DialogTemplate* Template) {
    const Dialog* D = FindDialog(Handle);
    if (D == nullptr) return false;
    *Template = D->Template;
    return true;
}

void SetDialogHook(DialogHook NewHook) { Hook = std::move(NewHook); }

int SetDialogItemText(WindowId Handle, int ControlId, const char* Text) {
    Dialog* D = nullptr;
    Control* C = FindControl(Handle, ControlId, &D);
    if (C == nullptr || C->Row->Kind == DLG_COMBO_BOX || C->Row->Kind == DLG_SPIN_BUTTON) return 0;
    SetText(*D, *C, Text != nullptr ? Text : "");
    return 1;
}

static std::string TextOf(const Control& C) {
    if (C.Row->Kind == DLG_COMBO_BOX || C.Row->Kind == DLG_SPIN_BUTTON)
        return C.Selection >= 0 && C.Selection < static_cast<int>(C.Items.size())
                   ? C.Items[static_cast<std::size_t>(C.Selection)]
                   : std::string();
    return C.Text;
}

bool DialogItemText(WindowId Handle, int ControlId, std::string* Text) {
    const Control* C = FindControl(Handle, ControlId);
    if (C == nullptr) return false;
    *Text = TextOf(*C);
    return true;
}

// Nobody points at a control here; only whether it exists is told.
int SetDialogItemTip(WindowId Handle, int ControlId, const char*) {
    return FindControl(Handle, ControlId) != nullptr ? 1 : 0;
}

int EnableDialogItem(WindowId Handle, int ControlId, int Enable) {
    Dialog* D = nullptr;
    Control* C = FindControl(Handle, ControlId, &D);
    if (C == nullptr) return 0;
    C->Enabled = Enable != 0;
    // As on the desktop, a control that is disabled passes the focus on.
    const int I = IndexOf(*D, ControlId);
    if (!C->Enabled && D->Focus == I) MoveFocus(*D, NextFocus(*D, I + 1));
    return 1;
}

int IsDialogItemEnabled(WindowId Handle, int ControlId) {
    const Control* C = FindControl(Handle, ControlId);
    return C != nullptr && C->Enabled ? 1 : 0;
}

std::intptr_t SendDialogItemMessage(WindowId Handle, int ControlId, std::uint32_t Message, DialogParam Parm1,
                                    DialogParam Parm2) {
    Dialog* D = nullptr;
    Control* C = FindControl(Handle, ControlId, &D);
    if (C == nullptr) return 0;
    switch (C->Row->Kind) {
    case DLG_ENTRY_FIELD:
        if (Message == EM_KEYPRESS) {
            const auto Code = static_cast<std::uint16_t>(Parm1);
            if ((C->Row->Styles & DS_KEYCAPTURE) == 0 || !C->Enabled || !KeyIsCaptured(Code)) return 0;
            Send(*D, WM_CONTROL, (static_cast<std::uint32_t>(EN_KEY) << 16) | (static_cast<std::uint32_t>(ControlId) & 0xffff),
                 Code);
            return 1;
        }
        if (Message != EM_SETTEXTLIMIT) return 0;
        C->TextLimit = static_cast<int>(std::min<DialogParam>(Parm1, MAX_TEXT_LIMIT));
        SetText(*D, *C, C->Text);
        return 1;
    case DLG_PUSH_BUTTON:
        // Nothing presses Enter here: the default button is the window system's.
        if (Message == BM_SETDEFAULT) return 1;
        if (Message != BM_CLICK || !C->Enabled) return 0;
        Send(*D, WM_COMMAND, static_cast<std::uint32_t>(ControlId), 0);
        return 1;
    case DLG_CHECK_BOX:
        switch (Message) {
        case BM_CLICK:
            if (!C->Enabled) return 0;
            if ((C->Row->Styles & DS_AUTOCHECKBOX) != 0) C->Check = 1 - C->Check;
            Notify(*D, *C, BN_CLICKED);
            return 1;
        case BM_SETCHECK: {
            const int Previous = C->Check;
            C->Check = Parm1 != 0 ? 1 : 0;
            return Previous;
        }
        case BM_QUERYCHECK:
            return C->Check;
        default:
            return 0;
        }
    case DLG_COMBO_BOX:
        switch (Message) {
        case LM_INSERTITEM: {
            const auto* Text = reinterpret_cast<const char*>(Parm2);
            const int Count = static_cast<int>(C->Items.size());
            const int At = Parm1 == LIT_END || Parm1 > static_cast<DialogParam>(Count) ? Count : static_cast<int>(Parm1);
            C->Items.insert(C->Items.begin() + At, Text != nullptr ? Text : "");
            if (C->Selection >= At) ++C->Selection;
            return At;
        }
        case LM_SELECTITEM:
            if (Parm1 >= C->Items.size()) return 0;
            if (Parm2 != 0) Select(*D, *C, static_cast<int>(Parm1), LN_SELECT);
            else if (C->Selection == static_cast<int>(Parm1)) Select(*D, *C, -1, LN_SELECT);
            return 1;
        case LM_QUERYSELECTION:
            return C->Selection >= 0 ? C->Selection : LIT_NONE;
        default:
            return 0;
        }
    case DLG_SPIN_BUTTON:
        switch (Message) {
        case SPBM_SETARRAY: {
            const auto* Entries = reinterpret_cast<const char* const*>(Parm1);
            if (Parm2 > 0x7fff || (Parm2 > 0 && Entries == nullptr)) return 0;
            C->Items.clear();
            for (DialogParam I = 0; I < Parm2; ++I) C->Items.emplace_back(Entries[I] != nullptr ? Entries[I] : "");
            Select(*D, *C, 0, SPBN_CHANGE);
            return 1;
        }
        case SPBM_SETCURRENTVALUE:
            if (Parm1 >= C->Items.size()) return 0;
            Select(*D, *C, static_cast<int>(Parm1), SPBN_CHANGE);
            return 1;
        case SPBM_QUERYVALUE: {
            auto* Value = reinterpret_cast<int*>(Parm1);
            if (Value == nullptr || C->Items.empty()) return 0;
            *Value = C->Selection;
            return 1;
        }
        default:
            return 0;
        }
    case DLG_MULTILINE_EDIT: {
        StoredText Field(*D, *C);
        return MultilineMessage(Field, C->Exchange, Message, Parm1, Parm2);
    }
    default:
        return 0;
    }
}

char* ShowFileDialog(WindowId, const char* Title, const char* InitialName, const char*, int Kind) {
    std::string Chosen;
    {
        std::lock_guard<std::mutex> Guard(FileHookLock);
        if (!FileHook) return nullptr;
        Chosen = FileHook(Title, InitialName, Kind);
    }
    return Chosen.empty() ? nullptr : strdup(Chosen.c_str());
}

void SetFileDialogHook(FileDialogHook NewHook) {
    std::lock_guard<std::mutex> Guard(FileHookLock);
    FileHook = std::move(NewHook);
}

// What the desktop and the null dialogs share: the templates as both read
// them, the multi-line field's messages, and the default dialog procedure.
// Free of Qt; not for the game.
#pragma once

#include <string>

#include "dialogs.h"

// The longest text an entry field takes (the most a QLineEdit holds); the
// null dialogs keep to it too, so that both answer alike.
constexpr int MAX_TEXT_LIMIT = 32767;

// One dialog of a template table: its dialog row and its control rows.
struct DialogTemplate {
    const DialogTemplateRow* Dialog = nullptr;
    const DialogTemplateRow* Controls = nullptr;
    int ControlCount = 0;
};

// The template of ResourceId, from the extra templates first, then the
// program's own. False when there is none.
bool FindDialogTemplate(int ResourceId, DialogTemplate* Found);

// The height of the dialog's own area in dialog units: the template's
// height less its title bar, yet reaching DIALOG_MARGIN_UNITS above the
// highest control.
int DialogAreaHeight(const DialogTemplate& Template);

// The focus order and groups: the index of the first control of the group
// that control Index belongs to, and of the first control after it.
int GroupStart(const DialogTemplate& Template, int Index);
int GroupEnd(const DialogTemplate& Template, int Index);

// The label of control ControlId: the static text before it in the template,
// its tilde taken out. False for no such control.
bool TemplateLabelOf(const DialogTemplate& Template, int ControlId, std::string* Label);
// Copies Text as QueryDialogItemText copies; returns the number copied.
int CopyOut(const std::string& Text, int Size, char* Buffer);

// Supplied by each platform: the template of an open dialog; false for no
// such dialog.
bool OpenDialogTemplate(WindowId Dialog, DialogTemplate* Template);

// Supplied by each platform: the text of a control as QueryDialogItemText
// reads it (Latin-1); false for no such control.
bool DialogItemText(WindowId Dialog, int ControlId, std::string* Text);

// A multi-line field's text as each platform keeps it (Latin-1).
class MultilineText {
public:
    virtual std::string Text() const = 0;
    virtual void Erase(int First, int Count) = 0;
    virtual void Insert(int At, const char* Text, int Count) = 0;

protected:
    ~MultilineText() = default;
};

// The caller's buffer that a multi-line field's import and export go
// through, set by MLM_SETIMPORTEXPORT; kept with the control.
struct MultilineBuffer {
    char* Data = nullptr;
    int Size = 0;
};

// The MLM_ messages on such a field, both platforms alike.
std::intptr_t MultilineMessage(MultilineText& Field, MultilineBuffer& Buffer, std::uint32_t Message,
                               DialogParam Parm1, DialogParam Parm2);

// What the desktop and the null dialogs share: the templates as both read
// them, and the default dialog procedure. Free of Qt; not for the game.
#pragma once

#include "platform.h"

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

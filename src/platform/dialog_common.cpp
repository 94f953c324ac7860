// Reading the dialog templates (the program's table from the resources and
// the extra one a test may set) and the default dialog procedure, for both
// platforms.
#include "dialog_common.h"

#include <algorithm>

namespace {

#define DIALOG(...) DialogRow(__VA_ARGS__),
#define CONTROL(...) ControlRow(__VA_ARGS__),
#define DIALOG_END() DialogEndRow(),
constexpr DialogTemplateRow ProgramTemplates[] = {
#include "resources/tyrvane_dialogs.inc"
};
#undef DIALOG
#undef CONTROL
#undef DIALOG_END

const DialogTemplateRow* ExtraTemplates = nullptr;
int ExtraCount = 0;

bool FindIn(const DialogTemplateRow* Rows, int Count, int ResourceId, DialogTemplate* Found) {
    for (int I = 0; I < Count; ++I) {
        if (Rows[I].Row != DLG_ROW_DIALOG || Rows[I].Id != ResourceId) continue;
        int End = I + 1;
        while (End < Count && Rows[End].Row == DLG_ROW_CONTROL) ++End;
        Found->Dialog = &Rows[I];
        Found->Controls = &Rows[I + 1];
        Found->ControlCount = End - (I + 1);
        return true;
    }
    return false;
}

}  // namespace

void SetExtraDialogTemplates(const DialogTemplateRow* Rows, int Count) {
    ExtraTemplates = Count > 0 ? Rows : nullptr;
    ExtraCount = ExtraTemplates != nullptr ? Count : 0;
}

bool FindDialogTemplate(int ResourceId, DialogTemplate* Found) {
    return FindIn(ExtraTemplates, ExtraCount, ResourceId, Found) ||
           FindIn(ProgramTemplates, static_cast<int>(std::size(ProgramTemplates)), ResourceId, Found);
}

int DialogAreaHeight(const DialogTemplate& Template) {
    int Top = 0;
    for (int I = 0; I < Template.ControlCount; ++I)
        Top = std::max(Top, Template.Controls[I].Y + Template.Controls[I].Height);
    return std::max(Template.Dialog->Height - DIALOG_TITLE_UNITS, Top + DIALOG_MARGIN_UNITS);
}

int GroupStart(const DialogTemplate& Template, int Index) {
    while (Index > 0 && (Template.Controls[Index].Styles & DS_GROUP) == 0) --Index;
    return Index;
}

int GroupEnd(const DialogTemplate& Template, int Index) {
    ++Index;
    while (Index < Template.ControlCount && (Template.Controls[Index].Styles & DS_GROUP) == 0) ++Index;
    return Index;
}

std::uint32_t DefaultDialogProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t) {
    if (Mess == WM_COMMAND) DismissDialog(Dialog, static_cast<int>(Parm1 & 0xffff));
    return 0;
}

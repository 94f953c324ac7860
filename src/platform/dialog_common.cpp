// Reading the dialog templates (the program's table from the resources and
// the extra one a test may set), the default dialog procedure and the
// reading of a control's text, for both platforms.
#include "dialog_common.h"
#include "dialogs.h"
#include "window.h"

#include <algorithm>
#include <cstring>

#include "resources/resource_ids.h"

namespace {

// Each maker ends in its own comma, so the included rows become the array's initialisers with no
// punctuation of their own.
#define DIALOG(...) DialogRow(__VA_ARGS__),
#define CONTROL(...) ControlRow(__VA_ARGS__),
#define DIALOG_END() DialogEndRow(),
constexpr DialogTemplateRow ProgramTemplates[] = {
#include "resources/tyrvane_dialogs.inc"
};
#undef DIALOG
#undef CONTROL
#undef DIALOG_END

// Points at the caller's rows without copying them. It changes only together with ExtraCount: null
// goes with 0, so a search of the empty table reads nothing.
const DialogTemplateRow* ExtraTemplates = nullptr;
int ExtraCount = 0;

// The first row with the id wins, and Found is written only on a hit, so a failed search leaves it
// as it was.
bool FindIn(const DialogTemplateRow* Rows, int Count, int ResourceId, DialogTemplate* Found) {
    for (int I = 0; I < Count; ++I) {
        if (Rows[I].Row != DLG_ROW_DIALOG || Rows[I].Id != ResourceId) continue;
        int End = I + 1;
        while (End < Count && Rows[End].Row == DLG_ROW_CONTROL) ++End;
        Found->Dialog = &Rows[I];
        Found->Controls = &Rows[I + 1];
        // For the rows dialog, control, control, end with I = 0, End stops at 3 and the count is
        // 2. A dialog without controls gives 0.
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
    // An extra template hides the program's dialog of the same id, since the second search runs
    // only when the first fails.
    return FindIn(ExtraTemplates, ExtraCount, ResourceId, Found) ||
           FindIn(ProgramTemplates, static_cast<int>(std::size(ProgramTemplates)), ResourceId, Found);
}

int DialogAreaHeight(const DialogTemplate& Template) {
    int Top = 0;
    for (int I = 0; I < Template.ControlCount; ++I)
        Top = std::max(Top, Template.Controls[I].Y + Template.Controls[I].Height);
    // With Height 100 and the highest control edge at 95, this is max(90, 99) = 99; with that edge
    // at 60 it stays 90.
    return std::max(Template.Dialog->Height - DIALOG_TITLE_UNITS, Top + DIALOG_MARGIN_UNITS);
}

// Row 0 starts a group even without DS_GROUP. With the style on rows 0 and 3 of 5, Index 4 gives
// start 3 and end 5, Index 1 gives 0 and 3.
int GroupStart(const DialogTemplate& Template, int Index) {
    while (Index > 0 && (Template.Controls[Index].Styles & DS_GROUP) == 0) --Index;
    return Index;
}

int GroupEnd(const DialogTemplate& Template, int Index) {
    // Steps past Index first, or a control that itself carries DS_GROUP would end its own group at
    // once.
    ++Index;
    while (Index < Template.ControlCount && (Template.Controls[Index].Styles & DS_GROUP) == 0) ++Index;
    return Index;
}

std::uint32_t DefaultDialogProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t) {
    if (Mess == WM_COMMAND) DismissDialog(Dialog, static_cast<int>(Parm1 & 0xffff));
    return 0;
}

std::intptr_t MultilineMessage(MultilineText& Field, MultilineBuffer& Buffer, std::uint32_t Message,
                               DialogParam Parm1, DialogParam Parm2) {
    // A copy taken before any change: Length and the export below refer to the text as it was when
    // the message came.
    const std::string Text = Field.Text();
    const int Length = static_cast<int>(Text.size());
    switch (Message) {
    case MLM_SETIMPORTEXPORT:
        // The upper bound fits an int, so the cast below keeps the value. A refused call leaves
        // the earlier buffer in place.
        if (Parm1 == 0 || Parm2 == 0 || Parm2 > static_cast<DialogParam>(MAX_TEXT_LIMIT) * 1024) return 0;
        Buffer.Data = reinterpret_cast<char*>(Parm1);
        Buffer.Size = static_cast<int>(Parm2);
        return 1;
    case MLM_FORMAT:
        return Parm1 == MLFIE_NOTRANS ? 1 : 0;
    case MLM_DELETE: {
        // Limits are applied while the values are still unsigned, so a huge parameter becomes the
        // limit instead of a negative int. With Length 10, a delete of 5 from 8 gives First 8 and
        // Count 2.
        const int First = static_cast<int>(std::min<DialogParam>(Parm1, static_cast<DialogParam>(Length)));
        const int Count = static_cast<int>(std::min<DialogParam>(Parm2, static_cast<DialogParam>(Length - First)));
        Field.Erase(First, Count);
        return Count;
    }
    case MLM_IMPORT: {
        auto* Point = reinterpret_cast<int*>(Parm1);
        if (Buffer.Data == nullptr || Point == nullptr) return 0;
        const int Count = static_cast<int>(std::min<DialogParam>(Parm2, static_cast<DialogParam>(Buffer.Size)));
        Field.Insert(std::clamp(*Point, 0, Length), Buffer.Data, Count);
        *Point += Count;
        return Count;
    }
    case MLM_EXPORT: {
        auto* First = reinterpret_cast<int*>(Parm1);
        auto* Count = reinterpret_cast<int*>(Parm2);
        if (Buffer.Data == nullptr || First == nullptr || Count == nullptr || *First < 0 || *Count < 0) return 0;
        const int From = std::min(*First, Length);
        // With Length 100, *First 90, *Count 50 and a buffer of 64, N is 10; the caller then holds
        // 100 and 40, and the next call returns 0. No terminating zero is written.
        const int N = std::min({*Count, Length - From, Buffer.Size});
        std::memcpy(Buffer.Data, Text.data() + From, static_cast<std::size_t>(N));
        *First += N;
        *Count -= N;
        return N;
    }
    default:
        return 0;
    }
}

int QueryDialogItemText(WindowId Dialog, int ControlId, int Size, char* Buffer) {
    std::string Text;
    if (!DialogItemText(Dialog, ControlId, &Text)) return -1;
    if (Size <= 0 || Buffer == nullptr) return 0;
    // One place is kept for the zero: "Options" with Size 5 gives "Opti" and returns 4.
    const int N = std::min(static_cast<int>(Text.size()), Size - 1);
    std::memcpy(Buffer, Text.data(), static_cast<std::size_t>(N));
    Buffer[N] = '\0';
    return N;
}

int QueryDialogItemLabel(WindowId Dialog, int ControlId, int Size, char* Buffer) {
    DialogTemplate Template;
    std::string Label;
    // The id of a static text also ends in -1, as TemplateLabelOf passes over such rows when it
    // looks for the control.
    if (!OpenDialogTemplate(Dialog, &Template) || !TemplateLabelOf(Template, ControlId, &Label)) return -1;
    return CopyOut(Label, Size, Buffer);
}

int QueryDialogItemTextLength(WindowId Dialog, int ControlId) {
    std::string Text;
    return DialogItemText(Dialog, ControlId, &Text) ? static_cast<int>(Text.size()) : -1;
}

bool KeyIsCaptured(std::uint16_t Code) {
    // Must come before the low byte test, which would leave Space to typing.
    if (Code == 0x20) return true;
    // A code with a low byte is a character and is left to typing; otherwise the high byte
    // decides: 0x4800 gives 0x48 and is reported, 0x3b00 is not.
    if ((Code & 0xff) != 0 || Code == 0) return false;
    switch (Code >> 8) {
    // F1 asks for help; the modifiers and locks go with other keys.
    case 0x3b: case 0x1d: case 0x2a: case 0x38: case 0x3a: case 0x45: case 0x46: case 0x5b:
        return false;
    default:
        return true;
    }
}

bool TemplateLabelOf(const DialogTemplate& Template, int ControlId, std::string* Label) {
    // Holds the text of the row just before the current one, and goes back to null after any other
    // kind of row, so a label never carries over to a second control.
    const char* Found = nullptr;
    for (int I = 0; I < Template.ControlCount; ++I) {
        const DialogTemplateRow& Row = Template.Controls[I];
        if (Row.Id == ControlId && Row.Kind != DLG_STATIC_TEXT) {
            Label->clear();
            for (const char* C = Found != nullptr ? Found : ""; *C != '\0'; ++C) {
                // A doubled tilde skips its first and keeps its second; a single one is dropped,
                // even at the end, where C[1] is the terminating zero. "A~~B ~C" becomes "A~B C".
                if (*C == '~' && C[1] == '~') ++C;
                else if (*C == '~') continue;
                Label->push_back(*C);
            }
            return true;
        }
        // Only the text right before the control labels it.
        Found = Row.Kind == DLG_STATIC_TEXT && Row.Text != nullptr ? Row.Text : nullptr;
    }
    return false;
}

int CopyOut(const std::string& Text, int Size, char* Buffer) {
    // With no room even for the zero, nothing is written and the result is 0; -1 for a missing
    // control is left to the caller.
    if (Size <= 0 || Buffer == nullptr) return 0;
    const int Count = std::min(static_cast<int>(Text.size()), Size - 1);
    std::memcpy(Buffer, Text.data(), static_cast<std::size_t>(Count));
    Buffer[Count] = '\0';
    return Count;
}

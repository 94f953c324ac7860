// The dialog field framework: key-code text, the fields of each kind,
// multi-line and date fields.
#include "dialogfields.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages.h"
#include "platform/dialogs.h"
#include "platform/filedialog.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"
#include "platform/window.h"
#include "suspension.h"
#include "tyrvane.h"
#include "utils.h"

// Key codes in entry fields. Numbers are read and shown by the scanners of
// utils, in the C locale's form whatever the user's locale.

bool ReadKeyCodeText(const char* Text, int* Code) {
    // Each test guards the next, so a short text such as a lone quote is never read past its end.
    // "'f'" gives 102, and "'''" gives 39, the quote's own code. Whatever follows the closing
    // quote is ignored.
    if (Text[0] == '\'' && Text[1] != '\0' && Text[2] == '\'') {
        // The character's own code, as the keyboard reports it.
        *Code = static_cast<unsigned char>(Text[1]);
        return true;
    }
    // This takes back the hexadecimal form FormatKeyCodeText writes. Code 0 is the exception: %#x
    // prints it as a plain "0", which goes to the decimal scanner below.
    if (Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) return ScanHex(Text, Code) != nullptr;
    return ScanInt(Text, Code) != nullptr;
}

// The inverse of ReadKeyCodeText: 0x66 becomes 'f' in quotes and 0x4800 becomes 0x4800. The text
// is cut to Size where it does not fit.
void FormatKeyCodeText(int Code, char* Buffer, std::size_t Size) {
    // Only printable ASCII is shown as a character. Other codes, such as 0xe9, appear as numbers,
    // so the text does not depend on a character set.
    if (Code >= 0x20 && Code <= 0x7e) std::snprintf(Buffer, Size, "'%c'", Code);
    else std::snprintf(Buffer, Size, "%#x", static_cast<unsigned>(Code));
}

// ---------------------------------------------------------------------------
// Dialog fields

// Every field's text passes through here; so the framework serves one
// dialog at a time, on the main thread.
static constexpr int TEXT_BUFFER_SIZE = 1000;
static char TheBuffer[TEXT_BUFFER_SIZE];

// Returns the length of the text now in TheBuffer, or a negative number when the control cannot be
// read. The buffer is emptied in that case, so a caller that ignores the result, as CheckDate
// does, never sees the previous field's text.
static int ReadFieldText(WindowId Dialog, int Id) {
    const int Length = QueryDialogItemText(Dialog, Id, TEXT_BUFFER_SIZE, TheBuffer);
    if (Length < 0) TheBuffer[0] = '\0';
    return Length;
}

// The low 16 bits of Parm1 are the control's id, the high 16 its notification code. An id outside
// the map or without a field gives null, which both callers take as nothing to do.
static const FieldDescriptorStruct* MappedField(std::uint32_t Parm1, FieldMap Map) {
    const std::uint32_t Id = Parm1 & 0xffff;
    return Id < static_cast<std::uint32_t>(FIELD_MAP_SIZE) ? Map[Id] : nullptr;
}

// Only the slots of the listed fields are written, so the caller must hand over a map whose other
// slots are already null. Where two rows share an id, the later one gets the messages.
int InitFieldMap(const FieldDescriptorStruct* Fields, FieldMap Map) {
    for (const FieldDescriptorStruct* F = Fields; F->Kind != NULL_CONTROL; ++F) {
        // A row left out here loses only its RespFunc and validation, which are found through the
        // map. DialogInitialize and DialogCapture walk the table itself and still handle it.
        if (F->FieldId < 0 || F->FieldId >= FIELD_MAP_SIZE) {
            std::fprintf(stderr, "tyrvane: dialog field %d is outside the field map (0 to %d); it is left out\n",
                         F->FieldId, FIELD_MAP_SIZE - 1);
            continue;
        }
        Map[F->FieldId] = F;
    }
    return 1;
}

// Enables the control by the current content of *D->Value and tells the caller whether to go on
// with the field. It looks at the stored value, not at a control: if Value is another field's
// variable, that field must stand earlier in the table for DialogCapture to see its new setting
// here.
int EnableDependentField(WindowId Handle, int FieldId, const FieldDepsDescrStruct* D) {
    if (D == nullptr) return 1;
    // The outcome is set once: disabling a control for a moment would take
    // the focus away from it.
    int Enabled = 0;
    if (D->Value != nullptr) {
        // Num is held to 0 to 5: a count of 7 compares five values, and a negative one compares
        // none, which leaves the field disabled.
        const int Num = D->Num < 0 ? 0 : D->Num > 5 ? 5 : D->Num;
        for (int I = 0; I < Num && Enabled == 0; ++I) Enabled = *D->Value == D->ControlValues[I] ? 1 : 0;
    }
    EnableDialogItem(Handle, FieldId, Enabled);
    return Enabled;
}

static int SetFieldText(WindowId Dialog, const FieldDescriptorStruct* F, const char* Text) {
    return SetDialogItemText(Dialog, F->FieldId, Text) != 0 ? 1 : 0;
}

// The first matching flag decides, in the order string, integer, key code, float. An entry with
// none of them succeeds and its text is left alone.
static int InitializeEntry(WindowId Dialog, const FieldDescriptorStruct* F) {
    const int Flags = F->Flags;
    if ((Flags & STRING_VALUE) != 0) {
        // The limit is set before the text goes in. A MaxLineSize of 0 means that the control
        // keeps the limit it has.
        if (F->MaxLineSize != 0 &&
            SendDialogItemMessage(Dialog, F->FieldId, EM_SETTEXTLIMIT, static_cast<DialogParam>(F->MaxLineSize), 0) == 0)
            return 0;
        return SetFieldText(Dialog, F, *static_cast<char**>(F->ValuePointer));
    }
    if ((Flags & INTEGER_VALUE) != 0)
        std::snprintf(TheBuffer, sizeof TheBuffer, "%d", *static_cast<const int*>(F->ValuePointer));
    else if ((Flags & KEY_CODE_VALUE) != 0)
        FormatKeyCodeText(*static_cast<const int*>(F->ValuePointer), TheBuffer, sizeof TheBuffer);
    else if ((Flags & FLOAT_VALUE) != 0)
        FormatFloat(static_cast<double>(*static_cast<const float*>(F->ValuePointer)), TheBuffer, sizeof TheBuffer);
    else
        return 1;
    return SetFieldText(Dialog, F, TheBuffer);
}

static int DialogInitializeField(WindowId Dialog, const FieldDescriptorStruct* F, FieldMap) {
    const int Id = F->FieldId;
    if (F->Kind == COMBO_BOX_CONTROL && F->ValueTable != nullptr) {
        for (int I = 0; I < F->ValueTable->S; ++I)
            SendDialogItemMessage(Dialog, Id, LM_INSERTITEM, static_cast<DialogParam>(I),
                                  reinterpret_cast<DialogParam>(F->ValueTable->E[I]));
    }
    // A spin button needs its array before a current value can be set. Without a table, or when
    // the control refuses the array, the whole DialogInitialize fails.
    if (F->Kind == SPIN_BUTTON_CONTROL &&
        (F->ValueTable == nullptr ||
         SendDialogItemMessage(Dialog, Id, SPBM_SETARRAY, reinterpret_cast<DialogParam>(F->ValueTable->E),
                               static_cast<DialogParam>(F->ValueTable->S < 0 ? 0 : F->ValueTable->S)) == 0))
        return 0;
    // A disabled field, or one without a variable, counts as done: its control shows no value and
    // the dialog still opens.
    if (EnableDependentField(Dialog, Id, F->Dependencies) == 0 || F->ValuePointer == nullptr) return 1;
    switch (F->Kind) {
    case CHECK_BOX_CONTROL:
        SendDialogItemMessage(Dialog, Id, BM_SETCHECK, static_cast<DialogParam>(*static_cast<const int*>(F->ValuePointer)), 0);
        return 1;
    case COMBO_BOX_CONTROL:
        SendDialogItemMessage(Dialog, Id, LM_SELECTITEM, static_cast<DialogParam>(*static_cast<const int*>(F->ValuePointer)), 1);
        return 1;
    case SPIN_BUTTON_CONTROL:
        // Unlike the check box and the list, a spin button that refuses its value makes the
        // initialisation fail.
        return SendDialogItemMessage(Dialog, Id, SPBM_SETCURRENTVALUE,
                                     static_cast<DialogParam>(*static_cast<const int*>(F->ValuePointer)), 0) != 0
                   ? 1
                   : 0;
    case ENTRY_CONTROL:
        return InitializeEntry(Dialog, F);
    case MULTILINE_COMBINED_ENTRY_CONTROL:
        return InitMultilineCombined(Dialog, F) != 0 ? 1 : 0;
    case MULTILINE_ENTRY_CONTROL:
        return InitMultiline(Dialog, F) != 0 ? 1 : 0;
    default:
        return 1;
    }
}

// Stops at the first field that fails; those before it stay filled. An InitFunc replaces the
// built-in step entirely, including the dependency test, so it must do its own enabling.
int DialogInitialize(WindowId Handle, const FieldDescriptorStruct* Fields, FieldMap Map) {
    for (const FieldDescriptorStruct* F = Fields; F->Kind != NULL_CONTROL; ++F) {
        if ((F->Flags & NO_INITIALIZE) != 0) continue;
        const int Result = F->InitFunc != nullptr ? F->InitFunc(Handle, F) : DialogInitializeField(Handle, F, Map);
        if (Result == 0) return 0;
    }
    return 1;
}

static void CaptureEntry(WindowId Dialog, const FieldDescriptorStruct* F) {
    const int Flags = F->Flags;
    if ((Flags & STRING_VALUE) != 0) {
        auto* Text = static_cast<char**>(F->ValuePointer);
        // This must come before the text is read. CheckDate puts the stored date back into the
        // control when the entry is no date, and QueryWindowText then picks up that restored text.
        // The old string is also still needed here as the default, before it is freed.
        if ((Flags & DATE_VALUE) != 0) CheckDate(Dialog, F->FieldId, *Text);
        QueryWindowText(Dialog, F->FieldId, Text);
        if ((Flags & FIXUP_VALUE) != 0) Fixup(*Text);
        return;
    }
    if ((Flags & (INTEGER_VALUE | KEY_CODE_VALUE | FLOAT_VALUE)) == 0) return;
    // A control that cannot be read keeps its variable unchanged instead of having an empty text
    // scanned into it.
    if (ReadFieldText(Dialog, F->FieldId) < 0) return;
    if ((Flags & INTEGER_VALUE) != 0) ScanInt(TheBuffer, static_cast<int*>(F->ValuePointer));
    else if ((Flags & KEY_CODE_VALUE) != 0) ReadKeyCodeText(TheBuffer, static_cast<int*>(F->ValuePointer));
    else ScanFloat(TheBuffer, static_cast<float*>(F->ValuePointer));
}

static void DialogCaptureField(WindowId Dialog, const FieldDescriptorStruct* F, FieldMap) {
    const int Id = F->FieldId;
    // A disabled field is not captured, so its variable keeps the value it had before the dialog.
    if (EnableDependentField(Dialog, Id, F->Dependencies) == 0 || F->ValuePointer == nullptr) return;
    // Used only by the kinds that store an int. The entry and multi-line kinds cast ValuePointer
    // themselves, to the type their flags or kind call for.
    auto* Value = static_cast<int*>(F->ValuePointer);
    switch (F->Kind) {
    case CHECK_BOX_CONTROL:
        *Value = static_cast<int>(SendDialogItemMessage(Dialog, Id, BM_QUERYCHECK, 0, 0));
        break;
    case COMBO_BOX_CONTROL:
        // With nothing selected the old value stays, so LIT_NONE is never stored as a position.
        if (const std::intptr_t Selected = SendDialogItemMessage(Dialog, Id, LM_QUERYSELECTION, 0, 0);
            Selected != LIT_NONE)
            *Value = static_cast<int>(Selected);
        break;
    case SPIN_BUTTON_CONTROL: {
        // The control writes into a local first, so a failed query cannot disturb the stored
        // value.
        int Shown = 0;
        if (SendDialogItemMessage(Dialog, Id, SPBM_QUERYVALUE, reinterpret_cast<DialogParam>(&Shown), 0) != 0)
            *Value = Shown;
        break;
    }
    case ENTRY_CONTROL:
        CaptureEntry(Dialog, F);
        break;
    case MULTILINE_COMBINED_ENTRY_CONTROL:
        CaptureMultilineCombined(Dialog, F);
        break;
    case MULTILINE_ENTRY_CONTROL:
        CaptureMultiline(Dialog, F);
        break;
    default:
        break;
    }
}

void DialogCapture(WindowId Handle, const FieldDescriptorStruct* Fields, FieldMap Map) {
    // Capturing writes straight into the variables behind the fields and frees the strings it
    // replaces, so the game thread must not be running meanwhile.
    ASSERT_GAME_THREAD_STANDS();
    for (const FieldDescriptorStruct* F = Fields; F->Kind != NULL_CONTROL; ++F) {
        if ((F->Flags & NO_CAPTURE) != 0) continue;
        if (F->CaptFunc != nullptr) F->CaptFunc(Handle, F);
        else DialogCaptureField(Handle, F, Map);
    }
}

// Passes the message on without the dependency test that DialogValidate makes.
void DialogRespond(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2, FieldMap Map) {
    const FieldDescriptorStruct* F = MappedField(Parm1, Map);
    if (F != nullptr && F->RespFunc != nullptr) F->RespFunc(Handle, Mess, Parm1, Parm2, F);
}

void DialogValidate(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2, FieldMap Map) {
    const FieldDescriptorStruct* F = MappedField(Parm1, Map);
    if (F == nullptr) return;
    if (EnableDependentField(Handle, F->FieldId, F->Dependencies) == 0) return;
    // A date is checked when the focus leaves its field. ValFunc runs afterwards and for other
    // notifications too, so it finds a rejected date already replaced.
    if ((Parm1 >> 16) == EN_KILLFOCUS && (F->Flags & DATE_VALUE) != 0) {
        const char* Current = F->ValuePointer != nullptr ? *static_cast<char**>(F->ValuePointer) : nullptr;
        CheckDate(Handle, F->FieldId, Current);
    }
    if (F->ValFunc != nullptr) F->ValFunc(Handle, Mess, Parm1, Parm2, F);
}

// Replaces *Text with a fresh heap copy of the control's text. The old string must come from
// malloc or be null, since it is freed here, and no other pointer to it may be used afterwards.
void QueryWindowText(WindowId Dialog, int ControlId, char** Text) {
    if (Text == nullptr) Message(SEV_ERROR, "NULL value pointer in 'QueryWindowText'");
    // A control that is not there leaves the string as it was.
    const int Length = ReadFieldText(Dialog, ControlId);
    if (Length < 0) return;
    char* Copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(Length) + 1));
    if (Copy == nullptr) Message(SEV_ERROR, "'malloc' failure in 'QueryWindowText'");
    // The extra byte is the terminator, taken over from TheBuffer. The old string goes only after
    // the copy is complete.
    std::memcpy(Copy, TheBuffer, static_cast<std::size_t>(Length) + 1);
    std::free(*Text);
    *Text = Copy;
}

// ---------------------------------------------------------------------------
// Multi-line fields: an array of NumberOfLines heap strings, shown joined
// with blanks, stored wrapped at blanks into lines of MaxLineSize.

// Joins the lines into TheBuffer; false when they do not fit in it. A
// multi-line edit control gets no blank before an empty or missing line, a
// combined entry field does.
static bool JoinLines(const FieldDescriptorStruct* F, bool BlankBeforeEmpty) {
    char** Lines = static_cast<char**>(F->ValuePointer);
    std::size_t Length = 0;
    TheBuffer[0] = '\0';
    for (int I = 0; I < F->NumberOfLines; ++I) {
        const char* Line = Lines[I];
        if (Line == nullptr) continue;
        const std::size_t Size = std::strlen(Line);
        // Equality is refused as well because the terminator needs a byte: the 1000-byte buffer
        // holds at most 999 characters.
        if (Length + Size >= sizeof TheBuffer) return false;
        std::memcpy(TheBuffer + Length, Line, Size + 1);
        Length += Size;
        // No blank follows an empty line, the last line, or a line that already ends in one, so
        // joining never doubles a blank.
        if (Size == 0 || I + 1 == F->NumberOfLines || Line[Size - 1] == ' ') continue;
        const char* Next = Lines[I + 1];
        if (Next != nullptr && Next[0] == ' ') continue;
        // For the lines "red", "ship" and "", this gives "red ship" for a multi-line control,
        // while a combined entry gets "red ship " with a blank at the end.
        if (!BlankBeforeEmpty && (Next == nullptr || Next[0] == '\0')) continue;
        if (Length + 1 >= sizeof TheBuffer) return false;
        TheBuffer[Length++] = ' ';
        TheBuffer[Length] = '\0';
    }
    return true;
}

// Text need not end at Length, so a piece can be cut from the middle of a string. The caller owns
// the result and releases it with free.
static char* NewLine(const char* Text, std::size_t Length) {
    char* Line = static_cast<char*>(std::malloc(Length + 1));
    if (Line == nullptr) Message(SEV_ERROR, "'malloc' failure in 'CaptureMultilineCombined'");
    std::memcpy(Line, Text, Length);
    Line[Length] = '\0';
    return Line;
}

// Empties every line, then fills them with the text cut at its last blank
// within the width. False when a word is wider than a line: the lines
// filled so far stay, the rest are empty.
static int WrapIntoLines(const char* S, char** Lines, int NumberOfLines, int MaxLineSize) {
    // Each slot must hold a malloc'd string or null, and afterwards none is null. S must not point
    // into these lines, as they are freed before it is read.
    for (int I = 0; I < NumberOfLines; ++I) {
        std::free(Lines[I]);
        Lines[I] = NewLine("", 0);
    }
    const std::size_t Width = MaxLineSize < 0 ? 0 : static_cast<std::size_t>(MaxLineSize);
    for (int Filled = 0; *S != '\0' && Filled < NumberOfLines; ++Filled) {
        const std::size_t Left = std::strlen(S);
        std::size_t Piece = Left, Skip = 0;
        // With width 10, "fire the shells" (15 characters) is searched backwards from its tenth
        // character to the blank at index 8. Piece becomes 8, the line is "fire the", and S moves
        // on 9 to "shells", which fits whole.
        if (Left > Width) {
            Piece = Width;
            while (Piece > 0 && S[Piece - 1] != ' ') --Piece;
            if (Piece == 0) return 0;
            --Piece;   // the blank itself is dropped
            // Skipping the blank also keeps the loop moving when the only blank found is the first
            // character and the piece is therefore empty.
            Skip = 1;
        }
        std::free(Lines[Filled]);
        Lines[Filled] = NewLine(S, Piece);
        S += Piece + Skip;
    }
    return 1;
}

static long long LinesCapacity(const FieldDescriptorStruct* F) {
    // Widened before multiplying, so that the product of two large ints cannot overflow.
    return static_cast<long long>(F->NumberOfLines) * F->MaxLineSize;
}

int InitMultiline(WindowId Handle, const FieldDescriptorStruct* F) {
    // The lines are joined before the control is touched, so a text too long for the buffer fails
    // without changing what is shown.
    if (!JoinLines(F, false)) return 0;
    const int Id = F->FieldId;
    if (SendDialogItemMessage(Handle, Id, MLM_SETIMPORTEXPORT, reinterpret_cast<DialogParam>(TheBuffer),
                              sizeof TheBuffer) == 0)
        return 0;
    SendDialogItemMessage(Handle, Id, MLM_FORMAT, MLFIE_NOTRANS, 0);
    // The import inserts at position 0, so without this the old content would remain behind the
    // new text.
    SendDialogItemMessage(Handle, Id, MLM_DELETE, 0, sizeof TheBuffer);
    int Point = 0;
    SendDialogItemMessage(Handle, Id, MLM_IMPORT, reinterpret_cast<DialogParam>(&Point), std::strlen(TheBuffer));
    return 1;
}

int InitMultilineCombined(WindowId Handle, const FieldDescriptorStruct* F) {
    // The limit is the room of all lines together, 180 characters for 3 lines of 60, held between
    // 0 and INT_MAX for the message.
    const long long Limit = LinesCapacity(F);
    if (SendDialogItemMessage(Handle, F->FieldId, EM_SETTEXTLIMIT,
                              static_cast<DialogParam>(Limit < 0 ? 0 : Limit > INT_MAX ? INT_MAX : Limit), 0) == 0)
        return 0;
    if (!JoinLines(F, true)) return 0;
    return SetFieldText(Handle, F, TheBuffer);
}

int CaptureMultiline(WindowId Handle, const FieldDescriptorStruct* F) {
    const int Id = F->FieldId;
    if (SendDialogItemMessage(Handle, Id, MLM_SETIMPORTEXPORT, reinterpret_cast<DialogParam>(TheBuffer),
                              sizeof TheBuffer) == 0)
        return 0;
    SendDialogItemMessage(Handle, Id, MLM_FORMAT, MLFIE_NOTRANS, 0);
    // One byte less than the buffer is asked for, which leaves room for the terminator set below.
    int First = 0, Count = TEXT_BUFFER_SIZE - 1;
    const std::intptr_t Exported = SendDialogItemMessage(Handle, Id, MLM_EXPORT, reinterpret_cast<DialogParam>(&First),
                                                         reinterpret_cast<DialogParam>(&Count));
    // The exported length is clamped before it serves as an index: a negative result gives an
    // empty text, and the largest index is the buffer's last byte.
    TheBuffer[Exported < 0 ? 0 : Exported > TEXT_BUFFER_SIZE - 1 ? TEXT_BUFFER_SIZE - 1 : Exported] = '\0';
    return SplitUpMultiline(TheBuffer, static_cast<char**>(F->ValuePointer), F->NumberOfLines, F->MaxLineSize);
}

// Works in place, so S is changed by the call. A text that is too long is refused before that,
// with a warning and with Lines untouched. Trailing blanks and line breaks still count in that
// test.
int SplitUpMultiline(char* S, char** Lines, int NumberOfLines, int MaxLineSize) {
    if (static_cast<long long>(std::strlen(S)) > static_cast<long long>(NumberOfLines) * MaxLineSize) {
        Message(SEV_WARNING, "Too much text");
        return 0;
    }
    std::size_t Length = std::strlen(S);
    while (Length > 0 && std::strchr(" \t\n\v\f\r", S[Length - 1]) != nullptr) S[--Length] = '\0';
    // To never overtakes From, so the text can be squeezed within its own buffer. The cast to
    // unsigned keeps characters from 0x80 up, which would compare as negative where char is
    // signed.
    char* To = S;
    for (const char* From = S; *From != '\0'; ++From)
        if (static_cast<unsigned char>(*From) >= 0x20) *To++ = *From;
    *To = '\0';
    return WrapIntoLines(S, Lines, NumberOfLines, MaxLineSize);
}

int CaptureMultilineCombined(WindowId Handle, const FieldDescriptorStruct* F) {
    if (ReadFieldText(Handle, F->FieldId) < 0) return 0;
    // Too long a text is refused without a message, and the stored lines stay as they were.
    if (static_cast<long long>(std::strlen(TheBuffer)) > LinesCapacity(F)) return 0;
    return WrapIntoLines(TheBuffer, static_cast<char**>(F->ValuePointer), F->NumberOfLines, F->MaxLineSize);
}

// Overwrites TheBuffer, so a caller that needs the field's text afterwards must read it again, as
// CaptureEntry does through QueryWindowText.
void CheckDate(WindowId Handle, int FieldId, const char* DefaultDate) {
    ReadFieldText(Handle, FieldId);
    const char* C = TheBuffer;
    while (*C == ' ') ++C;
    // An empty or blank entry is accepted as it stands, and so is a control that could not be
    // read.
    if (*C == '\0') return;
    if (EncodeDate(TheBuffer) != 0) return;
    // The default goes back before the message is shown, so the control already holds it while the
    // box is up.
    SetDialogItemText(Handle, FieldId, DefaultDate);
    MessageWindow(MB_STYLE_WARNING, Handle, "Date must be of the form 'ddMmmyy'");
}

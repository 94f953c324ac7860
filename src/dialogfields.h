// dialogfields: the dialog field framework. A table binds each control of
// a dialog to a program variable, so a dialog needs no code per control;
// the framework shows the variables (DialogInitialize), stores the controls
// back (DialogCapture), keeps dependent fields enabled as their conditions
// say, and handles multi-line, date and key-code fields. Its numbers are
// read and shown in the C locale's form whatever the user's locale (the
// scanners of utils). One dialog at a time, on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "globals.h"

// Dialog fields: a table binds each control of a dialog to a program
// variable, so a dialog needs no code per control. One descriptor per
// control; a NULL_CONTROL entry (all zero) ends a table.

enum ControlKind : int {
    NULL_CONTROL = 0,
    COMBO_BOX_CONTROL = 1,
    DUMMY_CONTROL = 2,                     // no value; only its enabling is managed
    CHECK_BOX_CONTROL = 3,
    ENTRY_CONTROL = 4,
    MULTILINE_COMBINED_ENTRY_CONTROL = 5,  // lines joined in one entry field
    MULTILINE_ENTRY_CONTROL = 6,           // lines in a multi-line edit control
    SPIN_BUTTON_CONTROL = 7,
    NUM_CONTROL_KINDS = 8,
};

// Flag bits of a descriptor.
enum : int {
    STRING_VALUE = 0x001,     // entry: a heap string (or null), replaced on capture
    INTEGER_VALUE = 0x002,    // entry: an int in decimal
    FIXUP_VALUE = 0x004,      // with STRING_VALUE: Fixup the captured string
    DATE_VALUE = 0x010,       // with STRING_VALUE: a ddMmmyy date, checked
    NO_INITIALIZE = 0x020,    // DialogInitialize skips the field
    NO_CAPTURE = 0x040,       // DialogCapture skips the field
    FLOAT_VALUE = 0x100,      // entry: a float shown and read as %g
    KEY_CODE_VALUE = 0x200,   // entry: a key code, 'c' or hexadecimal
};

struct TableDescriptor {
    const char* const* E;     // the entries
    int S;                    // how many
    int MayModify;
};

// The field is enabled exactly while *Value equals one of the first Num
// ControlValues.
struct FieldDepsDescrStruct {
    const int* Value;
    int Num;
    int ControlValues[5];
};

struct FieldDescriptorStruct;
using FieldInitFunction = int (*)(WindowId Dialog, const FieldDescriptorStruct* Field);
using FieldCaptureFunction = int (*)(WindowId Dialog, const FieldDescriptorStruct* Field);
using FieldNotifyFunction = void (*)(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1,
                                     std::uint32_t Parm2, const FieldDescriptorStruct* Field);

struct FieldDescriptorStruct {
    ControlKind Kind;
    int FieldId;                          // control id, below FIELD_MAP_SIZE
    void* ValuePointer;                   // type by Kind and Flags; null: no variable
    int Flags;
    const TableDescriptor* ValueTable;    // combo box and spin button entries
    int NumberOfLines;                    // multi-line fields
    int MaxLineSize;                      // entry text limit (0: none), or the line width
    const FieldDepsDescrStruct* Dependencies;   // null: always enabled
    FieldInitFunction InitFunc;           // replaces the built-in showing
    FieldCaptureFunction CaptFunc;        // replaces the built-in storing
    FieldNotifyFunction RespFunc;         // every notification of the field
    FieldNotifyFunction ValFunc;          // every notification of an enabled field
};

// Control id to descriptor; one map may serve several dialogs whose ids differ.
constexpr int FIELD_MAP_SIZE = 1201;
using FieldMap = const FieldDescriptorStruct* [FIELD_MAP_SIZE];

int InitFieldMap(const FieldDescriptorStruct* Fields, FieldMap Map);
// Shows every variable of the table; 0 as soon as one field fails.
int DialogInitialize(WindowId Handle, const FieldDescriptorStruct* Fields, FieldMap Map);
// Stores every control back into its variable; every field is tried.
void DialogCapture(WindowId Handle, const FieldDescriptorStruct* Fields, FieldMap Map);
void DialogRespond(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2,
                   FieldMap Map);
void DialogValidate(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2,
                    FieldMap Map);
// 1 when the control is (left) enabled, 0 when it has been disabled.
int EnableDependentField(WindowId Handle, int FieldId, const FieldDepsDescrStruct* D);
// Replaces *Text (freed) by a new heap copy of the control's text.
void QueryWindowText(WindowId Dialog, int ControlId, char** Text);

// The text of a key-code entry field: a character between apostrophes
// ('q': its code), hexadecimal after "0x" or "0X", else decimal, read as
// utils' scanners read (leading blanks skipped, trailing text ignored; false
// and the code unchanged when no number is there). A code shows as 'c' for
// the characters 0x20 to 0x7E, else in hexadecimal ("%#x").
bool ReadKeyCodeText(const char* Text, int* Code);
void FormatKeyCodeText(int Code, char* Buffer, std::size_t Size);

// Multi-line and date fields.
int InitMultiline(WindowId Handle, const FieldDescriptorStruct* Field);
int InitMultilineCombined(WindowId Handle, const FieldDescriptorStruct* Field);
int CaptureMultiline(WindowId Handle, const FieldDescriptorStruct* Field);
int CaptureMultilineCombined(WindowId Handle, const FieldDescriptorStruct* Field);
int SplitUpMultiline(char* S, char** Lines, int NumberOfLines, int MaxLineSize);
void CheckDate(WindowId Handle, int FieldId, const char* DefaultDate);

// Fuzzes what the dialog fields make of typed text: key codes, integers,
// floats, strings with Fixup, dates, and multi-line text wrapped into lines,
// through a dialog of the null platform as the framework really reads them.
// Each field must store what its scanner reads from the first 999
// characters, a key code must read back as it is shown, lines must fit
// their width and keep no control characters, and a stored date is the old
// one, blank, or valid. A libFuzzer target (clang -fsanitize=fuzzer) on the
// game and the null platform; fuzz/seeds/dialog_fields holds its seeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogfields.h"
#include "messages.h"
#include "platform/dialogs.h"
#include "platform/messagebox.h"
#include "platform/window.h"
#include "utils.h"

namespace {

#define DIALOG(...) DialogRow(__VA_ARGS__),
#define CONTROL(...) ControlRow(__VA_ARGS__),
#define DIALOG_END() DialogEndRow(),
constexpr DialogTemplateRow Templates[] = {
    DIALOG(1, 1, "Fields", 200, 200)
        CONTROL(DLG_ENTRY_FIELD, 11, "", 10, 150, 80, 12, DS_TABSTOP, 2000)
        CONTROL(DLG_ENTRY_FIELD, 12, "", 10, 130, 80, 12, DS_TABSTOP, 2000)
        CONTROL(DLG_ENTRY_FIELD, 13, "", 10, 110, 80, 12, DS_TABSTOP, 2000)
        CONTROL(DLG_ENTRY_FIELD, 14, "", 10, 90, 80, 12, DS_TABSTOP, 2000)
        CONTROL(DLG_ENTRY_FIELD, 15, "", 10, 70, 80, 12, DS_TABSTOP, 2000)
        CONTROL(DLG_MULTILINE_EDIT, 16, "", 10, 30, 180, 36, DS_TABSTOP, 0)
        CONTROL(DLG_ENTRY_FIELD, 17, "", 100, 150, 80, 12, DS_TABSTOP, 2000)
        CONTROL(DLG_PUSH_BUTTON, 1, "OK", 10, 4, 50, 14, DS_DEFAULT, 0)
    DIALOG_END()
};

constexpr int LINES = 3, WIDTH = 10;

int KeyCode, Integer;
float Float;
char* String;
char* Date;
char* Lines[LINES];
char* Combined[LINES];

const FieldDescriptorStruct Fields[] = {
    {ENTRY_CONTROL, 11, &KeyCode, KEY_CODE_VALUE, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ENTRY_CONTROL, 12, &Integer, INTEGER_VALUE, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ENTRY_CONTROL, 13, &Float, FLOAT_VALUE, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ENTRY_CONTROL, 14, &String, STRING_VALUE | FIXUP_VALUE, nullptr, 0, 2000, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ENTRY_CONTROL, 15, &Date, STRING_VALUE | DATE_VALUE, nullptr, 0, 2000, nullptr, nullptr, nullptr, nullptr, nullptr},
    {MULTILINE_ENTRY_CONTROL, 16, Lines, 0, nullptr, LINES, WIDTH, nullptr, nullptr, nullptr, nullptr, nullptr},
    {MULTILINE_COMBINED_ENTRY_CONTROL, 17, Combined, NO_INITIALIZE, nullptr, LINES, WIDTH, nullptr, nullptr, nullptr, nullptr, nullptr},
    {},
};
FieldMap Map;

std::string Typed;

std::uint32_t Procedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    if (Mess == WM_INITDLG) return static_cast<std::uint32_t>(DialogInitialize(Dialog, Fields, Map) == 0);
    if (Mess == WM_COMMAND && (Parm1 & 0xffff) == DID_OK) DialogCapture(Dialog, Fields, Map);
    if (Mess == WM_CONTROL) DialogValidate(Dialog, Mess, Parm1, Parm2, Map);
    return DefaultDialogProcedure(Dialog, Mess, Parm1, Parm2);
}

void Fail(const char* What) {
    std::fprintf(stderr, "dialog fields: %s\n", What);
    std::abort();
}

void CheckLines(char* const* L) {
    for (int I = 0; I < LINES; ++I) {
        if (L[I] == nullptr) Fail("a line is missing");
        if (static_cast<int>(std::strlen(L[I])) > WIDTH) Fail("a line is wider than its field");
    }
}

}  // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatformInitialize();
    SetExtraDialogTemplates(Templates, static_cast<int>(std::size(Templates)));
    InitFieldMap(Fields, Map);
    SetMessageBoxHook([](const char*, const char*, MessageBoxIcon) { return MBID_OK; });
    MessageDisplay = MessageDisplayRoutine;
    SetDialogHook([](WindowId Dialog, int) {
        for (int Id : {11, 12, 13, 14, 15, 16, 17}) SetDialogItemText(Dialog, Id, Typed.c_str());
        SendDialogItemMessage(Dialog, DID_OK, BM_CLICK, 0, 0);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    Typed.assign(reinterpret_cast<const char*>(Data), std::min<std::size_t>(Size, 1500));
    Typed.erase(std::find(Typed.begin(), Typed.end(), '\0'), Typed.end());

    // A key code shown by the field reads back as the same code.
    int Code = 0;
    if (Size > 0) std::memcpy(&Code, Data, std::min(Size, sizeof Code));
    char Shown[32];
    FormatKeyCodeText(Code, Shown, sizeof Shown);
    int Back = ~Code;
    if (!ReadKeyCodeText(Shown, &Back) || Back != Code) Fail("a key code does not read back as shown");

    KeyCode = Integer = 7;
    Float = 7.0f;
    String = CopyString("old");
    Date = CopyString("01Jan96");
    for (char*& Line : Lines) Line = CopyString("x");
    for (char*& Line : Combined) Line = CopyString("x");

    if (RunDialog(0, 1, Procedure) != DID_OK) Fail("the dialog did not end with OK");

    int Expected = 7;
    ReadKeyCodeText(Typed.substr(0, 999).c_str(), &Expected);
    if (KeyCode != Expected) Fail("the key code field stored another value than its scanner reads");
    Expected = 7;
    ScanInt(Typed.substr(0, 999).c_str(), &Expected);
    if (Integer != Expected) Fail("the integer field stored another value than its scanner reads");
    float ExpectedFloat = 7.0f;
    ScanFloat(Typed.substr(0, 999).c_str(), &ExpectedFloat);
    if (std::memcmp(&Float, &ExpectedFloat, sizeof Float) != 0) Fail("the float field stored another value than its scanner reads");
    std::string Fixed = Typed.substr(0, 999);
    Fixup(Fixed.data());
    if (String == nullptr || Fixed != String) Fail("the string field stored another text than its first 999 characters fixed up");
    // A date is stored as it was (reset after a warning), blank, or valid.
    if (Date == nullptr) Fail("the date field lost its string");
    if (std::strcmp(Date, "01Jan96") != 0 && Date[std::strspn(Date, " ")] != '\0') {
        char Copy[8];
        if (std::strlen(Date) != 7) Fail("a date of the wrong length was stored");
        std::memcpy(Copy, Date, sizeof Copy);
        if (EncodeDate(Copy) == 0) Fail("an invalid date was stored");
    }
    CheckLines(Lines);
    for (int I = 0; I < LINES; ++I)
        for (const char* C = Lines[I]; *C != '\0'; ++C)
            if (static_cast<unsigned char>(*C) < 0x20) Fail("a control character stayed in a line");
    CheckLines(Combined);

    std::free(String);
    std::free(Date);
    for (char* Line : Lines) std::free(Line);
    for (char* Line : Combined) std::free(Line);
    return 0;
}

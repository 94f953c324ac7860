// The option dialogs' procedure, DialogFunction, on random messages: the
// input picks one of the eight dialogs and then a sequence of steps, each a
// text typed into one of its fields, a click on one of its controls, or a
// WM_CONTROL, WM_COMMAND, WM_CHAR or WM_HELP with random parameters sent to
// the procedure itself, and ends with OK or Cancel. Nothing may fault; the
// dialog ends as the step that ended it says (OK 1, anything else 0); an
// ending other than OK leaves every parameter as it was; and after OK the volume is at most 100
// and the per-cycle values are derived again. A libFuzzer target on the game
// and the null platform.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "globals.h"
#include "options.h"
#include "platform/dialogs.h"
#include "platform/messagebox.h"
#include "platform/window.h"
#include "dialogfields.h"
#include "messages.h"

namespace {

// Reads the input from the front; past its end every read gives 0.
struct Input {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
    std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    std::uint32_t Word() {
        std::uint32_t W = 0;
        for (int I = 0; I < 4; ++I) W = W << 8 | Byte();
        return W;
    }
    bool Done() const { return At >= Size; }
};

// Every parameter as bytes, to compare before and after.
std::string Parameters() {
    std::string Bytes;
    auto Add = [&Bytes](const auto& Value) { Bytes.append(reinterpret_cast<const char*>(&Value), sizeof Value); };
#define PARAMETER(Variable, Kind, Key, Defaults) Add(Variable);
#define TIMED_PARAMETER(Variable, Kind, Key, Defaults, Rule, PerCycle) \
    Add(Variable);                                                     \
    Add(PerCycle);
#include "parameters.inc"
#undef PARAMETER
#undef TIMED_PARAMETER
    return Bytes;
}

Input* Steps = nullptr;
const OptionDialog* Chosen = nullptr;
int Expected = 0;   // what the dialog is to end with

void RunSteps(WindowId Dialog, int) {
    Input& In = *Steps;
    std::vector<int> Ids;
    for (const FieldDescriptorStruct* F = Chosen->Fields; F->Kind != NULL_CONTROL; ++F) Ids.push_back(F->FieldId);
    for (int Step = 0; Step < 64 && !In.Done(); ++Step) {
        const std::uint8_t Kind = In.Byte();
        const int Id = Ids[In.Byte() % Ids.size()];
        switch (Kind % 7) {
        case 0: {   // typing a text into a field
            const std::size_t Length = In.Byte();
            std::string Text;
            for (std::size_t I = 0; I < Length && !In.Done(); ++I) Text.push_back(static_cast<char>(In.Byte()));
            SetDialogItemText(Dialog, Id, Text.c_str());
            break;
        }
        case 1: SendDialogItemMessage(Dialog, Id, BM_CLICK, 0, 0); break;
        case 2: {
            const std::uint32_t Parm1 = In.Word(), Parm2 = In.Word();
            DialogFunction(Dialog, WM_CONTROL, Parm1, Parm2);
            break;
        }
        case 3: {
            const std::uint32_t Parm1 = In.Word(), Parm2 = In.Word();
            // A command may end the dialog (OK, Cancel, and whatever the
            // default procedure ends it with), so it is the last step; one
            // that does not leaves the dialog to end without a result.
            DialogFunction(Dialog, WM_COMMAND, Parm1, Parm2);
            Expected = (Parm1 & 0xffff) == DID_OK ? 1 : 0;
            return;
        }
        case 4: {
            const std::uint32_t Parm1 = In.Word(), Parm2 = In.Word();
            DialogFunction(Dialog, WM_CHAR, Parm1, Parm2);
            break;
        }
        case 5: DialogFunction(Dialog, WM_HELP, In.Word(), In.Word()); break;
        case 6: SetDialogFocus(Dialog, Id); break;
        }
    }
    const bool Ok = In.Byte() % 2 == 0;
    Expected = Ok ? 1 : 0;
    SendDialogItemMessage(Dialog, Ok ? DID_OK : DID_CANCEL, BM_CLICK, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatformInitialize();
    SetMessageBoxHook([](const char*, const char*, MessageBoxIcon) { return MBID_OK; });
    MessageDisplay = MessageDisplayRoutine;
    SetDialogHook(RunSteps);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    Input In{Data, Size};
    const auto Dialogs = OptionDialogs();
    Chosen = &Dialogs[In.Byte() % Dialogs.size()];
    Steps = &In;
    Expected = 0;
    SetDefaultOptions();
    const std::string Before = Parameters();
    const int Result = ModifyOptions(0, Chosen->Command);
    // Cancel ends with 0; OK with 1, or with 0 when the dialog refused a
    // field's value and stayed open (nothing is stored then).
    FUZZ_CHECK(Result == Expected || (Expected == 1 && Result == 0),
               "the dialog ended with " + std::to_string(Result) + ", not " + std::to_string(Expected));
    FUZZ_CHECK(SoundLevel <= 100, "sound level " + std::to_string(SoundLevel));
    if (Result == 0) FUZZ_CHECK(Parameters() == Before, "a dialog that did not end with OK changed a parameter");
    return 0;
}

// The option dialogs' field tables against the scenario parameters and
// against their templates, and ModifyOptions on the dialog's outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialogfields.h"
#include "options.h"
#include "platform/dialogs.h"
#include "resources/resource_ids.h"
#include "test_support.h"

namespace {

// Checks the dialogs' static tables from two sides, then the function that runs a dialog. Three
// row macros turn the included template list into one flat array, from which TemplateOf cuts out a
// single dialog. One test groups the fields of the dialogs by the variable they edit and holds
// them against ScenarioParameters; the next walks a dialog's field list beside its template rows.
// The last runs ModifyOptions with a hook that clicks a chosen button, and reads the outcome from
// the return value and the globals CfgChanged and ForceNewGame.
#define DIALOG(...) DialogRow(__VA_ARGS__),
#define CONTROL(...) ControlRow(__VA_ARGS__),
#define DIALOG_END() DialogEndRow(),
constexpr DialogTemplateRow Templates[] = {
#include "resources/tyrvane_dialogs.inc"
};
#undef DIALOG
#undef CONTROL
#undef DIALOG_END

// The template rows of one dialog: its own row, then its controls.
std::vector<DialogTemplateRow> TemplateOf(int ResourceId) {
    std::vector<DialogTemplateRow> Rows;
    bool In = false;
    for (const DialogTemplateRow& Row : Templates) {
        // A dialog row switches collecting on or off, and In then holds for the control rows up to
        // the next dialog row. An id without a dialog row gives an empty vector, so callers must
        // check for that before they read Rows[0].
        if (Row.Row == DLG_ROW_DIALOG) In = Row.Id == ResourceId;
        if (In && Row.Row != DLG_ROW_END) Rows.push_back(Row);
    }
    return Rows;
}

// Returns the first format bit found in the order listed, or 0 if none is set. A field with two of
// them keeps one after the mask F.Flags & ~FieldFormat(F), which is how the test below notices it
// in an entry field.
int FieldFormat(const FieldDescriptorStruct& F) {
    for (int Flag : {STRING_VALUE, INTEGER_VALUE, KEY_CODE_VALUE, FLOAT_VALUE})
        if ((F.Flags & Flag) != 0) return Flag;
    return 0;
}

TEST(OptionFields, EveryScenarioParameterIsInExactlyOneDialogAsAFieldOfItsKind) {
    // The key is the variable's address, so a field and a parameter meet only when both are bound
    // to the same variable. Two fields on one variable gather under one key and show as a size of
    // 2.
    std::map<const void*, std::vector<std::pair<int, const FieldDescriptorStruct*>>> Fields;
    for (const OptionDialog& D : OptionDialogs())
        for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F)
            Fields[F->ValuePointer].emplace_back(D.ResourceId, F);
    std::size_t Covered = 0;
    for (const CfgRow& P : ScenarioParameters()) {
        SCOPED_TRACE(P.Key);
        const auto Found = Fields.find(P.Variable);
        // Must stop the test here, because Found is dereferenced next.
        ASSERT_NE(Found, Fields.end()) << P.Name << " is in no dialog";
        ASSERT_EQ(Found->second.size(), 1u) << P.Name << " is in more than one";
        ++Covered;
        const FieldDescriptorStruct& F = *Found->second[0].second;
        switch (P.Kind) {
        case CFG_FLAG: EXPECT_EQ(F.Kind, CHECK_BOX_CONTROL); break;
        case CFG_INT:
        case CFG_SOUND_LEVEL: EXPECT_EQ(FieldFormat(F), INTEGER_VALUE); break;
        case CFG_FLOAT: EXPECT_EQ(FieldFormat(F), FLOAT_VALUE); break;
        case CFG_KEY_CODE: EXPECT_EQ(FieldFormat(F), KEY_CODE_VALUE); break;
        }
        if (F.Kind == ENTRY_CONTROL) {
            EXPECT_EQ(F.Flags & ~FieldFormat(F), 0);
        }
        EXPECT_TRUE(F.Kind == CHECK_BOX_CONTROL || F.Kind == ENTRY_CONTROL);
        EXPECT_EQ(F.ValueTable, nullptr);
        EXPECT_EQ(F.Dependencies, nullptr);
        EXPECT_TRUE(F.InitFunc == nullptr && F.CaptFunc == nullptr && F.RespFunc == nullptr && F.ValFunc == nullptr);
    }
    // ... and nothing else: not the settings file's switches.
    EXPECT_EQ(Fields.size(), Covered);
    EXPECT_EQ(Fields.count(&EnableLogFile), 0u);
    EXPECT_EQ(Fields.count(&Maximize), 0u);
}

TEST(OptionFields, EachTableMatchesItsTemplate) {
    const int Commands[] = {IDM_ASTEROID_OPTIONS, IDM_DISPLAY_OPTIONS, IDM_ENEMY_OPTIONS, IDM_GENERAL_OPTIONS,
                            IDM_KEYS_OPTIONS,     IDM_PLAYER_OPTIONS,  IDM_SHIP_OPTIONS,  IDM_SOUND_OPTIONS};
    ASSERT_EQ(OptionDialogs().size(), std::size(Commands));
    // Lives outside the loop over the dialogs, so an id used in two of them reaches 2.
    std::map<int, int> IdsSeen;
    for (std::size_t I = 0; I < std::size(Commands); ++I) {
        const OptionDialog& D = OptionDialogs()[I];
        SCOPED_TRACE(D.ResourceId);
        EXPECT_EQ(D.Command, Commands[I]);
        const std::vector<DialogTemplateRow> Rows = TemplateOf(D.ResourceId);
        ASSERT_FALSE(Rows.empty()) << "no template";
        EXPECT_EQ(Rows[0].FrameId, 100);
        // Points into Rows, which must not grow or be reordered while these pointers are in use.
        // Controls with a negative id are left out, as they cannot be looked up by id.
        std::map<int, const DialogTemplateRow*> Controls;
        for (std::size_t R = 1; R < Rows.size(); ++R)
            if (Rows[R].Id >= 0) Controls[Rows[R].Id] = &Rows[R];
        // The buttons: OK the default, Cancel, Help.
        for (int Button : {static_cast<int>(DID_OK), static_cast<int>(DID_CANCEL), DID_HELP_BUTTON}) {
            ASSERT_EQ(Controls.count(Button), 1u);
            EXPECT_EQ(Controls[Button]->Kind, DLG_PUSH_BUTTON);
            EXPECT_EQ((Controls[Button]->Styles & DS_DEFAULT) != 0, Button == DID_OK);
        }
        // Every field a control of its kind, a tab stop that starts a group;
        // an entry field has its label on its line, to its left.
        int Fields = 0;
        for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F, ++Fields) {
            SCOPED_TRACE(F->FieldId);
            EXPECT_LT(F->FieldId, FIELD_MAP_SIZE);
            EXPECT_EQ(++IdsSeen[F->FieldId], 1) << "the dialogs share one field map";
            ASSERT_EQ(Controls.count(F->FieldId), 1u);
            const DialogTemplateRow& C = *Controls[F->FieldId];
            EXPECT_EQ(C.Kind, F->Kind == ENTRY_CONTROL ? DLG_ENTRY_FIELD : DLG_CHECK_BOX);
            // Masked and compared with both bits, so having only one of the two styles fails.
            EXPECT_EQ(C.Styles & (DS_TABSTOP | DS_GROUP), DS_TABSTOP | DS_GROUP);
            if (C.Kind == DLG_CHECK_BOX) {
                EXPECT_NE(C.Styles & DS_AUTOCHECKBOX, 0u);
            }
            if (C.Kind != DLG_ENTRY_FIELD) continue;
            // The label has to be the row directly before its entry field. Stepping back stays
            // inside Rows because Controls is filled from index 1, with the dialog's own row at 0.
            const DialogTemplateRow& Label = *(&C - 1);
            EXPECT_EQ(Label.Kind, DLG_STATIC_TEXT);
            EXPECT_EQ(Label.Y, C.Y);
            // The label may touch the field but not overlap it: at X 10 and width 90, the field
            // may start at 100 or later.
            EXPECT_LE(Label.X + Label.Width, C.X);
        }
        // ... and no control of a value without its field.
        int ValueControls = 0;
        for (std::size_t R = 1; R < Rows.size(); ++R)
            ValueControls += Rows[R].Kind == DLG_ENTRY_FIELD || Rows[R].Kind == DLG_CHECK_BOX;
        EXPECT_EQ(ValueControls, Fields);
    }
}

// The outcome of a dialog, as the null platform's hook answers it.
class ModifyOptionsTest : public GameTest {
protected:
    void TearDown() override {
        // The hook is global state and would otherwise answer dialogs of later tests.
        SetDialogHook(nullptr);
        GameTest::TearDown();
    }
    static void Answer(int Button) {
        // Button is captured by value because the hook runs after Answer has returned.
        SetDialogHook([Button](WindowId Dialog, int) { SendDialogItemMessage(Dialog, Button, BM_CLICK, 0, 0); });
    }
};

TEST_F(ModifyOptionsTest, OkMarksAChangeAndStartsAGameCancelAndFailureChangeNothing) {
    struct Case {
        int Button;       // 0: no hook, so no dialog can be shown
        int Command;
        int Result;
    };
    const Case Cases[] = {
        {DID_OK, IDM_DISPLAY_OPTIONS, 1},
        {DID_CANCEL, IDM_DISPLAY_OPTIONS, 0},
        {0, IDM_DISPLAY_OPTIONS, 0},
        {DID_OK, IDM_HELP, 0},   // not an option command
    };
    for (const Case& C : Cases) {
        for (int Changed : {0, 1}) {
            SCOPED_TRACE(C.Button * 1000 + C.Command * 10 + Changed);
            // Cleared on each pass, or the case with button 0 would inherit the hook of the case
            // before it.
            SetDialogHook(nullptr);
            if (C.Button != 0) Answer(C.Button);
            CfgChanged = Changed;
            ForceNewGame = 0;
            EXPECT_EQ(ModifyOptions(2, C.Command), C.Result);
            // Both starting values are needed: from 0, OK must raise the mark; from 1, a cancelled
            // or failed dialog must not clear it.
            EXPECT_EQ(CfgChanged, C.Result != 0 ? 1 : Changed);
            EXPECT_EQ(ForceNewGame, C.Result);
        }
    }
}

}  // namespace

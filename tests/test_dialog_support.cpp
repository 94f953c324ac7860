#include "test_dialog_support.h"

#include <QApplication>
#include <QTest>

namespace {

#define DIALOG(...) DialogRow(__VA_ARGS__),
#define CONTROL(...) ControlRow(__VA_ARGS__),
#define DIALOG_END() DialogEndRow(),
constexpr DialogTemplateRow TestTemplates[] = {
#include "test_dialogs.inc"
};
#undef DIALOG
#undef CONTROL
#undef DIALOG_END

}  // namespace

std::vector<DialogMessage> DialogMessages;
std::function<std::uint32_t(WindowId Dialog)> InitDialog;

std::uint32_t RecordingProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    DialogMessages.push_back({Mess, Parm1, Parm2});
    if (Mess == WM_INITDLG && InitDialog) return InitDialog(Dialog);
    return DefaultDialogProcedure(Dialog, Mess, Parm1, Parm2);
}

void DialogTest::SetUp() {
    SetExtraDialogTemplates(TestTemplates, static_cast<int>(std::size(TestTemplates)));
    DialogMessages.clear();
    InitDialog = nullptr;
}

void DialogTest::TearDown() {
    SetDialogHook(nullptr);
    SetExtraDialogTemplates(nullptr, 0);
    InitDialog = nullptr;
}

int RunDriven(int ResourceId, DialogProcedure Procedure, std::function<void(WindowId Dialog)> Drive) {
    SetDialogHook([Drive](WindowId Dialog, int) {
        if (QWidget* W = DialogWindow()) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(W));
        }
        Drive(Dialog);
    });
    const int Result = RunDialog(0, ResourceId, Procedure);
    SetDialogHook(nullptr);
    return Result;
}

QWidget* DialogWindow() { return QApplication::activeModalWidget(); }

QWidget* ControlWidget(int Id) {
    QWidget* D = DialogWindow();
    return D != nullptr ? D->findChild<QWidget*>(QStringLiteral("control-%1").arg(Id)) : nullptr;
}

void Press(int Key, Qt::KeyboardModifiers Modifiers) {
    QWidget* Target = QApplication::focusWidget();
    if (Target == nullptr) Target = DialogWindow();
    QTest::keyClick(Target, static_cast<Qt::Key>(Key), Modifiers);
}

void Type(const char* Text) {
    QWidget* Target = QApplication::focusWidget();
    if (Target == nullptr) Target = DialogWindow();
    QTest::keyClicks(Target, QString::fromLatin1(Text));
}

std::vector<std::pair<int, int>> Notifications() {
    std::vector<std::pair<int, int>> Result;
    for (const DialogMessage& M : DialogMessages)
        if (M.Mess == WM_CONTROL) Result.emplace_back(static_cast<int>(M.Parm1 & 0xffff), static_cast<int>(M.Parm1 >> 16));
    return Result;
}

std::vector<std::uint32_t> Commands() {
    std::vector<std::uint32_t> Result;
    for (const DialogMessage& M : DialogMessages)
        if (M.Mess == WM_COMMAND) Result.push_back(M.Parm1 & 0xffff);
    return Result;
}

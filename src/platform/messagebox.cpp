// Message boxes on Qt: modal, over the window that owns them, on the main
// thread; a box asked for on another thread is shown there later. A box that
// informs has one OK; the save question has Save, Discard and Cancel; the
// question of a second copy has its own three.
#include <QGuiApplication>
#include <QMessageBox>
#include <QEvent>
#include <QPushButton>
#include <QString>

#include <utility>

#include "messagebox.h"
#include "window.h"
#include "window_common.h"
#include "window_internal.h"

namespace {

// Where a box cannot be shown (or not now), its text goes here instead.
// A platform without a screen: a box there would wait for an answer that
// nobody can give.
bool NobodySeesBoxes() {
    const QString Name = QGuiApplication::platformName();
    return Name == QLatin1String("offscreen") || Name == QLatin1String("minimal");
}

// The box's answer for the button that closed it; a question that ended
// without one (its loop was quit) was not answered yes.
int AnswerOf(QMessageBox::StandardButton Button, bool Asks) {
    switch (Button) {
    case QMessageBox::Save: return MBID_SAVE;
    case QMessageBox::Discard: return MBID_DISCARD;
    case QMessageBox::Cancel: return MBID_CANCEL;
    case QMessageBox::Ok: return MBID_OK;
    default: return Asks ? MBID_CANCEL : MBID_OK;
    }
}

// The question of a copy that found another one running: its own buttons,
// each with the first letter for Alt; Enter goes to the running copy, which
// loses nothing, and Escape or closing the box quits (never "go on").
int AskAboutTheRunningCopy(QMessageBox& Box) {
    const auto Label = [](const char* Text) { return QLatin1Char('&') + QString::fromUtf8(Text); };
    QPushButton* ToFront = Box.addButton(Label(MB_TEXT_TO_FRONT), QMessageBox::AcceptRole);
    QPushButton* GoOn = Box.addButton(Label(MB_TEXT_GO_ON), QMessageBox::ApplyRole);
    QPushButton* Quit = Box.addButton(Label(MB_TEXT_QUIT), QMessageBox::RejectRole);
    Box.setDefaultButton(ToFront);
    Box.setEscapeButton(Quit);
    Box.exec();
    const QAbstractButton* Clicked = Box.clickedButton();
    if (Clicked == ToFront) return MBID_TO_FRONT;
    if (Clicked == GoOn) return MBID_OK;
    return MBID_CANCEL;
}

int ShowBoxNow(WindowId Owner, const QString& Title, const QString& Text, MessageBoxIcon Icon,
               MessageBoxButtons Buttons) {
    if (QuitWasRequested()) return MBID_CANCEL;
    static const QMessageBox::Icon Icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::NoIcon};
    QWidget* Parent = OwnerWidget(Owner);
    int Answer = MBID_CANCEL;
    if (Buttons == MB_BUTTONS_TO_FRONT_GO_ON_QUIT) {
        QMessageBox Box(Icons[Icon], Title, Text, QMessageBox::NoButton, Parent);
        Box.setWindowModality(Qt::ApplicationModal);
        Answer = AskAboutTheRunningCopy(Box);
    } else {
        const bool Asks = Buttons == MB_BUTTONS_SAVE_DISCARD_CANCEL;
        QMessageBox Box(Icons[Icon], Title, Text,
                        Asks ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel : QMessageBox::Ok,
                        Parent);
        // Escape, or closing the box, must never be taken for "go on": the
        // question's way out is Cancel; a box that informs has only OK.
        Box.setDefaultButton(Asks ? QMessageBox::Save : QMessageBox::Ok);
        Box.setEscapeButton(Asks ? QMessageBox::Cancel : QMessageBox::Ok);
        Box.setWindowModality(Qt::ApplicationModal);
        Box.exec();
        Answer = AnswerOf(Box.standardButton(Box.clickedButton()), Asks);
    }
    // The keyboard goes back to the window the box was over (a dialog
    // being typed in), also where no window manager hands it back.
    if (Parent != nullptr && Parent->isVisible()) Parent->activateWindow();
    return Answer;
}

// A box asked for on another thread, on its way to the main thread.
QEvent::Type BoxRequestType() {
    static const auto Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}
struct BoxRequest : QEvent {
    BoxRequest(WindowId O, QString T, QString X, MessageBoxIcon I, MessageBoxButtons B)
        : QEvent(BoxRequestType()), Owner(O), Title(std::move(T)), Text(std::move(X)), Icon(I), Buttons(B) {}
    WindowId Owner;
    QString Title, Text;
    MessageBoxIcon Icon;
    MessageBoxButtons Buttons;
};

}  // namespace

bool ShowPostedMessageBox(QEvent* Event) {
    if (Event->type() != BoxRequestType()) return false;
    const auto* Request = static_cast<const BoxRequest*>(Event);
    ShowBoxNow(Request->Owner, Request->Title, Request->Text, Request->Icon, Request->Buttons);
    return true;
}

int ShowMessageBox(WindowId Owner, const char* Title, const char* Text, MessageBoxIcon Icon,
                   MessageBoxButtons Buttons) {
    if (int Answer = 0; AnswerMessageBoxWithoutShowing(Title, Text, Icon, Buttons, &Answer)) return Answer;
    if (PlatformInitialized() == 0 || NobodySeesBoxes()) {
        ReportOnStandardError(Title, Text);
        return MBID_ERROR;
    }
    const QString T = QString::fromLocal8Bit(Title), X = QString::fromLocal8Bit(Text);
    if (!OnApplicationThread()) {
        // The caller may hold a lock the main thread needs; it must not wait.
        // The request is made whole before it is announced and posted, so
        // that the main thread reads it as this thread wrote it.
        ReportOnStandardError(Title, Text);
        auto* Request = new BoxRequest(Owner, T, X, Icon, Buttons);
        PostedEventsReleased();
        QCoreApplication::postEvent(QCoreApplication::instance(), Request);
        return MBID_ERROR;
    }
    return ShowBoxNow(Owner, T, X, Icon, Buttons);
}

// Message boxes on Qt: modal, over the window that owns them, on the main
// thread; a box asked for on another thread is shown there later. A box that
// informs has one OK; the save question has Save, Discard and Cancel.
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>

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

int ShowBoxNow(WindowId Owner, const QString& Title, const QString& Text, MessageBoxIcon Icon,
               MessageBoxButtons Buttons) {
    if (QuitWasRequested()) return MBID_CANCEL;
    static const QMessageBox::Icon Icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::NoIcon};
    QWidget* Parent = OwnerWidget(Owner);
    const bool Asks = Buttons == MB_BUTTONS_SAVE_DISCARD_CANCEL;
    QMessageBox Box(Icons[Icon], Title, Text,
                    Asks ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel : QMessageBox::Ok, Parent);
    // Escape, or closing the box, must never be taken for "go on": the
    // question's way out is Cancel; a box that informs has only OK.
    Box.setDefaultButton(Asks ? QMessageBox::Save : QMessageBox::Ok);
    Box.setEscapeButton(Asks ? QMessageBox::Cancel : QMessageBox::Ok);
    Box.setWindowModality(Qt::ApplicationModal);
    Box.exec();
    const int Answer = AnswerOf(Box.standardButton(Box.clickedButton()), Asks);
    // The keyboard goes back to the window the box was over (a dialog
    // being typed in), also where no window manager hands it back.
    if (Parent != nullptr && Parent->isVisible()) Parent->activateWindow();
    return Answer;
}

}  // namespace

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
        ReportOnStandardError(Title, Text);
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  [Owner, T, X, Icon, Buttons] { ShowBoxNow(Owner, T, X, Icon, Buttons); },
                                  Qt::QueuedConnection);
        return MBID_ERROR;
    }
    return ShowBoxNow(Owner, T, X, Icon, Buttons);
}

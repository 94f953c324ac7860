// Message boxes on Qt: modal, over the window that owns them, on the main
// thread; a box asked for on another thread is shown there later.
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

int ShowBoxNow(WindowId Owner, const QString& Title, const QString& Text, MessageBoxIcon Icon) {
    if (QuitWasRequested()) return MBID_CANCEL;
    static const QMessageBox::Icon Icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::NoIcon};
    QWidget* Parent = OwnerWidget(Owner);
    QMessageBox Box(Icons[Icon], Title, Text, QMessageBox::Ok | QMessageBox::Cancel, Parent);
    Box.setWindowModality(Qt::ApplicationModal);
    const int Answer = Box.exec() == QMessageBox::Ok ? MBID_OK : MBID_CANCEL;
    // The keyboard goes back to the window the box was over (a dialog
    // being typed in), also where no window manager hands it back.
    if (Parent != nullptr && Parent->isVisible()) Parent->activateWindow();
    return Answer;
}

}  // namespace

int ShowMessageBox(WindowId Owner, const char* Title, const char* Text, MessageBoxIcon Icon) {
    if (int Answer = 0; AnswerMessageBoxWithoutShowing(Title, Text, Icon, &Answer)) return Answer;
    if (PlatformInitialized() == 0 || NobodySeesBoxes()) {
        ReportOnStandardError(Title, Text);
        return MBID_ERROR;
    }
    const QString T = QString::fromLocal8Bit(Title), X = QString::fromLocal8Bit(Text);
    if (!OnApplicationThread()) {
        // The caller may hold a lock the main thread needs; it must not wait.
        ReportOnStandardError(Title, Text);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [Owner, T, X, Icon] { ShowBoxNow(Owner, T, X, Icon); },
                                  Qt::QueuedConnection);
        return MBID_ERROR;
    }
    return ShowBoxNow(Owner, T, X, Icon);
}

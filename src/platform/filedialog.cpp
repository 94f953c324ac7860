// The file dialog, on Qt's own QFileDialog.
//
// Qt's widget dialog rather than the desktop's native one: only it honours
// both an open dialog that takes a name that does not exist yet and the
// question before a name of a file that exists is taken for saving (Save As,
// and File ▸ New, which names a scenario before it is written), with the
// button saying what it does, on every desktop alike.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <cstring>

#include "filedialog.h"
#include "window.h"
#include "window_internal.h"

namespace {

FileDialogHook Hook;

char* HeapCopy(const char* Text) {
    const std::size_t Size = std::strlen(Text) + 1;
    char* Copy = static_cast<char*>(std::malloc(Size));
    if (Copy != nullptr) std::memcpy(Copy, Text, Size);
    return Copy;
}

bool IsPattern(const QString& Name) { return Name.contains('*') || Name.contains('?'); }

}  // namespace

char* ShowFileDialog(WindowId Owner, const char* Title, const char* InitialName, const char* Filter,
                     int Kind) {
    if (Hook) {
        const std::string Answer = Hook(Title, InitialName, Kind);
        return Answer.empty() ? nullptr : HeapCopy(Answer.c_str());
    }
    if (!PlatformInitialized() || !OnApplicationThread() || QuitWasRequested()) return nullptr;

    QFileDialog Dialog(OwnerWidget(Owner), QString::fromLocal8Bit(Title));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Only a name to read from is taken without the question "replace it?".
    Dialog.setAcceptMode(Kind == FILE_DIALOG_OPEN ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setLabelText(QFileDialog::Accept, Kind == FILE_DIALOG_OPEN  ? QStringLiteral("&Open")
                                             : Kind == FILE_DIALOG_NEW ? QStringLiteral("&New")
                                                                       : QStringLiteral("&Save"));
    const QString Pattern = QString::fromLocal8Bit(Filter);
    // A name typed without an extension gets the one of the pattern ("*.cfg").
    if (Pattern.startsWith(QStringLiteral("*.")) && !IsPattern(Pattern.mid(2)))
        Dialog.setDefaultSuffix(Pattern.mid(2));

    // A bare name lies in the working directory; a pattern in place of the
    // name opens its directory with nothing chosen yet, listing what it matches.
    const QFileInfo Initial(QDir::current(), QFile::decodeName(InitialName));
    QStringList Filters = {Pattern, QStringLiteral("All files (*)")};
    const bool StartsWithPattern = IsPattern(Initial.fileName());
    if (StartsWithPattern && Initial.fileName() != Pattern) Filters.prepend(Initial.fileName());
    Dialog.setNameFilters(Filters);
    Dialog.setDirectory(Initial.absolutePath());
    if (!StartsWithPattern && !Initial.fileName().isEmpty()) Dialog.selectFile(Initial.fileName());

    // Room for the columns of the file list (name, size, type, date): each
    // but the name as wide as what it shows, in any font and at any scale,
    // and the name takes what is left.
    // The dialog makes its list only as it is shown, so this waits for that.
    Dialog.resize(Dialog.sizeHint().expandedTo(QSize(760, 460)));
    QTimer::singleShot(0, &Dialog, [&Dialog] {
        auto* List = Dialog.findChild<QTreeView*>();
        if (List == nullptr) return;
        QHeaderView* Header = List->header();
        Header->setStretchLastSection(false);
        Header->setSectionResizeMode(QHeaderView::ResizeToContents);
        Header->setSectionResizeMode(0, QHeaderView::Stretch);
    });

    if (Dialog.exec() != QDialog::Accepted) return nullptr;
    const QStringList Chosen = Dialog.selectedFiles();
    if (Chosen.isEmpty() || Chosen.first().isEmpty()) return nullptr;
    return HeapCopy(QFile::encodeName(Chosen.first()).constData());
}

void SetFileDialogHook(FileDialogHook NewHook) { Hook = std::move(NewHook); }

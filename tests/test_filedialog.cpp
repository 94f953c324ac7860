// The file dialog: where it starts, what comes back, and Qt's real dialog
// driven by key events.
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "filenamedialog.h"
#include "platform/filedialog.h"
#include "test_cfg_support.h"
#include "test_file_dialog_answers.h"
#include "test_support.h"

namespace {

class FileDialogTest : public GameTest {};

TEST_F(FileDialogTest, StartsAtTheLastFileOrTheDefaultDirectory) {
    const std::string Here = std::filesystem::current_path().string();
    struct Case {
        const char* Last;
        std::string Default;
        std::string Initial;
    };
    const Case Cases[] = {
        {"tyrvane.cfg", "", "tyrvane.cfg"},                 // a bare name in the working directory
        {"/games/rocks.cfg", "", "/games/*.cfg"},           // the last file's directory, listing .cfg
        {"sub/dir/rocks.cfg", "", "sub/dir/*.cfg"},
        {"", "", ".cfg"},                                   // nothing to go by
        {nullptr, Here, Here + "/.cfg"},                    // the default directory, as it exists
        {"", "/no/such/directory", ".cfg"},
        {"", "tyrvane.cfg", ".cfg"},                        // a default that is no directory
    };
    std::ofstream("tyrvane.cfg") << "speed=1\n";
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Last != nullptr ? C.Last : "(null)");
        FileDialogAnswers Dialog({"", "/chosen/name.cfg"});
        const std::string Before = C.Last != nullptr ? C.Last : "";
        EXPECT_EQ(GetFileName(C.Default.c_str(), ".cfg", C.Last, 1), nullptr);   // cancelled
        char* Chosen = GetFileName(C.Default.c_str(), ".cfg", C.Last, 0);
        ASSERT_NE(Chosen, nullptr);
        EXPECT_STREQ(Chosen, "/chosen/name.cfg");
        std::free(Chosen);
        if (C.Last != nullptr) {
            EXPECT_EQ(C.Last, Before);
        }
        ASSERT_EQ(Dialog.Questions.size(), 2u);
        for (const auto& Q : Dialog.Questions) {
            EXPECT_EQ(Q.Title, "File Name");
            EXPECT_EQ(Q.InitialName, C.Initial);
        }
        EXPECT_EQ(Dialog.Questions[0].Open, 1);
        EXPECT_EQ(Dialog.Questions[1].Open, 0);
    }
}

// Qt's dialog itself, answered by key events from inside its modal loop.
// Each step waits until the widget on top is of its kind, then acts on it.
struct Step {
    const char* Kind;   // class name of the modal widget it acts on
    std::function<void(QWidget*)> Act;
};

class Driver {
public:
    explicit Driver(std::vector<Step> Given) : Steps(std::move(Given)) {
        QObject::connect(&Timer, &QTimer::timeout, [this] { Tick(); });
        Timer.start(10);
    }
    bool Done() const { return Next == Steps.size(); }

private:
    void Tick() {
        QWidget* Top = QApplication::activeModalWidget();
        if (++Ticks > 500) {   // five seconds: give up rather than hang
            ADD_FAILURE() << "no " << (Done() ? "end" : Steps[Next].Kind) << " came up";
            Timer.stop();
            if (Top != nullptr) Top->close();
            return;
        }
        if (Done()) {
            Timer.stop();
            return;
        }
        if (Top == nullptr || std::string(Top->metaObject()->className()) != Steps[Next].Kind) return;
        // Acted on from an event of its own: a step may run a modal loop,
        // and this timer does not fire again until its own call returns.
        QPointer<QWidget> Target = Top;
        QMetaObject::invokeMethod(
            Top, [Act = Steps[Next].Act, Target] { if (Target != nullptr) Act(Target); }, Qt::QueuedConnection);
        ++Next;
    }
    std::vector<Step> Steps;
    std::size_t Next = 0;
    int Ticks = 0;
    QTimer Timer;
};

QLineEdit* NameField(QWidget* Dialog) { return Dialog->findChild<QLineEdit*>("fileNameEdit"); }

// The dialog lists its directory in the background and selects the
// initial name only once that is done; a name typed before would be undone.
void WaitUntilListed(QWidget* Dialog) {
    auto* Model = Dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(Model, nullptr);
    const QModelIndex Folder = Model->index(qobject_cast<QFileDialog*>(Dialog)->directory().absolutePath());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model->rowCount(Folder) > 0; }, 5000));
    QTest::qWait(50);
}

void TypeName(QWidget* Dialog, const char* Name) {
    WaitUntilListed(Dialog);
    QLineEdit* Field = NameField(Dialog);
    ASSERT_NE(Field, nullptr);
    Field->selectAll();
    QTest::keyClicks(Field, Name);
    QTest::keyClick(Field, Qt::Key_Return);
}

std::string Shown(const char* Title, const char* Initial, int Open, std::vector<Step> Steps) {
    Driver Drive(std::move(Steps));
    char* Chosen = ShowFileDialog(2, Title, Initial, "*.cfg", Open);
    EXPECT_TRUE(Drive.Done());
    const std::string Result = Chosen != nullptr ? Chosen : "(cancelled)";
    std::free(Chosen);
    return Result;
}

TEST_F(FileDialogTest, OpenShowsTheNameAndTakesOneThatDoesNotExistYet) {
    const std::string Here = std::filesystem::canonical(".").string();
    std::ofstream("rocks.cfg") << "speed=1\n";
    auto Check = [&](QWidget* Top) {
        auto* Dialog = qobject_cast<QFileDialog*>(Top);
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), "File Name");
        EXPECT_EQ(Dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(Dialog->nameFilters(), QStringList({"*.cfg", "All files (*)"}));
        EXPECT_EQ(Dialog->directory().canonicalPath().toStdString(), Here);
        EXPECT_EQ(NameField(Dialog)->text(), "rocks.cfg");
    };
    EXPECT_EQ(Shown("File Name", "rocks.cfg", 1, {{"QFileDialog", [&](QWidget* D) { Check(D); TypeName(D, "fresh"); }}}),
              Here + "/fresh.cfg");
    EXPECT_FALSE(std::filesystem::exists("fresh.cfg"));   // only named, not made
    EXPECT_EQ(Shown("File Name", "rocks.cfg", 1, {{"QFileDialog", [](QWidget* D) { QTest::keyClick(D, Qt::Key_Return); }}}),
              Here + "/rocks.cfg");
    EXPECT_EQ(Shown("File Name", "rocks.cfg", 1, {{"QFileDialog", [](QWidget* D) { QTest::keyClick(D, Qt::Key_Escape); }}}),
              "(cancelled)");
}

// The list's size, type and date columns show their whole text, whatever
// the font; the name takes the rest of the width.
TEST_F(FileDialogTest, TheListShowsEveryColumnWhole) {
    std::ofstream("rocks.cfg") << "speed=1\n";
    auto Check = [](QWidget* Dialog) {
        WaitUntilListed(Dialog);
        auto* List = Dialog->findChild<QTreeView*>();
        ASSERT_NE(List, nullptr);
        QTest::qWait(50);
        const QAbstractItemModel* Model = List->model();
        const QFontMetrics Metrics(List->font());
        ASSERT_GT(Model->rowCount(List->rootIndex()), 0);
        for (int Column = 1; Column < List->header()->count(); ++Column) {
            for (int Row = 0; Row < Model->rowCount(List->rootIndex()); ++Row) {
                const QString Text = Model->index(Row, Column, List->rootIndex()).data().toString();
                EXPECT_GE(List->header()->sectionSize(Column), Metrics.horizontalAdvance(Text))
                    << "column " << Column << " cuts \"" << Text.toStdString() << '"';
            }
        }
        EXPECT_EQ(List->header()->sectionResizeMode(0), QHeaderView::Stretch);
        QTest::keyClick(Dialog, Qt::Key_Escape);
    };
    EXPECT_EQ(Shown("File Name", "rocks.cfg", 1, {{"QFileDialog", Check}}), "(cancelled)");
}

TEST_F(FileDialogTest, APatternOpensItsDirectoryWithNothingChosen) {
    std::filesystem::create_directory("games");
    const std::string Games = std::filesystem::canonical("games").string();
    auto Check = [&](QWidget* Top) {
        auto* Dialog = qobject_cast<QFileDialog*>(Top);
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->directory().canonicalPath().toStdString(), Games);
        EXPECT_EQ(NameField(Dialog)->text(), "");
        EXPECT_EQ(Dialog->selectedNameFilter(), "*.cfg");
        QTest::keyClick(Dialog, Qt::Key_Escape);
    };
    EXPECT_EQ(Shown("File Name", (Games + "/*.cfg").c_str(), 0, {{"QFileDialog", Check}}), "(cancelled)");
}

TEST_F(FileDialogTest, SaveAsAsksBeforeItReplacesAFile) {
    const std::string Here = std::filesystem::canonical(".").string();
    std::ofstream("old.cfg") << "speed=1\n";
    auto Answer = [](QMessageBox::StandardButton Button) {
        return [Button](QWidget* Top) {
            auto* Box = qobject_cast<QMessageBox*>(Top);
            ASSERT_NE(Box, nullptr);
            EXPECT_TRUE(Box->text().contains("old.cfg"));
            Box->button(Button)->click();
        };
    };
    auto Save = [](QWidget* D) {
        EXPECT_EQ(qobject_cast<QFileDialog*>(D)->acceptMode(), QFileDialog::AcceptSave);
        TypeName(D, "old.cfg");
    };
    // No keeps the dialog open; Escape then cancels it.
    EXPECT_EQ(Shown("File Name", "old.cfg", 0,
                    {{"QFileDialog", Save},
                     {"QMessageBox", Answer(QMessageBox::No)},
                     {"QFileDialog", [](QWidget* D) { QTest::keyClick(D, Qt::Key_Escape); }}}),
              "(cancelled)");
    EXPECT_EQ(Shown("File Name", "old.cfg", 0, {{"QFileDialog", Save}, {"QMessageBox", Answer(QMessageBox::Yes)}}),
              Here + "/old.cfg");
    // A new name needs no question.
    EXPECT_EQ(Shown("File Name", "old.cfg", 0, {{"QFileDialog", [](QWidget* D) { TypeName(D, "new.cfg"); }}}),
              Here + "/new.cfg");
}

// The text of the button that takes the name, without its mnemonic mark.
std::string AcceptButtonText(QWidget* Dialog) {
    auto* Buttons = Dialog->findChild<QDialogButtonBox*>();
    if (Buttons == nullptr) return "(no buttons)";
    for (QAbstractButton* Button : Buttons->buttons())
        if (Buttons->buttonRole(Button) == QDialogButtonBox::AcceptRole) return Button->text().remove('&').toStdString();
    return "(no accept button)";
}

// Each dialog's button says what it does; File > New, like Save As, asks
// before it takes the name of a file that exists (the next save replaces
// it), a built-in scenario's too.
TEST_F(FileDialogTest, TheButtonSaysWhatItDoesAndNewAsksBeforeItTakesAFileThatExists) {
    const std::string Here = std::filesystem::canonical(".").string();
    std::ofstream("demo.cfg") << "enable auto play=1\n";
    const struct {
        int Kind;
        const char* Button;
    } Kinds[] = {{FILE_DIALOG_OPEN, "Open"}, {FILE_DIALOG_SAVE_AS, "Save"}, {FILE_DIALOG_NEW, "New"}};
    for (const auto& K : Kinds) {
        SCOPED_TRACE(K.Button);
        EXPECT_EQ(Shown("File Name", "demo.cfg", K.Kind, {{"QFileDialog", [&](QWidget* D) {
                                                               EXPECT_EQ(AcceptButtonText(D), K.Button);
                                                               QTest::keyClick(D, Qt::Key_Escape);
                                                           }}}),
                  "(cancelled)");
    }
    auto Answer = [](QMessageBox::StandardButton Button) {
        return [Button](QWidget* Top) {
            auto* Box = qobject_cast<QMessageBox*>(Top);
            ASSERT_NE(Box, nullptr);
            EXPECT_TRUE(Box->text().contains("demo.cfg"));
            Box->button(Button)->click();
        };
    };
    auto Name = [](QWidget* D) { TypeName(D, "demo"); };   // the extension comes by itself
    EXPECT_EQ(Shown("File Name", "demo.cfg", FILE_DIALOG_NEW,
                    {{"QFileDialog", Name},
                     {"QMessageBox", Answer(QMessageBox::No)},
                     {"QFileDialog", [](QWidget* D) { QTest::keyClick(D, Qt::Key_Escape); }}}),
              "(cancelled)");
    EXPECT_EQ(Shown("File Name", "demo.cfg", FILE_DIALOG_NEW, {{"QFileDialog", Name}, {"QMessageBox", Answer(QMessageBox::Yes)}}),
              Here + "/demo.cfg");
    EXPECT_EQ(Shown("File Name", "demo.cfg", FILE_DIALOG_NEW, {{"QFileDialog", [](QWidget* D) { TypeName(D, "mine"); }}}),
              Here + "/mine.cfg");
    EXPECT_EQ(ReadText("demo.cfg"), "enable auto play=1\n");   // only named, nothing written
}

}  // namespace

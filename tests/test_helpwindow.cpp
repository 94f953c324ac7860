// The help window on the desktop: pages, links, Back and Forward, the search,
// the remembered size, use beside a modal dialog; the help key in the main
// window and its menus; greyed menu items; and the game's help on top of it.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <filesystem>
#include <string>
#include <vector>

#include "help.h"
#include "helplibrary.h"
#include "platform/dialogs.h"
#include "platform/helpwindow.h"
#include "platform/menu.h"
#include "platform/preferences.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "resources/version.h"
#include "test_support.h"
#include "test_qt_support.h"

namespace {

const char* const SmallLibrary =
    "%tyrvane-help 1\n"
    "%panel 1\n%title Gravity\nThe sun pulls. See [shields](panel:2). Gravity grows closer in.\n"
    "%panel 2\n%title Shields\n%level 2\nA shield absorbs. [Back](panel:1)\n"
    "%panel 3\n%title Keys\nLeft and Right turn. Gravity is not a key.\n"
    "%panel 4\n%title Files\nNothing here.\n";

QWidget* HelpWidget() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->objectName() == QLatin1String("HelpWindow")) return W;
    return nullptr;
}

QAction* MenuAction(int Id) {
    for (QAction* A : MainFrame()->menuBar()->findChildren<QAction*>())
        if (A->data().toInt() == Id) return A;
    return nullptr;
}

void PressF1(QObject* Receiver) {
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(Receiver, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(Receiver, &Release);
}

std::vector<int> HelpKeys;
void RecordHelpKey(int Id) { HelpKeys.push_back(Id); }

struct Received {
    std::uint32_t Mess;
    std::uint32_t Parm2;
};
std::vector<Received> Messages;
MessageResult Recorder(WindowId, std::uint32_t Mess, MessageParam, MessageParam Parm2) {
    Messages.push_back({Mess, Parm2});
    return 0;
}

class HelpWindowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetPreferencesDirectory(Directory.c_str());
        std::string Error;
        ASSERT_TRUE(ParseHelpLibrary(SmallLibrary, &Library, &Error)) << Error;
        SetHelpLibrary(&Library, "Help for Tyrvane");
        HelpKeys.clear();
        Messages.clear();
    }
    void TearDown() override {
        SetHelpKeyHandler(nullptr);
        SetHelpLibrary(nullptr, nullptr);
        if (MainFrame() != nullptr) DestroyMainWindow();
        SetPreferencesDirectory(nullptr);
        GameTest::TearDown();
    }
    void OpenMainWindow() {
        WindowId FrameId = 0, ClientId = 0;
        ASSERT_EQ(CreateMainWindow("Tyrvane", Recorder, &FrameId, &ClientId), 1);
        ShowMainWindow(0);
        Pump(50);
    }
    HelpLibrary Library;
};

TEST_F(HelpWindowTest, APanelWithItsTitleAndTheIndexOfEveryPanel) {
    EXPECT_EQ(HelpWidget(), nullptr);   // made when first asked for
    ShowHelpPanel(2);
    Pump();
    HelpWindowState S = QueryHelpWindow();
    EXPECT_EQ(S.Visible, 1);
    EXPECT_EQ(S.Title, "Help for Tyrvane");
    EXPECT_EQ(S.Panel, 2);
    EXPECT_EQ(S.Heading, "Shields");
    EXPECT_NE(S.Text.find("Shields\nA shield absorbs. Back"), std::string::npos) << S.Text;
    EXPECT_EQ(S.IndexEntries, 5);   // four panels and the window's own page

    ShowHelpPanel(77);
    S = QueryHelpWindow();
    EXPECT_EQ(S.Heading, "No help here");
    EXPECT_NE(S.Text.find("no page 77"), std::string::npos);
    ShowHelpUsingPage();
    EXPECT_EQ(QueryHelpWindow().Heading, "Using the help window");

    CloseHelpWindow();
    EXPECT_EQ(QueryHelpWindow().Visible, 0);
    // The index: a page of its own, unlike any panel, with a link to every
    // page, and the index tree opened out.
    ShowHelpIndex();
    S = QueryHelpWindow();
    EXPECT_EQ(S.Visible, 1);
    EXPECT_EQ(S.Panel, HELP_INDEX_PAGE);
    EXPECT_EQ(S.Heading, "Index");
    for (const HelpPanel& Panel : Library.Panels) EXPECT_NE(S.Text.find(Panel.Title), std::string::npos) << Panel.Title;
    auto* Tree = HelpWidget()->findChild<QTreeWidget*>(QStringLiteral("HelpIndex"));
    ASSERT_NE(Tree, nullptr);
    for (QTreeWidgetItemIterator It(Tree); *It != nullptr; ++It)
        if ((*It)->childCount() > 0) {
            EXPECT_TRUE((*It)->isExpanded()) << (*It)->text(0).toStdString();
        }
    HelpWindowFollowLink("panel:2");
    EXPECT_EQ(QueryHelpWindow().Panel, 2);
}

// The keys of Back and Forward, as the keyboard gives them: each key must
// be the action's once, or Qt takes it for an ambiguous shortcut and does
// nothing.
TEST_F(HelpWindowTest, AltLeftGoesBackAndAltRightForward) {
    ShowHelpPanel(1);
    HelpWindowFollowLink("panel:2");
    QWidget* Window = HelpWidget();
    Window->activateWindow();
    Pump();
    auto* Page = Window->findChild<QTextBrowser*>(QStringLiteral("HelpPage"));
    ASSERT_NE(Page, nullptr);
    Page->setFocus();
    QTest::keyClick(Page, Qt::Key_Left, Qt::AltModifier);
    Pump();
    EXPECT_EQ(QueryHelpWindow().Panel, 1);
    QTest::keyClick(Page, Qt::Key_Right, Qt::AltModifier);
    Pump();
    EXPECT_EQ(QueryHelpWindow().Panel, 2);
}

TEST_F(HelpWindowTest, LinksBackAndForward) {
    ShowHelpPanel(1);
    auto* Page = HelpWidget()->findChild<QTextBrowser*>(QStringLiteral("HelpPage"));
    ASSERT_NE(Page, nullptr);
    emit Page->anchorClicked(QUrl(QStringLiteral("panel:2")));   // what a click on the link does
    EXPECT_EQ(QueryHelpWindow().Panel, 2);
    HelpWindowFollowLink("https://example.org/");
    HelpWindowFollowLink("file:///etc/passwd");
    EXPECT_EQ(QueryHelpWindow().Panel, 2);
    HelpWindowFollowLink("panel:3");
    EXPECT_EQ(QueryHelpWindow().Panel, 3);

    HelpWindowBack();
    EXPECT_EQ(QueryHelpWindow().Panel, 2);
    HelpWindowBack();
    EXPECT_EQ(QueryHelpWindow().Panel, 1);
    EXPECT_EQ(QueryHelpWindow().CanGoBack, 0);
    HelpWindowBack();
    EXPECT_EQ(QueryHelpWindow().Panel, 1);
    HelpWindowForward();
    EXPECT_EQ(QueryHelpWindow().Panel, 2);
    EXPECT_EQ(QueryHelpWindow().CanGoForward, 1);
    ShowHelpPanel(4);   // a new page ends the way forward
    EXPECT_EQ(QueryHelpWindow().CanGoForward, 0);
    HelpWindowBack();
    EXPECT_EQ(QueryHelpWindow().Panel, 2);
    ShowHelpPanel(2);   // the page shown is not recorded twice
    HelpWindowBack();
    EXPECT_EQ(QueryHelpWindow().Panel, 1);
}

TEST_F(HelpWindowTest, SearchKeepsMatchingPagesAndStepsThroughThePlaces) {
    ShowHelpPanel(4);
    HelpWindowSearch("gravity");
    HelpWindowState S = QueryHelpWindow();
    EXPECT_EQ(S.IndexEntries, 2);   // Gravity and Keys
    EXPECT_EQ(S.Panel, 1);          // the next page that matches
    EXPECT_EQ(S.Selected, "Gravity");
    HelpWindowSearch("gravity");
    S = QueryHelpWindow();
    EXPECT_EQ(S.Panel, 1);
    EXPECT_EQ(S.Selected, "Gravity");   // the one in the text this time
    HelpWindowSearch("gravity");
    EXPECT_EQ(QueryHelpWindow().Panel, 3);
    HelpWindowSearch("gravity");
    EXPECT_EQ(QueryHelpWindow().Panel, 1);   // round the end

    HelpWindowSearch("GRAVITY key");   // every word, in any case
    EXPECT_EQ(QueryHelpWindow().IndexEntries, 1);
    EXPECT_EQ(QueryHelpWindow().Panel, 3);
    HelpWindowSearch("panel");   // link targets are not text
    EXPECT_EQ(QueryHelpWindow().IndexEntries, 0);
    EXPECT_EQ(QueryHelpWindow().Panel, 3);
    HelpWindowSearch("");
    EXPECT_EQ(QueryHelpWindow().IndexEntries, 5);
}

TEST_F(HelpWindowTest, ItRemembersItsSizeWithinTheScreen) {
    ShowHelpPanel(1);
    HelpWidget()->resize(700, 500);
    Pump();
    CloseHelpWindow();
    DestroyHelpWindow();
    EXPECT_TRUE(std::filesystem::exists(Directory + "/tyrvane/desktop.ini"));
    ShowHelpPanel(1);
    HelpWindowState S = QueryHelpWindow();
    EXPECT_EQ(S.Width, 700);
    EXPECT_EQ(S.Height, 500);

    // A size from a larger screen than this one: as large as the screen
    // holds, with room left for the title bar and borders.
    HelpWidget()->resize(5000, 4000);
    CloseHelpWindow();
    DestroyHelpWindow();
    ShowHelpPanel(1);
    S = QueryHelpWindow();
    const QSize Screen = HelpWidget()->screen()->availableSize();
    EXPECT_LT(S.Width, Screen.width());
    EXPECT_GT(S.Width, Screen.width() * 9 / 10);
    EXPECT_LE(S.Height, Screen.height() - 20);
    EXPECT_GT(S.Height, Screen.height() * 9 / 10);
}

TEST_F(HelpWindowTest, AModalDialogDoesNotBlockIt) {
    {
        QDialog Dialog;
        Dialog.setWindowModality(Qt::ApplicationModal);
        Dialog.show();
        Pump();
        ShowHelpPanel(1);   // asked for from inside the dialog
        Pump();
        EXPECT_EQ(QueryHelpWindow().Blocked, 0);
        EXPECT_EQ(HelpWidget()->windowHandle()->transientParent(), Dialog.windowHandle());
    }
    Pump();
    EXPECT_EQ(QueryHelpWindow().Visible, 1);   // the dialog's end leaves it open
    QDialog Later;   // a dialog that comes up while the help is open
    Later.setWindowModality(Qt::ApplicationModal);
    Later.show();
    Pump();
    EXPECT_EQ(QueryHelpWindow().Blocked, 0);
    Later.hide();
}

TEST_F(HelpWindowTest, TheHelpKeyInTheMainWindowAndItsMenus) {
    OpenMainWindow();
    QWidget* Client = MainFrame()->centralWidget();
    PressF1(Client);
    Pump();
    EXPECT_TRUE(HelpKeys.empty());   // no handler: F1 is a key like any other
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Mess, WM_CHAR);
    EXPECT_EQ(Messages.back().Parm2, 0x3b00u);

    SetHelpKeyHandler(RecordHelpKey);
    Messages.clear();
    PressF1(Client);
    Pump();
    EXPECT_EQ(HelpKeys, std::vector<int>{0});
    for (const Received& M : Messages) EXPECT_NE(M.Mess, WM_CHAR);

    QMenu* Options = MenuAction(IDM_OPTIONS)->menu();
    Options->popup(MainFrame()->mapToGlobal(QPoint(40, 20)));
    Pump();
    Options->setActiveAction(MenuAction(IDM_DISPLAY_OPTIONS));
    PressF1(Options);
    Pump();
    EXPECT_EQ(HelpKeys.back(), IDM_DISPLAY_OPTIONS);
    EXPECT_FALSE(Options->isVisible());   // the menu closes for the help

    Options->popup(MainFrame()->mapToGlobal(QPoint(40, 20)));
    Pump();
    PressF1(Options);   // nothing highlighted: the menu's own help
    Pump();
    EXPECT_EQ(HelpKeys.back(), IDM_OPTIONS);

    ShowHelpPanel(1);
    PressF1(HelpWidget());   // in the help window: how to use it
    Pump();
    EXPECT_EQ(QueryHelpWindow().Panel, HELP_USING_PAGE);
    EXPECT_EQ(HelpKeys.size(), 3u);

    QDialog Dialog(MainFrame());   // a dialog keeps its own F1
    Dialog.show();
    PressF1(&Dialog);
    Pump();
    EXPECT_EQ(HelpKeys.size(), 3u);
}

TEST_F(HelpWindowTest, MenuItemsCanBeGreyed) {
    OpenMainWindow();
    EXPECT_EQ(IsMenuItemEnabled(IDM_PRODUCT_INFORMATION), 1);
    EnableMenuItem(IDM_PRODUCT_INFORMATION, 0);
    EXPECT_EQ(IsMenuItemEnabled(IDM_PRODUCT_INFORMATION), 0);
    EXPECT_FALSE(MenuAction(IDM_PRODUCT_INFORMATION)->isEnabled());
    EnableMenuItem(IDM_PRODUCT_INFORMATION, 1);
    EXPECT_TRUE(MenuAction(IDM_PRODUCT_INFORMATION)->isEnabled());
    EXPECT_EQ(IsMenuItemEnabled(9999), -1);
}

void PressKey(int Key) {
    QWidget* Target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeModalWidget();
    ASSERT_NE(Target, nullptr);
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Release);
}

// The product information box, from the Help menu, closed by each of its keys.
TEST_F(HelpWindowTest, TheProductInformationBox) {
    SetHelpDataDirectory(Directory.c_str());
    std::filesystem::copy_file(TYRVANE_BIN_DIR "/tyrvane.hlp", "tyrvane.hlp");
    InitializeHelp();
    ASSERT_EQ(HelpIsEnabled(), 1);
    for (int Key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        std::string Text;
        int Shown = 0;
        SetDialogHook([&](WindowId Dialog, int ResourceId) {
            Shown = ResourceId;
            char Buffer[100];
            QueryDialogItemText(Dialog, 82, sizeof Buffer, Buffer);
            Text = Buffer;
            PressKey(Qt::Key_F1);   // no help of its own: the box stays
            Pump();
            EXPECT_NE(QueryDialogItemTextLength(Dialog, 82), -1);
            PressKey(Key);
        });
        DoMenuHelp(MainClientWindow, WM_COMMAND, IDM_PRODUCT_INFORMATION, 0);
        SetDialogHook(nullptr);
        EXPECT_EQ(Shown, 100);
        EXPECT_EQ(Text, "Tyrvane " TYRVANE_VERSION " for the Linux desktop");
    }
    // Every command ends the box with 1, the result the menu ignores.
    SetDialogHook([](WindowId Dialog, int) {
        EXPECT_EQ(AboutBoxDialogProc(Dialog, WM_COMMAND, DID_CANCEL, 0), 0u);
    });
    EXPECT_EQ(RunDialog(0, 100, AboutBoxDialogProc), 1);
    SetDialogHook(nullptr);
    FinalizeHelp();
    SetHelpDataDirectory(nullptr);
}

// The game's help on the desktop: F1 shows the panels of the built library.
TEST_F(HelpWindowTest, TheGamesContextHelp) {
    OpenMainWindow();
    SetHelpDataDirectory(Directory.c_str());
    std::filesystem::copy_file(TYRVANE_BIN_DIR "/tyrvane.hlp", "tyrvane.hlp");
    InitializeHelp();
    ASSERT_EQ(HelpIsEnabled(), 1);
    PressF1(MainFrame()->centralWidget());
    Pump();
    EXPECT_EQ(QueryHelpWindow().Panel, 2100);
    QMenu* File = MenuAction(IDM_FILE)->menu();
    File->popup(MainFrame()->mapToGlobal(QPoint(10, 20)));
    Pump();
    File->setActiveAction(MenuAction(IDM_SAVE_AS));
    PressF1(File);
    Pump();
    EXPECT_EQ(QueryHelpWindow().Panel, 20104);
    EXPECT_EQ(QueryHelpWindow().Heading, "Save As");

    // A dialog's help comes up beside the modal dialog, usable.
    SetDialogHook([](WindowId Dialog, int) {
        ShowDialogHelp(40);
        Pump();
        const HelpWindowState S = QueryHelpWindow();
        EXPECT_EQ(S.Panel, 3432);
        EXPECT_EQ(S.Heading, "General Options");
        EXPECT_EQ(S.Blocked, 0);
        DismissDialog(Dialog, DID_OK);
    });
    EXPECT_EQ(RunDialog(MainClientWindow, 100, DefaultDialogProcedure), DID_OK);
    SetDialogHook(nullptr);
    FinalizeHelp();

    std::filesystem::remove("tyrvane.hlp");
    InitializeHelp();
    EXPECT_EQ(HelpIsEnabled(), 0);
    for (int Id = IDM_HELP_INDEX; Id <= IDM_PRODUCT_INFORMATION; ++Id) EXPECT_FALSE(MenuAction(Id)->isEnabled()) << Id;
    FinalizeHelp();
    SetHelpDataDirectory(nullptr);
}

}  // namespace

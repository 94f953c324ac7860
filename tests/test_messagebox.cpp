// The real message boxes on a screen: a box that informs shows one OK, the
// save question Save, Discard and Cancel, the second copy's question its
// own three, and each key or button gives the answer it means. Only where
// boxes are shown (an X server: the tests/xvfb/message-box-test script);
// skipped offscreen, where nobody sees a box and none is shown.
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "messages.h"
#include "platform/messagebox.h"
#include "test_qt_support.h"
#include "test_support.h"

namespace {

class RealMessageBox : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no box is shown on this platform";
        SetMessageBoxHook(nullptr);   // the real boxes
    }
};

// Waits (from the box's own modal loop) for the box, records its buttons'
// texts and answers it with Act.
struct BoxAnswerer {
    explicit BoxAnswerer(std::function<void(QMessageBox*)> Given) : Act(std::move(Given)) {
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (++Ticks > 500) {
                ADD_FAILURE() << "no box came up";
                Timer.stop();
                return;
            }
            if (Box == nullptr || !Box->isVisible()) return;
            Timer.stop();
            Title = Box->windowTitle().toStdString();
            Text = Box->text().toStdString();
            for (QAbstractButton* Button : Box->buttons()) {
                Buttons.push_back(Box->standardButton(Button));
                Texts.push_back(Button->text().toStdString());
            }
            std::sort(Texts.begin(), Texts.end());
            std::sort(Buttons.begin(), Buttons.end());   // the style orders them
            QPointer<QMessageBox> Target = Box;
            QTimer::singleShot(0, Box, [this, Target] { if (Target != nullptr) Act(Target); });
        });
        Timer.start(10);
    }
    std::function<void(QMessageBox*)> Act;
    QTimer Timer;
    int Ticks = 0;
    std::string Title, Text;
    std::vector<QMessageBox::StandardButton> Buttons;
    std::vector<std::string> Texts;   // sorted
};

void Press(QMessageBox* Box, Qt::Key Key) { QTest::keyClick(Box, Key); }

TEST_F(RealMessageBox, ABoxThatInformsHasOneOkWhateverTheKey) {
    for (MessageSeverity Severity : {SEV_NOTE, SEV_WARNING, SEV_ERROR}) {
        for (Qt::Key Key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::to_string(Severity) + (Key == Qt::Key_Escape ? " Escape" : " Enter"));
            BoxAnswerer Answerer([Key](QMessageBox* Box) { Press(Box, Key); });
            EXPECT_EQ(MessageDisplayRoutine(Severity, "Unable to write file 'x.cfg'"), MBID_OK);
            EXPECT_EQ(Answerer.Buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
        }
    }
}

TEST_F(RealMessageBox, TheSaveQuestionHasSaveDiscardAndCancelAndEscapeIsCancel) {
    const struct {
        std::function<void(QMessageBox*)> Act;
        int Answer;
    } Cases[] = {
        {[](QMessageBox* Box) { Press(Box, Qt::Key_Return); }, MBID_SAVE},
        {[](QMessageBox* Box) { Box->button(QMessageBox::Discard)->click(); }, MBID_DISCARD},
        {[](QMessageBox* Box) { Press(Box, Qt::Key_Escape); }, MBID_CANCEL},
        {[](QMessageBox* Box) { Box->close(); }, MBID_CANCEL},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Answer);
        BoxAnswerer Answerer(Case.Act);
        EXPECT_EQ(MessageQuestion("File 'a.cfg' was modified, do you want to save it?", MB_BUTTONS_SAVE_DISCARD_CANCEL),
                  Case.Answer);
        EXPECT_EQ(Answerer.Title, "Note");
        std::vector<QMessageBox::StandardButton> Expected = {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel};
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Answerer.Buttons, Expected);
    }
}

// The question of a copy that found another one running: its own three
// buttons, each with a letter for Alt; Enter brings the running copy to
// the front, and Escape or closing the box quits, never goes on.
TEST_F(RealMessageBox, TheSecondCopysQuestionHasItsOwnButtonsAndEscapeQuits) {
    const auto Click = [](const char* Text) {
        return [Label = "&" + std::string(Text)](QMessageBox* Box) {
            for (QAbstractButton* Button : Box->buttons())
                if (Button->text().toStdString() == Label) Button->click();
        };
    };
    const struct {
        const char* Name;
        std::function<void(QMessageBox*)> Act;
        int Answer;
    } Cases[] = {
        {"Enter", [](QMessageBox* Box) { Press(Box, Qt::Key_Return); }, MBID_TO_FRONT},
        {"Escape", [](QMessageBox* Box) { Press(Box, Qt::Key_Escape); }, MBID_CANCEL},
        {"closed", [](QMessageBox* Box) { Box->close(); }, MBID_CANCEL},
        {"Alt+G", [](QMessageBox* Box) { QTest::keyClick(Box, Qt::Key_G, Qt::AltModifier); }, MBID_OK},
        {"go on", Click(MB_TEXT_GO_ON), MBID_OK},
        {"quit", Click(MB_TEXT_QUIT), MBID_CANCEL},
        {"to the front", Click(MB_TEXT_TO_FRONT), MBID_TO_FRONT},
    };
    std::vector<std::string> Expected = {"&" + std::string(MB_TEXT_TO_FRONT), "&" + std::string(MB_TEXT_GO_ON),
                                         "&" + std::string(MB_TEXT_QUIT)};
    std::sort(Expected.begin(), Expected.end());
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        BoxAnswerer Answerer(Case.Act);
        EXPECT_EQ(MessageWindow(MB_STYLE_WARNING, 0, "Another copy of Tyrvane is running", MB_BUTTONS_TO_FRONT_GO_ON_QUIT),
                  Case.Answer);
        EXPECT_EQ(Answerer.Title, "Warning");
        EXPECT_EQ(Answerer.Texts, Expected);
    }
}

// A box asked for on another thread (the game thread's warnings): that
// thread goes on at once, and the main thread shows the box as it was asked
// for. Under ThreadSanitizer this also checks that the request is handed
// over where the sanitizer sees it, the thread still running.
TEST_F(RealMessageBox, ABoxAskedForOnAnotherThreadIsShownByTheMainThread) {
    BoxAnswerer Answerer([](QMessageBox* Box) { Press(Box, Qt::Key_Return); });
    int Answer = 0;
    std::thread Asker(
        [&Answer] { Answer = ShowMessageBox(0, "Warning", "The sound device is gone", MB_ICON_WARNING); });
    for (int I = 0; I < 500 && Answerer.Title.empty(); ++I) ::Pump(10);
    Asker.join();
    EXPECT_EQ(Answer, MBID_ERROR) << "the asking thread must not wait for the answer";
    EXPECT_EQ(Answerer.Title, "Warning");
    EXPECT_EQ(Answerer.Text, "The sound device is gone");
    EXPECT_EQ(Answerer.Buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
}

}  // namespace

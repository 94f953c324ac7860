// Modal dialogs from templates, on Qt Widgets.
//
// A dialog is a QDialog whose controls are laid out from the template in
// dialog units of the dialog font, so it grows with the font and the screen
// scale. Qt's own signals become the dialog procedure's messages:
// push buttons send WM_COMMAND, the other controls WM_CONTROL notifications,
// F1 sends WM_HELP; Escape and closing the window send WM_COMMAND with
// DID_CANCEL. Qt moves the focus (Tab in template order, mnemonics, Enter on
// the default button); arrow keys move it within a group as the template's
// groups say.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialog_common.h"
#include "keys.h"
#include "dialogs.h"
#include "window.h"
#include "window_internal.h"

namespace {

constexpr int DEFAULT_TEXT_LIMIT = 32;

QString FromLatin1(const char* Text) { return QString::fromLatin1(Text != nullptr ? Text : ""); }

// A template text with its tilde mnemonic in Qt's form: "~O" becomes "&O",
// "~~" a tilde, and an ampersand stays one.
QString MnemonicText(const std::string& Text) {
    QString Result;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '~' && I + 1 < Text.size() && Text[I + 1] == '~') {
            Result += QLatin1Char('~');
            ++I;
        } else if (C == '~') {
            Result += QLatin1Char('&');
        } else if (C == '&') {
            Result += QLatin1String("&&");
        } else {
            Result += QChar(static_cast<unsigned char>(C));
        }
    }
    return Result;
}

bool HasMnemonic(const std::string& Text) {
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '~') continue;
        if (I + 1 < Text.size() && Text[I + 1] == '~') ++I;
        else return true;
    }
    return false;
}

// A check box that toggles itself only when its template says so; otherwise
// a click only notifies and the procedure sets the check.
class CheckBox : public QCheckBox {
public:
    CheckBox(bool IsAutomatic, QWidget* Parent) : QCheckBox(Parent), Automatic(IsAutomatic) {}

protected:
    void nextCheckState() override {
        if (Automatic) QCheckBox::nextCheckState();
    }

private:
    bool Automatic;
};

// A spin button over an array of texts; its value is the index of the
// entry shown. Typing is limited to the beginnings of entries.
class SpinButton : public QSpinBox {
public:
    explicit SpinButton(QWidget* Parent) : QSpinBox(Parent) { SetEntries({}); }

    void SetEntries(QStringList List) {
        Entries = std::move(List);
        setRange(0, std::max(0, static_cast<int>(Entries.size()) - 1));
        Select(0);
    }
    bool Empty() const { return Entries.isEmpty(); }
    QString Text() const { return lineEdit()->text(); }
    void Select(int Index) {
        setValue(Index);
        lineEdit()->setText(textFromValue(value()));
    }
    // The index of the entry shown, or -1 while the text is no entry.
    int Shown() const { return static_cast<int>(Entries.indexOf(lineEdit()->text())); }

protected:
    QString textFromValue(int Value) const override {
        return Value >= 0 && Value < Entries.size() ? Entries[Value] : QString();
    }
    int valueFromText(const QString& Text) const override {
        const auto Index = Entries.indexOf(Text);
        return Index >= 0 ? static_cast<int>(Index) : value();
    }
    QValidator::State validate(QString& Text, int&) const override {
        if (Entries.contains(Text)) return QValidator::Acceptable;
        for (const QString& E : Entries)
            if (E.startsWith(Text)) return QValidator::Intermediate;
        return QValidator::Invalid;
    }

private:
    QStringList Entries;
};

// A control of an open dialog, with what the widget itself does not keep.
struct Control {
    const DialogTemplateRow* Row;
    QWidget* Widget;
    std::string Text;   // push buttons, check boxes and static texts: the text as set, with its tilde
    MultilineBuffer Exchange;  // multi-line edits
};

class DialogWindow;
std::map<WindowId, DialogWindow*> OpenDialogs;
WindowId NextHandle = 0x10000;
DialogHook Hook;

class DialogWindow : public QDialog {
public:
    DialogWindow(const DialogTemplate& Source, DialogProcedure Served, QWidget* Parent)
        : QDialog(Parent), Template(Source), Procedure(Served) {
        Handle = NextHandle++;
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
        setWindowTitle(FromLatin1(Source.Dialog->Text));
        setWindowModality(Qt::ApplicationModal);
        Build();
        FocusWatch = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* Old, QWidget* Now) { FocusMoved(Old, Now); });
    }

    // The controls go after this part of the dialog has gone; what they and
    // the focus report on their way out must not reach it.
    ~DialogWindow() override {
        disconnect(FocusWatch);
        for (Control& C : Controls) C.Widget->disconnect(this);
        OpenDialogs.erase(Handle);
    }

    WindowId Handle;
    DialogTemplate Template;
    DialogProcedure Procedure;
    std::vector<Control> Controls;
    QEventLoop* Loop = nullptr;
    bool Ended = false;
    int Result = DID_ERROR;

    std::uint32_t Send(std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
        if (Ended || Procedure == nullptr) return 0;
        return Procedure(Handle, Mess, Parm1, Parm2);
    }
    void Notify(int Id, std::uint16_t Code, std::uint32_t Parm2 = 0) {
        Send(WM_CONTROL, (static_cast<std::uint32_t>(Code) << 16) | (static_cast<std::uint32_t>(Id) & 0xffff), Parm2);
    }
    // A key pressed in a key-taking entry field: reported instead of typed
    // when it is one such a field takes.
    bool TakeKey(const Control& C, std::uint16_t Code) {
        if (C.Row->Kind != DLG_ENTRY_FIELD || (C.Row->Styles & DS_KEYCAPTURE) == 0 || !C.Widget->isEnabled() ||
            !KeyIsCaptured(Code))
            return false;
        Notify(C.Row->Id, EN_KEY, Code);
        return true;
    }
    void Dismiss(int With) {
        if (Ended) return;
        Ended = true;
        Result = With;
        if (Loop != nullptr) Loop->exit();
    }

    Control* Find(int Id) {
        for (Control& C : Controls)
            if (C.Row->Id == Id) return &C;
        return nullptr;
    }
    // The control a widget belongs to (the widget itself or one of its
    // parts, such as a spin button's entry), or null.
    Control* Owning(QWidget* Widget) {
        for (; Widget != nullptr && Widget != this; Widget = Widget->parentWidget())
            for (Control& C : Controls)
                if (C.Widget == Widget) return &C;
        return nullptr;
    }
    // The dialog's own focus, also while a box over it has the keyboard.
    int FocusId() {
        const Control* C = Owning(focusWidget());
        return C != nullptr ? C->Row->Id : 0;
    }
    // The first tab stop that can take the focus, else any control that can.
    QWidget* FirstFocus() {
        for (bool TabStopsOnly : {true, false})
            for (Control& C : Controls)
                if (C.Widget->isEnabled() && C.Widget->focusPolicy() != Qt::NoFocus &&
                    (!TabStopsOnly || (C.Row->Styles & DS_TABSTOP) != 0))
                    return C.Widget;
        return nullptr;
    }

    // Dialog units of the dialog font: a quarter of the average width of the
    // letters, an eighth of the line height.
    int UnitsX(int Units) const { return RoundedDivide(static_cast<long long>(Units) * LettersWidth, 52 * 4); }
    int UnitsY(int Units) const { return RoundedDivide(static_cast<long long>(Units) * LineHeight, 8); }

protected:
    void reject() override { Send(WM_COMMAND, DID_CANCEL, 0); }

    void closeEvent(QCloseEvent* Event) override {
        Event->ignore();
        Send(WM_COMMAND, DID_CANCEL, 0);
    }

    void keyPressEvent(QKeyEvent* Event) override {
        if (Event->modifiers() == Qt::NoModifier && MoveInGroup(Event->key())) return;
        QDialog::keyPressEvent(Event);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return QDialog::eventFilter(Watched, Event);
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if ((Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (const Control* C = Owning(qobject_cast<QWidget*>(Watched)); C != nullptr && TakeKey(*C, KeyCodeOf(Key)))
                return true;
        }
        if (Key->modifiers() != Qt::NoModifier) return QDialog::eventFilter(Watched, Event);
        if (Key->key() == Qt::Key_F1) {
            Send(WM_HELP, static_cast<std::uint32_t>(FocusId()), 0);
            return true;
        }
        // Buttons and check boxes would move the focus through the whole
        // dialog; the arrow keys stay within the template's group.
        const Control* C = Owning(qobject_cast<QWidget*>(Watched));
        if (C != nullptr && (C->Row->Kind == DLG_PUSH_BUTTON || C->Row->Kind == DLG_CHECK_BOX) && IsArrow(Key->key())) {
            MoveInGroup(Key->key());
            return true;
        }
        return QDialog::eventFilter(Watched, Event);
    }

private:
    QMetaObject::Connection FocusWatch;
    int LettersWidth = 0;
    int LineHeight = 0;
    const Control* Focused = nullptr;
    bool Filling = false;   // a combo box's own selection of its first entry is no change

    static int RoundedDivide(long long Value, long long By) {
        return static_cast<int>(Value >= 0 ? (Value + By / 2) / By : -((-Value + By / 2) / By));
    }

    void Build() {
        const QFontMetrics Metrics(font());
        LettersWidth = Metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        LineHeight = Metrics.height();
        const int AreaHeight = DialogAreaHeight(Template);
        setFixedSize(UnitsX(Template.Dialog->Width), UnitsY(AreaHeight));
        installEventFilter(this);
        for (int I = 0; I < Template.ControlCount; ++I) {
            const DialogTemplateRow& Row = Template.Controls[I];
            QWidget* Widget = Make(Row);
            Widget->setObjectName(QStringLiteral("control-%1").arg(Row.Id));
            Controls.push_back({&Row, Widget, Row.Text != nullptr ? Row.Text : "", {}});
            // Bottom-left origin: the top edge is the area's height less the
            // control's top, both converted so neighbours meet exactly.
            const int Left = UnitsX(Row.X), Right = UnitsX(Row.X + Row.Width);
            const int Top = UnitsY(AreaHeight - Row.Y - Row.Height), Bottom = UnitsY(AreaHeight - Row.Y);
            int Y = Top, Height = Bottom - Top;
            if (Row.Kind == DLG_COMBO_BOX) {
                // The template's height includes the list, which drops below
                // the field.
                Height = std::min(Height, Widget->sizeHint().height());
            } else if (Row.Kind != DLG_STATIC_TEXT && Row.Kind != DLG_MULTILINE_EDIT) {
                // A control whose frame or indicator the style draws at a
                // fixed size grows about its centre rather than clip.
                const int Least = Widget->minimumSizeHint().height();
                if (Height < Least) {
                    Y -= (Least - Height) / 2;
                    Height = Least;
                }
            }
            if (Row.Kind == DLG_STATIC_TEXT) {
                // A label beside a taller control of its row shares that
                // control's centre line, so their texts line up.
                if (const DialogTemplateRow* Partner = RowPartner(I)) {
                    const int Centre = (UnitsY(AreaHeight - Partner->Y - Partner->Height) + UnitsY(AreaHeight - Partner->Y)) / 2;
                    Y = Centre - Height / 2;
                }
            }
            Widget->setGeometry(Left, Y, Right - Left, Height);
            Widget->installEventFilter(this);
            for (QWidget* Part : Widget->findChildren<QWidget*>()) Part->installEventFilter(this);
            const bool TabStop = (Row.Styles & DS_TABSTOP) != 0;
            if (Row.Kind != DLG_STATIC_TEXT) Widget->setFocusPolicy(TabStop ? Qt::StrongFocus : Qt::ClickFocus);
        }
        // A static text's mnemonic gives the focus to the control after it.
        for (std::size_t I = 0; I < Controls.size(); ++I) {
            auto* Label = dynamic_cast<QLabel*>(Controls[I].Widget);
            if (Label == nullptr || !HasMnemonic(Controls[I].Text)) continue;
            for (std::size_t J = I + 1; J < Controls.size(); ++J)
                if (Controls[J].Row->Kind != DLG_STATIC_TEXT) {
                    Label->setBuddy(Controls[J].Widget);
                    break;
                }
        }
        // Tab follows the template's order.
        QWidget* Previous = nullptr;
        for (Control& C : Controls) {
            if (C.Widget->focusPolicy() == Qt::NoFocus) continue;
            if (Previous != nullptr) setTabOrder(Previous, C.Widget);
            Previous = C.Widget;
        }
    }

    // A control whose vertical extent holds that of static text Index and
    // that lies beside it, or null.
    const DialogTemplateRow* RowPartner(int Index) const {
        const DialogTemplateRow& Label = Template.Controls[Index];
        for (int I = 0; I < Template.ControlCount; ++I) {
            const DialogTemplateRow& C = Template.Controls[I];
            if (C.Kind == DLG_STATIC_TEXT || C.Height <= Label.Height) continue;
            const bool Holds = C.Y <= Label.Y && C.Y + C.Height >= Label.Y + Label.Height;
            const bool Beside = C.X >= Label.X + Label.Width || C.X + C.Width <= Label.X;
            if (Holds && Beside) return &C;
        }
        return nullptr;
    }

    QWidget* Make(const DialogTemplateRow& Row) {
        const int Id = Row.Id;
        const std::string Text = Row.Text != nullptr ? Row.Text : "";
        switch (Row.Kind) {
        case DLG_PUSH_BUTTON: {
            auto* Button = new QPushButton(MnemonicText(Text), this);
            Button->setAutoDefault(true);
            Button->setDefault((Row.Styles & DS_DEFAULT) != 0);
            connect(Button, &QPushButton::clicked, this, [this, Id] { Send(WM_COMMAND, static_cast<std::uint32_t>(Id), 0); });
            return Button;
        }
        case DLG_ENTRY_FIELD: {
            auto* Entry = new QLineEdit(this);
            Entry->setMaxLength(Row.TextLimit > 0 ? std::min(Row.TextLimit, MAX_TEXT_LIMIT) : DEFAULT_TEXT_LIMIT);
            Entry->setReadOnly((Row.Styles & DS_READONLY) != 0);
            Entry->setText(FromLatin1(Row.Text));
            connect(Entry, &QLineEdit::textChanged, this, [this, Id] { Notify(Id, EN_CHANGE); });
            return Entry;
        }
        case DLG_CHECK_BOX: {
            auto* Box = new CheckBox((Row.Styles & DS_AUTOCHECKBOX) != 0, this);
            Box->setText(MnemonicText(Text));
            connect(Box, &QCheckBox::clicked, this, [this, Id] { Notify(Id, BN_CLICKED); });
            return Box;
        }
        case DLG_STATIC_TEXT: {
            auto* Label = new QLabel(this);
            Label->setTextFormat(Qt::PlainText);
            Label->setText(HasMnemonic(Text) ? MnemonicText(Text) : FromLatin1(Text.c_str()));
            Label->setAlignment(((Row.Styles & DS_CENTER) != 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
            return Label;
        }
        case DLG_COMBO_BOX: {
            auto* Combo = new QComboBox(this);
            connect(Combo, &QComboBox::currentIndexChanged, this, [this, Id] {
                if (!Filling) Notify(Id, LN_SELECT);
            });
            return Combo;
        }
        case DLG_SPIN_BUTTON: {
            auto* Spin = new SpinButton(this);
            connect(Spin, &QSpinBox::valueChanged, this, [this, Id] { Notify(Id, SPBN_CHANGE); });
            return Spin;
        }
        case DLG_MULTILINE_EDIT: {
            auto* Edit = new QPlainTextEdit(this);
            Edit->setTabChangesFocus(true);
            Edit->setReadOnly((Row.Styles & DS_READONLY) != 0);
            Edit->setPlainText(FromLatin1(Row.Text));
            connect(Edit, &QPlainTextEdit::textChanged, this, [this, Id] { Notify(Id, EN_CHANGE); });
            return Edit;
        }
        }
        return new QWidget(this);
    }

public:
    // Catches up with a focus move that Qt does not report while the dialog
    // is not the active window (it is moved by the program, or shown).
    void SyncFocus() { FocusMoved(nullptr, focusWidget()); }

private:
    // Entry fields and multi-line edits report the focus moving between the
    // controls of the dialog. Focus that leaves for another window (a box
    // over the dialog, another program) and comes back is no move.
    void FocusMoved(QWidget*, QWidget* Now) {
        if (Ended || Now == nullptr || Now->window() != this) return;
        const Control* To = Owning(Now);
        if (To == Focused) return;
        const Control* From = Focused;
        Focused = To;
        if (From != nullptr && TakesText(*From)) Notify(From->Row->Id, EN_KILLFOCUS);
        if (To != nullptr && TakesText(*To) && Focused == To) Notify(To->Row->Id, EN_SETFOCUS);
    }
    static bool TakesText(const Control& C) {
        return C.Row->Kind == DLG_ENTRY_FIELD || C.Row->Kind == DLG_MULTILINE_EDIT;
    }

    // Arrow keys on a control that leaves them unused move the focus to the
    // previous or next control of its group that can take it, round the group.
    static bool IsArrow(int Key) {
        return Key == Qt::Key_Up || Key == Qt::Key_Left || Key == Qt::Key_Down || Key == Qt::Key_Right;
    }
    bool MoveInGroup(int Key) {
        int Step = 0;
        if (Key == Qt::Key_Up || Key == Qt::Key_Left) Step = -1;
        if (Key == Qt::Key_Down || Key == Qt::Key_Right) Step = 1;
        if (Step == 0) return false;
        const Control* Current = Owning(QApplication::focusWidget());
        if (Current == nullptr) return false;
        const int Index = static_cast<int>(Current - Controls.data());
        const int Start = GroupStart(Template, Index), End = GroupEnd(Template, Index);
        const int Size = End - Start;
        for (int K = 1; K < Size; ++K) {
            const int Next = Start + ((Index - Start + Step * K) % Size + Size) % Size;
            QWidget* W = Controls[static_cast<std::size_t>(Next)].Widget;
            if (W->isEnabled() && W->focusPolicy() != Qt::NoFocus) {
                W->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        return false;
    }

public:
    // A combo box selects its first entry when it gets one; the list's own
    // selection stays as it was.
    std::intptr_t Insert(QComboBox* Combo, DialogParam Index, const char* Text) {
        const int Count = Combo->count();
        const int At = Index == LIT_END || Index > static_cast<DialogParam>(Count) ? Count : static_cast<int>(Index);
        const int Before = Combo->currentIndex();
        Filling = true;
        Combo->insertItem(At, FromLatin1(Text));
        if (Before < 0) Combo->setCurrentIndex(-1);
        Filling = false;
        return At;
    }
};

DialogWindow* FindDialog(WindowId Handle) {
    const auto Found = OpenDialogs.find(Handle);
    return Found != OpenDialogs.end() ? Found->second : nullptr;
}

}  // namespace

bool OpenDialogTemplate(WindowId Dialog, DialogTemplate* Template) {
    const DialogWindow* D = FindDialog(Dialog);
    if (D == nullptr) return false;
    *Template = D->Template;
    return true;
}

namespace {

Control* FindControl(WindowId Dialog, int Id) {
    DialogWindow* D = FindDialog(Dialog);
    return D != nullptr ? D->Find(Id) : nullptr;
}

QString TextOf(const Control& C) {
    if (auto* Entry = dynamic_cast<QLineEdit*>(C.Widget)) return Entry->text();
    if (auto* Edit = dynamic_cast<QPlainTextEdit*>(C.Widget)) return Edit->toPlainText();
    if (auto* Combo = dynamic_cast<QComboBox*>(C.Widget)) return Combo->currentText();
    if (auto* Spin = dynamic_cast<SpinButton*>(C.Widget)) return Spin->Text();
    return FromLatin1(C.Text.c_str());
}

// A multi-line edit's text, changed through a cursor so that the edit keeps
// its undo steps.
class EditText final : public MultilineText {
public:
    explicit EditText(QPlainTextEdit* E) : Edit(E) {}
    std::string Text() const override { return Edit->toPlainText().toLatin1().toStdString(); }
    void Erase(int First, int Count) override {
        QTextCursor Cursor(Edit->document());
        Cursor.setPosition(First);
        Cursor.setPosition(First + Count, QTextCursor::KeepAnchor);
        Cursor.removeSelectedText();
    }
    void Insert(int At, const char* Text, int Count) override {
        QTextCursor Cursor(Edit->document());
        Cursor.setPosition(At);
        Cursor.insertText(QString::fromLatin1(Text, Count));
    }

private:
    QPlainTextEdit* Edit;
};

}  // namespace

QWidget* DialogWidget(WindowId Handle) { return FindDialog(Handle); }

int RunDialog(WindowId Owner, int ResourceId, DialogProcedure Procedure) {
    if (!PlatformInitialized() || !OnApplicationThread()) return DID_ERROR;
    if (QuitWasRequested()) return DID_CANCEL;
    DialogTemplate Template;
    if (!FindDialogTemplate(ResourceId, &Template)) return DID_ERROR;
    const QPointer<QWidget> OwnerWindow = OwnerWidget(Owner);
    QPointer<DialogWindow> Dialog = new DialogWindow(Template, Procedure, OwnerWindow);
    const WindowId Handle = Dialog->Handle;
    OpenDialogs[Handle] = Dialog;
    if (Dialog->Send(WM_INITDLG, 0, 0) == 0 && !Dialog->Ended) {
        if (QWidget* First = Dialog->FirstFocus()) First->setFocus(Qt::TabFocusReason);
    }
    if (!Dialog->Ended) {
        Dialog->show();
        Dialog->activateWindow();
        Dialog->SyncFocus();
        // Typing into the first field replaces its value, as after Tab.
        if (auto* Entry = qobject_cast<QLineEdit*>(Dialog->focusWidget())) Entry->selectAll();
        QEventLoop Loop;
        Dialog->Loop = &Loop;
        if (Hook) {
            const DialogHook Run = Hook;
            QTimer::singleShot(0, Dialog, [Dialog, Run, Handle, ResourceId] {
                Run(Handle, ResourceId);
                if (Dialog != nullptr && !QuitWasRequested()) Dialog->Dismiss(DID_ERROR);
            });
        }
        // Once the program quits every loop ends, this one too.
        Loop.exec(QEventLoop::DialogExec);
        if (Dialog != nullptr) {
            Dialog->Loop = nullptr;
            if (!Dialog->Ended) Dialog->Dismiss(DID_CANCEL);
        }
    }
    const int Result = Dialog != nullptr ? Dialog->Result : DID_CANCEL;
    OpenDialogs.erase(Handle);
    delete Dialog.data();
    // The keyboard goes back to the window the dialog was over, also where
    // no window manager hands it back.
    if (OwnerWindow != nullptr && OwnerWindow->isVisible()) OwnerWindow->activateWindow();
    return Result;
}

void DismissDialog(WindowId Dialog, int Result) {
    if (DialogWindow* D = FindDialog(Dialog)) D->Dismiss(Result);
}

int QueryDialogId(WindowId Dialog) {
    DialogWindow* D = FindDialog(Dialog);
    return D != nullptr ? D->Template.Dialog->FrameId : 0;
}

int SetDialogFocus(WindowId Dialog, int ControlId) {
    DialogWindow* D = FindDialog(Dialog);
    if (D == nullptr) return 0;
    if (ControlId == 0) {
        if (QWidget* F = D->focusWidget()) F->clearFocus();
        D->setFocus(Qt::OtherFocusReason);
        if (D->isVisible()) D->SyncFocus();
        return 1;
    }
    Control* C = D->Find(ControlId);
    if (C == nullptr || !C->Widget->isEnabled() || C->Widget->focusPolicy() == Qt::NoFocus) return 0;
    C->Widget->setFocus(Qt::OtherFocusReason);
    if (D->isVisible()) D->SyncFocus();
    return 1;
}

int QueryDialogFocus(WindowId Dialog) {
    DialogWindow* D = FindDialog(Dialog);
    return D != nullptr ? D->FocusId() : 0;
}

void SetDialogHook(DialogHook NewHook) { Hook = std::move(NewHook); }

int SetDialogItemText(WindowId Dialog, int ControlId, const char* Text) {
    Control* C = FindControl(Dialog, ControlId);
    if (C == nullptr) return 0;
    const QString T = FromLatin1(Text);
    if (auto* Entry = dynamic_cast<QLineEdit*>(C->Widget)) {
        Entry->setText(T);
    } else if (auto* Edit = dynamic_cast<QPlainTextEdit*>(C->Widget)) {
        Edit->setPlainText(T);
    } else if (auto* Button = dynamic_cast<QAbstractButton*>(C->Widget)) {
        C->Text = Text != nullptr ? Text : "";
        Button->setText(MnemonicText(C->Text));
    } else if (auto* Label = dynamic_cast<QLabel*>(C->Widget)) {
        C->Text = Text != nullptr ? Text : "";
        Label->setText(HasMnemonic(C->Text) ? MnemonicText(C->Text) : T);
    } else {
        return 0;
    }
    return 1;
}

bool DialogItemText(WindowId Dialog, int ControlId, std::string* Text) {
    const Control* C = FindControl(Dialog, ControlId);
    if (C == nullptr) return false;
    *Text = TextOf(*C).toLatin1().toStdString();
    return true;
}

int SetDialogItemTip(WindowId Dialog, int ControlId, const char* Text) {
    Control* C = FindControl(Dialog, ControlId);
    if (C == nullptr) return 0;
    C->Widget->setToolTip(FromLatin1(Text));
    C->Widget->setAccessibleDescription(FromLatin1(Text));
    return 1;
}

int EnableDialogItem(WindowId Dialog, int ControlId, int Enable) {
    Control* C = FindControl(Dialog, ControlId);
    if (C == nullptr) return 0;
    if (C->Widget->isEnabled() != (Enable != 0)) C->Widget->setEnabled(Enable != 0);
    if (DialogWindow* D = FindDialog(Dialog); D->isVisible()) D->SyncFocus();
    return 1;
}

int IsDialogItemEnabled(WindowId Dialog, int ControlId) {
    const Control* C = FindControl(Dialog, ControlId);
    return C != nullptr && C->Widget->isEnabled() ? 1 : 0;
}

std::intptr_t SendDialogItemMessage(WindowId Dialog, int ControlId, std::uint32_t Message, DialogParam Parm1,
                                    DialogParam Parm2) {
    DialogWindow* D = FindDialog(Dialog);
    Control* C = D != nullptr ? D->Find(ControlId) : nullptr;
    if (C == nullptr) return 0;
    QWidget* W = C->Widget;
    if (auto* Entry = dynamic_cast<QLineEdit*>(W)) {
        if (Message == EM_KEYPRESS) return D->TakeKey(*C, static_cast<std::uint16_t>(Parm1)) ? 1 : 0;
        if (Message != EM_SETTEXTLIMIT) return 0;
        Entry->setMaxLength(static_cast<int>(std::min<DialogParam>(Parm1, MAX_TEXT_LIMIT)));
        return 1;
    }
    if (auto* Button = dynamic_cast<QAbstractButton*>(W)) {
        auto* Box = dynamic_cast<QCheckBox*>(W);
        switch (Message) {
        case BM_CLICK:
            if (!Button->isEnabled()) return 0;
            Button->click();
            return 1;
        case BM_SETCHECK: {
            if (Box == nullptr) return 0;
            const int Previous = Box->isChecked() ? 1 : 0;
            Box->setChecked(Parm1 != 0);
            return Previous;
        }
        case BM_QUERYCHECK:
            return Box != nullptr && Box->isChecked() ? 1 : 0;
        case BM_SETDEFAULT: {
            auto* Push = dynamic_cast<QPushButton*>(W);
            if (Push == nullptr) return 0;
            for (QPushButton* Other : Push->window()->findChildren<QPushButton*>())
                if (Other != Push) Other->setDefault(false);
            Push->setDefault(true);
            return 1;
        }
        default:
            return 0;
        }
    }
    if (auto* Combo = dynamic_cast<QComboBox*>(W)) {
        switch (Message) {
        case LM_INSERTITEM:
            return D->Insert(Combo, Parm1, reinterpret_cast<const char*>(Parm2));
        case LM_SELECTITEM:
            if (Parm1 >= static_cast<DialogParam>(Combo->count())) return 0;
            if (Parm2 != 0) Combo->setCurrentIndex(static_cast<int>(Parm1));
            else if (Combo->currentIndex() == static_cast<int>(Parm1)) Combo->setCurrentIndex(-1);
            return 1;
        case LM_QUERYSELECTION:
            return Combo->currentIndex() >= 0 ? Combo->currentIndex() : LIT_NONE;
        default:
            return 0;
        }
    }
    if (auto* Spin = dynamic_cast<SpinButton*>(W)) {
        switch (Message) {
        case SPBM_SETARRAY: {
            const auto* Entries = reinterpret_cast<const char* const*>(Parm1);
            if (Parm2 > 0x7fff || (Parm2 > 0 && Entries == nullptr)) return 0;
            QStringList List;
            for (DialogParam I = 0; I < Parm2; ++I) List.push_back(FromLatin1(Entries[I]));
            Spin->SetEntries(List);
            return 1;
        }
        case SPBM_SETCURRENTVALUE:
            if (Spin->Empty() || Parm1 > static_cast<DialogParam>(Spin->maximum())) return 0;
            Spin->Select(static_cast<int>(Parm1));
            return 1;
        case SPBM_QUERYVALUE: {
            auto* Value = reinterpret_cast<int*>(Parm1);
            const int Shown = Spin->Shown();
            if (Value == nullptr || Shown < 0) return 0;
            *Value = Shown;
            return 1;
        }
        default:
            return 0;
        }
    }
    if (auto* Edit = dynamic_cast<QPlainTextEdit*>(W)) {
        EditText Field(Edit);
        return MultilineMessage(Field, C->Exchange, Message, Parm1, Parm2);
    }
    return 0;
}

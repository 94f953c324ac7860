// The help window on Qt Widgets and the help key.
//
// The window is built on first use from the library it was given: an index
// tree (one entry per panel, in library order and depth, and the window's own
// page last), the page as a QTextBrowser that renders the panel's Markdown,
// and a tool bar with Back, Forward, Index, Using help and the search field.
// Pages are rendered when shown; only the index and the search's plain texts
// are prepared once.
//
// A modal dialog blocks every window that is not its own, the help window
// too. So whenever a modal window is up, the help window becomes a transient
// of it: still a window of its own, but one the dialog does not block.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

#include "desktop_settings.h"
#include "helpwindow.h"
#include "window.h"
#include "window_internal.h"

namespace {

constexpr int DEFAULT_WIDTH = 760;
constexpr int DEFAULT_HEIGHT = 600;
// The narrowest the window is made to fit beside another: the index and a
// page of text side by side.
constexpr int READABLE_WIDTH = 480;
constexpr int PAGE_MARGIN = 14;   // around the page's text, in pixels
const char* const SizeKey = "HelpWindow/Size";
const char* const SplitterKey = "HelpWindow/Splitter";

// The window's own pages: the index of every page, and how to use the
// window. Its keys are those of the actions below.
const char* const IndexTitle = "Index";
const char* const UsingHelpTitle = "Using the help window";
const char* const UsingHelpText = R"(This window shows the help for the game. It opens beside the game window, or
beside the dialog that asked for it, as far as the screen has room, and it
stays open while you go on playing or change options.

While this window is the active one, the game stands still with "Paused"
over the field, so nothing happens while you read. Click the game window (or
close this one) and the game goes on, unless you had paused it yourself:
then P lets it go on.

## Finding a page

- **Index** (left): every page of the help, grouped by topic. Click a page, or
  move with the arrow keys and press Enter. The **Index** button (Ctrl+I), like
  Help ▸ Help index, opens every topic, shows the index as a page of links and
  takes you to the list.
- **Search** (top right, Ctrl+F): type one or more words and press Enter. The
  index keeps only the pages that contain all of the words, and the first place
  where the first word appears is selected. Press Enter again for the next
  place; after the last one on a page the search moves on to the next page that
  matches. Empty the field (Esc) to see the whole index again.
- **Links**: words in blue lead to other pages. Click them, or press Tab to
  move to a link and Enter to follow it.

## Going back

- **Back** (Alt+Left) returns to the page you saw before, **Forward**
  (Alt+Right) goes the other way again.

## Help from anywhere in the game

- **F1** in the game window shows what the window shows and how to play.
- **F1** on a highlighted menu item shows the help for that item.
- The **Help** button of an options dialog shows the help for that dialog and
  every one of its fields.
- The **Help** menu leads to the index, to the general help and to this page.

## Closing

Esc or the window's close button closes the help window. It opens again at the
same size the next time you ask for help.
)";

// A key of our own and the platform's standard keys for the same action,
// each once: a key given twice makes Qt call it ambiguous and do nothing.
QList<QKeySequence> KeysWith(const QKeySequence& Own, QKeySequence::StandardKey Standard) {
    QList<QKeySequence> Keys{Own};
    for (const QKeySequence& Key : QKeySequence::keyBindings(Standard))
        if (!Keys.contains(Key)) Keys.push_back(Key);
    return Keys;
}

struct IndexText {
    int Number;
    QString Haystack;   // title and text in lower case, without link targets
};

class HelpWindow;

const HelpLibrary* Library = nullptr;
QString WindowTitle;
QPointer<HelpWindow> Window;
HelpKeyHandler KeyHandler = nullptr;

QSettings Preferences() { return DesktopSettings(); }

QString Haystack(const HelpPanel& Panel) {
    QString Text = QString::fromStdString(Panel.Title + "\n" + Panel.Body);
    static const QRegularExpression LinkTarget(QStringLiteral("\\]\\(panel:[0-9]+\\)"));
    Text.replace(LinkTarget, QStringLiteral("]"));
    return Text.toLower();
}

// Tables with thin grey rules and some air in the cells, instead of the
// heavy double borders the Markdown reader gives them.
void StyleTables(QTextDocument* Document) {
    for (QTextFrame* Frame : Document->rootFrame()->childFrames()) {
        auto* Table = qobject_cast<QTextTable*>(Frame);
        if (Table == nullptr) continue;
        QTextTableFormat Format = Table->format();
        Format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        Format.setBorderBrush(QColor(200, 200, 200));
        Format.setBorder(1);
        Format.setBorderCollapse(true);
        Format.setCellSpacing(0);
        Format.setCellPadding(4);
        Table->setFormat(Format);
    }
}

// Every page as a link, indented by its depth in the index.
QString IndexPage(const HelpLibrary& Pages) {
    QString Markdown = QStringLiteral("Every page of the help, by topic:\n\n");
    for (const HelpPanel& Panel : Pages.Panels)
        Markdown += QString(2 * std::max(Panel.Level - 1, 0), QLatin1Char(' ')) +
                    QStringLiteral("- [%1](panel:%2)\n").arg(QString::fromStdString(Panel.Title)).arg(Panel.Number);
    return Markdown + QStringLiteral("- [%1](panel:%2)\n").arg(QString::fromLatin1(UsingHelpTitle)).arg(HELP_USING_PAGE);
}

const HelpPanel* Find(const HelpLibrary& Pages, int Number) {
    for (const HelpPanel& Panel : Pages.Panels)
        if (Panel.Number == Number) return &Panel;
    return nullptr;
}

// Makes Document the page Number of Pages (a panel, HELP_INDEX_PAGE or
// HELP_USING_PAGE): its heading and Markdown, with the window's table
// style. *Heading gets the heading.
void FillPage(QTextDocument* Document, const HelpLibrary& Pages, int Number, QString* Heading) {
    QString Markdown;
    if (Number == HELP_INDEX_PAGE) {
        *Heading = QString::fromLatin1(IndexTitle);
        Markdown = IndexPage(Pages);
    } else if (Number == HELP_USING_PAGE) {
        *Heading = QString::fromLatin1(UsingHelpTitle);
        Markdown = QString::fromLatin1(UsingHelpText);
    } else if (const HelpPanel* Panel = Find(Pages, Number)) {
        *Heading = QString::fromStdString(Panel->Title);
        Markdown = QString::fromStdString(Panel->Body);
    } else {
        *Heading = QStringLiteral("No help here");
        Markdown = QStringLiteral("The help library has no page %1 for this. The index on the left "
                                  "lists every page there is.")
                       .arg(Number);
    }
    Document->setMarkdown(QStringLiteral("# ") + *Heading + QStringLiteral("\n\n") + Markdown,
                          QTextDocument::MarkdownDialectGitHub);
    StyleTables(Document);
}

class HelpWindow : public QWidget {
public:
    HelpWindow() : QWidget(nullptr, Qt::Window) {
        setObjectName(QStringLiteral("HelpWindow"));
        setWindowTitle(WindowTitle);
        setAttribute(Qt::WA_DeleteOnClose, false);

        auto* Bar = new QToolBar(this);
        Bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        BackAction = Bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Back"));
        BackAction->setShortcuts(KeysWith(QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence::Back));
        ForwardAction = Bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("&Forward"));
        ForwardAction->setShortcuts(KeysWith(QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence::Forward));
        QAction* IndexAction = Bar->addAction(QStringLiteral("&Index"));
        IndexAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        QAction* UsingAction = Bar->addAction(QStringLiteral("&Using help"));
        Search = new QLineEdit(Bar);
        Search->setObjectName(QStringLiteral("HelpSearch"));
        Search->setPlaceholderText(QStringLiteral("Search (Ctrl+F)"));
        Search->setClearButtonEnabled(true);
        Search->setMaximumWidth(260);
        auto* Spacer = new QWidget(Bar);
        Spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        Bar->addWidget(Spacer);
        Bar->addWidget(Search);
        auto* FindAction = new QAction(this);
        FindAction->setShortcut(QKeySequence(QKeySequence::Find));
        addAction(FindAction);
        auto* CloseAction = new QAction(this);
        CloseAction->setShortcut(QKeySequence(Qt::Key_Escape));
        addAction(CloseAction);

        Index = new QTreeWidget(this);
        Index->setObjectName(QStringLiteral("HelpIndex"));
        Index->setHeaderHidden(true);
        Index->setColumnCount(1);
        Index->setRootIsDecorated(true);
        Index->setUniformRowHeights(true);
        Page = new QTextBrowser(this);
        Page->setObjectName(QStringLiteral("HelpPage"));
        Page->setOpenLinks(false);
        Page->setOpenExternalLinks(false);
        Page->document()->setDocumentMargin(PAGE_MARGIN);
        Splitter = new QSplitter(this);
        Splitter->addWidget(Index);
        Splitter->addWidget(Page);
        Splitter->setStretchFactor(0, 0);
        Splitter->setStretchFactor(1, 1);
        Splitter->setSizes({240, DEFAULT_WIDTH - 240});

        auto* Layout = new QVBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->setSpacing(0);
        Layout->addWidget(Bar);
        Layout->addWidget(Splitter, 1);

        BuildIndex();
        RestoreSize();

        SaveTimer.setSingleShot(true);
        SaveTimer.setInterval(400);
        connect(&SaveTimer, &QTimer::timeout, this, [this] { SaveSize(); });
        connect(BackAction, &QAction::triggered, this, [this] { GoBack(); });
        connect(ForwardAction, &QAction::triggered, this, [this] { GoForward(); });
        connect(IndexAction, &QAction::triggered, this, [this] { ShowIndex(); });
        connect(UsingAction, &QAction::triggered, this, [this] { Show(HELP_USING_PAGE); });
        connect(FindAction, &QAction::triggered, this, [this] {
            Search->setFocus();
            Search->selectAll();
        });
        connect(CloseAction, &QAction::triggered, this, [this] {
            if (Search->hasFocus() && !Search->text().isEmpty()) Search->clear();
            else close();
        });
        connect(Page, &QTextBrowser::anchorClicked, this, [this](const QUrl& Url) { FollowLink(Url.toString()); });
        connect(Index, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* Item) { ShowItem(Item); });
        connect(Index, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Item) { ShowItem(Item); });
        connect(Search, &QLineEdit::textChanged, this, [this] { FilterIndex(); });
        connect(Search, &QLineEdit::returnPressed, this, [this] { SearchNext(); });
        UpdateActions();
    }

    // Shows a page; a new page ends the forward part of the history.
    void Show(int Number, bool Record = true) {
        if (Record && (History.empty() || History[Position] != Number)) {
            if (!History.empty()) History.resize(Position + 1);
            History.push_back(Number);
            Position = History.size() - 1;
        }
        Render(Number);
        UpdateActions();
        Present();
        if (!Search->hasFocus()) Page->setFocus();
    }

    void ShowIndex() {
        Show(HELP_INDEX_PAGE);
        Index->expandAll();
        Index->setFocus();
    }

    void GoBack() {
        if (Position == 0 || History.empty()) return;
        --Position;
        Show(History[Position], false);
    }

    void GoForward() {
        if (Position + 1 >= History.size()) return;
        ++Position;
        Show(History[Position], false);
    }

    void FollowLink(const QString& Target) {
        if (!Target.startsWith(QStringLiteral("panel:"))) return;
        bool Ok = false;
        const int Number = Target.mid(6).toInt(&Ok);
        if (Ok) Show(Number);
    }

    void SearchFor(const QString& Words) {
        if (Search->text() != Words) Search->setText(Words);
        SearchNext();
    }

    HelpWindowState State() const {
        HelpWindowState S;
        S.Exists = 1;
        S.Visible = isVisible() ? 1 : 0;
        S.Blocked = Blocked ? 1 : 0;
        S.Panel = Current;
        S.CanGoBack = BackAction->isEnabled() ? 1 : 0;
        S.CanGoForward = ForwardAction->isEnabled() ? 1 : 0;
        for (const auto& [Item, Number] : Items) S.IndexEntries += Item->isHidden() ? 0 : 1;
        S.Width = width();
        S.Height = height();
        S.Title = windowTitle().toStdString();
        S.Heading = Heading.toStdString();
        S.Text = Page->toPlainText().toStdString();
        const double Height = Page->document()->documentLayout()->documentSize().height();
        S.PageHeight = static_cast<int>(std::clamp(Height, 0.0, 1e9));
        S.Selected = Page->textCursor().selectedText().toStdString();
        return S;
    }

protected:
    bool event(QEvent* Event) override {
        // A modal window that came up after this one.
        if (Event->type() == QEvent::WindowBlocked) {
            Blocked = true;
            QTimer::singleShot(0, this, [this] { StayUsable(); });
        } else if (Event->type() == QEvent::WindowUnblocked) {
            Blocked = false;
        }
        return QWidget::event(Event);
    }

    void resizeEvent(QResizeEvent* Event) override {
        QWidget::resizeEvent(Event);
        if (isVisible()) SaveTimer.start();
    }

    // While it is the active window the player reads, and the game stands.
    void changeEvent(QEvent* Event) override {
        if (Event->type() == QEvent::ActivationChange && isActiveWindow()) SetOwnWindowInFront(OWN_HELP_WINDOW, true);
        QWidget::changeEvent(Event);
    }

    void hideEvent(QHideEvent* Event) override {
        SetOwnWindowInFront(OWN_HELP_WINDOW, false);
        SaveSize();
        QWidget::hideEvent(Event);
    }

private:
    void BuildIndex() {
        std::vector<QTreeWidgetItem*> Parents;   // the last entry of each level
        for (const HelpPanel& Panel : Library->Panels) {
            const auto Level = static_cast<std::size_t>(Panel.Level);
            QTreeWidgetItem* Item = Level > 1 && Parents.size() >= Level - 1 ? new QTreeWidgetItem(Parents[Level - 2])
                                                                             : new QTreeWidgetItem(Index);
            Item->setText(0, QString::fromStdString(Panel.Title));
            Item->setData(0, Qt::UserRole, Panel.Number);
            Parents.resize(Level - 1);
            Parents.push_back(Item);
            Items.emplace_back(Item, Panel.Number);
            Texts.push_back({Panel.Number, Haystack(Panel)});
        }
        auto* Using = new QTreeWidgetItem(Index);
        Using->setText(0, QString::fromLatin1(UsingHelpTitle));
        Using->setData(0, Qt::UserRole, HELP_USING_PAGE);
        Items.emplace_back(Using, HELP_USING_PAGE);
        Texts.push_back({HELP_USING_PAGE, (QString::fromLatin1(UsingHelpTitle) + "\n" +
                                           QString::fromLatin1(UsingHelpText)).toLower()});
        // Topics closed: the page shown opens its own.
        Index->collapseAll();
    }

    void ShowItem(QTreeWidgetItem* Item) {
        if (Item == nullptr) return;
        const int Number = Item->data(0, Qt::UserRole).toInt();
        if (Number != Current) Show(Number);
    }

    void Render(int Number) {
        Current = Number;
        FillPage(Page->document(), *Library, Number, &Heading);
        Page->moveCursor(QTextCursor::Start);
        Page->setExtraSelections({});
        HighlightSearch();
        for (const auto& [Item, ItemNumber] : Items) {
            if (ItemNumber != Number) continue;
            const QSignalBlocker Quiet(Index);
            Index->setCurrentItem(Item);
            Index->scrollToItem(Item);
            break;
        }
    }

    void Present() {
        StayUsable();
        if (!Placed) PlaceBeside();
        if (isMinimized()) showNormal();
        else show();
        raise();
        activateWindow();
    }

    // The first time it is shown, beside the window it helps with (the
    // dialog asking, else the game's window), on the side with more room,
    // narrower to fit there while it stays readable, and wholly within the
    // screen's available area, title bar too, so that it covers as little
    // of that window as it can.
    void PlaceBeside() {
        Placed = true;
        QWidget* Anchor = QApplication::activeModalWidget();
        for (QWidget* W : QApplication::topLevelWidgets())
            if (Anchor == nullptr && W->isVisible() && qobject_cast<QMainWindow*>(W) != nullptr) Anchor = W;
        const QRect Area = AvailableScreenArea(Anchor != nullptr ? Anchor : this);
        if (!Area.isValid()) return;
        const QMargins Decoration = WindowDecoration(this);
        resize(size().boundedTo(Area.marginsRemoved(Decoration).size()));
        if (Anchor == nullptr) {
            move(Area.topLeft());
            return;
        }
        // From here on in outer sizes, with the decoration: what move places.
        const QRect Beside = Anchor->frameGeometry();
        const int Gap = 8;
        const int Across = Decoration.left() + Decoration.right();
        const bool Right = Beside.center().x() < Area.center().x();
        const int Room = (Right ? Area.right() - Beside.right() : Beside.left() - Area.left()) - Gap - Across;
        if (Room >= READABLE_WIDTH && Room < width()) resize(Room, height());
        const int Wide = width() + Across, High = height() + Decoration.top() + Decoration.bottom();
        const int X = Right ? std::min(Beside.right() + 1 + Gap, Area.right() + 1 - Wide)
                            : std::max(Beside.left() - Gap - Wide, Area.left());
        const int Y = std::clamp(Beside.top(), Area.top(), std::max(Area.top(), Area.bottom() + 1 - High));
        // The native window exists already (StayUsable made it), and then,
        // before it is first mapped, the place is taken for its inside, not
        // its frame: the decoration is added.
        const QPoint Outer(std::max(X, Area.left()), Y);
        move(windowHandle() != nullptr && !isVisible() ? Outer + QPoint(Decoration.left(), Decoration.top()) : Outer);
    }

    // Under a modal window, become its transient so that it does not block us.
    void StayUsable() {
        QWindow* Modal = QGuiApplication::modalWindow();
        if (windowHandle() == nullptr) create();
        QWindow* Own = windowHandle();
        if (Modal != nullptr && Modal != Own && Own->transientParent() != Modal) Own->setTransientParent(Modal);
    }

    void UpdateActions() {
        BackAction->setEnabled(Position > 0 && !History.empty());
        ForwardAction->setEnabled(Position + 1 < History.size());
    }

    QStringList Words() const { return Search->text().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

    bool Matches(int Number, const QStringList& Wanted) const {
        for (const IndexText& T : Texts) {
            if (T.Number != Number) continue;
            for (const QString& W : Wanted)
                if (!T.Haystack.contains(W)) return false;
            return true;
        }
        return false;
    }

    // Hides the index entries that do not hold every word, except the
    // parents of those that do.
    void FilterIndex() {
        const QStringList Wanted = Words();
        for (auto It = Items.rbegin(); It != Items.rend(); ++It) {
            QTreeWidgetItem* Item = It->first;
            bool Show = Wanted.isEmpty() || Matches(It->second, Wanted);
            for (int C = 0; C < Item->childCount() && !Show; ++C) Show = !Item->child(C)->isHidden();
            Item->setHidden(!Show);
        }
        HighlightSearch();
    }

    // Marks every place of every word on the page.
    void HighlightSearch() {
        QList<QTextEdit::ExtraSelection> Marks;
        QTextCharFormat Mark;
        Mark.setBackground(QColor(255, 230, 120));
        for (const QString& W : Words()) {
            for (QTextCursor C = Page->document()->find(W); !C.isNull(); C = Page->document()->find(W, C)) {
                Marks.push_back({C, Mark});
                if (Marks.size() > 500) break;
            }
        }
        Page->setExtraSelections(Marks);
    }

    // The next place of the first word: on this page after the selection,
    // else at the start of the next page (in index order, round the end)
    // that holds every word.
    void SearchNext() {
        const QStringList Wanted = Words();
        if (Wanted.isEmpty()) return;
        if (Matches(Current, Wanted) && Page->find(Wanted.front())) return;
        std::size_t Here = 0;
        for (std::size_t I = 0; I < Texts.size(); ++I)
            if (Texts[I].Number == Current) Here = I;
        for (std::size_t Step = 1; Step <= Texts.size(); ++Step) {
            const IndexText& Next = Texts[(Here + Step) % Texts.size()];
            if (!Matches(Next.Number, Wanted)) continue;
            if (Next.Number != Current) Show(Next.Number);
            else Page->moveCursor(QTextCursor::Start);
            Page->find(Wanted.front());
            Search->setFocus();
            return;
        }
    }

    // The size it had, but never larger than the screen (which may have
    // shrunk, or be scaled up, since).
    void RestoreSize() {
        QSize Size = Preferences().value(QString::fromLatin1(SizeKey), QSize(DEFAULT_WIDTH, DEFAULT_HEIGHT)).toSize();
        if (!Size.isValid() || Size.width() < 200 || Size.height() < 150) Size = QSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
        if (const QRect Area = UsableScreenArea(this); Area.isValid()) Size = Size.boundedTo(Area.size());
        resize(Size);
        const QByteArray Sizes = Preferences().value(QString::fromLatin1(SplitterKey)).toByteArray();
        if (!Sizes.isEmpty()) Splitter->restoreState(Sizes);
    }

    void SaveSize() {
        SaveTimer.stop();
        QSettings Settings = Preferences();
        Settings.setValue(QString::fromLatin1(SizeKey), size());
        Settings.setValue(QString::fromLatin1(SplitterKey), Splitter->saveState());
    }

    QAction* BackAction = nullptr;
    QAction* ForwardAction = nullptr;
    QLineEdit* Search = nullptr;
    QTreeWidget* Index = nullptr;
    QTextBrowser* Page = nullptr;
    QSplitter* Splitter = nullptr;
    QTimer SaveTimer;
    std::vector<std::pair<QTreeWidgetItem*, int>> Items;
    std::vector<IndexText> Texts;
    std::vector<int> History;
    std::size_t Position = 0;
    int Current = 0;
    bool Blocked = false;
    bool Placed = false;
    QString Heading;
};

HelpWindow* TheWindow() {
    if (Library == nullptr || !PlatformInitialized()) return nullptr;
    if (Window == nullptr) Window = new HelpWindow();
    return Window;
}

// The help key. F1 reaches this filter before the widget it is meant for.
class HelpKeyFilter : public QObject {
protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return false;
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() != Qt::Key_F1 || KeyHandler == nullptr) return false;
        auto* Widget = qobject_cast<QWidget*>(Watched);
        if (Widget == nullptr) return false;
        int Id = 0;
        if (auto* Menu = qobject_cast<QMenu*>(Widget)) {
            const QAction* Active = Menu->activeAction();
            Id = Active != nullptr && Active->data().toInt() != 0 ? Active->data().toInt() : Menu->menuAction()->data().toInt();
        } else if (auto* Bar = qobject_cast<QMenuBar*>(Widget)) {
            Id = Bar->activeAction() != nullptr ? Bar->activeAction()->data().toInt() : 0;
        } else if (Window != nullptr && Widget->window() == Window) {
            Window->Show(HELP_USING_PAGE);
            return true;
        } else if (qobject_cast<QMainWindow*>(Widget->window()) == nullptr) {
            return false;   // a dialog or a box: its own F1
        }
        while (QWidget* Popup = QApplication::activePopupWidget()) Popup->close();
        if (auto* Main = qobject_cast<QMainWindow*>(Widget->window()); Main != nullptr && Main->menuBar() != nullptr)
            Main->menuBar()->setActiveAction(nullptr);
        QTimer::singleShot(0, qApp, [Id] {
            if (KeyHandler != nullptr) KeyHandler(Id);
        });
        return true;
    }
};

HelpKeyFilter* KeyFilter = nullptr;

}  // namespace

void SetHelpLibrary(const HelpLibrary* NewLibrary, const char* Title) {
    DestroyHelpWindow();
    Library = NewLibrary != nullptr && !NewLibrary->Panels.empty() ? NewLibrary : nullptr;
    WindowTitle = QString::fromUtf8(Title != nullptr ? Title : "");
}

void ShowHelpPanel(int Number) {
    if (HelpWindow* W = TheWindow()) W->Show(Number);
}

void ShowHelpIndex() {
    if (HelpWindow* W = TheWindow()) W->ShowIndex();
}

void ShowHelpUsingPage() { ShowHelpPanel(HELP_USING_PAGE); }

void CloseHelpWindow() {
    if (Window != nullptr) Window->close();
}

void DestroyHelpWindow() {
    if (Window == nullptr) return;
    Window->hide();
    delete Window.data();
}

int LayOutHelpPage(const HelpLibrary& Pages, int Number, int Width, int Height) {
    QTextDocument Document;
    Document.setDocumentMargin(PAGE_MARGIN);
    QString Heading;
    FillPage(&Document, Pages, Number, &Heading);
    Document.setTextWidth(std::max(Width, 1));
    const double Laid = Document.documentLayout()->documentSize().height();
    if (Height > 0) {
        // One image for every call of a size: a page's worth of pixels is
        // more to make than to paint.
        static QImage Image;
        if (Image.width() != std::max(Width, 1) || Image.height() != Height)
            Image = QImage(std::max(Width, 1), Height, QImage::Format_RGB32);
        Image.fill(Qt::white);
        QPainter Painter(&Image);
        Document.drawContents(&Painter, QRectF(0, 0, Width, Height));
    }
    return static_cast<int>(std::clamp(Laid, 0.0, 1e9));
}

HelpWindowState QueryHelpWindow() { return Window != nullptr ? Window->State() : HelpWindowState{}; }

void HelpWindowBack() {
    if (Window != nullptr) Window->GoBack();
}

void HelpWindowForward() {
    if (Window != nullptr) Window->GoForward();
}

void HelpWindowFollowLink(const char* Target) {
    if (Window != nullptr) Window->FollowLink(QString::fromUtf8(Target));
}

void HelpWindowSearch(const char* Words) {
    if (Window != nullptr) Window->SearchFor(QString::fromUtf8(Words));
}

void SetHelpKeyHandler(HelpKeyHandler Handler) {
    KeyHandler = Handler;
    if (Handler != nullptr && KeyFilter == nullptr && PlatformInitialized()) {
        KeyFilter = new HelpKeyFilter();
        qApp->installEventFilter(KeyFilter);
    }
}

// The main window's menu bar (menu.h), built from the menu resource
// (resources/tyrvane_menu.inc), and the state of its items.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "menu.h"
#include "window.h"
#include "resources/resource_ids.h"
#include "window_common.h"
#include "window_internal.h"

#include <vector>

namespace {

struct MenuEntry {
    enum { SUBMENU, ITEM, SEPARATOR, END } Kind;
    int Id;
    const char* Text;
    const char* Accelerator = "";
    bool Checkable = false;
    bool Radio = false;
};

constexpr MenuEntry MenuTable[] = {
#define MENU_SUBMENU(Id, Text) {MenuEntry::SUBMENU, Id, Text},
#define MENU_ITEM(Id, Text) {MenuEntry::ITEM, Id, Text},
#define MENU_KEY_ITEM(Id, Text, Key) {MenuEntry::ITEM, Id, Text, Key},
#define MENU_CHECK_ITEM(Id, Text, Key) {MenuEntry::ITEM, Id, Text, Key, true},
#define MENU_RADIO_ITEM(Id, Text) {MenuEntry::ITEM, Id, Text, "", true, true},
#define MENU_SEPARATOR() {MenuEntry::SEPARATOR, 0, nullptr},
#define MENU_END() {MenuEntry::END, 0, nullptr},
#include "resources/tyrvane_menu.inc"
#undef MENU_SUBMENU
#undef MENU_ITEM
#undef MENU_KEY_ITEM
#undef MENU_CHECK_ITEM
#undef MENU_RADIO_ITEM
#undef MENU_SEPARATOR
#undef MENU_END
};

// An item's accelerator: with Ctrl it is the action's shortcut; a plain key
// is shown after a tab, where a menu shows shortcuts, and left to the game.
void SetAccelerator(QAction* Action, const QString& Text, const char* Accelerator) {
    const QString Key = QString::fromUtf8(Accelerator);
    if (Key.isEmpty()) return;
    if (Key.contains(QStringLiteral("Ctrl+"))) Action->setShortcut(QKeySequence(Key));
    else Action->setText(Text + QLatin1Char('\t') + Key);
}

// The action of the menu bar with this id: an item's, or the title of a
// submenu; null for none.
QAction* MenuAction(int Id) {
    QMenuBar* Bar = MainMenuBar();
    if (Bar == nullptr || Id == 0) return nullptr;
    for (QAction* Action : Bar->findChildren<QAction*>())
        if (Action->data().toInt() == Id) return Action;
    return nullptr;
}

// The same for items alone: a submenu is not checked.
QAction* ItemAction(int Id) {
    QAction* Action = MenuAction(Id);
    return Action != nullptr && Action->menu() == nullptr ? Action : nullptr;
}

}  // namespace

void BuildMenuBar(QMenuBar* Bar) {
    std::vector<QMenu*> Open;          // the submenu being filled and those around it
    QActionGroup* Radios = nullptr;    // of the radio items just before
    for (const MenuEntry& E : MenuTable) {
        const QString Text = E.Text != nullptr ? QString::fromUtf8(E.Text).replace('~', '&') : QString();
        QMenu* Current = Open.empty() ? nullptr : Open.back();
        if (!E.Radio) Radios = nullptr;
        switch (E.Kind) {
        case MenuEntry::SUBMENU: {
            QMenu* Menu = Current != nullptr ? Current->addMenu(Text) : Bar->addMenu(Text);
            Menu->menuAction()->setData(E.Id);   // the help key and EnableMenuItem find items by id
            Open.push_back(Menu);
            // An open menu of the bar stands for the command it may end in:
            // the procedure hears of its end after that command. A submenu
            // opens only inside one that is open already.
            if (Current != nullptr) break;
            const int Id = E.Id;
            QObject::connect(Menu, &QMenu::aboutToShow, [Id] { DeliverToClient(WM_INITMENU, static_cast<MessageParam>(Id), 0); });
            QObject::connect(Menu, &QMenu::aboutToHide, [Id] {
                PostWindowMessage(CLIENT_WINDOW_ID, WM_MENUEND, static_cast<MessageParam>(Id), 0);
                ReturnKeyboardToClient();
            });
            break;
        }
        case MenuEntry::ITEM: {
            QAction* Action = Current->addAction(Text);
            const int Id = E.Id;
            Action->setData(Id);
            Action->setCheckable(E.Checkable);
            if (E.Radio) {
                if (Radios == nullptr) Radios = new QActionGroup(Current);
                Radios->addAction(Action);   // exclusive: shown as radio items
            }
            SetAccelerator(Action, Text, E.Accelerator);
            QObject::connect(Action, &QAction::triggered, [Id] { DeliverToClient(WM_COMMAND, static_cast<MessageParam>(Id), 0); });
            break;
        }
        case MenuEntry::SEPARATOR: Current->addSeparator(); break;
        case MenuEntry::END: Open.pop_back(); break;
        }
    }
}

void EnableMenuItem(int Id, int Enable) {
    if (QAction* Action = MenuAction(Id)) Action->setEnabled(Enable != 0);
}

int IsMenuItemEnabled(int Id) {
    const QAction* Action = MenuAction(Id);
    return Action == nullptr ? -1 : Action->isEnabled() ? 1 : 0;
}

void CheckMenuItem(int Id, int Checked) {
    if (QAction* Action = ItemAction(Id)) Action->setChecked(Checked != 0);
}

int IsMenuItemChecked(int Id) {
    const QAction* Action = ItemAction(Id);
    return Action == nullptr ? -1 : Action->isChecked() ? 1 : 0;
}

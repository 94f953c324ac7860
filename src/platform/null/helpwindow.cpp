// The null platform's help window, help key, menu items and preferences.
// There is no screen: the "window" only records which page it was last asked
// to show, so the game's help commands can be followed without one. There
// are no keys, so no help key, and no menu to grey; the items' states are
// only recorded.
#include <map>

#include "../platform.h"

namespace {

const HelpLibrary* Library = nullptr;
HelpWindowState State;
std::map<int, int> MenuItems;   // id -> enabled, for the items set so far

void Show(int Number) {
    if (Library == nullptr) return;
    State.Exists = 1;
    State.Visible = 1;
    State.Panel = Number;
    State.Heading.clear();
    for (const HelpPanel& Panel : Library->Panels)
        if (Panel.Number == Number) State.Heading = Panel.Title;
}

}  // namespace

void SetHelpLibrary(const HelpLibrary* NewLibrary, const char* Title) {
    State = HelpWindowState{};
    Library = NewLibrary != nullptr && !NewLibrary->Panels.empty() ? NewLibrary : nullptr;
    State.Title = Title != nullptr ? Title : "";
}

void ShowHelpPanel(int Number) { Show(Number); }

void ShowHelpIndex() { Show(State.Panel != 0 || Library == nullptr ? State.Panel : Library->Panels.front().Number); }

void ShowHelpUsingPage() { Show(HELP_USING_PAGE); }

void CloseHelpWindow() { State.Visible = 0; }

void DestroyHelpWindow() {
    const std::string Title = State.Title;
    State = HelpWindowState{};
    State.Title = Title;
}

HelpWindowState QueryHelpWindow() { return State.Exists != 0 ? State : HelpWindowState{}; }

void HelpWindowBack() {}

void HelpWindowForward() {}

void HelpWindowFollowLink(const char*) {}

void HelpWindowSearch(const char*) {}

void SetHelpKeyHandler(HelpKeyHandler) {}

void EnableMenuItem(int Id, int Enable) { MenuItems[Id] = Enable != 0 ? 1 : 0; }

int IsMenuItemEnabled(int Id) {
    const auto Found = MenuItems.find(Id);
    return Found != MenuItems.end() ? Found->second : 1;
}


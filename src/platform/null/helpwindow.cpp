// The null platform's help window and help key. There is no screen: the
// "window" only records which page it was last asked to show, so the game's
// help commands can be followed without one. There are no keys, so no help
// key.
#include "../helpwindow.h"

namespace {

const HelpLibrary* Library = nullptr;
HelpWindowState State;

void Show(int Number) {
    if (Library == nullptr) return;
    State.Exists = 1;
    State.Visible = 1;
    State.Panel = Number;
    // The window's own pages have the headings the desktop's give them.
    State.Heading = Number == HELP_INDEX_PAGE ? "Index" : Number == HELP_USING_PAGE ? "Using the help window" : "";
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

void ShowHelpIndex() { Show(HELP_INDEX_PAGE); }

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


// Nothing is laid out without a screen.
int LayOutHelpPage(const HelpLibrary&, int, int, int) { return 0; }

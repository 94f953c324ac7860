// The null platform's menu bar: there is no menu to grey or check, so the
// items' states are only recorded, for the tests to ask for. An item never
// set counts as enabled and, like a submenu, as not checkable.
#include <map>

#include "../menu.h"

namespace {

std::map<int, int> Enabled;   // id -> enabled, for the items set so far
std::map<int, int> Checked;   // id -> checked, likewise

int Recorded(const std::map<int, int>& States, int Id, int Otherwise) {
    const auto Found = States.find(Id);
    return Found != States.end() ? Found->second : Otherwise;
}

}  // namespace

void EnableMenuItem(int Id, int Enable) { Enabled[Id] = Enable != 0 ? 1 : 0; }

int IsMenuItemEnabled(int Id) { return Recorded(Enabled, Id, 1); }

void CheckMenuItem(int Id, int Check) { Checked[Id] = Check != 0 ? 1 : 0; }

int IsMenuItemChecked(int Id) { return Recorded(Checked, Id, -1); }

// The menu bar by keyboard: within one menu no two items share a mnemonic
// letter, or Alt+O and the letter only highlights the first of them (Qt
// cycles between items with the same letter) instead of choosing it.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct MenuText {
    bool Submenu;
    bool End;
    const char* Text;
};

const MenuText MenuTexts[] = {
#define MENU_SUBMENU(Id, Text) {true, false, Text},
#define MENU_ITEM(Id, Text) {false, false, Text},
#define MENU_KEY_ITEM(Id, Text, Key) {false, false, Text},
#define MENU_CHECK_ITEM(Id, Text, Key) {false, false, Text},
#define MENU_SEPARATOR()
#define MENU_END() {false, true, nullptr},
#include "resources/tyrvane_menu.inc"
#undef MENU_SUBMENU
#undef MENU_ITEM
#undef MENU_KEY_ITEM
#undef MENU_CHECK_ITEM
#undef MENU_SEPARATOR
#undef MENU_END
};

// The letter after the tilde, in lower case; 0 when the text has none.
char Mnemonic(const std::string& Text) {
    const std::size_t Tilde = Text.find('~');
    if (Tilde == std::string::npos || Tilde + 1 >= Text.size()) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(Text[Tilde + 1])));
}

TEST(MenuMnemonics, EveryItemHasALetterOfItsOwnInItsMenu) {
    std::vector<std::string> Bar;
    std::map<char, std::string> InMenu;
    std::string Menu;
    for (const MenuText& Row : MenuTexts) {
        if (Row.End) {
            InMenu.clear();
            continue;
        }
        const char Letter = Mnemonic(Row.Text);
        EXPECT_NE(Letter, 0) << "no mnemonic: " << Row.Text;
        if (Row.Submenu) {
            Menu = Row.Text;
            for (const std::string& Other : Bar)
                EXPECT_NE(Mnemonic(Other), Letter) << Row.Text << " and " << Other << " on the menu bar";
            Bar.push_back(Row.Text);
            continue;
        }
        const auto [Found, Inserted] = InMenu.emplace(Letter, Row.Text);
        EXPECT_TRUE(Inserted) << Menu << ": " << Row.Text << " and " << Found->second << " share '" << Letter
                              << "'";
    }
    EXPECT_EQ(Bar.size(), 4u);
}

}  // namespace

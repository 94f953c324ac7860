// Help as the game uses it: where the library is found, help off when it is
// not, the Help menu, the dialogs' and the menu items' panels, and the built
// library itself: every panel the program can ask for is there, and what its
// text says about the defaults is what the game does.
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "help.h"
#include "helplibrary.h"
#include "options.h"
#include "platform/helpwindow.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "test_cfg_support.h"
#include "test_support.h"

namespace {

// TYRVANE_BIN_DIR has to be a string literal, since the two parts are joined at compile time.
const char* const BuiltLibrary = TYRVANE_BIN_DIR "/tyrvane.hlp";


struct MenuRow {
    int Id;
    bool Submenu;
};

// The menu's own table is included with each entry macro reduced to its id, so an item added there
// is tested here without another edit. Separators and ends expand to nothing and give no row; the
// #undefs leave the names free for another expansion.
const MenuRow MenuRows[] = {
#define MENU_SUBMENU(Id, Text) {Id, true},
#define MENU_ITEM(Id, Text) {Id, false},
#define MENU_KEY_ITEM(Id, Text, Key) {Id, false},
#define MENU_CHECK_ITEM(Id, Text, Key) {Id, false},
#define MENU_RADIO_ITEM(Id, Text) {Id, false},
#define MENU_SEPARATOR()
#define MENU_END()
#include "resources/tyrvane_menu.inc"
#undef MENU_SUBMENU
#undef MENU_ITEM
#undef MENU_KEY_ITEM
#undef MENU_CHECK_ITEM
#undef MENU_RADIO_ITEM
#undef MENU_SEPARATOR
#undef MENU_END
};

// The panel numbers rise with these ids: dialog 10 has 3402, dialog 20 has 3412 and dialog 80 has
// 3472.
const int DialogIds[] = {10, 20, 30, 40, 50, 60, 70, 80};

class HelpTest : public GameTest {
protected:
    // The help data directory is a new, empty one, so no library counts as installed until a test
    // copies one in.
    void SetUp() override {
        GameTest::SetUp();
        Installed = Directory + "/installed";
        std::filesystem::create_directory(Installed);
        SetHelpDataDirectory(Installed.c_str());
    }
    // Menu state outlives a test, so the items that a test without help left greyed are enabled
    // again before the base class cleans up.
    void TearDown() override {
        FinalizeHelp();
        SetHelpDataDirectory(nullptr);
        for (int Id = IDM_HELP_INDEX; Id <= IDM_PRODUCT_INFORMATION; ++Id) EnableMenuItem(Id, 1);
        GameTest::TearDown();
    }
    // The panel the help window shows after the call, or 0 when none is shown.
    template <typename Call>
    int Shown(Call What) {
        // A window left open by an earlier call would still report its panel, and a command that
        // shows nothing would pass for one that showed that page.
        DestroyHelpWindow();
        What();
        const HelpWindowState State = QueryHelpWindow();
        return State.Visible != 0 ? State.Panel : 0;
    }
    // The capture spans only InitializeHelp, so Reported holds what that call printed and nothing
    // else. A test may call this again after changing the files.
    void Start() {
        testing::internal::CaptureStderr();
        InitializeHelp();
        Reported = testing::internal::GetCapturedStderr();
    }
    std::string Installed;
    std::string Reported;
};

void CopyBuiltLibrary(const std::string& To) {
    std::filesystem::copy_file(BuiltLibrary, To, std::filesystem::copy_options::overwrite_existing);
}

// The loop counts on the ids from the first to the last being consecutive; the id in the message
// tells which item failed.
void ExpectHelpMenuEnabled(int Enabled) {
    for (int Id = IDM_HELP_INDEX; Id <= IDM_PRODUCT_INFORMATION; ++Id) EXPECT_EQ(IsMenuItemEnabled(Id), Enabled) << Id;
}

TEST_F(HelpTest, WithoutALibraryHelpIsOffSilentlyAndTheMenuGreyed) {
    Start();
    EXPECT_EQ(HelpIsEnabled(), 0);
    EXPECT_EQ(Reported, "");
    ExpectHelpMenuEnabled(0);
    // The commands go straight to DoMenuHelp, past the greyed menu, since the handler has to
    // refuse them by itself.
    for (int Id = IDM_HELP; Id <= IDM_PRODUCT_INFORMATION; ++Id)
        EXPECT_EQ(Shown([Id] { DoMenuHelp(MainClientWindow, WM_COMMAND, static_cast<std::uint32_t>(Id), 0); }), 0);
    EXPECT_EQ(Shown([] { ShowDialogHelp(10); }), 0);
    EXPECT_EQ(Shown([] { DisplayHelpPanel(2100); }), 0);
}

TEST_F(HelpTest, TheWorkingDirectoryComesFirstThenTheInstalledLibrary) {
    CopyBuiltLibrary(Installed + "/tyrvane.hlp");
    Start();
    EXPECT_EQ(HelpIsEnabled(), 1);
    ExpectHelpMenuEnabled(1);
    EXPECT_EQ(QueryHelpWindow().Exists, 0);   // nothing is shown until asked for

    // The temporary stream closes at the end of this statement, so the file is complete before
    // Start reads it. Its title for panel 2100 tells this library from the installed one, which is
    // still present.
    std::ofstream("tyrvane.hlp") << "%tyrvane-help 1\n%panel 2100\n%title Our own\nText\n";
    Start();
    EXPECT_EQ(Shown([] { DisplayHelpPanel(2100); }), 2100);
    EXPECT_EQ(QueryHelpWindow().Heading, "Our own");
    EXPECT_EQ(QueryHelpWindow().Title, "Help for Tyrvane");
}

// The good installed copy shows that a damaged library in the working directory is not passed over
// in favour of the next place: help goes off instead.
TEST_F(HelpTest, ADamagedLibraryIsReportedOnceAndHelpIsOff) {
    CopyBuiltLibrary(Installed + "/tyrvane.hlp");
    std::ofstream("tyrvane.hlp") << "%tyrvane-help 1\n%panel 2100\n%title A\n%panel 2100\n%title B\n";
    Start();
    EXPECT_EQ(HelpIsEnabled(), 0);
    EXPECT_EQ(Reported,
              "tyrvane: the help library tyrvane.hlp cannot be used: line 4: panel 2100 is defined twice, "
              "first at line 2. Help is off.\n");
    ExpectHelpMenuEnabled(0);
    EXPECT_EQ(Shown([] { DisplayHelpPanel(2100); }), 0);
}

TEST_F(HelpTest, TheHelpMenuCommands) {
    CopyBuiltLibrary("tyrvane.hlp");
    Start();
    // Id is captured by value because the inner lambda runs inside Shown, after this one has
    // returned and its parameter is gone.
    auto Command = [](int Id) {
        return [Id] { DoMenuHelp(MainClientWindow, WM_COMMAND, static_cast<std::uint32_t>(Id), 0); };
    };
    HelpLibrary Library;
    std::string Error;
    // With help off, the pages below would come back as 0 without a reason; reading the library
    // directly stops the test first, with the parser's own message.
    ASSERT_EQ(ReadHelpLibrary(BuiltLibrary, &Library, &Error), HELP_READ_OK) << Error;
    // The index is a page of its own, not the general help's.
    EXPECT_EQ(Shown(Command(IDM_HELP_INDEX)), HELP_INDEX_PAGE);
    EXPECT_EQ(Shown(Command(IDM_HELP)), HELP_INDEX_PAGE);
    EXPECT_EQ(Shown(Command(IDM_GENERAL_HELP)), 20505);
    EXPECT_EQ(Shown(Command(IDM_USING_HELP)), HELP_USING_PAGE);
    EXPECT_EQ(Shown(Command(IDM_PRODUCT_INFORMATION)), 0);   // a dialog, not a page
    EXPECT_EQ(Shown(Command(IDM_NEW_GAME)), 0);
}

TEST_F(HelpTest, PanelNumbersAreSixteenBitsAndDialogsHaveTheirOwn) {
    CopyBuiltLibrary("tyrvane.hlp");
    Start();
    // 200010 less three times 65536 is 3402, the panel of dialog 10: the higher bits are dropped.
    EXPECT_EQ(Shown([] { DisplayHelpPanel(200010); }), 3402);
    for (int Dialog : DialogIds)
        EXPECT_EQ(Shown([Dialog] { ShowDialogHelp(Dialog); }), 3402 + Dialog - 10) << Dialog;
    // This dialog is not in DialogIds, yet its panel continues the row, ten after the 3472 of
    // dialog 80.
    EXPECT_EQ(Shown([] { ShowDialogHelp(IDD_SECOND_PLAYER_KEYS); }), 3482);
    // The dialog templates' own frame id, and other ids, name no panel.
    for (int Other : {0, 100, 15, 95, -10})
        EXPECT_EQ(Shown([Other] { ShowDialogHelp(Other); }), 0) << Other;
}

// Only the numbers are checked here, without a library; whether the panels exist is left to the
// next test.
TEST_F(HelpTest, EveryMenuItemHasItsPanelAndTheWindowItsExtendedHelp) {
    EXPECT_EQ(MenuHelpPanel(0), 2100);
    for (const MenuRow& Row : MenuRows) EXPECT_EQ(MenuHelpPanel(Row.Id), 20000 + Row.Id) << Row.Id;
    EXPECT_EQ(MenuHelpPanel(200), 0);   // no menu item has this id
}

// Every number the program can ask for, through every path that asks.
TEST_F(HelpTest, TheBuiltLibraryHoldsEveryPanelTheProgramAsksFor) {
    CopyBuiltLibrary("tyrvane.hlp");
    Start();
    ASSERT_EQ(HelpIsEnabled(), 1) << Reported;
    std::vector<std::pair<std::string, std::function<void()>>> Asks = {
        {"extended help", [] { DisplayHelpPanel(MenuHelpPanel(0)); }},
        {"general help", [] { DoMenuHelp(MainClientWindow, WM_COMMAND, IDM_GENERAL_HELP, 0); }},
        {"help index", [] { DoMenuHelp(MainClientWindow, WM_COMMAND, IDM_HELP_INDEX, 0); }},
    };
    for (const MenuRow& Row : MenuRows)
        Asks.push_back({"menu item " + std::to_string(Row.Id), [Id = Row.Id] { DisplayHelpPanel(MenuHelpPanel(Id)); }});
    for (int Dialog : DialogIds)
        Asks.push_back({"dialog " + std::to_string(Dialog), [Dialog] { ShowDialogHelp(Dialog); }});
    Asks.push_back({"the second player's keys", [] { ShowDialogHelp(IDD_SECOND_PLAYER_KEYS); }});
    for (const auto& [What, Ask] : Asks) {
        DestroyHelpWindow();
        Ask();
        const HelpWindowState State = QueryHelpWindow();
        // The number proves only that a panel was asked for. The heading is what shows whether the
        // library holds it, since it stays empty for a missing panel.
        EXPECT_NE(State.Panel, 0) << What;
        EXPECT_FALSE(State.Heading.empty()) << What << " asks for panel " << State.Panel << ", which is missing";
    }
}

// The built-in values the option dialogs' help gives as "Full duel", field by
// field, against what the game writes for the full duel.
std::map<std::string, std::string> FullDuelFile() {
    SetDefaults(Tyrvane);
    EXPECT_EQ(WriteCfgFile(), 1);
    std::map<std::string, std::string> Values;
    std::istringstream Lines(ReadText("tyrvane.cfg"));
    for (std::string Line; std::getline(Lines, Line);) {
        // The split is at the first equals sign, so a value that holds one itself, such as '=' in
        // quotes, is kept whole. Lines without one are passed over.
        const std::size_t Equals = Line.find('=');
        if (Equals != std::string::npos) Values[Line.substr(0, Equals)] = Line.substr(Equals + 1);
    }
    return Values;
}

// "on"/"off" as the file writes flags, and the first word (or a quoted
// character) of the rest.
std::string AsFileValue(const std::string& Stated) {
    if (Stated == "on") return "1";
    if (Stated == "off") return "0";
    // This comes before the cut at the first blank because the quoted character may be a blank:
    // from ' ' that cut would leave a single quote. Without a blank, find gives npos and the whole
    // text is returned.
    if (Stated.size() >= 3 && Stated[0] == '\'') return Stated.substr(0, 3);
    return Stated.substr(0, Stated.find(' '));
}

// The check runs both ways: a documented field must name a key and value that the game writes, and
// a key that the game writes must be documented exactly once.
TEST_F(HelpTest, TheDialogsHelpStatesTheGamesOwnDefaults) {
    HelpLibrary Library;
    std::string Error;
    ASSERT_EQ(ReadHelpLibrary(BuiltLibrary, &Library, &Error), HELP_READ_OK) << Error;
    std::map<std::string, std::string> Expected = FullDuelFile();
    ASSERT_EQ(Expected.size(), 44u);
    // The [^#]*? lets the description run on but not into the next heading, so a section that
    // lacks one of its three lines cannot borrow those of its neighbour. Such a section goes
    // unmatched, which the count of headings below brings to light.
    const std::regex Field(
        "## ([^\n]+)\n[^#]*?- Unit: [^\n]+\n- Full duel: ([^\n]+)\n- Scenario file: `([^`]+)`");
    std::map<std::string, int> Documented;
    for (int Dialog : DialogIds) {
        const HelpPanel* Panel = FindHelpPanel(Library, 3402 + Dialog - 10);
        ASSERT_NE(Panel, nullptr);
        int Fields = 0;
        // The iterators point into Panel->Body and Field, so both must stay alive and unchanged
        // through the loop.
        for (std::sregex_iterator It(Panel->Body.begin(), Panel->Body.end(), Field), End; It != End; ++It, ++Fields) {
            const std::string Label = (*It)[1], Stated = (*It)[2], Key = (*It)[3];
            ++Documented[Key];
            // This has to come first: Expected[Key] on the next line would add an unknown key with
            // an empty value.
            ASSERT_EQ(Expected.count(Key), 1u) << Panel->Title << ", " << Label << ": no such key " << Key;
            EXPECT_EQ(AsFileValue(Stated), Expected[Key]) << Panel->Title << ", " << Label;
        }
        // Every "## " section of a dialog's panel is one of its fields.
        std::size_t Sections = 0;
        // A deeper heading would count too, since "### " contains "## ".
        for (std::size_t At = Panel->Body.find("## "); At != std::string::npos; At = Panel->Body.find("## ", At + 3))
            ++Sections;
        EXPECT_EQ(static_cast<std::size_t>(Fields), Sections) << Panel->Title;
    }
    // Documented[Key] creates a 0 for a key that no panel mentioned, so a missing field fails just
    // as a doubled one does.
    for (const auto& [Key, Value] : Expected) EXPECT_EQ(Documented[Key], 1) << Key << " is not documented once";
}

TEST_F(HelpTest, TheScenarioTableStatesEachScenariosSwitches) {
    HelpLibrary Library;
    std::string Error;
    ASSERT_EQ(ReadHelpLibrary(BuiltLibrary, &Library, &Error), HELP_READ_OK) << Error;
    const HelpPanel* Panel = FindHelpPanel(Library, 1200);
    ASSERT_NE(Panel, nullptr);
    // The order must be that of the Game values, as G picks the column, the defaults and the file
    // together.
    const char* const Columns[NUM_GAMES] = {"Defender", "Demo", "Jockey", "Rocks", "SitDuck", "Tyrvane"};
    const std::regex Row("\\| ([A-Za-z ]+) \\| (on|off) \\| (on|off) \\| (on|off) \\| (on|off) \\| (on|off) \\| (on|off) \\|");
    int Rows = 0;
    for (std::sregex_iterator It(Panel->Body.begin(), Panel->Body.end(), Row), End; It != End; ++It, ++Rows) {
        std::string Key = (*It)[1];
        // The lower-case name is the key in the file. Without the cast, a negative char would make
        // tolower undefined.
        for (char& C : Key) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        for (int G = 0; G < NUM_GAMES; ++G) {
            SetDefaults(static_cast<Game>(G));
            ASSERT_EQ(WriteCfgFile(), 1);
            const std::string File = ReadText(GameFile[G]);
            // Group 0 is the whole match and group 1 the name, so scenario G has its switch in
            // group G + 2: scenario 0 in group 2, scenario 5 in group 7.
            const std::string Line = Key + "=" + ((*It)[G + 2] == "on" ? "1" : "0") + "\n";
            EXPECT_NE(File.find(Line), std::string::npos) << Columns[G] << ": " << Line;
        }
    }
    // A misspelt cell makes its row drop out of the matches instead of failing above, so the
    // number of rows is checked too.
    EXPECT_EQ(Rows, 8);
}

}  // namespace

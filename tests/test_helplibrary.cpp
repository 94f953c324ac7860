// The help library reader: what a good library yields, the one report each
// kind of damage gets, and the file checks before anything is read.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helplibrary.h"
#include "test_support.h"

namespace {

std::string Library(const std::string& Rest) { return std::string("%tyrvane-help 1\n") + Rest; }

// One text covers what the reader tolerates: a byte order mark, CRLF line ends, comments, blank
// lines around the text and a last line without an end. The panels keep the order of the file, not
// of their numbers, so 20505 comes before 2100.
TEST(HelpLibraryTest, AGoodLibraryGivesItsPanelsInOrder) {
    const std::string Text =
        "\xef\xbb\xbf%tyrvane-help 1\r\n"
        "%# a comment before the first panel\r\n"
        "\r\n"
        "%panel 20505\r\n"
        "%title  General help \r\n"
        "\r\n"
        "See [the window](panel:2100).\r\n"
        "%# a comment inside the text is not part of it\r\n"
        "%%panel is text here\r\n"
        "\r\n"
        "%panel 2100\r\n"
        "%level 2\r\n"
        "%title The game window\r\n"
        "Back to [help](panel:20505)";
    HelpLibrary Result;
    std::string Error;
    ASSERT_TRUE(ParseHelpLibrary(Text, &Result, &Error)) << Error;
    ASSERT_EQ(Result.Panels.size(), 2u);
    EXPECT_EQ(Result.Panels[0].Number, 20505);
    EXPECT_EQ(Result.Panels[0].Title, "General help");
    EXPECT_EQ(Result.Panels[0].Level, 1);
    // The blank lines at both ends are gone, the comment leaves no gap, the doubled percent sign
    // has become one, and the lines are joined by a bare line feed with none after the last.
    EXPECT_EQ(Result.Panels[0].Body, "See [the window](panel:2100).\n%panel is text here");
    // Line is where the %panel stands, counted with the format line, the comment and the blank
    // line before it.
    EXPECT_EQ(Result.Panels[0].Line, 4);
    EXPECT_EQ(Result.Panels[1].Level, 2);
    EXPECT_EQ(Result.Panels[1].Body, "Back to [help](panel:20505)");
    // The result points into Result.Panels, so it holds only as long as that vector is neither
    // changed nor destroyed.
    EXPECT_EQ(FindHelpPanel(Result, 2100), &Result.Panels[1]);
    EXPECT_EQ(FindHelpPanel(Result, 2101), nullptr);
}

// Report is only the beginning of the expected message, so a case may leave out wording that
// another case already checks in full.
struct Damage {
    const char* What;
    std::string Text;
    const char* Report;
};

TEST(HelpLibraryTest, EachKindOfDamageGetsOneReportWithItsLine) {
    const std::vector<Damage> Cases = {
        {"empty file", "", "line 1: a help library begins with the line \"%tyrvane-help 1\""},
        {"another kind of file", "# Help\n", "line 1: a help library begins with the line"},
        {"a later format", "%tyrvane-help 2\n%panel 1\n%title T\n", "line 1: the library is of format \"2\""},
        {"no panels", Library("%# nothing\n\n"), "the library holds no panels"},
        {"text before the first panel", Library("Hello\n%panel 1\n%title T\n"), "line 2: text before the first %panel"},
        {"title before the first panel", Library("%title T\n"), "line 2: %title before the first %panel"},
        {"panel 0", Library("%panel 0\n%title T\n"), "line 2: \"%panel 0\": a panel number is a whole number from 1 to 65535"},
        {"panel beyond 16 bits", Library("%panel 65536\n%title T\n"), "line 2: \"%panel 65536\""},
        {"panel not a number", Library("%panel twelve\n%title T\n"), "line 2: \"%panel twelve\""},
        {"negative panel", Library("%panel -5\n%title T\n"), "line 2: \"%panel -5\""},
        {"panel without a number", Library("%panel\n%title T\n"), "line 2: \"%panel\""},
        {"duplicate panel", Library("%panel 7\n%title A\n\n%panel 7\n%title B\n"),
         "line 5: panel 7 is defined twice, first at line 2"},
        {"panel without a title", Library("%panel 7\n%title A\n%panel 8\ntext\n"), "line 4: panel 8 has no %title"},
        {"empty title", Library("%panel 7\n%title   \n"), "line 3: the %title of panel 7 is empty"},
        {"second title", Library("%panel 7\n%title A\n%title B\n"), "line 4: panel 7 has a second %title"},
        {"first panel below level 1", Library("%panel 7\n%title A\n%level 2\n"),
         "line 2: panel 7 is at level 2, but the first panel must be at level 1"},
        {"a level skipped", Library("%panel 7\n%title A\n%panel 8\n%title B\n%level 3\n"),
         "line 4: panel 8 is at level 3, more than one below the panel before it"},
        {"level out of range", Library("%panel 7\n%title A\n%level 10\n"), "line 4: a %level is a whole number from 1 to 9"},
        {"second level", Library("%panel 7\n%title A\n%level 1\n%level 1\n"), "line 5: panel 7 has a second %level"},
        {"unknown line", Library("%panel 7\n%title A\n%include other.txt\n"),
         "line 4: \"%include other.txt\" is not a line of a help library (a text line that begins with % is written %%)"},
        {"link to a missing panel", Library("%panel 7\n%title A\n\nSee [B](panel:8).\n"),
         "line 5: panel 7 links to panel 8, which is not in the library"},
        {"link without a number", Library("%panel 7\n%title A\nSee [B](panel:eight).\n"),
         "line 4: a link to \"panel:\" needs a panel number from 1 to 65535"},
        {"overlong UTF-8", Library("%panel 7\n%title A\n\xc0\xaf\n"), "line 4: not valid UTF-8 text"},
        {"stray continuation byte", Library("%panel 7\n%title \x80\n"), "line 3: not valid UTF-8 text"},
        {"UTF-16 surrogate", Library("%panel 7\n%title A\n\xed\xa0\x80\n"), "line 4: not valid UTF-8 text"},
        {"beyond U+10FFFF", Library("%panel 7\n%title A\n\xf4\x90\x80\x80\n"), "line 4: not valid UTF-8 text"},
        {"cut-off sequence", Library("%panel 7\n%title A\nend \xe2\x82"), "line 4: not valid UTF-8 text"},
        {"Latin-1 text", Library("%panel 7\n%title Caf\xe9\n"), "line 3: not valid UTF-8 text"},
        {"NUL byte", Library(std::string("%panel 7\n%title A\nx\0y\n", 22)), "line 4: a control character (0x00)"},
        {"escape character", Library("%panel 7\n%title A\n\x1b[31m\n"), "line 4: a control character (0x1b)"},
        {"carriage return inside a line", Library("%panel 7\n%title A\nx\ry\n"), "line 4: a control character (0x0d)"},
    };
    for (const Damage& Case : Cases) {
        HelpLibrary Result;
        // Three panels are put in beforehand, so that the check for an empty result proves that a
        // failed parse clears what was there.
        Result.Panels.resize(3);
        std::string Error;
        EXPECT_FALSE(ParseHelpLibrary(Case.Text, &Result, &Error)) << Case.What;
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(Error.rfind(Case.Report, 0), 0u) << Case.What << ": " << Error;
        EXPECT_TRUE(Result.Panels.empty()) << Case.What;
    }
}

// A panel of Lines text lines of Width bytes each (words of Word bytes).
std::string PanelOf(int Lines, std::size_t Width, std::size_t Word = 10) {
    // Words are added until the line is at least Width long, and the line is then cut to size.
    // Width 602 with words of 200 gives exactly three words and two blanks; width 603 with words
    // of 201 leaves two whole words and one cut to 199.
    std::string Line;
    while (Line.size() < Width) Line += (Line.empty() ? "" : " ") + std::string(Word, 'w');
    Line.resize(Width);
    // A cut that falls just after a blank would leave it at the end of the line. Width 1001 with
    // words of 10 does so: 91 words and 90 blanks fill 1000 bytes, and byte 1001 would be the next
    // blank. Replacing it makes the last word 11 bytes long.
    if (Line.back() == ' ') Line.back() = 'w';
    std::string Text = "%panel 7\n%title Limits\n";
    for (int I = 0; I < Lines; ++I) Text += Line + "\n";
    return Library(Text);
}

// Each text should break no other limit than its own, or the report would be about something else.
struct Limit {
    const char* What;
    std::string AtLimit;     // taken
    std::string OverLimit;   // refused with Report
    const char* Report;
};

TEST(HelpLibraryTest, EachLimitTakesItsValueAndRefusesOneMore) {
    const std::size_t Line = HELP_LINE_MAX_BYTES;
    const std::size_t Word = HELP_WORD_MAX_BYTES;
    const int Lines = HELP_PANEL_MAX_LINES;
    // Full lines of 100 bytes up to the panel's size, and the rest in one.
    const int FullLines = static_cast<int>(HELP_PANEL_MAX_BYTES / 101);
    // Each full line counts 101 bytes with its line feed. For 8192 bytes that makes 81 lines with
    // 8181 bytes, and 11 are left for the last line, whose own line feed is not counted.
    const std::size_t Rest = HELP_PANEL_MAX_BYTES - static_cast<std::size_t>(FullLines) * 101;
    auto PanelOfBytes = [&](std::size_t Extra) {
        std::string Text = PanelOf(FullLines, 100);
        return Text + std::string(Rest + Extra, 'b') + "\n";
    };
    // The comparison is strict because the text over the limit makes this word one byte longer; it
    // must still pass the word limit, or that would be reported in place of the panel's size.
    static_assert(HELP_PANEL_MAX_BYTES % 101 < HELP_WORD_MAX_BYTES, "the rest of the panel fits in one word");
    const std::vector<Limit> Cases = {
        {"a line", PanelOf(1, Line), PanelOf(1, Line + 1),
         "line 4: the line of panel 7 is 1001 bytes long; a line may be at most 1000 bytes"},
        {"a title line", Library("%panel 7\n%title " + std::string(Line - 7, 't') + "\n"),
         Library("%panel 7\n%title " + std::string(Line - 6, 't') + "\n"),
         "line 3: the line of panel 7 is 1001 bytes long"},
        {"a line before any panel", Library("%# " + std::string(Line - 3, 'c') + "\n%panel 7\n%title T\n"),
         Library("%# " + std::string(Line - 2, 'c') + "\n%panel 7\n%title T\n"),
         "line 2: the line is 1001 bytes long; a line may be at most 1000 bytes"},
        {"a word", PanelOf(1, Word, Word), PanelOf(1, Word + 1, Word + 1),
         "line 4: the text of panel 7 has a word of 201 bytes without a blank; a word may be at most 200 bytes"},
        {"a word among others", PanelOf(2, 3 * Word + 2, Word), PanelOf(2, 3 * Word + 3, Word + 1),
         "line 4: the text of panel 7 has a word of 201 bytes"},
        {"lines of a panel", PanelOf(Lines, 5), PanelOf(Lines + 1, 5),
         "line 304: the text of panel 7 is longer than 300 lines, the most a panel may hold"},
        {"bytes of a panel", PanelOfBytes(0), PanelOfBytes(1),
         "line 85: the text of panel 7 is longer than 8192 bytes, the most a panel may hold"},
        // Blank lines at the end are no part of the text.
        {"blank lines after the last", PanelOf(Lines, 5) + "\n\n  \n", PanelOf(Lines, 5) + "\n\nx\n",
         "line 306: the text of panel 7 is longer than 300 lines"},
    };
    for (const Limit& Case : Cases) {
        HelpLibrary Result;
        std::string Error;
        EXPECT_TRUE(ParseHelpLibrary(Case.AtLimit, &Result, &Error)) << Case.What << ": " << Error;
        // Result still holds the panels of the parse before, so the last check of this loop also
        // shows that a refusal empties it.
        EXPECT_FALSE(ParseHelpLibrary(Case.OverLimit, &Result, &Error)) << Case.What;
        EXPECT_EQ(Error.rfind(Case.Report, 0), 0u) << Case.What << ": " << Error;
        EXPECT_TRUE(Result.Panels.empty()) << Case.What;
    }
}

// The last argument tells whether a link's target must be in the same text. Calls without it do
// check, as the case of the link to a missing panel shows.
TEST(HelpLibraryTest, APartOfALibraryMayLinkOutsideItself) {
    const std::string Text = Library("%panel 7\n%title A\nSee [B](panel:8).\n");
    HelpLibrary Result;
    std::string Error;
    EXPECT_TRUE(ParseHelpLibrary(Text, &Result, &Error, false)) << Error;
    EXPECT_FALSE(ParseHelpLibrary(Text, &Result, &Error, true));
}

TEST(HelpLibraryTest, LinksAreFoundWithTheirPlace) {
    const std::string Text = "[a](panel:12) and [b](panel:65535), not (panel:3), bad [c](panel:99999) [d](panel:";
    const std::vector<HelpLink> Links = FindHelpLinks(Text);
    // The bare (panel:3) is no link, as no bracketed text stands before it. The number above 65535
    // and the one cut off at the end are still listed, with -1 as target, so a caller can report
    // them.
    ASSERT_EQ(Links.size(), 4u);
    EXPECT_EQ(Links[0].Target, 12);
    // Offset is the place of the word panel, not of the opening bracket: 4 for the first link.
    EXPECT_EQ(Text.substr(Links[0].Offset, 6), "panel:");
    EXPECT_EQ(Links[1].Target, 65535);
    EXPECT_EQ(Links[2].Target, -1);
    EXPECT_EQ(Links[3].Target, -1);
}

// GameTest supplies the directory in which the relative file names below are created.
class HelpFileTest : public GameTest {};

// A missing name, a folder, a FIFO and a device all count as no library at all, not as a damaged
// one. Error stays empty for them, so the caller has nothing to report.
TEST_F(HelpFileTest, OnlyAPlainFileIsRead) {
    HelpLibrary Result;
    std::string Error;
    EXPECT_EQ(ReadHelpLibrary("tyrvane.hlp", &Result, &Error), HELP_READ_MISSING);
    std::filesystem::create_directory("folder.hlp");
    EXPECT_EQ(ReadHelpLibrary("folder.hlp", &Result, &Error), HELP_READ_MISSING);
    // A FIFO with no writer would block a plain open for ever.
    ASSERT_EQ(mkfifo("fifo.hlp", 0600), 0);
    EXPECT_EQ(ReadHelpLibrary("fifo.hlp", &Result, &Error), HELP_READ_MISSING);
    // This device never ends, so reading it to its end would not return.
    EXPECT_EQ(ReadHelpLibrary("/dev/zero", &Result, &Error), HELP_READ_MISSING);
    EXPECT_TRUE(Error.empty());

    // The stream is a temporary and closes here, so the text is on disk before the next line reads
    // it.
    std::ofstream("tyrvane.hlp") << Library("%panel 1\n%title One\nText\n");
    EXPECT_EQ(ReadHelpLibrary("tyrvane.hlp", &Result, &Error), HELP_READ_OK) << Error;
    ASSERT_EQ(Result.Panels.size(), 1u);
    EXPECT_EQ(Result.Panels[0].Body, "Text");
}

TEST_F(HelpFileTest, AHugeFileIsRefusedUnread) {
    {
        std::ofstream("huge.hlp") << Library("%panel 1\n%title One\n");
    }
    // The file still begins as a well-formed library, so only its size can be the ground for
    // refusal. The added part would read as NUL bytes, which the parser reports with a line
    // number.
    std::filesystem::resize_file("huge.hlp", 100u * 1024 * 1024);   // sparse: costs no disk
    HelpLibrary Result;
    std::string Error;
    EXPECT_EQ(ReadHelpLibrary("huge.hlp", &Result, &Error), HELP_READ_MALFORMED);
    // 100 times 1024 times 1024 is 104857600. The message names no line, unlike those of the
    // parser, because the size is judged before any text.
    EXPECT_EQ(Error, "it is 104857600 bytes long; a help library may be at most 1048576 bytes");
    EXPECT_TRUE(Result.Panels.empty());
}

// The parser's report comes through unchanged and without the file's name; the report printed at
// the start of help puts the name before it.
TEST_F(HelpFileTest, ADamagedFileIsReportedAsSuch) {
    std::ofstream("tyrvane.hlp") << Library("%panel 1\n%title One\n%panel 1\n%title Again\n");
    HelpLibrary Result;
    std::string Error;
    EXPECT_EQ(ReadHelpLibrary("tyrvane.hlp", &Result, &Error), HELP_READ_MALFORMED);
    EXPECT_EQ(Error, "line 4: panel 1 is defined twice, first at line 2");
}

}  // namespace

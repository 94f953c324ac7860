// The help library reader: lines, directives, panels, links.
#include "helplibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unordered_map>

// Turns the text of a help library into a list of panels, or into one message that names the
// fault. ReadHelpLibrary loads a regular file within the size limit and hands its bytes to
// ParseHelpLibrary, which checks each line's length and characters, obeys the directives and
// gathers the remaining lines in panel drafts. Missing titles, steps in level and link targets are
// judged after the last line, since a link may point forward to a later panel. The drafts move
// into the caller's library only when every check has passed, so a failure leaves it empty.
std::size_t Utf8SequenceLength(std::string_view Text, std::size_t I) {
    const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Text[K]); };
    const unsigned char B0 = Byte(I);
    if (B0 < 0x80) return 1;
    std::size_t Length;
    // Only the second byte's range depends on the lead byte: E0 and F0 raise its floor against
    // overlong forms, ED lowers its ceiling against surrogates, and F4 lowers it to stay within
    // U+10FFFF. So E0 80 80 is refused, as 80 lies below A0.
    unsigned char Low = 0x80, High = 0xbf;   // the range of the second byte
    // C0 and C1 could begin only overlong forms, and 80 to BF only continue a sequence, so these
    // lead bytes end in the final else.
    if (B0 >= 0xc2 && B0 <= 0xdf) {
        Length = 2;
    } else if (B0 >= 0xe0 && B0 <= 0xef) {
        Length = 3;
        if (B0 == 0xe0) Low = 0xa0;
        if (B0 == 0xed) High = 0x9f;
    } else if (B0 >= 0xf0 && B0 <= 0xf4) {
        Length = 4;
        if (B0 == 0xf0) Low = 0x90;
        if (B0 == 0xf4) High = 0x8f;
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end when a sequence is
    // cut short.
    if (I + Length > Text.size()) return 0;
    if (Byte(I + 1) < Low || Byte(I + 1) > High) return 0;
    for (std::size_t K = 2; K < Length; ++K)
        if (Byte(I + K) < 0x80 || Byte(I + K) > 0xbf) return 0;
    return Length;
}

namespace {

std::string LineError(int Line, const std::string& Text) { return "line " + std::to_string(Line) + ": " + Text; }

// Checks one line (without its '\n'); a '\r' may end it.
bool CheckLineText(std::string_view Line, int Number, std::string* Error) {
    for (std::size_t I = 0; I < Line.size();) {
        const auto C = static_cast<unsigned char>(Line[I]);
        // Most of a text is printable ASCII: one test for it.
        if (static_cast<unsigned char>(C - 0x20) < 0x5f) {
            ++I;
            continue;
        }
        // Accepted only as the last byte of a line; anywhere else a '\r' is reported as a control
        // character.
        if (C == '\r' && I + 1 == Line.size()) break;
        if ((C < 0x20 && C != '\t') || C == 0x7f) {
            char Code[8];
            std::snprintf(Code, sizeof Code, "0x%02x", C);
            *Error = LineError(Number, std::string("a control character (") + Code + ")");
            return false;
        }
        const std::size_t Length = Utf8SequenceLength(Line, I);
        if (Length == 0) {
            *Error = LineError(Number, "not valid UTF-8 text");
            return false;
        }
        I += Length;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
    return S;
}

// A whole number from Min to Max in plain decimal digits, or -1.
int ParseNumber(std::string_view S, int Min, int Max) {
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    // Leading zeros are accepted: "007" gives 7.
    if (S.empty() || S.size() > 9) return -1;
    int Value = 0;
    for (const char C : S) {
        if (C < '0' || C > '9') return -1;
        Value = Value * 10 + (C - '0');
    }
    return Value >= Min && Value <= Max ? Value : -1;
}

// A panel as it is being read. Its text grows line by line without the
// leading blank lines; the trailing ones are cut off at the end.
struct PanelDraft {
    HelpPanel Panel;
    bool HasTitle = false;
    bool HasLevel = false;
    std::size_t KeptLength = 0;   // of the text up to its last line that is not blank
    int Lines = 0;                // of the text so far
    int KeptLines = 0;            // of the text up to its last line that is not blank
};

// A link met in the text, checked once every panel is known.
struct LinkSeen {
    int Panel;
    int Target;
    int Line;
};

bool IsBlank(std::string_view S) { return TrimBlanks(S).empty(); }

void AddTextLine(PanelDraft* Draft, std::string_view Line) {
    std::string& Body = Draft->Panel.Body;
    if (Body.empty() && IsBlank(Line)) return;
    if (!Body.empty()) Body.push_back('\n');
    Body.append(Line);
    ++Draft->Lines;
    if (!IsBlank(Line)) {
        Draft->KeptLength = Body.size();
        Draft->KeptLines = Draft->Lines;
    }
}

// The length of the longest run of Text without a blank.
std::size_t LongestWord(std::string_view Text) {
    std::size_t Longest = 0, Run = 0;
    for (const char C : Text) {
        // Counts bytes, not characters, to match the limit it is compared with.
        Run = C == ' ' || C == '\t' ? 0 : Run + 1;
        Longest = std::max(Longest, Run);
    }
    return Longest;
}

// "panel 7" when a panel has begun, for the reports of the limits.
std::string InPanel(const std::vector<PanelDraft>& Drafts) {
    return Drafts.empty() ? std::string() : " of panel " + std::to_string(Drafts.back().Panel.Number);
}

}  // namespace

// The result points into Library.Panels, so it holds only until that vector is changed or cleared.
const HelpPanel* FindHelpPanel(const HelpLibrary& Library, int Number) {
    for (const HelpPanel& Panel : Library.Panels)
        if (Panel.Number == Number) return &Panel;
    return nullptr;
}

std::vector<HelpLink> FindHelpLinks(std::string_view Markdown) {
    static constexpr std::string_view Opening = "](panel:";
    std::vector<HelpLink> Links;
    for (std::size_t At = Markdown.find(Opening); At != std::string_view::npos;
         At = Markdown.find(Opening, At + 1)) {
        // In "[G](panel:3432)" the opening is found at 2, so Start is 4, the "p" of "panel:", and
        // Digits is 10, the first digit.
        const std::size_t Start = At + 2;
        const std::size_t Digits = Start + 6;
        // A panel number has at most five digits: look no further for the ')'.
        const std::string_view After = Markdown.substr(std::min(Digits, Markdown.size()), 10);
        // Without a ')' in these ten bytes the target counts as invalid. It is still listed, as
        // -1, so that the parser can report it instead of taking the link for plain text.
        const std::size_t Close = After.find(')');
        const int Target = Close == std::string_view::npos
                               ? -1
                               : ParseNumber(After.substr(0, Close), HELP_PANEL_MIN, HELP_PANEL_MAX);
        Links.push_back({Target, Start});
    }
    return Links;
}

bool ParseHelpLibrary(std::string_view Text, HelpLibrary* Library, std::string* Error, bool CheckLinks) {
    Library->Panels.clear();
    Error->clear();
    // A byte order mark would otherwise keep the first line from matching the header.
    if (Text.substr(0, 3) == "\xef\xbb\xbf") Text.remove_prefix(3);

    std::vector<PanelDraft> Drafts;
    std::vector<LinkSeen> Links;
    std::unordered_map<int, int> FirstLineOf;   // panel number -> line of its %panel
    int Number = 0;
    bool Failed = false;
    // Fail only records the fault. The code after it must break, or do nothing harmful until the
    // loop's condition sees Failed; a second Fail on the way would replace the message.
    auto Fail = [&](int Line, const std::string& Why) {
        *Error = LineError(Line, Why);
        Failed = true;
    };

    for (std::size_t Start = 0; Start <= Text.size() && !Failed;) {
        const std::size_t End = std::min(Text.find('\n', Start), Text.size());
        std::string_view Line = Text.substr(Start, End - Start);
        ++Number;
        Start = End + 1;
        if (End == Text.size() && Line.empty() && Number > 1) break;   // after the last '\n'
        if (Line.size() > HELP_LINE_MAX_BYTES) {
            *Error = LineError(Number, "the line" + InPanel(Drafts) + " is " + std::to_string(Line.size()) +
                                           " bytes long; a line may be at most " +
                                           std::to_string(HELP_LINE_MAX_BYTES) + " bytes");
            return false;
        }
        // Runs before comments are skipped, so a "%#" line must be valid text too.
        if (!CheckLineText(Line, Number, Error)) return false;
        // Lets files with "\r\n" endings match the header and the directives; the length limit
        // above has already counted the '\r'.
        if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);

        if (Number == 1) {
            if (Line != HELP_LIBRARY_HEADER) {
                if (Line.substr(0, 14) == "%tyrvane-help ")
                    Fail(1, "the library is of format \"" + std::string(Line.substr(14)) +
                                "\"; this program reads format 1");
                else
                    Fail(1, std::string("a help library begins with the line \"") + HELP_LIBRARY_HEADER + "\"");
            }
            continue;
        }
        if (Line.substr(0, 2) == "%#") continue;
        const bool Escaped = Line.substr(0, 2) == "%%";
        if (!Line.empty() && Line[0] == '%' && !Escaped) {
            const std::size_t Space = Line.find(' ');
            // For "%panel 3402" Space is 6, Word is "panel" and Argument is "3402". Only a space
            // ends the word: with a tab there instead, the line is refused as unknown.
            const std::string_view Word = Line.substr(1, Space == std::string_view::npos ? Line.npos : Space - 1);
            const std::string_view Argument =
                Space == std::string_view::npos ? std::string_view() : TrimBlanks(Line.substr(Space + 1));
            if (Word == "panel") {
                const int Panel = ParseNumber(Argument, HELP_PANEL_MIN, HELP_PANEL_MAX);
                if (Panel < 0) {
                    Fail(Number, "\"" + std::string(Line) + "\": a panel number is a whole number from 1 to 65535");
                    break;
                }
                if (const auto Seen = FirstLineOf.find(Panel); Seen != FirstLineOf.end()) {
                    Fail(Number, "panel " + std::to_string(Panel) + " is defined twice, first at line " +
                                     std::to_string(Seen->second));
                    break;
                }
                // Serves twice: to find a second definition of the panel, and after the loop to
                // tell whether a link's target exists.
                FirstLineOf.emplace(Panel, Number);
                // From here on, titles, levels, text and links belong to this draft until the next
                // %panel.
                Drafts.emplace_back();
                Drafts.back().Panel.Number = Panel;
                Drafts.back().Panel.Line = Number;
                continue;
            }
            if ((Word == "title" || Word == "level") && Drafts.empty()) {
                Fail(Number, "%" + std::string(Word) + " before the first %panel");
                break;
            }
            if (Word == "title") {
                PanelDraft& Draft = Drafts.back();
                if (Draft.HasTitle) Fail(Number, "panel " + std::to_string(Draft.Panel.Number) + " has a second %title");
                else if (Argument.empty()) Fail(Number, "the %title of panel " + std::to_string(Draft.Panel.Number) + " is empty");
                // Also reached after a Fail, which does no harm: the loop ends next and the drafts
                // are dropped.
                Draft.HasTitle = true;
                Draft.Panel.Title = std::string(Argument);
                continue;
            }
            if (Word == "level") {
                PanelDraft& Draft = Drafts.back();
                const int Level = ParseNumber(Argument, 1, HELP_LEVEL_MAX);
                if (Draft.HasLevel) Fail(Number, "panel " + std::to_string(Draft.Panel.Number) + " has a second %level");
                else if (Level < 0) Fail(Number, "a %level is a whole number from 1 to 9");
                Draft.HasLevel = true;
                Draft.Panel.Level = Level;
                continue;
            }
            Fail(Number, "\"" + std::string(Line.substr(0, 40)) +
                             "\" is not a line of a help library (a text line that begins with % is written %%)");
            break;
        }
        if (Escaped) Line.remove_prefix(1);
        // Blank lines may stand between the header and the first panel; they are not stored.
        if (Drafts.empty()) {
            if (!IsBlank(Line)) Fail(Number, "text before the first %panel");
            continue;
        }
        for (const HelpLink& Link : FindHelpLinks(Line)) {
            if (Link.Target < 0) {
                Fail(Number, "a link to \"panel:\" needs a panel number from 1 to 65535");
                break;
            }
            Links.push_back({Drafts.back().Panel.Number, Link.Target, Number});
        }
        // The break above leaves only the loop over the links, so the fault has to be tested again
        // here.
        if (Failed) break;
        // Link markup counts as part of a word: "[Gravity](panel:3432)" is one word of 21 bytes.
        if (const std::size_t Word = LongestWord(Line); Word > HELP_WORD_MAX_BYTES) {
            Fail(Number, "the text" + InPanel(Drafts) + " has a word of " + std::to_string(Word) +
                             " bytes without a blank; a word may be at most " + std::to_string(HELP_WORD_MAX_BYTES) +
                             " bytes");
            break;
        }
        PanelDraft& Draft = Drafts.back();
        AddTextLine(&Draft, Line);
        // Tested after each line, so an oversized panel stops the reading early. KeptLength leaves
        // out trailing blank lines, which count only once more text follows them.
        if (Draft.KeptLength > HELP_PANEL_MAX_BYTES) {
            Fail(Number, "the text" + InPanel(Drafts) + " is longer than " + std::to_string(HELP_PANEL_MAX_BYTES) +
                             " bytes, the most a panel may hold");
            break;
        }
        if (Draft.KeptLines > HELP_PANEL_MAX_LINES) {
            Fail(Number, "the text" + InPanel(Drafts) + " is longer than " + std::to_string(HELP_PANEL_MAX_LINES) +
                             " lines, the most a panel may hold");
            break;
        }
    }
    if (Failed) return false;
    if (Drafts.empty()) {
        *Error = "the library holds no panels";
        return false;
    }

    // Starting from 0 makes the rule for later panels also force the first one to level 1. Levels
    // 1, 2, 3, 1 pass, since going back up is free; 1, 3 fails because 3 is more than 1 + 1.
    int PreviousLevel = 0;
    for (PanelDraft& Draft : Drafts) {
        const std::string Name = "panel " + std::to_string(Draft.Panel.Number);
        if (!Draft.HasTitle) {
            *Error = LineError(Draft.Panel.Line, Name + " has no %title");
            return false;
        }
        if (Draft.Panel.Level > PreviousLevel + 1) {
            *Error = LineError(Draft.Panel.Line, Name + " is at level " + std::to_string(Draft.Panel.Level) +
                                                     (PreviousLevel == 0 ? ", but the first panel must be at level 1"
                                                                         : ", more than one below the panel before it"));
            return false;
        }
        PreviousLevel = Draft.Panel.Level;
        // Cuts the trailing blank lines; a panel without text has a KeptLength of 0 and keeps an
        // empty body.
        Draft.Panel.Body.resize(Draft.KeptLength);
    }

    for (const LinkSeen& Link : Links) {
        if (CheckLinks && FirstLineOf.count(Link.Target) == 0) {
            *Error = LineError(Link.Line, "panel " + std::to_string(Link.Panel) + " links to panel " +
                                              std::to_string(Link.Target) + ", which is not in the library");
            return false;
        }
    }

    // Nothing is refused beyond this point, so the caller never receives part of a library.
    Library->Panels.reserve(Drafts.size());
    for (PanelDraft& Draft : Drafts) Library->Panels.push_back(std::move(Draft.Panel));
    return true;
}

HelpReadResult ReadHelpLibrary(const char* Path, HelpLibrary* Library, std::string* Error) {
    Library->Panels.clear();
    Error->clear();
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the check
    // below then turns away before any read.
    const int Fd = open(Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) return HELP_READ_MISSING;
    struct stat Info;
    // Asks about the open descriptor rather than the path, so the file that is judged is the one
    // that is read.
    if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        close(Fd);
        return HELP_READ_MISSING;
    }
    auto TooLarge = [&](unsigned long long Size) {
        *Error = "it is " + std::to_string(Size) + " bytes long; a help library may be at most " +
                 std::to_string(HELP_LIBRARY_MAX_BYTES) + " bytes";
        return HELP_READ_MALFORMED;
    };
    if (static_cast<unsigned long long>(Info.st_size) > HELP_LIBRARY_MAX_BYTES) {
        close(Fd);
        return TooLarge(static_cast<unsigned long long>(Info.st_size));
    }
    // Read to the end, but never past the limit: the file may grow meanwhile.
    std::string Text;
    // The check above bounds this size, so a huge file cannot cause a huge allocation.
    Text.reserve(static_cast<std::size_t>(Info.st_size));
    char Chunk[65536];
    for (;;) {
        const ssize_t Got = read(Fd, Chunk, sizeof Chunk);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) {
            // A failed read drops what was read so far and leaves *Error empty; FindLibrary then
            // moves on to its next candidate without a report.
            close(Fd);
            return HELP_READ_MISSING;
        }
        if (Got == 0) break;
        Text.append(Chunk, static_cast<std::size_t>(Got));
        // Tested after each chunk, so at most one chunk beyond the limit is held. The size
        // reported is then what has been read, not the file's full length.
        if (Text.size() > HELP_LIBRARY_MAX_BYTES) {
            close(Fd);
            return TooLarge(Text.size());
        }
    }
    close(Fd);
    return ParseHelpLibrary(Text, Library, Error) ? HELP_READ_OK : HELP_READ_MALFORMED;
}

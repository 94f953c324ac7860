// The settings file reader and writer, on any input: read it, write it, read
// that and write it again, twice. The file the game writes holds its three
// lines in their order with a maximize of 0 or 1, reads back without a
// report, and comes out the same the second and third time. A written text
// already checked in this run, and a second write that repeats the first,
// need no further read. Everything happens in memory (ReadIniText and
// IniText, the line loop and the writer of the file's own reader and
// writer): the target opens no file.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "globals.h"
#include "options.h"

namespace {

std::string Written() {
    const std::string Text = IniText();
    FUZZ_CHECK(!Text.empty(), "the settings were not written");
    return Text;
}

void ReadBack(const std::string& Text) {
    TakeBoxCount();
    ReadIniText(Text);
    FUZZ_CHECK(TakeBoxCount() == 0, "reading the written file reported something");
}

void CheckFormat(const std::string& Text) {
    FUZZ_CHECK(CountLines(Text) == 3, std::to_string(CountLines(Text)) + " lines:\n" + Text);
    const std::size_t Second = Text.find('\n') + 1;
    const std::size_t Third = Text.find('\n', Second) + 1;
    FUZZ_CHECK(Text.rfind("configuration file=", 0) == 0, Text);
    FUZZ_CHECK(Text.compare(Second, 16, "enable log file=") == 0, Text);
    FUZZ_CHECK(Text.compare(Third, std::string::npos, "maximize=0\n") == 0 ||
                   Text.compare(Third, std::string::npos, "maximize=1\n") == 0,
               Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzSetUp();
    // What the reader sets only from a line; it starts afresh with the rest.
    EnableLogFile = 0;
    ReadIniText(std::string_view(reinterpret_cast<const char*>(Data), Size));
    FUZZ_CHECK(std::strlen(CfgFileName) < sizeof CfgFileName, "the scenario name overran its buffer");
    const std::string First = Written();
    CheckFormat(First);
    // The written file sets all three, so reading it depends on its text
    // alone: a text checked once need not be read back again.
    if (!FirstTime(First)) return 0;
    ReadBack(First);
    const std::string Second = Written();
    if (Second == First) return 0;
    ReadBack(Second);
    const std::string Third = Written();
    FUZZ_CHECK(Second == Third, "the second and third writes differ:\n" + Second + "----\n" + Third);
    return 0;
}

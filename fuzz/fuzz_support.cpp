/*
 * Keeps the process-wide state the targets share: the working directory, the message box count and
 * a table of text hashes. FuzzSetUp comes first, because WriteInput and ReadText resolve a
 * relative name against the current directory. A failed check aborts, so the exit handler that
 * removes the directory does not run then.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/messagebox.h"

namespace {

int Boxes = 0;
std::string WorkingDirectory;

void RemoveWorkingDirectory() {
    std::error_code Ignored;
    std::filesystem::remove_all(WorkingDirectory, Ignored);
}

}  // namespace

void FuzzSetUp() {
    if (!WorkingDirectory.empty()) return;
    const char* Base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string Template = std::string(Base) + "/tyrvane-fuzz-XXXXXX";
    // mkdtemp overwrites the X's in place, so Template then holds the real path.
    if (mkdtemp(Template.data()) == nullptr || chdir(Template.c_str()) != 0) {
        std::perror("tyrvane fuzz: no working directory");
        std::abort();
    }
    WorkingDirectory = Template;
    std::atexit(RemoveWorkingDirectory);
    SetMessageBoxHook([](const char*, const char*, MessageBoxIcon) {
        ++Boxes;
        return MBID_OK;
    });
}

void WriteInput(const char* Name, const std::uint8_t* Data, std::size_t Size) {
    std::FILE* File = std::fopen(Name, "wb");
    FUZZ_CHECK(File != nullptr, std::string("cannot write ") + Name);
    FUZZ_CHECK(Size == 0 || std::fwrite(Data, 1, Size, File) == Size, std::string("cannot write ") + Name);
    // Buffered bytes may reach the file only here, so a full disk can show up as late as this.
    FUZZ_CHECK(std::fclose(File) == 0, std::string("cannot write ") + Name);
}

std::string ReadText(const char* Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

std::size_t CountLines(const std::string& Text) {
    std::size_t Lines = 0;
    for (char C : Text) Lines += C == '\n';
    // "a\nb" gives 1 + 1 = 2, "a\n" gives 1 and "" gives 0.
    return Lines + (!Text.empty() && Text.back() != '\n' ? 1 : 0);
}

bool FirstTime(const std::string& Text) {
    // Open addressing in one array made at the first call: an input that
    // allocates and keeps memory makes libFuzzer run it again to look for a
    // leak. 0 marks a free slot; half full, the table forgets everything,
    // which only costs checks done again.
    constexpr std::size_t SLOTS = std::size_t{1} << 22;
    static std::vector<std::uint64_t> Slots(SLOTS);
    static std::size_t Used = 0;
    // The set low bit keeps a hash from being 0, the free mark.
    const std::uint64_t Hash = std::hash<std::string>()(Text) | 1;
    std::size_t At = Hash & (SLOTS - 1);
    for (; Slots[At] != 0; At = (At + 1) & (SLOTS - 1))
        if (Slots[At] == Hash) return false;
    // Free slots always remain, so the probe loop ends. After clearing, At returns to the hash's
    // home slot, or later lookups would stop at a gap before it.
    if (Used >= SLOTS / 2) {
        std::fill(Slots.begin(), Slots.end(), 0);
        Used = 0;
        At = Hash & (SLOTS - 1);
    }
    Slots[At] = Hash;
    ++Used;
    return true;
}

int TakeBoxCount() {
    const int Count = Boxes;
    Boxes = 0;
    return Count;
}

void FuzzFailure(const char* File, int Line, const char* Condition, const std::string& Detail) {
    std::fprintf(stderr, "%s:%d: FUZZ_CHECK(%s) failed: %s\n", File, Line, Condition, Detail.c_str());
    std::abort();
}

// tyrvane-scenarios: puts the six built-in scenario files into the current
// directory, each only where no file of that name exists yet, so a scenario
// the user has edited survives a rebuild.
//
// The files are written into a fresh directory beside the targets and moved
// over one by one; a name that is taken keeps its file. Exit status 0 on
// success; on failure the reason goes to stderr and the status is 1.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "globals.h"
#include "options.h"
#include "platform/messagebox.h"

// Without a window system the boxes show nothing; their texts go to stderr.
static int FailedBoxes = 0;

static int Fail(const std::string& Text) {
    std::fprintf(stderr, "tyrvane-scenarios: %s\n", Text.c_str());
    return 1;
}

static int WriteInto(const std::string& Staging) {
    std::error_code Error;
    const std::filesystem::path Here = std::filesystem::current_path(Error);
    if (Error) return Fail("cannot tell the current directory: " + Error.message());
    if (chdir(Staging.c_str()) != 0) return Fail("cannot enter " + Staging + ": " + std::strerror(errno));
    CreateBuiltinConfigFiles();
    if (chdir(Here.c_str()) != 0) return Fail("cannot return to " + Here.string() + ": " + std::strerror(errno));
    return FailedBoxes == 0 ? 0 : 1;
}

// Moves Name from Staging into the current directory unless it is there.
// A hard link never replaces an existing file; where links are not possible
// the file is renamed after a check.
static int Install(const std::string& Staging, const char* Name) {
    const std::string From = Staging + "/" + Name;
    if (link(From.c_str(), Name) == 0 || errno == EEXIST) return 0;
    struct stat Info;
    if (lstat(Name, &Info) == 0) return 0;
    if (std::rename(From.c_str(), Name) == 0) return 0;
    return Fail(std::string("cannot install ") + Name + ": " + std::strerror(errno));
}

int main() {
    // A file size limit then fails the write, which is reported, instead of
    // killing the tool with its staging directory left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    SetMessageBoxHook([](const char*, const char* Text, MessageBoxIcon) {
        std::fprintf(stderr, "tyrvane-scenarios: %s\n", Text);
        ++FailedBoxes;
        return MBID_OK;
    });
    char Template[] = ".tyrvane-scenarios-XXXXXX";
    if (mkdtemp(Template) == nullptr) return Fail(std::string("cannot create a directory here: ") + std::strerror(errno));
    const std::string Staging = Template;
    int Result = WriteInto(Staging);
    for (int G = Defender; Result == 0 && G < NUM_GAMES; ++G) Result = Install(Staging, GameFile[G]);
    std::error_code Ignored;
    std::filesystem::remove_all(Staging, Ignored);
    return Result;
}

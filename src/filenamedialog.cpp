// Where the file dialog starts, and the dialog itself.
#include "filenamedialog.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "globals.h"
#include "platform/filedialog.h"

char* GetFileName(const char* DefaultDir, const char* Extension, const char* LastFileName, int Kind) {
    // Where the dialog starts: the last file's directory listing the
    // extension's files, the last name itself when it has no directory, or
    // else the default directory when there is one.
    std::string Initial;
    if (LastFileName != nullptr && LastFileName[0] != '\0') {
        const char* Slash = std::strrchr(LastFileName, '/');
        if (Slash != nullptr)
            Initial = std::string(LastFileName, static_cast<std::size_t>(Slash + 1 - LastFileName)) + "*" + Extension;
        else
            Initial = LastFileName;
    } else {
        std::error_code Error;
        const bool IsDirectory = DefaultDir != nullptr && DefaultDir[0] != '\0' &&
                                 std::filesystem::is_directory(DefaultDir, Error);
        Initial = IsDirectory ? std::string(DefaultDir) + "/" + Extension : std::string(Extension);
    }
    const std::string Filter = std::string("*") + Extension;
    return ShowFileDialog(WindowForMessages, "File Name", Initial.c_str(), Filter.c_str(), Kind);
}

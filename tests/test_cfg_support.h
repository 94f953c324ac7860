// Small file helpers for the scenario-file and settings-file tests.
#pragma once

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

inline void WriteText(const std::string& Name, const std::string& Text) {
    std::ofstream(Name, std::ios::binary) << Text;
}

inline std::string ReadText(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

// A report with the system's reason for Error after it.
inline std::string Because(const std::string& Text, int Error) { return Text + ": " + std::strerror(Error); }

// The names in a directory, to see that no temporary file is left behind.
inline std::set<std::string> DirectoryNames(const std::string& Directory = ".") {
    std::set<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Directory))
        Names.insert(Entry.path().filename().string());
    return Names;
}

// While it lives, no file of this process can grow beyond Bytes: a write past
// that fails with EFBIG, also for root, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t Bytes) {
        getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit New = Old;
        New.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &New);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = SIG_DFL;
};

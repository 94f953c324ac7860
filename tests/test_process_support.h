// Watching a program the tests started (the real game) from outside,
// through /proc: whether it runs its game yet, whether it has ended, and
// waiting for what it must have done before the test goes on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "test_cfg_support.h"

// Whether the process Child runs the game Program (it has executed it: a
// child between fork and exec still has the test's signal handlers, and a
// sanitizer's thread): the game has installed its SIGTERM handler and
// started its game thread, a thread named as its main thread (SDL and Qt
// name theirs), which it starts once the start-up is through: the files read
// and rewritten, the window up, the sound started.
inline bool GameRuns(pid_t Child, const std::string& Program) {
    const std::filesystem::path Process = "/proc/" + std::to_string(Child);
    std::error_code Error;
    const std::filesystem::path Running = std::filesystem::read_symlink(Process / "exe", Error);
    if (Error || Running != std::filesystem::weakly_canonical(Program, Error)) return false;
    const std::string Status = ReadText(Process / "status");
    const std::size_t Caught = Status.find("\nSigCgt:\t");
    if (Caught == std::string::npos) return false;
    const unsigned long long Handled = std::strtoull(Status.c_str() + Caught + 9, nullptr, 16);
    if ((Handled & (1ULL << (SIGTERM - 1))) == 0) return false;
    const std::string MainName = ReadText(Process / "comm");
    for (const auto& Task : std::filesystem::directory_iterator(Process / "task", Error))
        if (Task.path().filename() != std::to_string(Child) && ReadText(Task.path() / "comm") == MainName)
            return true;
    return false;
}

// Whether the program Child has ended (it is a zombie, not yet waited for).
inline bool HasEnded(pid_t Child) {
    const std::string Status = ReadText("/proc/" + std::to_string(Child) + "/status");
    return Status.empty() || Status.find("\nState:\tZ") != std::string::npos;
}

// Waits, checking every 10 ms, until Done holds or Child has ended; false
// when neither came within Seconds.
inline bool AwaitWhileRunning(pid_t Child, const std::function<bool()>& Done, int Seconds = 60) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (std::chrono::steady_clock::now() < Deadline) {
        if (HasEnded(Child) || Done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

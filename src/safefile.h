// safefile: how the game reads and writes its own files (the scenario, the
// settings and their backups) without ever leaving one half written.
//
// A file is replaced, never rewritten in place: the new bytes go to a
// temporary file beside the old one (NAME.PID-N.tmp), which is synced and
// renamed over it only once every byte has reached the disk; then the
// directory is synced. A symbolic link stays a link: the file it names is
// replaced. Killed at any moment, the writer leaves the old file or the new
// one, whole; the temporary file a killed save leaves behind is removed by
// the next save of that file once no process of its PID runs.
//
// Failures are reported through MessageDisplayRoutine as errors that name
// the file and give the system's reason.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// "<Format with Name>: <the system's reason>" (no reason when Error is 0),
// then Detail, as an error.
void ReportFile(const char* Format, const char* Name, int Error, const std::string& Detail = "");

// Writes the lines; false on a write error, with errno saying why.
using LineWriter = std::function<bool(std::FILE* File)>;

// Writes the file Name through WriteLines and puts it in place of the old
// one. Any failure is reported with the system's reason, the temporary file
// removed and the old file left untouched; returns 1 on success, 0 on failure.
// A file that already holds those bytes is left as it is: starting the game
// or saving an unchanged scenario then neither writes nor waits for the disk.
int ReplaceFile(const char* Name, const LineWriter& WriteLines);

// platform file dialog: the desktop's dialog to choose a file to open or to
// save as; on the null platform only the test's hook answers.
//
// Threads: main thread only.
#pragma once

#include <functional>
#include <string>

#include "types.h"

// Shows the desktop's file dialog titled Title, owned by Owner, starting at
// InitialName (a path, a directory with a pattern such as "/games/*.cfg", or
// a bare name in the working directory). Open: an open dialog that also
// accepts a name that does not exist yet; otherwise a Save As dialog that
// asks before it replaces a file. Filter: the file pattern offered first
// (such as "*.cfg") besides all files. Returns the chosen path as a new heap
// string (released with free()), or null when cancelled or when no dialog can
// be shown.
char* ShowFileDialog(WindowId Owner, const char* Title, const char* InitialName, const char* Filter,
                     int Open);

// Tests answer the file dialog here: the hook gets what the dialog would
// have started with and returns the chosen path ("" for Cancel).
using FileDialogHook = std::function<std::string(const char* Title, const char* InitialName, int Open)>;
void SetFileDialogHook(FileDialogHook Hook);

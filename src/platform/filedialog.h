// platform file dialog: the desktop's dialog to choose a file to open or to
// save as; on the null platform only the test's hook answers.
//
// Threads: main thread only.
#pragma once

#include <functional>
#include <string>

#include "types.h"

// What the dialog is for, and what its button says. FILE_DIALOG_OPEN
// ("Open"): a file to read, also a name that does not exist yet.
// FILE_DIALOG_SAVE_AS ("Save") and FILE_DIALOG_NEW ("New", a name for
// what is to be saved later): both ask before they take the name of a file
// that exists, since it will be replaced.
enum FileDialogKind : int { FILE_DIALOG_SAVE_AS = 0, FILE_DIALOG_OPEN = 1, FILE_DIALOG_NEW = 2 };

// Shows the desktop's file dialog titled Title, owned by Owner, starting at
// InitialName (a path, a directory with a pattern such as "/games/*.cfg", or
// a bare name in the working directory), of the FileDialogKind Kind. Filter:
// the file pattern offered first (such as "*.cfg") besides all files.
// Returns the chosen path as a new heap string (released with free()), or
// null when cancelled or when no dialog can be shown.
char* ShowFileDialog(WindowId Owner, const char* Title, const char* InitialName, const char* Filter,
                     int Kind);

// Tests answer the file dialog here: the hook gets what the dialog would
// have started with (Kind: its FileDialogKind) and returns the chosen path
// ("" for Cancel).
using FileDialogHook = std::function<std::string(const char* Title, const char* InitialName, int Kind)>;
void SetFileDialogHook(FileDialogHook Hook);

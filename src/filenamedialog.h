// filenamedialog: asks the user for a file name in the file dialog,
// starting where the last file of its kind was.
#pragma once

// The file dialog of the FileDialogKind Kind (platform/filedialog.h: open,
// save as, or a new name): a new heap string with the chosen name, or null
// when the user cancelled. LastFileName is not changed.
char* GetFileName(const char* DefaultDir, const char* Extension, const char* LastFileName, int Kind);

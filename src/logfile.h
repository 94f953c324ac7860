// logfile: the log (tyrvane.log), opened at start-up when the settings ask
// for it, and watched for writes that fail.
//
// The log may be a regular file (replaced at every start) or a character
// device (a terminal, /dev/null); a FIFO, socket or block device in its
// place is refused by what it is, and it is opened without waiting. Its
// lines come from both threads through the C library's stream, whose lock
// keeps each line whole.
#pragma once

// When EnableLogFile is set, opens LogFileName as LogFile. On failure the
// report names the file and why, and EnableLogFile becomes 0.
void OpenLogFile();

// On the main thread, after it has written a line (every tick): pushes the
// log out to the file. The first write that fails (a full disk) is told
// once, and logging stops there: the stream stays open for every writer,
// but what they write from then on goes nowhere.
void CheckLogFile();

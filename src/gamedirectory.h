// gamedirectory: one game per game directory (the working directory).
//
// Copies of the game started in one directory would share one log (their
// lines mixed) and overwrite each other's settings. The first copy holds a
// lock file there, tyrvane.lock, which names its process; a later copy finds
// it held, says so, offers to bring the first to the front instead, and
// (unless the person ends it) goes on without the log and without writing
// the settings, which stay the first copy's. Its own
// saves of a scenario, which the person asks for, it still makes.
//
// The lock is an flock() on the file, which the system gives up when its
// process ends however it ends, so a lock left by a killed copy is taken
// over; so is one whose recorded process no longer runs. The file is
// removed when the copy that holds it ends normally. A directory where no
// lock file can be made (one the game may not write) has no lock: the game
// cannot write its files there anyway.
#pragma once

constexpr const char* GAME_LOCK_FILE_NAME = "tyrvane.lock";

// Takes the working directory for this process (giving up one it held
// before). 0 when it has it (or no lock can be made there); else the
// process id of the copy that has it, -1 when that one's id is unknown.
int TakeGameDirectory();
// What the last TakeGameDirectory found: 0, or the other copy as above.
int OtherCopyInDirectory();
// Once a box can be shown: when another copy has the directory, the person
// is told so and chooses: bring that copy to the front (its window is
// activated, or the person is told that it could not be found; this copy
// ends either way), go on here, or quit. Returns 1 to go on, 0 to end
// (with status 0: this copy has written nothing). Also 1 when no box can be
// shown (headless: the text goes to standard error).
int AskWhetherSecondCopyGoesOn();
// Gives the directory up: the lock file is removed (tests; at exit).
void ReleaseGameDirectory();

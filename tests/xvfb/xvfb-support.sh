# Sourced by the tests in tests/xvfb/ (bash): a virtual display, a window
# manager and waiting for what the tests check. Each wait has a generous
# deadline and ends the test with a message naming what did not come.
# The test sets Work (its scratch directory) and Pids (an array whose
# processes its clean-up ends) before it calls these.
# shellcheck shell=bash disable=SC2154

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, tried every
# 50 ms; false when it has not within SECONDS.
wait_for() {
  local Seconds=$1 Deadline
  shift
  Deadline=$((SECONDS + Seconds))
  until "$@"; do
    ((SECONDS < Deadline)) || return 1
    sleep 0.05
  done
}

# display_ready: true once Xvfb has written its display number (it then
# accepts clients); ends the test when Xvfb has ended.
display_ready() {
  kill -0 "$Server" 2>/dev/null || { echo "FAIL: Xvfb ended:"; cat "$Work/xvfb.log"; exit 1; }
  [[ -s $Work/display ]]
}

# start_display [SIZE]: a new Xvfb (a screen of SIZE, 1024x768 unless
# given) on a free display number (Server is its process); exports DISPLAY
# once the server accepts clients.
start_display() {
  local Size=${1:-1024x768}
  rm -f "$Work/display"
  # -noreset: the server does not start over when its last client leaves
  # (a client that connects in the middle of that is refused).
  Xvfb -displayfd 3 -screen 0 "${Size}x24" -nolisten tcp -noreset 3>"$Work/display" 2>"$Work/xvfb.log" &
  Server=$!
  Pids+=("$Server")
  wait_for 60 display_ready || { echo "FAIL: Xvfb gave no display within 60 s"; cat "$Work/xvfb.log"; exit 1; }
  DISPLAY=:$(cat "$Work/display")
  export DISPLAY
}

# start_window_manager: openbox on DISPLAY (Manager is its process); it
# returns at once.
start_window_manager() {
  openbox >"$Work/openbox.log" 2>&1 &
  Manager=$!
  Pids+=("$Manager")
}

# await_window_manager: true once the window manager has announced itself.
# An openbox that ended without having opened the display (a loaded
# machine) is started again, up to three times in all; the test fails,
# saying why, when none comes up.
await_window_manager() {
  local Try
  for Try in 1 2 3; do
    wait_for 60 manager_up || break
    window_manager_ready && return 0
    echo "openbox ended without a display (try $Try):"; cat "$Work/openbox.log"
    start_window_manager
  done
  echo "FAIL: openbox did not start on $DISPLAY:"; cat "$Work/openbox.log"
  kill -0 "$Server" 2>/dev/null || echo "(Xvfb has ended)"
  cat "$Work/xvfb.log"
  exit 1
}
# manager_up: the window manager has announced itself, or it has ended.
manager_up() { window_manager_ready || ! kill -0 "$Manager" 2>/dev/null; }

# window_manager_ready: true once a window manager has announced itself on
# the root window.
window_manager_ready() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }

# game_window: the id of the game's window once it is viewable, else empty;
# game_window_any: once it exists.
game_window() { xdotool search --onlyvisible --name "^Tyrvane — " 2>/dev/null | head -1 || true; }
game_window_any() { xdotool search --name "^Tyrvane — " 2>/dev/null | head -1 || true; }

# viewable WINDOW: true when WINDOW and all its ancestors are mapped.
viewable() { [[ $(xwininfo -id "$1" 2>/dev/null) == *"Map State: IsViewable"* ]]; }

# managed WINDOW: true when a window manager has taken WINDOW on (WM_STATE).
managed() { [[ $(xprop -id "$1" WM_STATE 2>/dev/null) == *"window state"* ]]; }

# picture WINDOW: a digest of what WINDOW shows on the screen.
picture() { import -window "$1" rgb:- 2>/dev/null | md5sum; }

# pictures_change WINDOW COUNT: true once what WINDOW shows has changed COUNT
# times (each a frame finished since); false when it has not within 30 s.
pictures_change() {
  local Window=$1 Count=$2 Last Now Deadline=$((SECONDS + 30))
  Last=$(picture "$Window")
  while ((Count > 0)); do
    ((SECONDS < Deadline)) || return 1
    Now=$(picture "$Window")
    [[ $Now != "$Last" ]] && Count=$((Count - 1))
    Last=$Now
  done
}

# menu_open PID: true while a popup menu of process PID is on the screen:
# a window of the process (Qt gives its windows the process id) that the
# window manager does not manage (override-redirect), as Qt's menus are.
menu_open() {
  local Menu Info
  for Menu in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    # Read whole before matching: grep -q ending first would fail the pipe.
    Info=$(xwininfo -id "$Menu" 2>/dev/null || true)
    [[ $Info == *"Override Redirect State: yes"* ]] && return 0
  done
  return 1
}

# open_menu PID KEYS: presses KEYS (alt+f) and waits until the menu is on
# the screen, so that the keys that follow reach the menu.
open_menu() {
  xdotool key --clearmodifiers "$2"
  wait_for 20 menu_open "$1" || { echo "FAIL: $2 opened no menu"; exit 1; }
}

# active_is WINDOW: true when WINDOW has the keyboard, as the window manager sees it.
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

# gone WINDOW: true once WINDOW is no longer on the screen.
gone() { ! viewable "$1"; }

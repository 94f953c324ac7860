// platform: every service header of the platform layer at once.
//
// Nothing should include this any more: each file includes the service
// headers it uses (window.h, canvas.h, messagebox.h, kernel.h, dialogs.h,
// filedialog.h, helpwindow.h, menu.h, desktop.h, preferences.h,
// gamecontroller.h, wavedevice.h). It stays only until files written
// against it have been switched, and then goes.
//
// The platform layer is the only part of the program that knows about Qt
// (and, for sound and game controllers, SDL). Its interface speaks the
// game's terms. Two libraries implement it: the desktop platform on Qt and
// SDL, and the null platform (src/platform/null/), which needs neither. A
// program picks one when it is linked.
#pragma once

#include "canvas.h"
#include "desktop.h"
#include "dialogs.h"
#include "filedialog.h"
#include "gamecontroller.h"
#include "helpwindow.h"
#include "kernel.h"
#include "menu.h"
#include "messagebox.h"
#include "preferences.h"
#include "types.h"
#include "wavedevice.h"
#include "window.h"

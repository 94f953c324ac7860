// The termination signals: SIGINT, SIGTERM and SIGHUP become a message on the main
// thread. The handler only writes a byte into a socket pair, which is all a
// signal handler may safely do; the main thread's event loop reads it.
#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "window.h"
#include "window_common.h"
#include "window_internal.h"

namespace {

int TerminatePipe[2] = {-1, -1};

extern "C" void OnTerminateSignal(int) {
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = write(TerminatePipe[1], &Byte, 1);
}

}  // namespace

void InstallTerminationSignals(QObject* Parent) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, TerminatePipe) != 0) return;
    auto* Notifier = new QSocketNotifier(TerminatePipe[0], QSocketNotifier::Read, Parent);
    QObject::connect(Notifier, &QSocketNotifier::activated, [] {
        char Byte;
        [[maybe_unused]] const ssize_t Read = read(TerminatePipe[0], &Byte, 1);
        if (MainWindowExists()) DeliverToClient(WM_TERMINATE, 0, 0);
        else QuitApplication();
    });
    CatchTerminationSignals(OnTerminateSignal);
}

// Bringing another copy's window to the front (desktop.h), on X through
// xcb on Qt's own connection: the copy's top-level window is the one whose
// _NET_WM_PID names its process (Qt's xcb layer sets that, with
// WM_CLIENT_MACHINE, on every top-level window it makes), and the window
// manager is asked to activate it by the _NET_ACTIVE_WINDOW client message
// that window managers on X understand. Wayland lets no program do this for
// another, so there the answer is -1.
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* X, const char* Name) {
    xcb_intern_atom_reply_t* Reply =
        xcb_intern_atom_reply(X, xcb_intern_atom(X, 0, static_cast<std::uint16_t>(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t Found = Reply != nullptr ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(Reply);
    return Found;
}

// A property's bytes; empty when the window has none (or is gone).
std::string Property(xcb_connection_t* X, xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type) {
    if (Name == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* Reply =
        xcb_get_property_reply(X, xcb_get_property(X, 0, Window, Name, Type, 0, 1 << 16), nullptr);
    if (Reply == nullptr) return {};
    std::string Bytes;
    if (Reply->type != XCB_ATOM_NONE) {
        const int Length = xcb_get_property_value_length(Reply);
        if (Length > 0) Bytes.assign(static_cast<const char*>(xcb_get_property_value(Reply)), static_cast<std::size_t>(Length));
    }
    std::free(Reply);
    return Bytes;
}

std::vector<std::uint32_t> Cardinals(const std::string& Bytes) {
    std::vector<std::uint32_t> Values(Bytes.size() / 4);
    if (!Values.empty()) std::memcpy(Values.data(), Bytes.data(), Values.size() * 4);
    return Values;
}

std::vector<xcb_window_t> Children(xcb_connection_t* X, xcb_window_t Window) {
    xcb_query_tree_reply_t* Reply = xcb_query_tree_reply(X, xcb_query_tree(X, Window), nullptr);
    if (Reply == nullptr) return {};
    const xcb_window_t* First = xcb_query_tree_children(Reply);
    std::vector<xcb_window_t> Found(First, First + xcb_query_tree_children_length(Reply));
    std::free(Reply);
    return Found;
}

bool Viewable(xcb_connection_t* X, xcb_window_t Window) {
    xcb_get_window_attributes_reply_t* Reply =
        xcb_get_window_attributes_reply(X, xcb_get_window_attributes(X, Window), nullptr);
    const bool Shown = Reply != nullptr && Reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(Reply);
    return Shown;
}

std::string ThisMachine() {
    char Name[256] = {};
    return gethostname(Name, sizeof Name - 1) == 0 ? std::string(Name) : std::string();
}

struct Found {
    xcb_window_t Window = XCB_WINDOW_NONE;
    xcb_window_t Root = XCB_WINDOW_NONE;
    bool Managed = false;   // listed by a window manager
};

// The process's main window under one root: of the windows the window
// manager lists (or, without one, the shown top-level windows and their
// children, where a manager without the list has put its frames), one
// whose _NET_WM_PID is the process and whose machine is this one; a window
// that is no dialog's (no WM_TRANSIENT_FOR) before one that is.
Found FindUnder(xcb_connection_t* X, xcb_window_t Root, int ProcessId) {
    const xcb_atom_t Pid = Atom(X, "_NET_WM_PID"), ClientList = Atom(X, "_NET_CLIENT_LIST");
    const std::string Machine = ThisMachine();
    Found Result;
    Result.Root = Root;
    std::vector<xcb_window_t> Candidates;
    for (std::uint32_t W : Cardinals(Property(X, Root, ClientList, XCB_ATOM_WINDOW))) Candidates.push_back(W);
    Result.Managed = !Candidates.empty();
    if (!Result.Managed)
        for (xcb_window_t Top : Children(X, Root)) {
            if (!Viewable(X, Top)) continue;
            Candidates.push_back(Top);
            for (xcb_window_t Inner : Children(X, Top))
                if (Viewable(X, Inner)) Candidates.push_back(Inner);
        }
    xcb_window_t Dialog = XCB_WINDOW_NONE;
    for (xcb_window_t W : Candidates) {
        const std::vector<std::uint32_t> Owner = Cardinals(Property(X, W, Pid, XCB_ATOM_CARDINAL));
        if (Owner.empty() || Owner[0] != static_cast<std::uint32_t>(ProcessId)) continue;
        std::string Host = Property(X, W, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
        while (!Host.empty() && Host.back() == '\0') Host.pop_back();
        if (!Host.empty() && !Machine.empty() && Host != Machine) continue;
        if (!Property(X, W, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty()) {
            if (Dialog == XCB_WINDOW_NONE) Dialog = W;
            continue;
        }
        Result.Window = W;
        return Result;
    }
    Result.Window = Dialog;
    return Result;
}

}  // namespace

int BringProcessWindowToFront(int ProcessId) {
    auto* Application = qGuiApp;
    if (Application == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return -1;
    auto* Native = Application->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* X = Native != nullptr ? Native->connection() : nullptr;
    if (X == nullptr || xcb_connection_has_error(X) != 0) return -1;
    if (ProcessId <= 0) return 0;
    Found Target;
    for (xcb_screen_iterator_t Screen = xcb_setup_roots_iterator(xcb_get_setup(X)); Screen.rem > 0;
         xcb_screen_next(&Screen)) {
        Target = FindUnder(X, Screen.data->root, ProcessId);
        if (Target.Window != XCB_WINDOW_NONE) break;
    }
    if (Target.Window == XCB_WINDOW_NONE) return 0;
    // Mapping a minimised window is how a client asks for it back (the
    // window manager gets it as a request); a shown one stays as it is.
    xcb_map_window(X, Target.Window);
    if (Target.Managed) {
        // Source 2: asked for by the person, as from a pager, which a
        // window manager's focus-stealing prevention does not refuse.
        xcb_client_message_event_t Message{};
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = Target.Window;
        Message.type = Atom(X, "_NET_ACTIVE_WINDOW");
        Message.data.data32[0] = 2;
        Message.data.data32[1] = XCB_CURRENT_TIME;
        Message.data.data32[2] = XCB_WINDOW_NONE;
        xcb_send_event(X, 0, Target.Root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&Message));
    } else {
        // No window manager to ask: raise it and give it the keyboard.
        const std::uint32_t Above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(X, Target.Window, XCB_CONFIG_WINDOW_STACK_MODE, &Above);
        xcb_set_input_focus(X, XCB_INPUT_FOCUS_PARENT, Target.Window, XCB_CURRENT_TIME);
    }
    // The server has taken the requests before this copy goes on (or ends).
    std::free(xcb_get_input_focus_reply(X, xcb_get_input_focus(X), nullptr));
    return 1;
}

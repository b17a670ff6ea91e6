#include "BlockedCloseWatch.h"

#include <QtCore/QByteArray>

#ifdef TARSEL_XCB
#include <xcb/xcb.h>

namespace {

struct CloseAtoms
{
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

// Atoms belong to the X server, not to a connection: a connection of our own asks once, when the
// first client message comes, without touching the one Qt reads its events from.
const CloseAtoms &closeAtoms()
{
    static const CloseAtoms atoms = [] {
        CloseAtoms found;
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            found.protocols = atom(connection, "WM_PROTOCOLS");
            found.deleteWindow = atom(connection, "WM_DELETE_WINDOW");
        }
        xcb_disconnect(connection);
        return found;
    }();
    return atoms;
}

} // namespace

// On X11 the window manager asks a window to close with the client message WM_PROTOCOLS carrying
// WM_DELETE_WINDOW.
bool BlockedCloseWatch::isCloseRequest(const QByteArray &eventType, void *message, quintptr window)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    if (client->format != 32 || client->window != window)
        return false;
    const CloseAtoms &atoms = closeAtoms();
    return atoms.protocols != XCB_ATOM_NONE && client->type == atoms.protocols
        && client->data.data32[0] == atoms.deleteWindow;
}

#else

// Without X11 (Wayland's compositors and macOS keep a blocked window's close to themselves).
bool BlockedCloseWatch::isCloseRequest(const QByteArray &, void *, quintptr)
{
    return false;
}

#endif

#pragma once
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// What the X server and the window manager hold about windows, asked
// through the program's own connection, for the tests on a desktop.
namespace DesktopX11 {
inline xcb_connection_t *x() {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
inline xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(x(), xcb_intern_atom(x(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}
inline xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(x())).data->root; }
// A property of `w` as the server holds it (of `type`, or of any), or empty.
inline QByteArray property(xcb_window_t w, const char *name, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY) {
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(x(), xcb_get_property(x(), 0, w, atom(name), type, 0, 256), nullptr);
    QByteArray out;
    if (r && r->type != XCB_ATOM_NONE)
        out = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    free(r);
    return out;
}
inline xcb_window_t windowProperty(xcb_window_t w, const char *name) {
    const QByteArray v = property(w, name, XCB_ATOM_WINDOW);
    return v.size() >= 4 ? *reinterpret_cast<const xcb_window_t *>(v.constData()) : 0;
}
// The window manager's name, as it gives it on its check window.
inline QString windowManager() {
    const xcb_window_t check = windowProperty(root(), "_NET_SUPPORTING_WM_CHECK");
    return check ? QString::fromUtf8(property(check, "_NET_WM_NAME", atom("UTF8_STRING"))) : QString();
}
}  // namespace DesktopX11

/* wmclose WINDOW - asks a window to close, the way a window manager does when
 * its close button is pressed: a WM_DELETE_WINDOW message of the WM_PROTOCOLS
 * kind. Exits 0 once the message is sent, 1 if the display cannot be opened
 * or the window does not exist, 2 on bad usage, 3 if the window does not take
 * part in WM_DELETE_WINDOW (a window manager would then kill its client). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int bad_window = 0;

static int on_error(Display *d, XErrorEvent *e) {
    (void)d;
    (void)e;
    bad_window = 1;
    return 0;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: wmclose WINDOW-ID\n");
        return 2;
    }
    char *end;
    Window w = (Window)strtoul(argv[1], &end, 0);
    if (*end != '\0' || w == 0) {
        fprintf(stderr, "wmclose: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "wmclose: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(on_error);
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);

    /* A window manager only sends the message to a window that asked for it. */
    Atom *list = NULL;
    int n = 0, asked = 0;
    if (XGetWMProtocols(d, w, &list, &n)) {
        for (int i = 0; i < n; ++i) asked |= list[i] == delete_window;
        XFree(list);
    }
    XSync(d, False);
    if (bad_window) {
        fprintf(stderr, "wmclose: no window %s\n", argv[1]);
        XCloseDisplay(d);
        return 1;
    }
    if (!asked) {
        fprintf(stderr, "wmclose: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
        XCloseDisplay(d);
        return 3;
    }

    XEvent ev = {0};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)delete_window;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XSync(d, False);
    int ok = !bad_window;
    XCloseDisplay(d);
    return ok ? 0 : 1;
}

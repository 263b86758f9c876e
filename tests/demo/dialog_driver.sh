# Sourced by the script tests that run the real executable: finds windows and
# drives the setup dialog with real key presses, as a person would. Needs
# DISPLAY (each test runs under its own xvfb-run) and xdotool.

# window_id TITLE_REGEX [SECONDS]: prints the first window whose title
# matches, waiting up to SECONDS (default 60); prints nothing if none came.
window_id() {
    tries=$(( ${2:-60} * 10 ))
    while [ "$tries" -gt 0 ]; do
        win=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$win" ]; then echo "$win"; return 0; fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

dialog_window() { window_id '^Kelmiraput \[X\]$' "$@"; }
show_window() { window_id '^Tarnvel$' "$@"; }

# dialog_keys KEY...: waits for the setup dialog, focuses it and types.
dialog_keys() {
    dialog=$(dialog_window) || { echo "no setup dialog appeared"; return 1; }
    xdotool windowfocus --sync "$dialog"
    xdotool key --delay 100 "$@"
}

# start_show: Enter in the setup dialog ("Demo" is its default button).
start_show() { dialog_keys Return; }

# first_frame LOG PID [SECONDS]: waits until the show whose standard output
# goes to LOG has begun its first frame (that frame looks up every uniform
# once, "name -> location"), or has ended, for up to SECONDS (default 120).
# Fails unless the frame came while the show still runs. Tests that need
# frames wait for this rather than for a music row or a fixed time, which a
# busy machine can reach before the scene is even built.
first_frame() {
    tries=$(( ${3:-120} * 10 ))
    while [ "$tries" -gt 0 ] && kill -0 "$2" 2>/dev/null; do
        grep -q ' -> ' "$1" 2>/dev/null && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# close_box WIN: what a window manager sends when the close box is clicked,
# the WM_DELETE_WINDOW message (Xvfb has no window manager to draw one).
close_box() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]

class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(XEvent)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("close_box: cannot open the display")
event = XEvent()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, int(sys.argv[1]), 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
}

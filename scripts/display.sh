# Sourced by the run scripts: a private Xvfb display for unattended runs.
XVFB_PID=""
start_private_display() {
    local n
    for n in $(seq 60 89); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PID=$!
            local i
            for i in $(seq 1 100); do
                [ -e "/tmp/.X11-unix/X$n" ] && break
                sleep 0.05
            done
            export DISPLAY=":$n"
            return 0
        fi
    done
    echo "no free X display number" >&2
    return 1
}
stop_private_display() {
    if [ -n "$XVFB_PID" ]; then
        # Wine's programs die with the display; the server of this prefix goes first.
        WINEPREFIX="${WINEPREFIX:-$ROOT/build/windows/wineprefix}" wineserver -k >/dev/null 2>&1 || true
        kill "$XVFB_PID" >/dev/null 2>&1 || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}

#!/usr/bin/env bash
# Shared part of the Wine wrapper (see winrun.sh.in): expects WINEPREFIX and friends exported.
set -uo pipefail

: "${WINEPREFIX:?WINEPREFIX must be set}"

make_prefix() {
    # First start: a headless-friendly prefix. No crash dialog (a crash would hang under Xvfb),
    # and unmanaged windows, or hiding a window waits ~2 s for a window manager that is not there.
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.vandrel-ready"
}

ensure_prefix() {
    [ -f "$WINEPREFIX/.vandrel-ready" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Several tests may start at once on a new tree: only one of them makes the prefix.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    [ -f "$WINEPREFIX/.vandrel-ready" ] || make_prefix
    flock -u 9
    exec 9>&-
}

# The caller's display, else a private Xvfb for this one program.
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
ensure_display() {
    [ -n "${DISPLAY:-}" ] || start_private_display
}

ensure_prefix
ensure_display
trap stop_private_display EXIT
# Keep one wineserver alive across the many short programs of a test run. Wine's own
# background programs (services, explorer) start with the first program and live as long as
# the server: they are started here, away from our output, or a caller that waits for the
# output to close (ctest) would wait for them too.
server_running() {
    local id
    id="$(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null)" || return 1
    # shellcheck disable=SC2086
    [ -S "/tmp/.wine-$(id -u)/server-$(printf '%x-%x' $id)/socket" ]
}
if ! server_running; then
    wineserver -p30 </dev/null >/dev/null 2>&1 || true
    # A screen resolution (pixels per inch) for this prefix: Wine's programs read it when they
    # start, so it goes in before the first of them.
    if [ -n "${VANDREL_LOGPIXELS:-}" ]; then
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$VANDREL_LOGPIXELS" /f \
            </dev/null >/dev/null 2>&1 || true
    fi
    env LC_ALL="${VANDREL_WINE_LOCALE:-zh_TW.UTF-8}" wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi
env LC_ALL="${VANDREL_WINE_LOCALE:-zh_TW.UTF-8}" wine "$@"
status=$?
exit $status

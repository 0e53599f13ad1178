#!/bin/bash
# Starts the built window under a virtual X server (Xvfb, openbox) with an
# accessibility bus and drives it through that bus alone (a11y_client.py):
# load, extract, tick, copy, save, filter, clear. Screenshots of every state
# go to $HOSTRAKE_SHOTS (default: BUILD/a11y-shots).
#
# Usage: tests/e2e/run-a11y-client.sh [BUILD]     (default: build)
#
# Needs xvfb, xauth, dbus, at-spi2-core, python3-pyatspi, openbox,
# imagemagick and xclip; where one is missing no display server or bus can be
# had, and the test is skipped with a message and exit status 0. It needs no
# real display and no network.
set -euo pipefail

if [ "${1:-}" = --session ]; then
    # Inside Xvfb and a private D-Bus session: the accessibility bus, a
    # window manager, then the client.
    shift
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    # The window manager gives the windows their frames and the focus; it
    # runs its start-up command once it manages the screen.
    # On a loaded machine the new display may refuse the first connections:
    # start it again until it is up.
    wm=""
    for _ in $(seq 600); do
        if [ -z "$wm" ] || ! kill -0 "$wm" 2> /dev/null; then
            openbox --startup "touch $2/wm-ready" >> "$2/openbox.log" 2>&1 &
            wm=$!
        fi
        [ -e "$2/wm-ready" ] && break
        sleep 0.1
    done
    [ -e "$2/wm-ready" ] || { echo "run-a11y-client: openbox did not start:" >&2; cat "$2/openbox.log" >&2; exit 1; }
    exec /usr/bin/python3 "$(dirname "$0")/a11y_client.py" "$@"
fi

build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(cd "$build" && pwd)/bin/hostrake"
[ -x "$binary" ] || { echo "run-a11y-client: no $binary; build first" >&2; exit 1; }

missing=""
for tool in xvfb-run Xvfb xauth dbus-run-session openbox import xclip; do
    command -v "$tool" > /dev/null 2>&1 || missing="$missing $tool"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing="$missing at-spi-bus-launcher"
/usr/bin/python3 -c 'import pyatspi' > /dev/null 2>&1 || missing="$missing python3-pyatspi"
if [ -n "$missing" ]; then
    echo "SKIPPED: accessibility client test: no virtual display server or accessibility bus" \
        "can be had here (missing:$missing)"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots="${HOSTRAKE_SHOTS:-$build/a11y-shots}"
rm -rf "$shots"
mkdir -p "$shots" "$work/home/.config" "$work/bin"
shots="$(cd "$shots" && pwd)"
# The start-up's online check gets no answer from this ping, with or without
# a network: the offline warning always shows and is answered by the client.
printf '#!/bin/sh\nexit 1\n' > "$work/bin/ping"
chmod +x "$work/bin/ping"

export PATH="$work/bin:$PATH"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export LC_ALL=C.UTF-8 NO_AT_BRIDGE=0
unset WAYLAND_DISPLAY SESSION_MANAGER

start=$(date +%s)
status=0
# -a finds a free display from a number of its own, so that runs side by
# side do not race for the same one.
timeout 900 xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x1024x24 -nolisten tcp" \
    dbus-run-session -- bash "$here/run-a11y-client.sh" --session "$binary" "$work" "$shots" ||
    status=$?
echo "run-a11y-client: $(($(date +%s) - start)) s, screenshots in $shots"
exit $status

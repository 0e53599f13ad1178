#!/bin/bash
# The whole window's memory with a URL file: starts the real program under a
# virtual X server, first with no file (the empty window's own memory), then
# as "hostrake FILE", which loads the file once the window is up. Prints the
# resident memory once loading has ended and the peak while loading, both
# above the empty window's, in MB and as multiples of the file's size.
#
#   bench/window_memory.sh [--label NAME] PROGRAM FILE
#
# Needs xvfb-run. Loading counts as ended when the program has used less than
# 2% of a core for two seconds.
set -euo pipefail
label=""
if [[ ${1-} == --label ]]; then
    label="$2 "
    shift 2
fi
program="$1"
file="$2"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A fresh home: no settings left by other runs (the splash is shown alike).
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
# A ping that answers at once: start-up then shows no "must be online" box.
mkdir "$home/bin"
printf '#!/bin/sh\necho "64 bytes=64 from 127.0.0.1"\n' >"$home/bin/ping"
chmod +x "$home/bin/ping"
export PATH="$home/bin:$PATH"

field() { awk -v f="$1:" '$1 == f { print $2 }' "/proc/$2/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Runs the program with the given arguments until its resident memory has
# passed minKB, then until it has been idle for two seconds (start-up and the
# splash take a few); prints "rssKB hwmKB".
measure() {
    local minKB=$1
    shift
    rm -f "$home/pid"
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        sh -c 'echo $$ >"$0/pid"; exec "$@"' "$home" "$program" "$@" >/dev/null 2>&1 &
    local runner=$! pid="" idle=0 last now hz
    hz=$(getconf CLK_TCK)
    for _ in $(seq 100); do
        [[ -s $home/pid ]] && pid=$(cat "$home/pid") && break
        sleep 0.1
    done
    [[ -n $pid ]] || { echo "program did not start" >&2; kill $runner; exit 1; }
    sleep 6
    while (($(field VmRSS "$pid") < minKB)); do sleep 0.2; done
    last=$(cpu_ticks "$pid")
    while ((idle < 4)); do
        sleep 0.5
        now=$(cpu_ticks "$pid")
        # Less than 2% of a core over half a second.
        if (((now - last) * 100 < hz)); then idle=$((idle + 1)); else idle=0; fi
        last=$now
    done
    echo "$(field VmRSS "$pid") $(field VmHWM "$pid")"
    kill "$pid"
    wait $runner 2>/dev/null || true
}

bytes=$(stat -c %s "$file")
read -r emptyRss _ < <(measure 0)
read -r rss hwm < <(measure $((emptyRss + bytes / 2048)) "$file")
awk -v l="$label" -v e="$emptyRss" -v r="$rss" -v h="$hwm" -v b="$bytes" 'BEGIN {
    f = b / 1024
    printf "%swindow memory: file %.1f MB, empty window %.1f MB; after loading +%.1f MB = %.2fx the file, peak +%.1f MB = %.2fx\n",
        l, f / 1024, e / 1024, (r - e) / 1024, (r - e) / f, (h - e) / 1024, (h - e) / f
}'

#!/bin/bash
# On demand: hostrake-batch reading /dev/zero (one endless line) for SECONDS
# (default 30), with the default line limit and with --max-line-length 64K:
# prints the peak memory, which must stay near the limit's size, and the
# report of the line too long.
#   bench/endless_input.sh [build/bin/hostrake-batch] [SECONDS]
set -uo pipefail
batch="${1:-build/bin/hostrake-batch}"
seconds="${2:-30}"
for args in "" "--max-line-length=64K"; do
    # shellcheck disable=SC2086
    "$batch" $args /dev/zero 2>/tmp/endless.$$ &
    pid=$!
    peak=0
    for ((i = 0; i < seconds; ++i)); do
        rss=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
        [[ -n $rss ]] && peak=$rss
        sleep 1
    done
    kill -TERM "$pid"
    wait "$pid"
    echo "== /dev/zero ${args:-(default limit)} for ${seconds}s: peak ${peak} KB;" \
        "$(tr '\n' ' ' </tmp/endless.$$)"
    rm -f /tmp/endless.$$
done

#!/bin/bash
# On demand: hostrake-batch reading /dev/zero (one endless line) for SECONDS
# (default 30), with the default line limit and with --max-line-length 64K:
# prints the peak memory, which must stay near the limit's size, the memory
# at the end (the line's memory is given back once it is known too long), and
# the report of the line too long.
#   bench/endless_input.sh [build/bin/hostrake-batch] [SECONDS]
set -uo pipefail
batch="${1:-build/bin/hostrake-batch}"
seconds="${2:-30}"
for args in "" "--max-line-length=64K"; do
    # shellcheck disable=SC2086
    "$batch" $args /dev/zero 2>/tmp/endless.$$ &
    pid=$!
    peak=0
    now=0
    for ((i = 0; i < seconds; ++i)); do
        sleep 1
        read -r peak now < <(awk '/VmHWM/ { h = $2 } /VmRSS/ { r = $2 } END { print h, r }' \
            "/proc/$pid/status" 2>/dev/null)
    done
    kill -TERM "$pid"
    wait "$pid"
    echo "== /dev/zero ${args:-(default limit)} for ${seconds}s: peak ${peak} KB, at the end" \
        "${now} KB;" \
        "$(tr '\n' ' ' </tmp/endless.$$)"
    rm -f /tmp/endless.$$
done

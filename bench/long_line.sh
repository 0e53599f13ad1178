#!/bin/bash
# On demand: hostrake-batch on a file whose second line is one URL with SIZE
# bytes of host (default 2.2 GB, past 2 GiB: "http://www." + a..a + ".com/x"),
# once with the default line limit (the line is reported and skipped) and
# once with the limit raised to SIZE + 1 KiB or its highest value (2 GiB - 1),
# each with 1 and 2 jobs. Below 2 GiB the raised limit must give the whole
# host as one result; past it the line is reported. Prints exit status,
# stderr, peak memory and the results' sizes. Needs 1 x SIZE of disk in
# TMPDIR and, for a line that is read, about 5 x SIZE of free memory.
#   bench/long_line.sh [build/bin/hostrake-batch] [SIZE]
set -uo pipefail
batch="${1:-build/bin/hostrake-batch}"
size="${2:-2200000000}"
raised=$((size + 1024 < 2147483647 ? size + 1024 : 2147483647))
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
{
    printf 'http://www.first.org/\nhttp://www.'
    head -c "$size" /dev/zero | tr '\0' a
    printf '.com/x\nhttp://www.last.org/\n'
} >"$dir/long.txt"
for args in "--jobs=1" "--jobs=2" "--jobs=1 --max-line-length=$raised" \
    "--jobs=2 --max-line-length=$raised"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "peak %M KB, %e s" "$batch" $args --count -o "$dir/out.txt" \
        "$dir/long.txt" 2>"$dir/err"
    status=$?
    echo "== $args: exit $status; $(tr '\n' ' ' <"$dir/err" | sed "s|$dir/||g")"
    # Each result's length and count (the long one must be SIZE + 4 bytes).
    python3 -c 'import sys
for line in open(sys.argv[1], "rb"):
    text, count = line.rstrip(b"\r\n").rsplit(b"\t", 1)
    print("   result of", len(text), "bytes, count", int(count))' "$dir/out.txt"
    rm -f "$dir/out.txt"
done

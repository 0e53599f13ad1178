#!/bin/bash
# On demand: hostrake-batch --find against a grep stage feeding hostrake-batch
# (grep -aoE '[a-z]+://[^ "<>]+' TEXT | hostrake-batch; -a as the text may hold
# NUL bytes) on a text corpus built
# from the machine's own documentation: every HTML page under /usr/share/doc
# and the manual pages (unpacked), concatenated up to SIZE bytes (default
# 64 MB) into TEXT (default: a file in TMPDIR, kept for later runs). Each
# round runs every command once, in turn; prints each round's seconds and
# the median ratio to the grep pipeline. A second build (OTHER) is timed
# alongside when given.
#   bench/find_text.sh [build/bin/hostrake-batch] [ROUNDS] [SIZE] [TEXT] [OTHER]
set -euo pipefail
batch="${1:-build/bin/hostrake-batch}"
rounds="${2:-5}"
size="${3:-64000000}"
text="${4:-${TMPDIR:-/tmp}/hostrake-find-text.txt}"
other="${5:-}"
if [[ ! -s $text ]]; then
    {
        find /usr/share/doc -name '*.html' -type f -print0 | sort -z | xargs -0 cat
        find /usr/share/man -name '*.gz' -type f -print0 | sort -z | xargs -0 zcat
    } 2>/dev/null | head -c "$size" >"$text" || true
fi
echo "text: $text, $(wc -c <"$text") bytes, $(wc -l <"$text") lines"

# Wall-clock and CPU (user + system, the pipeline's processes together)
# seconds of one command: on a busy machine the CPU time says more.
seconds() {
    local TIMEFORMAT='%R %U %S'
    { time bash -c "$1" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f", $1, $2 + $3 }'
}
commands=("grep -aoE '[a-z]+://[^ \"<>]+' '$text' | '$batch' --count --quiet"
    "'$batch' --find --count --quiet '$text'")
names=("grep | batch" "batch --find")
if [[ -n $other ]]; then
    commands+=("'$other' --find --count --quiet '$text'")
    names+=("other --find")
fi
# Each round's times of every command, and their ratios to the round's grep
# pipeline: the medians of those ratios are the figures to quote.
declare -a wall cpu
for ((round = 1; round <= rounds; ++round)); do
    line="round $round:"
    base=
    for i in "${!commands[@]}"; do
        t=$(seconds "${commands[$i]}")
        base=${base:-$t}
        read -r w c b1 b2 <<<"$t $base"
        wall[i]+="$(awk -v t="$w" -v b="$b1" 'BEGIN { printf "%.3f", t / b }') "
        cpu[i]+="$(awk -v t="$c" -v b="$b2" 'BEGIN { printf "%.3f", t / b }') "
        line+=" ${names[$i]} ${w}s (CPU ${c}s);"
    done
    echo "$line"
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for i in "${!commands[@]}"; do
    echo "${names[$i]}: median ratio to the grep pipeline: wall $(echo "${wall[$i]}" | median)," \
        "CPU $(echo "${cpu[$i]}" | median)"
done

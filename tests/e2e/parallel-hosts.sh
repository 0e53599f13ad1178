#!/bin/bash
# Runs the GNU parallel recipes that README.md and the manual page show, as
# written there apart from a smaller --block, on a generated list: the -S one
# over this machine and two "hosts" reached through a stand-in ssh that runs
# the command here. Each merged output must equal, byte for byte, one run of
# hostrake-batch over the whole list with the merge's options.
#
# Usage: tests/e2e/parallel-hosts.sh BINDIR [SOURCE]   (BINDIR holds hostrake-batch)
#
# Needs GNU parallel (Debian package parallel); without it the test is
# skipped with exit status 77. It needs no network and no ssh.
set -euo pipefail

bindir="$(cd "$1" && pwd)"
source="$(cd "${2:-$(dirname "$0")/../..}" && pwd)"
[ -x "$bindir/hostrake-batch" ] || { echo "parallel-hosts: no $bindir/hostrake-batch" >&2; exit 1; }
if ! command -v parallel > /dev/null; then
    echo "parallel-hosts: GNU parallel is not installed (Debian package parallel); skipped"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# ssh HOST [--] COMMAND...: the host and ssh's options are ignored, the
# command runs here through the shell, as sshd would run it there.
cat > fake-ssh << 'EOF'
#!/bin/sh
while [ $# -gt 0 ]; do
    case $1 in
    --) shift; break ;;
    -[bcDEeFIiJLlmOoPpQRSWw]) shift 2 ;;
    -*) shift ;;
    *) host=$1; shift; [ "${1-}" = -- ] && shift; break ;;
    esac
done
# Which hosts ran a piece (not parallel's question for their processors).
case "$*" in *--number-of-*) ;; *) echo "$host" >> "$(dirname "$0")/hosts.log" ;; esac
exec sh -c "$*"
EOF
chmod +x fake-ssh
# parallel runs a remote job through the remote $SHELL; where none is set
# (a CI runner's bare environment) those jobs print nothing at all and
# parallel still exits 0, so give it the shell every Debian host has.
export PATH="$bindir:$PATH" PARALLEL_SSH="$work/fake-ssh" PARALLEL=--will-cite HOME="$work" \
    SHELL="${SHELL:-/bin/sh}"

# About 2.5 MB: a dozen pieces of 200 KB, so that a glob would put piece 10
# before piece 2. Non-ASCII hosts and results that start with U+FEFF or are U+FEFF alone;
# no URL whose first label cannot be taken, the one thing a piece boundary
# may change.
LC_ALL=C awk 'BEGIN {
    for (i = 1; i <= 60000; i++) {
        if (i % 101 == 0) printf "http://www.\357\273\277b%d.x/\n", i % 20
        else if (i % 211 == 0) print "http://www.\357\273\277/"
        else if (i % 13 == 0) printf "https://sub.caf\303\251%d.de/\n", i % 50
        else printf "http://www.site%d.example%d.com/p%d\n", (i * 7919) % 3000, i % 7, i
    }
}' > list.txt

# The recipes: README's shell lines that start with "parallel --pipe", with
# their continuation lines and a merge on the next line, and the manual's
# examples that merge.
readme=$(awk '/^```sh$/ {in_sh = 1; next} /^```$/ {in_sh = 0}
    pending && in_sh && /^hostrake-batch --merge/ {printf "%s%s\n\036", recipe, $0; pending = 0; next}
    pending {printf "%s\036", recipe; pending = 0}
    in_sh && /^parallel --pipe/ {take = 1; recipe = ""}
    take {recipe = recipe $0 "\n"; if (!/\\$/) {take = 0; pending = 1}}
    END {if (pending) printf "%s\036", recipe}' "$source/README.md")
manual=$(awk '/^\.EX$/ {block = ""; in_ex = 1; next}
    /^\.EE$/ {if (block ~ /--merge/) printf "%s\036", block; in_ex = 0; next}
    in_ex {gsub(/\\-/, "-"); gsub(/\\e/, "\\"); block = block $0 "\n"}' \
    "$source/data/man/hostrake-batch.1")

# The list read (< FILE), the merge's options and its output (> FILE).
input_re='< ([^[:space:]]+)'
merge_re='hostrake-batch --merge (.*[^ ] )?[^ ]+ > ([^[:space:]]+)$'
failures=0
count=0
while IFS= read -r -d $'\036' recipe; do
    recipe="${recipe#$'\n'}"
    recipe="${recipe%$'\n'}"
    [ -n "$recipe" ] || continue
    count=$((count + 1))
    [[ $recipe =~ $input_re ]] || { echo "parallel-hosts: no input in: $recipe" >&2; exit 1; }
    input="${BASH_REMATCH[1]}"
    [[ $recipe =~ $merge_re ]] ||
        { echo "parallel-hosts: no merge in: $recipe" >&2; exit 1; }
    options="${BASH_REMATCH[1]-}"
    output="${BASH_REMATCH[2]}"
    rm -f piece.* hosts.log "$output"
    ln -sf list.txt "$input"
    if ! bash -c "${recipe//--block 100M/--block 200k}"; then
        echo "parallel-hosts: FAILED, exit status not 0: $recipe" >&2
        failures=$((failures + 1))
        continue
    fi
    # shellcheck disable=SC2086 # the merge's options, one word each
    hostrake-batch $options "$input" > expected
    if cmp -s expected "$output"; then
        echo "parallel-hosts: same bytes as one run: $recipe"
    else
        echo "parallel-hosts: FAILED, not what one run gives: $recipe" >&2
        failures=$((failures + 1))
    fi
    if [[ $recipe == *piece.* ]] && [ "$(find . -name 'piece.*' | wc -l)" -lt 10 ]; then
        echo "parallel-hosts: FAILED, fewer than 10 pieces: $recipe" >&2
        failures=$((failures + 1))
    fi
    if [[ $recipe == *" -S "* ]] && [ "$(sort -u hosts.log 2> /dev/null | wc -l)" -ne 2 ]; then
        echo "parallel-hosts: FAILED, the pieces did not reach both hosts: $recipe" >&2
        failures=$((failures + 1))
    fi
done <<< "$readme$manual"
# Three in README.md, two in the manual page.
[ "$count" -eq 5 ] || { echo "parallel-hosts: found $count recipes, expected 5" >&2; exit 1; }
exit $((failures > 0))

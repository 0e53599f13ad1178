#!/bin/bash
# Compares two builds of hostrake-batch byte for byte: standard output,
# standard error, the -o file and the exit status, on the given corpus files
# and on generated odd inputs (CR LF, lone CR, line ends across the 1 MiB
# block boundary, lines of megabytes, UTF-8, Windows-1252, UTF-16 with and
# without a byte-order mark, URLs whose first label cannot be taken), and on
# usage errors, --help and --version.
#
#   bench/compare_batch.sh OLD NEW [corpus files...]
#
# Prints one line per difference and exits 1 when there is any.
set -u
old=${1:?old hostrake-batch}
new=${2:?new hostrake-batch}
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import sys, os
d = sys.argv[1]
MiB = 1 << 20
def put(name, data):
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)
urls = [b'http://www.example.org/a', b'HTTP://WWW.Example.ORG/x', b'http://news.example.co.uk/a',
        b'https://www.example.org/a', b'http://192.168.0.1/admin', b'HTTP://10.0.0.1/',
        b'www.example.org/page', b'//example.org/path', b'http://', b'http://www.example.org//',
        b'http:///host/', b'  http://spaced.example.org/  ', b'http://ab.cab.example.org/']
body = b'\n'.join(urls * 40) + b'\n'
put('lf.txt', body)
put('crlf.txt', body.replace(b'\n', b'\r\n'))
put('cr.txt', body.replace(b'\n', b'\r'))
put('mixed.txt', b'a.example.org\r\r\nb.example.org\n\n\rhttp://\rc.example.org')
put('empty.txt', b'')
put('no_end.txt', b'http://www.last.example.org/x')
# A CR as the last byte of the first block, its LF first of the next.
pad = b'http://www.pad.example.org/' + b'p' * (MiB - 1 - 28 - 1) + b'\n'
put('boundary_crlf.txt', pad[:MiB - 1 - len(b'http://x.y.org')] + b'http://x.y.org\r\nhttp://after.example.org\n' * 3)
# A failing URL right after a block boundary, and lines over 4 KB and 1 MiB.
put('boundary_fail.txt', b'x' * (MiB - 1) + b'\nhttp://\nhttp://www.ok.example.org\n')
put('long.txt', b'http://www.long.example.org/' + b'q' * (3 * MiB) + b'\nhttp://' + b'h' * 5000 + b'.example.org/z\n'
    + b'http://www.a.org\n' + b'http://' + b'w' * (2 * MiB) + b'\n')
utf8 = 'http://www.bücher.example.org/ä\nhttp://Straße.Example.de/x\nhttp://www.例え.jp/\n'.encode('utf-8')
put('utf8.txt', utf8 * 50)
put('utf8_late.txt', b'http://www.a.org/\n' * 70000 + utf8)
put('cp1252.txt', b'http://www.caf\xe9.example.org/\nhttp://\x80uro.example.org/\n' * 30)
text = 'http://www.example.org/a\r\nhttp://www.bücher.example.org/\r\nhttp://\U0001F600.example.org/\r\n' * 30
put('utf16le_bom.txt', b'\xff\xfe' + text.encode('utf-16-le'))
put('utf16be_bom.txt', b'\xfe\xff' + text.encode('utf-16-be'))
put('utf16le.txt', text.encode('utf-16-le'))
put('utf16le_big.txt', b'\xff\xfe' + (text * 4000).encode('utf-16-le'))
put('bom_utf8.txt', b'\xef\xbb\xbf' + utf8)
EOF

files=("$@" "$work"/*.txt)
status=0
run() { # label, args...
    local label=$1
    shift
    "$old" "$@" >"$work/o.out" 2>"$work/o.err" </dev/null
    echo $? >"$work/o.rc"
    "$new" "$@" >"$work/n.out" 2>"$work/n.err" </dev/null
    echo $? >"$work/n.rc"
    # --help names the program by its path.
    sed -i "s|$old|hostrake-batch|g" "$work/o.out" "$work/o.err"
    sed -i "s|$new|hostrake-batch|g" "$work/n.out" "$work/n.err"
    local part
    for part in out err rc; do
        if ! cmp -s "$work/o.$part" "$work/n.$part"; then
            echo "DIFFERENT $part: $label"
            status=1
        fi
    done
}
variants=("" "--count" "--json" "--registrable" "--jobs 1" "--jobs 2" "--jobs 3"
          "--count --jobs 1" "--json --jobs 3" "--registrable --jobs 2" "--quiet --sort count")
for f in "${files[@]}"; do
    for v in "${variants[@]}"; do
        # shellcheck disable=SC2086
        run "$v $(basename "$f")" $v "$f"
    done
done
# All generated files in one run, standard input, a missing file, -o.
gen=("$work"/*.txt)
for v in "${variants[@]}"; do
    # shellcheck disable=SC2086
    run "$v all" $v "${gen[@]}"
    # shellcheck disable=SC2086
    run "$v missing" $v "$work/lf.txt" "$work/none.txt" "$work/cr.txt"
done
for f in "${gen[@]}"; do
    "$old" - <"$f" >"$work/o.out" 2>&1
    echo $? >>"$work/o.out"
    "$new" - <"$f" >"$work/n.out" 2>&1
    echo $? >>"$work/n.out"
    cmp -s "$work/o.out" "$work/n.out" || { echo "DIFFERENT stdin: $(basename "$f")"; status=1; }
    "$old" -o "$work/o.file" "$f" >/dev/null 2>&1
    "$new" -o "$work/n.file" "$f" >/dev/null 2>&1
    cmp -s "$work/o.file" "$work/n.file" || { echo "DIFFERENT -o: $(basename "$f")"; status=1; }
done
# Usage errors (the first that applies is told), help and version.
for usage in "--jobs 0" "--jobs 1025" "--jobs x" "--sort=size" "--json --comma" \
    "--merge --registrable" "--bogus" "-o" "--sort" "--jobs 0 --sort=x" "--help" "--version"; do
    # shellcheck disable=SC2086
    run "$usage" $usage
done
[ $status = 0 ] && echo "same output, reports and exit status"
exit $status

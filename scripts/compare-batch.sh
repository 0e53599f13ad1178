#!/bin/sh
# Compares hostrake-batch with another build of it (say, of the main branch)
# byte for byte: standard output, standard error and exit status, over real
# lists in every output mode and job count, odd, long-line, CR LF and UTF-16
# inputs, and usage errors.
#   scripts/compare-batch.sh NEW_BATCH OLD_BATCH [URL_FILE...]
# Prints one line per difference; exits 1 when there was any.
set -u
new="$1" old="$2"
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differences=0

# Runs both programs with the same arguments (and standard input, if any)
# and compares what they give.
compare() {
    stdin="$1"
    shift
    for which in new old; do
        eval program=\$$which
        (cd "$work" && "$program" "$@" <"$stdin" >"$work/$which.out" 2>"$work/$which.err"
         echo $? >"$work/$which.status")
        # --help names the program by its path.
        sed -i "s|$program|hostrake-batch|g" "$work/$which.out"
    done
    for part in out err status; do
        if ! cmp -s "$work/new.$part" "$work/old.$part"; then
            echo "differs ($part): $*"
            differences=$((differences + 1))
        fi
    done
}

# Inputs of their own: odd pieces, a long line, CR LF, lone CR, UTF-16 with
# and without a mark, Windows-1252, invalid UTF-8, failing URLs.
printf 'http://www.a.org/x\r\nhttp://\r\nHTTP://10.0.0.1/\r\rhttp://www.b.org//\n\nhttp://ab.cab.example.org/\r\n' >"$work/crlf.txt"
{
    for i in $(seq 1 3000); do
        printf 'http://www.h%d.example.org/%s\n' $((i % 700)) "$(printf '%*s' $((i % 50)) | tr ' ' p)"
        [ $((i % 97)) -eq 0 ] && printf 'http://\nhttp://www.x.org//\n'
    done
} >"$work/many.txt"
head -c 3000000 /dev/zero | tr '\0' 'q' | sed 's/^/http:\/\/www.long.org\//' >"$work/long.txt"
printf '\nhttp://after.long.org/\n' >>"$work/long.txt"
printf 'http://www.caf\351.fr/\nhttp://www.\303\251t\303\251.fr/a\n\377\376\nhttp://\n' >"$work/latin1.txt"
printf 'http://www.\303\251t\303\251.fr/a\nhttp://www.b.org/\n\355\240\200x\nhttp://www.c.org/\n' >"$work/utf8.txt"
printf 'http://www.a.org/\r\nhttp://www.\303\251.org/\r\nhttp://\r\n' | iconv -f UTF-8 -t UTF-16LE >"$work/utf16le.txt"
{ printf '\376\377'; printf 'http://www.a.org/\nhttp://www.\303\251.org/\n' | iconv -f UTF-8 -t UTF-16BE; } >"$work/utf16bom.txt"
printf 'http://a.github.io/\nhttp://user@www.example.co.uk:8080/x\nhttp://192.168.0.1/\nmailto:x\nhttp://xn--bcher-kva.example/\n' >"$work/registrable.txt"
odd="crlf.txt many.txt long.txt latin1.txt utf8.txt utf16le.txt utf16bom.txt registrable.txt"

for args in "" "--count" "--json" "--comma" "--registrable" "--count --sort=count" \
    "--json --sort=text" "-0" "--quiet" "--registrable --json"; do
    for jobs in 1 2 3; do
        # shellcheck disable=SC2086
        compare /dev/null $args --jobs $jobs $odd
        # shellcheck disable=SC2086
        compare "$work/many.txt" $args --jobs $jobs - crlf.txt missing.txt
    done
done
compare /dev/null -o out.txt --jobs 2 many.txt crlf.txt
compare /dev/null -o "" many.txt
for usage in "--jobs 0" "--jobs 1025" "--jobs x" "--sort=size" "--json --comma" \
    "--merge --registrable" "--bogus" "-o" "--sort" "--help" "--help-all" "--version" \
    "-h" "-v" "--jobs 0 --sort=x"; do
    # shellcheck disable=SC2086
    compare /dev/null $usage
done

for list in "$@"; do
    cp "$list" "$work/list.txt"
    for args in "" "--count" "--json" "--comma" "--registrable"; do
        for jobs in 1 2 3; do
            # shellcheck disable=SC2086
            compare /dev/null $args --jobs $jobs list.txt
        done
    done
done
echo "$differences differences"
[ "$differences" -eq 0 ]

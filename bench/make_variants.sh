#!/bin/bash
# Builds three variants of a URL list for timing the batch on inputs past
# plain ASCII UTF-8, each with the same lines in the same order:
#   NAME.utf16le.txt  UTF-16LE with a byte-order mark and CR LF, as Windows
#                     PowerShell 5 writes a list with ">";
#   NAME.idn.txt      UTF-8, 5% of the lines (every 20th) with one host label
#                     replaced by a word past ASCII (Latin, Cyrillic, Greek,
#                     CJK; some words change length when lower-cased);
#   NAME.cp1252.txt   5% of the hosts given a Windows-1252 byte (0xE9, 0xFC,
#                     0xDF...), from the first line on, so the file is not
#                     UTF-8 and is read as Windows-1252.
# Deterministic: the lines changed and the words chosen follow the line
# numbers.
#
#   bench/make_variants.sh OUTDIR LIST   (LIST: for example the 5M-line list
#   that the shared bench-corpus make_corpora.sh builds)
set -euo pipefail
outdir=${1:?usage: make_variants.sh OUTDIR LIST}
list=${2:?usage: make_variants.sh OUTDIR LIST}
name=$(basename "$list" .txt)
mkdir -p "$outdir"

{
    printf '\xff\xfe'
    sed 's/$/\r/' "$list" | iconv -f UTF-8 -t UTF-16LE
} >"$outdir/$name.utf16le.txt"

# Replaces label number `which` (0: first, 1: second when the host has one)
# of the host, the text after "//" (or the line's start) up to the next "/".
# Byte-wise (LC_ALL=C), so words past ASCII are copied as they are.
replace_label='
function cut(line, word, which,   start, rest, host, slash, n, labels, i, out) {
    start = index(line, "//")
    start = start ? start + 2 : 1
    rest = substr(line, start)
    slash = index(rest, "/")
    host = slash ? substr(rest, 1, slash - 1) : rest
    n = split(host, labels, ".")
    i = (n > 2 || (n == 2 && which == 1 && labels[1] == "www")) ? which + 1 : 1
    labels[i] = word
    out = labels[1]
    for (k = 2; k <= n; ++k)
        out = out "." labels[k]
    return substr(line, 1, start - 1) out (slash ? substr(rest, slash) : "")
}
NR % 20 == 1 { print cut($0, words[int(NR / 20) % nwords + 1], int(NR / 20) % 2); next }
{ print }
'

LC_ALL=C awk -v list='bücher|Straße|café|ÉCOLE|пример|ДОМЕН|例え|テスト|İstanbul|ΣΟΦΙΑ|kölner|señal|Ǆemal|ẞtraße|日本語' '
BEGIN { nwords = split(list, words, "|") }
'"$replace_label" "$list" >"$outdir/$name.idn.txt"

LC_ALL=C awk -v list='caf\351|b\374cher|stra\337e|\311cole|se\361al|\200uro|na\357ve|K\326LN|\344rger|gar\347on' '
BEGIN { nwords = split(list, words, "|") }
'"$replace_label" "$list" >"$outdir/$name.cp1252.txt"

ls -l "$outdir/$name".*.txt

#pragma once

#include "LineNumbering.h"

#include <QByteArrayView>
#include <QStringView>

namespace hostrake {

// Finds the URLs written in free text (logs, HTML, CSV, JSON, mail,
// Markdown), for --find. A URL is a scheme, "://" and what follows:
//
// - The scheme is the longest run of ASCII letters, digits, '+', '-' and
//   '.' just before "://" that starts with an ASCII letter: "svn+ssh://x",
//   and "http" in "...http://x" or "1http://x". A "://" with no letter
//   before it starts no URL.
// - The URL goes on up to the first character that cannot stand in a URL
//   written in text: white space (Unicode's too), control characters (C0,
//   DEL, C1), < > " ' ` { } | \ ^ or the end of the text.
// - Then, again and again, a final . , ; : ! ? is dropped, and a final ) or
//   ] unless it closes a ( or [ opened within the URL: "(see
//   http://a.b/c)." gives http://a.b/c, "http://w.org/A_(b)" stays whole.
// - Nothing left after "://" is no URL.
//
// The search goes on after the end of the URL as it was before its final
// characters were dropped. Bytes from 0x80 on (text past ASCII in an
// ASCII-compatible encoding) stop nothing. Pure functions, no allocation.

// The ':' of the first "://" in [p, end), or end: where a URL may be.
const char* FindUrlSeparator(const char* p, const char* end);

// The next URL in text at or after from: true with url set and from moved
// past it, false (from at the end) when there is none.
bool FindNextUrl(QByteArrayView text, qsizetype& from, QByteArrayView& url);
bool FindNextUrl(QStringView text, qsizetype& from, QStringView& url);

// Calls found(url) for every URL of text, in order; url is a view into text.
template <class Text, class Found> void ForEachUrl(Text text, Found&& found)
{
    qsizetype from = 0;
    Text url;
    while (FindNextUrl(text, from, url))
        found(url);
}

// For a run of whole lines that only LF ends: calls visit(line, index,
// ascii) for each line that holds a "://" (index counts the run's lines
// from 0, empty ones too; ascii: no byte of 0x80 or more). Other lines are
// only counted, not cut. Returns the number of LFs of the run.
template <class Visit> qint64 ForEachLineWithUrlSeparator(QByteArrayView run, Visit&& visit)
{
    const char* const begin = run.data();
    const char* const end = begin + run.size();
    const char* counted = begin; // the LFs before it are in index
    qint64 index = 0;
    for (const char* p = begin;;) {
        const char* const separator = FindUrlSeparator(p, end);
        if (separator == end)
            break;
        const char* const lastEnd = FindLastLineEnd(counted, separator);
        const char* const start = lastEnd ? lastEnd : counted;
        index += CountLineEnds(QByteArrayView(counted, start - counted)).lineEnds;
        counted = start;
        bool ascii = !CountLineEnds(QByteArrayView(start, separator - start)).hasHigh;
        p = FindLineEnd(separator, end, ascii);
        visit(QByteArrayView(start, p - start), index, ascii);
    }
    return index + CountLineEnds(QByteArrayView(counted, end - counted)).lineEnds;
}

} // namespace hostrake

#include "Domain.h"

#include "RuntimeFailure.h"

#include <QLocale>

namespace hostrake {

namespace {

// Position of the first "/" that does not belong to a "//" (pairs are taken
// left to right without overlap, so "///" pairs the first two), or -1.
qsizetype firstSingleSlash(QStringView text)
{
    const qsizetype n = text.size();
    const QChar* d = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != u'/')
            continue;
        if (i + 1 < n && d[i + 1] == u'/') {
            ++i; // skip the second slash of the pair
            continue;
        }
        return i;
    }
    return -1;
}

// Exact search for needle in text from position from. URLs and the needles
// searched for in them are short, where a plain scan beats a general string
// search, which first prepares a skip table for every needle.
qsizetype findShort(QStringView text, QStringView needle, qsizetype from = 0)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return from <= text.size() ? from : -1;
    const char16_t* const t = text.utf16();
    const char16_t* const k = needle.utf16();
    const char16_t first = k[0];
    for (qsizetype i = from, last = text.size() - n; i <= last; ++i) {
        if (t[i] != first)
            continue;
        qsizetype j = 1;
        while (j < n && t[i + j] == k[j])
            ++j;
        if (j == n)
            return i;
    }
    return -1;
}

} // namespace

QString SiteRoot(QString& url)
{
    const qsizetype cut = firstSingleSlash(url);
    if (cut >= 0)
        url.truncate(cut); // the cut's own "/" is dropped as well
    // A placeholder already in the input never contains a slash, so it does
    // not move the cut; it comes back as "//".
    if (url.contains(QLatin1Char('|')) && findShort(url, SiteRootPlaceholder) >= 0)
        url.replace(SiteRootPlaceholder.toString(), QStringLiteral("//"));
    return url;
}

QString TextBetween(const QString& text, const QString& startDelimiter,
                    const QString& endDelimiter)
{
    // Split at every start delimiter, left to right without overlap.
    const QStringList segments = text.isEmpty() ? QStringList()
                                                : text.split(startDelimiter, Qt::KeepEmptyParts);
    if (segments.size() <= 1)
        return {};
    QString first;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QString& segment = segments.at(i);
        if (segment.isEmpty())
            throw RuntimeFailure::subscriptOutOfRange();
        const qsizetype end = endDelimiter.isEmpty() ? -1 : segment.indexOf(endDelimiter);
        if (i == 1)
            first = end < 0 ? segment : segment.left(end);
    }
    return first;
}

QString FirstLabel(QStringView text)
{
    return FirstLabelView(text).toString();
}

QStringView FirstLabelView(QStringView text)
{
    const qsizetype start = findShort(text, u"//");
    if (start < 0)
        return {};
    // Every piece after a "//" must be non-empty, the first one included.
    qsizetype pieceStart = start + 2;
    qsizetype firstEnd = -1;
    for (;;) {
        const qsizetype next = findShort(text, u"//", pieceStart);
        const qsizetype pieceEnd = next < 0 ? text.size() : next;
        if (pieceEnd == pieceStart)
            throw RuntimeFailure::subscriptOutOfRange();
        if (firstEnd < 0)
            firstEnd = pieceEnd;
        if (next < 0)
            break;
        pieceStart = next + 2;
    }
    const QStringView firstPiece = text.mid(start + 2, firstEnd - (start + 2));
    const qsizetype dot = firstPiece.indexOf(u'.');
    return dot < 0 ? firstPiece : firstPiece.left(dot);
}

bool IsNumericLabel(QStringView label)
{
    const QStringView s = label.trimmed();
    // The user's decimal separator counts as well as ".".
    static const QChar localeDecimal = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 ? point.front() : QChar(u'.');
    }();
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && (s[i] == u'.' || s[i] == localeDecimal)) {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        int exponentDigits = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

void RemoveAll(QString& text, QStringView needle)
{
    if (needle.isEmpty())
        return;
    qsizetype found = findShort(text, needle);
    if (found < 0)
        return;
    // Compact in place: copy the kept stretches down over the removed ones.
    QChar* d = text.data();
    qsizetype write = found;
    qsizetype read = found + needle.size();
    for (;;) {
        found = findShort(text, needle, read);
        const qsizetype keepEnd = found < 0 ? text.size() : found;
        if (write != read)
            std::copy(d + read, d + keepEnd, d + write);
        write += keepEnd - read;
        if (found < 0)
            break;
        read = found + needle.size();
    }
    text.truncate(write);
}

void ToLowerInPlace(QString& text)
{
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    bool ascii = true;
    bool hasUpper = false;
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        if (u >= u'A' && u <= u'Z')
            hasUpper = true;
    }
    if (!ascii) {
        text = std::move(text).toLower();
        return;
    }
    if (!hasUpper)
        return;
    for (QChar& ch : text) {
        const char16_t u = ch.unicode();
        if (u >= u'A' && u <= u'Z')
            ch = QChar(char16_t(u + (u'a' - u'A')));
    }
}

} // namespace hostrake

// The URL finder on any bytes and any UTF-16 text: every URL found lies
// within the text, after the one before it, starts with a scheme and "://"
// that nothing scheme-shaped lengthens, holds no stop character, has
// something after "://", and ends where only droppable punctuation stands
// before the next stop. ASCII input gives the same URLs either way. Of the
// input as a run of LF-ended lines, exactly the lines holding "://" are
// visited, with their index and whether they are ASCII.
#include "UrlFinder.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace hostrake;

namespace {

bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSchemeChar(char16_t c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

bool isStop(char16_t c, bool bytes)
{
    if (c >= 0x80)
        return !bytes && (c <= 0x9F || QChar::isSpace(char32_t(c)));
    return c <= 0x20 || c == 0x7F || QStringView(u"<>\"'`{}|\\^").contains(QChar(c));
}

bool isTrailing(char16_t c)
{
    return QStringView(u".,;:!?)]").contains(QChar(c));
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks every URL found in text; returns them as offsets and lengths.
template <class Text, class Unit> QList<qsizetype> checkUrls(Text text, Unit unit, bool bytes)
{
    QList<qsizetype> spans;
    qsizetype previousEnd = 0;
    qsizetype from = 0;
    Text url;
    while (FindNextUrl(text, from, url)) {
        const qsizetype begin = url.data() - text.data();
        const qsizetype end = begin + url.size();
        check(begin >= previousEnd && end <= text.size() && from >= end && from <= text.size());
        qsizetype at = begin;
        check(isLetter(unit(text, at)));
        while (at < end && isSchemeChar(unit(text, at)))
            ++at;
        check(end - at > 3 && unit(text, at) == ':' && unit(text, at + 1) == '/' &&
              unit(text, at + 2) == '/');
        for (qsizetype before = begin - 1; before >= 0 && isSchemeChar(unit(text, before));
             --before)
            check(!isLetter(unit(text, before)));
        for (qsizetype i = begin; i < end; ++i)
            check(!isStop(unit(text, i), bytes));
        const char16_t last = unit(text, end - 1);
        check(!isTrailing(last) || last == ')' || last == ']');
        if (last == ')' || last == ']') {
            const char16_t open = last == ')' ? u'(' : u'[';
            bool opened = false;
            for (qsizetype i = at; i < end && !opened; ++i)
                opened = unit(text, i) == open;
            check(opened);
        }
        qsizetype stop = end;
        while (stop < text.size() && !isStop(unit(text, stop), bytes))
            check(isTrailing(unit(text, stop++)));
        check(from == stop);
        spans << begin << url.size();
        previousEnd = end;
    }
    check(from == text.size());
    return spans;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto byteAt = [](QByteArrayView t, qsizetype i) { return char16_t(uchar(t[i])); };
    const QList<qsizetype> found = checkUrls(bytes, byteAt, true);

    const auto unitAt = [](QStringView t, qsizetype i) { return t[i].unicode(); };
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        check(checkUrls(QStringView(QString::fromLatin1(bytes)), unitAt, false) == found);
    if (!bytes.contains('\r')) {
        const QList<QByteArray> lines = bytes.toByteArray().split('\n');
        qsizetype next = 0;
        const qint64 lineEnds = ForEachLineWithUrlSeparator(
            bytes, [&](QByteArrayView line, qint64 index, bool lineAscii) {
                while (next < index)
                    check(!lines[next++].contains("://"));
                check(index == next++ && line == lines[index] && line.contains("://") &&
                      lineAscii == std::all_of(line.begin(), line.end(),
                                               [](char c) { return uchar(c) < 0x80; }));
            });
        check(lineEnds == lines.size() - 1);
        while (next < lines.size())
            check(!lines[next++].contains("://"));
    }
    // The same bytes as UTF-16 code units, in pairs.
    QString text;
    for (size_t i = 0; i < size; i += 2)
        text += QChar(char16_t(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0)));
    checkUrls(QStringView(text), unitAt, false);
    return 0;
}

/*
 * Wraps the reduction steps in QString operations. It works on each string's UTF-16 buffer in
 * place where it can, and raises RuntimeFailure where a step reports failure.
 */
#include "Domain.h"

#include "RuntimeFailure.h"

#include "ReductionSteps.h"

#include <QLocale>

namespace hostrake {

namespace {

const char16_t* units(QStringView text)
{
    return text.utf16();
}

// data() detaches a shared string before the steps write into its buffer.
char16_t* units(QString& text)
{
    return reinterpret_cast<char16_t*>(text.data());
}

} // namespace

QString SiteRoot(QString& url)
{
    // steps::siteRoot returns the length of the prefix to keep, so the URL is cut in place.
    url.truncate(steps::siteRoot(units(url), url.size()));
    return url;
}

QString TextBetween(const QString& text, const QString& startDelimiter, const QString& endDelimiter)
{
    // Split at every start delimiter, left to right without overlap.
    const QStringList segments =
        text.isEmpty() ? QStringList() : text.split(startDelimiter, Qt::KeepEmptyParts);
    // An empty text gives no pieces and a text without the start delimiter gives one, so both
    // yield an empty result.
    if (segments.size() <= 1)
        return {};
    QString first;
    // Every later piece is checked, not only the one returned: "a//b.c//" splits into "a", "b.c"
    // and "", and fails although "b" was found.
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

QStringView FirstLabelView(QStringView text)
{
    qsizetype start = 0;
    qsizetype size = 0;
    // The step gives the label's start and length within the text, and reports false where
    // TextBetween would fail.
    if (!steps::firstLabel(units(text), text.size(), start, size))
        throw RuntimeFailure::subscriptOutOfRange();
    return text.mid(start, size);
}

bool TakeFirstLabel(QStringView siteRoot, QString& label, QString& labelDot)
{
    const QStringView taken = FirstLabelView(siteRoot);
    if (taken == label) // most labels repeat: the buffers are reused
        return false;
    // resize(0) followed by append reuses each string's existing allocation.
    label.resize(0);
    label.append(taken);
    labelDot.resize(0);
    labelDot.append(taken);
    labelDot.append(QLatin1Char('.'));
    return true;
}

char16_t DecimalSeparator()
{
    // The separator is read once per process on first use, so a later change of locale is not
    // seen.
    static const char16_t separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 ? point.front().unicode() : u'.';
    }();
    return separator;
}

bool IsNumericLabel(QStringView label)
{
    return steps::isNumericLabel(units(label), label.size(), DecimalSeparator());
}

void RemoveAll(QString& text, QStringView needle)
{
    // Leaves the text unshared when there is nothing to remove.
    if (steps::findShort(units(text), text.size(), units(needle), needle.size()) < 0)
        return;
    // replaceAll compacts the text within its own buffer and returns the new length.
    text.truncate(steps::replaceAll(units(text), text.size(), units(needle), needle.size()));
}

void ToLowerInPlace(QString& text)
{
    // A negative result sends the text through QString::toLower, a positive one lowers ASCII
    // letters in place, and zero leaves it as it is.
    const int ascii = steps::asciiCase(units(QStringView(text)), text.size());
    if (ascii < 0)
        text = std::move(text).toLower();
    else if (ascii > 0)
        steps::lowerAscii(units(text), text.size());
}

} // namespace hostrake

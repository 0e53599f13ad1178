#include "ListFilters.h"

#include "ItemList.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QList>
#include <QStringMatcher>

#include <array>

namespace hostrake {

namespace {

// The lower-case form of every Latin-1 character under the rule's own
// mapping. Each is one Latin-1 character again (À to à, ß and ÿ stay), so a
// text of Latin-1 characters lowers character by character into Latin-1;
// `exact` says so, checked rather than assumed.
struct Latin1Lower {
    std::array<uchar, 256> map{};
    bool exact = true;

    Latin1Lower()
    {
        for (int c = 0; c < 256; ++c) {
            const QString lowered = QString(QChar(c)).toLower();
            exact = exact && lowered.size() == 1 && lowered.at(0).unicode() < 0x100;
            map[size_t(c)] = uchar(lowered.at(0).unicode());
        }
    }
};

const Latin1Lower& latin1Lower()
{
    static const Latin1Lower table;
    return table;
}

void removeItems(ItemList& list, const QString& text, bool removeMatches)
{
    // The rule is a search for the lower-case text in the lower-case item.
    // Items stored as Latin-1 bytes lower byte by byte through the table into
    // a buffer that is reused from item to item, and the search runs on those
    // bytes; no such item can contain a lower-case text from beyond Latin-1.
    // Every other item is lowered as a whole, as the rule says, since its
    // characters may lower to ASCII (U+212A KELVIN SIGN to "k") or to more
    // than one character (U+0130 to "i" and U+0307).
    const Latin1Lower& table = latin1Lower();
    const QString lowered = text.toLower();
    bool latin1Text = true;
    for (QChar c : lowered)
        latin1Text = latin1Text && c.unicode() < 0x100;
    const QByteArray bytePattern = latin1Text ? lowered.toLatin1() : QByteArray();
    const QByteArrayMatcher byteMatcher(bytePattern);
    const QStringMatcher matcher(lowered, Qt::CaseSensitive);
    const ItemTexts& items = list.texts();
    const int n = list.count();
    QByteArray folded;
    QList<int> numbers;
    for (int i = 0; i < n; ++i) {
        const TextRef item = items.ref(i);
        bool found;
        if (item.wide || !table.exact) {
            // Lowered from a const string on purpose: Qt 6.4 lowers a string
            // it may change in place (a temporary) differently, turning a
            // lone surrogate at its end into U+FFFD.
            const QString whole = item.toString();
            found = matcher.indexIn(whole.toLower()) >= 0;
        } else if (!latin1Text) {
            found = false;
        } else {
            if (folded.size() < item.length)
                folded.resize(item.length);
            char* out = folded.data();
            for (qsizetype k = 0; k < item.length; ++k)
                out[k] = char(table.map[uchar(item.data[k])]);
            found = byteMatcher.indexIn(out, item.length) >= 0;
        }
        if (found == removeMatches)
            numbers.append(i + 1);
    }
    list.removeNumbers(numbers);
}

} // namespace

void RemoveItemsContaining(ItemList& list, const QString& text)
{
    removeItems(list, text, true);
}

void RemoveItemsNotContaining(ItemList& list, const QString& text)
{
    removeItems(list, text, false);
}

} // namespace hostrake

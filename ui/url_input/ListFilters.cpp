#include "ListFilters.h"

#include "ItemList.h"

#include <QByteArray>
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

// Whether the lower-case form of the Latin-1 bytes data[0, length) holds
// pattern (already lower-case), lowering each byte as it is compared.
bool containsLowered(const Latin1Lower& table, const char* data, qsizetype length,
                     const QByteArray& pattern)
{
    const qsizetype m = pattern.size();
    if (m == 0)
        return true;
    const uchar* d = reinterpret_cast<const uchar*>(data);
    const uchar* p = reinterpret_cast<const uchar*>(pattern.constData());
    for (qsizetype k = 0; k + m <= length; ++k) {
        if (table.map[d[k]] != p[0])
            continue;
        qsizetype j = 1;
        while (j < m && table.map[d[k + j]] == p[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

const Latin1Lower& latin1Lower()
{
    static const Latin1Lower table;
    return table;
}

void removeItems(ItemList& list, const QString& text, bool removeMatches)
{
    // The rule is a search for the lower-case text in the lower-case item.
    // Items stored as Latin-1 bytes are searched in place, each byte lowered
    // through the table as it is compared, with no copy of the item; no such
    // item can contain a lower-case text from beyond Latin-1.
    // Every other item is lowered as a whole, as the rule says, since its
    // characters may lower to ASCII (U+212A KELVIN SIGN to "k") or to more
    // than one character (U+0130 to "i" and U+0307).
    const Latin1Lower& table = latin1Lower();
    const QString lowered = text.toLower();
    bool latin1Text = true;
    for (QChar c : lowered)
        latin1Text = latin1Text && c.unicode() < 0x100;
    const QByteArray bytePattern = latin1Text ? lowered.toLatin1() : QByteArray();
    const QStringMatcher matcher(lowered, Qt::CaseSensitive);
    const ItemTexts& items = list.texts();
    const int n = list.count();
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
            found = containsLowered(table, item.data, item.length, bytePattern);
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

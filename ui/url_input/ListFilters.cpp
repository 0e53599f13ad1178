#include "ListFilters.h"

#include "ItemList.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QList>
#include <QStringMatcher>

namespace hostrake {

namespace {

// Writes the ASCII lower-case form of item into folded, one byte per
// character; characters from U+0080 to U+00FF keep a byte of 0x80 or above.
// False when the item has a character past U+00FF: such characters may lower
// to ASCII (U+212A KELVIN SIGN lowers to "k") or to more than one character
// (U+0130 lowers to "i" and U+0307), so only the full rule can test them.
bool foldLatin1(QStringView item, QByteArray& folded)
{
    const qsizetype n = item.size();
    folded.resize(n);
    const char16_t* in = item.utf16();
    char* out = folded.data();
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        seen |= c;
        out[i] = char(c + (unsigned(c - u'A') < 26u ? 32 : 0));
    }
    return seen < 0x100;
}

void removeItems(ItemList& list, const QString& text, bool removeMatches)
{
    // The rule is a search for the lower-case text in the lower-case item.
    // When the lower-case text is ASCII, an item of characters up to U+00FF
    // needs no lower-case copy: every such character lowers to exactly one
    // character, ASCII to ASCII and the rest to non-ASCII, so the search runs
    // on the item's bytes folded in place. Every other item, and every item
    // when the text is not ASCII, is lowered as the rule says.
    const QString lowered = text.toLower();
    bool asciiText = true;
    for (QChar c : lowered)
        asciiText = asciiText && c.unicode() < 0x80;
    const QByteArray asciiPattern = asciiText ? lowered.toLatin1() : QByteArray();
    const QByteArrayMatcher byteMatcher(asciiPattern);
    const QStringMatcher matcher(lowered, Qt::CaseSensitive);
    const QList<QString>& items = list.texts();
    const int n = list.count();
    QByteArray folded;
    QList<int> numbers;
    for (int i = 0; i < n; ++i) {
        const QString& item = items.at(i);
        const bool found = asciiText && foldLatin1(item, folded)
                               ? byteMatcher.indexIn(folded.constData(), folded.size()) >= 0
                               : matcher.indexIn(item.toLower()) >= 0;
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

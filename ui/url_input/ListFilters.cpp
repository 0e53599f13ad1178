#include "ListFilters.h"

#include "ItemList.h"

#include <QList>
#include <QStringMatcher>

namespace hostrake {

namespace {

void removeItems(ItemList& list, const QString& text, bool removeMatches)
{
    // The needle is lowered once; an item is lowered into a new string only
    // when it has a character that changes.
    const QStringMatcher matcher(text.toLower(), Qt::CaseSensitive);
    const QList<QString>& items = list.texts();
    const int n = list.count();
    QList<int> numbers;
    for (int i = 0; i < n; ++i) {
        const bool found = matcher.indexIn(items.at(i).toLower()) >= 0;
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

#pragma once

#include <QString>

namespace hostrake {

class ItemList;

// An item contains text when the lower-case form of text occurs anywhere in
// the lower-case form of the item (Unicode default case mapping, the same in
// every locale; then an exact search).
//
// Both routines scan the list once (a long list split over the processor's
// cores, waited for), then remove the chosen items in one pass; the remaining
// items keep their order. Neither yields to the window system.

// Removes every item of list that contains text.
void RemoveItemsContaining(ItemList& list, const QString& text);
// Removes every item of list that does not contain text.
void RemoveItemsNotContaining(ItemList& list, const QString& text);

} // namespace hostrake

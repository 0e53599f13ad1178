#pragma once

class QAbstractItemModel;

namespace hostrake {

class Clipboard;
class EventPump;

// Puts the ticked items of a list on the clipboard as column-aligned text:
// one row per ticked item, in list order; cell k padded with spaces to the
// longest cell of column k over all items (ticked or not), cells joined by
// TAB, trailing spaces of the row removed, CR LF after every row. No header.
//
// Reads any model: the DisplayRole text of each column and the CheckStateRole
// of column 0. An ItemList is read directly, without going through the model
// interface.
//
// A list with no items leaves the clipboard as it was; items of which none is
// ticked put the empty text on it. The clipboard is written only at the end,
// so a failure on the way (an item gone while events ran, out of memory)
// leaves it untouched; the failure is thrown to the caller.
//
// Pending window events run before each item of both passes and before each
// cell of a ticked row. The text is built in one pass, in time proportional
// to its length.
void ListToText(const QAbstractItemModel& list, EventPump& pump, Clipboard& clipboard);

} // namespace hostrake

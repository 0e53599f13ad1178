#include "ListToText.h"

#include "Clipboard.h"
#include "EventPump.h"
#include "ItemList.h"
#include "RuntimeFailure.h"

#include <QAbstractItemModel>
#include <QString>

#include <algorithm>
#include <vector>

namespace hostrake {

namespace {

// The one column of an ItemList, read through its own operations. Like the
// list's numbered access, reading an item that is no longer there fails.
class ItemListCells {
public:
    explicit ItemListCells(const ItemList& list)
        : m_list(list)
    {
    }

    int rows() const { return m_list.count(); }
    int columns() const { return 1; }
    qsizetype cellSize(int row, int) const { return ref(row).length; }
    qsizetype appendCell(QString& text, int row, int) const
    {
        const TextRef r = ref(row);
        r.appendTo(text);
        return r.length;
    }
    bool ticked(int row) const { return m_list.isChecked(row + 1); }

private:
    TextRef ref(int row) const
    {
        if (row >= m_list.count())
            throw RuntimeFailure::indexOutOfBounds();
        return m_list.texts().ref(row);
    }

    const ItemList& m_list;
};

// Any other list, through the model interface.
class ModelCells {
public:
    explicit ModelCells(const QAbstractItemModel& model)
        : m_model(model)
    {
    }

    int rows() const { return m_model.rowCount(); }
    int columns() const { return m_model.columnCount(); }
    QString cell(int row, int column) const
    {
        return m_model.data(at(row, column), Qt::DisplayRole).toString();
    }
    qsizetype cellSize(int row, int column) const { return cell(row, column).size(); }
    qsizetype appendCell(QString& text, int row, int column) const
    {
        const QString c = cell(row, column);
        text += c;
        return c.size();
    }
    bool ticked(int row) const
    {
        return m_model.data(at(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
    }

private:
    QModelIndex at(int row, int column) const
    {
        if (row >= m_model.rowCount() || column >= m_model.columnCount())
            throw RuntimeFailure::indexOutOfBounds();
        return m_model.index(row, column);
    }

    const QAbstractItemModel& m_model;
};

template <class Cells> void buildAndCopy(const Cells& cells, EventPump& pump, Clipboard& clipboard)
{
    if (cells.rows() == 0)
        return;

    // Column widths over all items, ticked or not. No limit on a cell's
    // length: widths are as wide as the text can be long.
    std::vector<qsizetype> widths;
    qsizetype cellsLength = 0;
    const int columnCount = cells.columns();
    for (int k = 0; k < columnCount; ++k) {
        qsizetype width = 0;
        const int n = cells.rows();
        for (int j = 0; j < n; ++j) {
            pump.yield();
            const qsizetype length = cells.cellSize(j, k);
            width = std::max(width, length);
            cellsLength += length;
        }
        widths.push_back(width);
    }

    // Room for every item ticked, padding aside, so a long copy is not spent
    // moving the text from one allocation to the next as it grows. Pages that
    // are never written cost nothing, and the rest is given back below. The
    // cap keeps a list of huge cells of which few are ticked from asking for
    // more than it needs; past it the text grows as usual.
    constexpr qsizetype ReserveCap = qsizetype(1) << 26;
    QString text;
    const int n = cells.rows();
    text.reserve(std::min(cellsLength + qsizetype(n) * (columnCount + 2), ReserveCap));
    for (int i = 0; i < n; ++i) {
        pump.yield();
        if (!cells.ticked(i))
            continue;
        const int rowColumns = cells.columns();
        for (int k = 0; k < rowColumns; ++k) {
            pump.yield();
            if (size_t(k) >= widths.size())
                throw RuntimeFailure::subscriptOutOfRange(); // a column added meanwhile
            const qsizetype size = cells.appendCell(text, i, k);
            // The last cell's padding would be trimmed with the row's end
            // anyway, so it is never added. A cell that has grown past its
            // column's width (the list changed while events ran) gets none.
            if (k + 1 < rowColumns && widths[size_t(k)] > size)
                text.resize(text.size() + widths[size_t(k)] - size, QLatin1Char(' '));
            text += QLatin1Char('\t');
        }
        // Drop the row's last TAB, then every trailing space of the text so
        // far (which stops at the previous row's line end), then end the row.
        if (text.endsWith(QLatin1Char('\t')))
            text.chop(1);
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        text.truncate(end);
        text += QLatin1String("\r\n");
    }

    if (text.capacity() - text.size() > text.size() / 4)
        text.squeeze();
    clipboard.clear();
    clipboard.setText(text);
}

} // namespace

void ListToText(const QAbstractItemModel& list, EventPump& pump, Clipboard& clipboard)
{
    if (const auto* items = qobject_cast<const ItemList*>(&list))
        buildAndCopy(ItemListCells(*items), pump, clipboard);
    else
        buildAndCopy(ModelCells(list), pump, clipboard);
}

} // namespace hostrake

#include "ItemList.h"

#include "RuntimeFailure.h"

#include <QTimer>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace hostrake {

ItemList::ItemList(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ItemList::checkNumber(int n) const
{
    if (n < 1 || n > count())
        throw RuntimeFailure::indexOutOfBounds();
}

QString ItemList::text(int n) const
{
    checkNumber(n);
    return m_texts.at(n - 1);
}

bool ItemList::isChecked(int n) const
{
    checkNumber(n);
    return m_checked[size_t(n - 1)];
}

void ItemList::setChecked(int n, bool checked)
{
    checkNumber(n);
    m_checked[size_t(n - 1)] = checked;
    m_everChecked = m_everChecked || checked;
    if (n - 1 < m_published) {
        const QModelIndex i = index(n - 1, 0);
        Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
    }
}

void ItemList::setAllChecked(bool checked)
{
    m_checked.assign(m_checked.size(), checked);
    m_everChecked = m_everChecked || checked;
    if (m_published > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_published - 1, 0), {Qt::CheckStateRole});
}

void ItemList::append(const QString& text)
{
    m_texts.append(text);
    m_checked.push_back(false);
    if (m_index.isBuilt())
        m_index.add(m_texts, m_texts.size() - 1);
    schedulePublish();
}

void ItemList::append(const QStringList& texts)
{
    appendAll(texts);
}

void ItemList::append(const QList<QStringView>& texts)
{
    appendAll(texts);
}

void ItemList::appendLatin1(const QList<QByteArrayView>& texts)
{
    appendAll(texts);
}

template <class Texts> void ItemList::appendAll(const Texts& texts)
{
    if (texts.isEmpty())
        return;
    for (const auto& t : texts) {
        if constexpr (std::is_same_v<Texts, QList<QByteArrayView>>)
            m_texts.appendLatin1(t);
        else
            m_texts.append(t);
        if (m_index.isBuilt())
            m_index.add(m_texts, m_texts.size() - 1);
    }
    m_checked.resize(m_checked.size() + size_t(texts.size()), false);
    schedulePublish();
}

void ItemList::schedulePublish()
{
    if (m_publishScheduled)
        return;
    m_publishScheduled = true;
    // About 1 ms per 100,000 rows already shown, at most a tenth of a second.
    // The window's table views pay some 25 ns per new row and, on their next
    // paint, about half a nanosecond per row shown (their header sums the row
    // heights again): this keeps the second near a twentieth of a command
    // that appends while it yields, and a batch small enough to add without
    // a noticeable pause (at ten million rows, four million appended rows a
    // second make batches of 400,000, some 10 ms). A small list shows new
    // rows at the next event loop turn.
    const int delayMs = std::min(m_published / 100000, 100);
    if (delayMs == 0) {
        QMetaObject::invokeMethod(this, &ItemList::publishPending, Qt::QueuedConnection);
        return;
    }
    if (!m_publishTimer) {
        m_publishTimer = new QTimer(this);
        m_publishTimer->setSingleShot(true);
        connect(m_publishTimer, &QTimer::timeout, this, &ItemList::publishPending);
    }
    m_publishTimer->start(delayMs);
}

void ItemList::publishPending()
{
    m_publishScheduled = false;
    if (m_publishTimer)
        m_publishTimer->stop();
    if (m_published >= count())
        return;
    beginInsertRows({}, m_published, count() - 1);
    m_published = count();
    endInsertRows();
}

void ItemList::remove(int n)
{
    checkNumber(n);
    publishPending();
    beginRemoveRows({}, n - 1, n - 1);
    if (m_index.isBuilt())
        m_index.remove(m_texts, n - 1);
    m_texts.removeAt(n - 1);
    m_checked.erase(m_checked.begin() + (n - 1));
    m_published = count();
    afterCompaction();
    endRemoveRows();
}

void ItemList::afterCompaction()
{
    // The index refers to byte offsets, which compaction moves.
    if (m_texts.compactIfWasteful() && m_index.isBuilt())
        m_index.build(m_texts);
}

void ItemList::removeNumbers(const QList<int>& numbers)
{
    for (int n : numbers)
        checkNumber(n);
    std::vector<char> marks(size_t(count()), 0);
    for (int n : numbers)
        marks[size_t(n - 1)] = 1;
    removeMarked(marks);
}

void ItemList::removeMarked(const std::vector<char>& marks)
{
    const qsizetype total = count();
    if (total == 0)
        return;
    const char* const begin = marks.data();
    const auto* first = static_cast<const char*>(std::memchr(begin, 1, size_t(total)));
    if (!first)
        return;
    const qsizetype removed = std::count(marks.begin(), marks.end(), char(1));
    qsizetype last = total - 1;
    while (!marks[size_t(last)])
        --last;
    publishPending();

    // One pass from the first removed item upwards, announced to views once:
    // as one removal when the marked items are one contiguous run, otherwise
    // as one layout change that moves the views' persistent indexes (current
    // item, selection) to the rows' new places. A removal signal per run
    // would have views update their state for each of what may be a hundred
    // thousand runs.
    const bool oneRun = last - (first - begin) + 1 == removed;
    if (oneRun)
        beginRemoveRows({}, int(first - begin), int(last));
    else
        Q_EMIT layoutAboutToBeChanged();
    if (m_index.isBuilt()) {
        for (qsizetype i = first - begin; i <= last; ++i) {
            if (marks[size_t(i)])
                m_index.remove(m_texts, i);
        }
    }
    // The index refers to byte offsets, which a compacting removal moves.
    if (m_texts.removeMarked(begin) && m_index.isBuilt())
        m_index.build(m_texts);
    // Ticks move with their items; a list never ticked skips the pass.
    if (m_everChecked) {
        size_t write = size_t(first - begin);
        for (size_t read = write; read < size_t(total); ++read) {
            if (!marks[read])
                m_checked[write++] = m_checked[read];
        }
    }
    m_checked.resize(size_t(total - removed));
    m_published = count();
    afterCompaction();
    if (oneRun) {
        endRemoveRows();
        return;
    }
    // Each persistent row moves up by the number of removed rows below it.
    const QModelIndexList before = persistentIndexList();
    QList<int> rows;
    for (const QModelIndex& i : before)
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<int> removedBelow(rows.size());
    qsizetype seen = 0;
    qsizetype at = 0;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        for (; at < rows[k]; ++at)
            seen += marks[size_t(at)];
        removedBelow[k] = int(seen);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const int row = i.row();
        if (row >= total || marks[size_t(row)]) {
            after.append(QModelIndex());
            continue;
        }
        const auto k = std::lower_bound(rows.begin(), rows.end(), row) - rows.begin();
        after.append(index(row - removedBelow[k], i.column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void ItemList::clear()
{
    beginResetModel();
    m_texts.clear();
    m_checked = std::vector<bool>();
    m_everChecked = false;
    m_index.clear();
    m_published = 0;
    endResetModel();
}

bool ItemList::contains(const QString& text) const
{
    if (!m_index.isBuilt())
        m_index.build(m_texts);
    return m_index.contains(m_texts, text);
}

void ItemList::setHeaderText(const QString& text)
{
    m_headerText = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

int ItemList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_published;
}

int ItemList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ItemList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_published || index.column() != 0)
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        // A cell shows the start of its text, more than any widened column
        // holds: handing the view a line of megabytes would stall every paint.
        // The item keeps its whole text for the run, saving and copying.
        constexpr qsizetype MaxShownLength = 4096;
        TextRef shown = m_texts.ref(row);
        shown.length = std::min(shown.length, MaxShownLength);
        return shown.toString();
    }
    case Qt::CheckStateRole:
        return m_checked[size_t(row)] ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ItemList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_published)
        return false;
    setChecked(index.row() + 1, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ItemList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

QVariant ItemList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_headerText;
    return {};
}

} // namespace hostrake

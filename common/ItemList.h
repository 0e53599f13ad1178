#pragma once

#include "ItemTexts.h"
#include "TextIndex.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <vector>

class QTimer;

namespace hostrake {

// An ordered list of text items, numbered from 1: the model behind both lists
// of the main window. Items carry their text and a tick state, nothing else.
//
// Built for lists of millions of items:
//  - appends are published to views in batches, not one rowsInserted per
//    item, so a command that appends item by item while it yields stays fast
//    with a view attached. Batches follow each other closely enough that a
//    batch stays small and the window smooth, and far enough apart that a
//    view's fixed cost per batch stays a small share of the time;
//  - removing many items at once is one pass over the list, announced to
//    views once;
//  - texts are stored compactly (ItemTexts: one buffer, Latin-1 texts at one
//    byte per character), not as one QString each;
//  - contains() is backed by a hash table of the stored texts (TextIndex),
//    built on first use and kept in step by every change afterwards.
class ItemList : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ItemList(QObject* parent = nullptr);

    // ---- The list's own operations (1-based item numbers). ----
    int count() const { return int(m_texts.size()); }
    // Fails with "Index out of bounds" when item n does not exist.
    QString text(int n) const;
    bool isChecked(int n) const;
    void setChecked(int n, bool checked);
    void setAllChecked(bool checked);

    void append(const QString& text);
    void append(const QStringList& texts);
    // The same for views into texts held elsewhere, copied straight into the
    // list's storage.
    void append(const QList<QStringView>& texts);
    // The same for texts of Latin-1 bytes, one per character.
    void appendLatin1(const QList<QByteArrayView>& texts);
    // Fails with "Index out of bounds" when item n does not exist.
    void remove(int n);
    // Removes the items with the given numbers, which must be ascending and
    // distinct; the remaining items keep their order.
    void removeNumbers(const QList<int>& ascendingNumbers);
    // Removes every item whose mark is 1 (marks[n - 1] for item n; the others
    // hold 0); marks has one entry per item.
    void removeMarked(const std::vector<char>& marks);
    void clear();

    // True when an item has exactly this text (code unit by code unit).
    bool contains(const QString& text) const;

    // Header text of the list's single column; its width is the view's.
    void setHeaderText(const QString& text);

    // Publishes appended items to attached views now instead of at the next
    // event loop turn.
    void publishPending();

    // Fast read access to all texts (0-based), for writers and bulk readers;
    // a copy is a cheap snapshot that later changes to the list leave alone.
    const ItemTexts& texts() const { return m_texts; }

    // ---- QAbstractItemModel ----
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void checkNumber(int n) const;
    template <class Texts> void appendAll(const Texts& texts);
    void schedulePublish();
    void afterCompaction();

    ItemTexts m_texts;
    std::vector<bool> m_checked; // one bit per item
    bool m_everChecked = false;  // since the last clear()
    int m_published = 0;         // rows that views have been told about
    bool m_publishScheduled = false;
    QTimer* m_publishTimer = nullptr;

    mutable TextIndex m_index; // built by the first contains()

    QString m_headerText;
};

} // namespace hostrake

#pragma once

#include <QTableView>

namespace hostrake {

// How the window shows an ItemList: one column of texts under a header whose
// right edge the user drags to widen it, texts cut off at that edge, one
// selected row at most, nothing editable but the tick.
//
// A table rather than a tree: a tree keeps one layout entry per row and
// rebuilds them all after every batch of appended rows, which at ten million
// rows stalls the window for seconds. Here every row has the same fixed
// height, set from the font, so rows are found by arithmetic.
class ItemListView final : public QTableView {
    Q_OBJECT

public:
    explicit ItemListView(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitRowHeightToFont();
};

} // namespace hostrake

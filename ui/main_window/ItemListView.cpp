#include "ItemListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace hostrake {

ItemListView::ItemListView(QWidget* parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab moves on to the next control, not from cell to cell.
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    fitRowHeightToFont();

    QHeaderView* column = horizontalHeader();
    column->setStretchLastSection(false);
    column->setSectionResizeMode(QHeaderView::Interactive);
    column->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->setHighlightSections(false);
    column->setSectionsClickable(false);
}

void ItemListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowHeightToFont();
    QTableView::changeEvent(event);
}

void ItemListView::fitRowHeightToFont()
{
    // A row holds a check box and one line of text, sized as the item
    // delegate sizes such an item.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
    option.text = QStringLiteral("Xg");
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    // The header's own minimum follows its font and would make rows taller.
    // Not the row height itself: with Qt 6.4 a minimum equal to the rows'
    // height made loading ten million rows stall the window for seconds and
    // take some 580 MB more.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

} // namespace hostrake

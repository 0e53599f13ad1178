/*
 * Gives two list views, the main window, the splash and one progress bar accessible interfaces of
 * their own, chosen by a factory that is registered once with QAccessible. Each list is a table
 * whose children form a grid one row and one column larger than the model: a header row on top, a
 * row-number column at the left, and item cells at grid (row, column). ListAccessible creates a
 * ListCell on first request, registers it with QAccessible and caches its id by logical index. It
 * deletes cached cells when rows are inserted or removed, or on other structural changes, so a
 * cached cell never stands for another item. A cell keeps only its grid position and the view, and
 * re-reads the model on every query.
 */
#include "WindowAccessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTableView>

namespace hostrake {

namespace {

// Children of a list, numbered as the view numbers them when it reports its
// current cell: a grid of (rows + 1) × (columns + 1) with the header row on
// top and the (hidden) row-number column at the left.
struct GridPosition {
    int row;    // -1: the header row
    int column; // -1: the row-number column
};

// One child of a list: an item's cell, a column header, a row number or the
// corner between the headers. Keeps its place in the grid, not an index of
// the model, and checks it against the list on every question.
class ListCell final : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    ListCell(QTableView* view, GridPosition at)
        : m_view(view)
        , m_at(at)
    {
    }

    // Only upper bounds are checked, so header cells (row or column -1) stay valid even for an
    // empty model. An item cell at row 3 becomes invalid once the model shrinks to 3 rows.
    bool isValid() const override
    {
        if (!m_view || !m_view->model())
            return false;
        const QAbstractItemModel* model = m_view->model();
        return m_at.row < model->rowCount() && m_at.column < model->columnCount();
    }
    QObject* object() const override { return nullptr; }
    // For a list view the factory below returns a ListAccessible, so a cell's parent is its table.
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override
    {
        if (isItem())
            return QAccessible::Cell;
        // The corner (-1, -1) has neither a header text nor a place on screen.
        if (m_at.row < 0 && m_at.column < 0)
            return QAccessible::Pane;
        return m_at.row < 0 ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }

    // A row number is one-based: grid row 0 reads "1". The corner and any text other than the name
    // read as empty.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        if (isItem())
            return index().data(Qt::DisplayRole).toString();
        if (m_at.row < 0 && m_at.column >= 0)
            return m_view->model()->headerData(m_at.column, Qt::Horizontal).toString();
        if (m_at.column < 0 && m_at.row >= 0)
            return QString::number(m_at.row + 1);
        return {};
    }

    // Item rectangles come in viewport coordinates and are moved to global ones. Only column
    // headers of a visible header get a rectangle; row numbers and the corner get an empty one.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (isItem()) {
            const QRect r = m_view->visualRect(index());
            return r.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        const QHeaderView* header = m_view->horizontalHeader();
        if (m_at.row < 0 && m_at.column >= 0 && header->isVisible()) {
            const QRect r(header->sectionViewportPosition(m_at.column), 0,
                          header->sectionSize(m_at.column), header->height());
            return r.translated(header->mapToGlobal(QPoint(0, 0)));
        }
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        if (!isItem()) {
            // The row-number column never has a place on screen, so its cells and the corner are
            // always invisible.
            st.invisible = m_at.column < 0 || !m_view->horizontalHeader()->isVisible();
            return st;
        }
        const QModelIndex i = index();
        const QItemSelectionModel* selection = m_view->selectionModel();
        const Qt::ItemFlags flags = i.flags();
        st.selectable = flags.testFlag(Qt::ItemIsSelectable);
        st.focusable = true;
        st.selected = selection->isSelected(i);
        st.focused = selection->currentIndex() == i;
        const QVariant tick = i.data(Qt::CheckStateRole);
        // An item counts as checkable only when the model both allows ticking and reports a check
        // state.
        st.checkable = flags.testFlag(Qt::ItemIsUserCheckable) && tick.isValid();
        st.checked = tick.toInt() == Qt::Checked;
        // A cell scrolled out of the viewport reports itself invisible without leaving the tree.
        st.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(i));
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Header cells expose neither the table-cell nor the action interface.
        if (!isItem())
            return nullptr;
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // ---- QAccessibleTableCellInterface ----
    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // For an item these grid positions equal the model's row and column, since both are
    // non-negative.
    int columnIndex() const override { return m_at.column; }
    int rowIndex() const override { return m_at.row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // ---- QAccessibleActionInterface ----
    // "Toggle" first: it is the default action, the one a screen reader
    // performs on a check box.
    QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
    // Toggle treats only Checked as ticked, so an unchecked or partially checked item becomes
    // Checked. Set Focus makes the item current and selects its whole row, clearing any other
    // selection.
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        const QModelIndex i = index();
        if (name == toggleAction()) {
            const bool ticked = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_view->model()->setData(i, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        } else if (name == setFocusAction()) {
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

private:
    bool isItem() const { return m_at.row >= 0 && m_at.column >= 0; }
    QModelIndex index() const { return m_view->model()->index(m_at.row, m_at.column); }

    // A QPointer becomes null when the view is destroyed, which makes isValid false and keeps the
    // other methods from touching the view.
    QPointer<QTableView> m_view;
    GridPosition m_at;
};

// A list: a table whose cells are made and registered when first asked for,
// and dropped when rows move under them.
class ListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListAccessible(QWidget* view)
        : QAccessibleWidget(view, QAccessible::Table)
    {
    }
    // The cells are registered with QAccessible, so they are deleted through it by id rather than
    // directly.
    ~ListAccessible() override { dropCells(); }

    QTableView* view() const { return static_cast<QTableView*>(widget()); }
    QAbstractItemModel* model() const { return view()->model(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // One extra column for row numbers; with no model the grid is empty.
    int gridColumns() const { return model() ? model()->columnCount() + 1 : 0; }

    int childCount() const override
    {
        // With 3 rows and 2 columns: (3 + 1) × 3 = 12 children.
        return model() ? (model()->rowCount() + 1) * gridColumns() : 0;
    }

    // A cached id is reused so that a client gets the same interface for the same child. Logical
    // index 7 with 3 grid columns maps to row 7/3 − 1 = 1 and column 7%3 − 1 = 0.
    QAccessibleInterface* child(int logicalIndex) const override
    {
        if (!model() || logicalIndex < 0 || logicalIndex >= childCount())
            return nullptr;
        if (const auto it = m_cells.constFind(logicalIndex); it != m_cells.cend())
            return QAccessible::accessibleInterface(*it);
        const int columns = gridColumns();
        auto* cell = new ListCell(view(), {logicalIndex / columns - 1, logicalIndex % columns - 1});
        m_cells.insert(logicalIndex, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    // Cells that were never requested cannot be asked about, so a scan over the cache is enough.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Every cell handed out is registered here until rows move under it.
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        }
        return -1;
    }

    // Hit testing goes through the viewport, so only item cells are ever found, never headers.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex i = view()->indexAt(p);
        return i.isValid() ? cellAt(i.row(), i.column()) : nullptr;
    }

    // Only the current item of a focused view is reported as the focus.
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (view()->hasFocus() && current.isValid())
            return cellAt(current.row(), current.column());
        return nullptr;
    }

    // ---- QAccessibleTableInterface ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (!model() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        // The inverse of child(): row 1, column 0 with 3 grid columns gives (1 + 1) × 3 + 0 + 1 =
        // 7.
        return child((row + 1) * gridColumns() + column + 1);
    }
    int selectedCellCount() const override
    {
        // Counts selected indexes, so a selected row of 3 columns counts 3 cells.
        return int(view()->selectionModel()->selectedIndexes().size());
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
        for (const QModelIndex& i : selected)
            cells.append(cellAt(i.row(), i.column()));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return model() ? model()->columnCount() : 0; }
    int rowCount() const override { return model() ? model()->rowCount() : 0; }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        const QModelIndexList selected = view()->selectionModel()->selectedColumns();
        for (const QModelIndex& i : selected)
            columns.append(i.column());
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const QModelIndexList selected = view()->selectionModel()->selectedRows();
        for (const QModelIndex& i : selected)
            rows.append(i.row());
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        return view()->selectionModel()->isColumnSelected(column, QModelIndex());
    }
    bool isRowSelected(int row) const override
    {
        return view()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    // Like Set Focus, this makes row's first item current and selects the whole row, clearing
    // other selections.
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        view()->selectionModel()->setCurrentIndex(model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
        return true;
    }
    // Column selection is not offered; selecting or unselecting a column always reports failure.
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        view()->selectionModel()->select(model()->index(row, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // Data changes keep the cells and only announce them. Inserted or removed rows shift every
        // later row. Any other change, such as a reset or a column change, may alter the grid's
        // shape, so all cached cells are dropped.
        switch (event->modelChangeType()) {
        case QAccessibleTableModelChangeEvent::DataChanged:
            announceTicks(event->firstRow(), event->lastRow());
            break;
        case QAccessibleTableModelChangeEvent::RowsInserted:
        case QAccessibleTableModelChangeEvent::RowsRemoved:
            // Rows after the insertion or removal moved: their cells now
            // stand for other items.
            dropCellsFromRow(event->firstRow());
            break;
        default:
            dropCells();
            break;
        }
    }

private:
    // The lists change only the tick of an existing item, so a changed item
    // is announced as a changed "checked" state. Ticking or unticking a
    // whole long list at once is not announced item by item.
    void announceTicks(int first, int last) const
    {
        // A range of at most 64 rows is announced: rows 0 to 63 pass, while rows 0 to 64
        // (difference 64) are skipped entirely.
        constexpr int MaxAnnounced = 64;
        if (first < 0 || last < first || last - first >= MaxAnnounced)
            return;
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column < columnCount(); ++column) {
                QAccessibleInterface* cell = cellAt(row, column);
                if (!cell)
                    continue;
                // The flag marks which state changed, not its new value; clients read the value
                // from the cell.
                QAccessible::State changed;
                changed.checked = true;
                QAccessibleStateChangeEvent event(cell, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
    }

    void dropCellsFromRow(int firstRow)
    {
        const int columns = gridColumns();
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            // The key is turned back into a grid row. With 3 grid columns, key 7 is row 1 and is
            // dropped when firstRow is 1. Header keys give row -1 and survive. With no model there
            // are no columns, and nothing is dropped.
            if (columns > 0 && it.key() / columns - 1 >= firstRow) {
                QAccessible::deleteAccessibleInterface(*it);
                it = m_cells.erase(it);
            } else {
                ++it;
            }
        }
    }

    void dropCells()
    {
        // as_const avoids detaching the hash just to iterate it.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Mutable because child() const creates cells on demand and caches them.
    mutable QHash<int, QAccessible::Id> m_cells; // logical index -> registered cell
};

QList<QAccessibleInterface*> ListCell::columnHeaderCells() const
{
    QAccessibleInterface* list = parent();
    // The column header of column c sits in grid row -1, at logical index (−1 + 1) × columns + c +
    // 1 = c + 1.
    if (QAccessibleInterface* header = list ? list->child(m_at.column + 1) : nullptr)
        return {header};
    return {};
}

// The main window: a frame, whose children include a list's context menu
// while it is open. A menu is a window of its own and would otherwise hang
// outside the tree that an assistive client walks down from the application.
class MainWindowAccessible final : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    int childCount() const override
    {
        // The open menu is counted as one extra child after the widget's own children.
        return QAccessibleWidget::childCount() + (openMenu() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override
    {
        // The menu takes the index just past the last widget child; other indexes go to the base
        // class.
        if (index == QAccessibleWidget::childCount()) {
            if (QMenu* menu = openMenu())
                return QAccessible::queryAccessibleInterface(menu);
        }
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only a menu that is currently open is found this way; a closed one falls through to the
        // base class.
        if (child && child->object() && child->object() == openMenu())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QMenu* openMenu() const
    {
        // Only menus whose parent is the main window itself are found, and only the first visible
        // one.
        const QList<QMenu*> menus = widget()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
        for (QMenu* menu : menus) {
            if (menu->isVisible())
                return menu;
        }
        return nullptr;
    }
};

// Other objects get nullptr, which leaves them to other factories and to Qt's built-in interfaces.
QAccessibleInterface* windowAccessibility(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // The class name is the meta-object's name, namespace included.
    if (className == QLatin1String("hostrake::ItemListView"))
        return new ListAccessible(widget);
    if (className == QLatin1String("hostrake::Form1"))
        return new MainWindowAccessible(widget);
    // The splash is a window of its own, shown before the main window.
    if (className == QLatin1String("hostrake::Splash"))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    // The window's progress bar only shows how far a run is: a display with
    // a name, not a value the user can step up or down.
    if (className == QLatin1String("QProgressBar") &&
        object->objectName() == QLatin1String("ProgressBar1"))
        return new QAccessibleWidget(widget, QAccessible::ProgressBar);
    return nullptr;
}

} // namespace

void InstallWindowAccessibility()
{
    // A function-local static is initialised exactly once, even with concurrent callers, so the
    // factory is never installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessibility);
        return true;
    }();
    // The flag exists only to run the initialiser; this silences the unused-variable warning.
    Q_UNUSED(installed);
}

} // namespace hostrake

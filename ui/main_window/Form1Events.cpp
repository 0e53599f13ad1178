// List editing by double-click and Delete, and the window's pointer feedback.

#include "Form1.h"

#include "ResultFile.h"
#include "UrlInputCommands.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace hostrake {

void Form1::setShape(PointerShape shape)
{
    m_shape = shape;
    switch (shape) {
    case PointerShape::Default:
        unsetCursor();
        break;
    case PointerShape::Busy:
        setCursor(Qt::WaitCursor);
        break;
    case PointerShape::Hand:
        setCursor(m_handCursor);
        break;
    case PointerShape::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void Form1::pointerMovedOver(PointerShape target)
{
    if (m_shape == PointerShape::Busy || m_shape == target)
        return;
    setShape(target);
}

void Form1::removeSelectedItem(QTableView* view, ItemList& list)
{
    // Removing ignores every failure: no selected item, or a list that
    // changed under the selection, simply removes nothing.
    try {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        list.remove(rows.first().row() + 1);
    } catch (...) {
    }
}

void Form1::ListView1_DblClick()
{
    removeSelectedItem(m_listView1, m_urls);
}

void Form1::ListView2_DblClick()
{
    removeSelectedItem(m_listView2, m_results);
}

void Form1::ListView1_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == Qt::Key_Delete)
        removeSelectedItem(m_listView1, m_urls);
}

void Form1::ListView2_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == Qt::Key_Delete)
        removeSelectedItem(m_listView2, m_results);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && event->type() == QEvent::MouseMove) {
        pointerMovedOver(PointerShape::Hand);
        // Keep the move from reaching the window's background, which would
        // put the default pointer back; a drag still goes to the button.
        return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    }
    if (button && event->type() == QEvent::FocusIn)
        m_focusFrame->setWidget(button);
    else if (button && event->type() == QEvent::FocusOut && m_focusFrame->widget() == button)
        m_focusFrame->setWidget(nullptr);

    for (QTableView* view : {m_listView1, m_listView2}) {
        if (watched != view && watched != view->viewport() && watched != view->horizontalHeader())
            continue;
        switch (event->type()) {
        case QEvent::MouseMove:
            pointerMovedOver(PointerShape::Default);
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (view == m_listView1 && watched == view->viewport())
                return dropFiles(event);
            break;
        case QEvent::ToolTip:
            if (view == m_listView1 && watched == view->viewport())
                return showItemText(view, event);
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == view->viewport()) {
                if (view == m_listView1)
                    ListView1_DblClick();
                else
                    ListView2_DblClick();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (watched == view) {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (view == m_listView1)
                    ListView1_KeyDown(key->key(), key->modifiers());
                else
                    ListView2_KeyDown(key->key(), key->modifiers());
                // Shift+F10 opens the context menu, as the Menu key does;
                // Ctrl+F1 shows the current item's whole text, as resting
                // the pointer on an item does in the URL list.
                const Qt::KeyboardModifiers mods =
                    key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
                if (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
                    showListMenu(view, keyboardMenuPosition(view));
                    return true;
                }
                if (key->key() == Qt::Key_F1 && mods == Qt::ControlModifier) {
                    const QModelIndex current = view->currentIndex();
                    if (current.isValid()) {
                        view->scrollTo(current);
                        const QRect cell = view->visualRect(current);
                        showItemTip(view, current,
                                    view->viewport()->mapToGlobal(cell.bottomLeft()));
                    }
                    return true;
                }
            }
            break;
        case QEvent::ContextMenu: {
            // A right-click reaches the viewport, the Menu key the list
            // itself; a click on the header has no menu.
            const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            if (watched == view->viewport()) {
                showListMenu(view, menuEvent->globalPos());
                return true;
            }
            if (watched == view && menuEvent->reason() == QContextMenuEvent::Keyboard) {
                showListMenu(view, keyboardMenuPosition(view));
                return true;
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Form1::showItemText(QTableView* view, QEvent* event)
{
    const auto* help = static_cast<QHelpEvent*>(event);
    showItemTip(view, view->indexAt(help->pos()), help->globalPos());
    return true;
}

void Form1::showItemTip(QTableView* view, const QModelIndex& index, const QPoint& globalPos)
{
    // A URL is often wider than its column: the item shows its whole text
    // as a tooltip, in lines as wide as the list. Escaped, so a URL holding
    // markup shows as written, and capped, so a line of megabytes cannot
    // stall the window.
    constexpr int MaxTipLength = 2000;
    QString text = index.data(Qt::DisplayRole).toString();
    if (text.size() > MaxTipLength)
        text = text.left(MaxTipLength) + QChar(0x2026);
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(globalPos,
                       itemTipText(text, QFontMetrics(QToolTip::font()), view->viewport()->width()),
                       view->viewport(), view->visualRect(index));
}

QString Form1::itemTipText(const QString& text, const QFontMetrics& metrics, int width)
{
    const auto isSeparator = [](QChar c) { return QStringView(u"/?&=#;,.-_+: ").contains(c); };
    // Never narrower than a few words, whatever the list's width.
    width = std::max(width, 20 * metrics.averageCharWidth());
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        qsizetype afterSeparator = -1;
        int lineWidth = 0;
        while (end < text.size()) {
            const int advance = metrics.horizontalAdvance(text.at(end));
            // Never between the halves of a surrogate pair.
            if (end > start && lineWidth + advance > width && !text.at(end).isLowSurrogate())
                break;
            lineWidth += advance;
            if (isSeparator(text.at(end)))
                afterSeparator = end + 1;
            ++end;
        }
        if (end < text.size() && afterSeparator > start + (end - start) / 2)
            end = afterSeparator;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    if (lines.size() <= 1)
        return Qt::convertFromPlainText(text);
    // Lines that the tooltip does not wrap again: it would squeeze a text of
    // few lines into a narrower column.
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

QPoint Form1::keyboardMenuPosition(QTableView* view)
{
    // Below the current item when it is in sight, else the list's top left.
    const QRect cell = view->visualRect(view->currentIndex());
    QWidget* viewport = view->viewport();
    if (cell.isValid() && viewport->rect().intersects(cell))
        return viewport->mapToGlobal(QPoint(cell.left(), cell.bottom()));
    return viewport->mapToGlobal(QPoint(0, 0));
}

void Form1::showListMenu(QTableView* view, const QPoint& globalPos)
{
    // The list's actions ("Tick all", "Untick all", ...) in a menu of the
    // window, where assistive clients find it while it is open.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ListMenu"));
    menu.addActions(view->actions());
    if (!menu.isEmpty())
        menu.exec(globalPos);
}

bool Form1::dropFiles(QEvent* event)
{
    auto* drop = static_cast<QDropEvent*>(event);
    QStringList paths;
    const QList<QUrl> urls = drop->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    // Loading lets events run; finish the drop first so the source is not
    // kept waiting for the whole load.
    if (event->type() == QEvent::Drop)
        loadFiles(paths);
    return true;
}

void Form1::loadFiles(const QStringList& paths)
{
    QMetaObject::invokeMethod(
        this,
        [this, paths] { runCommand([this, paths] { m_urlInput->ListView1_OLEDragDrop(paths); }); },
        Qt::QueuedConnection);
}

void Form1::mouseMoveEvent(QMouseEvent* event)
{
    pointerMovedOver(PointerShape::Default);
    QWidget::mouseMoveEvent(event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closing ends the program at once, also while a command is letting
    // events run: its remaining work is dropped, nothing is saved.
    // An unfinished save's temporary file is removed first.
    if (m_runningCommands > 0) {
        ResultFile::removeUnfinished();
        std::_Exit(0);
    }
}

} // namespace hostrake

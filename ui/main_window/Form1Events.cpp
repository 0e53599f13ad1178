// List editing by double-click and Delete, and the window's pointer feedback.

#include "Form1.h"

#include "ResultFile.h"
#include "UrlInputCommands.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFocusFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>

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
            }
            break;
        default:
            break;
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Form1::showItemText(QTableView* view, QEvent* event)
{
    // A URL is often wider than its column: the item under the pointer shows
    // its whole text as a tooltip. Escaped, so a URL holding markup shows as
    // written, and capped, so a line of megabytes cannot stall the window.
    constexpr int MaxTipLength = 2000;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view->indexAt(help->pos());
    QString text = index.data(Qt::DisplayRole).toString();
    if (text.size() > MaxTipLength)
        text = text.left(MaxTipLength) + QChar(0x2026);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text), view->viewport(),
                           view->visualRect(index));
    return true;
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

#include "QtDialogs.h"

#include "FileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>

namespace hostrake {

void QtDialogs::keepTitleVisible(QMessageBox& box)
{
    // A box sized to a short text ("Done.") is narrower than its title bar
    // needs: the window manager then shows the title cut to "..." or not at
    // all. Room for the title in a bold font, the window's icon and three
    // title-bar buttons, held by an empty row below the box's contents.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

MessageAnswer QtDialogs::messageBox(const QString& text, const QString& title,
                                    MessageButtons buttons, MessageIcon icon,
                                    MessageAnswer defaultButton)
{
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, text, QMessageBox::NoButton, m_parent);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultButton == MessageAnswer::No ? QMessageBox::No
                                                                : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    box.setTextFormat(Qt::PlainText);
    keepTitleVisible(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        // Closing a Yes/No box with Escape or the title bar counts as No.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : QString();
}

QString QtDialogs::joinSelection(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    if (paths.size() == 1)
        return paths.first();
    // The answer names one folder, so files from several folders are named
    // relative to the deepest folder they all lie in (at worst the root).
    QString folder = QFileInfo(paths.first()).absolutePath();
    const auto holds = [](const QString& dir, const QString& path) {
        return dir == QLatin1String("/") || path.startsWith(dir + QLatin1Char('/'));
    };
    for (const QString& p : paths) {
        const QString path = QFileInfo(p).absoluteFilePath();
        while (!holds(folder, path))
            folder = QFileInfo(folder).absolutePath();
    }
    const QDir dir(folder);
    QString joined = folder;
    for (const QString& p : paths)
        joined += QChar(u'\0') + dir.relativeFilePath(QFileInfo(p).absoluteFilePath());
    return joined;
}

QString QtDialogs::openFileName(const FileDialogSetup& setup)
{
    FileChooser dialog(m_parent, setup, QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return joinSelection(dialog.chosenFiles());
}

QString QtDialogs::saveFileName(const FileDialogSetup& setup)
{
    FileChooser dialog(m_parent, setup, QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.chosenFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace hostrake

#include "QtDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace hostrake {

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

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultText)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : QString();
}

QStringList QtDialogs::nameFilters(const QString& barSeparated)
{
    const QStringList parts = barSeparated.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, also those without a dot in their name.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

QString QtDialogs::joinSelection(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    if (paths.size() == 1)
        return paths.first();
    QString joined = QFileInfo(paths.first()).absolutePath();
    for (const QString& p : paths)
        joined += QChar(u'\0') + QFileInfo(p).fileName();
    return joined;
}

static void setUp(QFileDialog& dialog, const FileDialogSetup& setup)
{
    dialog.setWindowTitle(setup.title);
    const QStringList filters = QtDialogs::nameFilters(setup.filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the command asks by itself
}

QString QtDialogs::openFileName(const FileDialogSetup& setup)
{
    QFileDialog dialog(m_parent);
    setUp(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that names no file comes back too; the reader checks it.
    dialog.setFileMode((setup.flags & FileDialogFlag::AllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                        : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return joinSelection(dialog.selectedFiles());
}

QString QtDialogs::saveFileName(const FileDialogSetup& setup)
{
    QFileDialog dialog(m_parent);
    setUp(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace hostrake

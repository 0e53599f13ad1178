#include "FileChooser.h"

#include <QAbstractItemView>
#include <QFileInfo>

namespace hostrake {

FileChooser::FileChooser(QWidget* parent, const FileDialogSetup& setup, AcceptMode mode)
    : QFileDialog(parent)
{
    // The widget dialog behaves the same on every desktop and lets a typed
    // name through; the hidden details keep the filter texts as written.
    setOptions(DontUseNativeDialog | DontConfirmOverwrite | HideNameFilterDetails);
    setWindowTitle(setup.title);
    setAcceptMode(mode);
    // The existing-files mode refuses a name that names no file with its own
    // box; any-file mode lets it through, and the views below still allow
    // picking several files with Ctrl or Shift.
    setFileMode(AnyFile);
    if (mode == AcceptOpen && (setup.flags & FileDialogFlag::AllowMultiSelect)) {
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
            if (view->objectName() == QLatin1String("listView") ||
                view->objectName() == QLatin1String("treeView"))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    const QStringList filters = nameFilters(setup.filter);
    setNameFilters(filters);
    if (!filters.isEmpty())
        selectNameFilter(filters.first());
    if (!setup.fileName.isEmpty())
        selectFile(setup.fileName);
}

QStringList FileChooser::nameFilters(const QString& barSeparated)
{
    const QStringList parts = barSeparated.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // The dialog shows what stands before the last parentheses and
        // filters by what stands inside them.
        filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

void FileChooser::accept()
{
    const QStringList files = selectedFiles();
    // One typed folder opens that folder, as the dialog does by itself; in
    // the save mode the dialog keeps its own checks.
    if (acceptMode() == AcceptSave || files.isEmpty() ||
        (files.size() == 1 && QFileInfo(files.first()).isDir())) {
        QFileDialog::accept();
        m_chosen = result() == Accepted ? selectedFiles() : QStringList();
        return;
    }
    m_chosen = files;
    // Typed names go through even where no such file exists (the loader
    // reports those); QFileDialog::accept would refuse them.
    QDialog::accept(); // NOLINT(bugprone-parent-virtual-call)
}

} // namespace hostrake

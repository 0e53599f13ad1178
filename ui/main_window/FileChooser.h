#pragma once

#include "Dialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace hostrake {

// Qt's own (not the desktop's) file dialog, set up from a FileDialogSetup.
// In the open mode it hands back whatever the user chose or typed, also a
// name that names no file, so that the reader's existence check reports it,
// and it keeps every chosen file's own folder.
class FileChooser final : public QFileDialog {
    Q_OBJECT
public:
    FileChooser(QWidget* parent, const FileDialogSetup& setup, AcceptMode mode);

    // The chosen files as full paths, once the dialog has been accepted.
    QStringList chosenFiles() const { return m_chosen; }

    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|" as name filters whose
    // visible part is exactly the description ("All Files (*.*)"); "*.*"
    // matches every file, also those without a dot in their name.
    static QStringList nameFilters(const QString& barSeparated);

    void accept() override;

private:
    QStringList m_chosen;
};

} // namespace hostrake

#pragma once

#include "Dialogs.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace hostrake {

// The real modal boxes and file dialogs, parented to the main window.
class QtDialogs final : public Dialogs {
public:
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    MessageAnswer messageBox(const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon icon, MessageAnswer defaultButton) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFileName(const FileDialogSetup& setup) override;
    QString saveFileName(const FileDialogSetup& setup) override;

    // Joins chosen files the way the open command reads them: one full path
    // for one file; otherwise the folder, then each name, separated by NUL.
    static QString joinSelection(const QStringList& paths);
    // Widens a message box so that its title bar can show the whole title.
    static void keepTitleVisible(QMessageBox& box);

private:
    QPointer<QWidget> m_parent;
};

} // namespace hostrake

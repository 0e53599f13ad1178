#pragma once

#include "Dialogs.h"

namespace hostrake {

// The one file dialog object of the main window, shared by the open and save
// commands. Like the control it stands for, it keeps its properties between
// uses; each command sets all of them before showing it, and reads the answer
// back from fileName().
class CommonDialog {
public:
    explicit CommonDialog(Dialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }

    void setFileName(const QString& name) { m_setup.fileName = name; }
    QString fileName() const { return m_setup.fileName; }
    void setFlags(quint32 flags) { m_setup.flags = flags; }
    quint32 flags() const { return m_setup.flags; }
    void setDialogTitle(const QString& title) { m_setup.title = title; }
    void setFilter(const QString& filter) { m_setup.filter = filter; }
    QString filter() const { return m_setup.filter; }

    void showOpen() { m_setup.fileName = m_dialogs.openFileName(m_setup); }
    void showSave() { m_setup.fileName = m_dialogs.saveFileName(m_setup); }

private:
    Dialogs& m_dialogs;
    FileDialogSetup m_setup;
};

} // namespace hostrake

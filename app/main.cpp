#include "AppInfo.h"
#include "CommandLine.h"
#include "DesktopStartup.h"
#include "Form1.h"
#include "QSettingsStore.h"
#include "QtClipboard.h"
#include "QtDialogs.h"
#include "ResultFile.h"
#include "ThrottledEventPump.h"

#include <QApplication>

#include <cstdio>

using namespace hostrake;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    QApplication::setApplicationVersion(QStringLiteral(HOSTRAKE_VERSION));
    // Lets window managers and Wayland match the window to its desktop entry
    // and icon.
    QGuiApplication::setDesktopFileName(AppInfo::applicationId());
    // The folder of the real executable: /proc/self/exe, so a start through
    // a symbolic link such as /usr/bin/hostrake still finds the files that
    // lie beside the program itself.
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (qEnvironmentVariableIsSet(PrintProgramFolderVariable)) {
        std::printf("%s\n", qPrintable(programFolder));
        return 0;
    }
    const QStringList files = filesToOpen(QCoreApplication::arguments());
    // Ended by a signal (a logout, kill, Ctrl+C in the terminal) while a
    // save runs: its temporary file goes first, the old file stays.
    ResultFile::removeUnfinishedOnSignals();

    QtDialogs dialogs;
    QtClipboard clipboard;
    ThrottledEventPump pump;
    // Owns the splash window: destroyed before the application object.
    const std::unique_ptr<StartupEnvironment> startup = makeDesktopStartup(dialogs);
    // The window's own per-user setting, in the store the splash uses.
    QSettingsStore settings;
    Form1 form({dialogs, clipboard, pump, *startup, programFolder, &settings});
    dialogs.setParentWindow(&form);
    form.Form_Load();
    form.show();
    // Loaded once the window is up, as if dropped on the URL list.
    if (!files.isEmpty())
        form.loadFiles(files);
    return app.exec();
}

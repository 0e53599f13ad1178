#include "Form1.h"
#include "QtClipboard.h"
#include "QtDialogs.h"
#include "ThrottledEventPump.h"
#include "DesktopStartup.h"

#include <QApplication>

using namespace hostrake;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hostrake"));

    QtDialogs dialogs;
    QtClipboard clipboard;
    ThrottledEventPump pump;
    // Owns the splash window: destroyed before the application object.
    const std::unique_ptr<StartupEnvironment> startup = makeDesktopStartup(dialogs);
    Form1 form({dialogs, clipboard, pump, *startup, QCoreApplication::applicationDirPath()});
    dialogs.setParentWindow(&form);
    form.Form_Load();
    form.show();
    return app.exec();
}

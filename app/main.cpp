#include "Form1.h"
#include "QtClipboard.h"
#include "QtDialogs.h"
#include "StartupEnvironment.h"

#include <QApplication>

using namespace hostrake;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hostrake"));

    QtDialogs dialogs;
    QtClipboard clipboard;
    NullStartupEnvironment startup;
    Form1 form({dialogs, clipboard, startup, QCoreApplication::applicationDirPath()});
    dialogs.setParentWindow(&form);
    form.Form_Load();
    form.show();
    return app.exec();
}

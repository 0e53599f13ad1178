#include "StartupRoutines.h"

#include "AppInfo.h"
#include "BrowserLauncher.h"
#include "CommandRunner.h"
#include "Dialogs.h"
#include "RandomSource.h"
#include "SkinFramework.h"
#include "WidgetBackground.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

#include <cmath>

namespace hostrake {

bool PingReplyFound(const QString& output)
{
    return output.contains(QLatin1String("bytes="), Qt::CaseInsensitive) ||
           output.contains(QLatin1String("bytes from"), Qt::CaseInsensitive);
}

void CheckOnline(CommandRunner& commands, Dialogs& dialogs)
{
    const QString output = commands.output(OnlineCheckCommand(), true, false);
    // An empty capture means the ping printed nothing or could not run at
    // all: no reply either way, so it warns like a timeout does.
    if (!PingReplyFound(output))
        dialogs.inform(OfflineWarningText());
}

QString SkinPath(const QString& programFolder)
{
    return programFolder + QStringLiteral("/x/o.cjs");
}

void ApplySkin(QWidget& mainWindow, const QString& programFolder, SkinFramework& skin)
{
    if (!IsOrdinaryFile(SkinPath(programFolder)))
        return;

    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    SetBackgroundColour(mainWindow, buttonFace);
    const QList<QWidget*> controls = mainWindow.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control) ||
            qobject_cast<QGroupBox*>(control) || qobject_cast<QLabel*>(control))
            SetBackgroundColour(*control, buttonFace);
    }

    skin.loadSkin(SkinPath(programFolder), QString());
    skin.setOptions(skin.options() | SkinOption::Enabled);
    skin.setApplyToDialogs(true);
    skin.setRejectDamaged(true);
    skin.attachWindow(mainWindow);
}

int HomePageDraw(double r)
{
    // A source that strays outside [0, 1) still gives a number in range.
    const double n = std::floor(r * 100.0) + 1;
    return n >= 100 ? 100 : n >= 1 ? int(n) : 1;
}

void MaybeOpenHomePage(RandomSource& random, BrowserLauncher& browser)
{
    if (HomePageDraw(random.next()) == HomePageNumber)
        browser.open(AppInfo::homePage());
}

bool IsDevelopmentRun()
{
#ifdef HOSTRAKE_DEVELOPMENT_RUN
    return true;
#else
    return false;
#endif
}

bool IsOrdinaryFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

QString FirstOrdinaryFile(const QString& folder)
{
    // Without QDir::System the listing leaves out FIFOs, sockets, devices
    // and dangling links; without QDir::Hidden, dot files.
    if (folder.isEmpty())
        return {};
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : names.first();
}

} // namespace hostrake

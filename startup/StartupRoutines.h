#pragma once

#include <QString>

class QWidget;

namespace hostrake {

class BrowserLauncher;
class CommandRunner;
class Dialogs;
class RandomSource;
class SkinFramework;

// The host whose echo reply tells that the machine is online.
inline QString OnlineCheckHost()
{
    return QStringLiteral("www.google.com");
}
// One echo request with a three-second deadline, so an offline machine does
// not hold the start-up longer than that.
inline QString OnlineCheckCommand()
{
    return QStringLiteral("ping -c 1 -w 3 ") + OnlineCheckHost();
}
inline QString OfflineWarningText()
{
    return QStringLiteral("You must be online to use this software accurately.");
}

// True when the output of a ping command holds an echo reply line: the
// Windows form "... bytes=32 ..." or the Unix form "64 bytes from ...",
// in any case of letters.
bool PingReplyFound(const QString& output);

// Pings a well-known host once and warns in one box when no reply came back.
// The warning only informs: start-up goes on either way.
void CheckOnline(CommandRunner& commands, Dialogs& dialogs);

// The skin file's path: "x/o.cjs" in the program's folder.
QString SkinPath(const QString& programFolder);

// When the skin file lies beside the program, gives the window (and its
// labels, check boxes, radio buttons and group boxes) the button colour as
// background, then loads the skin into the engine and attaches it to the
// window. Otherwise leaves everything as it is.
void ApplySkin(QWidget& mainWindow, const QString& programFolder, SkinFramework& skin);

// About one start in a hundred hands the home page to the default browser.
void MaybeOpenHomePage(RandomSource& random, BrowserLauncher& browser);
// The draw of MaybeOpenHomePage: a number from 1 to 100 for r in [0, 1).
int HomePageDraw(double r);
constexpr int HomePageNumber = 7;

// True in a development build (the HOSTRAKE_DEVELOPMENT_RUN switch): the
// splash is then shown for a tenth of its time. Never true in a release.
bool IsDevelopmentRun();

// True for a regular, non-hidden file (or a link to one). Folders, hidden
// files, FIFOs, sockets and devices do not count.
bool IsOrdinaryFile(const QString& path);
// The name of the first ordinary file in a folder, by name in code-unit
// order (so "B.png" comes before "a.png"); the empty text when there is none.
QString FirstOrdinaryFile(const QString& folder);

} // namespace hostrake

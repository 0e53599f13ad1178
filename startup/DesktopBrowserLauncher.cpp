#include "DesktopBrowserLauncher.h"

#include <QDesktopServices>
#include <QUrl>

namespace hostrake {

void DesktopBrowserLauncher::open(const QString& address)
{
    // The handler (xdg-open on Linux) is started detached; a missing handler
    // only makes this return false, which start-up has no use for.
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

} // namespace hostrake

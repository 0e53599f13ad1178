#include "AppIcon.h"

#include "AppInfo.h"

namespace hostrake {

QIcon appIcon()
{
    const QString id = AppInfo::applicationId();
    if (QIcon::hasThemeIcon(id))
        return QIcon::fromTheme(id);
    // Qt reads no SVG without its SVG module, so the built-in copy is the
    // rendered sizes of the same picture.
    QIcon icon;
    for (const char* size :
         {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
        icon.addFile(QStringLiteral(":/icons/") + QLatin1String(size) + QLatin1Char('/') + id +
                     QStringLiteral(".png"));
    return icon;
}

} // namespace hostrake

/*
 * Asks stat for an entry, turning every failure and any exception into false.
 */
#include "FileExists.h"

#include <sys/stat.h>

#include <QFile>

namespace hostrake {

bool FileExists(const QString& path) noexcept
{
    try {
        if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
            return false;
        const QByteArray native = QFile::encodeName(path);
        // An embedded NUL would end the C string early, naming another path.
        if (native.contains('\0'))
            return false;
        struct stat info {};
        return ::stat(native.constData(), &info) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace hostrake

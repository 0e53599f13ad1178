#include "HandCursor.h"

#include "RegularFile.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace hostrake {

std::optional<QCursor> loadCursorFile(const QString& path)
{
    // Only a regular file: a pipe or a device would hold up the start-up.
    QFile file;
    if (OpenRegularFile(file, path) != RegularOpen::Opened)
        return std::nullopt;
    const QByteArray header = file.peek(14);
    QImageReader reader(&file, "cur");
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // The first directory entry of a cursor file holds the hot spot where an
    // icon holds its planes and bit count.
    int hotX = -1;
    int hotY = -1;
    if (header.size() == 14 && qFromLittleEndian<quint16>(header.constData() + 2) == 2) {
        hotX = qFromLittleEndian<quint16>(header.constData() + 10);
        hotY = qFromLittleEndian<quint16>(header.constData() + 12);
        if (hotX >= image.width() || hotY >= image.height())
            hotX = hotY = -1;
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

} // namespace hostrake

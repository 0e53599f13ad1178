#include "FileToList.h"

#include "DecompressingDevice.h"
#include "Dialogs.h"
#include "EventPump.h"
#include "FileExists.h"
#include "ItemList.h"
#include "LineBlockReader.h"
#include "RuntimeFailure.h"

#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace hostrake {

void AppendDeviceLines(ItemList& list, QIODevice& device, EventPump& pump, qint64 blockSize,
                       qint64 maxLineBytes)
{
    // A compressed file (gzip, bzip2, xz, zstd) is known by its first bytes
    // and read decompressed; a corrupt or truncated one fails as a read does.
    const std::unique_ptr<QIODevice> decompressed = OpenDecompressing(device);
    LineBlockReader reader(decompressed ? *decompressed : device, blockSize);
    reader.setMaxLineBytes(maxLineBytes);
    QList<QStringView> lines;
    QList<QByteArrayView> asciiLines;
    while (reader.next(lines, asciiLines)) {
        if (asciiLines.isEmpty())
            list.append(lines);
        else
            list.appendLatin1(asciiLines);
        pump.yield();
    }
    // Reported once the rest of the file is in the list.
    if (reader.longLines() > 0)
        throw RuntimeFailure(
            FailureNumber::Overflow,
            QStringLiteral("Line %1 is too long (over %2 bytes) and was skipped%3")
                .arg(reader.firstLongLine())
                .arg(reader.maxLineBytes())
                .arg(reader.longLines() > 1
                         ? QStringLiteral("; %1 lines were skipped in all").arg(reader.longLines())
                         : QString()));
}

void LoadFileToList(ItemList& list, const QString& path, Dialogs& dialogs, EventPump& pump)
{
    if (!FileExists(path)) {
        dialogs.inform(QStringLiteral("File not found"));
        return;
    }
    // A pipe or a device is refused: opening a pipe waits for a writer and
    // reading it for data, with the window frozen, and a device such as
    // /dev/zero never ends. (hostrake-batch reads them.)
    QFile file;
    const RegularOpen opened = OpenRegularFile(file, path);
    if (opened == RegularOpen::NotRegular && !QFileInfo(path).isDir())
        throw RuntimeFailure(FailureNumber::PathFileAccessError,
                             QStringLiteral("Not a regular file (a pipe or a device)"));
    if (opened != RegularOpen::Opened)
        throw RuntimeFailure::openFailure(path);
    // QFile closes the file when it goes out of scope, also when a read fails.
    AppendDeviceLines(list, file, pump);
}

} // namespace hostrake

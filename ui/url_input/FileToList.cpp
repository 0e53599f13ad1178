#include "FileToList.h"

#include "Dialogs.h"
#include "EventPump.h"
#include "FileExists.h"
#include "ItemList.h"
#include "LineBlockReader.h"
#include "RuntimeFailure.h"

#include <QFile>

namespace hostrake {

void AppendDeviceLines(ItemList& list, QIODevice& device, EventPump& pump, qint64 blockSize)
{
    LineBlockReader reader(device, blockSize);
    QList<QStringView> lines;
    QList<QByteArrayView> asciiLines;
    while (reader.next(lines, asciiLines)) {
        if (asciiLines.isEmpty())
            list.append(lines);
        else
            list.appendLatin1(asciiLines);
        pump.yield();
    }
}

void LoadFileToList(ItemList& list, const QString& path, Dialogs& dialogs, EventPump& pump)
{
    if (!FileExists(path)) {
        dialogs.inform(QStringLiteral("File not found"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw RuntimeFailure::openFailure(path);
    // QFile closes the file when it goes out of scope, also when a read fails.
    AppendDeviceLines(list, file, pump);
}

} // namespace hostrake

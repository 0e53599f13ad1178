#pragma once

#include <QString>

class QFile;

namespace hostrake {

enum class RegularOpen {
    Opened,
    Failed,     // errno tells why
    NotRegular, // a folder, a pipe, a device or a socket: not opened
    TooLarge,   // larger than the limit: not opened
};

// Opens path for reading into file only when it is a regular file (of at most
// maxBytes, unless maxBytes is negative). The check is made on the opened
// file, and the open itself never waits: a pipe without a writer, or one
// swapped in for the file after a first look, is refused, not waited on.
RegularOpen OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes = -1);

} // namespace hostrake

#pragma once

#include "ByteLineReader.h"

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace hostrake {

class Dialogs;
class EventPump;
class ItemList;

// Bytes read from a file in one go. Each block's lines are appended to the
// list in one batch, followed by one yield.
constexpr qint64 FileToListBlockSize = qint64(1) << 20;

// Appends every non-empty line of the text file at path to the end of list.
// The text is cut at every CR and every LF; pieces keep their spaces and tabs.
// The file's first bytes decide how it is decoded (see FileEncoding); lines
// of ASCII bytes go into the list as those bytes, without a decoded copy.
//
// A missing file shows "File not found" and returns with the list untouched.
// A file that cannot be opened or read fails with a RuntimeFailure; lines
// appended before the failure stay. The file is closed in every case.
void LoadFileToList(ItemList& list, const QString& path, Dialogs& dialogs, EventPump& pump);

// The reading part of LoadFileToList, for any open device: reads blockSize
// bytes at a time until the end, appends each block's complete lines in one
// batch and yields once per block. Fails with "Device I/O error" (57) when a
// read fails. A line longer than maxLineBytes is skipped without being held,
// and once the rest is read fails with Overflow (6), naming the first such
// line.
void AppendDeviceLines(ItemList& list, QIODevice& device, EventPump& pump,
                       qint64 blockSize = FileToListBlockSize,
                       qint64 maxLineBytes = ByteLineReader::DefaultMaxLineBytes);

} // namespace hostrake
